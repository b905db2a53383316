// Hooks into the mapper's soundfont load for tests: a loader that holds the load, and a watch
// that waits for its end.
#pragma once

#include "platform/winmm/SynthConnection.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace winmm::test {

// A soundfont loader that holds each load until released, so that a test can act while the
// mapper loads; then it loads as FluidSynth's own does.
class HeldLoader {
public:
    std::function<int(fluid_synth_t*, const std::string&)> loader() {
        return [this](fluid_synth_t* synth, const std::string& path) {
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
            lock.unlock();
            const int id = fluid_synth_sfload(synth, path.c_str(), 1);
            lock.lock();
            finished_ = true;
            changed_.notify_all();
            return id;
        };
    }

    // True once a load has begun, within ten seconds.
    bool waitUntilEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return entered_; });
    }

    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    bool finished() {
        std::lock_guard lock(mutex_);
        return finished_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
    bool finished_ = false;
};

// Waits for the mapper's loads to end; its hook goes into SynthOptions::loaded. Messages sent
// once a load has ended reach the synthesizer at once, so that a test rendering into memory
// hears them in the frames it renders next.
class LoadWatch {
public:
    std::function<void(MMRESULT)> hook() {
        return [this](MMRESULT result) {
            std::lock_guard lock(mutex_);
            results_.push_back(result);
            changed_.notify_all();
        };
    }

    // The result of the next load to end that has not been waited for; MMSYSERR_ERROR when
    // none ends within ten seconds.
    MMRESULT wait() {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::seconds(10),
                               [this] { return results_.size() > taken_; })) {
            return MMSYSERR_ERROR;
        }
        return results_[taken_++];
    }

    // Options whose loads this watches.
    SynthOptions options() {
        SynthOptions options;
        options.loaded = hook();
        return options;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<MMRESULT> results_;
    std::size_t taken_ = 0;
};

} // namespace winmm::test
