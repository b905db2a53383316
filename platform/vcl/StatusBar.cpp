// The status bar in simple mode: a QStatusBar showing one label the program writes.
#include "platform/vcl/StatusBar.h"

#include <QLabel>

namespace vcl {

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent), label_(new QLabel(this)) {
    setSizeGripEnabled(false);
    label_->setTextFormat(Qt::PlainText);
    addWidget(label_, 1);
}

void TStatusBar::setSimpleText(std::string text) {
    simpleText_ = std::move(text);
    label_->setText(QString::fromLocal8Bit(simpleText_));
}

QString TStatusBar::shownText() const {
    return label_->text();
}

} // namespace vcl
