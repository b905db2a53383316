// The program's windows in the order of start-up, and the file opened at start.
#include "app/ProgramWindows.h"

#include "app/ProgramFonts.h"
#include "midi/SmfReader.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ExceptionHandler.h"

namespace ringscribe {

ProgramWindows::ProgramWindows() {
    // Memory runs out here over a song too large for the program, in a conversion as in a
    // load: the user is told so in the reader's words, and the window goes on.
    vcl::Application().setOutOfMemoryText(tooLargeText);
    addProgramFonts();
    mainForm_ = std::make_unique<TForm1>();
    Form1 = mainForm_.get();
    vcl::Application().setMainForm(Form1);
    aboutBox_ = std::make_unique<TAboutBox>();
    AboutBox = aboutBox_.get();
    helpWindow_ = std::make_unique<TAboutBox1>();
    AboutBox1 = helpWindow_.get();
}

ProgramWindows::~ProgramWindows() {
    helpWindow_.reset();
    AboutBox1 = nullptr;
    aboutBox_.reset();
    AboutBox = nullptr;
    vcl::Application().setMainForm(nullptr);
    mainForm_.reset();
    Form1 = nullptr;
}

void openStartFile(const std::optional<std::string>& file) {
    if (!file) {
        return;
    }
    vcl::runGuarded([&file] { Form1->loadMidiFile(*file); });
}

} // namespace ringscribe
