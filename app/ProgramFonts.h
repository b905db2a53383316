// The faces the program carries in its resources, so that its layout never depends on the font
// packages a machine happens to have.
#pragma once

namespace ringscribe {

// Adds every face under :/fonts to the application's fonts. Called before any window is built;
// calls after the first do nothing. Needs the Qt application object.
void addProgramFonts();

} // namespace ringscribe
