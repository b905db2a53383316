// Tests of the proposed name of the text export.
#include "notelist/TextFileName.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Checks the file name proposed for a text export, which is the path of the MIDI file with its
// extension replaced by .txt, or with .txt appended when it has none. The cases are plain pairs of
// path and expected result, and their names also serve as the test names.
struct NameCase {
    const char* name;
    const char* midiPath;
    const char* proposed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; without it, the parameter would be printed as raw bytes.
void PrintTo(const NameCase& row, std::ostream* os) {
    *os << row.name;
}

class TextFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(TextFileNameTest, ExtensionIsReplacedOrAppended) {
    EXPECT_EQ(ringscribe::proposedTextFileName(GetParam().midiPath), GetParam().proposed);
}

// A dot starts an extension only after the last slash, backslash or colon, so "C:melody.x:y" gets
// .txt appended.
INSTANTIATE_TEST_SUITE_P(
    Names, TextFileNameTest,
    testing::Values(
        NameCase{"ExtensionReplaced", "/home/ann/Tunes/melody.mid", "/home/ann/Tunes/melody.txt"},
        NameCase{"NoExtensionGetsOne", "/home/ann/Tunes/melody", "/home/ann/Tunes/melody.txt"},
        NameCase{"DotInFolderIsNotAnExtension", "/home/ann/My.Tunes/melody",
                 "/home/ann/My.Tunes/melody.txt"},
        NameCase{"OnlyTheLastDotCounts", "/tunes/a.b.mid", "/tunes/a.b.txt"},
        NameCase{"LongExtension", "/tunes/melody.midi", "/tunes/melody.txt"},
        NameCase{"UpperCaseExtension", "/tunes/MELODY.MID", "/tunes/MELODY.txt"},
        NameCase{"NameThatIsAllExtension", "/tunes/.mid", "/tunes/.txt"},
        NameCase{"TrailingDot", "/tunes/melody.", "/tunes/melody.txt"},
        NameCase{"BackslashFolders", "C:\\Tunes\\melody.mid", "C:\\Tunes\\melody.txt"},
        NameCase{"BackslashFolderWithDot", "C:\\My.Tunes\\melody", "C:\\My.Tunes\\melody.txt"},
        NameCase{"DotBeforeColon", "C:melody.x:y", "C:melody.x:y.txt"},
        NameCase{"BareName", "melody.mid", "melody.txt"}, NameCase{"Empty", "", ".txt"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

} // namespace
