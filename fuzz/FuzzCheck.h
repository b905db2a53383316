// The harness's way of reporting a broken property: as a crash, so that libFuzzer keeps the
// input that broke it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace ringscribe::fuzz {

inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// FNV-1a of an input: the costlier checks run on a sample chosen by the bytes alone, so that a
// finding reproduces from its input.
inline std::uint32_t hashOf(std::span<const std::uint8_t> bytes) {
    std::uint32_t hash = 2166136261u;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 16777619u;
    }
    return hash;
}

} // namespace ringscribe::fuzz
