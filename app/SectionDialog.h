// The "Section" dialog: the first and last bar of what is listed and played, or the whole song.
#pragma once

#include "notelist/Sections.h"

#include <QDialog>
#include <cstdint>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace ringscribe {

// What the user set: the whole song, or bars from `fromBar` to `toBar` (to the end without it),
// as typed, in whatever order.
struct SectionChoice {
    bool wholeSong = true;
    std::int32_t fromBar = 1;
    std::optional<std::int32_t> toBar;
};

class SectionDialog : public QDialog {
public:
    // Tells the song's `barCount`; set to `current`, or to the whole song without one.
    SectionDialog(std::int64_t barCount, const std::optional<Section>& current,
                  QWidget* parent = nullptr);

    SectionChoice choice() const;

    // Closes the dialog with OK only on bars in order; otherwise it stays open with what was
    // typed, and problemLabel says what is wrong.
    void accept() override;

    QLabel* barsLabel;
    // Checked: the whole song, the bars disabled.
    QCheckBox* wholeSong;
    QSpinBox* fromBar;
    QSpinBox* toBar;
    // Checked: from fromBar to the end of the song, toBar disabled.
    QCheckBox* toTheEnd;
    // Why OK did not close the dialog; hidden until then, and again once the bars change.
    QLabel* problemLabel;
    QPushButton* okButton;
    QPushButton* cancelButton;
};

// Shows the dialog modally through the modal seam; nothing on Cancel, Escape or when the window
// was closed.
std::optional<SectionChoice> chooseSection(std::int64_t barCount,
                                           const std::optional<Section>& current,
                                           QWidget* parent = nullptr);

} // namespace ringscribe
