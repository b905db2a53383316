// TMidiFile: the component that loads a Standard MIDI File through the reader and replays its
// tracks in real time, following the file's tempo changes.
#pragma once

#include "midi/MidiTrack.h"
#include "midi/SmfReader.h"
#include "midi/TempoMap.h"
#include "platform/vcl/Component.h"
#include "platform/winapi/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vcl {
class TTimer;
}

namespace ringscribe {

// Called for each event that playback delivers.
using TOnMidiEvent = std::function<void(PMidiEvent)>;

// Reads a Standard MIDI File into tracks of timed events and replays them in real time. A
// non-visual component: the main window owns it. Everything runs on the thread that calls it;
// the playback timer fires through that thread's Qt event loop. Reading needs no event loop.
class TMidiFile : public vcl::TComponent {
public:
    explicit TMidiFile(vcl::TComponent* owner);
    ~TMidiFile() override;

    const std::string& Filename() const noexcept { return filename_; }
    // Stores the path; nothing is read before LoadFile.
    void setFilename(std::string filename) { filename_ = std::move(filename); }

    // Replaces the tracks with those of the file named by Filename, read chunk by chunk (see
    // readSmfFile). Throws vcl::EInOutError with the system's reason when the file cannot be
    // opened or read, "Is a folder" for a folder, "Not a regular file" for a pipe or a device,
    // "Read beyond end of file" when it ends inside a chunk, and the reader's texts for a file
    // that is no MIDI file or holds no track; the tracks decoded before that stay, and
    // NumberOfTracks keeps the header's count. Damage after every track the header declares
    // completes the load and throws EDamagedEnd. A file too large to load leaves no track. What
    // the file does not set (a file without a header) stays as the previous file left it.
    void LoadFile();
    // What LoadFile does once the file's bytes are in memory, with the same results and errors.
    void LoadFromBytes(std::span<const std::uint8_t> bytes);

    // Replaces what the file holds by contents made elsewhere, as a load that read them would:
    // playback then plays them.
    void LoadContents(SmfContents contents);

    // The track at a zero-based index in file order; throws vcl::EListError when out of range.
    TMidiTrack& TrackAt(std::int32_t index) const;

    std::int32_t NumberOfTracks() const noexcept { return contents_.numberOfTracks; }
    std::int32_t TicksPerQuarter() const noexcept { return contents_.ticksPerQuarter; }
    TFileFormat FileFormat() const noexcept { return contents_.format; }
    // The tempo of the last Set Tempo event read, or of the last tempo written.
    std::int32_t Bpm() const noexcept { return contents_.bpm; }
    // What the last load read: the song the note list, the parts and RTTTL are made from.
    const SmfContents& Contents() const noexcept { return contents_; }
    // Sets the tempo through whole microseconds per quarter note (60 000 000 / value, the
    // fraction dropped), and the tick length from those; Bpm reads back the tempo they give
    // (9999 gives 10000). The whole tune then plays at that tempo, its tempo changes set
    // aside until the next load. Writing the current value changes nothing, not even the
    // tick length. A value below 1 or above 60 000 000, or any value while TicksPerQuarter is
    // 0, is ignored.
    void setBpm(std::int32_t value);
    // The length of one tick in microseconds at the tempo Bpm shows.
    double microsPerTick() const noexcept { return contents_.microsPerTick; }

    const TOnMidiEvent& OnMidiEvent() const noexcept { return *onMidiEvent_; }
    // Stores the handler that playback hands each event to. A handler may replace itself
    // while it runs: the events after it go to the new one.
    void setOnMidiEvent(TOnMidiEvent handler) {
        onMidiEvent_ = std::make_shared<const TOnMidiEvent>(std::move(handler));
    }
    // Called with this component at the end of every timer firing while playing. A handler
    // may replace itself while it runs: the next firing calls the new one.
    const std::function<void(vcl::TComponent* sender)>& OnUpdateEvent() const noexcept {
        return *onUpdateEvent_;
    }
    void setOnUpdateEvent(std::function<void(vcl::TComponent* sender)> handler) {
        onUpdateEvent_ = std::make_shared<const TOnUpdateEvent>(std::move(handler));
    }

    // Starts playback, or starts it again, from tick 0 with every event of every track still
    // to deliver: each firing of the timer turns the milliseconds since this call
    // (GetTickCount) into a tick position, each Set Tempo of the file taking effect at its
    // tick, and hands each event of each track whose time lies before it to OnMidiEvent,
    // track by track, in the track's order. An event counts as delivered once the handler has
    // returned: without a handler nothing is delivered and the events wait. The timer is set
    // to fire at the moment the counter reaches the millisecond at which the next event falls
    // due, at most 10 ms ahead. Without a tick length the position stays at 0. An error a
    // handler raises ends that firing, its event staying next, and goes to the default error
    // display; the timer goes on, 10 ms later. A handler that loads a file ends the firing
    // too: the next one delivers the new tracks from their first events.
    //
    // From a later tick, the position starts there, the tempo in force there counting, and
    // each track delivers from its first event at or after it; of the events before it, the
    // first firing hands out at once those that set how the tune sounds (program changes,
    // controllers, pitch bends), so that it sounds on its own instruments; its notes are
    // passed over. With a track given, only that one's events are delivered.
    void BeginPlayback(std::int32_t fromTick = 0, std::optional<std::int32_t> onlyTrack = {});
    // Stops the delivery of events; a firing under way still delivers what it found due.
    void EndPlayback();
    bool isPlaying() const noexcept { return isPlaying_; }
    // The tick position the last firing reached: the events before it have been handed out.
    // The tick playback began from until the first firing; it stays where it was when playback
    // ends.
    std::int32_t playPosition() const noexcept;
    // The timer that drives playback; tests fire it by hand.
    vcl::TTimer& playTimer() const noexcept { return *playTimer_; }

private:
    void load(const std::function<void(SmfContents&)>& read);
    void startPlaybackState();
    void TimerTick();
    void AdvanceClock(std::int32_t elapsed);
    void scheduleFiring(std::int32_t elapsed);
    std::int32_t nextDue(std::int32_t elapsed, std::int32_t now) const;
    bool deliverBefore(std::size_t track, std::int32_t position, std::uint64_t loads);
    void releaseTracks();

    std::string filename_;
    // The values a file does not set stay as the previous file left them.
    SmfContents contents_;
    // The tick lengths playback runs on: the file's tempo changes, or a tempo written.
    TempoMap tempoMap_;
    // For each track, the index of the next event playback delivers.
    std::vector<std::int32_t> playCursors_;
    // The tick playback began from: the notes before it are passed over.
    std::int32_t fromTick_ = 0;

    using TOnUpdateEvent = std::function<void(vcl::TComponent* sender)>;
    // Shared so that a delivery or a firing holds the handler it runs, which may replace it.
    std::shared_ptr<const TOnMidiEvent> onMidiEvent_ = std::make_shared<const TOnMidiEvent>();
    std::shared_ptr<const TOnUpdateEvent> onUpdateEvent_ = std::make_shared<const TOnUpdateEvent>();
    vcl::TTimer* playTimer_; // owned as a component
    bool isPlaying_ = false;
    winapi::DWORD startMillis_ = 0;
    // Elapsed milliseconds at the previous firing, and the tick position reached then.
    std::int32_t prevElapsed_ = 0;
    double tickClock_ = 0.0;
    // Firings under way (a handler may run another), the tracks a load replaced during one,
    // kept until the last has ended so that the event a handler holds stays valid, and the
    // count of loads, by which a firing sees one.
    int firingDepth_ = 0;
    std::vector<std::unique_ptr<TMidiTrack>> retiredTracks_;
    std::uint64_t loads_ = 0;
};

} // namespace ringscribe
