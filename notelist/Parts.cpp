// Lists the parts of a file's tracks, with their notes, range, track and instrument names.
#include "notelist/Parts.h"

#include "midi/StatusBytes.h"
#include "notelist/GeneralMidi.h"
#include "notelist/ListedNotes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>

namespace ringscribe {

namespace {

// What one pass over a track gathers for one channel.
struct ChannelSummary {
    std::int32_t noteCount = 0;
    int lowestKey = 0;
    int highestKey = 0;
    std::optional<int> program;
};

std::string_view instrumentName(int channel, const std::optional<int>& program) {
    if (channel == percussionChannel) {
        return percussionName;
    }
    return generalMidiProgramName(program.value_or(0));
}

// The channels of a track that hold a listed note: channel c at bit c - 1.
std::uint16_t channelsWithNotes(const TMidiTrack& track) {
    std::uint16_t channels = 0;
    for (std::int32_t index = 0; index < track.EventCount(); ++index) {
        const TMidiEvent& event = *track.EventAt(index);
        if (ListedNotes::lists(event)) {
            channels |= static_cast<std::uint16_t>(1U << status::channelOf(event.status));
        }
    }
    return channels;
}

// The program a program change chooses; nothing for any other event, or for a data byte above
// 127, which is no program.
std::optional<int> programOf(const TMidiEvent& event) {
    if (status::kindOf(event.status) == status::programChange && event.data1 <= 127) {
        return event.data1;
    }
    return std::nullopt;
}

} // namespace

std::vector<Part> listParts(TrackList tracks) {
    std::vector<Part> parts;
    // Counted first, so that a song of a million parts is not copied from room to ever larger
    // room as they are found: that took more time than finding them.
    std::size_t partCount = 0;
    for (const TMidiTrack* track : tracks) {
        partCount += static_cast<std::size_t>(std::popcount(channelsWithNotes(*track)));
    }
    parts.reserve(partCount);
    for (std::size_t trackIndex = 0; trackIndex < tracks.size(); ++trackIndex) {
        const TMidiTrack& track = *tracks[trackIndex];
        std::array<ChannelSummary, status::channelCount> channels{};
        for (std::int32_t index = 0; index < track.EventCount(); ++index) {
            const TMidiEvent& event = *track.EventAt(index);
            if (!status::isChannelMessage(event.status)) {
                continue;
            }
            ChannelSummary& summary =
                channels[static_cast<std::size_t>(status::channelOf(event.status))];
            if (!summary.program) {
                summary.program = programOf(event);
            }
            if (ListedNotes::lists(event)) {
                const int key = event.data1;
                summary.lowestKey = summary.noteCount == 0 ? key : std::min(summary.lowestKey, key);
                summary.highestKey =
                    summary.noteCount == 0 ? key : std::max(summary.highestKey, key);
                ++summary.noteCount;
            }
        }
        for (int channel = 1; channel <= status::channelCount; ++channel) {
            const ChannelSummary& summary = channels[static_cast<std::size_t>(channel - 1)];
            if (summary.noteCount == 0) {
                continue;
            }
            parts.push_back({{static_cast<std::int32_t>(trackIndex), channel},
                             summary.noteCount,
                             summary.lowestKey,
                             summary.highestKey,
                             track.titleText(),
                             instrumentName(channel, summary.program)});
        }
    }
    return parts;
}

std::uint8_t partProgram(const TMidiTrack& track, int channel) {
    for (std::int32_t index = 0; index < track.EventCount(); ++index) {
        const TMidiEvent& event = *track.EventAt(index);
        if (status::isChannelMessage(event.status) &&
            status::channelNumberOf(event.status) == channel) {
            if (const std::optional<int> program = programOf(event)) {
                return static_cast<std::uint8_t>(*program);
            }
        }
    }
    return 0;
}

} // namespace ringscribe
