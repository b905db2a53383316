#pragma once

#include "midi/MidiTrack.h"
#include "platform/vcl/Component.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ringscribe {

// MIDI file formats 0, 1 and 2.
enum class TFileFormat : std::uint8_t { single, multi_synch, multi_asynch };

// Reads a Standard MIDI File into tracks of timed events. A non-visual component: the main
// window owns it. Everything runs on the thread that calls it.
class TMidiFile : public vcl::TComponent {
public:
    explicit TMidiFile(vcl::TComponent* owner);
    ~TMidiFile() override;

    const std::string& Filename() const noexcept { return filename_; }
    // Stores the path; nothing is read before LoadFile.
    void setFilename(std::string filename) { filename_ = std::move(filename); }

    // Replaces the tracks with those of the file named by Filename. Throws vcl::EInOutError
    // with the system's reason when the file cannot be opened or read, and "Read beyond end of
    // file" when it ends inside a chunk; the tracks decoded before that stay, and
    // NumberOfTracks keeps the header's count.
    void LoadFile();
    // What LoadFile does once the file's bytes are in memory, with the same results and errors.
    void LoadFromBytes(std::span<const std::uint8_t> bytes);

    // The track at a zero-based index in file order; throws vcl::EListError when out of range.
    TMidiTrack& TrackAt(std::int32_t index) const;

    std::int32_t NumberOfTracks() const noexcept { return numberOfTracks_; }
    std::int32_t TicksPerQuarter() const noexcept { return ticksPerQuarter_; }
    TFileFormat FileFormat() const noexcept { return fileFormat_; }
    std::int32_t Bpm() const noexcept { return bpm_; }
    // The length of one tick in microseconds, which playback runs on.
    double microsPerTick() const noexcept { return microsPerTick_; }

    const TOnMidiEvent& OnMidiEvent() const noexcept { return onMidiEvent_; }
    // Stores the handler and gives every track a copy of it.
    void setOnMidiEvent(TOnMidiEvent handler);

private:
    void decodeChunks(std::span<const std::uint8_t> bytes);
    void DecodeHeader(std::span<const std::uint8_t> body);
    void DecodeTrack(std::span<const std::uint8_t> body);
    void applyTempo(std::span<const std::uint8_t> payload);

    std::string filename_;
    std::int32_t numberOfTracks_ = 0;
    std::int32_t ticksPerQuarter_ = 0;
    TFileFormat fileFormat_ = TFileFormat::single;
    std::int32_t bpm_ = 0;
    double microsPerTick_ = 0.0;
    TOnMidiEvent onMidiEvent_;
    std::vector<std::unique_ptr<TMidiTrack>> trackList_;
    // Whether the load in progress has met a Set Tempo event that took effect.
    bool tempoRead_ = false;
};

// The note name with octave of a key number: 60 gives "C2", 61 "C#2", 0 "C-3". Sharps only.
std::string NoteName(int key);

} // namespace ringscribe
