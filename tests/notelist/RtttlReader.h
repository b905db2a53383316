// A reader of RTTTL text for the tests: the text back into its header and its entries.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ringscribe::test {

// One entry as a player takes it: the note ("c" ... "b", "c#" ..., "p" for a pause), its
// octave (none for a pause) and its length as the denominator of a whole note, the header's
// defaults filled in, and whether the length is dotted (half as long again).
struct RtttlEntry {
    std::string note;
    std::optional<int> octave;
    std::int64_t length = 0;
    bool dotted = false;

    bool operator==(const RtttlEntry&) const = default;
};

struct RtttlRead {
    std::string name;
    std::int64_t length = 4; // the format's defaults, for a header that leaves a value out
    int octave = 6;
    std::int64_t beats = 63;
    std::vector<RtttlEntry> entries;
};

// Reads `NAME:DEFAULTS:ENTRIES` by the format's grammar: DEFAULTS is a comma-separated list of
// d=, o= and b= in any order, each at most once; each entry is [length] note [#] [octave] [.],
// with a length of 1, 2, 4, 8, 16 or 32, the notes c d e f g a b (h as the older name of b) and
// p, a sharp only where the grammar has one (not after e, b, h or p), an octave of 4 to 7 and
// the dot last. Lower case only, as the writer writes it; a dotted 32, which falls off the
// 1/32 grid the writer works on, and a pause with an octave, since pauses carry none, are
// refused. Throws std::invalid_argument saying what was wrong and where.
inline RtttlRead readRtttl(std::string_view text) {
    const auto fail = [&text](const std::string& what, std::size_t at) {
        throw std::invalid_argument(what + " at " + std::to_string(at) + " of '" +
                                    std::string(text) + "'");
    };
    const std::size_t nameEnd = text.find(':');
    const std::size_t defaultsEnd =
        nameEnd == std::string_view::npos ? nameEnd : text.find(':', nameEnd + 1);
    if (defaultsEnd == std::string_view::npos ||
        text.find(':', defaultsEnd + 1) != std::string_view::npos) {
        fail("not three sections", 0);
    }
    RtttlRead read;
    read.name = std::string(text.substr(0, nameEnd));

    const auto number = [&](std::string_view digits, std::size_t at) {
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos) {
            fail("not a number", at);
        }
        return std::stoll(std::string(digits));
    };
    const auto isLength = [](std::int64_t value) {
        return value == 1 || value == 2 || value == 4 || value == 8 || value == 16 || value == 32;
    };
    const auto isOctave = [](std::int64_t value) { return value >= 4 && value <= 7; };

    std::string seen;
    for (std::size_t at = nameEnd + 1; at < defaultsEnd;) {
        const std::size_t end = std::min(text.find(',', at), defaultsEnd);
        const std::string_view item = text.substr(at, end - at);
        if (item.size() < 3 || item[1] != '=' || seen.find(item[0]) != std::string::npos) {
            fail("bad or repeated default", at);
        }
        seen += item[0];
        const std::int64_t value = number(item.substr(2), at + 2);
        if (item[0] == 'd' && isLength(value)) {
            read.length = value;
        } else if (item[0] == 'o' && isOctave(value)) {
            read.octave = static_cast<int>(value);
        } else if (item[0] == 'b' && value > 0) {
            read.beats = value;
        } else {
            fail("bad default", at);
        }
        at = end + 1;
    }

    if (defaultsEnd + 1 == text.size()) {
        return read;
    }
    for (std::size_t at = defaultsEnd + 1; at <= text.size();) {
        const std::size_t end = std::min(text.find(',', at), text.size());
        const std::string_view item = text.substr(at, end - at);
        const std::size_t noteAt = item.find_first_not_of("0123456789");
        if (noteAt == std::string_view::npos) {
            fail("no note", at);
        }
        RtttlEntry entry;
        entry.length = noteAt == 0 ? read.length : number(item.substr(0, noteAt), at);
        if (!isLength(entry.length)) {
            fail("bad length", at);
        }
        const char letter = item[noteAt];
        if (std::string_view("cdefgabhp").find(letter) == std::string_view::npos) {
            fail("bad note", at + noteAt);
        }
        entry.note = letter == 'h' ? "b" : std::string(1, letter);
        std::size_t rest = noteAt + 1;
        if (rest < item.size() && item[rest] == '#') {
            if (std::string_view("ehbp").find(letter) != std::string_view::npos) {
                fail("sharp without a note", at + rest);
            }
            entry.note += '#';
            ++rest;
        }
        std::string_view octave = item.substr(rest);
        if (!octave.empty() && octave.back() == '.') {
            if (entry.length == 32) {
                fail("dotted 32", at);
            }
            entry.dotted = true;
            octave.remove_suffix(1);
        }
        if (entry.note == "p") {
            if (!octave.empty()) {
                fail("pause with an octave", at + rest);
            }
        } else {
            entry.octave =
                octave.empty() ? read.octave : static_cast<int>(number(octave, at + rest));
            if (!isOctave(*entry.octave)) {
                fail("bad octave", at + rest);
            }
        }
        read.entries.push_back(entry);
        at = end + 1;
    }
    return read;
}

} // namespace ringscribe::test
