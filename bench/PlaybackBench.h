// What the in-process playback benchmarks share: the application object the playback timer's
// event loop needs, the recording mapper as their output, and percentiles of their figures.
#pragma once

#include "midi/MidiOut.h"
#include "platform/vcl/Component.h"

#include <QCoreApplication>
#include <cstddef>
#include <vector>

namespace ringscribe::bench {

// One application object for the whole run.
inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "ringscribe_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    static_cast<void>(application);
}

// The recording mapper, installed as the device table and opened by an output that `owner`
// owns; nothing when it does not open.
inline TMidiOutput* openRecordingMapper(vcl::TComponent& owner) {
    auto* output = new TMidiOutput(&owner);
    output->setDeviceID(-1);
    return output->OpenDevice() ? output : nullptr;
}

// The value below which `fraction` of the figures lie, of figures sorted in ascending order.
inline double percentileOfSorted(const std::vector<double>& sorted, double fraction) {
    return sorted[static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1))];
}

} // namespace ringscribe::bench
