// The status bar in simple mode: a QStatusBar showing one label the program writes.
#include "platform/vcl/StatusBar.h"

#include <QLabel>
#include <QResizeEvent>

namespace vcl {

namespace {

// A label that shortens its text to the width it is given, the whole text then its tooltip:
// a file and part cut without a mark would name another track ("track 1" for "track 11"). The cut
// falls in the middle, so that the text's end (the tempo to set on the phone) stays in sight.
class FittingLabel : public QLabel {
public:
    explicit FittingLabel(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        // The bar's width decides the label's, never the text's.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    void setWholeText(QString text) {
        wholeText_ = std::move(text);
        fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    // A label never laid out has no width of its own yet: it shows the whole text.
    void fit() {
        const QString shown = isVisible() ? fontMetrics().elidedText(wholeText_, Qt::ElideMiddle,
                                                                     contentsRect().width())
                                          : wholeText_;
        setText(shown);
        setToolTip(shown == wholeText_ ? QString() : wholeText_);
    }

    QString wholeText_;
};

} // namespace

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent), label_(new FittingLabel(this)) {
    setSizeGripEnabled(false);
    addWidget(label_, 1);
}

void TStatusBar::setSimpleText(std::string text) {
    simpleText_ = std::move(text);
    static_cast<FittingLabel*>(label_)->setWholeText(QString::fromLocal8Bit(simpleText_));
}

QString TStatusBar::shownText() const {
    return label_->text();
}

QString TStatusBar::shownToolTip() const {
    return label_->toolTip();
}

} // namespace vcl
