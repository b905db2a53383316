// The About box: the program's name, version and authors, shown modally.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace ringscribe {

// The About box: shown modally, names the program, its version and its authors.
class TAboutBox : public QDialog {
public:
    TAboutBox();

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* Product;
    QLabel* Version;
    QLabel* Credit;
    QLabel* Comments;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* OKButton;

    void OKButtonClick(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool shownBefore_ = false;
};

// The About box, created at start-up.
extern TAboutBox* AboutBox;

} // namespace ringscribe
