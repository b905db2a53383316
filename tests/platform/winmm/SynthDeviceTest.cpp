// Tests of the synthesizer mapper (rendering into memory) and of the ports on this machine.
#include "platform/winmm/SynthDevice.h"

#include "platform/winmm/Mmsystem.h"
#include "platform/winmm/PortDevice.h"
#include "tests/platform/winmm/OutputCapture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace winmm;

class SynthMapper : public testing::Test {
protected:
    void TearDown() override { installDeviceTable({}); }

    // Installs a table whose only device is a mapper of these soundfonts and this output.
    static void installMapper(std::vector<std::string> soundfonts,
                              std::shared_ptr<AudioOutput> audio) {
        DeviceTable table;
        table.mapper = std::make_shared<SynthDevice>(std::move(soundfonts), std::move(audio));
        installDeviceTable(std::move(table));
    }

    static MMRESULT openMapper(HMIDIOUT& device) {
        return midiOutOpen(&device, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
    }
};

TEST_F(SynthMapper, SystemTableHasTheMapperAndNoPortsAndStaysQuiet) {
    OutputCapture capture;
    installDeviceTable(systemDeviceTable());
    const UINT ports = midiOutGetNumDevs();
    MIDIOUTCAPSA caps{};
    const MMRESULT capsResult = midiOutGetDevCapsA(MIDI_MAPPER, &caps, sizeof caps);
    EXPECT_EQ(capture.text(), "");

    // This machine has no MIDI sequencer.
    EXPECT_EQ(ports, 0u);
    ASSERT_EQ(capsResult, MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, SynthDevice::productName);
    EXPECT_EQ(caps.wTechnology, MOD_MAPPER);
    EXPECT_EQ(caps.wChannelMask, 0xFFFF);
}

TEST(MidiPort, WithoutASequencerOpeningFailsQuietly) {
    OutputCapture capture;
    PortDevice port(0, "Midi Through Port-0");
    struct NoNotices : DriverNotices {
        void done(MIDIHDR&) override {}
    } notices;
    std::unique_ptr<MidiOutConnection> connection;
    const MMRESULT result = port.open(notices, connection);
    EXPECT_EQ(capture.text(), "");
    if (result == MMSYSERR_NOERROR || result == MIDIERR_NODEVICE) {
        GTEST_SKIP() << "this machine has a MIDI sequencer";
    }
    EXPECT_EQ(result, MMSYSERR_NODRIVER);
    EXPECT_EQ(connection, nullptr);
}

TEST_F(SynthMapper, WithoutAnAudioOutputOpeningFailsPlainlyAndQuietly) {
    OutputCapture capture;
    installMapper(defaultSoundfonts(), std::make_shared<SystemAudio>());
    HMIDIOUT device = nullptr;
    const MMRESULT result = openMapper(device);
    const std::string output = capture.text();
    EXPECT_EQ(output, "");
    if (result == MMSYSERR_NOERROR) {
        EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
        GTEST_SKIP() << "this machine has an audio output";
    }
    EXPECT_EQ(result, MIDIERR_NOAUDIO);
    EXPECT_EQ(device, nullptr);
}

TEST_F(SynthMapper, MissingOrBrokenSoundfontFailsWithItsOwnCode) {
    OutputCapture capture;
    auto audio = std::make_shared<MemoryAudio>();
    const auto notSoundfont = std::filesystem::temp_directory_path() / "ringscribe-text.sf2";
    std::ofstream(notSoundfont) << "plain text";
    installMapper({"/nonexistent/a.sf2", notSoundfont.string()}, audio);
    HMIDIOUT device = nullptr;
    const MMRESULT missing = openMapper(device);

    const auto broken = std::filesystem::temp_directory_path() / "ringscribe-broken.sf2";
    // A soundfont's header over bytes that are none.
    std::ofstream(broken, std::ios::binary)
        << std::string("RIFF\x40\0\0\0sfbkLIST", 16) << std::string(60, '\x7F');
    installMapper({broken.string()}, audio);
    const MMRESULT unreadable = openMapper(device);
    std::filesystem::remove(broken);
    std::filesystem::remove(notSoundfont);

    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(missing, MIDIERR_NOSOUNDFONT);
    EXPECT_EQ(unreadable, MIDIERR_NOSOUNDFONT);
    EXPECT_FALSE(audio->connected());
}

TEST_F(SynthMapper, ConnectsItsOutputWhileOpenAndReleasesItOnClose) {
    auto audio = std::make_shared<MemoryAudio>();
    installMapper(defaultSoundfonts(), audio);
    HMIDIOUT device = nullptr;
    ASSERT_EQ(openMapper(device), MMSYSERR_NOERROR);
    EXPECT_TRUE(audio->connected());
    EXPECT_GT(audio->sampleRate(), 0);

    // The memory output takes one synthesizer at a time.
    HMIDIOUT second = nullptr;
    EXPECT_EQ(openMapper(second), MIDIERR_NOAUDIO);

    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
    EXPECT_FALSE(audio->connected());
    EXPECT_TRUE(audio->render(64).empty());
}

TEST_F(SynthMapper, SystemExclusiveMessageIsTakenAndReportedDone) {
    auto audio = std::make_shared<MemoryAudio>();
    installMapper(defaultSoundfonts(), audio);
    HMIDIOUT device = nullptr;
    ASSERT_EQ(openMapper(device), MMSYSERR_NOERROR);
    char reset[] = {char(0xF0), 0x7E, 0x7F, 0x09, 0x01, char(0xF7)};
    MIDIHDR header{};
    header.lpData = reset;
    header.dwBufferLength = sizeof reset;
    ASSERT_EQ(midiOutPrepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutLongMsg(device, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(header.dwFlags, MHDR_PREPARED | MHDR_DONE);
    EXPECT_EQ(midiOutUnprepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
}

} // namespace
