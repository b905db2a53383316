// libFuzzer harness: any bytes, read as a MIDI file, must end in tracks or in one of the
// reader's own errors, read the same from a file as from memory, and give every list and text
// the program writes with the properties each must have. A crash, a read outside a buffer, a
// leak, undefined behaviour, an exception of another kind or a broken property is a finding.

#include "fuzz/FilePathCheck.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ListChecks.h"
#include "midi/ChunkSource.h"
#include "midi/LoadBudget.h"
#include "midi/SmfReader.h"
#include "midi/StatusBytes.h"
#include "platform/vcl/Exceptions.h"

#include <cstdint>
#include <span>
#include <string>

namespace {

using ringscribe::SmfContents;
using ringscribe::TMidiEvent;
using ringscribe::TMidiTrack;
using ringscribe::fuzz::require;

// Times add up the delta times (wrapping at 32 bits, so a note-on's length can be anything,
// -1 included); a note-off is never closed itself, so it carries -1 or 0; other events carry 0.
// No event is kept that carries nothing: every one has a status byte, and a system message's
// data bytes are as many as MIDI gives it.
void checkTrack(const TMidiTrack& track) {
    std::uint32_t time = 0;
    for (std::int32_t i = 0; i < track.EventCount(); ++i) {
        const TMidiEvent* event = track.EventAt(i);
        require(event != nullptr, "EventAt inside the track gives an event");
        time += static_cast<std::uint32_t>(event->deltaTicks);
        require(event->time == static_cast<std::int32_t>(time), "time is the sum of the deltas");
        require(event->status == 0xFF || track.textOf(*event).empty(),
                "only a meta event has a text");
        require(event->status >= 0x80, "every event kept carries something");
        if (event->status > 0xF0 && event->status < 0xFF && event->status != 0xF7) {
            const int count = ringscribe::status::systemDataBytesOf(event->status);
            require((count > 0 || event->data1 == 0) && (count > 1 || event->data2 == 0),
                    "a system message keeps only the data bytes MIDI gives it");
        }
        const int kind = event->status & 0xF0;
        if (kind == 0x80) {
            require(!event->hasNoteLength(), "a note-off has no length");
        } else if (kind != 0x90) {
            require(!event->hasNoteLength() && !event->closesNote(), "only note events are paired");
        }
    }
    require(track.totalTicks() == static_cast<std::int32_t>(time), "totalTicks is the last time");
    require(track.EventAt(-1) == nullptr, "EventAt(-1) is null");
    require(track.EventAt(track.EventCount()) == nullptr, "EventAt(EventCount) is null");
}

// With a small allowance, inputs of a few kilobytes reach the error of a file too large to load:
// the load then ends in that error with no track kept, or as it ends with the standard one.
void checkSmallAllowance(std::span<const std::uint8_t> bytes, const SmfContents& contents,
                         const std::string& error) {
    const ringscribe::ScopedLoadAllowance small(
        {.perFileByte = 1, .beyondFile = 8 * 1024, .compareEvery = 256});
    SmfContents limited;
    std::string limitedError;
    try {
        ringscribe::decodeSmfBytes(bytes, limited);
    } catch (const vcl::EInOutError& failure) {
        limitedError = failure.message();
    }
    if (limitedError == ringscribe::tooLargeText) {
        require(limited.tracks.empty(), "a load too large keeps no track");
        return;
    }
    require(limitedError == error, "a load within its allowance fails as before");
    require(limited.tracks.size() == contents.tracks.size(),
            "a load within its allowance keeps the tracks it kept before");
    for (std::size_t t = 0; t < limited.tracks.size(); ++t) {
        require(limited.tracks[t]->EventCount() == contents.tracks[t]->EventCount(),
                "a load within its allowance keeps the events it kept before");
    }
}

bool isReaderError(const std::string& message) {
    return message == ringscribe::readBeyondEndText || message == ringscribe::notMidiFileText ||
           message == ringscribe::noTrackText;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    SmfContents contents;
    std::string error;
    try {
        ringscribe::decodeSmfBytes(bytes, contents);
    } catch (const vcl::EInOutError& failure) {
        // The tracks read before the error stay and are converted below.
        error = failure.message();
        require(isReaderError(error), "bytes fail only with the reader's errors");
    }
    const bool loaded = error.empty();
    for (const auto& track : contents.tracks) {
        checkTrack(*track);
    }
    if (loaded) {
        require(contents.numberOfTracks == static_cast<std::int32_t>(contents.tracks.size()),
                "numberOfTracks counts the track chunks");
        require(!contents.tracks.empty(), "a file read without error holds a track");
        require(contents.bpm > 0 && contents.microsPerTick > 0,
                "a loaded file leaves a positive tempo");
    }
    const std::uint32_t hash = ringscribe::fuzz::hashOf(bytes);
    ringscribe::fuzz::checkFilePath(bytes, hash, contents, error);
    // Another eighth of the inputs than the file path's.
    if (hash % 8 == 1) {
        checkSmallAllowance(bytes, contents, error);
    }
    ringscribe::fuzz::checkLists(contents, hash);
    return 0;
}
