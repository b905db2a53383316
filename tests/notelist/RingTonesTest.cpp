// The ring tones of a part refuse what has none, each with the text the list already gives.
#include "notelist/RingTones.h"

#include "notelist/PartLists.h"
#include "tests/midi/SmfBuilder.h"

#include <gtest/gtest.h>

namespace ringscribe {
namespace {

using test::SmfBuilder;
using test::TrackBody;

// Two quarter notes on channel 1 at `division` ticks a quarter, in bar 1.
SmfBuilder twoNotes(std::uint16_t division = 96) {
    return SmfBuilder()
        .header(0, 1, division)
        .track(TrackBody()
                   .noteOn(0, 0, 60)
                   .noteOff(division, 0, 60)
                   .noteOn(0, 0, 62)
                   .noteOff(division, 0, 62));
}

SmfContents read(const SmfBuilder& file) {
    SmfContents song;
    try {
        decodeSmfBytes(file.bytes(), song);
    } catch (const vcl::EInOutError&) {
        // A cut file keeps the tracks read before the cut, as the window and the fuzz harness
        // go on with them.
    }
    return song;
}

// Each of the three ring tones, made of `part` of `contents` (and `section`) listed in either
// lengths, for the error it throws.
void makeEach(const SmfContents& contents, const PartId& part,
              const std::optional<Section>& section,
              const std::function<void(const std::function<void()>&)>& expectThrow) {
    const LoadedSong song("tune.mid", contents);
    for (const ListLengths lengths : {ListLengths::standard, ListLengths::phone}) {
        expectThrow([&] { partIMelody(listPart(song, part, lengths, section)); });
        expectThrow([&] { partMidiRingTone(listPart(song, part, lengths, section)); });
        for (const AudioOf what : {AudioOf::part, AudioOf::song, AudioOf::list}) {
            expectThrow([&] { partAudioScore(listPart(song, part, lengths, section), what); });
        }
    }
}

template <typename Error>
std::function<void(const std::function<void()>&)> throwsWith(const std::string& text) {
    return [text](const std::function<void()>& make) {
        try {
            make();
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), text);
        }
    };
}

TEST(RingTonesRefuse, EmptySectionsPartsAndSongsWithoutTime) {
    const SmfContents song = read(twoNotes());
    makeEach(song, {0, 1}, Section{2, 3}, throwsWith<ESectionError>(sectionWithoutNotesText));
    makeEach(song, {0, 2}, std::nullopt, throwsWith<ERingToneError>(partWithoutNotesText));
    makeEach(read(twoNotes(0)), {0, 1}, std::nullopt,
             throwsWith<ERingToneError>(ringToneWithoutDivisionText));
    makeEach(song, {1, 1}, std::nullopt,
             [](const std::function<void()>& make) { EXPECT_THROW(make(), vcl::EListError); });
}

// A file cut inside its second track ends the read before the reader has set the default
// tempo, its first track's ticks without a length in time: there is no sound of the song to
// render; the text ring tones, measured on the grid, and the list's sound are still made.
TEST(RingTonesRefuse, SoundOfTicksWithoutTime) {
    const SmfBuilder cut =
        SmfBuilder()
            .header(1, 2, 96)
            .track(
                TrackBody().noteOn(0, 0, 60).noteOff(96, 0, 60).noteOn(0, 0, 62).noteOff(96, 0, 62))
            .raw({'M', 'T'});
    const SmfContents contents = read(cut);
    ASSERT_EQ(contents.microsPerTick, 0.0);
    const LoadedSong song("tune.mid", contents);
    const ListedPart listed = listPart(song, {0, 1}, ListLengths::phone);
    EXPECT_NO_THROW(partIMelody(listed));
    for (const AudioOf what : {AudioOf::part, AudioOf::song}) {
        throwsWith<ERingToneError>(soundWithoutTimeText)([&] { partAudioScore(listed, what); });
    }
    EXPECT_GT(partAudioScore(listed, AudioOf::list).contents.lengthMicros, 0);
}

// A header after the tracks gives them a new division but leaves their tempo's tick length: the
// list's tempo comes out far slower than a Set Tempo event holds. The MIDI ring tone and the
// list's sound are made at the slowest tempo the event holds instead of failing.
TEST(RingTonesTempo, ASlowerTempoThanMidiHoldsIsWrittenAsTheSlowestItHolds) {
    const SmfBuilder file = SmfBuilder()
                                .header(0, 1, 96)
                                .track(TrackBody()
                                           .tempo(0, 500000)
                                           .noteOn(0, 0, 60)
                                           .noteOff(0x7FFF, 0, 60)
                                           .noteOn(0, 0, 62)
                                           .noteOff(0x7FFF, 0, 62))
                                .header(0, 1, 0x7FFF);
    const SmfContents contents = read(file);
    const LoadedSong song("tune.mid", contents);
    const ListedPart listed = listPart(song, {0, 1}, ListLengths::phone);
    constexpr std::int64_t slowestMicrosPerQuarter = 0xFFFFFF;

    const RingTone<std::string> tone = partMidiRingTone(listed);
    SmfContents written;
    decodeSmfBytes(std::span(reinterpret_cast<const std::uint8_t*>(tone.contents.data()),
                             tone.contents.size()),
                   written);
    ASSERT_EQ(written.tempoChanges.size(), 1u);
    EXPECT_NEAR(written.microsPerTick * written.ticksPerQuarter, slowestMicrosPerQuarter, 1.0);
    // The list's sound plays the two quarter notes at that tempo too.
    EXPECT_NEAR(static_cast<double>(partAudioScore(listed, AudioOf::list).contents.lengthMicros),
                2.0 * slowestMicrosPerQuarter, 0.01 * slowestMicrosPerQuarter);
}

} // namespace
} // namespace ringscribe
