// The events of one track chunk: their records, absolute times and note pairing, and the
// playback position in them.
#pragma once

#include "midi/BlockList.h"
#include "midi/NoteOnIndex.h"
#include "midi/TextPool.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ringscribe {

// One event of a track. Times are in ticks; `time` counts from the start of the track. A meta
// event's text lies in its track (TMidiTrack::textOf), so that an event takes 20 bytes.
struct TMidiEvent {
    std::uint8_t status = 0; // 0x80..0xEF channel, 0xFF meta, 0xF0/0xF7 sysex, 0xF1.. system
    std::uint8_t data1 = 0;  // key of a note event, type of a meta event
    std::uint8_t data2 = 0;  // velocity of a note event
    std::int32_t deltaTicks = 0;
    std::int32_t time = 0;
    // The note link that pairing (TMidiTrack::AddEvent) leaves: on an event a later closing
    // event matched, the ticks up to that closing event; -1 on a closing event that matched; 0
    // otherwise. Read it through the functions below, which alone know these values.
    std::int32_t duration = 0;

    // Whether pairing matched this event as the close of an earlier note.
    bool closesNote() const noexcept { return duration == -1; }
    // Whether this event starts a note that has a length: a closing event matched it at a later
    // tick. A note closed at its own tick, or never, has none.
    bool hasNoteLength() const noexcept { return duration != 0 && !closesNote(); }
    // The ticks of the note this event starts: 0 without a length. Below 0 for a note held past
    // the largest tick count, whose 32-bit length wrapped.
    std::int32_t noteLength() const noexcept { return hasNoteLength() ? duration : 0; }
    // The tick at which the note this event starts ends, the time of its closing event: its
    // start for a note without a length, or one whose length wrapped. Wraps at 32 bits as the
    // times do.
    std::int32_t noteEnd() const noexcept {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(time) +
                                         static_cast<std::uint32_t>(std::max(noteLength(), 0)));
    }

private:
    friend class TMidiTrack;
    // The number of the text in the track's pool; 0 for an empty text.
    std::uint32_t textNumber_ = 0;
};

using PMidiEvent = TMidiEvent*;

// The events of one track chunk, in file order. The track owns them; the pointers EventAt
// hands out stay valid as long as the track.
class TMidiTrack {
public:
    TMidiTrack() = default;
    TMidiTrack(const TMidiTrack&) = delete;
    TMidiTrack& operator=(const TMidiTrack&) = delete;

    // Appends an event of `statusByte`, its data bytes, `deltaTicks` and `text`, gives it its
    // absolute time and pairs a closing event with the note-on it ends (see the pairing rule in
    // the source). The reader hands over the fields as it has them: a record it wrote byte by
    // byte and this read back in wider pieces stalled every event and cost a tenth of a load.
    void AddEvent(std::uint8_t statusByte, std::uint8_t data1, std::uint8_t data2,
                  std::int32_t deltaTicks, std::string_view text = {});
    // The same with the status, data bytes and delta time of `event`.
    void AddEvent(const TMidiEvent& event, std::string_view text = {}) {
        AddEvent(event.status, event.data1, event.data2, event.deltaTicks, text);
    }
    // Makes room for `count` events in one block, when called before the first AddEvent: the
    // reader makes room from the size of the chunk before it adds the events.
    void reserveEvents(std::int32_t count) {
        if (count > 0) {
            contents().events.reserve(static_cast<std::size_t>(count));
        }
    }
    // Frees the index that pairs notes in constant time (2 KB for each channel with notes),
    // and everything but the track itself when it has no event. The reader calls it once a
    // track is complete, so that a file of many small tracks does not keep one index per
    // track; a later AddEvent builds it again from the events.
    void releasePairingIndex() noexcept;

    std::int32_t EventCount() const noexcept {
        return contents_ ? static_cast<std::int32_t>(contents_->events.size()) : 0;
    }
    // The event at a zero-based index, or nullptr when the index is out of range.
    PMidiEvent EventAt(std::int32_t index) const noexcept;

    // The text of an event of this track: the payload of a meta event up to its first zero
    // byte; empty for every other event.
    std::string_view textOf(const TMidiEvent& event) const noexcept {
        return event.textNumber_ == 0 ? std::string_view() : contents_->texts.at(event.textNumber_);
    }

    // Texts of the last Sequence/Track Name (type 3) and Instrument Name (type 4) meta events.
    const std::string& titleText() const noexcept;
    const std::string& instrumentText() const noexcept;
    // The time of the last event, in ticks; 0 for an empty track.
    std::int32_t totalTicks() const noexcept { return totalTicks_; }

private:
    // What a track holds once it has events: records in a few large blocks, not one
    // allocation per event, and their texts apart in a pool of their own.
    struct Contents {
        BlockList<TMidiEvent> events;
        TextPool texts;
        std::string titleText;
        std::string instrumentText;
        // The latest note-on per channel and key among the first indexedCount events.
        NoteOnIndex latestNoteOn;
        std::size_t indexedCount = 0;
    };

    Contents& contents();
    void indexNoteOnsBefore(std::size_t end);

    // Made with the first event: a file may hold millions of tracks without any, and such a
    // track costs a few dozen bytes.
    std::unique_ptr<Contents> contents_;
    std::int32_t totalTicks_ = 0;
};

} // namespace ringscribe
