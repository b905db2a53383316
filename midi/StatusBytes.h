// The rules of MIDI status bytes that the reader, the track list, the player and the note list
// share: which messages open and close notes, how many data bytes follow a status, and
// whose channel a message is.
#pragma once

#include <cstdint>

namespace ringscribe::status {

constexpr std::uint8_t noteOff = 0x80;
constexpr std::uint8_t noteOn = 0x90;
constexpr std::uint8_t controlChange = 0xB0;
constexpr std::uint8_t programChange = 0xC0;
constexpr std::uint8_t channelPressure = 0xD0;
constexpr std::uint8_t pitchBend = 0xE0;
constexpr std::uint8_t systemExclusive = 0xF0;
// Starts a system-exclusive continuation, or an escape, in a file.
constexpr std::uint8_t systemExclusiveEscape = 0xF7;
constexpr std::uint8_t meta = 0xFF;

// A data byte's largest value, and so MIDI's highest key: data bytes have 7 bits.
constexpr std::uint8_t highestDataValue = 0x7F;
constexpr int highestKey = highestDataValue;

// The controller of the sustain pedal: down from a value of 64.
constexpr std::uint8_t sustainPedal = 64;

// The kind of a channel message: its status with the channel cleared.
constexpr std::uint8_t kindOf(std::uint8_t status) {
    return status & 0xF0;
}

// The channel of a channel message, 0 to 15.
constexpr int channelOf(std::uint8_t status) {
    return status & 0x0F;
}

// Channels as people count them, and as the program names them to its users: 1 to 16.
constexpr int channelCount = 16;
constexpr int channelNumberOf(std::uint8_t status) {
    return channelOf(status) + 1;
}

// A status byte, as opposed to a data byte: its top bit is set.
constexpr bool isStatus(std::uint8_t byte) {
    return byte >= 0x80;
}

// 0x80 to 0xEF: a message for one of the 16 channels.
constexpr bool isChannelMessage(std::uint8_t status) {
    return status >= 0x80 && status <= 0xEF;
}

constexpr bool isSystemExclusive(std::uint8_t status) {
    return status == systemExclusive || status == systemExclusiveEscape;
}

// A system common or real-time message (F1 to FE): a MIDI time code quarter frame, a song
// position or select, a tune request, a clock, start, stop, active sensing. F0 and F7 frame
// system exclusive; FF, a system reset on a cable, starts a meta event in a file.
constexpr bool isSystemMessage(std::uint8_t status) {
    return status > systemExclusive && status != systemExclusiveEscape && status != meta;
}

// The data bytes that follow a system message's status: one for a time code quarter frame (F1)
// and a song select (F3), two for a song position (F2), none for the others.
constexpr int systemDataBytesOf(std::uint8_t status) {
    return status == 0xF2 ? 2 : status == 0xF1 || status == 0xF3 ? 1 : 0;
}

// The data bytes that follow a channel message's status: one for a program change and for
// channel pressure, two for the others.
constexpr int dataBytesOf(std::uint8_t status) {
    const std::uint8_t kind = kindOf(status);
    return kind == programChange || kind == channelPressure ? 1 : 2;
}

// Has a note-on status, whatever its velocity.
constexpr bool isNoteOn(std::uint8_t status) {
    return kindOf(status) == noteOn;
}

// A note-off, or a note-on with velocity 0, which MIDI running status uses as a note-off.
constexpr bool closesNote(std::uint8_t status, std::uint8_t velocity) {
    return kindOf(status) == noteOff || (kindOf(status) == noteOn && velocity == 0);
}

// A note-on with a velocity above 0: a note starts sounding.
constexpr bool startsNote(std::uint8_t status, std::uint8_t velocity) {
    return kindOf(status) == noteOn && velocity != 0;
}

// A message that sets how a channel sounds from then on (a controller, a program, a pitch bend),
// which playing from a later moment sends all the same; notes, key pressure and channel
// pressure belong to their moment.
constexpr bool setsSound(std::uint8_t status) {
    const std::uint8_t kind = kindOf(status);
    return isChannelMessage(status) &&
           (kind == controlChange || kind == programChange || kind == pitchBend);
}

} // namespace ringscribe::status
