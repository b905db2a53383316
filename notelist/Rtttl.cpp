// RTTTL text: the line in RTTTL's lengths, octaves and tempo, the header's defaults chosen from
// the entries, and each entry as the format has it.
#include "notelist/Rtttl.h"

#include "midi/Tempo.h"
#include "notelist/FileNames.h"
#include "notelist/NoteName.h"
#include "notelist/OctavePlacement.h"
#include "notelist/PhoneLengths.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

namespace ringscribe {

namespace {

// The format's own defaults, which a tune without entries keeps.
constexpr std::int64_t defaultLength = 4;
constexpr int defaultOctave = 6;

// Scientific pitch: key 60 is c4, so key 0 lies in octave -1.
int octaveOf(std::uint8_t key) {
    return key / 12 - 1;
}

// The value counted most often; on a tie the first in the map's order (`Compare`).
template <typename Value, typename Compare>
Value mostFrequent(const std::map<Value, int, Compare>& counts, Value none) {
    Value best = none;
    int bestCount = 0;
    for (const auto& [value, count] : counts) {
        if (count > bestCount) {
            best = value;
            bestCount = count;
        }
    }
    return best;
}

// RTTTL's lengths, longest first: the dotted 1. (3/2 of a whole note), 1, 2., 2 ... 16., 16, 32.
constexpr std::array<WrittenLength, 11> rtttlLengths{{{48, 3, 2},
                                                      {32, 1, 1},
                                                      {24, 3, 4},
                                                      {16, 1, 2},
                                                      {12, 3, 8},
                                                      {8, 1, 4},
                                                      {6, 3, 16},
                                                      {4, 1, 8},
                                                      {3, 3, 32},
                                                      {2, 1, 16},
                                                      {1, 1, 32}}};

// The keys of octaves rtttlLowestOctave to rtttlHighestOctave: 60 (c4) to 107 (b7).
constexpr KeyRange rtttlKeys{(rtttlLowestOctave + 1) * 12, (rtttlHighestOctave + 2) * 12 - 1};

// Moves the line into RTTTL's octaves (see OctavePlacement.h); returns how many notes were moved
// alone.
int placeInRtttlOctaves(std::vector<LineNote>& line) {
    std::vector<int> keys;
    keys.reserve(line.size());
    for (const LineNote& note : line) {
        keys.push_back(note.key);
    }
    const int moved = placeInOctaves(keys, rtttlKeys);
    for (std::size_t i = 0; i < line.size(); ++i) {
        line[i].key = keys[i];
    }
    return moved;
}

// Beats a minute of a tempo of `microsPerQuarter` played 2^`doublings` times as fast (half as
// fast for each doubling below 0), a half rounding up.
std::int64_t beatsAt(std::int64_t microsPerQuarter, int doublings) {
    std::int64_t minute = 2 * std::int64_t{tempo::microsPerMinute};
    std::int64_t quarter = 2 * microsPerQuarter;
    if (doublings > 0) {
        minute <<= doublings;
    } else {
        quarter <<= -doublings;
    }
    return (minute + quarter / 2) / quarter;
}

// The doublings (halvings below 0) of the tempo that bring it into the players' tempos.
int tempoDoublings(std::int64_t microsPerQuarter) {
    int doublings = 0;
    while (beatsAt(microsPerQuarter, doublings) > rtttlFastestBeats) {
        --doublings;
    }
    while (beatsAt(microsPerQuarter, doublings) < rtttlSlowestBeats) {
        ++doublings;
    }
    return doublings;
}

// Writes the line at 2^`doublings` times its tempo: every time from the first note's start
// multiplied by 2^-`doublings`. False when a time is no whole unit then.
bool scaleLine(std::vector<LineNote>& line, int doublings) {
    const std::int64_t origin = line.front().start;
    const auto scaled = [origin, doublings](std::int64_t& unit) {
        const std::int64_t offset = unit - origin;
        if (doublings <= 0) {
            unit = origin + offset * (std::int64_t{1} << -doublings);
            return true;
        }
        if (offset % (std::int64_t{1} << doublings) != 0) {
            return false;
        }
        unit = origin + offset / (std::int64_t{1} << doublings);
        return true;
    };
    for (LineNote& note : line) {
        if (!scaled(note.start) || !scaled(note.end)) {
            return false;
        }
    }
    return true;
}

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

std::string rtttlTooLongText() {
    return "The melody is too long for RTTTL: more than " + std::to_string(rtttlMaxEntries) +
           " notes and pauses";
}

std::string rtttlName(const std::string& midiPath) {
    std::string name;
    for (const char c : baseNameOf(midiPath)) {
        if (isLetterOrDigit(c) && name.size() < 10) {
            name += c;
        }
    }
    return name.empty() ? "tune" : name;
}

std::int64_t nearestRtttlBeats(std::int64_t beatsPerMinute) {
    return *std::min_element(rtttlStandardBeats.begin(), rtttlStandardBeats.end(),
                             [beatsPerMinute](std::int64_t a, std::int64_t b) {
                                 return std::abs(a - beatsPerMinute) < std::abs(b - beatsPerMinute);
                             });
}

std::string rtttlTempoText(std::int64_t beatsPerMinute) {
    return "The tempo of " + std::to_string(beatsPerMinute) + " beats a minute is below the " +
           std::to_string(rtttlSlowestBeats) +
           " that RTTTL players take, and the tune's notes are too short to write at a faster "
           "tempo";
}

RtttlTune writeRtttl(const std::string& name, std::int64_t beatsPerMinute,
                     const std::vector<ListEntry>& entries) {
    RtttlTune tune;
    // Octaves as written, each note moved into the range the players play.
    std::vector<int> octaves;
    std::map<std::int64_t, int, std::greater<>> lengthCounts; // the shortest first
    std::map<int, int, std::less<>> octaveCounts;             // the lowest first
    // A dotted length counts as its length without the dot: 3/8 is a dotted 4.
    const auto undotted = [](const ListEntry& entry) {
        return entry.numerator == 3 ? entry.denominator / 2 : entry.denominator;
    };
    for (const ListEntry& entry : entries) {
        ++lengthCounts[undotted(entry)];
        if (entry.key) {
            const int octave = octaveOf(*entry.key);
            const int written = std::clamp(octave, rtttlLowestOctave, rtttlHighestOctave);
            if (written != octave) {
                ++tune.movedNotes;
            }
            octaves.push_back(written);
            ++octaveCounts[written];
        }
    }
    const std::int64_t length = mostFrequent(lengthCounts, defaultLength);
    const int octave = mostFrequent(octaveCounts, defaultOctave);

    tune.text = name + ":d=" + std::to_string(length) + ",o=" + std::to_string(octave) +
                ",b=" + std::to_string(beatsPerMinute) + ":";
    auto writtenOctave = octaves.begin();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ListEntry& entry = entries[i];
        if (i > 0) {
            tune.text += ',';
        }
        if (undotted(entry) != length) {
            tune.text += std::to_string(undotted(entry));
        }
        const char* dot = entry.numerator == 3 ? "." : "";
        if (!entry.key) {
            tune.text += 'p';
            tune.text += dot;
            continue;
        }
        // The list's names in lower case: "c#".
        for (const char c : pitchClassNames[static_cast<std::size_t>(pitchClassOf(*entry.key))]) {
            tune.text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (*writtenOctave != octave) {
            tune.text += std::to_string(*writtenOctave);
        }
        tune.text += dot;
        ++writtenOctave;
    }
    return tune;
}

RtttlTune rtttlOfTrack(const std::string& name, const TMidiTrack& track, const SongTiming& song,
                       ChannelFilter channel) {
    if (!song.hasGrid()) {
        throw ERtttlError(rtttlWithoutDivisionText);
    }
    const SongTiming timing = partTiming(track, song, channel);
    std::vector<LineNote> line = oneVoiceLine(track, timing, channel);
    if (line.empty()) {
        throw ERtttlError(rtttlWithoutNotesText);
    }
    const std::int64_t microsPerQuarter =
        timing.dominantMicrosPerQuarter(line.front().start, line.back().end);
    const int doublings = tempoDoublings(microsPerQuarter);
    if (!scaleLine(line, doublings)) {
        throw ERtttlError(rtttlTempoText(beatsAt(microsPerQuarter, 0)));
    }
    const int moved = placeInRtttlOctaves(line);
    std::vector<ListEntry> entries;
    // One entry past the most is enough to know the text would be too long. The entries' start
    // ticks are not written.
    writeLine(line, rtttlLengths, timing, [&entries](const ListEntry& entry) {
        entries.push_back(entry);
        return entries.size() <= rtttlMaxEntries;
    });
    if (entries.size() > rtttlMaxEntries) {
        throw ERtttlError(rtttlTooLongText());
    }
    RtttlTune tune =
        writeRtttl(name, nearestRtttlBeats(beatsAt(microsPerQuarter, doublings)), entries);
    tune.movedNotes += moved;
    return tune;
}

std::string rtttlMovedNotesText(int movedNotes) {
    if (movedNotes == 0) {
        return {};
    }
    const std::string range = std::to_string(rtttlLowestOctave) + " to " +
                              std::to_string(rtttlHighestOctave) + ", which RTTTL players play";
    if (movedNotes == 1) {
        return "1 note was moved by whole octaves into octaves " + range;
    }
    return std::to_string(movedNotes) + " notes were moved by whole octaves into octaves " + range;
}

} // namespace ringscribe
