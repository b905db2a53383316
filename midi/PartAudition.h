// What the melody chooser plays a part on while the user chooses: one part alone, switched or
// silenced at once.
#pragma once

#include "midi/PartId.h"

namespace ringscribe {

class PartAudition {
public:
    virtual ~PartAudition() = default;

    // Plays the part alone (its track, and its channel when it has one) from its first note, on
    // its own instrument, in place of whatever this audition was playing.
    virtual void play(const PartId& part) = 0;
    // Silences what plays, at once; nothing when nothing plays.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

} // namespace ringscribe
