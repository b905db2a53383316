// The MIDI output ports through RtMidi, with RtMidi's errors turned into our result codes.
#include "platform/winmm/PortDevice.h"

#include "platform/winmm/Quiet.h"

#include <alsa/asoundlib.h>
#include <array>
#include <rtmidi/RtMidi.h>
#include <utility>

namespace winmm {

namespace {

// RtMidi prints its error text before throwing when it cannot reach the sequencer, so the
// sequencer is tried first on our own, quietly.
bool sequencerAvailable() {
    silenceBackendLogs();
    snd_seq_t* sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
        return false;
    }
    snd_seq_close(sequencer);
    return true;
}

// An RtMidi output whose errors are noted here instead of being printed or thrown.
class QuietOutput {
public:
    QuietOutput() : out_(RtMidi::LINUX_ALSA, "Ringscribe") {
        out_.setErrorCallback(&QuietOutput::noteError, this);
    }

    RtMidiOut& out() { return out_; }
    // True when an error was reported since the last call.
    bool failed() { return std::exchange(failed_, false); }

private:
    static void noteError(RtMidiError::Type, const std::string&, void* self) {
        static_cast<QuietOutput*>(self)->failed_ = true;
    }

    RtMidiOut out_;
    bool failed_ = false;
};

std::unique_ptr<QuietOutput> makeOutput() {
    if (!sequencerAvailable()) {
        return nullptr;
    }
    try {
        return std::make_unique<QuietOutput>();
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

// The status bytes MIDI leaves undefined: the sequencer has no event for them, and RtMidi
// reports an error where one is sent.
bool undefinedStatus(unsigned char status) {
    return status == 0xF4 || status == 0xF5 || status == 0xF9 || status == 0xFD;
}

class PortConnection : public MidiOutConnection {
public:
    PortConnection(DriverNotices& notices, std::unique_ptr<QuietOutput> output)
        : notices_(notices), output_(std::move(output)) {}

    // An undefined status is passed over, as a port that carries it would drop it too: it is
    // no reason to stop playback.
    MMRESULT shortMsg(DWORD message) override {
        const std::array<unsigned char, 3> bytes = {
            static_cast<unsigned char>(message & 0xFF),
            static_cast<unsigned char>((message >> 8) & 0xFF),
            static_cast<unsigned char>((message >> 16) & 0xFF)};
        if (undefinedStatus(bytes[0])) {
            return MMSYSERR_NOERROR;
        }
        const int length = shortMessageLength(bytes[0]);
        output_->out().sendMessage(bytes.data(), static_cast<std::size_t>(length));
        return output_->failed() ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
    }

    MMRESULT longMsg(MIDIHDR& header) override {
        output_->out().sendMessage(reinterpret_cast<const unsigned char*>(header.lpData),
                                   header.dwBufferLength);
        if (output_->failed()) {
            return MMSYSERR_ERROR;
        }
        notices_.done(header);
        return MMSYSERR_NOERROR;
    }

    // All Notes Off on every channel.
    MMRESULT reset() override {
        for (unsigned char channel = 0; channel < 16; ++channel) {
            const std::array<unsigned char, 3> bytes = {static_cast<unsigned char>(0xB0 | channel),
                                                        123, 0};
            output_->out().sendMessage(bytes.data(), bytes.size());
        }
        return output_->failed() ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
    }

    MMRESULT close() override {
        output_->out().closePort();
        return MMSYSERR_NOERROR;
    }

private:
    DriverNotices& notices_;
    std::unique_ptr<QuietOutput> output_;
};

} // namespace

PortDevice::PortDevice(unsigned int index, std::string name)
    : index_(index), name_(std::move(name)) {}

MMRESULT PortDevice::caps(MIDIOUTCAPSA& caps) {
    caps = MIDIOUTCAPSA{};
    caps.vDriverVersion = 0x0500; // RtMidi 5
    setProductName(caps, name_.c_str());
    caps.wTechnology = MOD_MIDIPORT;
    caps.wChannelMask = 0xFFFF;
    return MMSYSERR_NOERROR;
}

MMRESULT PortDevice::open(DriverNotices& notices, std::unique_ptr<MidiOutConnection>& connection) {
    auto output = makeOutput();
    if (!output) {
        return MMSYSERR_NODRIVER;
    }
    RtMidiOut& out = output->out();
    if (index_ >= out.getPortCount() || out.getPortName(index_) != name_) {
        return MIDIERR_NODEVICE;
    }
    out.openPort(index_, "Ringscribe");
    if (output->failed() || !out.isPortOpen()) {
        return MMSYSERR_ERROR;
    }
    connection = std::make_unique<PortConnection>(notices, std::move(output));
    return MMSYSERR_NOERROR;
}

std::vector<std::shared_ptr<MidiOutDevice>> systemMidiPorts() {
    std::vector<std::shared_ptr<MidiOutDevice>> ports;
    auto output = makeOutput();
    if (!output) {
        return ports;
    }
    const unsigned int count = output->out().getPortCount();
    for (unsigned int index = 0; index < count; ++index) {
        std::string name = output->out().getPortName(index);
        if (!output->failed()) {
            ports.push_back(std::make_shared<PortDevice>(index, std::move(name)));
        }
    }
    return ports;
}

} // namespace winmm
