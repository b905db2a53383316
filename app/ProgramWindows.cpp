#include "app/ProgramWindows.h"

#include "app/ProgramFonts.h"

namespace ringscribe {

ProgramWindows::ProgramWindows() {
    addProgramFonts();
    mainForm_ = std::make_unique<TForm1>();
    Form1 = mainForm_.get();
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
    mainForm_.reset();
    Form1 = nullptr;
}

} // namespace ringscribe
