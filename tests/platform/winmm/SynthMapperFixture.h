// The mapper's tests: a device table whose mapper is a synthesizer of chosen soundfonts,
// output and options; bounded waits; the loudest sample.
#pragma once

#include "platform/winmm/SynthDevice.h"
#include "tests/platform/winmm/SynthLoad.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace winmm::test {

class SynthMapper : public testing::Test {
protected:
    void TearDown() override { installDeviceTable({}); }

    // Installs a table whose only device is a mapper of these soundfonts and this output.
    static void installMapper(std::vector<std::string> soundfonts,
                              std::shared_ptr<AudioOutput> audio, SynthOptions options = {}) {
        DeviceTable table;
        table.mapper = std::make_shared<SynthDevice>(std::move(soundfonts), std::move(audio),
                                                     std::move(options));
        installDeviceTable(std::move(table));
    }

    static MMRESULT openMapper(HMIDIOUT& device) {
        return midiOutOpen(&device, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
    }
};

// Waits until the condition holds, for ten seconds at most; true when it held.
inline bool eventually(const std::function<bool()>& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline float peak(const std::vector<float>& samples) {
    float loudest = 0;
    for (float sample : samples) {
        loudest = std::max(loudest, std::abs(sample));
    }
    return loudest;
}

} // namespace winmm::test
