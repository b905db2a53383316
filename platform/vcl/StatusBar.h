// The status bar in simple mode.
#pragma once

#include <QStatusBar>
#include <string>

class QLabel;

namespace vcl {

// A status bar in simple mode: one text area, no panels. It shows only what the program
// writes into it, never hints or status tips.
class TStatusBar : public QStatusBar {
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    const std::string& SimpleText() const noexcept { return simpleText_; }
    void setSimpleText(std::string text);

    // The text as drawn: the whole text, or where the bar is too narrow for it, its start and its
    // end with an ellipsis between, the whole text then the tooltip.
    QString shownText() const;
    // Empty while the whole text is shown.
    QString shownToolTip() const;

private:
    QLabel* label_; // a child of the bar
    std::string simpleText_;
};

} // namespace vcl
