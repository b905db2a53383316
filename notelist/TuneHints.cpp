// The instruments and words of track names that mark a tune or an accompaniment.
#include "notelist/TuneHints.h"

#include "notelist/GeneralMidi.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>

namespace ringscribe {

std::optional<int> programOfName(std::string_view instrumentName) {
    for (int program = 0; program < 128; ++program) {
        if (generalMidiProgramName(program) == instrumentName) {
            return program;
        }
    }
    return std::nullopt;
}

double instrumentAffinity(int program) {
    switch (program) {
    case 21: // accordion
    case 22: // harmonica
    case 41: // viola
    case 57: // trombone
    case 60: // French horn
        return 0.75;
    case 53: // voice oohs and synth voice: a voice's sound, which arrangers give a sung line
    case 54:
    case 40:  // violin
    case 56:  // trumpet
    case 59:  // muted trumpet
    case 109: // bagpipe
    case 110: // fiddle
    case 111: // shanai
        return 1.0;
    case 28: // muted guitar
    case 31: // guitar harmonics
    case 14: // tubular bells
    case 44: // tremolo strings
    case 45: // pizzicato strings
    case 46: // harp
    case 48: // string ensembles
    case 49:
    case 50:
    case 51:
    case 67: // baritone sax
    case 70: // bassoon
        return 0.25;
    case 43: // contrabass
    case 47: // timpani
    case 55: // orchestra hit
    case 58: // tuba
    case 87: // bass and lead
        return 0.0;
    default:
        break;
    }
    switch (program / 8) {
    case 4:  // bass
    case 11: // synth pad
    case 12: // synth effects
    case 14: // percussive
    case 15: // sound effects
        return 0.0;
    case 8:  // reed
    case 9:  // pipe
    case 10: // synth lead
        return 1.0;
    default: // pianos, chromatic percussion, organs, guitars, ensembles, brass, ethnic
        return 0.5;
    }
}

double nameAffinity(std::string_view name) {
    // An editor names a track after the sound it first gave it: such a name tells the sound,
    // which the instrument already weighs (and may since have changed), not the part's role.
    if (programOfName(name)) {
        return 0.0;
    }
    static constexpr std::array<std::string_view, 9> tuneWords = {
        "melod", "lead", "vocal", "voice", "tune", "solo", "theme", "main", "sing"};
    static constexpr std::array<std::string_view, 11> accompanimentWords = {
        "bass", "drum",   "perc",    "pad",    "chord", "rhythm",
        "arp",  "harmon", "backing", "accomp", "kick"};
    // A word is compared by its start alone, so only as many letters as the longest of these
    // are kept: a name of megabytes costs no copy.
    static constexpr std::size_t keptLetters = 7;
    static constexpr auto fits = [](std::string_view word) { return word.size() <= keptLetters; };
    static_assert(std::ranges::all_of(tuneWords, fits) &&
                  std::ranges::all_of(accompanimentWords, fits));
    bool tune = false;
    bool accompaniment = false;
    std::size_t at = 0;
    // Once the name holds words of both kinds, nothing further changes what it says.
    while (at < name.size() && !(tune && accompaniment)) {
        const auto isLetter = [&](std::size_t i) {
            return std::isalpha(static_cast<unsigned char>(name[i])) != 0;
        };
        if (!isLetter(at)) {
            ++at;
            continue;
        }
        std::array<char, keptLetters> letters{};
        std::size_t kept = 0;
        for (; at < name.size() && isLetter(at); ++at) {
            if (kept < keptLetters) {
                letters[kept++] =
                    static_cast<char>(std::tolower(static_cast<unsigned char>(name[at])));
            }
        }
        const std::string_view word(letters.data(), kept);
        const auto begins = [&](std::string_view start) { return word.starts_with(start); };
        tune = tune || std::any_of(tuneWords.begin(), tuneWords.end(), begins);
        accompaniment = accompaniment ||
                        std::any_of(accompanimentWords.begin(), accompanimentWords.end(), begins);
    }
    return (tune ? 1.0 : 0.0) - (accompaniment ? 1.0 : 0.0);
}

} // namespace ringscribe
