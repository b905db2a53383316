// The About box: its layout and texts.
#include "app/AboutBox.h"

#include "app/Authors.h"
#include "app/ProgramVersion.h"
#include "platform/vcl/Clicks.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/WindowForms.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace ringscribe {

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox() {
    vcl::setUpDialogForm(*this, "About", QSize(298, 213));

    Panel1 = new QFrame(this);
    Panel1->setGeometry(8, 8, 281, 161);
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setBackgroundRole(QPalette::Base);
    Panel1->setAutoFillBackground(true);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(11, 19, 40, 38);
    ProgramIcon->setPixmap(QIcon(":/icons/ringscribe.svg").pixmap(32, 32));
    ProgramIcon->setScaledContents(true);

    Product = new QLabel("Ringscribe", Panel1);
    Product->setGeometry(54, 16, 94, 20);
    Product->setFont(vcl::sansSerifFont(16, true));

    const auto label = [this](const QString& text, int left, int top) {
        auto* created = new QLabel(text, Panel1);
        created->setTextFormat(Qt::PlainText);
        created->move(left, top);
        created->adjustSize();
        return created;
    };
    Version = label(QString("Version %1").arg(programVersion), 54, 40);
    Credit = label(QString("Written by %1").arg(authorName), 8, 80);

    // Our face is a little wider than the one these places were designed for: the comment
    // gets the width its first line needs, and the address stays clear of its label.
    Comments = new QLabel("31 December 1999", Panel1);
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Comments->setGeometry(
        8, 100, std::max(67, Comments->fontMetrics().horizontalAdvance("31 December") + 2), 26);

    Label1 = label("For comments mail to: ", 7, 129);
    Label2 = label(contactAddress, std::max(117, Label1->geometry().right() + 1), 129);
    QFont link = Label2->font();
    link.setUnderline(true);
    Label2->setFont(link);
    QPalette blue = Label2->palette();
    blue.setColor(Label2->foregroundRole(), Qt::blue);
    Label2->setPalette(blue);
    Label2->adjustSize();

    OKButton = new QPushButton("OK", this);
    OKButton->setGeometry(115, 180, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(OKButton); });
}

void TAboutBox::OKButtonClick(QObject* /*Sender*/) {
    done(QDialog::Accepted);
}

void TAboutBox::showEvent(QShowEvent* event) {
    if (!shownBefore_) {
        shownBefore_ = true;
        // Centred the first time; afterwards it opens where the user left it.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
    }
    QDialog::showEvent(event);
}

} // namespace ringscribe
