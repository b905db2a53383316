// The mapper's row of the device table: its capabilities, what its open checks and reports,
// and the messages it takes.
#include "platform/winmm/SynthDevice.h"

#include "platform/winmm/Mmsystem.h"
#include "platform/winmm/PortDevice.h"
#include "tests/support/OutputCapture.h"
#include "tests/platform/winmm/SynthMapperFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace winmm;
using winmm::test::LoadWatch;
using winmm::test::peak;
using winmm::test::SynthMapper;

// E above middle C at velocity 100, channel 1.
constexpr DWORD noteOn = 0x644090;

// A file that carries a soundfont's header over bytes that are none: it passes the open's
// check, and only the load finds it broken.
class BrokenSoundfont {
public:
    // The length 16 is passed explicitly because the literal holds zero bytes; without it the
    // string would stop at the fifth byte. The stream is a temporary, so the 76 bytes (16 of
    // header, 60 of filler) are flushed and the file closed before the constructor returns.
    BrokenSoundfont() {
        std::ofstream(path_, std::ios::binary)
            << std::string("RIFF\x40\0\0\0sfbkLIST", 16) << std::string(60, '\x7F');
    }
    ~BrokenSoundfont() { std::filesystem::remove(path_); }
    // A copy would name the same file, and the first of the two destroyed would remove it under
    // the other.
    BrokenSoundfont(const BrokenSoundfont&) = delete;
    BrokenSoundfont& operator=(const BrokenSoundfont&) = delete;

    std::string path() const { return path_.string(); }

private:
    // The name is fixed, so two of these alive at once would share one file.
    std::filesystem::path path_ = std::filesystem::temp_directory_path() / "ringscribe-broken.sf2";
};

TEST_F(SynthMapper, SystemTableHasTheMapperAndNoPortsAndStaysQuiet) {
    OutputCapture capture;
    installDeviceTable(systemDeviceTable());
    const UINT ports = midiOutGetNumDevs();
    MIDIOUTCAPSA caps{};
    // The mapper answers under its own id, MIDI_MAPPER, and is not counted among the devices:
    // hence a count of 0 beside capabilities that can be read.
    const MMRESULT capsResult = midiOutGetDevCapsA(MIDI_MAPPER, &caps, sizeof caps);
    // Reading the text ends the capture, so failures of the checks from here on are printed and
    // not swallowed.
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
    // Declared after the notices so that it is destroyed before them.
    std::unique_ptr<MidiOutConnection> connection;
    const MMRESULT result = port.open(notices, connection);
    EXPECT_EQ(capture.text(), "");
    // Either result shows that a sequencer answered, so the case without one cannot be tested
    // here.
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
        // The skip returns from the test at once, so the device is closed first.
        EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
        GTEST_SKIP() << "this machine has an audio output";
    }
    EXPECT_EQ(result, MIDIERR_NOAUDIO);
    EXPECT_EQ(device, nullptr);
}

// The open finds out at once, without loading anything, when the output does not open.
TEST_F(SynthMapper, AnOutputThatDoesNotOpenFailsTheOpenBeforeAnyLoad) {
    int loads = 0;
    SynthOptions options;
    options.loadSoundfont = [&loads](fluid_synth_t*, const std::string&) {
        ++loads;
        return FLUID_FAILED;
    };
    // The soundfonts are the default ones, so that the code expected below can only come from the
    // output.
    installMapper(defaultSoundfonts(), std::make_shared<MemoryAudio>(false), options);
    HMIDIOUT device = nullptr;
    EXPECT_EQ(openMapper(device), MIDIERR_NOAUDIO);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(loads, 0);
}

TEST_F(SynthMapper, NoFileWithASoundfontHeaderFailsTheOpenAtOnce) {
    OutputCapture capture;
    auto audio = std::make_shared<MemoryAudio>();
    const auto notSoundfont = std::filesystem::temp_directory_path() / "ringscribe-text.sf2";
    std::ofstream(notSoundfont) << "plain text";
    // Three ways to be no soundfont: a path that does not exist, a file without the header, and a
    // folder.
    installMapper({"/nonexistent/a.sf2", notSoundfont.string(), "/tmp"}, audio);
    HMIDIOUT device = nullptr;
    const MMRESULT result = openMapper(device);
    std::filesystem::remove(notSoundfont);

    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(result, MIDIERR_NOSOUNDFONT);
    EXPECT_EQ(device, nullptr);
    // The list is checked before the output is touched: with no candidate left, the output is not
    // opened even once.
    EXPECT_EQ(audio->openings(), 0);
}

// A soundfont that only the load finds broken: the open succeeds, and once the load has
// failed every message answers with the soundfont's code, printing nothing.
TEST_F(SynthMapper, SoundfontThatDoesNotLoadFailsTheMessagesQuietly) {
    OutputCapture capture;
    BrokenSoundfont broken;
    LoadWatch load;
    installMapper({broken.path()}, std::make_shared<MemoryAudio>(), load.options());
    HMIDIOUT device = nullptr;
    ASSERT_EQ(openMapper(device), MMSYSERR_NOERROR);
    // The open returns without the load's result, so the test waits for it; a message sent earlier
    // could meet a load still running.
    EXPECT_EQ(load.wait(), MIDIERR_NOSOUNDFONT);
    EXPECT_EQ(midiOutShortMsg(device, noteOn), MIDIERR_NOSOUNDFONT);
    // Unlike the note, a reset succeeds even though no soundfont was loaded.
    EXPECT_EQ(midiOutReset(device), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
    // Read last, so that the capture spans the load, the messages and the close.
    EXPECT_EQ(capture.text(), "");
}

TEST_F(SynthMapper, ABrokenSoundfontGivesWayToTheNextOfTheList) {
    BrokenSoundfont broken;
    LoadWatch load;
    auto audio = std::make_shared<MemoryAudio>();
    // The broken file goes first, so the load has to fail on it before it reaches a usable one.
    std::vector<std::string> soundfonts{broken.path()};
    for (const std::string& path : defaultSoundfonts()) {
        soundfonts.push_back(path);
    }
    installMapper(soundfonts, audio, load.options());
    HMIDIOUT device = nullptr;
    ASSERT_EQ(openMapper(device), MMSYSERR_NOERROR);
    // The first result reported is already a success: the hook gets the outcome of the whole list,
    // not one result for each file tried.
    ASSERT_EQ(load.wait(), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutShortMsg(device, noteOn), MMSYSERR_NOERROR);
    // An accepted message alone would not prove that the second soundfont is in use; audible
    // samples do.
    EXPECT_GT(peak(audio->render(4096)), 0.01F);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
}

TEST_F(SynthMapper, OpensItsOutputWithTheOpenAndReleasesItOnClose) {
    auto audio = std::make_shared<MemoryAudio>();
    installMapper(defaultSoundfonts(), audio);
    HMIDIOUT device = nullptr;
    ASSERT_EQ(openMapper(device), MMSYSERR_NOERROR);
    // Checked without waiting for the load: the output is connected by the time the open returns.
    EXPECT_TRUE(audio->connected());
    EXPECT_GT(audio->sampleRate(), 0);

    // The memory output takes one synthesizer at a time.
    HMIDIOUT second = nullptr;
    // Both opens go through the same device and share its one output, which the first still holds.
    EXPECT_EQ(openMapper(second), MIDIERR_NOAUDIO);

    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
    EXPECT_FALSE(audio->connected());
    // With the synthesizer gone the output yields no samples at all, rather than 64 frames of
    // silence.
    EXPECT_TRUE(audio->render(64).empty());
}

TEST_F(SynthMapper, SystemExclusiveMessageIsTakenAndReportedDone) {
    auto audio = std::make_shared<MemoryAudio>();
    installMapper(defaultSoundfonts(), audio);
    HMIDIOUT device = nullptr;
    ASSERT_EQ(openMapper(device), MMSYSERR_NOERROR);
    // The casts are needed where char is signed: 0xF0 and 0xF7 exceed 127, and narrowing them
    // inside braces does not compile. These two bytes begin and end a system exclusive message.
    char reset[] = {char(0xF0), 0x7E, 0x7F, 0x09, 0x01, char(0xF7)};
    MIDIHDR header{};
    header.lpData = reset;
    header.dwBufferLength = sizeof reset;
    ASSERT_EQ(midiOutPrepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutLongMsg(device, &header, sizeof header), MMSYSERR_NOERROR);
    // Read straight after the call, with no wait: the header is already done when midiOutLongMsg
    // returns. The comparison is exact, so a leftover MHDR_INQUEUE would fail it too.
    EXPECT_EQ(header.dwFlags, MHDR_PREPARED | MHDR_DONE);
    EXPECT_EQ(midiOutUnprepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
}

} // namespace
