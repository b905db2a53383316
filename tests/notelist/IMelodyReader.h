// A reader of iMelody text for the tests: the text back into its header and its notes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ringscribe::test {

// One note or rest as a phone plays it: its key (none for a rest) and its length as a fraction
// of a whole note.
struct IMelodyNote {
    std::optional<int> key;
    std::int64_t numerator = 1;
    std::int64_t denominator = 4;
    bool operator==(const IMelodyNote&) const = default;
};

struct IMelodyRead {
    std::map<std::string, std::string> fields; // NAME, BEAT ... as written
    std::vector<IMelodyNote> notes;
};

// Reads a text of class 1.0 by the format's grammar: lines ended by CR LF (the last too), none
// longer than 75 characters, a line that begins with a space going on with the one before;
// BEGIN:IMELODY first, VERSION:1.2 and FORMAT:CLASS1.0 after it, END:IMELODY last, fields
// NAME:, BEAT: (25 to 900) and MELODY: once each. The melody is a row of notes and rests: an
// octave prefix *0 to *8 (octave *4 until the first), a sharp (#c #d #f #g #a) or flat (&d &e &g
// &a &b) before the letter c d e f g a b, or r for a rest, a length 0 (a whole note) to 5
// (1/32), and a dot for a dotted length; key = 24 + 12 * octave + pitch class. Repeats, and the
// other elements of the format our writer never writes, are refused. Throws
// std::invalid_argument saying what was wrong and where.
inline IMelodyRead readIMelody(std::string_view text) {
    const auto fail = [&text](const std::string& what) {
        throw std::invalid_argument(what + " in '" + std::string(text) + "'");
    };
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            fail("a line without CR LF");
        }
        const std::string_view line = text.substr(start, end - start);
        if (line.size() > 75) {
            fail("a line longer than 75 characters");
        }
        if (line.find_first_of("\r\n") != std::string_view::npos) {
            fail("a stray line break");
        }
        if (!line.empty() && line[0] == ' ') {
            if (lines.empty()) {
                fail("a continuation before any line");
            }
            lines.back() += line.substr(1);
        } else {
            lines.emplace_back(line);
        }
        start = end + 2;
    }
    if (lines.size() < 4 || lines.front() != "BEGIN:IMELODY" || lines[1] != "VERSION:1.2" ||
        lines[2] != "FORMAT:CLASS1.0" || lines.back() != "END:IMELODY") {
        fail("no BEGIN, VERSION, FORMAT and END");
    }
    IMelodyRead read;
    for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
        const std::size_t colon = lines[i].find(':');
        const std::string field = lines[i].substr(0, colon);
        if (colon == std::string::npos ||
            (field != "NAME" && field != "BEAT" && field != "MELODY") ||
            !read.fields.emplace(field, lines[i].substr(colon + 1)).second) {
            fail("a field out of place: " + lines[i]);
        }
    }
    if (read.fields.count("BEAT") != 0) {
        const std::string& beat = read.fields["BEAT"];
        if (beat.empty() || beat.size() > 3 || beat.find_first_not_of("0123456789") != beat.npos ||
            std::stoi(beat) < 25 || std::stoi(beat) > 900) {
            fail("BEAT " + beat);
        }
    }
    static const std::map<std::string, int> pitches{
        {"c", 0},  {"#c", 1}, {"&d", 1},  {"d", 2},   {"#d", 3}, {"&e", 3},
        {"e", 4},  {"f", 5},  {"#f", 6},  {"&g", 6},  {"g", 7},  {"#g", 8},
        {"&a", 8}, {"a", 9},  {"#a", 10}, {"&b", 10}, {"b", 11}};
    const std::string& melody = read.fields["MELODY"];
    int octave = 4;
    for (std::size_t at = 0; at < melody.size();) {
        if (melody[at] == '*') {
            if (at + 1 >= melody.size() || melody[at + 1] < '0' || melody[at + 1] > '8') {
                fail("an octave prefix at " + std::to_string(at));
            }
            octave = melody[at + 1] - '0';
            at += 2;
        }
        IMelodyNote note;
        if (at < melody.size() && melody[at] == 'r') {
            ++at;
        } else {
            const std::size_t size =
                at < melody.size() && (melody[at] == '#' || melody[at] == '&') ? 2 : 1;
            const auto pitch = pitches.find(melody.substr(at, size));
            if (pitch == pitches.end()) {
                fail("a note at " + std::to_string(at));
            }
            note.key = 24 + 12 * octave + pitch->second;
            at += size;
        }
        if (at >= melody.size() || melody[at] < '0' || melody[at] > '5') {
            fail("a length at " + std::to_string(at));
        }
        note.denominator = std::int64_t{1} << (melody[at] - '0');
        ++at;
        if (at < melody.size() && melody[at] == '.') {
            note.numerator = 3;
            note.denominator *= 2;
            ++at;
        }
        read.notes.push_back(note);
    }
    return read;
}

} // namespace ringscribe::test
