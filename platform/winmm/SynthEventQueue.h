// The messages on their way from the callers to the synthesizer's audio thread, each with the
// time it was handed over.
#pragma once

#include "platform/winmm/Mmsystem.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace winmm {

struct TimedEvent {
    enum class Kind : std::uint8_t { shortMessage, reset };
    std::chrono::steady_clock::time_point at;
    Kind kind = Kind::shortMessage;
    // A short message: status in the low byte, data bytes above it.
    DWORD data = 0;
};

// A ring of fixed size between one thread that pushes and one that takes, neither waiting for
// the other nor allocating. Which thread pushes, or takes, may change, provided a lock of the
// caller's orders the changes.
class SynthEventQueue {
public:
    // Far more than are handed over within the latency: only an output that has stopped taking
    // sound fills it.
    static constexpr std::size_t capacity = 4096;

    // False when full.
    bool push(const TimedEvent& event) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == capacity) {
            return false;
        }
        events_[tail % capacity] = event;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // The oldest event, or nullptr when there is none; valid until pop().
    const TimedEvent* front() const {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) {
            return nullptr;
        }
        return &events_[head % capacity];
    }

    void pop() {
        head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    bool empty() const {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }

private:
    std::array<TimedEvent, capacity> events_{};
    // Counts of events taken and pushed; their difference is the number waiting.
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

} // namespace winmm
