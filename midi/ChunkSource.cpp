// Where the chunks of a MIDI file come from: bytes in memory, or a file read chunk by chunk.
#include "midi/ChunkSource.h"

#include "platform/vcl/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ringscribe {

namespace {

constexpr std::size_t windowSize = 64 * 1024;

} // namespace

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

FileChunks::FileChunks(const std::string& path)
    : window_(std::make_unique_for_overwrite<std::uint8_t[]>(windowSize)) {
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
        // A pipe or a device would block or never end, and its size says nothing about what
        // it holds.
        throw vcl::EInOutError(S_ISDIR(info.st_mode) ? folderText : notRegularFileText);
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
}

FileChunks::~FileChunks() {
    ::close(fd_);
}

bool FileChunks::nextPrefix(Prefix& prefix) {
    if (pos_ >= size_) {
        return false;
    }
    fillWindow(prefix.size());
    if (buffered() < prefix.size()) {
        throw vcl::EInOutError(readBeyondEndText);
    }
    const auto bytes = consume(prefix.size());
    std::copy(bytes.begin(), bytes.end(), prefix.begin());
    return true;
}

std::span<const std::uint8_t> FileChunks::body(std::uint32_t size) {
    if (size <= windowSize) {
        fillWindow(size);
        // The file has shrunk since it was opened.
        if (buffered() < size) {
            throw vcl::EInOutError(readBeyondEndText);
        }
        return consume(size);
    }
    if (size > bodyCapacity_) {
        body_.reset();
        body_ = allocateBlock(size);
        bodyCapacity_ = size;
    }
    auto* const bytes = reinterpret_cast<std::uint8_t*>(body_.get());
    const std::size_t fromWindow = buffered();
    std::copy_n(window_.get() + windowBegin_, fromWindow, bytes);
    windowBegin_ = windowEnd_ = 0;
    const std::size_t fromFile = readUpTo(bytes + fromWindow, size - fromWindow);
    pos_ += fromWindow + fromFile;
    if (fromFile < size - fromWindow) {
        throw vcl::EInOutError(readBeyondEndText);
    }
    return {bytes, size};
}

void FileChunks::skip(std::uint32_t size) {
    if (size <= buffered()) {
        consume(size);
        return;
    }
    const std::size_t beyond = size - buffered();
    windowBegin_ = windowEnd_ = 0;
    if (::lseek(fd_, static_cast<off_t>(beyond), SEEK_CUR) < 0) {
        throw vcl::EInOutError(vcl::inOutErrorText(errno));
    }
    pos_ += size;
}

void FileChunks::fillWindow(std::size_t count) {
    if (buffered() >= count) {
        return;
    }
    std::copy(window_.get() + windowBegin_, window_.get() + windowEnd_, window_.get());
    windowEnd_ = buffered();
    windowBegin_ = 0;
    // The whole window is filled, so small chunks cost no system call each.
    windowEnd_ += readUpTo(window_.get() + windowEnd_, windowSize - windowEnd_);
}

std::span<const std::uint8_t> FileChunks::consume(std::size_t count) {
    const std::span<const std::uint8_t> taken(window_.get() + windowBegin_, count);
    windowBegin_ += count;
    pos_ += count;
    return taken;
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
