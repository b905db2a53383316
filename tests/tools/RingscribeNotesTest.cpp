// The headless converter run as a program: its output, its exit codes and its messages.
#include "midi/SmfReader.h"
#include "notelist/ListedPart.h"
#include "notelist/LoadedSong.h"
#include "notelist/Rtttl.h"
#include "notelist/Sections.h"
#include "notelist/TextExport.h"
#include "platform/vcl/Exceptions.h"
#include "platform/vcl/SaveFile.h"
#include "tests/FileSizeLimit.h"
#include "tests/TempFolder.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/notelist/RtttlReader.h"
#include "tests/support/NamedCase.h"
#include "tests/tools/ConverterRun.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace ringscribe {
namespace {

using test::FileSizeLimit;
using test::readFile;
using test::SmfBuilder;
using test::TempFolder;
using test::TrackBody;

using test::Outcome;

class RingscribeNotesTest : public testing::Test {
protected:
    std::string write(const std::string& name, const SmfBuilder& file) {
        return folder.writeFile(name, file.bytes());
    }

    Outcome run(const std::vector<std::string>& args) { return test::runConverter(folder, args); }

    // The export the window would save for `path` converted at `track`.
    static std::string expectedExport(const std::string& path, std::int32_t track,
                                      ListLengths lengths = ListLengths::standard,
                                      ChannelFilter channel = std::nullopt) {
        SmfContents contents;
        readSmfFile(path, contents);
        const LoadedSong song(path, contents);
        std::ostringstream out;
        writeNoteListText(out, listPart(song, {track, channel}, lengths));
        return out.str();
    }

    static TrackBody notes(int first, int count) {
        TrackBody body;
        for (int i = 0; i < count; ++i) {
            body.noteOn(i == 0 ? 48 : 0, 0, (first + i) % 128).noteOff(48, 0, (first + i) % 128);
        }
        return body;
    }

    TempFolder folder;
};

TEST_F(RingscribeNotesTest, OneTrackFileGoesToStandardOutput) {
    const std::string path = write("one.mid", SmfBuilder().header(0, 1, 96).track(notes(60, 3)));
    const Outcome outcome = run({path});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, expectedExport(path, 0));
    EXPECT_NE(outcome.out.find("\r\n" + path + "\r\n"), std::string::npos);
    EXPECT_NE(outcome.out.find("\r\n001:     p (1/8)\r\n002:    C2 (1/8)\r\n"), std::string::npos);
}

TEST_F(RingscribeNotesTest, TwoTrackFileConvertsTheSecondTrack) {
    const std::string path =
        write("two.mid", SmfBuilder().header(1, 2, 96).track(notes(40, 20)).track(notes(70, 2)));
    const Outcome outcome = run({path});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, expectedExport(path, 1));
    EXPECT_NE(outcome.out.find("A#2"), std::string::npos);
}

TEST_F(RingscribeNotesTest, TrackOptionOverridesTheRule) {
    const std::string path = write(
        "three.mid",
        SmfBuilder().header(1, 3, 96).track(TrackBody()).track(notes(40, 2)).track(notes(70, 20)));
    for (const auto& args : {std::vector<std::string>{"--track", "2", path},
                             std::vector<std::string>{path, "--track=2"}}) {
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, expectedExport(path, 2));
    }
}

// Quarter notes that end a tick early, as common tools write them: the standard list puts a
// pause of 1/384 between every two notes, the phone list none.
TrackBody tickEarlyQuarters(int first, int count) {
    TrackBody body;
    for (int i = 0; i < count; ++i) {
        body.noteOn(i == 0 ? 0 : 1, 0, first + i).noteOff(95, 0, first + i);
    }
    return body;
}

TEST_F(RingscribeNotesTest, PhoneOptionListsOnlyPhoneLengths) {
    const std::string path =
        write("early.mid", SmfBuilder().header(0, 1, 96).track(tickEarlyQuarters(60, 3)));
    const Outcome standard = run({path});
    EXPECT_NE(standard.out.find("\r\n001:    C2 (1/4)\r\n002:     p (1/384)\r\n"),
              std::string::npos);

    const Outcome phone = run({"--phone", path});
    EXPECT_EQ(phone.status, 0);
    EXPECT_EQ(phone.err, "");
    EXPECT_EQ(phone.out, expectedExport(path, 0, ListLengths::phone));
    EXPECT_NE(phone.out.find("\r\n001:    C2 (1/4)\r\n002:   C#2 (1/4)\r\n003:    D2 (1/4)\r\n"),
              std::string::npos);
}

TEST_F(RingscribeNotesTest, PhoneOptionCombinesWithTrackAndOutput) {
    const std::string path = write("three.mid", SmfBuilder()
                                                    .header(1, 3, 96)
                                                    .track(TrackBody())
                                                    .track(notes(40, 2))
                                                    .track(tickEarlyQuarters(70, 20)));
    const std::string expected = expectedExport(path, 2, ListLengths::phone);
    ASSERT_NE(expected, expectedExport(path, 2));
    for (const auto& args : {std::vector<std::string>{"--phone", "--track", "2", path},
                             std::vector<std::string>{path, "--track=2", "--phone"}}) {
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, expected);
    }
    const auto target = folder.path() / "notes.txt";
    EXPECT_EQ(run({"--track", "2", "-o", target.string(), "--phone", path}).status, 0);
    EXPECT_EQ(readFile(target), expected);
}

TEST_F(RingscribeNotesTest, OutputOptionWritesTheFile) {
    const std::string path = write("one.mid", SmfBuilder().header(0, 1, 96).track(notes(60, 3)));
    const std::string target =
        folder.writeFile("notes.txt", "old content that is longer than nothing");
    const Outcome outcome = run({"-o", target, path});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(readFile(target), expectedExport(path, 0));
}

TEST_F(RingscribeNotesTest, OtherTrackCountsAreRefused) {
    const Outcome outcome = run({write("refused.mid", SmfBuilder()
                                                          .header(1, 3, 96)
                                                          .track(notes(60, 1))
                                                          .track(notes(60, 1))
                                                          .track(notes(60, 1)))});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "ringscribe-notes: MIDI file consists of multiple channels. Cannot "
                           "convert the MIDI file.\n"
                           "ringscribe-notes: use --list and --track, or --melody\n");
}

// A file without a track is no file to convert: it says what it lacks, as a file that cannot
// be read does, whatever the options.
TEST_F(RingscribeNotesTest, FilesWithoutATrackGiveTheirReason) {
    for (const auto& [file, reason] :
         {std::pair{SmfBuilder(), "Not a MIDI file."},
          std::pair{SmfBuilder().raw({'t', 'e', 'x', 't', ' ', 'o', 'n', 'l', 'y', '\n'}),
                    "Not a MIDI file."},
          std::pair{SmfBuilder().header(0, 0, 96), "The MIDI file holds no track."}}) {
        const std::string path = write("no-track.mid", file);
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{}, {"--list"}, {"--rtttl"}, {"--melody"}}) {
            std::vector<std::string> args = options;
            args.push_back(path);
            const Outcome outcome = run(args);
            EXPECT_EQ(outcome.status, 2);
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(outcome.err, "ringscribe-notes: " + path + ": " + reason + "\n");
        }
    }
}

TEST_F(RingscribeNotesTest, MissingTrackIsRefused) {
    const Outcome outcome =
        run({"--track", "1", write("one.mid", SmfBuilder().header(0, 1, 96).track(notes(60, 1)))});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("no track 1"), std::string::npos);
}

TEST_F(RingscribeNotesTest, UnreadableFilesGiveTheirError) {
    const std::string missing = (folder.path() / "missing.mid").string();
    Outcome outcome = run({missing});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "ringscribe-notes: " + missing + ": File not found\n");

    const std::string cut =
        write("cut.mid", SmfBuilder().header(0, 1, 96).chunkWithLength("MTrk", 100, {0, 0xF8}));
    outcome = run({cut});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "ringscribe-notes: " + cut + ": Read beyond end of file\n");
}

// Damage after every track the header declares (a stray byte, a broken chunk) is told as a
// warning, and the song is converted as it would be without it. Damage inside a declared track
// still fails (above).
TEST_F(RingscribeNotesTest, ADamagedEndAfterEveryTrackIsToldAndTheSongConverted) {
    const SmfBuilder sound = SmfBuilder().header(1, 2, 96).track(notes(40, 4)).track(notes(70, 6));
    std::vector<std::uint8_t> broken{'M', 'T', 'r', 'k', 0, 0, 0, 100};
    broken.resize(35, 0x90);
    for (const auto& [name, damage] : {std::pair{"stray byte", std::vector<std::uint8_t>{0x00}},
                                       std::pair{"broken chunk", broken}}) {
        SCOPED_TRACE(name);
        const std::string path = write("band.mid", sound);
        const std::string expected = expectedExport(path, 1);
        std::vector<std::uint8_t> damaged = sound.bytes();
        damaged.insert(damaged.end(), damage.begin(), damage.end());
        folder.writeFile("band.mid", damaged);
        const Outcome outcome = run({path});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, expected);
        EXPECT_EQ(outcome.err, "ringscribe-notes: " + path + ": Read beyond end of file\n");
    }
}

// Reading a pipe would wait for a writer, and a device such as /dev/zero would never end: both
// are refused before a byte is read, as is a directory.
TEST_F(RingscribeNotesTest, NamesThatAreNotRegularFilesAreRefusedAtOnce) {
    const std::string pipe = (folder.path() / "pipe.mid").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const auto& [path, reason] :
         {std::pair<std::string, std::string>{pipe, "Not a regular file"},
          std::pair<std::string, std::string>{"/dev/zero", "Not a regular file"},
          std::pair<std::string, std::string>{folder.path().string(), "Is a folder"}}) {
        const Outcome outcome = run({path});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "ringscribe-notes: " + path + ": " + reason + "\n");
    }
}

TEST_F(RingscribeNotesTest, UnwritableOutputFails) {
    const std::string path = write("one.mid", SmfBuilder().header(0, 1, 96).track(notes(60, 1)));
    const Outcome outcome = run({"-o", (folder.path() / "no" / "such" / "dir.txt").string(), path});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("File not found"), std::string::npos);
}

struct OutputRefusalCase : test::NamedCase {
    std::vector<std::string> options;
    const char* target; // a name in the folder of OutputRefusalTest
    const char* reason;
};

// A folder of a MIDI file, links to it, a write-protected list and a pipe that no program reads.
class OutputRefusalTest : public RingscribeNotesTest,
                          public testing::WithParamInterface<OutputRefusalCase> {
protected:
    void SetUp() override {
        input = write("song.mid", SmfBuilder().header(0, 1, 96).track(notes(60, 3)));
        std::filesystem::create_symlink("song.mid", folder.path() / "link.mid");
        std::filesystem::create_hard_link(input, folder.path() / "hard.mid");
        const std::string list = folder.writeFile("notes.txt", "the old list\r\n");
        ASSERT_EQ(::chmod(list.c_str(), 0444), 0);
        ASSERT_EQ(::mkfifo(folder.filePath("pipe").c_str(), 0600), 0);
        inputBytes = readFile(input);
        entries = folder.entries();
    }

    std::string input;
    std::string inputBytes;
    std::set<std::string> entries;
};

TEST_P(OutputRefusalTest, WritesNothingAndExitsWithTwo) {
    const std::string target = folder.filePath(GetParam().target);
    std::vector<std::string> args = GetParam().options;
    args.insert(args.end(), {"-o", target, input});
    const Outcome outcome = run(args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "ringscribe-notes: " + target + ": " + GetParam().reason + "\n");
    EXPECT_EQ(readFile(input), inputBytes);
    EXPECT_EQ(readFile(folder.path() / "notes.txt"), "the old list\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.mid"));
    entries.insert({"stdout", "stderr"});
    EXPECT_EQ(folder.entries(), entries);
}

const char* const outputIsInput = "The output file is the input file";

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputRefusalTest,
    testing::Values(OutputRefusalCase{"NoteListOntoTheInput", {}, "song.mid", outputIsInput},
                    OutputRefusalCase{"RtttlOntoTheInput", {"--rtttl"}, "song.mid", outputIsInput},
                    OutputRefusalCase{"PartsOntoTheInput", {"--list"}, "song.mid", outputIsInput},
                    OutputRefusalCase{"ThroughASymbolicLink", {}, "link.mid", outputIsInput},
                    OutputRefusalCase{"ThroughAHardLink", {"--rtttl"}, "hard.mid", outputIsInput},
                    // As root too, whom the file's mode would not stop.
                    OutputRefusalCase{"WriteProtectedFile", {}, "notes.txt", "File access denied"},
                    OutputRefusalCase{
                        "PipeWithoutAReader", {}, "pipe", vcl::pipeWithoutReaderText}),
    test::CaseName());

TEST_F(RingscribeNotesTest, DashOutputIsStandardOutput) {
    const std::string path = write("one.mid", SmfBuilder().header(0, 1, 96).track(notes(60, 3)));
    const auto cwdBefore = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    for (const auto& args : {std::vector<std::string>{"-o", "-", path},
                             std::vector<std::string>{"--output=-", path}}) {
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, expectedExport(path, 0));
    }
    std::filesystem::current_path(cwdBefore);
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"one.mid", "stderr", "stdout"}));
}

// A file size limit (ulimit -f) cuts the write short: with SIGXFSZ ignored the write fails, at
// its default the signal would end the converter half-way. Either way the save fails as on a
// full disk.
TEST_F(RingscribeNotesTest, FailedOutputLeavesTheOldFileAndNoTemporary) {
    const std::string path = write("long.mid", SmfBuilder().header(0, 1, 96).track(notes(0, 200)));
    const std::string target = folder.writeFile("notes.txt", "the old list\r\n");
    for (void (*action)(int) : {SIG_IGN, SIG_DFL}) {
        Outcome outcome;
        {
            // The export of 200 entries is larger; the converter's one line of error is not.
            const FileSizeLimit limit(1024, action);
            outcome = run({"-o", target, path});
        }
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err,
                  "ringscribe-notes: " + target + ": " + vcl::inOutErrorText(EFBIG) + "\n");
        EXPECT_EQ(readFile(target), "the old list\r\n");
        EXPECT_EQ(folder.entries(),
                  (std::set<std::string>{"long.mid", "notes.txt", "stderr", "stdout"}));
    }
}

TEST_F(RingscribeNotesTest, LimitKeepsTheListAndReportsOnStandardError) {
    const std::string path = write("long.mid", SmfBuilder().header(0, 1, 96).track(notes(0, 1100)));
    const Outcome outcome = run({path});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "ringscribe-notes: Size of MIDI file exceeds limit of 999 notes\n");
    EXPECT_EQ(outcome.out, expectedExport(path, 0));
    EXPECT_NE(outcome.out.find("\r\n999:  "), std::string::npos);
}

// A tempo of 100 beats a minute, then E5 D#5 E5 as quarters ending a tick early, a dotted
// quarter B4 and C3 (96 ticks a quarter): the whole tune moves up an octave, the quarters are
// held and the dotted quarter is written dotted.
TrackBody rtttlMelody() {
    TrackBody body;
    body.tempo(0, 600000);
    body.noteOn(0, 0, 76).noteOff(95, 0, 76).noteOn(1, 0, 75).noteOff(95, 0, 75);
    body.noteOn(1, 0, 76).noteOff(95, 0, 76).noteOn(1, 0, 71).noteOff(143, 0, 71);
    return body.noteOn(1, 0, 48).noteOff(95, 0, 48).endOfTrack();
}

TEST_F(RingscribeNotesTest, RtttlOptionWritesTheMelodyTrackAsOneLine) {
    const std::string path =
        write("F\xc3\xbcr Elise (2).mid",
              SmfBuilder().header(1, 2, 96).track(notes(40, 3)).track(rtttlMelody()));
    const Outcome outcome = run({"--rtttl", path});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "FrElise2:d=4,o=6,b=100:e,d#,e,b5.,c4\n");
    EXPECT_EQ(outcome.err, "");
}

TEST_F(RingscribeNotesTest, RtttlOptionCombinesWithTrackAndOutput) {
    const std::string path = write(
        "three.mid",
        SmfBuilder().header(1, 3, 96).track(TrackBody()).track(notes(72, 2)).track(rtttlMelody()));
    SmfContents midiFile;
    readSmfFile(path, midiFile);
    const std::string expected =
        rtttlOfTrack("three", *midiFile.tracks.at(1),
                     SongTiming(midiFile.ticksPerQuarter, playbackTempo(midiFile)))
            .text +
        "\n";
    // The tempo of the other track holds; no pause before the first note.
    ASSERT_EQ(expected, "three:d=8,o=5,b=100:c,c#\n");

    const auto target = folder.path() / "tune.txt";
    std::ofstream(target) << "old content that is longer than the tune";
    const Outcome outcome = run({"--track", "1", "-o", target.string(), path, "--rtttl"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(readFile(target), expected);

    // Without --track, the file's track count refuses it as it does the list.
    const Outcome refused = run({"--rtttl", path});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "ringscribe-notes: MIDI file consists of multiple channels. Cannot "
                           "convert the MIDI file.\n"
                           "ringscribe-notes: use --list and --track, or --melody\n");
}

// 25 frames a second of 40 ticks: a quarter note lasts 500 ticks at 120 beats a minute, the
// tempo of a file without one, and 1000 at 60. The standard list keeps its own lengths.
TEST_F(RingscribeNotesTest, SmpteDivisionGivesPhoneAndRtttlLengthsThroughTheTempo) {
    TrackBody body;
    body.noteOn(0, 0, 60).noteOff(500, 0, 60).noteOn(0, 0, 62).noteOff(500, 0, 62).endOfTrack();
    const std::string plain = write("plain.mid", SmfBuilder().header(0, 1, 0xE728).track(body));
    const Outcome phone = run({"--phone", plain});
    EXPECT_EQ(phone.status, 0) << phone.err;
    EXPECT_NE(phone.out.find("\r\n001:    C2 (1/4)\r\n002:    D2 (1/4)\r\n"), std::string::npos)
        << phone.out;
    EXPECT_EQ(run({"--rtttl", plain}).out, "plain:d=4,o=4,b=125:c,d\n");

    TrackBody slow;
    slow.tempo(0, 1000000).noteOn(0, 0, 60).noteOff(500, 0, 60).noteOn(0, 0, 62);
    slow.noteOff(1000, 0, 62).endOfTrack();
    const std::string slowPath = write("slow.mid", SmfBuilder().header(0, 1, 0xE728).track(slow));
    EXPECT_NE(run({"--phone", slowPath}).out.find("\r\n001:    C2 (1/8)\r\n002:    D2 (1/4)\r\n"),
              std::string::npos);
    EXPECT_EQ(run({"--rtttl", slowPath}).out, "slow:d=8,o=4,b=63:c,4d\n");
}

TEST_F(RingscribeNotesTest, RtttlOptionHasNoLimitOfEntries) {
    const std::string path =
        write("long.mid", SmfBuilder().header(0, 1, 96).track(notes(60, 1100)));
    SmfContents midiFile;
    readSmfFile(path, midiFile);
    const RtttlTune tune = rtttlOfTrack("long", *midiFile.tracks.at(0), SongTiming(96));
    // 1100 eighth notes over the whole key range.
    ASSERT_EQ(test::readRtttl(tune.text).entries.size(), 1100u);
    ASSERT_GT(tune.movedNotes, 1);

    const Outcome outcome = run({"--rtttl", path});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, tune.text + "\n");
    EXPECT_EQ(outcome.err, "ringscribe-notes: " + rtttlMovedNotesText(tune.movedNotes) + "\n");
}

struct RtttlRefusalCase : test::NamedCase {
    std::uint16_t division;
    TrackBody track;
    const char* message;
};

class RtttlRefusalTest : public RingscribeNotesTest,
                         public testing::WithParamInterface<RtttlRefusalCase> {};

TEST_P(RtttlRefusalTest, ExitsWithOneAndTheReason) {
    const std::string path = write(
        "refused.mid", SmfBuilder().header(0, 1, GetParam().division).track(GetParam().track));
    const Outcome outcome = run({"--rtttl", path});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, std::string("ringscribe-notes: ") + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtttlRefusalTest,
    testing::Values(
        // Without a division the list still has lengths of its own; RTTTL has no grid to use.
        RtttlRefusalCase{"NoDivision", 0,
                         TrackBody().noteOn(0, 0, 60).noteOff(48, 0, 60).endOfTrack(),
                         rtttlWithoutDivisionText},
        RtttlRefusalCase{"NoNotes", 96, TrackBody().text(0, 3, "Title").endOfTrack(),
                         rtttlWithoutNotesText},
        RtttlRefusalCase{"EndlessSilence", 1,
                         TrackBody()
                             .noteOn(0, 0, 60)
                             .noteOff(1, 0, 60)
                             .noteOn(0x0FFFFFFF, 0, 60)
                             .noteOff(1, 0, 60),
                         "The melody is too long for RTTTL: more than 100000 notes and pauses"}),
    test::CaseName());

TEST_F(RingscribeNotesTest, HelpGoesToStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        const Outcome outcome = run({option});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out.rfind("Usage: ringscribe-notes ", 0), 0u) << outcome.out;
        EXPECT_NE(outcome.out.find("\n  --phone "), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.out.find("\n  --rtttl "), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.out.find("\n  --bars FROM-TO "), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.out.find("octaves 4 to 7"), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.err, "");
    }
}

struct UsageCase : test::NamedCase {
    std::vector<std::string> args;
};

class UsageErrorTest : public RingscribeNotesTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrorTest, ExplainsOnStandardError) {
    const Outcome outcome = run(GetParam().args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("Try 'ringscribe-notes --help'"), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorTest,
    testing::Values(UsageCase{"NoInput", {}}, UsageCase{"UnknownOption", {"--bogus", "a.mid"}},
                    UsageCase{"TwoInputs", {"a.mid", "b.mid"}},
                    UsageCase{"OutputWithoutValue", {"a.mid", "-o"}},
                    UsageCase{"NegativeTrack", {"--track", "-1", "a.mid"}},
                    UsageCase{"TrackNotANumber", {"--track", "2x", "a.mid"}},
                    UsageCase{"PhoneTakesNoValue", {"--phone=yes", "a.mid"}},
                    UsageCase{"RtttlTakesNoValue", {"--rtttl=yes", "a.mid"}},
                    UsageCase{"ChannelZero", {"--channel", "0", "a.mid"}},
                    UsageCase{"ChannelAbove16", {"--channel=17", "a.mid"}},
                    UsageCase{"MelodyWithTrack", {"--melody", "--track", "1", "a.mid"}},
                    UsageCase{"MelodyWithChannel", {"--melody", "--channel", "2", "a.mid"}},
                    UsageCase{"ListWithRtttl", {"--list", "--rtttl", "a.mid"}},
                    UsageCase{"ListWithBars", {"--list", "--bars", "1-2", "a.mid"}},
                    UsageCase{"WhyWithList", {"--why", "--list", "a.mid"}},
                    UsageCase{"WhyWithMelody", {"--why", "--melody", "a.mid"}},
                    UsageCase{"BarsWithoutValue", {"a.mid", "--bars"}},
                    UsageCase{"BarsNotARange", {"--bars=3", "a.mid"}}),
    test::CaseName());

// Twenty eighth notes at 96 ticks a quarter after an eighth's pause, in 4/4: bars of 384 ticks,
// the song's 1008 ticks in three bars.
TEST_F(RingscribeNotesTest, BarsOptionConvertsTheSectionInEveryList) {
    const std::string path = write("bars.mid", SmfBuilder().header(0, 1, 96).track(notes(60, 20)));
    SmfContents contents;
    readSmfFile(path, contents);
    const LoadedSong song(path, contents);
    for (const ListLengths lengths : {ListLengths::standard, ListLengths::phone}) {
        std::ostringstream expected;
        writeNoteListText(expected, listPart(song, {0, std::nullopt}, lengths, Section{2, 3}));
        std::vector<std::string> args{"--bars", "2-3", path};
        if (lengths == ListLengths::phone) {
            args.insert(args.begin(), "--phone");
        }
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, expected.str());
        // Bar 2 begins on the eighth note G2; bar 3 holds the song's last five.
        EXPECT_NE(outcome.out.find("\r\n001:    G2 (1/8)\r\n"), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.out.find("013:    G3 (1/8)\r\n"), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.out.find("014:"), std::string::npos) << outcome.out;
    }
    const Outcome rtttl = run({"--rtttl", "--bars=3-", path});
    EXPECT_EQ(rtttl.status, 0) << rtttl.err;
    EXPECT_EQ(rtttl.out, partRtttl(listPart(song, {0, std::nullopt}, ListLengths::phone,
                                            Section{3, std::nullopt}))
                                 .text +
                             "\n");
}

// The tempo changes of every track count in tick order, for a section as for the whole song: here
// the first track's change at tick 200 comes before the melody track's at tick 0 in the file, and
// holds for most of the tune.
TEST_F(RingscribeNotesTest, ASectionTakesTheTempoChangesOfEveryTrackInTickOrder) {
    TrackBody melody = TrackBody().tempo(0, 500000);
    for (int key = 60; key < 80; ++key) {
        melody.noteOn(key == 60 ? 48 : 0, 0, key).noteOff(48, 0, key);
    }
    const std::string path =
        write("tempos.mid",
              SmfBuilder().header(1, 2, 96).track(TrackBody().tempo(200, 300000)).track(melody));
    const Outcome whole = run({"--rtttl", path});
    EXPECT_NE(whole.out.find(",b=200:"), std::string::npos) << whole.out;
    for (const char* bars : {"1-", "1-3"}) {
        const Outcome section = run({"--rtttl", "--bars", bars, path});
        EXPECT_EQ(section.status, 0) << section.err;
        EXPECT_EQ(section.out, whole.out) << bars;
    }
}

// The notes end in bar 3; the track's two silent bars after them are not counted.
TEST_F(RingscribeNotesTest, BarsOptionRefusesASectionWithoutNotesTellingTheBars) {
    const std::string path =
        write("bars.mid", SmfBuilder().header(0, 1, 96).track(notes(60, 20).endOfTrack(2 * 384)));
    for (const char* bars : {"4-", "4-9", "40-40"}) {
        for (const char* rule : {"--phone", "--rtttl"}) {
            const Outcome outcome = run({"--bars", bars, rule, path});
            EXPECT_EQ(outcome.status, 1);
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(outcome.err, "ringscribe-notes: The section holds no notes.\n"
                                   "ringscribe-notes: " +
                                       path + " has 3 bars\n");
        }
    }
}

TEST_F(RingscribeNotesTest, BarsOptionExplainsABadSection) {
    const Outcome backwards = run({"--bars", "5-3", "a.mid"});
    EXPECT_EQ(backwards.status, 2);
    EXPECT_EQ(backwards.err.rfind("ringscribe-notes: The section's first bar (5) comes after its "
                                  "last (3)\n",
                                  0),
              0u)
        << backwards.err;
    const Outcome zero = run({"--bars=0-", "a.mid"});
    EXPECT_EQ(zero.status, 2);
    EXPECT_EQ(zero.err.rfind("ringscribe-notes: Bars are counted from 1: there is no bar 0\n", 0),
              0u)
        << zero.err;
}

TEST_F(RingscribeNotesTest, DoubleDashEndsOptions) {
    const std::string path = write("-dash.mid", SmfBuilder().header(0, 1, 96).track(notes(60, 1)));
    const auto cwdBefore = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const Outcome outcome = run({"--", "-dash.mid"});
    std::filesystem::current_path(cwdBefore);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("\r\n-dash.mid\r\n"), std::string::npos);
}

// Chords on channel 1 with a bass on channel 2, the bass's program set.
TrackBody pianoTrack() {
    TrackBody piano;
    piano.text(0, 3, "Piano").delta(0).raw({0xC1, 33});
    for (int bar = 0; bar < 4; ++bar) {
        piano.noteOn(0, 0, 60)
            .noteOn(0, 0, 64)
            .noteOn(0, 0, 67)
            .noteOn(0, 1, 36)
            .noteOff(384, 0, 60)
            .noteOff(0, 0, 64)
            .noteOff(0, 0, 67)
            .noteOff(0, 1, 36);
    }
    return piano.endOfTrack();
}

// A song of four tracks: a tempo track, the piano track, a lead on channel 4 named "Lead" and
// drums on channel 10.
SmfBuilder fourTrackSong() {
    TrackBody lead;
    lead.text(0, 3, "Lead").delta(0).raw({0xC3, 73});
    for (int i = 0; i < 16; ++i) {
        lead.noteOn(0, 3, 72 + i % 5).noteOff(96, 3, 72 + i % 5);
    }
    TrackBody drums;
    for (int i = 0; i < 32; ++i) {
        drums.noteOn(0, 9, 42).noteOff(48, 9, 42);
    }
    return SmfBuilder()
        .header(1, 4, 96)
        .track(TrackBody().tempo(0, 500000).endOfTrack())
        .track(pianoTrack())
        .track(lead.endOfTrack())
        .track(drums.endOfTrack());
}

// The last two fields, the score and the sung mark, are split off: the suggestion's tests weigh
// the score; here it must be a whole number from 0 to 100, highest on the marked part and 0 on
// percussion, and the mark empty in a file without lyrics.
TEST_F(RingscribeNotesTest, ListOptionWritesOneLinePerPartTheSuggestionMarked) {
    const std::string path = write("four.mid", fourTrackSong());
    const Outcome outcome = run({"--list", path});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    std::istringstream lines(outcome.out);
    std::vector<std::string> rows;
    std::vector<int> scores;
    for (std::string line; std::getline(lines, line);) {
        ASSERT_TRUE(line.ends_with('\t')) << line;
        line.pop_back();
        const auto tab = line.rfind('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        rows.push_back(line.substr(0, tab));
        const std::string score = line.substr(tab + 1);
        ASSERT_FALSE(score.empty()) << line;
        ASSERT_EQ(score.find_first_not_of("0123456789"), std::string::npos) << line;
        scores.push_back(std::stoi(score));
        EXPECT_LE(scores.back(), 100) << line;
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "\t1\t1\t12\tC2\tG2\tPiano\tAcoustic Grand Piano",
                        "\t1\t2\t4\tC0\tC0\tPiano\tElectric Bass (finger)",
                        "*\t2\t4\t16\tC3\tE3\tLead\tFlute",
                        "\t3\t10\t32\tF#0\tF#0\t\tPercussion",
                    }));
    ASSERT_EQ(scores.size(), 4U);
    EXPECT_GT(scores[2], scores[0]);
    EXPECT_GT(scores[2], scores[1]);
    EXPECT_EQ(scores[3], 0);
}

TEST_F(RingscribeNotesTest, ListAndMelodyOptionsRefuseAFileWithoutNotes) {
    const std::string path = write(
        "silent.mid",
        SmfBuilder().header(1, 3, 96).track(TrackBody()).track(TrackBody()).track(TrackBody()));
    for (const char* option : {"--list", "--melody"}) {
        const Outcome outcome = run({option, path});
        EXPECT_EQ(outcome.status, 1) << option;
        EXPECT_EQ(outcome.out, "") << option;
        EXPECT_EQ(outcome.err, "ringscribe-notes: The MIDI file holds no notes.\n") << option;
    }
}

// A song of two parts at 960 ticks a quarter: a lead's busy line of 32 notes, each lasting
// `leadLength` ticks of its 480, and a slow line of 16 in a singer's register, or `lower`
// semitones lower. With `lyrics` the slow line is sung: lyric events in its track fall on it.
SmfBuilder twoPartSong(bool lyrics, std::uint32_t leadLength, int lower = 0) {
    TrackBody lead;
    lead.text(0, 3, "Lead").delta(0).raw({0xC0, 80});
    const int leadKeys[] = {76, 77, 79, 81, 79, 77, 76, 74, 72, 74, 76, 79, 77, 76, 74, 72};
    for (int i = 0; i < 32; ++i) {
        lead.noteOn(i == 0 ? 0 : 480 - leadLength, 0, leadKeys[i % 16])
            .noteOff(leadLength, 0, leadKeys[i % 16]);
    }
    TrackBody slow;
    slow.delta(0).raw({0xC1, 0});
    const int slowKeys[] = {60, 62, 64, 65, 64, 62, 60, 59, 57, 59, 60, 64, 62, 60, 59, 60};
    for (int i = 0; i < 16; ++i) {
        if (lyrics) {
            slow.text(0, 5, i % 4 == 0 ? "/la" : "la");
        }
        slow.noteOn(0, 1, slowKeys[i] - lower).noteOff(960, 1, slowKeys[i] - lower);
    }
    return SmfBuilder()
        .header(1, 3, 960)
        .track(TrackBody().tempo(0, 500000).endOfTrack())
        .track(lead.endOfTrack())
        .track(slow.endOfTrack());
}

// The part the lyrics fall on is marked and converted, in a last field that leaves the others
// where they were.
TEST_F(RingscribeNotesTest, ListMarksThePartTheLyricsFallOn) {
    const std::string path = write("karaoke.mid", twoPartSong(true, 480));
    const Outcome outcome = run({"--list", path});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::istringstream lines(outcome.out);
    std::vector<std::string> marks;
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find('\t');
        const auto last = line.rfind('\t');
        ASSERT_EQ(std::count(line.begin(), line.end(), '\t'), 9) << line;
        marks.push_back(line.substr(0, first) + "|" + line.substr(last + 1));
    }
    EXPECT_EQ(marks, (std::vector<std::string>{"|", "*|sung"}));
}

// A part whose notes are too short for the phone list is not suggested: the other part, a bass
// line under it here, is.
TEST_F(RingscribeNotesTest, APartWithoutPhoneEntriesIsNotSuggested) {
    const std::string path = write("clipped.mid", twoPartSong(false, 10, 24));
    const Outcome listed = run({"--list", path});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("\n*\t2\t2\t16\t"), std::string::npos) << listed.out;
    const Outcome why = run({"--why", path});
    EXPECT_EQ(why.status, 0) << why.err;
    EXPECT_NE(why.out.find("not the tune: its phone list would hold no entry"), std::string::npos)
        << why.out;
}

// --why gives, for every part, its measures and the points each adds to its score's sum, and
// what keeps a part from being the tune.
TEST_F(RingscribeNotesTest, WhyExplainsEveryPartsScore) {
    const std::string path = write("four.mid", fourTrackSong());
    const Outcome outcome = run({"--why", path});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const std::string& out = outcome.out;
    EXPECT_NE(out.find("track 2, channel 4 (Lead, Flute): score "), std::string::npos) << out;
    EXPECT_NE(out.find(", suggested"), std::string::npos) << out;
    EXPECT_NE(out.find("track 1, channel 2 (Piano, Electric Bass (finger)): score 0\n"
                       "  not the tune: too few notes\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("track 3, channel 10 (, Percussion): score 0\n"
                       "  not the tune: percussion\n"),
              std::string::npos)
        << out;
    for (std::size_t term = 0; term < tuneTermCount; ++term) {
        const std::string name(tuneTermName(static_cast<TuneTerm>(term)));
        // One line per pitched part: three.
        std::size_t lines = 0;
        for (auto at = out.find("\n  " + name + " "); at != std::string::npos;
             at = out.find("\n  " + name + " ", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, 3U) << name;
    }
}

struct EmptyPartCase : test::NamedCase {
    std::vector<std::string> options;
};

class EmptyPartTest : public RingscribeNotesTest,
                      public testing::WithParamInterface<EmptyPartCase> {};

// An empty list would look like a converted tune; --melody, which never picks such a part,
// refuses in the same way a file without notes.
TEST_P(EmptyPartTest, IsRefusedWithExitOne) {
    TrackBody open;
    open.noteOn(0, 0, 60).noteOn(96, 0, 64).noteOn(96, 1, 67).noteOff(96, 1, 67).noteOn(0, 0, 62);
    write("four.mid", fourTrackSong());
    write("open.mid", SmfBuilder().header(0, 1, 96).track(open.endOfTrack()));
    // Four notes of 10 ticks at 960 a quarter: together less than a 1/32, the phone's shortest.
    TrackBody tiny;
    for (const int key : {60, 62, 64, 65}) {
        tiny.noteOn(0, 0, key).noteOff(10, 0, key);
    }
    write("tiny.mid", SmfBuilder().header(0, 1, 960).track(tiny.endOfTrack()));
    std::vector<std::string> args = GetParam().options;
    args.back() = folder.filePath(args.back());
    const Outcome outcome = run(args);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "ringscribe-notes: The part holds no notes.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyPartTest,
    testing::Values(
        EmptyPartCase{"ChannelWithoutNotes", {"--track", "1", "--channel", "5", "four.mid"}},
        EmptyPartCase{"ChannelOfAnotherTrack", {"--track=2", "--channel=1", "four.mid"}},
        EmptyPartCase{"ChannelInPhoneLengths", {"--phone", "--track=3", "--channel=4", "four.mid"}},
        // Channel 2 has a closed note, channel 1 none.
        EmptyPartCase{"ChannelWhoseNotesAreNeverClosed", {"--channel", "1", "open.mid"}},
        EmptyPartCase{"NotesTooShortForThePhonesGrid", {"--phone", "tiny.mid"}}),
    test::CaseName());

// A whole track without notes has always given an empty list, not an error; a track whose notes
// all stay open gives none either.
TEST_F(RingscribeNotesTest, TrackWithoutNotesGivesAnEmptyListButOneOfOpenNotesNone) {
    const std::string path = write("four.mid", fourTrackSong());
    const Outcome tempo = run({"--track", "0", path});
    EXPECT_EQ(tempo.status, 0) << tempo.err;
    EXPECT_EQ(tempo.out, expectedExport(path, 0));

    TrackBody open;
    open.noteOn(0, 0, 60).noteOn(96, 0, 64);
    const Outcome never =
        run({write("open.mid", SmfBuilder().header(0, 1, 96).track(open.endOfTrack()))});
    EXPECT_EQ(never.status, 1);
    EXPECT_EQ(never.out, "");
    EXPECT_EQ(never.err, "ringscribe-notes: The part holds no notes.\n");
}

struct NameCase : test::NamedCase {
    std::string trackName; // its bytes in the file
    std::string field;     // as --list writes it
};

class ListedNameTest : public RingscribeNotesTest, public testing::WithParamInterface<NameCase> {};

// A track name is one field of its line, and a terminal shows it as text: a control character
// would split the line, or start a command of the terminal (clear the screen, set the title) or
// turn the rest of the line around. Each is written as a space; the letters around are kept.
TEST_P(ListedNameTest, IsOneFieldOfTextWithoutControls) {
    TrackBody named;
    named.text(0, 3, GetParam().trackName).noteOn(0, 0, 72).noteOff(96, 0, 72);
    const Outcome outcome = run(
        {"--list", write("named.mid", SmfBuilder().header(0, 1, 96).track(named.endOfTrack()))});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string fields =
        "*\t0\t1\t1\tC3\tC3\t" + GetParam().field + "\tAcoustic Grand Piano\t";
    ASSERT_EQ(outcome.out.substr(0, fields.size()), fields);
    EXPECT_EQ(outcome.out.find('\n'), outcome.out.size() - 1) << "one line, ended after the score";
}

INSTANTIATE_TEST_SUITE_P(
    Names, ListedNameTest,
    testing::Values(
        NameCase{"C0AndDelete", "Lead\tline\r\none\x7F\x01", "Lead line  one  "},
        NameCase{"EscapeSequence", "\x1B[2JLead", " [2JLead"},
        // CSI and OSC in UTF-8, as a terminal reading UTF-8 takes them.
        NameCase{"C1ControlsInUtf8",
                 "\xC2\x9B"
                 "2JLead\xC2\x9D"
                 "0;title\x07",
                 " 2JLead 0;title "},
        // The same as single bytes, which a terminal of Latin-1 and its kin takes as CSI and OSC.
        NameCase{"C1ControlsAsSingleBytes",
                 "\x9B"
                 "2JLead\x9D"
                 "0;t",
                 " 2JLead 0;t"},
        NameCase{"BidirectionalOverrides",
                 "a\xE2\x80\xAA"
                 "b\xE2\x80\xAE"
                 "c\xE2\x81\xA6"
                 "d\xE2\x81\xA9"
                 "e",
                 "a b c d e"},
        // Ö and ß in UTF-8 end in bytes of the C1 range; é in Latin-1 begins no UTF-8 character.
        NameCase{"LettersKept", "\xC3\x96l \xC3\x9F Caf\xE9 \xE2\x80\x94 \xF0\x9F\x8E\xB5",
                 "\xC3\x96l \xC3\x9F Caf\xE9 \xE2\x80\x94 \xF0\x9F\x8E\xB5"},
        // Overlong forms of CSI and DEL are no UTF-8: their bytes are C1 ones or kept ones.
        NameCase{"OverlongForms", "\xE0\x82\x9B|\xC1\xBF", "\xE0  |\xC1\xBF"}),
    test::CaseName());

TEST_F(RingscribeNotesTest, ChannelOptionConvertsOnlyThatChannelOfTheTrack) {
    const std::string path = write("four.mid", fourTrackSong());
    const Outcome bass = run({"--track", "1", "--channel", "2", path});
    EXPECT_EQ(bass.status, 0) << bass.err;
    EXPECT_EQ(bass.out, expectedExport(path, 1, ListLengths::standard, 2));
    EXPECT_NE(bass.out, expectedExport(path, 1));
    EXPECT_EQ(bass.out.find("C2"), std::string::npos);
    EXPECT_NE(bass.out.find("C0"), std::string::npos);

    // Without --track, the channel is taken from the track the track count picks.
    const std::string two =
        write("two.mid", SmfBuilder().header(1, 2, 96).track(TrackBody()).track(pianoTrack()));
    const Outcome phone = run({"--channel=1", "--phone", two});
    EXPECT_EQ(phone.status, 0) << phone.err;
    EXPECT_EQ(phone.out, expectedExport(two, 1, ListLengths::phone, 1));
}

TEST_F(RingscribeNotesTest, MelodyOptionConvertsTheSuggestedPart) {
    const std::string path = write("four.mid", fourTrackSong());
    const Outcome list = run({"--melody", path});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, expectedExport(path, 2, ListLengths::standard, 4));

    SmfContents midiFile;
    readSmfFile(path, midiFile);
    const Outcome tune = run({"--melody", "--rtttl", path});
    EXPECT_EQ(tune.status, 0) << tune.err;
    EXPECT_EQ(tune.out,
              rtttlOfTrack("four", *midiFile.tracks.at(2),
                           SongTiming(midiFile.ticksPerQuarter, playbackTempo(midiFile)), 4)
                      .text +
                  "\n");
}

TEST_F(RingscribeNotesTest, MelodyOptionRefusesAFileOfOnlyPercussion) {
    TrackBody drums;
    drums.noteOn(0, 9, 36).noteOff(96, 9, 36);
    const std::string path =
        write("drums.mid", SmfBuilder().header(0, 1, 96).track(drums.endOfTrack()));
    const Outcome outcome = run({"--melody", path});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "ringscribe-notes: The MIDI file holds only percussion.\n");
}

} // namespace
} // namespace ringscribe
