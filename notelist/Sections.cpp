// The bars of a song from its time signatures, and the notes of a part inside a section of them.
#include "notelist/Sections.h"

#include "midi/SoundScore.h"
#include "midi/StatusBytes.h"
#include "notelist/ListedNotes.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace ringscribe {

namespace {

constexpr std::uint8_t timeSignatureType = 0x58;

// A Time Signature event: n / 2^power, from the tick it was given at.
struct TimeSignature {
    std::int32_t tick = 0;
    std::int32_t numerator = 4;
    std::int32_t denominatorPower = 2;
};

// The time signatures of every track by tick; at one tick the later track's comes last, and so
// wins. A meta event's text stops at its first zero byte: a missing second byte is a
// denominator power of 0, and an event of numerator 0 (no text at all) sets no bar.
std::vector<TimeSignature> timeSignaturesOf(const SmfContents& song) {
    std::vector<TimeSignature> signatures;
    for (const auto& track : song.tracks) {
        for (std::int32_t index = 0; index < track->EventCount(); ++index) {
            const TMidiEvent& event = *track->EventAt(index);
            if (event.status != status::meta || event.data1 != timeSignatureType) {
                continue;
            }
            const std::string_view text = track->textOf(event);
            if (text.empty()) {
                continue;
            }
            signatures.push_back({event.time, static_cast<std::uint8_t>(text[0]),
                                  text.size() > 1 ? static_cast<std::uint8_t>(text[1]) : 0});
        }
    }
    std::stable_sort(
        signatures.begin(), signatures.end(),
        [](const TimeSignature& a, const TimeSignature& b) { return a.tick < b.tick; });
    return signatures;
}

// At least one tick, so that bar lines always move on, even without a division.
std::int64_t barLength(const TimeSignature& signature, std::int32_t ticksPerQuarter) {
    const std::int64_t quarters = std::int64_t{signature.numerator} * 4 * ticksPerQuarter;
    const std::int64_t length =
        signature.denominatorPower >= 62 ? 0 : quarters >> signature.denominatorPower;
    return std::max<std::int64_t>(length, 1);
}

[[noreturn]] void throwInvalidSection(const std::string& text) {
    throw ESectionError("invalid section '" + text +
                        "': give the first and last bar as FROM-TO, or FROM- for the rest of "
                        "the song");
}

std::int32_t parseBar(std::string_view text, const std::string& whole) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throwInvalidSection(whole);
    }
    return value;
}

} // namespace

Section makeSection(std::int32_t fromBar, std::optional<std::int32_t> toBar) {
    if (fromBar < 1 || (toBar && *toBar < 1)) {
        throw ESectionError("Bars are counted from 1: there is no bar 0");
    }
    if (toBar && fromBar > *toBar) {
        throw ESectionError("The section's first bar (" + std::to_string(fromBar) +
                            ") comes after its last (" + std::to_string(*toBar) + ")");
    }
    return {fromBar, toBar};
}

Section parseSection(const std::string& text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) {
        throwInvalidSection(text);
    }
    const std::string_view whole(text);
    const std::int32_t fromBar = parseBar(whole.substr(0, dash), text);
    const std::string_view last = whole.substr(dash + 1);
    return makeSection(fromBar, last.empty() ? std::nullopt
                                             : std::optional<std::int32_t>(parseBar(last, text)));
}

std::string sectionText(const Section& section) {
    if (!section.toBar) {
        return "bars " + std::to_string(section.fromBar) + " to the end";
    }
    if (*section.toBar == section.fromBar) {
        return "bar " + std::to_string(section.fromBar);
    }
    return "bars " + std::to_string(section.fromBar) + "-" + std::to_string(*section.toBar);
}

BarLines::BarLines(const SmfContents& song) {
    std::int32_t perQuarter = song.ticksPerQuarter;
    if (SongTiming grid(song.ticksPerQuarter, playbackTempo(song)); grid.countsTime()) {
        timeGrid_ = std::move(grid);
        perQuarter = static_cast<std::int32_t>(phoneQuarterUnits);
    }
    // The silence after the last note, up to the end of the tracks, is no bar of the song.
    songEnd_ = placeOf(lastNoteEnd(song));
    const std::vector<TimeSignature> signatures = timeSignaturesOf(song);
    std::int64_t bar = 1;
    std::int64_t start = 0;
    std::int64_t length = barLength(TimeSignature{}, perQuarter);
    std::size_t next = 0;
    while (true) {
        // Every signature given at or before this bar line takes effect on it; the last wins.
        while (next < signatures.size() && placeOf(signatures[next].tick) <= start) {
            length = barLength(signatures[next++], perQuarter);
        }
        changes_.push_back({bar, start, length});
        if (next == signatures.size()) {
            break;
        }
        // On to the first bar line at or after the next signature's tick.
        const std::int64_t bars = (placeOf(signatures[next].tick) - start + length - 1) / length;
        bar += bars;
        start += bars * length;
    }
}

std::int64_t BarLines::tickOf(std::int64_t place) const {
    return timeGrid_ ? timeGrid_->tickAt(place) : place;
}

std::int64_t BarLines::placeOf(std::int64_t tick) const {
    return timeGrid_ ? timeGrid_->unitAt(tick) : tick;
}

std::int64_t BarLines::startOf(std::int64_t bar) const {
    const auto after = std::upper_bound(changes_.begin(), changes_.end(), bar,
                                        [](std::int64_t b, const Change& c) { return b < c.bar; });
    const Change& change = *std::prev(after);
    return tickOf(change.start + (bar - change.bar) * change.length);
}

TickRange BarLines::rangeOf(const Section& section) const {
    return {startOf(section.fromBar), section.toBar ? startOf(std::int64_t{*section.toBar} + 1)
                                                    : std::numeric_limits<std::int64_t>::max()};
}

std::int64_t BarLines::barCount() const {
    if (songEnd_ <= 0) {
        return 0;
    }
    const auto after =
        std::lower_bound(changes_.begin(), changes_.end(), songEnd_,
                         [](const Change& c, std::int64_t tick) { return c.start < tick; });
    const Change& change = *std::prev(after);
    return change.bar - 1 + (songEnd_ - change.start + change.length - 1) / change.length;
}

std::unique_ptr<TMidiTrack> sectionOfTrack(const TMidiTrack& track, ChannelFilter channel,
                                           const TickRange& range) {
    auto section = std::make_unique<TMidiTrack>();
    std::vector<std::int32_t> durations;
    std::int64_t previousTime = 0;
    for (std::int32_t index = 0; index < track.EventCount(); ++index) {
        const TMidiEvent& event = *track.EventAt(index);
        if (!ListedNotes::lists(event, channel) || event.time < range.start ||
            event.time >= range.end) {
            continue;
        }
        const std::int64_t time = event.time - range.start;
        section->AddEvent(event.status, event.data1, event.data2,
                          static_cast<std::int32_t>(time - previousTime));
        previousTime = time;
        durations.push_back(static_cast<std::int32_t>(
            std::min<std::int64_t>(event.noteLength(), range.end - event.time)));
    }
    if (durations.empty()) {
        throw ESectionError(sectionWithoutNotesText);
    }
    // Pairing may have taken a repeated key for the close of the one before; the lengths are
    // the notes' own, cut at the section's end.
    for (std::size_t index = 0; index < durations.size(); ++index) {
        section->EventAt(static_cast<std::int32_t>(index))->duration = durations[index];
    }
    return section;
}

} // namespace ringscribe
