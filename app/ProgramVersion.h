// The program's version, as the About box and the command line give it.
#pragma once

namespace ringscribe {

inline constexpr const char* programVersion = "1.0";

} // namespace ringscribe
