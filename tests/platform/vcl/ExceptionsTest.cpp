// Tests of the system's errors and their texts.
#include "platform/vcl/Exceptions.h"

#include "tests/support/NamedCase.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace vcl {
namespace {

// Checks the texts that system error numbers turn into, and the message a list error builds from
// its index. Each case pairs an errno value with the exact text expected, and one parameterized
// test compares them all.
struct ErrnoCase : ringscribe::test::NamedCase {
    int errnum;
    std::string text;
};

class InOutErrorTextTest : public testing::TestWithParam<ErrnoCase> {};

TEST_P(InOutErrorTextTest, GivesTheSystemsReason) {
    EXPECT_EQ(inOutErrorText(GetParam().errnum), GetParam().text);
}

// Four different causes (EACCES, EPERM, EROFS, EISDIR) must give the same "File access denied".
// EIO stands for a number without a text of its own: its expectation comes from strerror, so it
// follows the C library's wording.
INSTANTIATE_TEST_SUITE_P(Cases, InOutErrorTextTest,
                         testing::Values(ErrnoCase{"NotFound", ENOENT, "File not found"},
                                         ErrnoCase{"PathNotFound", ENOTDIR, "Path not found"},
                                         ErrnoCase{"Denied", EACCES, "File access denied"},
                                         ErrnoCase{"NotPermitted", EPERM, "File access denied"},
                                         ErrnoCase{"ReadOnlyFileSystem", EROFS,
                                                   "File access denied"},
                                         ErrnoCase{"Directory", EISDIR, "File access denied"},
                                         ErrnoCase{"TooManyOpen", EMFILE, "Too many open files"},
                                         ErrnoCase{"NameTooLong", ENAMETOOLONG, "Invalid filename"},
                                         ErrnoCase{"DiskFull", ENOSPC, "Disk full"},
                                         ErrnoCase{"OtherInPlainWords", EIO, std::strerror(EIO)}),
                         ringscribe::test::CaseName());

// The index appears as given, sign included, and both message() and what() carry the whole text.
TEST(ExceptionsTest, ListErrorNamesTheIndex) {
    EXPECT_EQ(EListError(-3).message(), "List index out of bounds (-3)");
    EXPECT_STREQ(EListError(7).what(), "List index out of bounds (7)");
}

} // namespace
} // namespace vcl
