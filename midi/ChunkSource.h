// Where the chunks of a MIDI file come from: bytes already in memory, or a file read chunk by
// chunk as it is decoded.
#pragma once

#include "midi/LargeBlock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace ringscribe {

// The error of a file that ends inside a chunk, or inside the prefix of one.
inline constexpr const char* readBeyondEndText = "Read beyond end of file";
// The error of a name that is neither a regular file nor a directory: a pipe, a device, a
// socket. Reading one could block for ever or never end.
inline constexpr const char* notRegularFileText = "Not a regular file";
// The error of a name that is a folder.
inline constexpr const char* folderText = "Is a folder";

// A sequence of chunks, each an 8-byte prefix (a 4-byte ID and a big-endian 32-bit length)
// and a body of that length. Errors are vcl::EInOutError.
class ChunkSource {
public:
    using Prefix = std::array<std::uint8_t, 8>;

    virtual ~ChunkSource() = default;

    // Reads the next prefix; false at the end of the input. Throws readBeyondEndText when the
    // input ends inside the prefix.
    virtual bool nextPrefix(Prefix& prefix) = 0;
    // The bytes left after the prefix just read.
    virtual std::uint64_t remaining() const = 0;
    // The next `size` bytes, at most remaining(); valid until the next call. Throws
    // readBeyondEndText when they are not all there after all.
    virtual std::span<const std::uint8_t> body(std::uint32_t size) = 0;
    // Goes past the next `size` bytes, at most remaining(), without reading them.
    virtual void skip(std::uint32_t size) = 0;
};

// The chunks of a file's bytes in memory.
class ByteChunks final : public ChunkSource {
public:
    explicit ByteChunks(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool nextPrefix(Prefix& prefix) override;
    std::uint64_t remaining() const override { return bytes_.size() - pos_; }
    std::span<const std::uint8_t> body(std::uint32_t size) override;
    void skip(std::uint32_t size) override { pos_ += size; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// The chunks of a file read as they are asked for, through a window of 64 KB: small chunks
// are served from the window, a larger body is read into a buffer of its own, and a skipped
// chunk beyond the window is never read. So a load holds the window and at most one body.
class FileChunks final : public ChunkSource {
public:
    // Opens the file for reading only and without a lock: other programs may go on reading or
    // writing it. Throws the system's reason when it cannot be opened, folderText for a
    // folder and notRegularFileText for anything else that is not a regular file, before
    // reading a byte.
    explicit FileChunks(const std::string& path);
    ~FileChunks() override;
    FileChunks(const FileChunks&) = delete;
    FileChunks& operator=(const FileChunks&) = delete;

    // The file is read up to the size it had when it was opened.
    bool nextPrefix(Prefix& prefix) override;
    std::uint64_t remaining() const override { return size_ > pos_ ? size_ - pos_ : 0; }
    std::span<const std::uint8_t> body(std::uint32_t size) override;
    void skip(std::uint32_t size) override;

private:
    std::size_t buffered() const noexcept { return windowEnd_ - windowBegin_; }
    // Reads until the window holds at least `count` bytes (at most its size), or the file has
    // ended.
    void fillWindow(std::size_t count);
    // Takes `count` bytes off the front of the window.
    std::span<const std::uint8_t> consume(std::size_t count);
    std::size_t readUpTo(std::uint8_t* into, std::size_t count);

    int fd_ = -1;
    std::uint64_t size_ = 0;
    // Bytes handed out or skipped so far.
    std::uint64_t pos_ = 0;
    std::unique_ptr<std::uint8_t[]> window_;
    std::size_t windowBegin_ = 0;
    std::size_t windowEnd_ = 0;
    // The buffer of a body larger than the window, as large as the largest such body so far.
    RawBlock body_;
    std::size_t bodyCapacity_ = 0;
};

} // namespace ringscribe
