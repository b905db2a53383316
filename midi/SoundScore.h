// What an off-line rendering plays: a song's channel messages timed in microseconds, and how
// long the sound lasts.
#pragma once

#include "midi/PartId.h"
#include "midi/SmfReader.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ringscribe {

// A channel message at its time, counted from the start of the sound.
struct ScoreMessage {
    std::int64_t micros = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    bool operator==(const ScoreMessage&) const = default;
};

// The messages in time order, and the length of the music they make: the sound ends there
// (an off-line rendering adds its fade after it).
struct SoundScore {
    std::vector<ScoreMessage> messages;
    std::int64_t lengthMicros = 0;
};

// The ticks of a song a score covers: from `from` up to `to`, that tick excluded.
struct ScoreSpan {
    std::int64_t from = 0;
    std::int64_t to = 0;
};

// The channel messages of `song` (of `part` alone when one is given: its track and, with a
// channel, that channel's messages) in `span`, timed from its start by the tempo the song plays
// at (see playbackTempo), as Play plays them from there. Of the messages before the span, those
// that set how a channel sounds (program changes, controllers, pitch bends) come at its start,
// so that each part sounds on its own instrument; their notes are passed over. No note starts
// at or after the span's end; the notes sounding then end at their own time, so that they ring
// on into a fade. Messages of the same tick keep their tracks' order and each track's own.
// The score lasts as long as the span.
SoundScore songScore(const SmfContents& song, ScoreSpan span,
                     const std::optional<PartId>& part = std::nullopt);

// Where a song's music ends: the tick at which its last note ends; 0 for a song without a note.
std::int64_t lastNoteEnd(const SmfContents& song);

} // namespace ringscribe
