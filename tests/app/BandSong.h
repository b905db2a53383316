// A song of a band, nine tracks, for the tests of the melody chooser and its screenshot: a tempo
// track, then eight named instrument tracks, the flute's the tune.
#pragma once

#include "tests/midi/SmfBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ringscribe::test {

// One instrument track: its name, channel (1 to 16), program, and notes one after another,
// each `length` ticks, the keys repeated until `count` notes are written.
inline TrackBody bandTrack(const std::string& name, int channel, int program,
                           const std::vector<int>& keys, int count, std::uint32_t length) {
    TrackBody body;
    body.text(0, 3, name);
    const auto status = static_cast<std::uint8_t>(channel - 1);
    if (channel != 10) {
        body.delta(0).raw(
            {static_cast<std::uint8_t>(0xC0 | status), static_cast<std::uint8_t>(program)});
    }
    for (int i = 0; i < count; ++i) {
        const int key = keys[static_cast<std::size_t>(i) % keys.size()];
        body.noteOn(0, channel - 1, key).noteOff(length, channel - 1, key);
    }
    return body.endOfTrack();
}

// 480 ticks a quarter. The flute (track 3, channel 4) plays a tune high over the others; the
// strings hold long low notes, the drums keep eighths on channel 10.
inline Bytes bandSong() {
    return SmfBuilder()
        .header(1, 9, 480)
        .track(TrackBody().text(0, 3, "Band").tempo(0, 500000).endOfTrack())
        .track(bandTrack("Piano", 1, 0, {60, 64, 67, 64}, 32, 480))
        .track(bandTrack("Bass", 2, 33, {36, 43, 41, 43}, 16, 960))
        .track(bandTrack("Flute", 4, 73, {79, 81, 83, 84, 83, 81, 79, 76}, 64, 240))
        .track(bandTrack("Strings", 5, 48, {55, 57}, 8, 1920))
        .track(bandTrack("Guitar", 6, 25, {52, 55, 59}, 48, 320))
        .track(bandTrack("Organ", 7, 16, {48, 52}, 16, 960))
        .track(bandTrack("Trumpet", 8, 56, {67, 69, 71}, 12, 960))
        .track(bandTrack("Drums", 10, 0, {42, 36, 42, 38}, 64, 240))
        .bytes();
}

} // namespace ringscribe::test
