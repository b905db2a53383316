// The short melody that the player and the window both play on the hand-driven clock: the file,
// and what each firing of its playback timer sends.
#pragma once

#include "tests/midi/SmfBuilder.h"
#include "tests/support/RecordingDriver.h"

#include <cstdint>
#include <vector>

namespace ringscribe::test {

// 480 ticks a quarter at the default 120 beats a minute (1.0417 ms a tick): a quarter rest,
// C2 for a quarter from tick 480, D2 for an eighth from tick 960, the last listed note. Its list
// is p (1/4), C2 (1/4), D2 (1/8).
inline SmfBuilder shortMelodyFile() {
    return SmfBuilder().header(0, 1, 480).track(TrackBody()
                                                    .noteOn(480, 0, 60)
                                                    .noteOff(480, 0, 60)
                                                    .noteOn(0, 0, 62)
                                                    .noteOff(240, 0, 62)
                                                    .endOfTrack());
}

inline constexpr std::int32_t shortMelodyLastNote = 960;

// One firing of the timer this many milliseconds after Play, and the messages it sends.
struct Firing {
    winmm::DWORD elapsed;
    std::vector<winmm::DWORD> sent;
};

// The melody played in time: tick 480 is due once the position passes it (at 500 ms it is
// exactly 480). The last note's note-on goes out, and its note-off, later than the last listed
// note, goes out too and ends playback; the end-of-track meta event is not sent.
inline std::vector<Firing> shortMelodyInTime() {
    using winmm::packed;
    return {{500, {}},
            {510, {packed(0x90, 60, 0x64)}},
            {1260, {packed(0x80, 60, 0x40), packed(0x90, 62, 0x64), packed(0x80, 62, 0x40)}}};
}

} // namespace ringscribe::test
