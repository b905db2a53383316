// The names of --list as fields: UTF-8 read character by character, controls replaced.
#include "tools/OneField.h"

namespace ringscribe {

namespace {

struct Character {
    std::size_t length = 0; // 0: no UTF-8 character starts here
    char32_t codePoint = 0;
};

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The UTF-8 character that starts at `at`: in its shortest form, not a surrogate, at most
// U+10FFFF, as a terminal that reads UTF-8 takes it.
Character characterAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return {1, lead};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t lowest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        lowest = 0x10000;
    } else {
        return {};
    }
    if (text.size() - at < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(byte)) {
            return {};
        }
        codePoint = codePoint << 6 | (byte & 0x3F);
    }
    if (codePoint < lowest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {};
    }
    return {length, codePoint};
}

bool splitsOrSteers(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::string oneField(std::string_view name) {
    std::string field;
    field.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const Character character = characterAt(name, at);
        if (character.length == 0) {
            const auto byte = static_cast<unsigned char>(name[at]);
            field += byte <= 0x9F ? ' ' : name[at];
            ++at;
            continue;
        }
        if (splitsOrSteers(character.codePoint)) {
            field += ' ';
        } else {
            field.append(name.substr(at, character.length));
        }
        at += character.length;
    }
    return field;
}

} // namespace ringscribe
