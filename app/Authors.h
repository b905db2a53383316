// The program's authors and contact address, as the About box shows them.
#pragma once

namespace ringscribe {

// Who answers for the program: credited in the About box and the help text.
inline constexpr const char* authorName = "The Ringscribe authors";
inline constexpr const char* contactAddress = "ringscribe@example.org";

} // namespace ringscribe
