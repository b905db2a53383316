// A file played on the hand-driven clock to the recording mapper: the fixture of the tests of
// what playback sends and when.
#pragma once

#include "midi/MidiFile.h"
#include "midi/MidiOut.h"
#include "platform/vcl/ExceptionHandler.h"
#include "platform/vcl/Timer.h"
#include "tests/platform/winapi/HandSetCounter.h"
#include "tests/support/RecordingDriver.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace ringscribe::test {

// A file whose playback timer the test fires by hand at the milliseconds it sets, and the
// recording mapper opened as its output. Errors that reach the default error display are
// collected.
class HandPlayedFile : public testing::Test, protected winapi::testing::HandSetCounter {
protected:
    void SetUp() override {
        driver = winmm::RecordingDriver::install("Recorder Mapper", {});
        output.setDeviceID(-1);
        ASSERT_TRUE(output.OpenDevice());
        previousDisplay = vcl::setExceptionHandler(
            [this](const std::exception& error) { shown.emplace_back(error.what()); });
    }

    void TearDown() override {
        vcl::setExceptionHandler(previousDisplay);
        output.CloseDevice();
        QCoreApplication::sendPostedEvents();
        winmm::installDeviceTable({});
    }

    // One firing of the playback timer this many milliseconds after `started`; returns what it
    // sent.
    std::vector<winmm::DWORD> fireAt(winmm::DWORD elapsed) {
        driver->clearRecords();
        now = started + elapsed;
        midiFile.playTimer().fire();
        return driver->shortMessages();
    }

    vcl::TComponent owner{nullptr};
    TMidiFile& midiFile = *new TMidiFile(&owner);
    TMidiOutput& output = *new TMidiOutput(&owner);
    std::shared_ptr<winmm::RecordingDriver> driver;
    // The moment playback started, on the hand-set counter.
    winapi::DWORD started = 0;
    std::vector<std::string> shown;
    vcl::ExceptionHandler previousDisplay;
};

} // namespace ringscribe::test
