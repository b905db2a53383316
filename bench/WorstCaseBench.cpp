// Loading time of crafted worst-case files next to a normal file of the same size: a reader
// that pairs notes by scanning back, or that pays much for each chunk, falls behind the normal
// file and grows faster than the size. Sizes from 256 KB to 16 MB show whether the bytes per
// second stay the same.

#include "bench/GeneratedMelody.h"
#include "midi/MidiFile.h"
#include "tests/midi/SmfBuilder.h"

#include <benchmark/benchmark.h>
#include <random>

namespace ringscribe {
namespace {

using test::Bytes;
using test::SmfBuilder;
using test::TrackBody;
using test::vlq;

// Appends a meta text event that brings the track body to exactly `size` bytes (at least 4
// bytes must be missing).
void padTo(TrackBody& track, std::size_t size) {
    const std::size_t missing = size - track.bytes().size();
    // Delta time, FF 01, the count, the payload.
    std::size_t payload = missing - 4;
    while (3 + vlq(static_cast<std::uint32_t>(payload)).size() + payload > missing) {
        --payload;
    }
    track.text(0, 1, std::string(payload, 'x'));
}

// Track chunks whose bodies bring the whole file to `size` bytes, after a 14-byte header.
Bytes oneTrackFile(TrackBody track, std::size_t size) {
    padTo(track, size - 14 - 8);
    return SmfBuilder().header(0, 1, 480).track(track).bytes();
}

// A melody as files hold them: notes and chords on a few channels, note-offs as velocity-0
// note-ons under running status, each closing a note.
Bytes normalFile(std::size_t size) {
    std::mt19937 random(11);
    TrackBody melody;
    melody.tempo(0, 500000);
    // Room for the padding text event and the 22 bytes of header and chunk prefix.
    bench::appendMelody(melody, random, size - 22 - 64);
    return oneTrackFile(melody, size);
}

// One note-on, then note-offs under running status that match nothing: three bytes each, so
// about 350 000 of them in a megabyte. A backward scan for the note-on would walk the whole
// track for each of them.
Bytes unmatchedNoteOffsFile(std::size_t size) {
    TrackBody track;
    track.noteOn(0, 0, 60);
    track.noteOff(1, 0, 61);
    int key = 62;
    while (track.bytes().size() + 3 + 64 < size - 22) {
        track.delta(1).raw({static_cast<std::uint8_t>(key), 0x40});
        key = key == 127 ? 0 : key == 59 ? 61 : key + 1;
    }
    return oneTrackFile(track, size);
}

// Track chunks of one note-off each, twelve bytes with their prefix: about 87 000 tracks in a
// megabyte.
Bytes manySmallChunksFile(std::size_t size) {
    SmfBuilder file;
    file.header(1, 0xFFFF, 480);
    const TrackBody noteOff = TrackBody().noteOff(0, 0, 60);
    while (file.bytes().size() + 12 + 64 <= size) {
        file.track(noteOff);
    }
    TrackBody last;
    padTo(last, size - file.bytes().size() - 8);
    return file.track(last).bytes();
}

template <Bytes (*makeFile)(std::size_t)> void BM_Load(benchmark::State& state) {
    const Bytes bytes = makeFile(static_cast<std::size_t>(state.range(0)));
    if (bytes.size() != static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("the generated file has the wrong size");
        return;
    }
    TMidiFile midiFile(nullptr);
    for (auto _ : state) {
        midiFile.LoadFromBytes(bytes);
    }
    std::int64_t events = 0;
    for (std::int32_t i = 0; i < midiFile.NumberOfTracks(); ++i) {
        events += midiFile.TrackAt(i).EventCount();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    state.counters["tracks"] = midiFile.NumberOfTracks();
    state.counters["events"] = static_cast<double>(events);
}

void sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20)->Arg(16 << 20)->Unit(
        benchmark::kMillisecond);
}

BENCHMARK(BM_Load<normalFile>)->Name("BM_LoadNormalFile")->Apply(sizes);
BENCHMARK(BM_Load<unmatchedNoteOffsFile>)->Name("BM_LoadUnmatchedNoteOffs")->Apply(sizes);
BENCHMARK(BM_Load<manySmallChunksFile>)->Name("BM_LoadManySmallChunks")->Apply(sizes);

} // namespace
} // namespace ringscribe
