// The application object and the default error display.
#pragma once

#include <exception>
#include <memory>
#include <string>

class QWidget;

namespace vcl {

// The application object: its title, the hints switch, the message loop and the default error
// display. One per program, reached through Application(). User-interface thread only.
class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Creates the Qt application object unless one exists (tests make their own). The command
    // line is not handed to Qt: the program reads none. Installs the default error display as
    // the handler of handleException.
    void Initialize();

    // The text of the task-bar entry and the caption of the plain message box and of the
    // default error display.
    const std::string& Title() const noexcept { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    // Whether tooltips are shown anywhere in the program.
    bool ShowHint() const noexcept { return showHint_; }
    void setShowHint(bool showHint);

    // The program's main window, over which message boxes and file dialogs open when no modal
    // window is showing; nullptr before it is set (Run sets it too) and after it is cleared.
    QWidget* MainForm() const noexcept { return mainForm_; }
    void setMainForm(QWidget* mainForm) noexcept { mainForm_ = mainForm; }

    // Shows the main window and dispatches messages until it has been closed; returns the
    // program's exit status. Closing the main window ends the loop even while other windows
    // of the program are open, as long as they do not count as the last window (see
    // setClosesWithMainForm).
    int Run(QWidget& mainForm);

    // What the default error display says when memory ran out (std::bad_alloc), whose own text
    // tells the user nothing: "Out of memory" unless the program gives its own words.
    const std::string& OutOfMemoryText() const noexcept { return outOfMemoryText_; }
    void setOutOfMemoryText(std::string text) { outOfMemoryText_ = std::move(text); }

    // The default error display: a modal error box captioned with the title, showing the
    // error's message (OutOfMemoryText for std::bad_alloc) with a full stop appended when it
    // lacks one.
    void ShowException(const std::exception& error);

private:
    class HintFilter;

    std::string title_;
    std::string outOfMemoryText_ = "Out of memory";
    bool showHint_ = true;
    QWidget* mainForm_ = nullptr;
    std::unique_ptr<HintFilter> hintFilter_;
};

TApplication& Application();

// The text the default error display shows for an error message.
std::string errorDisplayText(const std::string& message);

// Lets the program end when the main window closes although this window is still open.
void setClosesWithMainForm(QWidget& window);

} // namespace vcl
