// Tests of the text export, against a golden file.
#include "notelist/TextExport.h"

#include "tests/notelist/NoteListOf.h"
#include "tests/support/NamedCase.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

namespace ringscribe {
namespace {

// Checks the text written for a note list, from the layout of a single row to the whole export.
// The export goes into a string stream and is split at its CR LF line ends, so tests can address
// lines by index: seven heading lines, then the rows, padded with blank ones up to fifteen. One
// test compares the whole text with a stored file, while the others build their expected rows with
// the row function that is tested first.
struct RowLineCase : test::NamedCase {
    std::string number;
    std::string tone;
    std::string length;
    std::string line;
};

class RowLineTest : public testing::TestWithParam<RowLineCase> {};

TEST_P(RowLineTest, RightAlignsNumberAndTone) {
    EXPECT_EQ(noteListRowLine(GetParam().number, GetParam().tone, GetParam().length),
              GetParam().line);
}

// The number is padded on the left to 6 characters and the tone to 4, followed by a space and the
// length. An empty row is therefore 6 + 4 + 1 = 11 spaces, and texts wider than their field are
// kept whole and push the rest to the right.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowLineTest,
    testing::Values(RowLineCase{"Sharp", "001:  ", "C#2", "(1/16)", "001:   C#2 (1/16)"},
                    RowLineCase{"Pause", "002:  ", "p", "(1/8)", "002:     p (1/8)"},
                    RowLineCase{"Plain", "003:  ", "C2", "(1/4)", "003:    C2 (1/4)"},
                    RowLineCase{"FillsToneField", "004:  ", "C#-3", "(1/4)", "004:  C#-3 (1/4)"},
                    RowLineCase{"EmptyRow", "", "", "", "           "},
                    RowLineCase{"LongerTextsWrittenWhole", "1000:   ", "D#18", "(1/0)",
                                "1000:   D#18 (1/0)"},
                    RowLineCase{"ShortNumber", "7", "A", "(1/2)", "     7   A (1/2)"}),
    test::CaseName());

std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // After the loop, start is just past the last CR LF, so it equals the size only if the text
    // ends with one. This has to be an EXPECT, since a fatal assertion cannot be used in a
    // function that returns a value.
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

// `entries` entries of A2 (1/4).
NoteList listOf(int entries) {
    return test::noteList(entries, {{69, 4}});
}

std::string exportOf(const NoteList& list, const std::string& path = "melody.mid") {
    std::ostringstream out;
    writeNoteListText(out, path, list);
    return out.str();
}

TEST(TextExportTest, MatchesTheGoldenFile) {
    // C#2 (1/16), p (1/8), C-3 (1/4).
    const NoteList list = test::noteList(3, {{61, 16}, {std::nullopt, 8}, {0, 4}});
    // Binary mode keeps the CR LF pairs as they are stored; text mode would turn them into single
    // line feeds on Windows.
    std::ifstream golden(RINGSCRIBE_TEST_DATA "/three-entries.txt", std::ios::binary);
    ASSERT_TRUE(golden) << "golden file missing";
    const std::string expected{std::istreambuf_iterator<char>(golden), {}};
    EXPECT_EQ(exportOf(list, "/home/ann/Tunes/My.Songs/melody.mid"), expected);
    // Seven heading lines and fifteen rows, twelve of them blank below the three entries.
    EXPECT_EQ(crlfLines(expected).size(), 22u);
}

TEST(TextExportTest, HeadingLines) {
    const auto lines = crlfLines(exportOf(listOf(0), "C:\\Tunes\\melody.mid"));
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
              (std::vector<std::string>{"--- Ringscribe ---", "", "C:\\Tunes\\melody.mid", "", "",
                                        "Nr.   Tone Length", "-----------------"}));
}

struct EntriesCase : test::NamedCase {
    int entries;
};

class EntryLinesTest : public testing::TestWithParam<EntriesCase> {};

TEST_P(EntryLinesTest, OneLinePerGridRowBelowTheHeader) {
    const int entries = GetParam().entries;
    const auto lines = crlfLines(exportOf(listOf(entries)));
    // Fatal, because the lines are indexed below. Three entries give 7 + 15 = 22 lines, sixteen
    // give 23.
    ASSERT_EQ(lines.size(), 7u + static_cast<std::size_t>(std::max(15, entries)));
    if (entries > 0) {
        // Entry n, counted from 1, is at index 6 + n. Adding 1000 and dropping the first digit
        // pads the number to three digits: 3 becomes 1003, then "003". This holds up to 999.
        EXPECT_EQ(lines[6 + static_cast<std::size_t>(entries)],
                  noteListRowLine(std::to_string(1000 + entries).substr(1) + ":  ", "A2", "(1/4)"));
    }
    EXPECT_EQ(lines.back(),
              entries >= 15
                  ? noteListRowLine(std::to_string(1000 + entries).substr(1) + ":  ", "A2", "(1/4)")
                  : std::string(11, ' '));
}

// 15 fills the rows exactly and 16 is the first count to add one; 999 is the last number with
// three digits.
INSTANTIATE_TEST_SUITE_P(Entries, EntryLinesTest,
                         testing::Values(EntriesCase{"N0", 0}, EntriesCase{"N3", 3},
                                         EntriesCase{"N15", 15}, EntriesCase{"N16", 16},
                                         EntriesCase{"N999", 999}),
                         test::CaseName());

TEST(TextExportTest, SameListGivesTheSameText) {
    const NoteList list = listOf(20);
    EXPECT_EQ(exportOf(list), exportOf(list));
}

} // namespace
} // namespace ringscribe
