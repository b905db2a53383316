// Tests of the file-name rules: a file's name, the proposed export name and the bare name.
#include "notelist/FileNames.h"

#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Runs rows of paths through the three file-name functions and compares each result with the text
// written in the same row. A table pairs a row struct with a parameterized fixture: the TEST_P
// body runs once for each row and reads it through GetParam, so a new case needs only a new row.
// The row fields are plain strings filled by position, so swapping two of them still compiles and
// shows only as a failed comparison.
struct NameCase : ringscribe::test::NamedCase {
    const char* midiPath;
    const char* proposed;
};

class ProposedNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ProposedNameTest, ExtensionIsReplacedOrAppended) {
    EXPECT_EQ(ringscribe::proposedTextFileName(GetParam().midiPath), GetParam().proposed);
}

// A dot counts only after the last slash, backslash or colon: in C:melody.x:y the name is just y,
// so .txt is appended, while in /tunes/.mid the leading dot starts an extension and is replaced.
// An empty path still gets .txt.
INSTANTIATE_TEST_SUITE_P(
    Names, ProposedNameTest,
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
    ringscribe::test::CaseName());

// The same separators end the folder for every rule: a name never keeps part of its folder,
// and a dot in a folder is never an extension.
struct SplitCase : ringscribe::test::NamedCase {
    const char* path;
    const char* fileName;
    const char* baseName;
};

class FileNameSplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(FileNameSplitTest, NameAndBaseNameFollowTheSeparators) {
    EXPECT_EQ(ringscribe::fileNameOf(GetParam().path), GetParam().fileName);
    EXPECT_EQ(ringscribe::baseNameOf(GetParam().path), GetParam().baseName);
}

// The base name ends before the last dot of the name, so a.b.mid gives a.b. A path that ends in a
// separator gives two empty strings.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameSplitTest,
    testing::Values(SplitCase{"SlashFolders", "/home/ann/song.mid", "song.mid", "song"},
                    SplitCase{"BackslashFolders", "C:\\Tunes\\song.mid", "song.mid", "song"},
                    SplitCase{"DriveColon", "C:song.mid", "song.mid", "song"},
                    SplitCase{"DotInFolder", "/home/My.Tunes/song", "song", "song"},
                    SplitCase{"OnlyTheLastDot", "a.b.mid", "a.b.mid", "a.b"},
                    SplitCase{"FolderOnly", "/home/ann/", "", ""}, SplitCase{"Empty", "", "", ""}),
    ringscribe::test::CaseName());

} // namespace
