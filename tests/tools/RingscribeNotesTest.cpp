#include "midi/SmfReader.h"
#include "notelist/Conversion.h"
#include "notelist/TextExport.h"
#include "tests/midi/SmfBuilder.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utility>

extern char** environ;

namespace ringscribe {
namespace {

using test::Bytes;
using test::SmfBuilder;
using test::TrackBody;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class RingscribeNotesTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ringscribe-notes-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string write(const std::string& name, const SmfBuilder& file) {
        const std::string path = (dir / name).string();
        const Bytes& bytes = file.bytes();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Runs the converter with `args`, its standard output and error caught in files.
    Outcome run(const std::vector<std::string>& args) {
        std::vector<std::string> argv{RINGSCRIBE_NOTES};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& arg : argv) {
            pointers.push_back(arg.data());
        }
        pointers.push_back(nullptr);
        const auto outPath = dir / "stdout";
        const auto errPath = dir / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status));
        return {WEXITSTATUS(status), readFile(outPath), readFile(errPath)};
    }

    // The export the window would save for `path` converted at `track`.
    static std::string expectedExport(const std::string& path, std::int32_t track) {
        SmfContents midiFile;
        readSmfFile(path, midiFile);
        vcl::TStringGrid grid;
        prepareNoteGrid(grid);
        std::int32_t lastNoteTime = 0;
        struct Silent : vcl::MessageSink {
            void showMessage(const std::string&) override {}
            void showInformation(const std::string&) override {}
        } silent;
        ConvertTrack(*midiFile.tracks.at(static_cast<std::size_t>(track)), midiFile.ticksPerQuarter,
                     grid, lastNoteTime, silent);
        std::ostringstream out;
        writeNoteListText(out, path, grid);
        return out.str();
    }

    static TrackBody notes(int first, int count) {
        TrackBody body;
        for (int i = 0; i < count; ++i) {
            body.noteOn(i == 0 ? 48 : 0, 0, (first + i) % 128).noteOff(48, 0, (first + i) % 128);
        }
        return body;
    }

    std::filesystem::path dir;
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

TEST_F(RingscribeNotesTest, OutputOptionWritesTheFile) {
    const std::string path = write("one.mid", SmfBuilder().header(0, 1, 96).track(notes(60, 3)));
    const auto target = dir / "notes.txt";
    std::ofstream(target) << "old content that is longer than nothing";
    const Outcome outcome = run({"-o", target.string(), path});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(readFile(target), expectedExport(path, 0));
}

TEST_F(RingscribeNotesTest, OtherTrackCountsAreRefused) {
    for (const SmfBuilder& file :
         {SmfBuilder().header(1, 3, 96).track(notes(60, 1)).track(notes(60, 1)).track(notes(60, 1)),
          SmfBuilder().header(0, 0, 96)}) {
        const Outcome outcome = run({write("refused.mid", file)});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "ringscribe-notes: MIDI file consists of multiple channels. Cannot "
                               "convert the MIDI file.\n");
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
    const std::string missing = (dir / "missing.mid").string();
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

// Reading a pipe would wait for a writer, and a device such as /dev/zero would never end: both
// are refused before a byte is read, as is a directory.
TEST_F(RingscribeNotesTest, NamesThatAreNotRegularFilesAreRefusedAtOnce) {
    const std::string pipe = (dir / "pipe.mid").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const auto& [path, reason] :
         {std::pair<std::string, std::string>{pipe, "Not a regular file"},
          std::pair<std::string, std::string>{"/dev/zero", "Not a regular file"},
          std::pair<std::string, std::string>{dir.string(), "File access denied"}}) {
        const Outcome outcome = run({path});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "ringscribe-notes: " + path + ": " + reason + "\n");
    }
}

TEST_F(RingscribeNotesTest, UnwritableOutputFails) {
    const std::string path = write("one.mid", SmfBuilder().header(0, 1, 96).track(notes(60, 1)));
    const Outcome outcome = run({"-o", (dir / "no" / "such" / "dir.txt").string(), path});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("File not found"), std::string::npos);
}

TEST_F(RingscribeNotesTest, LimitKeepsTheListAndReportsOnStandardError) {
    const std::string path = write("long.mid", SmfBuilder().header(0, 1, 96).track(notes(0, 1100)));
    const Outcome outcome = run({path});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "ringscribe-notes: Size of MIDI file exceeds limit of 999 notes\n");
    EXPECT_EQ(outcome.out, expectedExport(path, 0));
    EXPECT_NE(outcome.out.find("\r\n999:  "), std::string::npos);
}

TEST_F(RingscribeNotesTest, HelpGoesToStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        const Outcome outcome = run({option});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out.rfind("Usage: ringscribe-notes ", 0), 0u) << outcome.out;
        EXPECT_EQ(outcome.err, "");
    }
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

// Names the row in failure messages.
void PrintTo(const UsageCase& row, std::ostream* os) {
    *os << row.name;
}

class UsageErrorTest : public RingscribeNotesTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrorTest, ExplainsOnStandardError) {
    const Outcome outcome = run(GetParam().args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("Try 'ringscribe-notes --help'"), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, UsageErrorTest,
                         testing::Values(UsageCase{"NoInput", {}},
                                         UsageCase{"UnknownOption", {"--bogus", "a.mid"}},
                                         UsageCase{"TwoInputs", {"a.mid", "b.mid"}},
                                         UsageCase{"OutputWithoutValue", {"a.mid", "-o"}},
                                         UsageCase{"NegativeTrack", {"--track", "-1", "a.mid"}},
                                         UsageCase{"TrackNotANumber", {"--track", "2x", "a.mid"}}),
                         [](const testing::TestParamInfo<UsageCase>& info) {
                             return info.param.name;
                         });

TEST_F(RingscribeNotesTest, DoubleDashEndsOptions) {
    const std::string path = write("-dash.mid", SmfBuilder().header(0, 1, 96).track(notes(60, 1)));
    const auto cwdBefore = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const Outcome outcome = run({"--", "-dash.mid"});
    std::filesystem::current_path(cwdBefore);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("\r\n-dash.mid\r\n"), std::string::npos);
}

} // namespace
} // namespace ringscribe
