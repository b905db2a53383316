// iMelody text: the header, the melody's notes in the format's grammar, and the folded lines.
#include "notelist/IMelody.h"

#include "notelist/FileNames.h"
#include "notelist/NoteName.h"
#include "notelist/OctavePlacement.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace ringscribe {

namespace {

// Octave *0 begins at key 24, the C below A = 55 Hz (key 33).
constexpr int octaveZeroKey = 24;
constexpr KeyRange iMelodyKeys{octaveZeroKey + 12 * iMelodyLowestOctave,
                               octaveZeroKey + 12 * iMelodyHighestOctave + 11};

constexpr const char* lineEnd = "\r\n";

[[noreturn]] void refuseLength(const ListEntry& entry) {
    throw std::invalid_argument("iMelody has no length " + std::to_string(entry.numerator) + "/" +
                                std::to_string(entry.denominator));
}

// The format's length of a whole note over `denominator`: 0 for 1/1 up to 5 for 1/32.
char lengthDigit(std::int64_t denominator, const ListEntry& entry) {
    for (int digit = 0; digit <= 5; ++digit) {
        if (denominator == std::int64_t{1} << digit) {
            return static_cast<char>('0' + digit);
        }
    }
    refuseLength(entry);
}

// The length of an entry as written: its digit, and a dot for the dotted 3/4 to 3/64.
std::string lengthText(const ListEntry& entry) {
    if (entry.numerator == 1) {
        return std::string(1, lengthDigit(entry.denominator, entry));
    }
    if (entry.numerator == 3 && entry.denominator % 2 == 0) {
        return std::string(1, lengthDigit(entry.denominator / 2, entry)) + '.';
    }
    refuseLength(entry);
}

// "#c" for C#: the sharp before the letter, lower case.
std::string letterText(int key) {
    const std::string_view name = pitchClassNames[static_cast<std::size_t>(pitchClassOf(key))];
    std::string text;
    if (name.size() == 2) {
        text += '#';
    }
    text += static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return text;
}

// Puts the notes after "MELODY:" into lines of at most iMelodyLineLength characters, breaking
// between notes; a line that goes on begins with a space.
class MelodyLines {
public:
    explicit MelodyLines(std::string& text) : text_(text) {
        text_ += "MELODY:";
        lineLength_ = 7;
    }

    void add(const std::string& note) {
        if (lineLength_ + note.size() > iMelodyLineLength) {
            text_ += lineEnd;
            text_ += ' ';
            lineLength_ = 1;
        }
        text_ += note;
        lineLength_ += note.size();
    }

    void end() { text_ += lineEnd; }

private:
    std::string& text_;
    std::size_t lineLength_ = 0;
};

} // namespace

std::string iMelodyName(const std::string& midiPath) {
    constexpr std::size_t longest = iMelodyLineLength - 5; // after "NAME:"
    std::string name;
    for (const char c : baseNameOf(midiPath)) {
        if (c >= ' ' && c <= '~' && name.size() < longest) {
            name += c;
        }
    }
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "tune";
    }
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

IMelodyTune writeIMelody(const std::string& name, std::int64_t beatsPerMinute,
                         const std::vector<ListEntry>& entries) {
    std::vector<int> keys;
    for (const ListEntry& entry : entries) {
        if (entry.key) {
            keys.push_back(*entry.key);
        }
    }
    IMelodyTune tune;
    tune.movedNotes = placeInOctaves(keys, iMelodyKeys);

    std::string& text = tune.text;
    text = std::string("BEGIN:IMELODY") + lineEnd + "VERSION:1.2" + lineEnd + "FORMAT:CLASS1.0" +
           lineEnd + "NAME:" + name + lineEnd + "BEAT:" +
           std::to_string(std::clamp(beatsPerMinute, iMelodySlowestBeats, iMelodyFastestBeats)) +
           lineEnd;
    MelodyLines melody(text);
    auto key = keys.begin();
    int octave = -1;
    for (const ListEntry& entry : entries) {
        std::string note;
        if (!entry.key) {
            note = "r";
        } else {
            const int octaveOfKey = (*key - octaveZeroKey) / 12;
            if (octaveOfKey != octave) {
                octave = octaveOfKey;
                note = "*" + std::to_string(octave);
            }
            note += letterText(*key);
            ++key;
        }
        melody.add(note + lengthText(entry));
    }
    melody.end();
    text += std::string("END:IMELODY") + lineEnd;
    return tune;
}

} // namespace ringscribe
