// RTTTL text: the header's defaults chosen from the entries, and each entry as the format has it.
#include "notelist/Rtttl.h"

#include "midi/Tempo.h"
#include "notelist/FileNames.h"
#include "notelist/NoteName.h"
#include "notelist/PhoneLengths.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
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

std::int64_t rtttlBeatsPerMinute(double microsPerTick, std::int32_t ticksPerQuarter) {
    // The reader keeps the tempo as the length of a tick, from whole microseconds a quarter
    // note; a division of 0 counts as 1 there.
    const std::int64_t microsPerQuarter = std::max<std::int64_t>(
        1, std::llround(microsPerTick * std::max<std::int32_t>(1, ticksPerQuarter)));
    return tempo::roundedBeatsPerMinute(microsPerQuarter);
}

RtttlTune writeRtttl(const std::string& name, std::int64_t beatsPerMinute,
                     const std::vector<ListEntry>& entries) {
    RtttlTune tune;
    // Octaves as written, each note moved into the range the players play.
    std::vector<int> octaves;
    std::map<std::int64_t, int, std::greater<>> lengthCounts; // the shortest first
    std::map<int, int, std::less<>> octaveCounts;             // the lowest first
    for (const ListEntry& entry : entries) {
        ++lengthCounts[entry.denominator];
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
        if (entry.denominator != length) {
            tune.text += std::to_string(entry.denominator);
        }
        if (!entry.key) {
            tune.text += 'p';
            continue;
        }
        // The list's names in lower case: "c#".
        for (const char c : pitchClassNames[static_cast<std::size_t>(pitchClassOf(*entry.key))]) {
            tune.text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (*writtenOctave != octave) {
            tune.text += std::to_string(*writtenOctave);
        }
        ++writtenOctave;
    }
    return tune;
}

RtttlTune rtttlOfTrack(const std::string& name, const TMidiTrack& track,
                       std::int32_t ticksPerQuarter, std::int64_t beatsPerMinute,
                       ChannelFilter channel) {
    if (ticksPerQuarter <= 0) {
        throw ERtttlError(rtttlWithoutDivisionText);
    }
    std::vector<ListEntry> entries;
    // One entry past the most is enough to know the text would be too long.
    phoneEntries(
        track, ticksPerQuarter,
        [&entries](const ListEntry& entry) {
            entries.push_back(entry);
            return entries.size() <= rtttlMaxEntries;
        },
        channel);
    if (entries.size() > rtttlMaxEntries) {
        throw ERtttlError(rtttlTooLongText());
    }
    if (entries.empty()) {
        throw ERtttlError(rtttlWithoutNotesText);
    }
    return writeRtttl(name, beatsPerMinute, entries);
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
