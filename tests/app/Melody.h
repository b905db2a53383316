// The small melody files the open and playback tests load: one track of notes one after another
// on channel 1, 480 ticks a quarter, at the default 120 beats a minute (1.0417 ms a tick); and
// the two- and three-track files that open at once, open the chooser or load nothing.
#pragma once

#include "tests/midi/ShortMelody.h"
#include "tests/midi/SmfBuilder.h"

#include <cstdint>

namespace ringscribe::test {

class Melody {
public:
    // Chooses the instrument from the start: call it first.
    Melody& program(int number) {
        body_.raw({0x00, 0xC0, static_cast<std::uint8_t>(number)});
        return *this;
    }
    // Silence before the next note.
    Melody& rest(std::uint32_t ticks) {
        restTicks_ += ticks;
        return *this;
    }
    Melody& note(int key, std::uint32_t ticks) {
        body_.noteOn(restTicks_, 0, key).noteOff(ticks, 0, key);
        restTicks_ = 0;
        return *this;
    }

    Bytes bytes() const {
        return SmfBuilder().header(0, 1, 480).track(TrackBody(body_).endOfTrack()).bytes();
    }

private:
    TrackBody body_;
    std::uint32_t restTicks_ = 0;
};

// A quarter rest, C2 for a quarter from tick 480, D2 for an eighth from tick 960, the last
// listed note: the list p (1/4), C2 (1/4), D2 (1/8).
inline Bytes shortMelody() {
    return shortMelodyFile().bytes();
}

// C2 and D2 on channel 1, quarters that end a tick early, as common tools write them (480
// ticks a quarter).
inline TrackBody earlyEndingQuarters() {
    return TrackBody()
        .noteOn(0, 0, 60)
        .noteOff(479, 0, 60)
        .noteOn(1, 0, 62)
        .noteOff(479, 0, 62)
        .endOfTrack();
}

// The first track of a format 1 file: the tempo alone.
inline TrackBody tempoAlone(std::uint32_t microsPerQuarter = 500000) {
    return TrackBody().tempo(0, microsPerQuarter).endOfTrack();
}

// Two tracks of format 1 at 480 ticks a quarter. With notes in the second only, it opens at once
// with that track.
inline Bytes twoTrackFile(const TrackBody& first, const TrackBody& second) {
    return SmfBuilder().header(1, 2, 480).track(first).track(second).bytes();
}

// Three tracks of one quarter note each, C2, E2 and G2 from the start: opening it asks for the
// part.
inline Bytes threeTrackFile() {
    SmfBuilder file;
    file.header(1, 3, 480);
    for (int key : {60, 64, 67}) {
        file.track(TrackBody().noteOn(0, 0, key).noteOff(480, 0, key).endOfTrack());
    }
    return file.bytes();
}

// Three tracks without a note: opening it loads nothing.
inline Bytes silentThreeTrackFile() {
    return SmfBuilder()
        .header(1, 3, 480)
        .track(TrackBody().endOfTrack())
        .track(TrackBody().endOfTrack())
        .track(TrackBody().endOfTrack())
        .bytes();
}

// An organ holds a note for as long as it is not ended, so a note left sounding is heard.
constexpr int organ = 19;

} // namespace ringscribe::test
