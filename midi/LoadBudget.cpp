// The memory budget of a load, against the bytes the allocator reports in use.
#include "midi/LoadBudget.h"

#include <cstddef>
#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RINGSCRIBE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RINGSCRIBE_ASAN 1
#endif
#ifdef RINGSCRIBE_ASAN
// Declared here: GCC's sanitizer runtime has the function but ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace ringscribe {

namespace {

constexpr std::uint64_t megabyte = std::uint64_t{1} << 20;
// Of the 32 MB a load may take beyond ten times the file, 6 MB are kept back for what the
// converter holds besides the load (under 2 MB), and for what is made between two comparisons.
constexpr LoadAllowance standardAllowance{10, 26 * megabyte, megabyte};

thread_local LoadAllowance allowance = standardAllowance;

} // namespace

std::uint64_t allocatedBytes() {
#ifdef RINGSCRIBE_ASAN
    // The sanitizer's allocator replaces the C library's, which then reports nothing.
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

LoadBudget::LoadBudget(std::uint64_t fileSize)
    : startAllocated_(allocatedBytes()),
      allowed_(allowance.perFileByte * fileSize + allowance.beyondFile),
      compareEvery_(allowance.compareEvery) {}

void LoadBudget::compare() {
    counted_ = 0;
    const std::uint64_t allocated = allocatedBytes();
    if (allocated > startAllocated_ && allocated - startAllocated_ > allowed_) {
        throw ETooLargeToLoad();
    }
}

ScopedLoadAllowance::ScopedLoadAllowance(const LoadAllowance& given) : before_(allowance) {
    allowance = given;
}

ScopedLoadAllowance::~ScopedLoadAllowance() {
    allowance = before_;
}

} // namespace ringscribe
