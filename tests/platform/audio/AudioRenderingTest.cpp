// Audio ring tones rendered through FluidSynth into real files of every kind, measured with sox:
// their length, their peak and where their notes start; cancelling, and the kinds refused.
#include "platform/audio/AudioRendering.h"

#include "tests/TempFolder.h"
#include "tests/platform/audio/SoxMeasures.h"

#include <cmath>
#include <gtest/gtest.h>

namespace ringscribe {
namespace {

using test::TempFolder;

// Four square-lead notes of 250 ms with silence between, the score lasting 2.4 s.
constexpr std::array<std::int64_t, 4> noteStarts{300000, 800000, 1300000, 1900000};

SoundScore squareNotes() {
    SoundScore score;
    score.messages.push_back({0, 0xC0, 80, 0});
    for (const std::int64_t start : noteStarts) {
        score.messages.push_back({start, 0x90, 72, 100});
        score.messages.push_back({start + 250000, 0x80, 72, 0});
    }
    score.lengthMicros = 2400000;
    return score;
}

// How far a kind of file may stray: lossy encoders move peaks and pad their frames.
struct KindCase {
    std::string extension;
    double peakTolerance;
    double lengthTolerance;
};

class AudioFileKinds : public testing::TestWithParam<KindCase> {};

TEST_P(AudioFileKinds, LastTheScoreAndTheFadeAtTheNormalisedPeakWithTheNotesInPlace) {
    const TempFolder folder;
    const std::string path = folder.filePath("tone." + GetParam().extension);
    audio::renderAudioFile(path, squareNotes());
    EXPECT_NEAR(test::soxLength(path), 2.4 + 2.0, GetParam().lengthTolerance);
    // A lossy encoder's ripple on a square wave overshoots the rendered peak (by 0.6 dB in
    // Vorbis): the decibel below full scale keeps it from clipping.
    const double peak = test::soxPeakDecibels(path);
    EXPECT_NEAR(peak, audio::peakDecibels, GetParam().peakTolerance);
    EXPECT_LT(peak, 0.0);
    const std::vector<double> found = test::onsets(test::soxSamples(path));
    ASSERT_EQ(found.size(), noteStarts.size());
    // MP3's decoders begin with the encoder's delay: the notes keep their spacing.
    const double shift = GetParam().extension == "mp3" ? found[0] - 0.3 : 0.0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i] - shift, static_cast<double>(noteStarts[i]) / 1e6, 0.006) << i;
    }
    EXPECT_EQ(folder.entries(), std::set<std::string>{"tone." + GetParam().extension});
}

std::vector<KindCase> writableKinds() {
    std::vector<KindCase> kinds;
    for (const audio::AudioFileType& type : audio::writableAudioFileTypes()) {
        const bool lossless = type.extension == "wav" || type.extension == "flac";
        const bool mp3 = type.extension == "mp3";
        kinds.push_back({type.extension, lossless ? 0.01 : 0.9, mp3 ? 0.06 : 0.0005});
    }
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(Writable, AudioFileKinds, testing::ValuesIn(writableKinds()),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             return info.param.extension;
                         });

TEST(AudioFileKinds, OggWavAndFlacAreAlwaysWritten) {
    std::vector<std::string> extensions;
    for (const audio::AudioFileType& type : audio::writableAudioFileTypes()) {
        extensions.push_back(type.extension);
    }
    extensions.resize(std::min<std::size_t>(extensions.size(), 3));
    EXPECT_EQ(extensions, (std::vector<std::string>{"ogg", "wav", "flac"}));
}

// An organ note held through the end: full until the fade, then falling to silence.
TEST(AudioRendering, FadesOutOverTheLastTwoSeconds) {
    SoundScore score;
    score.messages = {{0, 0xC0, 19, 0}, {0, 0x90, 60, 100}};
    score.lengthMicros = 1000000;
    const std::vector<float> samples = audio::renderScore(score);
    ASSERT_EQ(samples.size(), 2U * 3 * 44100);
    const auto level = [&samples](double from, double to) {
        double sum = 0.0;
        const auto first = static_cast<std::size_t>(from * 44100) * 2;
        const auto last = static_cast<std::size_t>(to * 44100) * 2;
        for (std::size_t i = first; i < last; ++i) {
            sum += double{samples[i]} * samples[i];
        }
        return std::sqrt(sum / static_cast<double>(last - first));
    };
    float peak = 0.0F;
    for (const float sample : samples) {
        peak = std::max(peak, std::abs(sample));
    }
    EXPECT_NEAR(20 * std::log10(peak), audio::peakDecibels, 0.001);
    const double held = level(0.5, 1.0);
    EXPECT_NEAR(level(1.0, 1.1), held, held * 0.15);
    EXPECT_LT(level(1.9, 2.1), held * 0.75);
    EXPECT_LT(level(2.6, 2.8), held * 0.1);
    EXPECT_LT(std::abs(samples.back()), 1e-4);
}

// Where nothing plays, the synthesizer's faint traces are not raised to the peak.
TEST(AudioRendering, SilenceStaysSilent) {
    SoundScore score;
    score.messages = {{0, 0xC0, 19, 0}};
    score.lengthMicros = 100000;
    for (const float sample : audio::renderScore(score)) {
        ASSERT_LT(std::abs(sample), 1e-4F);
    }
}

// Cancelled half way, the rendering leaves the folder as it was: an existing file untouched,
// no temporary file.
TEST(AudioRendering, CancelLeavesNoFileBehind) {
    const TempFolder folder;
    const std::string path = folder.writeFile("tone.wav", "the tone before");
    std::vector<double> told;
    audio::RenderOptions options;
    options.progress = [&told](double done) {
        told.push_back(done);
        return done < 0.5;
    };
    EXPECT_THROW(audio::renderAudioFile(path, squareNotes(), options), audio::ERenderCancelled);
    EXPECT_EQ(folder.entries(), std::set<std::string>{"tone.wav"});
    EXPECT_EQ(test::readFile(path), "the tone before");
    ASSERT_GT(told.size(), 10U);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GE(told.back(), 0.5);
    EXPECT_LT(told.back(), 0.6);

    told.clear();
    options.progress = [&told](double done) {
        told.push_back(done);
        return true;
    };
    audio::renderAudioFile(path, squareNotes(), options);
    EXPECT_DOUBLE_EQ(told.back(), 1.0);
    EXPECT_EQ(folder.entries(), std::set<std::string>{"tone.wav"});
}

TEST(AudioRendering, RefusesWhatCannotBeWritten) {
    const TempFolder folder;
    bool rendered = false;
    audio::RenderOptions options;
    options.progress = [&rendered](double) { return rendered = true; };
    for (const std::string name : {"tone.aiff", "tone", "tone.ogg/x", "ogg"}) {
        try {
            audio::renderAudioFile(folder.filePath(name), squareNotes(), options);
            ADD_FAILURE() << name << " was written";
        } catch (const audio::EAudioError& error) {
            EXPECT_EQ(error.message().rfind("An audio ring tone is written as OGG Vorbis (.ogg), "
                                            "WAV (.wav), FLAC (.flac)",
                                            0),
                      0U)
                << error.message();
        }
    }
    EXPECT_FALSE(rendered);
    EXPECT_TRUE(folder.entries().empty());

    options.soundfonts = {folder.filePath("missing.sf2"), "/etc/passwd"};
    EXPECT_THROW(
        {
            try {
                audio::renderAudioFile(folder.filePath("tone.wav"), squareNotes(), options);
            } catch (const audio::EAudioError& error) {
                EXPECT_EQ(error.message(), winmm::noSoundfontText);
                throw;
            }
        },
        audio::EAudioError);
    EXPECT_TRUE(folder.entries().empty());
}

} // namespace
} // namespace ringscribe
