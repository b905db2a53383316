// Saving the note list: the exported text in the file, and failures that leave the folder as it
// was.
#include "notelist/SaveNoteList.h"

#include "platform/vcl/Exceptions.h"
#include "tests/FileSizeLimit.h"
#include "tests/TempFolder.h"
#include "tests/notelist/NoteListOf.h"
#include "tests/support/NamedCase.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

using ringscribe::test::CycleEntry;
using ringscribe::test::FileSizeLimit;
using ringscribe::test::readFile;
using ringscribe::test::TempFolder;

// The dot in the folder name makes a path with two dots. The heading below repeats this path in
// full, so the two literals must change together.
const std::string midiPath = "/home/ann/My.Tunes/melody.mid";
const std::string heading = "--- Ringscribe ---\r\n"
                            "\r\n"
                            "/home/ann/My.Tunes/melody.mid\r\n"
                            "\r\n"
                            "\r\n"
                            "Nr.   Tone Length\r\n"
                            "-----------------\r\n";

// Entry k takes row (k - 1) mod 4 of this table, with the line the export must give for it.
struct Entry {
    CycleEntry entry;
    const char* lineAfterNumber;
};
// The tones are right-aligned in four columns, which "C#-3" fills and a pause, written p, pads
// with three blanks. Key 61 gives C#2 because 61 / 12 is 5, less 3 is octave 2; key 1 gives octave
// -3.
const Entry entries[] = {{{61, 16}, " C#2 (1/16)"},
                         {{std::nullopt, 8}, "   p (1/8)"},
                         {{60, 4}, "  C2 (1/4)"},
                         {{1, 4}, "C#-3 (1/4)"}};

ringscribe::NoteList noteList(int count) {
    std::vector<CycleEntry> cycle;
    for (const Entry& e : entries) {
        cycle.push_back(e.entry);
    }
    return ringscribe::test::noteList(count, cycle);
}

// Entries count from 1, since 0 would index before the table. Entry 999 takes row 998 mod 4 = 2,
// the C2 line.
std::string expectedEntryLine(int entry) {
    return ringscribe::entryNumberText(entry) + entries[(entry - 1) % 4].lineAfterNumber + "\r\n";
}

class SaveNoteListTest : public testing::Test {
protected:
    // Saving over an old file must fail with that file and nothing else left in the folder.
    void expectFailedSaveKeepsOldFile(const std::function<void(const std::string&)>& save,
                                      const std::string& reason) {
        // The target exists before the save runs, so the checks below can tell an untouched file
        // from a replaced or truncated one.
        const fs::path target = folder_.writeFile("melody.txt", "the old list\r\n");
        try {
            save(target.string());
            // FAIL returns from this helper, so the folder checks are skipped when no exception
            // came. An exception of another type leaves the helper and fails the test through
            // gtest.
            FAIL() << "the save reported success";
        } catch (const vcl::EInOutError& error) {
            EXPECT_EQ(error.message(), reason);
        }
        EXPECT_EQ(readFile(target), "the old list\r\n");
        // A temporary file left beside the target would show up here as a second name.
        EXPECT_EQ(folder_.entries(), std::set<std::string>{"melody.txt"});
    }

    TempFolder folder_;
};

TEST_F(SaveNoteListTest, ThreeEntriesFillTheFifteenRowsOfTheGrid) {
    const fs::path target = folder_.path() / "melody.txt";
    ringscribe::saveNoteList(target.string(), midiPath, noteList(3));
    const std::string eleven(11, ' ');
    std::string expected = heading + "001:   C#2 (1/16)\r\n"
                                     "002:     p (1/8)\r\n"
                                     "003:    C2 (1/4)\r\n";
    // Rows 4 to 15 hold no entry, yet each is still written as eleven blanks and a line end, not
    // as an empty line.
    for (int row = 4; row <= 15; ++row) {
        expected += eleven + "\r\n";
    }
    EXPECT_EQ(readFile(target), expected);
}

struct LengthCase : ringscribe::test::NamedCase {
    int entries;
};

class SaveNoteListLengthTest : public SaveNoteListTest,
                               public testing::WithParamInterface<LengthCase> {};

TEST_P(SaveNoteListLengthTest, OneLinePerEntryAfterTheHeading) {
    const int count = GetParam().entries;
    const fs::path target = folder_.path() / "melody.txt";
    ringscribe::saveNoteList(target.string(), midiPath, noteList(count));
    std::string expected = heading;
    for (int entry = 1; entry <= count; ++entry) {
        expected += expectedEntryLine(entry);
    }
    const std::string saved = readFile(target);
    EXPECT_EQ(saved, expected);
    // The heading has seven line ends, so 15 entries give 22 and 999 give 1006.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 7 + count);
}

// 15 entries just fill the grid and leave no blank rows, 16 go one past it, and 999 is the last
// number of three digits.
INSTANTIATE_TEST_SUITE_P(Lengths, SaveNoteListLengthTest,
                         testing::Values(LengthCase{"Entries15", 15}, LengthCase{"Entries16", 16},
                                         LengthCase{"Entries999", 999}),
                         ringscribe::test::CaseName());

TEST_F(SaveNoteListTest, ExistingFileIsReplacedWhole) {
    // The old content is far longer than an export of 20 entries, so writing over it without
    // truncating would leave a tail of x's.
    const fs::path target = folder_.writeFile("melody.txt", std::string(100000, 'x'));
    ringscribe::saveNoteList(target.string(), midiPath, noteList(20));
    const std::string first = readFile(target);
    std::string expected = heading;
    for (int entry = 1; entry <= 20; ++entry) {
        expected += expectedEntryLine(entry);
    }
    EXPECT_EQ(first, expected);
    ringscribe::saveNoteList(target.string(), midiPath, noteList(20));
    EXPECT_EQ(readFile(target), first) << "saving twice gives identical files";
    EXPECT_EQ(folder_.entries(), std::set<std::string>{"melody.txt"});
}

struct UnwritableCase : ringscribe::test::NamedCase {
    const char* relativePath; // under the test's folder, or absolute
    const char* reason;
};

class SaveNoteListUnwritableTest : public SaveNoteListTest,
                                   public testing::WithParamInterface<UnwritableCase> {};

// These hold for root as well, which file permissions would not stop.
TEST_P(SaveNoteListUnwritableTest, NothingIsWrittenAndTheReasonIsGiven) {
    folder_.writeFile("plain-file", "keep me");
    // The / operator drops the left side when the right one is absolute, so "/proc/melody.txt"
    // stays outside the test's folder.
    const fs::path target = folder_.path() / GetParam().relativePath;
    fs::create_directory(folder_.path() / "a-folder");
    try {
        ringscribe::saveNoteList(target.string(), midiPath, noteList(3));
        FAIL() << "the save reported success";
    } catch (const vcl::EInOutError& error) {
        EXPECT_EQ(error.message(), GetParam().reason);
    }
    EXPECT_EQ(readFile(folder_.path() / "plain-file"), "keep me");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(folder_.entries(), (std::set<std::string>{"a-folder", "plain-file"}));
    EXPECT_TRUE(fs::is_empty(folder_.path() / "a-folder"));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SaveNoteListUnwritableTest,
    testing::Values(UnwritableCase{"FolderIsAPlainFile", "plain-file/melody.txt", "Path not found"},
                    UnwritableCase{"FolderDoesNotExist", "missing/melody.txt", "File not found"},
                    // A folder cannot be opened as a file: denied access, as for reading.
                    UnwritableCase{"TargetIsAFolder", "a-folder", "File access denied"},
                    UnwritableCase{"FolderOfTheKernel", "/proc/melody.txt", "File not found"}),
    ringscribe::test::CaseName());

// Lets limit bytes through to the file, then refuses every further byte, as a medium that
// fails midway would.
class FailingBuffer : public std::streambuf {
public:
    FailingBuffer(std::streambuf& file, std::streamsize limit) : file_(file), left_(limit) {}

protected:
    // No put area is ever set, so each single character written comes through here. Returning eof
    // tells the writing stream that the character was refused.
    int_type overflow(int_type ch) override {
        if (left_ == 0 || traits_type::eq_int_type(ch, traits_type::eof())) {
            return traits_type::eof();
        }
        --left_;
        return file_.sputc(traits_type::to_char_type(ch));
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        // With 904 bytes left, a block of 4096 passes 904 and returns that short count, which the
        // caller must take as a failure. Later blocks pass nothing.
        const std::streamsize passed = std::min(count, left_);
        left_ -= passed;
        return file_.sputn(data, passed);
    }

private:
    // Held by reference and not owned: the file's buffer must outlive this one.
    std::streambuf& file_;
    std::streamsize left_;
};

TEST_F(SaveNoteListTest, WriteFailingMidwayKeepsTheOldFile) {
    expectFailedSaveKeepsOldFile(
        [](const std::string& target) {
            // Each entry's line has at least 12 bytes, so 999 entries need more than 11,988 and
            // the limit of 5000 falls inside the list.
            ringscribe::saveNoteList(target, midiPath, noteList(999), [](std::streambuf& file) {
                return std::make_unique<FailingBuffer>(file, 5000);
            });
        },
        vcl::inOutErrorText(EIO));
}

TEST_F(SaveNoteListTest, MediumFailingMidwayKeepsTheOldFile) {
    expectFailedSaveKeepsOldFile(
        [](const std::string& target) {
            // Declared before the save so that it exists while the file is written, and gone when
            // the lambda returns, before the helper checks the folder. No wrapping buffer is
            // passed here, so the refusal has to come from the real file.
            const FileSizeLimit limit(4096);
            ringscribe::saveNoteList(target, midiPath, noteList(999));
        },
        vcl::inOutErrorText(EFBIG));
}

} // namespace
