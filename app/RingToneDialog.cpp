// The "Export Ring Tone" dialog: iMelody, a MIDI ring tone on its program, or an audio file of
// a kind and of what it renders; OK and Cancel.
#include "app/RingToneDialog.h"

#include "platform/vcl/Fonts.h"
#include "platform/vcl/ModalUi.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ringscribe {

// Builds a dialog of three exclusive formats, each of the last two with its own indented rows of
// options, and turns the widgets' state into a RingToneChoice. The rows follow the radio buttons
// through one lambda that recomputes them all. Choices are read back by combo box index, so the
// order in which items are added here must match the order choice() assumes. chooseRingTone() runs
// the whole exchange and reads the choice while the dialog still lives.
RingToneDialog::RingToneDialog(std::vector<audio::AudioFileType> audioTypes, QWidget* parent)
    : QDialog(parent), audioTypes_(std::move(audioTypes)) {
    setWindowTitle("Export Ring Tone");
    setFont(vcl::sansSerifFont(11));

    // Radio buttons with the same parent exclude one another, so sharing this parent is what keeps
    // a single format chosen.
    iMelody = new QRadioButton("&iMelody (.imy)", this);
    midi = new QRadioButton("&MIDI ring tone (.mid)", this);
    audioFile = new QRadioButton("&Audio file", this);
    iMelody->setChecked(true);

    program = new QComboBox(this);
    program->addItems({"Square lead", "The part's own instrument"});
    audioType = new QComboBox(this);
    // Items are added in the order of audioTypes_, since choice() uses the box's index directly as
    // an index into that vector.
    for (const audio::AudioFileType& type : audioTypes_) {
        audioType->addItem(QString::fromStdString(type.name + " (." + type.extension + ")"));
    }
    audioOf = new QComboBox(this);
    audioOf->addItems({"The part alone", "The whole song", "The list as the phone plays it"});

    auto* midiRows = new QFormLayout;
    // Given a text label, addRow makes the field its buddy, so Alt+P moves the focus to the box.
    midiRows->addRow("&Plays on:", program);
    auto* audioRows = new QFormLayout;
    audioRows->addRow("File &type:", audioType);
    audioRows->addRow("&Renders:", audioOf);
    for (QFormLayout* rows : {midiRows, audioRows}) {
        rows->setContentsMargins(24, 0, 0, 0);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A change of format fires toggled for the button going off and for the one coming on. Reading
    // every button afresh makes the last call leave the right rows enabled, whatever the order.
    const auto enableRows = [this] {
        program->setEnabled(midi->isChecked());
        audioType->setEnabled(audioFile->isChecked());
        audioOf->setEnabled(audioFile->isChecked());
    };
    for (QRadioButton* button : {iMelody, midi, audioFile}) {
        connect(button, &QRadioButton::toggled, this, enableRows);
    }
    // iMelody was checked before the connections were made, so no signal has set the rows yet.
    enableRows();
    // A libsndfile that writes none of the kinds leaves no audio to choose.
    audioFile->setEnabled(!audioTypes_.empty());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(iMelody);
    layout->addWidget(midi);
    layout->addLayout(midiRows);
    layout->addWidget(audioFile);
    layout->addLayout(audioRows);
    layout->addWidget(buttons);
}

RingToneChoice RingToneDialog::choice() const {
    RingToneChoice chosen;
    // One button is always checked, so neither of the first two means audio. The other fields are
    // filled in whatever the format, even from disabled boxes; they matter only for the format
    // they belong to.
    chosen.format = iMelody->isChecked() ? RingToneFormat::iMelody
                    : midi->isChecked()  ? RingToneFormat::midi
                                         : RingToneFormat::audio;
    chosen.program =
        program->currentIndex() == 0 ? RingToneProgram::squareLead : RingToneProgram::part;
    // An empty box has index -1, which must not reach the vector; audioType then keeps its default
    // value.
    if (audioType->currentIndex() >= 0) {
        chosen.audioType = audioTypes_[static_cast<std::size_t>(audioType->currentIndex())];
    }
    // Same order as the items of audioOf: index 2, the list as the phone plays it, gives
    // AudioOf::list.
    const AudioOf kinds[] = {AudioOf::part, AudioOf::song, AudioOf::list};
    chosen.audioOf = kinds[audioOf->currentIndex()];
    return chosen;
}

std::optional<RingToneChoice> chooseRingTone(QWidget* parent) {
    RingToneDialog dialog(audio::writableAudioFileTypes(), parent);
    if (vcl::modalUi().showModal(dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.choice();
}

} // namespace ringscribe
