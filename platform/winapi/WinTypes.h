// The scalar and handle types of the kernel and messaging calls.
#pragma once

#include <cstdint>

// The scalar and handle types of the kernel and messaging calls, sized for this platform:
// pointer-sized where a message parameter or user field must carry an address.
namespace winapi {

using BOOL = int;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using DWORD_PTR = std::uintptr_t;

// Opaque handles; 0 (nullptr) is "no handle".
using HWND = struct HWND__*;
using HGLOBAL = struct HGLOBAL__*;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

} // namespace winapi
