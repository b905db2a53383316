// The application object: title, hints, message loop and the default error display.
#include "platform/vcl/Application.h"

#include "platform/vcl/ExceptionHandler.h"
#include "platform/vcl/ModalUi.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <new>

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
    // A reference to the application's own switch, so setShowHint takes effect at the next tooltip
    // request without telling the filter.
    const bool& showHint_;
};

TApplication::TApplication() : hintFilter_(std::make_unique<HintFilter>(showHint_)) {}

// Defined here because HintFilter is incomplete in the header, and the unique_ptr needs the whole
// type to delete it.
TApplication::~TApplication() = default;

void TApplication::Initialize() {
    if (QApplication::instance() == nullptr) {
        // Qt keeps references to these for the life of the application object.
        static int argc = 1;
        static char programName[] = "ringscribe";
        static char* argv[] = {programName, nullptr};
        // No pointer is kept and nothing here deletes it: later code reaches it through qApp.
        new QApplication(argc, argv);
    }
    // On the application object the filter sees the events of every widget in the program, so one
    // filter covers all windows.
    qApp->installEventFilter(hintFilter_.get());
    setExceptionHandler([this](const std::exception& error) { ShowException(error); });
}

void TApplication::setShowHint(bool showHint) {
    showHint_ = showHint;
}

int TApplication::Run(QWidget& mainForm) {
    QApplication::setQuitOnLastWindowClosed(true);
    mainForm_ = &mainForm;
    mainForm.show();
    return QApplication::exec();
}

void TApplication::ShowException(const std::exception& error) {
    // The cast also matches types derived from std::bad_alloc, such as std::bad_array_new_length.
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    modalUi().showError(errorDisplayText(outOfMemory ? outOfMemoryText_ : error.what()));
}

TApplication& Application() {
    static TApplication application;
    return application;
}

// "Disk full" becomes "Disk full.", while "File not found." stays as it is; an empty message gives
// a lone ".".
std::string errorDisplayText(const std::string& message) {
    if (!message.empty() && message.back() == '.') {
        return message;
    }
    return message + ".";
}

void setClosesWithMainForm(QWidget& window) {
    window.setAttribute(Qt::WA_QuitOnClose, false);
}

} // namespace vcl
