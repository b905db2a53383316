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
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

struct LinkCase : ringscribe::test::NamedCase {
    // Each link's name and what it points to, made in this order.
    std::vector<std::pair<std::string, std::string>> links;
    std::string saved;   // the name saved to
    std::string written; // the file that gets the new list; empty: the save fails
    std::string reason;  // why it fails
};

class SaveThroughLink : public SaveFile, public testing::WithParamInterface<LinkCase> {
protected:
    // Every file, folder and link under the test's folder, by its path from there.
    std::set<std::string> everyPath() const {
        std::set<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
            paths.insert(entry.path().lexically_relative(folder.path()).string());
        }
        return paths;
    }
};

// The rename must replace the file a link names, never the link, also when that file does not
// exist yet: a link made to say where the list goes.
TEST_P(SaveThroughLink, WritesWhereTheLinkPointsAndKeepsTheLink) {
    const LinkCase& param = GetParam();
    fs::create_directory(folder.path() / "lists");
    const std::string old = folder.writeFile("lists/real.txt", "the old list\r\n");
    for (const auto& [name, target] : param.links) {
        fs::create_symlink(target, folder.path() / name);
    }
    std::set<std::string> expected = everyPath();
    try {
        vcl::saveFileAtomically(folder.filePath(param.saved), writeNewList);
        EXPECT_FALSE(param.written.empty()) << "the save reported success";
    } catch (const vcl::EInOutError& error) {
        EXPECT_TRUE(param.written.empty()) << error.message();
        EXPECT_EQ(error.message(), param.reason);
    }
    for (const auto& [name, target] : param.links) {
        EXPECT_TRUE(fs::is_symlink(folder.path() / name)) << name;
    }
    if (!param.written.empty()) {
        expected.insert(param.written);
        EXPECT_EQ(readFile(folder.filePath(param.written)), "the new list\r\n");
    }
    EXPECT_EQ(everyPath(), expected);
    if (param.written != "lists/real.txt") {
        EXPECT_EQ(readFile(old), "the old list\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, SaveThroughLink,
    testing::Values(
        LinkCase{"ToAFile", {{"link.txt", "lists/real.txt"}}, "link.txt", "lists/real.txt", ""},
        LinkCase{
            "ToAFileNotYetMade", {{"link.txt", "lists/new.txt"}}, "link.txt", "lists/new.txt", ""},
        // A relative target counts from the link's own folder.
        LinkCase{"FromAnotherFolder",
                 {{"lists/link.txt", "../melody.txt"}},
                 "lists/link.txt",
                 "melody.txt",
                 ""},
        LinkCase{"ThroughALinkToALink",
                 {{"second.txt", "lists/new.txt"}, {"first.txt", "second.txt"}},
                 "first.txt",
                 "lists/new.txt",
                 ""},
        LinkCase{
            "IntoAMissingFolder", {{"link.txt", "gone/new.txt"}}, "link.txt", "", "File not found"},
        LinkCase{"InALoop",
                 {{"a.txt", "b.txt"}, {"b.txt", "a.txt"}},
                 "a.txt",
                 "",
                 vcl::inOutErrorText(ELOOP)}),
    ringscribe::test::CaseName());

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
        // Those that dump core need not.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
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

// Every signal whose default action ends the program: from the terminal (SIGHUP when it
// closes, SIGQUIT from Ctrl+\), from other programs and timers, a real-time one, and abort().
INSTANTIATE_TEST_SUITE_P(
    Signals, SaveInterrupted,
    testing::Values(SignalCase{"SIGHUP", SIGHUP}, SignalCase{"SIGINT", SIGINT},
                    SignalCase{"SIGQUIT", SIGQUIT}, SignalCase{"SIGTERM", SIGTERM},
                    SignalCase{"SIGUSR1", SIGUSR1}, SignalCase{"SIGALRM", SIGALRM},
                    SignalCase{"SIGPIPE", SIGPIPE}, SignalCase{"SIGXCPU", SIGXCPU},
                    SignalCase{"SIGRTMIN", SIGRTMIN}, SignalCase{"SIGRTMAX", SIGRTMAX},
                    SignalCase{"SIGABRT", SIGABRT}),
    ringscribe::test::CaseName());

// A write past the file size limit (ulimit -f) is met by SIGXFSZ, which would end the program
// half-way through the file: the save fails instead, as on a full disk, and the program goes
// on with SIGXFSZ as it was.
TEST_F(SaveFile, AWritePastTheFileSizeLimitFailsTheSave) {
    const std::string target = folder.writeFile("melody.txt", "the old list\r\n");
    const int status = statusOfChild([&] {
        const rlimit limit{4096, RLIM_INFINITY};
        if (std::signal(SIGXFSZ, SIG_DFL) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 3;
        }
        try {
            vcl::saveFileAtomically(target, [](std::ostream& out) {
                for (int entry = 0; entry < 999; ++entry) {
                    out << "001:    C2 (1/4)\r\n";
                }
            });
            return 1;
        } catch (const vcl::EInOutError& error) {
            if (error.message() != vcl::inOutErrorText(EFBIG)) {
                return 2;
            }
        }
        return std::signal(SIGXFSZ, SIG_DFL) == SIG_DFL ? 0 : 4;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved, 2: another error, 3: no limit, 4: not reset";
    EXPECT_EQ(readFile(target), "the old list\r\n");
    EXPECT_EQ(folder.entries(), std::set<std::string>{"melody.txt"});
}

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
