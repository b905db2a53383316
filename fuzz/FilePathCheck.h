// The file path of the reader against its in-memory path, on the same bytes.
#pragma once

#include "midi/SmfReader.h"

#include <cstdint>
#include <span>
#include <string>

namespace ringscribe::fuzz {

// For a sample of inputs chosen by their `hash` (see hashOf): reads `bytes`, written to a file,
// through the file's chunk reading (its 64 KB window, bodies larger than it, chunks stepped over),
// and aborts unless it gives `contents` and `error` (empty for none), what reading them from memory
// gave. For a smaller sample, also two larger files made of them, read both ways: behind an
// unknown chunk of a size they choose, and as the body of tracks larger than the window.
void checkFilePath(std::span<const std::uint8_t> bytes, std::uint32_t hash,
                   const SmfContents& contents, const std::string& error);

} // namespace ringscribe::fuzz
