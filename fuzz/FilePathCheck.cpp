// The reader's file path against its in-memory path: the same bytes, read both ways, must give
// the same contents and the same error.
#include "fuzz/FilePathCheck.h"

#include "fuzz/FuzzCheck.h"
#include "midi/SmfReader.h"
#include "platform/vcl/Exceptions.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace ringscribe::fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t window = 64 * 1024;

// One file for the whole run, written anew for each input and removed when the run ends.
class ScratchFile {
public:
    ScratchFile() {
        const char* folder = std::getenv("TMPDIR");
        path_ = std::string(folder != nullptr ? folder : "/tmp") + "/ringscribe-fuzz-XXXXXX";
        fd_ = ::mkstemp(path_.data());
        require(fd_ >= 0, "the scratch file can be made");
    }
    ~ScratchFile() {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& write(std::span<const std::uint8_t> bytes) {
        require(::ftruncate(fd_, 0) == 0, "the scratch file can be emptied");
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote =
                ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            require(wrote > 0, "the scratch file can be written");
            done += static_cast<std::size_t>(wrote);
        }
        return path_;
    }

private:
    std::string path_;
    int fd_ = -1;
};

struct Outcome {
    SmfContents contents;
    std::string error;
};

template <typename Read> Outcome outcomeOf(Read read) {
    Outcome outcome;
    try {
        read(outcome.contents);
    } catch (const vcl::EInOutError& error) {
        outcome.error = error.message();
    }
    return outcome;
}

void requireSame(const SmfContents& a, const SmfContents& b) {
    require(a.format == b.format && a.numberOfTracks == b.numberOfTracks &&
                a.ticksPerQuarter == b.ticksPerQuarter && a.bpm == b.bpm &&
                a.microsPerTick == b.microsPerTick,
            "the file path gives the header and tempo the bytes give");
    require(a.tracks.size() == b.tracks.size(), "the file path gives the tracks the bytes give");
    for (std::size_t t = 0; t < a.tracks.size(); ++t) {
        const TMidiTrack& x = *a.tracks[t];
        const TMidiTrack& y = *b.tracks[t];
        require(x.EventCount() == y.EventCount() && x.totalTicks() == y.totalTicks() &&
                    x.titleText() == y.titleText() && x.instrumentText() == y.instrumentText(),
                "a track read from the file is the track read from the bytes");
        for (std::int32_t i = 0; i < x.EventCount(); ++i) {
            const TMidiEvent& e = *x.EventAt(i);
            const TMidiEvent& f = *y.EventAt(i);
            require(e.status == f.status && e.data1 == f.data1 && e.data2 == f.data2 &&
                        e.deltaTicks == f.deltaTicks && e.time == f.time &&
                        e.duration == f.duration && x.textOf(e) == y.textOf(f),
                    "an event read from the file is the event read from the bytes");
        }
    }
}

void requireSame(const Outcome& file, const SmfContents& contents, const std::string& error) {
    require(file.error == error, "the file path fails as the bytes do");
    requireSame(file.contents, contents);
}

void compareWithFile(ScratchFile& scratch, std::span<const std::uint8_t> bytes,
                     const SmfContents& contents, const std::string& error) {
    const std::string& path = scratch.write(bytes);
    requireSame(outcomeOf([&](SmfContents& c) { readSmfFile(path, c); }), contents, error);
}

void compareBothWays(ScratchFile& scratch, std::span<const std::uint8_t> bytes) {
    const Outcome memory = outcomeOf([&](SmfContents& c) { decodeSmfBytes(bytes, c); });
    compareWithFile(scratch, bytes, memory.contents, memory.error);
}

void appendChunk(Bytes& out, const char* id, std::uint32_t length) {
    out.insert(out.end(), id, id + 4);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(length >> shift));
    }
}

// The bytes behind an unknown chunk whose end falls near the window's edge: before it, so that
// the next prefix may be split by it, or beyond it, so that the rest is stepped over unread.
Bytes behindUnknownChunk(std::span<const std::uint8_t> bytes) {
    const std::uint8_t choice = bytes.empty() ? 0 : bytes[0];
    const auto length = static_cast<std::uint32_t>(window - 24 + choice % 32);
    Bytes out;
    appendChunk(out, "XPAD", length);
    out.resize(out.size() + length, 0x55);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// A header and two tracks larger than the window, of the input's bytes over and over: the
// second larger than the first, so that its buffer is made anew, then the input itself.
Bytes inLargeTracks(std::span<const std::uint8_t> bytes) {
    const std::uint8_t choice = bytes.size() > 1 ? bytes[1] : 0;
    Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96};
    for (const std::size_t length : {window + 1 + choice * 7u, window + 2000 + choice * 11u}) {
        appendChunk(out, "MTrk", static_cast<std::uint32_t>(length));
        for (std::size_t i = 0; i < length; ++i) {
            out.push_back(bytes.empty() ? 0 : bytes[i % bytes.size()]);
        }
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

} // namespace

void checkFilePath(std::span<const std::uint8_t> bytes, std::uint32_t hash,
                   const SmfContents& contents, const std::string& error) {
    // Writing the file costs more than all other checks together, and the larger files ten
    // times that: a sample of one input in 8, and of one in 64, keeps the run fast.
    if (hash % 8 != 0) {
        return;
    }
    static ScratchFile scratch;
    compareWithFile(scratch, bytes, contents, error);
    if (hash % 64 == 0) {
        compareBothWays(scratch, behindUnknownChunk(bytes));
        compareBothWays(scratch, inLargeTracks(bytes));
    }
}

} // namespace ringscribe::fuzz
