// The application object: title, hints, message loop, the default error display, and the
// faces and placing of windows.
#include "platform/vcl/Application.h"

#include "platform/vcl/ExceptionHandler.h"
#include "platform/vcl/ModalUi.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QPoint>
#include <QWidget>

namespace vcl {

// Swallows tooltip requests while hints are off.
class TApplication::HintFilter : public QObject {
public:
    explicit HintFilter(const bool& showHint) : showHint_(showHint) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip && !showHint_) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const bool& showHint_;
};

TApplication::TApplication() : hintFilter_(std::make_unique<HintFilter>(showHint_)) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
    if (QApplication::instance() == nullptr) {
        // Qt keeps references to these for the life of the application object.
        static int argc = 1;
        static char programName[] = "ringscribe";
        static char* argv[] = {programName, nullptr};
        new QApplication(argc, argv);
    }
    qApp->installEventFilter(hintFilter_.get());
    setExceptionHandler([this](const std::exception& error) { ShowException(error); });
}

void TApplication::setShowHint(bool showHint) {
    showHint_ = showHint;
}

int TApplication::Run(QWidget& mainForm) {
    QApplication::setQuitOnLastWindowClosed(true);
    mainForm.show();
    return QApplication::exec();
}

void TApplication::ShowException(const std::exception& error) {
    modalUi().showError(errorDisplayText(error.what()));
}

TApplication& Application() {
    static TApplication application;
    return application;
}

std::string errorDisplayText(const std::string& message) {
    if (!message.empty() && message.back() == '.') {
        return message;
    }
    return message + ".";
}

void setClosesWithMainForm(QWidget& window) {
    window.setAttribute(Qt::WA_QuitOnClose, false);
}

void onClick(QAction& action, std::function<void()> handler) {
    QObject::connect(&action, &QAction::triggered, &action,
                     [handler = std::move(handler)] { runGuarded(handler); });
}

void onClick(QAbstractButton& button, std::function<void()> handler) {
    QObject::connect(&button, &QAbstractButton::clicked, &button,
                     [handler = std::move(handler)] { runGuarded(handler); });
}

QFont sansSerifFont(int pixelHeight, bool bold) {
    // A narrow face: the window sizes are laid out for its widths. The program carries it among
    // its resources; plain DejaVu Sans stands in where it is missing.
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void placeWindow(QWidget& window, const QPoint& frameTopLeft) {
    // Qt takes the position given to a window not yet shown as that of its frame, but forgets
    // that when it resizes the window as it shows it, which it does to a window never given a
    // size: the window is given its size first.
    if (!window.testAttribute(Qt::WA_Resized)) {
        window.adjustSize();
    }
    window.move(frameTopLeft);
}

void setUpDialogForm(QWidget& window, const QString& caption, QSize clientSize) {
    window.setWindowTitle(caption);
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.setFont(sansSerifFont(11));
    window.setBackgroundRole(QPalette::Button);
    window.setFixedSize(clientSize);
    setClosesWithMainForm(window);
}

} // namespace vcl
