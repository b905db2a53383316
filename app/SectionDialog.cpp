// The "Section" dialog: the song's bar count, whole song or first and last bar, OK and Cancel.
#include "app/SectionDialog.h"

#include "platform/vcl/Fonts.h"
#include "platform/vcl/ModalUi.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace ringscribe {

// Lets the user set a range of bars or the whole song, starting from the section in force. Two
// check boxes decide which bar boxes are enabled, and any change to the input hides an earlier
// error message. OK arrives at the overridden accept(), which tests the bars with makeSection()
// and either shows the problem or closes the dialog. chooseSection() then takes the values from
// choice() while the dialog still exists.
SectionDialog::SectionDialog(std::int64_t barCount, const std::optional<Section>& current,
                             QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Section");
    setFont(vcl::sansSerifFont(11));

    barsLabel = new QLabel(
        QString("The song has %1 %2.").arg(barCount).arg(barCount == 1 ? "bar" : "bars"), this);
    wholeSong = new QCheckBox("&Whole song", this);
    // Bars past the song's end may be typed: such a section holds no notes, as the list says.
    const auto barBox = [this](std::int32_t value) {
        auto* box = new QSpinBox(this);
        // The range must come before the value: a new QSpinBox ends at 99 and would cut bar 120
        // down to 99.
        box->setRange(1, std::numeric_limits<std::int32_t>::max());
        box->setValue(value);
        return box;
    };
    // Clamping first keeps the narrowing cast in range and the default at least 1: 0 bars gives 1,
    // and 5000000 gives 999999.
    const std::int32_t lastBar =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(barCount, 1, 999999));
    fromBar = barBox(current ? current->fromBar : 1);
    // For a section running to the end, the box still gets the song's last bar, a sensible start
    // if the user unticks "To the end".
    toBar = barBox(current && current->toBar ? *current->toBar : lastBar);
    toTheEnd = new QCheckBox("To the &end", this);
    wholeSong->setChecked(!current);
    toTheEnd->setChecked(current && !current->toBar);

    auto* bars = new QFormLayout;
    bars->addRow("&First bar:", fromBar);
    bars->addRow("&Last bar:", toBar);
    bars->addRow(QString(), toTheEnd);

    problemLabel = new QLabel(this);
    problemLabel->setWordWrap(true);
    problemLabel->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    // accept() is virtual, so the connection through QDialog::accept still runs this class's
    // override and its check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const auto enableBars = [this] {
        fromBar->setEnabled(!wholeSong->isChecked());
        toTheEnd->setEnabled(!wholeSong->isChecked());
        // The last bar depends on both check boxes, so either one being toggled must recompute it.
        toBar->setEnabled(!wholeSong->isChecked() && !toTheEnd->isChecked());
    };
    connect(wholeSong, &QCheckBox::toggled, this, enableBars);
    connect(toTheEnd, &QCheckBox::toggled, this, enableBars);
    // The boxes were set before the connections were made, so the first enabling is done by hand.
    enableBars();
    for (QSpinBox* box : {fromBar, toBar}) {
        connect(box, &QSpinBox::valueChanged, problemLabel, &QLabel::hide);
    }
    for (QCheckBox* box : {wholeSong, toTheEnd}) {
        connect(box, &QCheckBox::toggled, problemLabel, &QLabel::hide);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(barsLabel);
    layout->addWidget(wholeSong);
    layout->addLayout(bars);
    layout->addWidget(problemLabel);
    layout->addWidget(buttons);
}

SectionChoice SectionDialog::choice() const {
    // toBar is left empty when "To the end" is ticked, whatever its box shows. The bar values are
    // filled in even for the whole song, so wholeSong has to be looked at first.
    return {wholeSong->isChecked(), fromBar->value(),
            toTheEnd->isChecked() ? std::nullopt : std::optional<std::int32_t>(toBar->value())};
}

void SectionDialog::accept() {
    const SectionChoice bars = choice();
    // Bars left out of order in the disabled boxes must not stop the user from choosing the whole
    // song.
    if (!bars.wholeSong) {
        try {
            // Called only for its check; the section it makes is dropped, and an ESectionError
            // supplies the text to show.
            makeSection(bars.fromBar, bars.toBar);
        } catch (const ESectionError& error) {
            problemLabel->setText(QString::fromStdString(error.message()) + '.');
            problemLabel->show();
            // Returning without reaching QDialog::accept() is what keeps the dialog open with the
            // typed values.
            return;
        }
    }
    // The qualified name calls the base version; a plain accept() would call this function again
    // without end.
    QDialog::accept();
}

std::optional<SectionChoice> chooseSection(std::int64_t barCount,
                                           const std::optional<Section>& current, QWidget* parent) {
    SectionDialog dialog(barCount, current, parent);
    if (vcl::modalUi().showModal(dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.choice();
}

} // namespace ringscribe
