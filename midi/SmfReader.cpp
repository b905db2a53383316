// Reading a Standard MIDI File into its contents: the chunk sequence, the header, the events
// of each track and the tempo.
#include "midi/SmfReader.h"

#include "midi/ChunkCursor.h"
#include "midi/ChunkSource.h"
#include "midi/LoadBudget.h"
#include "midi/StatusBytes.h"
#include "midi/Tempo.h"
#include "platform/vcl/Exceptions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <malloc.h>
#include <new>
#include <string_view>

namespace ringscribe {

namespace {

// The most events room is made for before a track is read: 320 MB of address space.
constexpr std::size_t maxReserved = std::size_t{1} << 24;

// The meta event that sets the tempo.
constexpr std::uint8_t setTempoType = 0x51;

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

// A meta event's text: its payload up to the first zero byte.
std::string_view payloadText(std::span<const std::uint8_t> payload) {
    if (payload.empty()) {
        return {};
    }
    const auto* zero =
        static_cast<const std::uint8_t*>(std::memchr(payload.data(), 0, payload.size()));
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(zero - payload.data()) : payload.size();
    return {reinterpret_cast<const char*>(payload.data()), length};
}

// What a track costs beyond its events, counted against the load's budget.
constexpr std::size_t trackCost = 64;

// One load: the contents being filled, what the file has shown so far and whether a Set
// Tempo event has taken effect yet.
class SmfDecoder {
public:
    SmfDecoder(SmfContents& contents, std::uint64_t fileSize)
        : contents_(contents), budget_(fileSize) {}

    void decodeChunks(ChunkSource& source);

private:
    void readChunks(ChunkSource& source);
    // What a load read to its end sets: the default tempo where the file set none, and the
    // number of tracks.
    void completeLoad();
    void DecodeHeader(std::span<const std::uint8_t> body);
    void DecodeTrack(std::span<const std::uint8_t> body);
    void decodeEvents(std::span<const std::uint8_t> body, TMidiTrack& fillTrack);
    void applyTempo(std::span<const std::uint8_t> payload, std::int32_t tick);

    SmfContents& contents_;
    LoadBudget budget_;
    bool headerSeen_ = false;
    bool trackSeen_ = false;
    bool tempoRead_ = false;
};

// A file is taken for a MIDI file once a chunk has the ID of a header or a track: before that,
// bytes that end too early are no MIDI file at all, and neither is a file of other chunks.
void SmfDecoder::decodeChunks(ChunkSource& source) {
    try {
        readChunks(source);
    } catch (const vcl::EInOutError& error) {
        if (!headerSeen_ && !trackSeen_ && error.message() == readBeyondEndText) {
            throw vcl::EInOutError(notMidiFileText);
        }
        const bool everyTrackRead =
            headerSeen_ && error.message() == readBeyondEndText && !contents_.tracks.empty() &&
            contents_.tracks.size() >= static_cast<std::size_t>(contents_.numberOfTracks);
        if (!everyTrackRead) {
            throw;
        }
        completeLoad();
        throw EDamagedEnd(error.message());
    }
    if (!trackSeen_) {
        throw vcl::EInOutError(headerSeen_ ? noTrackText : notMidiFileText);
    }
    completeLoad();
}

void SmfDecoder::completeLoad() {
    // A file that sets no tempo plays at the Standard MIDI File default, not at the tempo of
    // the file loaded before it. A division of 0 counts as 1 so the tick length stays finite.
    if (!tempoRead_) {
        contents_.bpm = static_cast<std::int32_t>(
            tempo::truncatedBeatsPerMinute(tempo::defaultMicrosPerQuarter));
        contents_.microsPerTick = static_cast<double>(tempo::defaultMicrosPerQuarter) /
                                  std::max<std::int32_t>(contents_.ticksPerQuarter, 1);
    }
    contents_.numberOfTracks = static_cast<std::int32_t>(contents_.tracks.size());
}

// Chunks are read to the end of the file whatever the header's track count says; a chunk with
// an unknown ID is skipped. A length larger than the rest of the file fails before anything
// is allocated for it.
void SmfDecoder::readChunks(ChunkSource& source) {
    ChunkSource::Prefix prefix{};
    while (source.nextPrefix(prefix)) {
        const std::uint32_t chunkSize = bigEndian32(prefix.data() + 4);
        const bool isHeader = std::memcmp(prefix.data(), "MThd", 4) == 0;
        const bool isTrack = std::memcmp(prefix.data(), "MTrk", 4) == 0;
        headerSeen_ = headerSeen_ || isHeader;
        trackSeen_ = trackSeen_ || isTrack;
        if (chunkSize > source.remaining()) {
            throw vcl::EInOutError(readBeyondEndText);
        }
        if (isHeader) {
            DecodeHeader(source.body(chunkSize));
        } else if (isTrack) {
            // A body larger than the read window takes a buffer of its own.
            budget_.charge(trackCost + chunkSize);
            DecodeTrack(source.body(chunkSize));
        } else {
            source.skip(chunkSize);
        }
    }
}

// Header body: format word (its high byte ignored), track count, division. A body shorter
// than 6 bytes reads 0 for the missing bytes.
void SmfDecoder::DecodeHeader(std::span<const std::uint8_t> body) {
    std::array<std::uint8_t, 6> header{};
    std::copy_n(body.begin(), std::min(body.size(), header.size()), header.begin());
    switch (header[1]) {
    case 0:
        contents_.format = TFileFormat::single;
        break;
    case 1:
        contents_.format = TFileFormat::multi_synch;
        break;
    case 2:
        contents_.format = TFileFormat::multi_asynch;
        break;
    default:
        break;
    }
    contents_.numberOfTracks = header[2] << 8 | header[3];
    contents_.ticksPerQuarter = header[4] << 8 | header[5];
}

// The track is kept even when the chunk holds no event.
void SmfDecoder::DecodeTrack(std::span<const std::uint8_t> body) {
    contents_.tracks.push_back(std::make_unique<TMidiTrack>());
    TMidiTrack& fillTrack = *contents_.tracks.back();
    // Room for one event per 3 bytes in one block: a note event takes 3 bytes with running
    // status and 4 without, so a melody fits. A track of denser events, or of more than 16
    // million, grows in further blocks; room left unused is never touched and costs no memory.
    fillTrack.reserveEvents(static_cast<std::int32_t>(std::min(body.size() / 3, maxReserved)));
    decodeEvents(body, fillTrack);
    fillTrack.releasePairingIndex();
}

// Track body: events, each a delta time and the event's bytes. An event that would run past
// the end of the chunk is dropped with the rest of the chunk; the load goes on. A system
// message (F1 to FE) is kept with its data bytes, as MIDI counts them, for an external port
// to receive. An event that carries nothing (no status byte yet in the chunk, or data bytes
// under the running status of a system message, which MIDI gives none) gets no record: a byte
// of such events would otherwise take twenty. Its delta time carries to the next event, so
// every time stays.
void SmfDecoder::decodeEvents(std::span<const std::uint8_t> body, TMidiTrack& fillTrack) {
    ChunkCursor cursor(body);
    // Running status: the last status byte read, meta and system exclusive included, so a
    // data byte right after a meta event starts another meta event.
    std::uint8_t runningStatus = 0;
    // The delta times of the events passed over since the last record, wrapping at 32 bits
    // as the times do.
    std::uint32_t carried = 0;
    // A single byte left over at the end of a chunk is ignored.
    while (cursor.remaining() >= 2) {
        std::uint32_t delta = 0;
        if (!cursor.varQuantity(delta) || cursor.remaining() == 0) {
            return;
        }
        const bool statusRead = status::isStatus(cursor.peek());
        if (statusRead) {
            cursor.byte(runningStatus);
        }
        std::uint8_t data1 = 0;
        std::uint8_t data2 = 0;
        std::string_view text;
        std::span<const std::uint8_t> taken;
        bool setsTempo = false;

        if (status::isChannelMessage(runningStatus)) {
            const int count = status::dataBytesOf(runningStatus);
            if (!cursor.take(static_cast<std::uint32_t>(count), taken)) {
                return;
            }
            // A byte of a broken file with its top bit set still counts as data: its 7 bits.
            data1 = taken[0] & status::highestDataValue;
            if (count == 2) {
                data2 = taken[1] & status::highestDataValue;
            }
        } else if (runningStatus == status::meta) {
            std::uint32_t count = 0;
            if (!cursor.byte(data1) || !cursor.varQuantity(count) || !cursor.take(count, taken)) {
                return;
            }
            text = payloadText(taken);
            setsTempo = data1 == setTempoType;
        } else if (status::isSystemExclusive(runningStatus)) {
            std::uint32_t count = 0;
            if (!cursor.varQuantity(count) || !cursor.take(count, taken)) {
                return;
            }
        } else if (statusRead && status::isSystemMessage(runningStatus)) {
            const int count = status::systemDataBytesOf(runningStatus);
            if (!cursor.take(static_cast<std::uint32_t>(count), taken)) {
                return;
            }
            data1 = count > 0 ? taken[0] & status::highestDataValue : 0;
            data2 = count > 1 ? taken[1] & status::highestDataValue : 0;
        } else {
            carried += delta;
            continue;
        }
        budget_.charge(sizeof(TMidiEvent) + text.size());
        fillTrack.AddEvent(runningStatus, data1, data2, static_cast<std::int32_t>(carried + delta),
                           text);
        carried = 0;
        if (setsTempo) {
            applyTempo(taken, fillTrack.totalTicks());
        }
    }
}

// Set Tempo: three bytes of microseconds per quarter note. Each one is kept with its tick for
// playback; Bpm and the tick length are those of the last one read in the file. One that would
// divide by zero changes nothing.
void SmfDecoder::applyTempo(std::span<const std::uint8_t> payload, std::int32_t tick) {
    if (payload.size() < 3 || contents_.ticksPerQuarter == 0) {
        return;
    }
    const std::int32_t microsPerQuarter = payload[0] << 16 | payload[1] << 8 | payload[2];
    if (microsPerQuarter == 0) {
        return;
    }
    contents_.bpm = static_cast<std::int32_t>(tempo::truncatedBeatsPerMinute(microsPerQuarter));
    contents_.microsPerTick = static_cast<double>(microsPerQuarter) / contents_.ticksPerQuarter;
    contents_.tempoChanges.push_back({tick, contents_.microsPerTick});
    tempoRead_ = true;
}

} // namespace

namespace {

void giveBack(SmfContents& contents) {
    contents.tracks.clear();
    contents.tracks.shrink_to_fit();
    ::malloc_trim(0);
}

// A load too large for its budget or for the system gives back all it took: the tracks read
// before, and the free memory they leave, so that the window does not keep it resident.
void decode(ChunkSource& source, SmfContents& contents) {
    try {
        SmfDecoder(contents, source.remaining()).decodeChunks(source);
    } catch (const ETooLargeToLoad&) {
        giveBack(contents);
        throw;
    } catch (const std::bad_alloc&) {
        giveBack(contents);
        throw ETooLargeToLoad();
    }
}

} // namespace

void readSmfFile(const std::string& path, SmfContents& contents) {
    contents.tracks.clear();
    contents.tempoChanges.clear();
    FileChunks source(path);
    decode(source, contents);
}

void decodeSmfBytes(std::span<const std::uint8_t> bytes, SmfContents& contents) {
    contents.tracks.clear();
    contents.tempoChanges.clear();
    ByteChunks source(bytes);
    decode(source, contents);
}

TempoMap playbackTempo(const SmfContents& song) {
    const double initial = song.tempoChanges.empty()
                               ? song.microsPerTick
                               : static_cast<double>(tempo::defaultMicrosPerQuarter) /
                                     std::max<std::int32_t>(song.ticksPerQuarter, 1);
    return TempoMap(initial, song.tempoChanges);
}

} // namespace ringscribe
