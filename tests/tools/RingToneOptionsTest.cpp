// The converter's ring tones: iMelody on standard output or -o, the MIDI and audio files they
// name, their options' errors, and a rendering ended by a signal that leaves no file.
#include "notelist/RingTones.h"
#include "tests/TempFolder.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/platform/audio/SoxMeasures.h"
#include "tests/support/NamedCase.h"
#include "tests/tools/ConverterRun.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace ringscribe {
namespace {

using test::Outcome;
using test::SmfBuilder;
using test::TempFolder;
using test::TrackBody;

// At 96 ticks a quarter and 120 beats a minute, four bars of 4/4 on channel 1, program 73
// (flute): eight quarter notes in bars 1 and 2; in bars 3 and 4 a quarter's rest, then fourteen
// eighth notes.
SmfBuilder flute() {
    TrackBody body;
    // A program change with no delta time: 0xC0 addresses channel 1, and the program number counts
    // from 0.
    body.raw({0x00, 0xC0, 73});
    for (int i = 0; i < 8; ++i) {
        // Each note lasts 96 ticks, so the eight fill ticks 0 to 768, two bars of 384.
        body.noteOn(0, 0, 60 + i).noteOff(96, 0, 60 + i);
    }
    for (int i = 0; i < 14; ++i) {
        // Only the first note waits, for the quarter's rest: 96 + 14 * 48 = 768 ticks, exactly
        // bars 3 and 4. The keys fall from 72 to 59.
        body.noteOn(i == 0 ? 96 : 0, 0, 72 - i).noteOff(48, 0, 72 - i);
    }
    return SmfBuilder().header(0, 1, 96).track(body.endOfTrack());
}

// Decodes the song in memory, so that tests can build the expected result from the library and
// compare it with what the program writes.
SmfContents read(const SmfBuilder& file) {
    SmfContents song;
    decodeSmfBytes(file.bytes(), song);
    return song;
}

class RingToneOptions : public testing::Test {
protected:
    Outcome run(const std::vector<std::string>& args) { return test::runConverter(folder, args); }

    TempFolder folder;
    // Must stay below folder: members are initialised in order, and this one writes its file
    // there.
    const std::string tune = folder.writeFile("flute.mid", flute().bytes());
};

TEST_F(RingToneOptions, IMelodyGoesToStandardOutputOrTheFileOfDashO) {
    const SmfContents contents = read(flute());
    const LoadedSong song(tune, contents);
    const std::string expected =
        partIMelody(listPart(song, {0, std::nullopt}, ListLengths::phone, Section{3, 4})).contents;
    // Guards the expectation itself: bar 3's first note, key 72, is the c after *4, and 3 is
    // iMelody's eighth note. The rest before it is left out.
    ASSERT_NE(expected.find("MELODY:*4c3"), std::string::npos) << expected;
    const Outcome printed = run({"--imelody", "--bars", "3-4", tune});
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(printed.out, expected);
    const std::string target = folder.filePath("flute.imy");
    // The same request with the options in another order and the bars joined by an equals sign
    // must give the same bytes.
    EXPECT_EQ(run({"--bars=3-4", "-o", target, "--imelody", tune}).status, 0);
    EXPECT_EQ(test::readFile(target), expected);
}

TEST_F(RingToneOptions, MidiRingToneIsWrittenToItsFileOnEitherProgram) {
    const SmfContents contents = read(flute());
    const LoadedSong song(tune, contents);
    // The part --melody should pick: track 0, channel 1, the only one with notes.
    const ListedPart listed = listPart(song, {0, 1}, ListLengths::phone);
    // The first two rows expect the same program, which makes square the default when
    // --midi-program is absent.
    for (const auto& [program, option] :
         {std::pair{RingToneProgram::squareLead, std::vector<std::string>{}},
          std::pair{RingToneProgram::squareLead,
                    std::vector<std::string>{"--midi-program", "square"}},
          std::pair{RingToneProgram::part, std::vector<std::string>{"--midi-program=part"}}}) {
        const std::string target = folder.filePath("flute-tone.mid");
        std::vector<std::string> args{"--melody", "--midi-ringtone", target};
        args.insert(args.end(), option.begin(), option.end());
        args.push_back(tune);
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out + outcome.err, "");
        EXPECT_EQ(test::readFile(target), partMidiRingTone(listed, program).contents);
    }
}

// Bars 3 and 4 last 4 s at 120 beats a minute: the file lasts them and the fade, for the part
// and the song; the list starts at its first note and lasts as long as its entries, 3.5 s.
TEST_F(RingToneOptions, AudioRendersThePartTheSongOrTheList) {
    // The fade adds 2 s. Part and song take 4 + 2 = 6 s, the opening rest included; the list skips
    // that rest, and its fourteen eighths of 0.25 s make 3.5 s.
    for (const auto& [what, seconds] :
         {std::pair{"part", 6.0}, std::pair{"song", 6.0}, std::pair{"list", 3.5 + 2.0}}) {
        const std::string target = folder.filePath(std::string("flute-") + what + ".wav");
        const Outcome outcome = run({"--bars", "3-4", "--audio", target, "--audio-of", what, tune});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out + outcome.err, "");
        EXPECT_NEAR(test::soxLength(target), seconds, 0.001) << what;
    }
    // Without --bars all four bars are rendered, 2 s each, and the fade follows. The name's ending
    // asks for OGG here instead of WAV.
    const Outcome whole = run({"--audio", folder.filePath("flute.ogg"), tune});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_NEAR(test::soxLength(folder.filePath("flute.ogg")), 8.0 + 2.0, 0.001);
}

// The exit status tells the cases apart: 1 when the song has nothing to convert in the chosen
// section or part, 2 when the output's kind cannot be written.
TEST_F(RingToneOptions, EmptySectionsAndPartsAndUnwritableKindsAreRefused) {
    // An open range starting past the last bar, so the message also tells how many bars there are.
    Outcome outcome = run({"--bars", "9-", "--imelody", tune});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "ringscribe-notes: The section holds no notes.\n"
                           "ringscribe-notes: " +
                               tune + " has 4 bars\n");
    // The tune has notes on channel 1 only.
    outcome = run({"--channel", "2", "--midi-ringtone", folder.filePath("x.mid"), tune});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "ringscribe-notes: The part holds no notes.\n");
    const std::string aiff = folder.filePath("flute.aiff");
    outcome = run({"--audio", aiff, tune});
    EXPECT_EQ(outcome.status, 2);
    // rfind from position 0 finds the text only at the very start, so this checks a prefix and
    // leaves the rest of the list of formats open.
    EXPECT_EQ(outcome.err.rfind("ringscribe-notes: " + aiff +
                                    ": An audio ring tone is written as OGG Vorbis (.ogg), ",
                                0),
              0U)
        << outcome.err;
    // No refused run may leave an output file: besides the tune there are only the captured
    // streams.
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"flute.mid", "stderr", "stdout"}));
}

// A row gives the arguments without the input file, and the message without the program's name
// before it and the help hint after it; the test adds all three.
struct UsageCase : test::NamedCase {
    std::vector<std::string> args;
    const char* message;
};

class RingToneUsage : public RingToneOptions, public testing::WithParamInterface<UsageCase> {};

TEST_P(RingToneUsage, IsACommandLineError) {
    std::vector<std::string> args = GetParam().args;
    // With a valid input file at the end, the options are the only thing left to complain about.
    args.push_back(tune);
    const Outcome outcome = run(args);
    EXPECT_EQ(outcome.status, 2);
    // Compares the whole stream, so a second message would fail the test too.
    EXPECT_EQ(outcome.err, std::string("ringscribe-notes: ") + GetParam().message +
                               "\nTry 'ringscribe-notes --help' for more information.\n");
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"flute.mid", "stderr", "stdout"}));
}

// The first two rows differ on purpose: two ring tones together get a message of their own, while
// a ring tone beside --rtttl gets the wider one that also names the lists.
INSTANTIATE_TEST_SUITE_P(
    Rows, RingToneUsage,
    testing::Values(
        UsageCase{"TwoRingTones",
                  {"--imelody", "--audio", "a.ogg"},
                  "--imelody, --midi-ringtone and --audio write one ring tone each: give one of "
                  "them"},
        UsageCase{"RingToneAndRtttl",
                  {"--rtttl", "--midi-ringtone", "a.mid"},
                  "--list, --rtttl, --imelody, --midi-ringtone and --audio each write one thing: "
                  "give one of them"},
        UsageCase{"OutputWithAFileOfItsOwn",
                  {"-o", "a.txt", "--audio", "a.ogg"},
                  "--midi-ringtone and --audio name their own file: -o does not go with them"},
        UsageCase{"AudioOfWithoutAudio", {"--audio-of", "song"}, "--audio-of goes with --audio"},
        UsageCase{"UnknownAudioOf",
                  {"--audio", "a.ogg", "--audio-of", "band"},
                  "invalid --audio-of 'band' (part, song or list)"},
        UsageCase{"ProgramWithoutMidi",
                  {"--imelody", "--midi-program", "part"},
                  "--midi-program goes with --midi-ringtone"},
        UsageCase{"UnknownProgram",
                  {"--midi-ringtone", "a.mid", "--midi-program=piano"},
                  "invalid --midi-program 'piano' (square or part)"},
        UsageCase{"StandardOutputForAudio", {"--audio", "-"}, "--audio needs a file name"}),
    test::CaseName());

TEST_F(RingToneOptions, RingToneNamingTheInputFileIsRefused) {
    const test::Bytes bytes = flute().bytes();
    // The tune is both the option's value and the input.
    for (const std::string option : {"--midi-ringtone", "--audio"}) {
        const Outcome outcome = run({option, tune, tune});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err,
                  "ringscribe-notes: " + tune + ": The output file is the input file\n");
        // Compared with freshly built bytes, to show that the refusal came before anything was
        // written over the input.
        EXPECT_EQ(test::readFile(tune), std::string(bytes.begin(), bytes.end()));
    }
}

// SIGTERM while a long song renders (after the converter has handed over to its companion, in
// the same process) ends it with nothing written.
TEST_F(RingToneOptions, SignalDuringTheRenderingLeavesNoFile) {
    TrackBody body;
    body.raw({0x00, 0xC0, 19});
    // Twenty minutes of held organ chords at 120 beats a minute.
    for (int i = 0; i < 300; ++i) {
        // Each chord lasts 768 ticks, eight quarters or 4 s, so 300 of them make 1200 s. The
        // length keeps the rendering busy when the signal comes.
        body.noteOn(0, 0, 60).noteOn(0, 0, 64).noteOff(768, 0, 60).noteOff(0, 0, 64);
    }
    const std::string song =
        folder.writeFile("long.mid", SmfBuilder().header(0, 1, 96).track(body).bytes());
    const std::string target = folder.filePath("long.ogg");
    const Outcome outcome = test::runConverter(folder, {"--audio", target, song}, [](pid_t pid) {
        // Until the companion runs in the converter's place, then a little into its rendering.
        const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
        // Polls for about ten seconds at most. If the companion never appears the signal is sent
        // all the same, so the test cannot hang in this loop.
        for (int wait = 0; wait < 2000; ++wait) {
            char name[4096] = {};
            // readlink adds no terminating zero: the zeroed buffer and the byte held back supply
            // it. A failed call returns -1 and is tried again on the next pass.
            if (::readlink(exe.c_str(), name, sizeof name - 1) > 0 &&
                std::string(name).ends_with("ringscribe-notes-audio")) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(pid, SIGTERM);
    });
    // SIGTERM is 15, so this is 143, the status a shell reports for a program ended by that
    // signal.
    EXPECT_EQ(outcome.status, 128 + SIGTERM);
    // Neither long.ogg nor a partly written temporary file may remain.
    EXPECT_EQ(folder.entries(),
              (std::set<std::string>{"flute.mid", "long.mid", "stderr", "stdout"}));
}

} // namespace
} // namespace ringscribe
