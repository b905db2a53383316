// Speed of reading a MIDI file into tracks and converting its melody into the note list.

#include "bench/GeneratedMelody.h"
#include "midi/MidiFile.h"
#include "notelist/NoteGrid.h"
#include "notelist/NoteList.h"
#include "tests/midi/SmfBuilder.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <random>
#include <unistd.h>

namespace ringscribe {
namespace {

using test::Bytes;
using test::SmfBuilder;
using test::TrackBody;

// A two-track file of at least `minBytes`: a tempo track, then a melody track of notes and
// chords on a few channels, note-offs as velocity-0 note-ons under running status.
Bytes melodyFile(std::size_t minBytes) {
    std::mt19937 random(7);
    TrackBody melody;
    melody.text(0, 3, "Generated melody");
    bench::appendMelody(melody, random, minBytes);
    return SmfBuilder()
        .header(1, 2, 480)
        .track(TrackBody().tempo(0, 500000).endOfTrack())
        .track(melody.endOfTrack())
        .bytes();
}

// A track of one note-on followed by `count` note-offs that match nothing: the worst case of
// a pairing that scans back through the track.
Bytes unmatchedNoteOffs(int count) {
    TrackBody track;
    track.noteOn(0, 0, 60);
    for (int i = 0; i < count; ++i) {
        track.noteOff(1, static_cast<int>(i % 16), i % 16 == 0 ? 61 : 60);
    }
    return SmfBuilder().header(0, 1, 96).track(track).bytes();
}

std::int64_t eventCount(const TMidiFile& midiFile) {
    std::int64_t events = 0;
    for (std::int32_t i = 0; i < midiFile.NumberOfTracks(); ++i) {
        events += midiFile.TrackAt(i).EventCount();
    }
    return events;
}

void reportRates(benchmark::State& state, const TMidiFile& midiFile, std::size_t bytes) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["events"] = static_cast<double>(eventCount(midiFile));
    state.counters["events_per_second"] = benchmark::Counter(
        static_cast<double>(eventCount(midiFile)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodeOneMegabyte(benchmark::State& state) {
    const Bytes bytes = melodyFile(1 << 20);
    TMidiFile midiFile(nullptr);
    for (auto _ : state) {
        midiFile.LoadFromBytes(bytes);
    }
    reportRates(state, midiFile, bytes.size());
}
BENCHMARK(BM_DecodeOneMegabyte)->Unit(benchmark::kMillisecond);

// From the file on disk to the note list, as the Open command does it.
void BM_LoadAndConvertOneMegabyte(benchmark::State& state) {
    const Bytes bytes = melodyFile(1 << 20);
    char path[] = "/tmp/ringscribe-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        state.SkipWithError("cannot write the generated file");
        return;
    }
    ::close(fd);
    TMidiFile midiFile(nullptr);
    midiFile.setFilename(path);
    vcl::TStringGrid grid;
    prepareNoteGrid(grid);
    for (auto _ : state) {
        midiFile.LoadFile();
        const NoteList list = listNotes(midiFile.TrackAt(1), SongTiming(midiFile.TicksPerQuarter()),
                                        ListLengths::standard);
        ClearGrid(grid);
        writeNoteRows(grid, list);
    }
    ::unlink(path);
    reportRates(state, midiFile, bytes.size());
}
BENCHMARK(BM_LoadAndConvertOneMegabyte)->Unit(benchmark::kMillisecond);

void BM_UnmatchedNoteOffs(benchmark::State& state) {
    const Bytes bytes = unmatchedNoteOffs(static_cast<int>(state.range(0)));
    TMidiFile midiFile(nullptr);
    for (auto _ : state) {
        midiFile.LoadFromBytes(bytes);
    }
    reportRates(state, midiFile, bytes.size());
}
BENCHMARK(BM_UnmatchedNoteOffs)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ringscribe

BENCHMARK_MAIN();
