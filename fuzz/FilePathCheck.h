// The file path of the reader against its in-memory path, on the same bytes.
#pragma once

#include <cstdint>
#include <span>

namespace ringscribe::fuzz {

// Reads `bytes` from memory and, written to a file, through the file's chunk reading (its
// 64 KB window, bodies larger than it, chunks stepped over), and aborts unless both give the
// same contents and the same error. Besides the bytes as they are, for every fourth length,
// two larger files made of them: behind an unknown chunk of a size they choose, and as the
// body of tracks larger than the window.
void checkFilePath(std::span<const std::uint8_t> bytes);

} // namespace ringscribe::fuzz
