// The all-or-nothing writer: what it leaves in the folder, also when a signal cuts it short,
// the permissions, protected files, long names, links and pipes.
#include "platform/vcl/SaveFile.h"

#include "platform/vcl/Exceptions.h"
#include "tests/TempFolder.h"
#include "tests/support/NamedCase.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Runs body in a process of its own and returns its wait status: what body returns as the exit
// code, 100 when it threw.
int statusOfChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 100;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return status;
}

// The exit code of a save that a child reports: 0 refused as denied access, 1 saved.
int refusedAsDenied(const std::string& target) {
    try {
        vcl::saveFileAtomically(target, writeNewList);
        return 1;
    } catch (const vcl::EInOutError& error) {
        return error.message() == "File access denied" ? 0 : 2;
    }
}

class SaveFile : public testing::Test {
protected:
    // The save over an old file failed with reason: that file and nothing else is left.
    void expectOldFileKept(const std::string& target, const std::string& reason) {
        try {
            vcl::saveFileAtomically(target, writeNewList);
            ADD_FAILURE() << "the save reported success";
        } catch (const vcl::EInOutError& error) {
            EXPECT_EQ(error.message(), reason);
        }
        EXPECT_EQ(readFile(target), "the old list\r\n");
        EXPECT_EQ(folder.entries(), std::set<std::string>{fs::path(target).filename()});
    }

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

struct PermissionCase : ringscribe::test::NamedCase {
    std::optional<mode_t> existing; // none: no file there before
    mode_t umask;
    mode_t expected;
};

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
    ringscribe::test::CaseName());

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

// The shell's ">" refuses a file the user may not write, and so does a save, though the folder
// would let the rename through. Root may write any file, so a file that grants writing to no one
// counts as write-protected for root as well: this holds whoever runs the test.
TEST_F(SaveFile, AFileNoOneMayWriteIsNotReplaced) {
    const std::string target = folder.writeFile("melody.txt", "the old list\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    expectOldFileKept(target, "File access denied");
}

// A user other than the owner may not write a file of mode 0644, even in a folder all may write.
// Run as root, the test saves as the user nobody; others cannot switch users.
TEST_F(SaveFile, AFileOfAnotherUserIsNotReplaced) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to save as another user";
    }
    const std::string target = folder.writeFile("melody.txt", "the old list\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const int status = statusOfChild([&] {
        const uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
            return 3;
        }
        return refusedAsDenied(target);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved, 2: another error, 3: no other user";
    EXPECT_EQ(readFile(target), "the old list\r\n");
    EXPECT_EQ(folder.entries(), std::set<std::string>{"melody.txt"});
}

// The temporary file's name must fit wherever the target's does.
TEST_F(SaveFile, TheLongestNameTheFolderTakesSaves) {
    const long longest = ::pathconf(folder.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 0);
    const std::string target = folder.filePath(std::string(static_cast<std::size_t>(longest), 'n'));
    vcl::saveFileAtomically(target, [](std::ostream& out) { out << "the old list\r\n"; });
    vcl::saveFileAtomically(target, writeNewList);
    EXPECT_EQ(readFile(target), "the new list\r\n");
    EXPECT_EQ(folder.entries().size(), 1U);
}

struct SignalCase : ringscribe::test::NamedCase {
    int signal;
};

class SaveInterrupted : public SaveFile, public testing::WithParamInterface<SignalCase> {};

// The signal comes while the new list is half written: the program ends by it, as it would have
// without a save under way, and leaves the folder as it was.
TEST_P(SaveInterrupted, BySignalLeavesNoTemporaryFile) {
    const int signal = GetParam().signal;
    const std::string target = folder.writeFile("melody.txt", "the old list\r\n");
    const int status = statusOfChild([&] {
        vcl::saveFileAtomically(target, [signal](std::ostream& out) {
            out << "the new";
            out.flush();
            ::raise(signal);
            out << " list\r\n";
        });
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(readFile(target), "the old list\r\n");
    EXPECT_EQ(folder.entries(), std::set<std::string>{"melody.txt"});
}

INSTANTIATE_TEST_SUITE_P(Signals, SaveInterrupted,
                         testing::Values(SignalCase{"SIGINT", SIGINT},
                                         SignalCase{"SIGTERM", SIGTERM}),
                         ringscribe::test::CaseName());

volatile std::sig_atomic_t terminateNoted = 0;

extern "C" void noteTerminate(int) {
    terminateNoted = 1;
}

// A program started with SIGINT ignored (as a shell starts a background job) must not be ended
// by it during a save, and a handler of the program's own keeps working; both stay set after.
TEST_F(SaveFile, SignalsTheProgramIgnoresOrHandlesAreLeftToIt) {
    const std::string target = folder.writeFile("melody.txt", "the old list\r\n");
    const int status = statusOfChild([&] {
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGTERM, noteTerminate);
        vcl::saveFileAtomically(target, [](std::ostream& out) {
            out << "the new";
            out.flush();
            ::raise(SIGINT);
            ::raise(SIGTERM);
            out << " list\r\n";
        });
        const bool kept = std::signal(SIGINT, SIG_IGN) == SIG_IGN &&
                          std::signal(SIGTERM, noteTerminate) == noteTerminate;
        return terminateNoted == 1 && kept ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(target), "the new list\r\n");
    EXPECT_EQ(folder.entries(), std::set<std::string>{"melody.txt"});
}

// Opening a pipe for writing waits for a reader: without one, the save would wait forever.
TEST_F(SaveFile, APipeWithoutAReaderIsAnError) {
    const std::string pipe = folder.filePath("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    try {
        vcl::saveFileAtomically(pipe, writeNewList);
        ADD_FAILURE() << "the save reported success";
    } catch (const vcl::EInOutError& error) {
        EXPECT_EQ(error.message(), vcl::pipeWithoutReaderText);
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(folder.entries(), std::set<std::string>{"pipe"});
}

} // namespace
