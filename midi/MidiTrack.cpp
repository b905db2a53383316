#include "midi/MidiTrack.h"

namespace ringscribe {

namespace {

// Signed tick arithmetic wraps at 32 bits, as tick counts in a MIDI file do, instead of
// overflowing.
std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrappingSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

bool isNoteOnStatus(std::uint8_t status) {
    return (status & 0xF0) == 0x90;
}

// A note-off, or a note-on with velocity 0, which MIDI running status uses as a note-off.
bool closesNote(const TMidiEvent& event) {
    const int kind = event.status & 0xF0;
    return kind == 0x80 || (kind == 0x90 && event.data2 == 0);
}

std::uint16_t noteKey(std::uint8_t status, std::uint8_t key) {
    return static_cast<std::uint16_t>((status & 0x0F) << 8 | key);
}

} // namespace

void TMidiTrack::AddEvent(std::unique_ptr<TMidiEvent> event) {
    if (event->status == 0xFF) {
        if (event->data1 == 3) {
            titleText_ = event->text;
        } else if (event->data1 == 4) {
            instrumentText_ = event->text;
        }
    }
    totalTicks_ = wrappingAdd(totalTicks_, event->deltaTicks);
    event->time = totalTicks_;
    event->duration = 0;
    const std::int32_t index = EventCount();
    TMidiEvent& added = *event;
    eventList_.push_back(std::move(event));

    // The pairing rule: a closing event ends the latest earlier event of the same channel's
    // note-on status and the same key, whatever that event's velocity or duration. So a
    // velocity-0 note-on is a candidate too, and a note-on already closed is found again by a
    // later closing event. This is what a backward scan from the newest event finds; the index
    // of the latest note-on per channel and key gives it in constant time. The closing event is
    // looked up before it is entered itself, as the scan starts below it.
    if (!isNoteOnStatus(added.status) && !closesNote(added)) {
        return;
    }
    const std::uint16_t key = noteKey(added.status, added.data1);
    if (closesNote(added)) {
        const auto found = latestNoteOn_.find(key);
        if (found != latestNoteOn_.end()) {
            TMidiEvent& opener = *eventList_[static_cast<std::size_t>(found->second)];
            opener.duration = wrappingSub(totalTicks_, opener.time);
            added.duration = -1;
        }
    }
    if (isNoteOnStatus(added.status)) {
        latestNoteOn_[key] = index;
    }
}

PMidiEvent TMidiTrack::EventAt(std::int32_t index) const noexcept {
    if (index < 0 || index >= EventCount()) {
        return nullptr;
    }
    return eventList_[static_cast<std::size_t>(index)].get();
}

// The rewinding rule: after a complete playback the index stands past the end; it steps back
// only while the event under it lies after `tick`. So it stops at the last event at `tick` or
// before, and the events at that time standing before it (a tempo or a program change at
// tick 0, say) are not delivered again by the next playback.
void TMidiTrack::SeekBackTo(std::int32_t tick) {
    if (eventList_.empty()) {
        return;
    }
    if (playIndex_ == EventCount()) {
        --playIndex_;
    }
    while (playIndex_ > 0 && eventList_[static_cast<std::size_t>(playIndex_)]->time > tick) {
        --playIndex_;
    }
}

const TOnMidiEvent& TMidiTrack::eventHandler() const noexcept {
    static const TOnMidiEvent none;
    return eventHandler_ ? *eventHandler_ : none;
}

void TMidiTrack::setEventHandler(TOnMidiEvent handler) {
    eventHandler_ = handler ? std::make_shared<const TOnMidiEvent>(std::move(handler)) : nullptr;
}

// Each call runs on its own reference to the handler, so that a handler replacing itself is
// not destroyed while it runs; taking the reference allocates nothing.
void TMidiTrack::DeliverBefore(std::int32_t position) {
    while (eventHandler_ && playIndex_ < EventCount() &&
           eventList_[static_cast<std::size_t>(playIndex_)]->time < position) {
        const std::shared_ptr<const TOnMidiEvent> running = eventHandler_;
        (*running)(eventList_[static_cast<std::size_t>(playIndex_)].get());
        ++playIndex_;
    }
}

} // namespace ringscribe
