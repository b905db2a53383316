// The "Export Ring Tone" dialog: the kind of ring tone, and for each what it is made of.
#pragma once

#include "notelist/RingTones.h"
#include "platform/audio/AudioFileTypes.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace ringscribe {

enum class RingToneFormat { iMelody, midi, audio };

// What the user chose: the format and, for the one chosen, what it plays on (MIDI), the kind of
// file and what it renders (audio).
struct RingToneChoice {
    RingToneFormat format = RingToneFormat::iMelody;
    RingToneProgram program = RingToneProgram::squareLead;
    audio::AudioFileType audioType;
    AudioOf audioOf = AudioOf::part;
};

class RingToneDialog : public QDialog {
public:
    // Offers the audio kinds `audioTypes` (see audio::writableAudioFileTypes), the first chosen.
    explicit RingToneDialog(std::vector<audio::AudioFileType> audioTypes,
                            QWidget* parent = nullptr);

    RingToneChoice choice() const;

    QRadioButton* iMelody;
    QRadioButton* midi;
    QRadioButton* audioFile;
    // MIDI: the square lead (first) or the part's own instrument. Enabled with `midi`.
    QComboBox* program;
    // Audio: the kind of file, and the part, the whole song or the list as the phone plays it.
    // Enabled with `audioFile`.
    QComboBox* audioType;
    QComboBox* audioOf;
    QPushButton* okButton;
    QPushButton* cancelButton;

private:
    std::vector<audio::AudioFileType> audioTypes_;
};

// Shows the dialog modally through the modal seam; nothing on Cancel, Escape or when the window
// was closed.
std::optional<RingToneChoice> chooseRingTone(QWidget* parent = nullptr);

} // namespace ringscribe
