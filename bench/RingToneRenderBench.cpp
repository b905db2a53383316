// The time to render a 30-second audio ring tone of the largest of the shared game songs, every
// part sounding, into an OGG Vorbis file (rendering, fade, normalisation, encoding and saving),
// and the rendering's share of it.

#include "midi/SoundScore.h"
#include "platform/audio/AudioRendering.h"
#include "tests/TempFolder.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <optional>

namespace ringscribe {
namespace {

constexpr double ringToneSeconds = 30.0;

// The largest MIDI file of the game songs; empty when they are not there.
std::string largestGameSong() {
    std::filesystem::path largest;
    std::uintmax_t largestSize = 0;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(RINGSCRIBE_SHARED_DATA "/game-songs", error)) {
        if (entry.path().extension() == ".mid" && entry.file_size() > largestSize) {
            largest = entry.path();
            largestSize = entry.file_size();
        }
    }
    return largest.string();
}

// The first 30 seconds of the largest game song, at the tempo it plays at; nothing, the
// benchmark skipped, without the songs.
std::optional<SoundScore> thirtySeconds(benchmark::State& state, std::string& label) {
    const std::string path = largestGameSong();
    if (path.empty()) {
        state.SkipWithError("the shared game songs are not at " RINGSCRIBE_SHARED_DATA);
        return std::nullopt;
    }
    SmfContents song;
    readSmfFile(path, song);
    const double end = playbackTempo(song).advance(0.0, ringToneSeconds * 1e6);
    SoundScore score = songScore(song, {0, static_cast<std::int64_t>(end)});
    label = std::filesystem::path(path).filename().string() + ", " +
            std::to_string(score.messages.size()) + " messages, " +
            std::to_string(score.lengthMicros / 1000) + " ms and the fade";
    return score;
}

// What the user waits for: the file written.
void BM_RenderThirtySecondRingTone(benchmark::State& state) {
    std::string label;
    const std::optional<SoundScore> score = thirtySeconds(state, label);
    if (!score) {
        return;
    }
    const test::TempFolder folder;
    for (auto _ : state) {
        audio::renderAudioFile(folder.filePath("ring.ogg"), *score);
    }
    state.SetLabel(label);
}
BENCHMARK(BM_RenderThirtySecondRingTone)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The synthesizer's share of it: the sound in memory, faded and normalised.
void BM_RenderThirtySecondsInMemory(benchmark::State& state) {
    std::string label;
    const std::optional<SoundScore> score = thirtySeconds(state, label);
    if (!score) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(audio::renderScore(*score));
    }
    state.SetLabel(label);
}
BENCHMARK(BM_RenderThirtySecondsInMemory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace
} // namespace ringscribe
