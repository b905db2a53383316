// The face our windows are drawn in.
#pragma once

class QFont;

namespace vcl {

// A sans-serif face with a character height in pixels.
QFont sansSerifFont(int pixelHeight, bool bold = false);

} // namespace vcl
