// Tests of the melody suggestion: its measures, and what it suggests in built arrangements.
#include "notelist/MelodySuggestion.h"

#include "tests/notelist/Arrangement.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <numeric>
#include <sstream>

namespace ringscribe {
namespace {

using test::LoadedFile;
using test::SmfBuilder;
using test::SongNote;
using test::TrackBody;
using test::trackOf;
using test::Voice;

// Ticks per quarter note of every song here; a bar of four quarters is 384 ticks.
constexpr std::int32_t quarter = 96;
constexpr std::int32_t bar = 4 * quarter;
constexpr int bars = 8;

struct MeasuresCase : test::NamedCase {
    std::vector<SongNote> notes;
    std::int32_t noteCount;
    double medianKey;
    double voices;
    int distinctKeys;
    double commonKeyShare;
    double stepShare;
};

class MeasuresTest : public testing::TestWithParam<MeasuresCase> {};

TEST_P(MeasuresTest, OfTheListedNotes) {
    // Channel 2 plays along in the same track and must not count.
    const LoadedFile song(
        SmfBuilder()
            .header(0, 1, quarter)
            .track(trackOf("", {{1, GetParam().notes}, {2, {{0, 4 * bar, 20}, {0, 4 * bar, 24}}}}))
            .bytes());
    const MelodyMeasures measures = measureMelody(*song.tracks()[0], 1);
    EXPECT_EQ(measures.noteCount, GetParam().noteCount);
    EXPECT_DOUBLE_EQ(measures.medianKey, GetParam().medianKey);
    EXPECT_FLOAT_EQ(measures.voices, GetParam().voices);
    EXPECT_EQ(measures.distinctKeys, GetParam().distinctKeys);
    EXPECT_DOUBLE_EQ(measures.commonKeyShare, GetParam().commonKeyShare);
    EXPECT_DOUBLE_EQ(measures.stepShare, GetParam().stepShare);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeasuresTest,
    testing::Values(
        // Moves of 7 and 3 semitones: neither a step.
        MeasuresCase{"SingleLine",
                     {{0, 96, 60}, {96, 48, 67}, {144, 48, 64}},
                     3,
                     64.0,
                     1.0,
                     3,
                     1.0 / 3.0,
                     0.0},
        MeasuresCase{"RestsDoNotThinTheVoices",
                     {{0, 48, 60}, {192, 48, 62}, {960, 48, 61}},
                     3,
                     61.0,
                     1.0,
                     3,
                     1.0 / 3.0,
                     1.0},
        // Each note held 6 ticks into the next: 4 x 96 ticks sounding over 0 to 366.
        MeasuresCase{"LegatoOverlapAddsLittle",
                     {{0, 96, 60}, {90, 96, 62}, {180, 96, 64}, {270, 96, 65}},
                     4,
                     63.0,
                     384.0 / 366.0,
                     4,
                     0.25,
                     1.0},
        // The line is the top of each chord: 67, 67, a repeat.
        MeasuresCase{"BlockChordsOfThree",
                     {{0, 192, 60},
                      {0, 192, 64},
                      {0, 192, 67},
                      {192, 192, 59},
                      {192, 192, 62},
                      {192, 192, 67}},
                     6,
                     67.0,
                     3.0,
                     5,
                     2.0 / 6.0,
                     0.0},
        // A note held under a line of four: 384 + 4 x 96 ticks over 384. The line starts on
        // the higher of the two notes at tick 0, so its median is that of 72, 74, 76, 77.
        MeasuresCase{"HeldNoteUnderALine",
                     {{0, 384, 48}, {0, 96, 72}, {96, 96, 74}, {192, 96, 76}, {288, 96, 77}},
                     5,
                     75.0,
                     2.0,
                     5,
                     0.2,
                     1.0},
        MeasuresCase{"EvenCountIsHalfwayBetweenTheMiddleKeys",
                     {{0, 10, 70}, {10, 10, 60}, {20, 10, 65}, {30, 10, 62}},
                     4,
                     63.5,
                     1.0,
                     4,
                     0.25,
                     0.0},
        MeasuresCase{"OneKeyRepeated",
                     {{0, 24, 72}, {24, 24, 72}, {48, 24, 72}, {72, 24, 72}},
                     4,
                     72.0,
                     1.0,
                     1,
                     1.0,
                     0.0},
        // A tune stored twice in unison on one channel is one line: each key and start once.
        MeasuresCase{
            "UnisonStoredTwiceIsOneLine",
            {{0, 96, 60}, {0, 96, 60}, {96, 96, 62}, {96, 96, 62}, {192, 96, 64}, {192, 96, 64}},
            3,
            62.0,
            1.0,
            3,
            1.0 / 3.0,
            1.0},
        MeasuresCase{"NoNotes", {}, 0, 0.0, 1.0, 0, 0.0, 0.0}),
    test::CaseName());

// The instruments of the arrangements, each eight bars long.
enum class Role { Tune, SlowTune, Bass, BusyBass, Chords, Pad, Drums, CounterMelody, Descant };

std::vector<SongNote> notesOf(Role role) {
    std::vector<SongNote> notes;
    const auto repeat = [&](std::initializer_list<std::int32_t> lengths,
                            std::initializer_list<int> keys, int overlap = 0) {
        std::size_t next = 0;
        const std::vector<int> cycle(keys);
        for (int b = 0; b < bars; ++b) {
            std::int32_t at = b * bar;
            for (const std::int32_t length : lengths) {
                notes.push_back({at, length + overlap, cycle[next++ % cycle.size()]});
                at += length;
            }
        }
    };
    const auto chords = [&](std::int32_t length, std::vector<std::vector<int>> progression) {
        for (std::int32_t at = 0, chord = 0; at < bars * bar; at += length, ++chord) {
            for (const int key :
                 progression[static_cast<std::size_t>(chord) % progression.size()]) {
                notes.push_back({at, length, key});
            }
        }
    };
    switch (role) {
    case Role::Tune: // five notes a bar, each held a little into the next, as players do
        repeat({96, 48, 48, 96, 96}, {72, 74, 76, 77, 79, 81, 79, 77, 76, 74, 72, 71}, 6);
        break;
    case Role::SlowTune: // two half notes a bar
        repeat({192, 192}, {76, 79, 81, 79, 77, 76, 74, 72});
        break;
    case Role::Bass: // detached quarter notes on the root
        repeat({96, 96, 96, 96}, {36, 36, 36, 36, 43, 43, 43, 43, 41, 41, 41, 41, 38, 38, 38, 38},
               -6);
        break;
    case Role::BusyBass: // eighth notes, root and octave
        repeat({48, 48, 48, 48, 48, 48, 48, 48}, {36, 48, 36, 48, 43, 55, 43, 55});
        break;
    case Role::Chords: // block chords of three, two a bar
        chords(2 * quarter, {{60, 64, 67}, {59, 62, 67}, {60, 65, 69}, {59, 62, 65}});
        break;
    case Role::Pad: // chords of four held a bar each, above the tune
        chords(bar, {{79, 84, 88, 91}, {79, 83, 86, 91}});
        break;
    case Role::Drums: // kick and snare on the beats, closed hi-hat on every eighth, all short
        for (std::int32_t at = 0; at < bars * bar; at += quarter / 2) {
            notes.push_back({at, 12, 42});
            if (at % quarter == 0) {
                notes.push_back({at, 12, at % (2 * quarter) == 0 ? 36 : 38});
            }
        }
        break;
    case Role::CounterMelody: // half notes below the tune
        repeat({192, 192}, {64, 65, 67, 69, 67, 65});
        break;
    case Role::Descant: // a whole note a bar, above the tune
        repeat({384}, {84, 86, 88, 91});
        break;
    }
    return notes;
}

const char* nameOf(Role role) {
    switch (role) {
    case Role::Tune:
        return "Tune";
    case Role::SlowTune:
        return "Slow tune";
    case Role::Bass:
        return "Bass";
    case Role::BusyBass:
        return "Busy bass";
    case Role::Chords:
        return "Chords";
    case Role::Pad:
        return "Pad";
    case Role::Drums:
        return "Drums";
    case Role::CounterMelody:
        return "Counter-melody";
    case Role::Descant:
        return "Descant";
    }
    return "";
}

// A role played on a channel, 1 to 16.
struct Placed {
    Role role;
    int channel;
};

struct ArrangementCase : test::NamedCase {
    std::uint16_t format;
    // The tracks in file order; an empty one is a tempo track. Format 0 has just one.
    std::vector<std::vector<Placed>> tracks;
    std::optional<Role> melody; // the role to suggest
};

SmfBuilder songOf(const ArrangementCase& arrangement) {
    SmfBuilder file;
    file.header(arrangement.format, static_cast<std::uint16_t>(arrangement.tracks.size()), quarter);
    for (const auto& placed : arrangement.tracks) {
        if (placed.empty()) {
            file.track(test::tempoTrack());
            continue;
        }
        std::vector<Voice> voices;
        std::string name;
        for (const auto& [role, channel] : placed) {
            voices.push_back({channel, notesOf(role)});
            name += (name.empty() ? "" : " and ") + std::string(nameOf(role));
        }
        file.track(trackOf(name, voices));
    }
    return file;
}

// Each part with its measures and score, for failure messages.
std::string describe(TrackList tracks, const std::vector<Part>& parts) {
    std::ostringstream text;
    const MelodyScores scores = scoreMelodyParts(tracks, parts);
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const Part& part = parts[index];
        const auto measures =
            measureMelody(*tracks[static_cast<std::size_t>(part.id.track)], *part.id.channel);
        text << "\n  track " << part.id.track << " channel " << *part.id.channel << " \""
             << part.trackName << "\": " << measures.noteCount << " notes, median "
             << measures.medianKey << ", voices " << measures.voices << ", score "
             << scores.scores[index];
    }
    return text.str();
}

class ArrangementTest : public testing::TestWithParam<ArrangementCase> {};

TEST_P(ArrangementTest, SuggestsTheTune) {
    const ArrangementCase& arrangement = GetParam();
    const LoadedFile song(songOf(arrangement).bytes());
    const auto parts = listParts(song.tracks());
    const auto suggested = suggestMelody(song.tracks(), parts);
    SCOPED_TRACE(describe(song.tracks(), parts));
    if (!arrangement.melody) {
        EXPECT_FALSE(suggested.has_value());
        return;
    }
    ASSERT_TRUE(suggested.has_value());
    std::optional<std::pair<std::int32_t, int>> expected;
    for (std::size_t track = 0; track < arrangement.tracks.size(); ++track) {
        for (const auto& [role, channel] : arrangement.tracks[track]) {
            if (role == *arrangement.melody) {
                expected = {static_cast<std::int32_t>(track), channel};
            }
        }
    }
    ASSERT_TRUE(expected.has_value());
    const Part& part = parts[*suggested];
    EXPECT_EQ(std::pair(part.id.track, *part.id.channel), *expected);
}

using enum Role;

INSTANTIATE_TEST_SUITE_P(
    Songs, ArrangementTest,
    testing::Values(
        ArrangementCase{"PopSongFormat1",
                        1,
                        {{},
                         {{Tune, 1}},
                         {{Bass, 2}},
                         {{Chords, 3}},
                         {{Drums, 10}},
                         {{Pad, 4}},
                         {{CounterMelody, 5}}},
                        Tune},
        ArrangementCase{"TuneInTheLastTrack",
                        1,
                        {{{Drums, 10}},
                         {{Pad, 4}},
                         {{CounterMelody, 5}},
                         {{Chords, 3}},
                         {{Bass, 2}},
                         {{Tune, 1}}},
                        Tune},
        ArrangementCase{"TracksOfSeveralChannels",
                        1,
                        {{{Bass, 2}, {Chords, 3}}, {{Drums, 10}, {Tune, 1}, {Pad, 4}}},
                        Tune},
        ArrangementCase{
            "Format0EveryInstrumentInOneTrack",
            0,
            {{{Bass, 2}, {Drums, 10}, {Chords, 1}, {Tune, 4}, {Pad, 5}, {CounterMelody, 3}}},
            Tune},
        ArrangementCase{"Format0TuneOnTheLastChannel",
                        0,
                        {{{Bass, 1}, {Chords, 2}, {Drums, 10}, {Tune, 16}}},
                        Tune},
        ArrangementCase{"BassWithMoreNotesThanTheTune",
                        1,
                        {{}, {{BusyBass, 2}}, {{Tune, 1}}, {{Drums, 10}}},
                        Tune},
        ArrangementCase{"SlowTuneOverABusyBass",
                        1,
                        {{}, {{BusyBass, 2}}, {{Chords, 3}}, {{Drums, 10}}, {{SlowTune, 1}}},
                        SlowTune},
        ArrangementCase{"PadAboveTheTune", 1, {{{Pad, 4}}, {{Tune, 1}}}, Tune},
        ArrangementCase{
            "SparseDescantAboveTheTune", 1, {{}, {{Descant, 6}}, {{Tune, 1}}, {{Bass, 2}}}, Tune},
        ArrangementCase{
            "CounterMelodyWhenThereIsNoTune",
            1,
            {{}, {{Bass, 2}}, {{Chords, 3}}, {{Drums, 10}}, {{Pad, 4}}, {{CounterMelody, 5}}},
            CounterMelody},
        // The tune's notes on the percussion channel would win; they are drums there.
        ArrangementCase{
            "TuneOnThePercussionChannelIsPassedOver", 0, {{{Tune, 10}, {Bass, 2}}}, Bass},
        ArrangementCase{"DrumsOnly", 1, {{}, {{Drums, 10}}}, std::nullopt}),
    test::CaseName());

// Equal parts: the lower track wins, then the lower channel, in whatever order the parts come.
TEST(MelodySuggestionTest, TiesGoToTheLowerTrackThenTheLowerChannel) {
    const auto tune = notesOf(Tune);
    const LoadedFile song(SmfBuilder()
                              .header(1, 3, quarter)
                              .track(trackOf("Drums", {{10, notesOf(Drums)}}))
                              .track(trackOf("Twins", {{7, tune}, {5, tune}}))
                              .track(trackOf("Copy", {{2, tune}}))
                              .bytes());
    auto parts = listParts(song.tracks());
    ASSERT_EQ(parts.size(), 4U);
    const auto suggested = suggestMelody(song.tracks(), parts);
    ASSERT_TRUE(suggested.has_value());
    EXPECT_EQ(std::pair(parts[*suggested].id.track, *parts[*suggested].id.channel),
              std::pair(1, 5));

    std::reverse(parts.begin(), parts.end());
    const auto reversed = suggestMelody(song.tracks(), parts);
    ASSERT_TRUE(reversed.has_value());
    EXPECT_EQ(std::pair(parts[*reversed].id.track, *parts[*reversed].id.channel), std::pair(1, 5));
}

TEST(MelodySuggestionTest, NothingToSuggestWithoutParts) {
    EXPECT_FALSE(suggestMelody({}, {}).has_value());
}

// The parts that beat the tune under a score of register and note count alone, each in a small
// song of its own. Every line runs eight bars.
enum class Line {
    TheTune,      // five notes a bar moving mostly by steps, 71 to 81
    OneKeyEffect, // a sixteenth on one key all through, high: a gunshot or a blip
    TimpaniRoll,  // a roll of sixteenths on one low key
    WalkingBass,  // eighth notes on chord tones and steps between them, low
    Arpeggio,     // a four-key figure in sixteenths reaching above the tune
    RhythmGuitar, // chords of four on every off-beat eighth
    MutedFunk,    // sixteenths on three keys around one root
    Harmony,      // the tune a minor third lower, note for note
    CounterAbove, // half notes moving by steps above the tune
    UnisonTune,   // the tune again, note for note
    OctaveTune,   // the tune an octave higher
};

std::vector<SongNote> notesOf(Line line) {
    std::vector<SongNote> notes;
    const auto stream = [&](std::int32_t length, std::vector<int> keys) {
        for (std::int32_t at = 0, next = 0; at < bars * bar; at += length, ++next) {
            notes.push_back({at, length, keys[static_cast<std::size_t>(next) % keys.size()]});
        }
    };
    const auto tuneShiftedBy = [&](int semitones) {
        for (SongNote note : notesOf(Role::Tune)) {
            note.key += semitones;
            notes.push_back(note);
        }
    };
    switch (line) {
    case Line::TheTune:
        tuneShiftedBy(0);
        break;
    case Line::OneKeyEffect:
        stream(quarter / 4, {84});
        break;
    case Line::TimpaniRoll:
        stream(quarter / 4, {45});
        break;
    case Line::WalkingBass:
        stream(quarter / 2, {36, 40, 43, 45, 48, 47, 45, 43, 41, 45, 48, 50, 53, 52, 50, 48});
        break;
    case Line::Arpeggio:
        stream(quarter / 4, {72, 76, 79, 84});
        break;
    case Line::RhythmGuitar:
        for (std::int32_t at = quarter / 2; at < bars * bar; at += quarter) {
            for (const int key : {55, 60, 64, 67}) {
                notes.push_back({at, quarter / 4, key});
            }
        }
        break;
    case Line::MutedFunk:
        stream(quarter / 4, {52, 52, 64, 52, 59, 52, 64, 59});
        break;
    case Line::Harmony:
        tuneShiftedBy(-3);
        break;
    case Line::CounterAbove:
        stream(2 * quarter, {84, 86, 88, 86, 84, 83, 81, 83});
        break;
    case Line::UnisonTune:
        tuneShiftedBy(0);
        break;
    case Line::OctaveTune:
        tuneShiftedBy(12);
        break;
    }
    return notes;
}

// One track of a song: a line played on a channel with a program and under a track name.
struct PlayedLine {
    Line line;
    int channel;
    int program; // General MIDI, 0 to 127
    const char* name;
    bool tune = false; // an acceptable suggestion
};

struct MissCase : test::NamedCase {
    std::vector<PlayedLine> tracks; // after a tempo track
};

// Each song is tried with its track names and without any.
class MissTest : public testing::TestWithParam<MissCase> {
protected:
    void suggestsTheTune(bool withNames) const;
};

class MissWithNames : public MissTest {};
class MissWithoutNames : public MissTest {};

TEST_P(MissWithNames, SuggestsTheTune) {
    suggestsTheTune(true);
}

TEST_P(MissWithoutNames, SuggestsTheTune) {
    suggestsTheTune(false);
}

void MissTest::suggestsTheTune(bool withNames) const {
    const MissCase& miss = GetParam();
    SmfBuilder file;
    file.header(1, static_cast<std::uint16_t>(miss.tracks.size() + 1), quarter);
    file.track(test::tempoTrack());
    for (const PlayedLine& played : miss.tracks) {
        file.track(trackOf(withNames ? played.name : "",
                           {{played.channel, notesOf(played.line), played.program}}));
    }
    const LoadedFile song(file.bytes());
    const auto parts = listParts(song.tracks());
    ASSERT_EQ(parts.size(), miss.tracks.size());
    SCOPED_TRACE(describe(song.tracks(), parts));
    const auto suggested = suggestMelody(song.tracks(), parts);
    ASSERT_TRUE(suggested.has_value());
    const auto chosen = static_cast<std::size_t>(parts[*suggested].id.track - 1);
    EXPECT_TRUE(miss.tracks[chosen].tune) << "chose " << miss.tracks[chosen].name;
}

using enum Line;

const MissCase misses[] = {
    {"OneKeyEffectOverALeadSynth",
     {{OneKeyEffect, 3, 127, "Gunshot"},
      {TheTune, 1, 80, "Lead synth", true},
      {WalkingBass, 2, 38, "Synth bass"},
      {TheTune, 10, 0, "Drums"}}},
    // The effect on a lead synth program: only its one key gives it away.
    {"OneKeyEffectOnASynthChannel",
     {{OneKeyEffect, 5, 81, "Synth 2"}, {TheTune, 4, 81, "Synth 1", true}}},
    {"TimpaniRoll", {{TimpaniRoll, 2, 47, "Timpani"}, {TheTune, 1, 0, "Piano", true}}},
    {"BassLineOverALeadGuitar",
     {{WalkingBass, 2, 33, "Bass"}, {TheTune, 1, 29, "Lead guitar", true}}},
    {"ArpeggioAboveTheNamedMelody",
     {{Arpeggio, 3, 81, "Synth arp"},
      {TheTune, 1, 80, "Melody", true},
      {WalkingBass, 2, 38, "Bass"}}},
    {"RhythmGuitarOverATune",
     {{RhythmGuitar, 2, 27, "Rhythm guitar"}, {TheTune, 1, 26, "Guitar 2", true}}},
    {"MutedFunkGuitarOverSynthBrass",
     {{MutedFunk, 3, 28, "Funk guitar"},
      {TheTune, 1, 62, "Synth brass", true},
      {WalkingBass, 2, 36, "Slap bass"}}},
    {"ViolaHarmonyOverTheTuneInUnison",
     {{Harmony, 4, 41, "Viola"},
      {TheTune, 1, 56, "Trumpet", true},
      {UnisonTune, 2, 48, "Strings", true},
      {WalkingBass, 3, 43, "Contrabass"}}},
    {"CounterMelodyAboveTheTune",
     {{CounterAbove, 2, 73, "Flute"},
      {TheTune, 1, 0, "Piano", true},
      {WalkingBass, 3, 32, "Bass"}}},
};

INSTANTIATE_TEST_SUITE_P(Misses, MissWithNames, testing::ValuesIn(misses), test::CaseName());
INSTANTIATE_TEST_SUITE_P(Misses, MissWithoutNames, testing::ValuesIn(misses), test::CaseName());

// A tune doubled an octave higher: both score alike, and the copy is no rival that would make
// the suggestion unsure.
TEST(MelodySuggestionTest, ADoubledTuneScoresAlikeAndStaysSure) {
    const LoadedFile song(SmfBuilder()
                              .header(1, 4, quarter)
                              .track(test::tempoTrack())
                              .track(trackOf("", {{2, notesOf(WalkingBass), 33}}))
                              .track(trackOf("", {{1, notesOf(TheTune), 56}}))
                              .track(trackOf("", {{3, notesOf(OctaveTune), 72}}))
                              .bytes());
    const auto parts = listParts(song.tracks());
    ASSERT_EQ(parts.size(), 3U);
    const MelodyScores scores = scoreMelodyParts(song.tracks(), parts);
    SCOPED_TRACE(describe(song.tracks(), parts));
    EXPECT_DOUBLE_EQ(scores.scores[1], scores.scores[2]);
    EXPECT_EQ(scores.suggestion, std::optional<std::size_t>(1));
    EXPECT_EQ(scores.confidence, MelodyConfidence::sure);
}

// Each part keeps its score, and the suggestion its part, whatever the order the parts come in:
// several parts share a track, and the tune is doubled in another.
TEST(MelodySuggestionTest, EachPartKeepsItsScoreInAnyOrder) {
    const LoadedFile song(
        SmfBuilder()
            .header(1, 2, quarter)
            .track(trackOf("Band", {{1, notesOf(TheTune), 56},
                                    {2, notesOf(WalkingBass), 33},
                                    {3, notesOf(Arpeggio), 4},
                                    {10, notesOf(Role::Drums)}}))
            .track(trackOf("", {{4, notesOf(OctaveTune), 72}, {5, notesOf(Harmony), 73}}))
            .bytes());
    const auto parts = listParts(song.tracks());
    ASSERT_EQ(parts.size(), 6U);
    const MelodyScores inOrder = scoreMelodyParts(song.tracks(), parts);
    // The tracks' parts interleaved, channels out of order.
    const std::vector<std::size_t> order = {4, 0, 5, 2, 1, 3};
    std::vector<Part> shuffled;
    for (const std::size_t index : order) {
        shuffled.push_back(parts[index]);
    }
    const MelodyScores reordered = scoreMelodyParts(song.tracks(), shuffled);
    for (std::size_t at = 0; at < order.size(); ++at) {
        EXPECT_EQ(reordered.scores[at], inOrder.scores[order[at]]) << "part " << order[at];
    }
    ASSERT_TRUE(inOrder.suggestion.has_value());
    ASSERT_TRUE(reordered.suggestion.has_value());
    EXPECT_EQ(shuffled[*reordered.suggestion], parts[*inOrder.suggestion]);
    EXPECT_EQ(reordered.confidence, inOrder.confidence);
}

// Two different tunes of the same make: the suggestion is the first, but only perhaps.
TEST(MelodySuggestionTest, TwoTunesAlikeMakeItUnsure) {
    const LoadedFile song(SmfBuilder()
                              .header(1, 3, quarter)
                              .track(test::tempoTrack())
                              .track(trackOf("", {{1, notesOf(TheTune), 73}}))
                              .track(trackOf("", {{2, notesOf(Harmony), 73}}))
                              .bytes());
    const auto parts = listParts(song.tracks());
    const MelodyScores scores = scoreMelodyParts(song.tracks(), parts);
    SCOPED_TRACE(describe(song.tracks(), parts));
    EXPECT_EQ(scores.suggestion, std::optional<std::size_t>(0));
    EXPECT_EQ(scores.confidence, MelodyConfidence::perhaps);
}

// Percussion scores nothing and is never suggested, even when its keys would make a fine tune
// and it is named so; every other part's score lies within 0 to 100.
TEST(MelodySuggestionTest, PercussionScoresNothing) {
    const LoadedFile song(SmfBuilder()
                              .header(1, 3, quarter)
                              .track(test::tempoTrack())
                              .track(trackOf("Melody", {{10, notesOf(TheTune), 73}}))
                              .track(trackOf("", {{2, notesOf(OneKeyEffect), 127}}))
                              .bytes());
    const auto parts = listParts(song.tracks());
    ASSERT_EQ(parts.size(), 2U);
    const MelodyScores scores = scoreMelodyParts(song.tracks(), parts);
    EXPECT_EQ(scores.scores[0], 0.0);
    EXPECT_GE(scores.scores[1], 0.0);
    EXPECT_LE(scores.scores[1], 100.0);
    EXPECT_EQ(scores.suggestion, std::optional<std::size_t>(1));
}

// A riff going round repeats the key of a few notes before; a tune does so far less.
TEST(MelodyMeasuresTest, RiffShareFindsThePatternThatGoesRound) {
    const auto riffShareOf = [](const std::vector<int>& keys) {
        std::vector<SongNote> notes;
        for (std::size_t at = 0; at < keys.size(); ++at) {
            notes.push_back({static_cast<std::int32_t>(at) * 48, 48, keys[at]});
        }
        const LoadedFile song(
            SmfBuilder().header(0, 1, quarter).track(trackOf("", {{1, notes}})).bytes());
        return measureMelody(*song.tracks()[0], 1).riffShare;
    };
    std::vector<int> arpeggio;
    for (int round = 0; round < 8; ++round) {
        arpeggio.insert(arpeggio.end(), {60, 64, 67, 72, 67});
    }
    EXPECT_DOUBLE_EQ(riffShareOf(arpeggio), 1.0);
    std::vector<int> tune;
    for (const SongNote& note : notesOf(Role::Tune)) {
        tune.push_back(note.key);
    }
    EXPECT_LT(riffShareOf(tune), 0.5);
    EXPECT_DOUBLE_EQ(riffShareOf({60, 62}), 0.0);
    // Key 0 is a key like any other: the notes before the first match none of it.
    EXPECT_DOUBLE_EQ(riffShareOf({0, 1, 2, 3}), 0.0);
    EXPECT_DOUBLE_EQ(riffShareOf({0, 1, 0, 1, 0}), 1.0);
}

// A line measured against the part sounding under it: an octave above it while the other
// plays, alone once it stops.
TEST(MelodyMeasuresTest, ALineIsMeasuredAgainstThePartsSoundingWithIt) {
    const std::vector<SongNote> high = notesOf(Role::SlowTune);
    std::vector<SongNote> low;
    for (std::size_t at = 0; at < high.size() / 2; ++at) {
        low.push_back({high[at].start, high[at].length, high[at].key - 12});
    }
    const LoadedFile song(SmfBuilder()
                              .header(1, 3, quarter)
                              .track(test::tempoTrack())
                              .track(trackOf("", {{1, high}}))
                              .track(trackOf("", {{2, low}}))
                              .bytes());
    const auto parts = listParts(song.tracks());
    const MelodyReasons reasons = explainMelodyParts(song.tracks(), parts);
    ASSERT_EQ(reasons.parts.size(), 2U);
    EXPECT_DOUBLE_EQ(reasons.parts[0].measures.heightWithOthers, 1.0);
    EXPECT_DOUBLE_EQ(reasons.parts[0].measures.aloneShare, 0.5);
    EXPECT_DOUBLE_EQ(reasons.parts[1].measures.heightWithOthers, -1.0);
    EXPECT_DOUBLE_EQ(reasons.parts[1].measures.aloneShare, 0.0);
    EXPECT_NEAR(reasons.parts[0].measures.presence, 1.0, 0.01);
    EXPECT_NEAR(reasons.parts[1].measures.presence, 0.5, 0.01);
}

// What keeps a part from being the tune while another pitched part can be: each candidate is a
// good tune by its notes, played beside an accompaniment that is none.
struct BarCase : test::NamedCase {
    std::vector<SongNote> candidate;
    std::vector<SongNote> accompaniment;
    TuneBar bar;
};

std::vector<SongNote> firstNotes(std::vector<SongNote> notes, std::size_t count) {
    notes.resize(count);
    return notes;
}

std::vector<SongNote> withEveryNote(std::vector<SongNote> notes, std::int32_t length,
                                    int velocity) {
    for (SongNote& note : notes) {
        note.length = length > 0 ? length : note.length;
        note.velocity = velocity;
    }
    return notes;
}

// Thirty-second notes on a bass's root and fifth all through: 256 notes.
std::vector<SongNote> busyBass() {
    std::vector<SongNote> notes;
    for (std::int32_t at = 0; at < bars * bar; at += quarter / 8) {
        notes.push_back({at, quarter / 8, (at / (quarter / 8)) % 2 == 0 ? 36 : 43});
    }
    return notes;
}

class BarTest : public testing::TestWithParam<BarCase> {};

TEST_P(BarTest, TheCandidateIsNeverSuggested) {
    const LoadedFile song(SmfBuilder()
                              .header(1, 3, quarter)
                              .track(test::tempoTrack())
                              .track(trackOf("Melody", {{1, GetParam().candidate, 73}}))
                              .track(trackOf("Backing", {{2, GetParam().accompaniment, 0}}))
                              .bytes());
    const auto parts = listParts(song.tracks());
    ASSERT_EQ(parts.size(), 2U);
    const MelodyReasons reasons = explainMelodyParts(song.tracks(), parts);
    SCOPED_TRACE(describe(song.tracks(), parts));
    EXPECT_EQ(reasons.parts[0].bar, GetParam().bar);
    EXPECT_EQ(reasons.scores.scores[0], 0.0);
    EXPECT_EQ(reasons.scores.suggestion, std::optional<std::size_t>(1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BarTest,
    testing::Values(
        BarCase{"FewerThanSixteenNotes", firstNotes(notesOf(Role::Tune), 15), notesOf(Role::Chords),
                TuneBar::fewNotes},
        BarCase{"FewerThanATenthOfTheBusiestPart", firstNotes(notesOf(Role::Tune), 20), busyBass(),
                TuneBar::fewNotes},
        // Note-ons of velocity 0 that a note-off closes still have a length.
        BarCase{"EveryNoteSilent", withEveryNote(notesOf(Role::Tune), 0, 0), notesOf(Role::Chords),
                TuneBar::silent},
        // The cue notes a karaoke file keeps for its display: a tick long, nearly silent.
        BarCase{"ACueTrack", withEveryNote(notesOf(Role::Tune), 1, 1), notesOf(Role::Chords),
                TuneBar::cue}),
    test::CaseName());

// Without another pitched part, a part of few notes is still the tune.
TEST(MelodySuggestionTest, ATinyPartAloneIsStillSuggested) {
    const LoadedFile song(SmfBuilder()
                              .header(1, 3, quarter)
                              .track(test::tempoTrack())
                              .track(trackOf("", {{10, notesOf(Role::Drums)}}))
                              .track(trackOf("", {{1, firstNotes(notesOf(Role::Tune), 8), 73}}))
                              .bytes());
    const auto parts = listParts(song.tracks());
    EXPECT_EQ(suggestMelody(song.tracks(), parts), std::optional<std::size_t>(1));
}

// A part whose phone list would hold no entry is passed over for the next best.
TEST(MelodySuggestionTest, APartWithoutPhoneEntriesIsPassedOver) {
    const LoadedFile song(SmfBuilder()
                              .header(1, 3, quarter)
                              .track(test::tempoTrack())
                              .track(trackOf("Melody", {{1, notesOf(TheTune), 73}}))
                              .track(trackOf("Bass", {{2, notesOf(WalkingBass), 33}}))
                              .bytes());
    const auto parts = listParts(song.tracks());
    SuggestionHints hints;
    std::vector<std::size_t> asked;
    hints.listsEntries = [&asked](std::size_t part) {
        asked.push_back(part);
        return part != 0;
    };
    const MelodyScores scores = scoreMelodyParts(song.tracks(), parts, hints);
    EXPECT_EQ(scores.suggestion, std::optional<std::size_t>(1));
    EXPECT_EQ(scores.scores[0], 0.0);
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1}));
}

// Copies of the tune, alike or but for two keys, share its group and score; an unrelated part
// keeps its own. Many copies that start alike cost no comparison with each other.
TEST(MelodySuggestionTest, CopiesOfTheTuneShareOneGroup) {
    constexpr int copies = 50;
    std::vector<SongNote> nearCopy = notesOf(TheTune);
    nearCopy[3].key += 1;
    nearCopy[17].key -= 2;
    SmfBuilder file;
    file.header(1, copies + 3, quarter).track(test::tempoTrack());
    for (int copy = 0; copy < copies; ++copy) {
        file.track(trackOf("", {{1, notesOf(TheTune), 73}}));
    }
    file.track(trackOf("", {{2, nearCopy, 73}}));
    file.track(trackOf("", {{3, notesOf(WalkingBass), 33}}));
    const LoadedFile song(file.bytes());
    const auto parts = listParts(song.tracks());
    ASSERT_EQ(parts.size(), static_cast<std::size_t>(copies + 2));
    const MelodyReasons reasons = explainMelodyParts(song.tracks(), parts);
    for (std::size_t index = 0; index <= copies; ++index) {
        EXPECT_EQ(reasons.parts[index].doublingGroup, 0U) << "part " << index;
        EXPECT_EQ(reasons.scores.scores[index], reasons.scores.scores[0]) << "part " << index;
    }
    EXPECT_EQ(reasons.parts[copies + 1].doublingGroup, static_cast<std::size_t>(copies + 1));
    EXPECT_EQ(reasons.scores.suggestion, std::optional<std::size_t>(0));
    EXPECT_EQ(reasons.scores.confidence, MelodyConfidence::sure);
}

// Karaoke files: the syllables fall on the sung line, which is then suggested as sure, whatever
// the score says; lyrics that fall on no part leave the suggestion to the score.
struct KaraokeCase : test::NamedCase {
    std::uint8_t type;                // of the syllables' meta events: 5 lyric, 1 text
    std::vector<std::string> headers; // text events a karaoke file opens with
    bool cueTrack;         // a track of one-tick notes at the syllables, as karaoke files keep
    std::int32_t offset;   // ticks from each note of the sung line to its syllable
    std::size_t syllables; // on the sung line's first notes, of its 16
    bool sung;             // whether the lyrics are to name the sung line
};

class KaraokeTest : public testing::TestWithParam<KaraokeCase> {};

TEST_P(KaraokeTest, TheSungLineIsSuggested) {
    const KaraokeCase& karaoke = GetParam();
    // A slow line in a singer's register, under the lead's busier tune.
    std::vector<SongNote> sungLine = notesOf(Role::SlowTune);
    for (SongNote& note : sungLine) {
        note.key -= 12;
    }
    TrackBody words;
    words.text(0, 3, "Words");
    for (const std::string& header : karaoke.headers) {
        words.text(0, 1, header);
    }
    std::vector<SongNote> cues;
    std::int32_t now = 0;
    ASSERT_LE(karaoke.syllables, sungLine.size());
    for (std::size_t at = 0; at < karaoke.syllables; ++at) {
        const std::int32_t tick = sungLine[at].start + karaoke.offset;
        words.text(static_cast<std::uint32_t>(tick - now), karaoke.type,
                   at % 5 == 0 ? "/la " : "la ");
        cues.push_back({tick, 1, 60, 1});
        now = tick;
    }
    SmfBuilder file;
    file.header(1, karaoke.cueTrack ? 6 : 5, quarter)
        .track(test::tempoTrack())
        .track(words.endOfTrack())
        .track(trackOf("Lead", {{1, notesOf(TheTune), 80}}))
        .track(trackOf("", {{2, sungLine, 0}}))
        .track(trackOf("Bass", {{3, notesOf(WalkingBass), 33}}));
    if (karaoke.cueTrack) {
        file.track(trackOf("", {{16, cues}}));
    }
    const LoadedFile song(file.bytes());
    const auto parts = listParts(song.tracks());
    constexpr std::size_t sung = 1;
    ASSERT_EQ(parts[sung].id.channel, 2);
    const MelodyScores byScore = scoreMelodyParts(song.tracks(), parts);
    ASSERT_NE(byScore.suggestion, std::optional<std::size_t>(sung))
        << "the score alone must pass over the sung line for the lyrics to show";
    SuggestionHints hints;
    hints.sung = sungParts(song.tracks(), parts, quarter);
    const MelodyScores scores = scoreMelodyParts(song.tracks(), parts, hints);
    if (karaoke.sung) {
        EXPECT_EQ(scores.sung, std::optional<std::size_t>(sung));
        EXPECT_EQ(scores.suggestion, std::optional<std::size_t>(sung));
        EXPECT_EQ(scores.confidence, MelodyConfidence::sure);
    } else {
        EXPECT_FALSE(scores.sung.has_value());
        EXPECT_EQ(scores.suggestion, byScore.suggestion);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, KaraokeTest,
    testing::Values(KaraokeCase{"LyricEvents", 5, {}, false, 0, 16, true},
                    KaraokeCase{"TextEventsWithHeadersAndACueTrack",
                                1,
                                {"@KMIDI KARAOKE FILE", "@V0100", "@TA song", "@LENGL"},
                                true,
                                0,
                                16,
                                true},
                    KaraokeCase{"SyllablesALittleEarly", 5, {}, false, -4, 16, true},
                    KaraokeCase{
                        "LyricsThatFallOnNoPartLeaveItToTheScore", 5, {}, false, 24, 16, false},
                    KaraokeCase{"TooFewSyllablesNameNothing", 5, {}, false, 0, 15, false}),
    test::CaseName());

} // namespace
} // namespace ringscribe
