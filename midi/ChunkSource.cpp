// Where the chunks of a MIDI file come from: bytes in memory, or a file read chunk by chunk.
#include "midi/ChunkSource.h"

#include "platform/vcl/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ringscribe {

bool ByteChunks::nextPrefix(Prefix& prefix) {
    if (pos_ == bytes_.size()) {
        return false;
    }
    if (bytes_.size() - pos_ < prefix.size()) {
        throw vcl::EInOutError(readBeyondEndText);
    }
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), prefix.size(), prefix.begin());
    pos_ += prefix.size();
    return true;
}

std::span<const std::uint8_t> ByteChunks::body(std::uint32_t size) {
    const auto taken = bytes_.subspan(pos_, size);
    pos_ += size;
    return taken;
}

FileChunks::FileChunks(const std::string& path) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer before the check below
    // could refuse it. On a regular file the flag changes nothing.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        throw vcl::EInOutError(vcl::inOutErrorText(errno));
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int error = errno;
        ::close(fd_);
        throw vcl::EInOutError(vcl::inOutErrorText(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd_);
        // A directory gets the system's own reason; a pipe or a device would block or never
        // end, and its size says nothing about what it holds.
        throw vcl::EInOutError(S_ISDIR(info.st_mode) ? vcl::inOutErrorText(EISDIR)
                                                     : std::string(notRegularFileText));
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
}

FileChunks::~FileChunks() {
    ::close(fd_);
}

// The file is read up to the size it had when it was opened.
bool FileChunks::nextPrefix(Prefix& prefix) {
    if (pos_ >= size_) {
        return false;
    }
    const std::size_t count = readUpTo(prefix.data(), prefix.size());
    pos_ += count;
    if (count < prefix.size()) {
        throw vcl::EInOutError(readBeyondEndText);
    }
    return true;
}

std::span<const std::uint8_t> FileChunks::body(std::uint32_t size) {
    if (size > capacity_) {
        buffer_.reset();
        buffer_ = allocateBlock(size);
        capacity_ = size;
    }
    auto* const bytes = reinterpret_cast<std::uint8_t*>(buffer_.get());
    const std::size_t count = readUpTo(bytes, size);
    pos_ += count;
    // The file has shrunk since it was opened.
    if (count < size) {
        throw vcl::EInOutError(readBeyondEndText);
    }
    return {bytes, count};
}

void FileChunks::skip(std::uint32_t size) {
    if (::lseek(fd_, static_cast<off_t>(size), SEEK_CUR) < 0) {
        throw vcl::EInOutError(vcl::inOutErrorText(errno));
    }
    pos_ += size;
}

// Fewer bytes than `count` only at the end of the file.
std::size_t FileChunks::readUpTo(std::uint8_t* into, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd_, into + done, count - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw vcl::EInOutError(vcl::inOutErrorText(errno));
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace ringscribe
