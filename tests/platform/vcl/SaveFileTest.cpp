// The all-or-nothing writer: what it leaves in the folder, the permissions, links and pipes.
#include "platform/vcl/SaveFile.h"

#include "tests/TempFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ringscribe::test::readFile;
using ringscribe::test::TempFolder;

void writeNewList(std::ostream& out) {
    out << "the new list\r\n";
}

mode_t permissionsOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// Sets the process's umask while it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};

class SaveFile : public testing::Test {
protected:
    TempFolder folder;
};

TEST_F(SaveFile, TheOldFileStaysUntouchedWhileTheNewOneIsWrittenBesideIt) {
    const std::string target = folder.writeFile("melody.txt", "the old list\r\n");
    std::set<std::string> entriesWhileWriting;
    vcl::saveFileAtomically(target, [&](std::ostream& out) {
        writeNewList(out);
        out.flush();
        EXPECT_EQ(readFile(target), "the old list\r\n");
        entriesWhileWriting = folder.entries();
    });
    // Beside it, so that the rename never crosses file systems.
    ASSERT_EQ(entriesWhileWriting.size(), 2U);
    EXPECT_EQ(entriesWhileWriting.count("melody.txt"), 1U);
    EXPECT_EQ(readFile(target), "the new list\r\n");
    EXPECT_EQ(folder.entries(), std::set<std::string>{"melody.txt"});
}

TEST_F(SaveFile, AnErrorOfTheWriterPassesOnAndLeavesTheFolderAsItWas) {
    const std::string target = folder.writeFile("melody.txt", "the old list\r\n");
    EXPECT_THROW(vcl::saveFileAtomically(target,
                                         [](std::ostream& out) {
                                             writeNewList(out);
                                             throw std::runtime_error("no more notes");
                                         }),
                 std::runtime_error);
    EXPECT_EQ(readFile(target), "the old list\r\n");
    EXPECT_EQ(folder.entries(), std::set<std::string>{"melody.txt"});
}

struct PermissionCase {
    const char* name;
    std::optional<mode_t> existing; // none: no file there before
    mode_t umask;
    mode_t expected;
};

void PrintTo(const PermissionCase& row, std::ostream* os) {
    *os << row.name;
}

class SavedFilePermissions : public SaveFile, public testing::WithParamInterface<PermissionCase> {};

TEST_P(SavedFilePermissions, AreThoseOfANewFileOrOfTheFileReplaced) {
    const std::string target = folder.filePath("melody.txt");
    if (GetParam().existing) {
        folder.writeFile("melody.txt", "the old list\r\n");
        ASSERT_EQ(::chmod(target.c_str(), *GetParam().existing), 0);
    }
    {
        const Umask mask(GetParam().umask);
        vcl::saveFileAtomically(target, writeNewList);
    }
    EXPECT_EQ(readFile(target), "the new list\r\n");
    EXPECT_EQ(permissionsOf(target), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SavedFilePermissions,
    testing::Values(
        // A temporary file made private, as mkstemp makes it, would leave the list unreadable
        // to others.
        PermissionCase{"NewFileWithUmask022", std::nullopt, 022, 0644},
        PermissionCase{"NewFileWithUmask002", std::nullopt, 002, 0664},
        // Replacing a private file must not open it to others, whatever the umask.
        PermissionCase{"PrivateFileStaysPrivate", 0600, 022, 0600},
        PermissionCase{"SharedFileStaysShared", 0664, 077, 0664}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFile, ALinkIsFollowedAndStaysALink) {
    const std::string real = folder.writeFile("real.txt", "the old list\r\n");
    const std::string link = folder.filePath("link.txt");
    fs::create_symlink("real.txt", link);
    vcl::saveFileAtomically(link, writeNewList);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(real), "the new list\r\n");
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"link.txt", "real.txt"}));
}

// A pipe or a device (say /dev/stdout) cannot be replaced by a file: renaming over it would
// put a plain file in its place.
TEST_F(SaveFile, APipeIsWrittenIntoAndStaysAPipe) {
    const std::string pipe = folder.filePath("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opened first and without waiting, so that opening it for writing finds a reader; the
    // list fits the pipe's buffer, so the writer never waits either.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    vcl::saveFileAtomically(pipe, writeNewList);
    std::string received(64, '\0');
    const ssize_t count = ::read(reader, received.data(), received.size());
    ::close(reader);
    ASSERT_GE(count, 0);
    received.resize(static_cast<std::size_t>(count));
    EXPECT_EQ(received, "the new list\r\n");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(folder.entries(), std::set<std::string>{"pipe"});
}

} // namespace
