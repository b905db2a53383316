// Tests of the program's command line: what each asks for, and the program answering --help,
// --version and an unknown option without opening a window.
#include "app/CommandLine.h"

#include "app/ProgramVersion.h"
#include "tests/support/NamedCase.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

namespace ringscribe::test {
namespace {

using Action = CommandLine::Action;

struct CommandCase : NamedCase {
    std::vector<std::string> arguments;
    Action action;
    std::optional<std::string> file;
    std::string refusal;
};

class ReadCommandLine : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ReadCommandLine, TakesWhatTheArgumentsAskFor) {
    const CommandCase& c = GetParam();
    const CommandLine command = readCommandLine(c.arguments);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.file, c.file);
    EXPECT_EQ(command.refusal, c.refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ReadCommandLine,
    ::testing::Values(
        CommandCase{{"Nothing"}, {}, Action::run, std::nullopt, ""},
        CommandCase{{"AFile"}, {"/songs/one.mid"}, Action::run, "/songs/one.mid", ""},
        // A drop of several files takes the first too.
        CommandCase{{"TheFirstOfSeveralFiles"}, {"one.mid", "two.mid"}, Action::run, "one.mid", ""},
        CommandCase{{"Help"}, {"--help"}, Action::usage, std::nullopt, ""},
        CommandCase{{"ShortHelp"}, {"-h"}, Action::usage, std::nullopt, ""},
        CommandCase{{"HelpAfterAFile"}, {"one.mid", "--help"}, Action::usage, std::nullopt, ""},
        CommandCase{{"Version"}, {"--version"}, Action::version, std::nullopt, ""},
        CommandCase{{"UnknownOption"},
                    {"--verbose", "one.mid"},
                    Action::refused,
                    std::nullopt,
                    "unknown option '--verbose'"},
        CommandCase{
            {"UnknownShortOption"}, {"-x"}, Action::refused, std::nullopt, "unknown option '-x'"},
        // Past "--" every argument is a name, also one that looks like an option.
        CommandCase{{"DashesEndTheOptions"}, {"--", "--help"}, Action::run, "--help", ""},
        // A lone dash is a name: the program reads no standard input.
        CommandCase{{"LoneDash"}, {"-"}, Action::run, "-", ""}),
    CaseName());

// The program itself, run as a user runs it; none of these needs a display.
TEST(ProgramCommandLine, HelpAndVersionAnswerOnStandardOutputAnUnknownOptionIsRefused) {
    const TempFolder folder;
    const Outcome help = runProgram(RINGSCRIBE, folder, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, commandLineUsage);
    EXPECT_EQ(help.err, "");
    EXPECT_NE(help.out.find("Usage: ringscribe [FILE.mid]"), std::string::npos);

    const Outcome version = runProgram(RINGSCRIBE, folder, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("ringscribe ") + programVersion + "\n");
    EXPECT_EQ(version.err, "");

    const Outcome unknown = runProgram(RINGSCRIBE, folder, {"--no-such-option"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err,
              std::string("ringscribe: unknown option '--no-such-option'\n\n") + commandLineUsage);
}

} // namespace
} // namespace ringscribe::test
