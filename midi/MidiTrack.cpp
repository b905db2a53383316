// The events of one track: appending with absolute times and note pairing, and playback
// delivery.
#include "midi/MidiTrack.h"

#include "midi/StatusBytes.h"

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

} // namespace

TMidiTrack::Contents& TMidiTrack::contents() {
    if (!contents_) {
        contents_ = std::make_unique<Contents>();
    }
    return *contents_;
}

const std::string& TMidiTrack::titleText() const noexcept {
    static const std::string none;
    return contents_ ? contents_->titleText : none;
}

const std::string& TMidiTrack::instrumentText() const noexcept {
    static const std::string none;
    return contents_ ? contents_->instrumentText : none;
}

void TMidiTrack::AddEvent(std::uint8_t statusByte, std::uint8_t data1, std::uint8_t data2,
                          std::int32_t deltaTicks, std::string_view text) {
    Contents& held = contents();
    TMidiEvent& added = held.events.emplace_back();
    added.status = statusByte;
    added.data1 = data1;
    added.data2 = data2;
    added.deltaTicks = deltaTicks;
    if (!text.empty()) {
        added.textNumber_ = held.texts.add(text);
    }
    if (added.status == status::meta) {
        if (added.data1 == 3) {
            held.titleText = text;
        } else if (added.data1 == 4) {
            held.instrumentText = text;
        }
    }
    totalTicks_ = wrappingAdd(totalTicks_, added.deltaTicks);
    added.time = totalTicks_;

    // The pairing rule: a closing event ends the latest earlier event of the same channel's
    // note-on status and the same key, whatever that event's velocity or duration. So a
    // velocity-0 note-on is a candidate too, and a note-on already closed is found again by a
    // later closing event. This is what a backward scan from the newest event finds; the index
    // of the latest note-on per channel and key gives it in constant time. The closing event is
    // looked up before it is entered itself, as the scan starts below it.
    const bool opens = status::isNoteOn(added.status);
    const bool closes = status::closesNote(added.status, added.data2);
    if (!opens && !closes) {
        return;
    }
    const std::size_t before = held.events.size() - 1;
    if (held.indexedCount < before) {
        indexNoteOnsBefore(before);
    }
    if (closes) {
        if (TMidiEvent* opener = held.latestNoteOn.find(added.status, added.data1)) {
            opener->duration = wrappingSub(totalTicks_, opener->time);
            added.duration = -1;
        }
    }
    if (opens) {
        held.latestNoteOn.enter(added.status, added.data1, &added);
    }
    held.indexedCount = before + 1;
}

void TMidiTrack::releasePairingIndex() noexcept {
    if (!contents_) {
        return;
    }
    if (contents_->events.empty()) {
        contents_.reset();
        return;
    }
    contents_->latestNoteOn.clear();
    contents_->indexedCount = 0;
}

// Enters the note-ons the index does not hold yet, among the events before `end`: the events
// since the last note event while a track is read, every event after releasePairingIndex.
// Each event is entered once, so the cost per event stays constant.
void TMidiTrack::indexNoteOnsBefore(std::size_t end) {
    Contents& held = *contents_;
    for (; held.indexedCount < end; ++held.indexedCount) {
        TMidiEvent* event = held.events[held.indexedCount].get();
        if (status::isNoteOn(event->status)) {
            held.latestNoteOn.enter(event->status, event->data1, event);
        }
    }
}

PMidiEvent TMidiTrack::EventAt(std::int32_t index) const noexcept {
    if (index < 0 || index >= EventCount()) {
        return nullptr;
    }
    return contents_->events[static_cast<std::size_t>(index)].get();
}

} // namespace ringscribe
