// Kernel services: the millisecond counter and global memory, with seams for tests.
#pragma once

#include "platform/winapi/WinTypes.h"

#include <chrono>
#include <cstddef>
#include <functional>

namespace winapi {

// Milliseconds since an arbitrary start, as a 32-bit count that wraps after about 49.7 days;
// differences taken as 32-bit unsigned values stay right across the wrap. Any thread.
DWORD GetTickCount();

// The moment, on the steady clock, at which GetTickCount turns to `count`: its milliseconds
// are whole ones of that clock, so a wait for the counter can end exactly there. `count` is
// taken as the reading nearest to now, across a wrap; a moment already past is returned as it
// was. With a tick source set, the moment is as many milliseconds from now as the source is
// from `count`.
std::chrono::steady_clock::time_point TickCountReaches(DWORD count);

// Flags of GlobalAlloc. Blocks never move here; GMEM_MOVEABLE and GMEM_SHARE are accepted
// for what callers ask of them.
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_SHARE = 0x2000;
// The lock count in the low byte of GlobalFlags' result.
inline constexpr UINT GMEM_LOCKCOUNT = 0x00FF;

// Allocates a block of bytes (at least one byte is reserved for a size of 0). With
// GMEM_ZEROINIT the block starts zero-filled; without it, it starts filled with 0xCD so that
// code relying on zeros it did not ask for shows up. Returns 0 when the allocation fails.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// Locks the block and returns its address, aligned for any object; raises the lock count.
// Returns nullptr for an unknown handle.
void* GlobalLock(HGLOBAL memory);
// Lowers the lock count; answers TRUE while the block stays locked, FALSE once it is unlocked
// (also for an unknown handle or a block that was not locked).
BOOL GlobalUnlock(HGLOBAL memory);
// Frees the block, locked or not. Returns 0 on success and the handle itself when it is not
// a live block.
HGLOBAL GlobalFree(HGLOBAL memory);
// The size asked of GlobalAlloc; 0 for an unknown handle.
std::size_t GlobalSize(HGLOBAL memory);
// The lock count (GMEM_LOCKCOUNT bits), or GMEM_INVALID_HANDLE for an unknown handle.
inline constexpr UINT GMEM_INVALID_HANDLE = 0x8000;
UINT GlobalFlags(HGLOBAL memory);

// Seams for tests. Not for the program's own code.
namespace hooks {

// Replaces the millisecond source of GetTickCount; an empty function restores the system's.
void setTickSource(std::function<DWORD()> source);

// Asked before every GlobalAlloc with its flags and size; answering false makes that
// allocation fail. An empty function lets every allocation through.
void setGlobalAllocFilter(std::function<bool(UINT flags, std::size_t bytes)> filter);

// Number of blocks allocated and not yet freed, to see leaks.
int liveGlobalBlocks();

} // namespace hooks

} // namespace winapi
