// TMidiFile: loading through the reader, and timed playback of the tracks.
#include "midi/MidiFile.h"

#include "midi/PartTrack.h"
#include "midi/StatusBytes.h"
#include "midi/Tempo.h"
#include "platform/vcl/Exceptions.h"
#include "platform/vcl/Timer.h"
#include "platform/winapi/Kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ringscribe {

namespace {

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
    load([this](SmfContents& contents) { readSmfFile(filename_, contents); });
}

void TMidiFile::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    load([bytes](SmfContents& contents) { decodeSmfBytes(bytes, contents); });
}

void TMidiFile::LoadContents(SmfContents contents) {
    load([&contents](SmfContents& loaded) { loaded = std::move(contents); });
}

// The reader starts from the values of the file loaded before, so that those the new file does
// not set stay. What it read is kept even when it fails: the tracks decoded before the error
// stay.
void TMidiFile::load(const std::function<void(SmfContents&)>& read) {
    releaseTracks();
    try {
        read(contents_);
    } catch (...) {
        startPlaybackState();
        throw;
    }
    startPlaybackState();
}

// A file without tempo changes plays at the one tick length the reader left; one with them
// plays at the default tempo until its first. Every event of every track is still to deliver.
void TMidiFile::startPlaybackState() {
    playCursors_.assign(contents_.tracks.size(), 0);
    fromTick_ = 0;
    tempoMap_ = playbackTempo(contents_);
}

TMidiTrack& TMidiFile::TrackAt(std::int32_t index) const {
    if (trackOf(contents_, {index, std::nullopt}) == nullptr) {
        throw vcl::EListError(index);
    }
    return *contents_.tracks[static_cast<std::size_t>(index)];
}

void TMidiFile::setBpm(std::int32_t value) {
    if (value == contents_.bpm) {
        return;
    }
    // Up to one whole microsecond per quarter note; a tempo of 0 would have no tick length.
    if (value <= 0 || value > tempo::microsPerMinute || contents_.ticksPerQuarter == 0) {
        return;
    }
    // Whole microseconds per quarter note, as a Set Tempo event holds them; the tempo reads
    // back as what they give (9999 gives 6000 microseconds, so 10000).
    const std::int32_t microsPerQuarter = tempo::microsPerMinute / value;
    contents_.bpm = static_cast<std::int32_t>(tempo::truncatedBeatsPerMinute(microsPerQuarter));
    contents_.microsPerTick = static_cast<double>(microsPerQuarter) / contents_.ticksPerQuarter;
    tempoMap_ = TempoMap(contents_.microsPerTick, {});
}

void TMidiFile::BeginPlayback(std::int32_t fromTick, std::optional<std::int32_t> onlyTrack) {
    for (std::size_t index = 0; index < playCursors_.size(); ++index) {
        const bool plays = !onlyTrack || static_cast<std::size_t>(*onlyTrack) == index;
        playCursors_[index] = plays ? 0 : contents_.tracks[index]->EventCount();
    }
    fromTick_ = std::max(fromTick, 0);
    tickClock_ = static_cast<double>(fromTick_);
    prevElapsed_ = 0;
    startMillis_ = winapi::GetTickCount();
    isPlaying_ = true;
    playTimer_->setEnabled(true);
    scheduleFiring(0);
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
    bool completed = false;
    const ScopeExit schedule([this, &completed, elapsed] {
        if (!isPlaying_) {
            return;
        }
        if (completed) {
            scheduleFiring(elapsed);
        } else {
            playTimer_->setInterval(playInterval);
        }
    });
    AdvanceClock(elapsed);
    const std::shared_ptr<const TOnUpdateEvent> running = onUpdateEvent_;
    if (*running) {
        (*running)(this);
    }
    completed = true;
}

// Sets the timer to fire at the moment the counter reaches nextDue: its interval is the whole
// milliseconds until then, at least 1, and the firing itself comes exactly then (at once when
// that has passed).
void TMidiFile::scheduleFiring(std::int32_t elapsed) {
    const auto now = static_cast<std::int32_t>(winapi::GetTickCount() - startMillis_);
    const std::int32_t due = nextDue(elapsed, now);
    playTimer_->setInterval(std::clamp(due - now, 1, playInterval));
    playTimer_->setNextFiring(
        winapi::TickCountReaches(startMillis_ + static_cast<winapi::DWORD>(due)));
}

// The elapsed milliseconds at which the position, as AdvanceClock will compute it from the
// firing that read the counter at `elapsed`, passes the time of the next event any track has
// to deliver; no later than the longest wait from `now`.
std::int32_t TMidiFile::nextDue(std::int32_t elapsed, std::int32_t now) const {
    std::int32_t next = std::numeric_limits<std::int32_t>::max();
    for (std::size_t index = 0; index < contents_.tracks.size(); ++index) {
        if (const PMidiEvent event = contents_.tracks[index]->EventAt(playCursors_[index])) {
            next = std::min(next, event->time);
        }
    }
    const std::int32_t latest = now + playInterval;
    if (next == std::numeric_limits<std::int32_t>::max()) {
        return latest;
    }
    const auto positionAfter = [this](int millis) {
        return nearestTick(
            tempoMap_.advance(tickClock_, static_cast<double>(std::int64_t{millis} * 1000)));
    };
    // The estimate from the tempo map (infinite where the position stands still), then the
    // first whole millisecond whose position, rounded as AdvanceClock rounds it, lies beyond
    // the event.
    const double micros = tempoMap_.microsBetween(tickClock_, static_cast<double>(next) + 0.5);
    int millis = static_cast<int>(
        std::clamp(std::floor(micros / 1000.0), 0.0, static_cast<double>(latest - elapsed)));
    while (elapsed + millis < latest && positionAfter(millis) <= next) {
        ++millis;
    }
    return elapsed + millis;
}

// Adds the milliseconds since the last firing through the tempo map of now: each tempo change
// the stretch crosses takes effect at its tick, and a tempo written during playback changes the
// speed from here on without a jump of the position. Without a tick length (nothing loaded, no
// tempo written) the clock stands still.
void TMidiFile::AdvanceClock(std::int32_t elapsed) {
    const auto step = static_cast<std::int32_t>(static_cast<std::uint32_t>(elapsed) -
                                                static_cast<std::uint32_t>(prevElapsed_));
    tickClock_ = tempoMap_.advance(tickClock_, static_cast<double>(std::int64_t{step} * 1000));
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
    for (std::size_t index = 0; index < contents_.tracks.size(); ++index) {
        if (!deliverBefore(index, position, loads)) {
            return;
        }
    }
}

// Hands the events of one track from its cursor on whose time lies below `position` to
// OnMidiEvent, moving the cursor past each once the handler has returned. Each call runs on
// its own reference to the handler, so that a handler replacing itself is not destroyed while
// it runs; taking the reference allocates nothing. False when a handler loaded a file: the
// firing ends there, the cursors being the new tracks'.
bool TMidiFile::deliverBefore(std::size_t track, std::int32_t position, std::uint64_t loads) {
    const TMidiTrack& events = *contents_.tracks[track];
    for (;;) {
        const PMidiEvent event = events.EventAt(playCursors_[track]);
        if (event == nullptr || event->time >= position) {
            return true;
        }
        if (event->time < fromTick_ && !status::setsSound(event->status)) {
            ++playCursors_[track];
            continue;
        }
        const std::shared_ptr<const TOnMidiEvent> running = onMidiEvent_;
        if (!*running) {
            return true;
        }
        (*running)(event);
        if (loads_ != loads) {
            return false;
        }
        ++playCursors_[track];
    }
}

// During a firing, the tracks a load replaces hold the event a handler may still be reading:
// they are kept until the firing has ended.
void TMidiFile::releaseTracks() {
    ++loads_;
    if (firingDepth_ > 0) {
        for (auto& track : contents_.tracks) {
            retiredTracks_.push_back(std::move(track));
        }
    }
    contents_.tracks.clear();
    playCursors_.clear();
}

} // namespace ringscribe
