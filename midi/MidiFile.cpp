// TMidiFile: loading through the reader, and timed playback of the tracks.
#include "midi/MidiFile.h"

#include "platform/vcl/Exceptions.h"
#include "platform/vcl/Timer.h"
#include "platform/winapi/Kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ringscribe {

namespace {

// Tempos run from 1 to 60 000 000 beats per minute: one whole microsecond per quarter note
// at most, and a tempo of 0 would have no tick length at all.
constexpr std::int32_t microsPerMinute = 60000000;

// Playback's timer interval in milliseconds.
constexpr int playInterval = 10;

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

} // namespace

TMidiFile::TMidiFile(vcl::TComponent* owner)
    : vcl::TComponent(owner), playTimer_(new vcl::TTimer(this)) {
    // Enabled from the start, as the platform's timers are; it delivers only while playing.
    playTimer_->setInterval(playInterval);
    playTimer_->setOnTimer([this] { TimerTick(); });
}

TMidiFile::~TMidiFile() = default;

void TMidiFile::LoadFile() {
    load([this](SmfContents& contents) { readSmfFile(filename_, contents); });
}

void TMidiFile::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    load([bytes](SmfContents& contents) { decodeSmfBytes(bytes, contents); });
}

// The reader starts from the values of the file loaded before, so that those the new file does
// not set stay, and gives each new track a copy of the current OnMidiEvent. What it read is
// taken over even when it fails: the tracks decoded before the error stay.
void TMidiFile::load(const std::function<void(SmfContents&)>& read) {
    trackList_.clear();
    SmfContents contents;
    contents.format = fileFormat_;
    contents.numberOfTracks = numberOfTracks_;
    contents.ticksPerQuarter = ticksPerQuarter_;
    contents.bpm = bpm_;
    contents.microsPerTick = microsPerTick_;
    contents.eventHandler = onMidiEvent_;
    try {
        read(contents);
    } catch (...) {
        takeOver(contents);
        throw;
    }
    takeOver(contents);
}

void TMidiFile::takeOver(SmfContents& contents) {
    fileFormat_ = contents.format;
    numberOfTracks_ = contents.numberOfTracks;
    ticksPerQuarter_ = contents.ticksPerQuarter;
    bpm_ = contents.bpm;
    microsPerTick_ = contents.microsPerTick;
    trackList_ = std::move(contents.tracks);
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
}

void TMidiFile::EndPlayback() {
    isPlaying_ = false;
    playTimer_->setEnabled(false);
}

// The position comes from the millisecond counter, not from a count of firings: a late or
// lost firing delays events but never slows the tune down. Nothing here allocates.
void TMidiFile::TimerTick() {
    if (!isPlaying_) {
        return;
    }
    // A 32-bit difference stays right when the counter wraps.
    const auto elapsed = static_cast<std::int32_t>(winapi::GetTickCount() - startMillis_);
    AdvanceClock(elapsed);
    if (onUpdateEvent_) {
        onUpdateEvent_(this);
    }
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
    for (const auto& track : trackList_) {
        track->DeliverBefore(position);
    }
    prevElapsed_ = elapsed;
}

void TMidiFile::setOnMidiEvent(TOnMidiEvent handler) {
    onMidiEvent_ = std::move(handler);
    for (const auto& track : trackList_) {
        track->setEventHandler(onMidiEvent_);
    }
}

} // namespace ringscribe
