#include "midi/MidiFile.h"

#include "platform/vcl/Exceptions.h"
#include "platform/vcl/Timer.h"
#include "platform/winapi/Kernel.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace ringscribe {

namespace {

const char* const readBeyondEnd = "Read beyond end of file";

// The Standard MIDI File default when a file sets no tempo: 500 000 microseconds per quarter
// note, 120 beats per minute.
constexpr std::uint32_t defaultMicrosPerQuarter = 500000;

// Tempos run from 1 to 60 000 000 beats per minute: one whole microsecond per quarter note
// at most, and a tempo of 0 would have no tick length at all.
constexpr std::int32_t microsPerMinute = 60000000;

// Playback's longest wait between firings, in milliseconds.
constexpr int playInterval = 10;

// Runs an action as the scope ends, by an exception too.
template <typename Action> class ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ~ScopeExit() { action_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action action_;
};

// The nearest whole tick, an exact half going to the even neighbour (2.5 gives 2, 3.5 gives
// 4), held within the range of tick counts.
std::int32_t nearestTick(double ticks) {
    const double lower = std::floor(ticks);
    const double fraction = ticks - lower;
    double rounded = lower;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0)) {
        rounded = lower + 1.0;
    }
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(rounded, lowest, highest));
}

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

// Reads the bytes of one chunk body and never beyond them: every read reports whether the
// chunk still held what it asked for.
class ChunkCursor {
public:
    explicit ChunkCursor(std::span<const std::uint8_t> body) : body_(body) {}

    std::size_t remaining() const noexcept { return body_.size() - pos_; }

    std::optional<std::uint8_t> peek() const {
        if (remaining() == 0) {
            return std::nullopt;
        }
        return body_[pos_];
    }

    std::optional<std::uint8_t> byte() {
        const auto value = peek();
        if (value) {
            ++pos_;
        }
        return value;
    }

    // A variable-length quantity: 7 bits a byte, most significant first, the top bit set on
    // every byte but the last. Any number of bytes; the value keeps its low 32 bits.
    std::optional<std::uint32_t> varQuantity() {
        std::uint32_t value = 0;
        for (;;) {
            const auto next = byte();
            if (!next) {
                return std::nullopt;
            }
            value = value << 7 | (*next & 0x7Fu);
            if (*next < 0x80) {
                return value;
            }
        }
    }

    std::optional<std::span<const std::uint8_t>> take(std::uint32_t count) {
        if (count > remaining()) {
            return std::nullopt;
        }
        const auto taken = body_.subspan(pos_, count);
        pos_ += count;
        return taken;
    }

private:
    std::span<const std::uint8_t> body_;
    std::size_t pos_ = 0;
};

// A meta event's text: its payload up to the first zero byte.
std::string payloadText(std::span<const std::uint8_t> payload) {
    std::size_t length = 0;
    while (length < payload.size() && payload[length] != 0) {
        ++length;
    }
    return std::string(reinterpret_cast<const char*>(payload.data()), length);
}

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    // Read-only and without a lock: other programs may go on reading or writing the file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw vcl::EInOutError(vcl::inOutErrorText(errno));
    }
    std::vector<std::uint8_t> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::array<std::uint8_t, 65536> block{};
    for (;;) {
        const ssize_t count = ::read(fd, block.data(), block.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            throw vcl::EInOutError(vcl::inOutErrorText(error));
        }
        if (count == 0) {
            break;
        }
        bytes.insert(bytes.end(), block.begin(), block.begin() + count);
    }
    ::close(fd);
    return bytes;
}

} // namespace

TMidiFile::TMidiFile(vcl::TComponent* owner)
    : vcl::TComponent(owner), playTimer_(new vcl::TTimer(this)) {
    // Runs only while playing: an idle program wakes for nothing.
    playTimer_->setEnabled(false);
    playTimer_->setInterval(playInterval);
    playTimer_->setOnTimer([this] { TimerTick(); });
}

TMidiFile::~TMidiFile() = default;

void TMidiFile::LoadFile() {
    releaseTracks();
    decodeChunks(readWholeFile(filename_));
}

void TMidiFile::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    releaseTracks();
    decodeChunks(bytes);
}

// The file is a sequence of chunks, each an 8-byte prefix (a 4-byte ID and a big-endian
// 32-bit length) and a body of that length. Chunks are read to the end of the file whatever
// the header's track count says; a chunk with an unknown ID is skipped.
void TMidiFile::decodeChunks(std::span<const std::uint8_t> bytes) {
    tempoRead_ = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 8) {
            throw vcl::EInOutError(readBeyondEnd);
        }
        const std::uint8_t* prefix = bytes.data() + pos;
        const std::uint32_t chunkSize = bigEndian32(prefix + 4);
        pos += 8;
        if (bytes.size() - pos < chunkSize) {
            throw vcl::EInOutError(readBeyondEnd);
        }
        const auto body = bytes.subspan(pos, chunkSize);
        pos += chunkSize;
        if (std::memcmp(prefix, "MThd", 4) == 0) {
            DecodeHeader(body);
        } else if (std::memcmp(prefix, "MTrk", 4) == 0) {
            DecodeTrack(body);
        }
    }
    // A file that sets no tempo plays at the Standard MIDI File default, not at the tempo of
    // the file loaded before it. A division of 0 counts as 1 so the tick length stays finite.
    if (!tempoRead_) {
        bpm_ = 60000000 / static_cast<std::int32_t>(defaultMicrosPerQuarter);
        microsPerTick_ = static_cast<double>(defaultMicrosPerQuarter) /
                         std::max<std::int32_t>(ticksPerQuarter_, 1);
    }
    numberOfTracks_ = static_cast<std::int32_t>(trackList_.size());
}

// Header body: format word (its high byte ignored), track count, division. A body shorter
// than 6 bytes reads 0 for the missing bytes.
void TMidiFile::DecodeHeader(std::span<const std::uint8_t> body) {
    std::array<std::uint8_t, 6> header{};
    std::copy_n(body.begin(), std::min(body.size(), header.size()), header.begin());
    switch (header[1]) {
    case 0:
        fileFormat_ = TFileFormat::single;
        break;
    case 1:
        fileFormat_ = TFileFormat::multi_synch;
        break;
    case 2:
        fileFormat_ = TFileFormat::multi_asynch;
        break;
    default:
        break;
    }
    numberOfTracks_ = header[2] << 8 | header[3];
    // Taken as ticks per quarter note whatever its top bit says.
    ticksPerQuarter_ = header[4] << 8 | header[5];
}

// Track body: events, each a delta time and the event's bytes. An event that would run past
// the end of the chunk is dropped with the rest of the chunk; the load goes on.
void TMidiFile::DecodeTrack(std::span<const std::uint8_t> body) {
    trackList_.push_back(std::make_unique<TMidiTrack>());
    TMidiTrack& fillTrack = *trackList_.back();
    fillTrack.setEventHandler(onMidiEvent_);

    ChunkCursor cursor(body);
    // Running status: the last status byte read, meta (0xFF) and system exclusive (0xF0,
    // 0xF7) included, so a data byte right after a meta event starts another meta event.
    std::uint8_t runningStatus = 0;
    // A single byte left over at the end of a chunk is ignored.
    while (cursor.remaining() >= 2) {
        const auto delta = cursor.varQuantity();
        const auto first = cursor.peek();
        if (!delta || !first) {
            return;
        }
        if (*first >= 0x80) {
            runningStatus = *first;
            cursor.byte();
        }
        auto event = std::make_unique<TMidiEvent>();
        event->status = runningStatus;
        event->deltaTicks = static_cast<std::int32_t>(*delta);

        std::optional<std::span<const std::uint8_t>> tempoPayload;
        if (runningStatus >= 0x80 && runningStatus <= 0xEF) {
            // Program change and channel pressure carry one data byte, the others two.
            const bool oneByte = runningStatus >= 0xC0 && runningStatus <= 0xDF;
            const auto data = cursor.take(oneByte ? 1 : 2);
            if (!data) {
                return;
            }
            event->data1 = (*data)[0];
            if (!oneByte) {
                event->data2 = (*data)[1];
            }
        } else if (runningStatus == 0xFF) {
            const auto type = cursor.byte();
            if (!type) {
                return;
            }
            const auto count = cursor.varQuantity();
            if (!count) {
                return;
            }
            const auto payload = cursor.take(*count);
            if (!payload) {
                return;
            }
            event->data1 = *type;
            event->text = payloadText(*payload);
            if (*type == 0x51) {
                tempoPayload = payload;
            }
        } else if (runningStatus == 0xF0 || runningStatus == 0xF7) {
            const auto count = cursor.varQuantity();
            if (!count || !cursor.take(*count)) {
                return;
            }
        }
        fillTrack.AddEvent(std::move(event));
        if (tempoPayload) {
            applyTempo(*tempoPayload);
        }
    }
}

// Set Tempo: three bytes of microseconds per quarter note. The last one read in the file
// wins; tempo changes are not kept per time. One that would divide by zero changes nothing.
void TMidiFile::applyTempo(std::span<const std::uint8_t> payload) {
    if (payload.size() < 3 || ticksPerQuarter_ == 0) {
        return;
    }
    const std::int32_t microsPerQuarter = payload[0] << 16 | payload[1] << 8 | payload[2];
    if (microsPerQuarter == 0) {
        return;
    }
    bpm_ = 60000000 / microsPerQuarter;
    microsPerTick_ = static_cast<double>(microsPerQuarter) / ticksPerQuarter_;
    tempoRead_ = true;
}

TMidiTrack& TMidiFile::TrackAt(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(trackList_.size())) {
        throw vcl::EListError(index);
    }
    return *trackList_[static_cast<std::size_t>(index)];
}

void TMidiFile::setBpm(std::int32_t value) {
    if (value == bpm_) {
        return;
    }
    if (value <= 0 || value > microsPerMinute || ticksPerQuarter_ == 0) {
        return;
    }
    // Whole microseconds per quarter note, as a Set Tempo event holds them; the tempo reads
    // back as what they give (9999 gives 6000 microseconds, so 10000).
    const auto microsPerQuarter =
        static_cast<std::uint32_t>(microsPerMinute) / static_cast<std::uint32_t>(value);
    bpm_ =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(microsPerMinute) / microsPerQuarter);
    microsPerTick_ = static_cast<double>(microsPerQuarter) / ticksPerQuarter_;
}

void TMidiFile::BeginPlayback() {
    for (const auto& track : trackList_) {
        track->SeekBackTo(0);
    }
    tickClock_ = 0.0;
    prevElapsed_ = 0;
    startMillis_ = winapi::GetTickCount();
    isPlaying_ = true;
    playTimer_->setEnabled(true);
    // Restarts the timer from now.
    playTimer_->setInterval(nextWait(0));
}

void TMidiFile::EndPlayback() {
    isPlaying_ = false;
    playTimer_->setEnabled(false);
}

std::int32_t TMidiFile::playPosition() const noexcept {
    return nearestTick(tickClock_);
}

// The position comes from the millisecond counter, not from a count of firings: a late or
// lost firing delays events but never slows the tune down. Nothing here allocates.
void TMidiFile::TimerTick() {
    if (!isPlaying_) {
        return;
    }
    // A 32-bit difference stays right when the counter wraps.
    const auto elapsed = static_cast<std::int32_t>(winapi::GetTickCount() - startMillis_);
    // A firing that a handler's error ends waits the longest before trying again.
    int wait = playInterval;
    const ScopeExit schedule([this, &wait] {
        if (isPlaying_) {
            playTimer_->setInterval(wait);
        }
    });
    AdvanceClock(elapsed);
    const std::shared_ptr<const TOnUpdateEvent> running = onUpdateEvent_;
    if (*running) {
        (*running)(this);
    }
    wait = nextWait(elapsed);
}

// The milliseconds from now until the position passes the time of the next event any track
// has to deliver, as AdvanceClock will compute it; the time the handlers took since the
// firing read the counter at `elapsed` counts as waited. Between 1 and the longest wait.
int TMidiFile::nextWait(std::int32_t elapsed) const {
    std::int32_t next = std::numeric_limits<std::int32_t>::max();
    for (const auto& track : trackList_) {
        if (const PMidiEvent event = track->EventAt(track->playIndex())) {
            next = std::min(next, event->time);
        }
    }
    if (microsPerTick_ <= 0.0 || next == std::numeric_limits<std::int32_t>::max()) {
        return playInterval;
    }
    const auto spent = static_cast<std::int32_t>(winapi::GetTickCount() - startMillis_) - elapsed;
    const auto positionAfter = [this](int millis) {
        return nearestTick(tickClock_ +
                           static_cast<double>(std::int64_t{millis} * 1000) / microsPerTick_);
    };
    // The estimate from the tick length, then the first whole millisecond whose position,
    // rounded as AdvanceClock rounds it, lies beyond the event.
    const double ticks = static_cast<double>(next) + 0.5 - tickClock_;
    int millis = static_cast<int>(std::clamp(std::floor(ticks * microsPerTick_ / 1000.0), 0.0,
                                             static_cast<double>(playInterval) + spent));
    while (millis < playInterval + spent && positionAfter(millis) <= next) {
        ++millis;
    }
    return std::clamp(millis - spent, 1, playInterval);
}

// Adds the milliseconds since the last firing at the tick length of now, so that a tempo
// written during playback changes the speed from here on without a jump of the position.
// Without a tick length (nothing loaded, no tempo written) the clock stands still.
void TMidiFile::AdvanceClock(std::int32_t elapsed) {
    if (microsPerTick_ > 0.0) {
        const auto step = static_cast<std::int32_t>(static_cast<std::uint32_t>(elapsed) -
                                                    static_cast<std::uint32_t>(prevElapsed_));
        tickClock_ += static_cast<double>(std::int64_t{step} * 1000) / microsPerTick_;
    }
    const std::int32_t position = nearestTick(tickClock_);
    // Counted as reached before anything is delivered: a handler that raises must not make
    // the next firing add this stretch again.
    prevElapsed_ = elapsed;
    // A handler that loads a file ends the firing: the tracks after it are the new file's.
    ++firingDepth_;
    const ScopeExit endFiring([this] {
        if (--firingDepth_ == 0) {
            retiredTracks_.clear();
        }
    });
    const std::uint64_t loads = loads_;
    for (std::size_t index = 0; index < trackList_.size() && loads_ == loads; ++index) {
        trackList_[index]->DeliverBefore(position);
    }
}

// During a firing, the tracks a load replaces include the one whose handler is loading: they
// are kept until the firing has ended, without a handler, so that they deliver nothing more.
void TMidiFile::releaseTracks() {
    ++loads_;
    if (firingDepth_ > 0) {
        for (auto& track : trackList_) {
            track->setEventHandler({});
            retiredTracks_.push_back(std::move(track));
        }
    }
    trackList_.clear();
}

void TMidiFile::setOnMidiEvent(TOnMidiEvent handler) {
    onMidiEvent_ = std::move(handler);
    for (const auto& track : trackList_) {
        track->setEventHandler(onMidiEvent_);
    }
}

std::string NoteName(int key) {
    static const std::array<const char*, 12> names = {"C",  "C#", "D",  "D#", "E",  "F",
                                                      "F#", "G",  "G#", "A",  "A#", "B"};
    // Floored division keeps the name defined for a negative key as well.
    int octave = key / 12;
    int step = key % 12;
    if (step < 0) {
        step += 12;
        --octave;
    }
    return std::string(names[static_cast<std::size_t>(step)]) + std::to_string(octave - 3);
}

} // namespace ringscribe
