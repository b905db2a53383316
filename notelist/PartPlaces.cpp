// Where a part plays: its notes gathered into columns over the song, and its first note's time.
#include "notelist/PartPlaces.h"

#include "midi/PartTrack.h"
#include "notelist/ListedNotes.h"

#include <algorithm>
#include <cmath>

namespace ringscribe {

// The longest track sets the song's length, so parts from different tracks share one scale and
// their columns line up.
SongPlaces::SongPlaces(const SmfContents& song) : song_(song), tempo_(playbackTempo(song)) {
    for (const auto& track : song.tracks) {
        songEnd_ = std::max<std::int64_t>(songEnd_, track->totalTicks());
    }
}

PartPlace SongPlaces::placeOf(const PartId& part, int columnCount) const {
    PartPlace place;
    place.columns.resize(static_cast<std::size_t>(std::max(columnCount, 0)));
    const TMidiTrack* track = trackOf(song_, part);
    // With no columns asked for, the first tick stays unset too, even for a part that has notes.
    if (track == nullptr || place.columns.empty()) {
        return place;
    }
    const auto columns = static_cast<std::int64_t>(place.columns.size());
    // Every note ends within the song, which lasts at least a tick once it has one.
    const std::int64_t length = std::max<std::int64_t>(songEnd_, 1);
    const auto columnOf = [&](std::int64_t tick) {
        // For 1000 ticks in 10 columns, tick 999 falls in column 9; tick 1000 would give 10 and is
        // held at 9. The product is formed in 64 bits, as ticks times columns can exceed 32.
        return std::clamp<std::int64_t>(tick * columns / length, 0, columns - 1);
    };
    ListedNotes notes(*track, part.channel);
    while (const std::optional<ListedNote> note = notes.next()) {
        // Taking the smallest start means the result does not depend on the order in which the
        // notes arrive.
        if (!place.firstTick || note->time < *place.firstTick) {
            place.firstTick = note->time;
        }
        // The last sounding tick is one before the end: with columns of 100 ticks, a note from 0
        // to 100 fills column 0 and leaves column 1 silent.
        const std::int64_t last = columnOf(std::int64_t{note->time} + note->duration - 1);
        for (std::int64_t column = columnOf(note->time); column <= last; ++column) {
            std::optional<KeySpan>& span = place.columns[static_cast<std::size_t>(column)];
            if (!span) {
                // The first note in a column sets both ends of its span; starting from a default
                // of 0 would drag the lowest key down to 0.
                span = KeySpan{note->key, note->key};
            } else {
                span->lowest = std::min(span->lowest, note->key);
                span->highest = std::max(span->highest, note->key);
            }
        }
    }
    return place;
}

double SongPlaces::secondsAt(std::int64_t tick) const {
    return tempo_.microsBetween(0.0, static_cast<double>(tick)) / 1e6;
}

std::string minutesAndSeconds(double seconds) {
    // This comes before the conversion to an integer, which has no defined result for these
    // values. secondsAt can return infinity.
    if (std::isnan(seconds) || std::isinf(seconds)) {
        return "-";
    }
    // Far beyond any song, and within the integer below.
    constexpr double longest = 1e12;
    // Negative times count as 0. For 125.4 the whole seconds are 125 and the rest is 5, which gets
    // a leading zero: "2:05".
    const auto whole = static_cast<std::int64_t>(std::floor(std::clamp(seconds, 0.0, longest)));
    const std::int64_t rest = whole % 60;
    return std::to_string(whole / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

} // namespace ringscribe
