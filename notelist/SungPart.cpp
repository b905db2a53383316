// The parts a song's lyrics fall on.
#include "notelist/SungPart.h"

#include "midi/StatusBytes.h"
#include "notelist/GeneralMidi.h"
#include "notelist/ListedNotes.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>

namespace ringscribe {

namespace {

constexpr std::uint8_t textEvent = 1;
constexpr std::uint8_t lyricEvent = 5;

// Whether a text holds a syllable: something besides spaces and the karaoke marks of a new line
// ("/") or paragraph ("\"), and no header.
bool holdsSyllable(std::string_view text) {
    if (text.starts_with('@')) {
        return false;
    }
    return std::any_of(text.begin(), text.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) == 0 && c != '/' && c != '\\';
    });
}

// The distinct ticks, in order, of the song's syllables: of its lyric events, or of its text
// events when it holds fewer than fewestSyllables lyric events.
std::vector<std::int32_t> syllableTicks(TrackList tracks) {
    std::vector<std::int32_t> lyrics;
    std::vector<std::int32_t> texts;
    for (const TMidiTrack* track : tracks) {
        track->forEachEvent([&](const TMidiEvent& event) {
            if (event.status != status::meta ||
                (event.data1 != lyricEvent && event.data1 != textEvent) ||
                !holdsSyllable(track->textOf(event))) {
                return;
            }
            (event.data1 == lyricEvent ? lyrics : texts).push_back(event.time);
        });
    }
    std::vector<std::int32_t>& ticks = lyrics.size() >= fewestSyllables ? lyrics : texts;
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    return std::move(ticks);
}

// How well the syllables at `syllables` fall on the starts of a part's notes.
double fitOf(const TMidiTrack& track, int channel, const std::vector<std::int32_t>& syllables,
             std::int64_t tolerance) {
    const std::int64_t first = std::int64_t{syllables.front()} - tolerance;
    const std::int64_t last = std::int64_t{syllables.back()} + tolerance;
    std::size_t next = 0; // the first syllable no start has taken yet
    std::int64_t matched = 0;
    std::int64_t starts = 0;
    std::optional<std::int32_t> previous;
    ListedNotes notes(track, channel);
    while (const std::optional<ListedNote> note = notes.next()) {
        if (previous == note->time) {
            continue;
        }
        previous = note->time;
        const std::int64_t start = note->time;
        if (start < first || start > last) {
            continue;
        }
        ++starts;
        while (next < syllables.size() && syllables[next] < start - tolerance) {
            ++next;
        }
        if (next < syllables.size() && syllables[next] <= start + tolerance) {
            ++matched;
            ++next;
        }
    }
    if (matched == 0) {
        return 0.0;
    }
    const double recall = static_cast<double>(matched) / static_cast<double>(syllables.size());
    const double precision = static_cast<double>(matched) / static_cast<double>(starts);
    return 2.0 * recall * precision / (recall + precision);
}

} // namespace

std::vector<SungMatch> sungParts(TrackList tracks, std::span<const Part> parts,
                                 std::int32_t ticksPerQuarter) {
    const std::vector<std::int32_t> syllables = syllableTicks(tracks);
    std::vector<SungMatch> matches;
    if (syllables.size() < fewestSyllables) {
        return matches;
    }
    const std::int64_t tolerance = std::max(0, ticksPerQuarter / 16);
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const Part& part = parts[index];
        if (part.id.channel == percussionChannel || part.id.track < 0 ||
            static_cast<std::size_t>(part.id.track) >= tracks.size()) {
            continue;
        }
        const double fit = fitOf(*tracks[static_cast<std::size_t>(part.id.track)], *part.id.channel,
                                 syllables, tolerance);
        if (fit >= sungFit) {
            matches.push_back({index, fit});
        }
    }
    std::stable_sort(matches.begin(), matches.end(),
                     [](const SungMatch& a, const SungMatch& b) { return a.fit > b.fit; });
    return matches;
}

} // namespace ringscribe
