// A song's channel messages in time order, timed through its tempo map for off-line rendering.
#include "midi/SoundScore.h"

#include "midi/StatusBytes.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace ringscribe {

namespace {

// A message of a track at its tick, with where it stands in the file for a stable order.
struct TrackMessage {
    std::int64_t tick = 0;
    std::size_t track = 0;
    std::int32_t index = 0;
    const TMidiEvent* event = nullptr;
};

bool isPartMessage(const TMidiEvent& event, ChannelFilter channel) {
    return status::isChannelMessage(event.status) &&
           (!channel || status::channelNumberOf(event.status) == *channel);
}

// A note-on that a later event closed: it carries its length (see TMidiEvent).
bool isClosedNote(const TMidiEvent& event) {
    return status::startsNote(event.status, event.data2) && event.duration != 0 &&
           event.duration != -1;
}

// Where a closed note ends; 64-bit, since its 32-bit length may wrap.
std::int64_t endOf(const TMidiEvent& event) {
    return std::int64_t{event.time} + static_cast<std::uint32_t>(event.duration);
}

} // namespace

SoundScore songScore(const SmfContents& song, ScoreSpan span, const std::optional<PartId>& part) {
    std::vector<TrackMessage> messages;
    for (std::size_t track = 0; track < song.tracks.size(); ++track) {
        if (part && static_cast<std::size_t>(part->track) != track) {
            continue;
        }
        const ChannelFilter channel = part ? part->channel : std::nullopt;
        const TMidiTrack& events = *song.tracks[track];
        // The notes started in the span whose closing event is still to come, by channel and
        // key: only their closing events are played after the span.
        std::multiset<std::pair<int, int>> sounding;
        for (std::int32_t index = 0; index < events.EventCount(); ++index) {
            const TMidiEvent& event = *events.EventAt(index);
            if (!isPartMessage(event, channel)) {
                continue;
            }
            const std::pair<int, int> note{status::channelOf(event.status), event.data1};
            const bool closes = status::closesNote(event.status, event.data2);
            if (event.time < span.from) {
                if (status::setsSound(event.status)) {
                    messages.push_back({span.from, track, index, &event});
                }
                continue;
            }
            if (event.time >= span.to) {
                const auto open = sounding.find(note);
                if (!closes || open == sounding.end()) {
                    continue;
                }
                sounding.erase(open);
            } else if (isClosedNote(event) && endOf(event) >= span.to) {
                sounding.insert(note);
            }
            messages.push_back({event.time, track, index, &event});
        }
    }
    std::stable_sort(messages.begin(), messages.end(),
                     [](const TrackMessage& a, const TrackMessage& b) { return a.tick < b.tick; });

    SoundScore score;
    score.messages.reserve(messages.size());
    const TempoMap tempo = playbackTempo(song);
    // Timed step by step from the message before, so that each tempo change is passed once.
    double micros = 0.0;
    double position = static_cast<double>(span.from);
    for (const TrackMessage& message : messages) {
        micros += tempo.microsBetween(position, static_cast<double>(message.tick));
        position = std::max(position, static_cast<double>(message.tick));
        const TMidiEvent& event = *message.event;
        score.messages.push_back({std::llround(micros), event.status, event.data1, event.data2});
    }
    score.lengthMicros = std::llround(
        tempo.microsBetween(static_cast<double>(span.from), static_cast<double>(span.to)));
    return score;
}

std::int64_t lastNoteEnd(const SmfContents& song) {
    std::int64_t end = 0;
    for (const auto& track : song.tracks) {
        for (std::int32_t index = 0; index < track->EventCount(); ++index) {
            const TMidiEvent& event = *track->EventAt(index);
            if (isClosedNote(event)) {
                end = std::max(end, endOf(event));
            }
        }
    }
    return end;
}

} // namespace ringscribe
