// The audition of a loaded file: one part of it played alone on the output device while the
// user chooses, switched or silenced at once.
#pragma once

#include "midi/MidiFile.h"
#include "midi/PartAudition.h"
#include "midi/Player.h"

#include <functional>

namespace ringscribe {

class TMidiOutput;

// Plays the parts of what `file` holds on `output`, both its owner's, with a player of its own.
// While it plays, the file's handlers are its own; stop gives the file back the handlers it had,
// so that the owner's playback finds them as it left them. The owner must not play the file
// while an audition plays.
class FileAudition : public PartAudition {
public:
    FileAudition(TMidiFile& file, TMidiOutput& output);
    // Stops, as stop does, errors aside.
    ~FileAudition() override;
    FileAudition(const FileAudition&) = delete;
    FileAudition& operator=(const FileAudition&) = delete;

    // From the part's first note-on up to the end of its last note; a part without notes
    // plays nothing. The notes of the part played before end first.
    void play(const PartId& part) override;
    // Ends the notes sounding and gives the file back its handlers. Raises the device's error
    // when ending them fails.
    void stop() override;
    // Until the part's last note has ended, or stop.
    bool isPlaying() const override;

private:
    void takeFile();
    void giveBackFile();

    TMidiFile& file_;
    MidiPlayer player_;
    // The file's handlers while the audition holds it.
    bool holdsFile_ = false;
    TOnMidiEvent ownerEvent_;
    std::function<void(vcl::TComponent*)> ownerUpdate_;
};

} // namespace ringscribe
