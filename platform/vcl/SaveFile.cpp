// Writing a file as a whole or not at all with the system's own calls: create a temporary file
// beside the target, write it, flush it to the disk, rename it over the target.
#include "platform/vcl/SaveFile.h"

#include "platform/vcl/Exceptions.h"
#include "platform/vcl/InterruptedSave.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vcl {

namespace {

[[noreturn]] void fail(int errnum) {
    throw EInOutError(inOutErrorText(errnum));
}

// Collects the stream's bytes and hands them to the file in blocks. A failed write shows as a
// failed put or sync, which sets the stream's badbit; the errno value of the failure is kept.
class FileStreamBuffer : public std::streambuf {
public:
    explicit FileStreamBuffer(int fd) : fd_(fd), buffer_(65536) { restart(); }

    int failedErrno() const noexcept { return failedErrno_; }

protected:
    int_type overflow(int_type ch) override {
        if (!drain()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    int sync() override { return drain() ? 0 : -1; }

private:
    void restart() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

    bool drain() {
        const char* data = pbase();
        auto left = static_cast<std::size_t>(pptr() - pbase());
        while (left > 0) {
            const ssize_t written = ::write(fd_, data, left);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                failedErrno_ = written < 0 ? errno : EIO;
                return false;
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        restart();
        return true;
    }

    int fd_;
    int failedErrno_ = 0;
    std::vector<char> buffer_;
};

// Runs write on a stream into the open file fd; when it returns, every byte has been handed to
// the system. The first failed write ends the writing; nothing after it is attempted.
void writeInto(int fd, const std::function<void(std::ostream&)>& write,
               const StreamBufferWrap& wrap) {
    FileStreamBuffer fileBuffer(fd);
    const std::unique_ptr<std::streambuf> wrapped = wrap ? wrap(fileBuffer) : nullptr;
    std::ostream stream(wrapped ? wrapped.get() : &fileBuffer);
    stream.exceptions(std::ios::badbit | std::ios::failbit);
    try {
        write(stream);
        stream.flush();
    } catch (const std::ios_base::failure&) {
        // A failure of a buffer in front of the file's has no reason of the system's.
        fail(fileBuffer.failedErrno() != 0 ? fileBuffer.failedErrno() : EIO);
    }
    // A buffer in front need not pass the flush on to the file's.
    if (fileBuffer.pubsync() != 0) {
        fail(fileBuffer.failedErrno());
    }
}

// The folder that holds the target, open, and the target's name in it. The temporary file is
// named within the folder, so its name only has to fit where the target's name fits, never a
// longer path.
class TargetFolder {
public:
    explicit TargetFolder(const std::string& target) {
        const std::size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : target.substr(0, slash);
        name_ = slash == std::string::npos ? target : target.substr(slash + 1);
        fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            fail(errno);
        }
    }

    ~TargetFolder() { ::close(fd_); }

    TargetFolder(const TargetFolder&) = delete;
    TargetFolder& operator=(const TargetFolder&) = delete;

    int fd() const noexcept { return fd_; }
    const std::string& name() const noexcept { return name_; }

private:
    int fd_ = -1;
    std::string name_;
};

// A new file in the target's folder, of a short name no other file has, until it is renamed
// into the target's place; removed when left before that, also when a signal ends the program
// meanwhile.
class TemporaryFile {
public:
    // permissions: those of the file to be replaced, or none for a new file, which gets what
    // any new file gets (0666 less the umask).
    TemporaryFile(const TargetFolder& folder, std::optional<mode_t> permissions)
        : folder_(folder.fd()) {
        // Kept from other users until it has the permissions of the file it replaces.
        const mode_t createMode = permissions ? S_IRUSR | S_IWUSR : 0666;
        std::mt19937 random(std::random_device{}());
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            name_ = ".ringscribe-" + randomSuffix(random);
            const InterruptionsHeld held;
            fd_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           createMode);
            if (fd_ >= 0) {
                removal_.remove(folder_, name_);
            } else if (errno != EEXIST) {
                fail(errno);
            }
        }
        if (fd_ < 0) {
            fail(EEXIST);
        }
        if (permissions && ::fchmod(fd_, *permissions) != 0) {
            const int error = errno;
            discard();
            fail(error);
        }
    }

    ~TemporaryFile() {
        if (fd_ >= 0) {
            discard();
        }
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const noexcept { return fd_; }

    // Flushes the file to the disk, closes it and renames it over the file `target` of its
    // folder, which a crash at any moment therefore leaves either as it was or whole.
    void replace(const std::string& target) {
        if (::fsync(fd_) != 0) {
            fail(errno);
        }
        // Some file systems report a failed write only when the file is closed.
        if (::close(std::exchange(fd_, -1)) != 0) {
            const int error = errno;
            remove();
            fail(error);
        }
        if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0) {
            const int error = errno;
            remove();
            fail(error);
        }
        removal_.forget();
    }

private:
    static std::string randomSuffix(std::mt19937& random) {
        static constexpr char letters[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
        std::string suffix(6, ' ');
        for (char& c : suffix) {
            c = letters[pick(random)];
        }
        return suffix;
    }

    void remove() noexcept {
        ::unlinkat(folder_, name_.c_str(), 0);
        removal_.forget();
    }

    void discard() noexcept {
        ::close(std::exchange(fd_, -1));
        remove();
    }

    int folder_;
    std::string name_;
    int fd_ = -1;
    RemovalOnInterruption removal_;
};

// How many symbolic links a save follows before it takes them for a loop, as the system does.
constexpr int linksFollowed = 40;

// What the symbolic link at `link` names, as a path from where the link's folder is reached.
std::string linkTarget(const std::string& link, std::size_t linkSize) {
    std::string target(linkSize + 1, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0) {
        fail(errno);
    }
    // A link changed meanwhile is read again.
    if (static_cast<std::size_t>(length) == target.size()) {
        return linkTarget(link, target.size() * 2);
    }
    target.resize(static_cast<std::size_t>(length));
    const std::size_t slash = link.rfind('/');
    if (target.starts_with('/') || slash == std::string::npos) {
        return target;
    }
    return link.substr(0, slash + 1) + target;
}

// The file a save replaces: path with the symbolic links of its last part followed, so that the
// rename puts the file where the link points and the link stays, also when that file does not
// exist yet (the folders on the way are the system's to follow). A link into a folder that does
// not exist fails when that folder is opened.
std::string resolvedTarget(const std::string& path) {
    std::string target = path;
    for (int followed = 0;; ++followed) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return target;
        }
        if (followed == linksFollowed) {
            fail(ELOOP);
        }
        target = linkTarget(target, static_cast<std::size_t>(info.st_size));
    }
}

// A file the user may not write is not replaced, though the folder would let the rename
// through: the shell's ">" refuses it too. Root may write any file, but a file that grants
// writing to no one has been made read-only on purpose, so root is refused it as well.
void requireWritable(const std::string& target, const struct stat& existing) {
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        fail(errno);
    }
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        fail(EACCES);
    }
}

// A device or a pipe cannot be replaced by a file; what is written goes straight into it.
void writeInPlace(const std::string& target, const struct stat& existing,
                  const std::function<void(std::ostream&)>& write, const StreamBufferWrap& wrap) {
    // Opened without waiting, since a pipe nobody reads from would hold the save forever; once
    // open, writing waits for a slow reader as it always does.
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO && S_ISFIFO(existing.st_mode)) {
            throw EInOutError(pipeWithoutReaderText);
        }
        fail(errno);
    }
    try {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            fail(errno);
        }
        writeInto(fd, write, wrap);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) {
        fail(errno);
    }
}

} // namespace

void saveFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& write,
                        const StreamBufferWrap& wrap) {
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        fail(EISDIR);
    }
    // Opened through its own name: a link such as /dev/stdout may name a pipe by no path at all.
    if (exists && !S_ISREG(existing.st_mode)) {
        writeInPlace(path, existing, write, wrap);
        return;
    }
    const std::string target = resolvedTarget(path);
    if (exists) {
        requireWritable(target, existing);
    }
    const TargetFolder folder(target);
    TemporaryFile file(folder,
                       exists ? std::optional<mode_t>(existing.st_mode & 0777) : std::nullopt);
    writeInto(file.fd(), write, wrap);
    file.replace(folder.name());
}

} // namespace vcl
