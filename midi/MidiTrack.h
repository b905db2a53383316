#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ringscribe {

// One event of a track. Times are in ticks; `time` counts from the start of the track.
struct TMidiEvent {
    std::uint8_t status = 0; // 0x80..0xEF channel messages, 0xFF meta, 0xF0/0xF7 system exclusive
    std::uint8_t data1 = 0;  // key of a note event, type of a meta event
    std::uint8_t data2 = 0;  // velocity of a note event
    std::string text;        // payload of a meta event, up to its first zero byte
    std::int32_t deltaTicks = 0;
    std::int32_t time = 0;
    // On an event a later closing event matched: the ticks up to that closing event.
    // -1 on a closing event that matched; 0 otherwise.
    std::int32_t duration = 0;
};

using PMidiEvent = TMidiEvent*;

// Called for each event that playback delivers.
using TOnMidiEvent = std::function<void(PMidiEvent)>;

// The events of one track chunk, in file order. The track owns them; the pointers EventAt
// hands out stay valid as long as the track.
class TMidiTrack {
public:
    TMidiTrack() = default;
    TMidiTrack(const TMidiTrack&) = delete;
    TMidiTrack& operator=(const TMidiTrack&) = delete;

    // Appends the event, gives it its absolute time and pairs a closing event with the note-on
    // it ends (see the pairing rule in the source).
    void AddEvent(std::unique_ptr<TMidiEvent> event);

    std::int32_t EventCount() const noexcept {
        return static_cast<std::int32_t>(eventList_.size());
    }
    // The event at a zero-based index, or nullptr when the index is out of range.
    PMidiEvent EventAt(std::int32_t index) const noexcept;

    // Texts of the last Sequence/Track Name (type 3) and Instrument Name (type 4) meta events.
    const std::string& titleText() const noexcept { return titleText_; }
    const std::string& instrumentText() const noexcept { return instrumentText_; }
    // The time of the last event, in ticks; 0 for an empty track.
    std::int32_t totalTicks() const noexcept { return totalTicks_; }

    const TOnMidiEvent& eventHandler() const noexcept;
    void setEventHandler(TOnMidiEvent handler);

    // Playback. The index of the next event to deliver.
    std::int32_t playIndex() const noexcept { return playIndex_; }
    // Rewinds for a new playback from `tick`: back to the last event at or before it, counting
    // from where the last playback stopped (see the source for what that leaves out). A track
    // without events stays at index 0.
    void SeekBackTo(std::int32_t tick);
    // Hands every event not yet delivered whose time is below `position` (ticks) to the event
    // handler, in order. Each counts as delivered once the handler has returned, so an event
    // whose handler raised stays next. Without a handler nothing moves. The handler may replace
    // or clear the track's handler: the events after it go to the new one, or wait.
    void DeliverBefore(std::int32_t position);

private:
    std::vector<std::unique_ptr<TMidiEvent>> eventList_;
    std::string titleText_;
    std::string instrumentText_;
    std::int32_t totalTicks_ = 0;
    // Index of the next event playback delivers.
    std::int32_t playIndex_ = 0;
    // Shared so that a delivery holds the handler it runs, which may replace it; empty
    // without a handler.
    std::shared_ptr<const TOnMidiEvent> eventHandler_;
    // Index in eventList_ of the latest event with note-on status, by (channel << 8 | data1).
    std::unordered_map<std::uint16_t, std::int32_t> latestNoteOn_;
};

} // namespace ringscribe
