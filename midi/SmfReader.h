// Reading a Standard MIDI File into its contents: format, division, tempo and tracks. Free of
// Qt, so the converter and the fuzz harness read files without an application.
#pragma once

#include "midi/MidiTrack.h"
#include "midi/TempoMap.h"
#include "platform/vcl/Exceptions.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ringscribe {

// The errors of files the reader cannot take: one that holds neither a header chunk nor a track
// chunk, one with a header and no track, and one whose load would take more memory than ten
// times its size and 32 MB, or more than the system gives.
inline constexpr const char* notMidiFileText = "Not a MIDI file.";
inline constexpr const char* noTrackText = "The MIDI file holds no track.";
inline constexpr const char* tooLargeText = "The MIDI file is too large to load.";

// A file whose end is damaged (a stray byte, or a broken chunk) after every track chunk its
// header declares was read whole: the load is complete, as for a sound file, and the error
// tells what was wrong with the rest. Files from the web often end so, and players open them.
class EDamagedEnd : public vcl::EInOutError {
public:
    using EInOutError::EInOutError;
};

// MIDI file formats 0, 1 and 2.
enum class TFileFormat : std::uint8_t { single, multi_synch, multi_asynch };

// What the reader takes from a file. Each value is replaced only when the file gives a new
// one, so a caller that fills in the values of the file read before gets them back where the
// new file is silent, as the component keeps them from load to load.
struct SmfContents {
    TFileFormat format = TFileFormat::single;
    // The header's track count while reading; the number of track chunks once the whole file
    // has been read.
    std::int32_t numberOfTracks = 0;
    // The header's division, taken as ticks per quarter note whatever its top bit says.
    std::int32_t ticksPerQuarter = 0;
    // The tempo in beats per minute and the tick length in microseconds that the last Set
    // Tempo event to take effect gave, or the default of 120 once a file has been read
    // without one.
    std::int32_t bpm = 0;
    double microsPerTick = 0.0;
    // In file order, one for each track chunk.
    std::vector<std::unique_ptr<TMidiTrack>> tracks;
    // Every Set Tempo event that took effect, in the order read, with its tick and the tick
    // length it set; of this file only, never the file read before.
    std::vector<TempoChange> tempoChanges;
};

// The tick lengths the song plays at: the one tick length the reader left for a file without
// tempo changes; for one with them, the default tempo up to the first change.
TempoMap playbackTempo(const SmfContents& song);

// Reads the file at `path` into `contents`, one chunk at a time as the file is read: at most
// one chunk body is in memory, and a chunk of unknown ID is stepped over without reading it.
// Empties contents.tracks and contents.tempoChanges first. Throws vcl::EInOutError with the
// system's reason when the file cannot be opened or read, "Is a folder" for a folder, "Not a
// regular file" for a pipe, a device or a socket (before reading a byte), and "Read beyond end of
// file" when the file ends inside a chunk or a chunk's length runs past the end of the file (before
// anything is allocated for it). A file that holds neither a header chunk nor a track chunk, the
// error above included, is notMidiFileText; a header without a track noTrackText. After such an
// error the tracks decoded before it stay in `contents`, and numberOfTracks holds the
// header's count, or the value given when no header was read; but where the damage lies after
// every track the header declares, the load is completed and EDamagedEnd (an EInOutError of the
// same text) is thrown. A load that would take more
// memory than the file's budget (see LoadBudget.h), or more than the system gives, throws
// tooLargeText with every track freed.
void readSmfFile(const std::string& path, SmfContents& contents);

// What readSmfFile does with a file holding `bytes`, with the same results and errors.
void decodeSmfBytes(std::span<const std::uint8_t> bytes, SmfContents& contents);

} // namespace ringscribe
