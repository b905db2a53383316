// The songs the ring tones are read back from: the fuzz corpus and the shared game songs, each
// part of each song that reads.
#pragma once

#include "midi/SmfReader.h"
#include "notelist/ListedPart.h"
#include "notelist/LoadedSong.h"
#include "platform/vcl/Exceptions.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ringscribe::test {

// The MIDI files of `folder` in name order; none when it does not exist.
inline std::vector<std::filesystem::path> midiFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".mid") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The songs of the corpora: the fuzz corpus, and the shared game songs where they are.
inline const std::filesystem::path gameSongs = RINGSCRIBE_SHARED_DATA "/game-songs";
inline bool haveGameSongs() {
    return std::filesystem::exists(gameSongs);
}

// Hands `visit` every part of every song of the corpora (its listed parts, and the part a file of
// one or two tracks opens with) that reads, listed by the phone rules, under a trace that names
// them. Files that do not read are passed over: they have nothing to convert. Answers how many
// parts were visited.
inline int forEachCorpusPart(const std::function<void(const ListedPart& listed)>& visit) {
    int visited = 0;
    for (const std::filesystem::path& folder :
         {std::filesystem::path(RINGSCRIBE_FUZZ_CORPUS), gameSongs}) {
        for (const auto& file : midiFilesIn(folder)) {
            SmfContents contents;
            try {
                readSmfFile(file.string(), contents);
            } catch (const vcl::EInOutError&) {
                if (contents.tracks.empty()) {
                    continue;
                }
            }
            const LoadedSong song(file.string(), contents);
            std::vector<PartId> parts;
            for (const Part& part : song.parts().parts) {
                parts.push_back(part.id);
            }
            if (const std::optional<PartId> track = openingPart(song)) {
                parts.push_back(*track);
            }
            for (const PartId& part : parts) {
                SCOPED_TRACE(file.string() + " track " + std::to_string(part.track) +
                             (part.channel ? " channel " + std::to_string(*part.channel) : ""));
                visit(listPart(song, part, ListLengths::phone));
                ++visited;
            }
        }
    }
    return visited;
}

} // namespace ringscribe::test
