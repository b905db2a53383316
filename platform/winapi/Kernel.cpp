// The millisecond counter and the global memory blocks.
#include "platform/winapi/Kernel.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace winapi {

namespace {

struct TickState {
    std::mutex mutex;
    // Runs with the mutex held, so it must not read the tick count or set a source itself.
    std::function<DWORD()> source;
};

TickState& tickState() {
    // Built on first use, so it is ready even for a call made during static initialisation.
    static TickState state;
    return state;
}

// The reading of the tick source a test set, if any.
std::optional<DWORD> testTickCount() {
    auto& state = tickState();
    std::lock_guard lock(state.mutex);
    if (state.source) {
        return state.source();
    }
    return std::nullopt;
}

// One block of global memory; the handle is the address of this record.
struct GlobalBlock {
    std::size_t size = 0;
    UINT lockCount = 0;
    // Allocated in units of the strictest fundamental alignment, so the block can hold any
    // ordinary type.
    std::unique_ptr<std::max_align_t[]> storage;
};

struct GlobalState {
    std::mutex mutex;
    // Owns the live blocks, each keyed by its record's address; a handle not found here counts as
    // invalid.
    std::unordered_map<HGLOBAL, std::unique_ptr<GlobalBlock>> blocks;
    std::function<bool(UINT, std::size_t)> filter;
};

GlobalState& globalState() {
    static GlobalState state;
    return state;
}

// The caller must hold the state's mutex, also while it uses the block returned.
GlobalBlock* findBlock(GlobalState& state, HGLOBAL memory) {
    const auto it = state.blocks.find(memory);
    return it == state.blocks.end() ? nullptr : it->second.get();
}

} // namespace

DWORD GetTickCount() {
    if (const std::optional<DWORD> sourced = testTickCount()) {
        return *sourced;
    }
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
    return static_cast<DWORD>(std::chrono::floor<std::chrono::milliseconds>(sinceStart).count());
}

// The signed difference bridges the wrap: from 0xFFFFFFFB to a count of 5 is 10 ms ahead. A count
// already passed gives a time in the past, so counts must lie within about 24.8 days of now.
std::chrono::steady_clock::time_point TickCountReaches(DWORD count) {
    const auto now = std::chrono::steady_clock::now();
    if (const std::optional<DWORD> sourced = testTickCount()) {
        return now + std::chrono::milliseconds(static_cast<std::int32_t>(count - *sourced));
    }
    const auto nowMillis = std::chrono::floor<std::chrono::milliseconds>(now.time_since_epoch());
    const auto ahead = static_cast<std::int32_t>(count - static_cast<DWORD>(nowMillis.count()));
    // Counted from the start of the current millisecond: at 1000.7 ms, a count of 1003 gives
    // 1003.0, the moment GetTickCount changes to it, not 1003.7.
    return std::chrono::steady_clock::time_point(nowMillis + std::chrono::milliseconds(ahead));
}

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
    auto& state = globalState();
    std::lock_guard lock(state.mutex);
    if (state.filter && !state.filter(flags, bytes)) {
        return nullptr;
    }
    auto block = std::make_unique<GlobalBlock>();
    block->size = bytes;
    // Rounds up to whole units: with 16-byte units, 20 bytes take 2. A request for 0 bytes still
    // gets one unit, while its recorded size stays 0.
    const std::size_t units = (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    block->storage = std::make_unique_for_overwrite<std::max_align_t[]>(units == 0 ? 1 : units);
    std::memset(block->storage.get(), (flags & GMEM_ZEROINIT) != 0 ? 0 : 0xCD, bytes);
    // Taken before the move below, which leaves `block` empty.
    const auto handle = reinterpret_cast<HGLOBAL>(block.get());
    state.blocks.emplace(handle, std::move(block));
    return handle;
}

void* GlobalLock(HGLOBAL memory) {
    auto& state = globalState();
    std::lock_guard lock(state.mutex);
    GlobalBlock* block = findBlock(state, memory);
    if (block == nullptr) {
        return nullptr;
    }
    ++block->lockCount;
    return block->storage.get();
}

// TRUE means locks remain. FALSE comes from the last unlock as well as from an unknown or unlocked
// handle, so it alone doesn't tell failure.
BOOL GlobalUnlock(HGLOBAL memory) {
    auto& state = globalState();
    std::lock_guard lock(state.mutex);
    GlobalBlock* block = findBlock(state, memory);
    if (block == nullptr || block->lockCount == 0) {
        return FALSE;
    }
    --block->lockCount;
    return block->lockCount > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    auto& state = globalState();
    std::lock_guard lock(state.mutex);
    // The lock count isn't consulted: pointers from GlobalLock end with the block. Null means
    // freed; an unknown handle is handed back.
    return state.blocks.erase(memory) == 1 ? nullptr : memory;
}

std::size_t GlobalSize(HGLOBAL memory) {
    auto& state = globalState();
    std::lock_guard lock(state.mutex);
    const GlobalBlock* block = findBlock(state, memory);
    return block == nullptr ? 0 : block->size;
}

UINT GlobalFlags(HGLOBAL memory) {
    auto& state = globalState();
    std::lock_guard lock(state.mutex);
    const GlobalBlock* block = findBlock(state, memory);
    if (block == nullptr) {
        return GMEM_INVALID_HANDLE;
    }
    return block->lockCount & GMEM_LOCKCOUNT;
}

namespace hooks {

// An empty source brings back the steady clock.
void setTickSource(std::function<DWORD()> source) {
    auto& state = tickState();
    std::lock_guard lock(state.mutex);
    state.source = std::move(source);
}

// The filter runs under the state's mutex, so it must not call the Global functions; returning
// false makes GlobalAlloc return null.
void setGlobalAllocFilter(std::function<bool(UINT, std::size_t)> filter) {
    auto& state = globalState();
    std::lock_guard lock(state.mutex);
    state.filter = std::move(filter);
}

int liveGlobalBlocks() {
    auto& state = globalState();
    std::lock_guard lock(state.mutex);
    return static_cast<int>(state.blocks.size());
}

} // namespace hooks

} // namespace winapi
