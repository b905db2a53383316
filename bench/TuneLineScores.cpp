// Scores the phone list's line of one-part songs against their tunes, for many weightings of the
// line finder in one run: for bench/tune-line/cross_validate.py.
//   ringscribe_tune_line_scores [--lines] WEIGHTINGS SONG.mid...
// WEIGHTINGS holds one weighting a line: `name=value` pairs (the names of TuneLineWeights'
// members) separated by spaces, over the finder's defaults; an empty line is the defaults. Each
// song's answer is SONG.tune beside it: `start_tick key` lines. For each weighting and song one
// line, separated by tabs: the weighting's number (from 0), the song's file, the notes of the
// line that match a tune note, the notes of the line, and the tune's notes. A match is a note of
// the phone list (cut at its 999th entry) on the same 1/32 step as a tune note, of the same key
// at the whole-octave move of the list that matches the most. --lines also writes the notes of
// each list before its line: `#`, the weighting's number, the song's file, the 1/32 step and the
// key, separated by tabs.
#include "midi/SmfReader.h"
#include "notelist/NoteList.h"
#include "notelist/PhoneLengths.h"

#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ringscribe;

using Pair = std::pair<std::int64_t, int>; // grid unit, key

const std::map<std::string, double TuneLineWeights::*> weightNames{
    {"onsetSpread", &TuneLineWeights::onsetSpread},
    {"firstBase", &TuneLineWeights::firstBase},
    {"loudness", &TuneLineWeights::loudness},
    {"alone", &TuneLineWeights::alone},
    {"height", &TuneLineWeights::height},
    {"interval", &TuneLineWeights::interval},
    {"cut", &TuneLineWeights::cut},
    {"restGap", &TuneLineWeights::restGap},
    {"phraseStart", &TuneLineWeights::phraseStart},
    {"secondBase", &TuneLineWeights::secondBase},
    {"keyProfile", &TuneLineWeights::keyProfile},
    {"loudnessProfile", &TuneLineWeights::loudnessProfile},
    {"lengthProfile", &TuneLineWeights::lengthProfile},
    {"profileLimit", &TuneLineWeights::profileLimit},
    {"aboveRegister", &TuneLineWeights::aboveRegister},
    {"registerMargin", &TuneLineWeights::registerMargin},
};

TuneLineWeights weightingOf(const std::string& line) {
    TuneLineWeights weights;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        const auto equals = word.find('=');
        weights.*weightNames.at(word.substr(0, equals)) = std::stod(word.substr(equals + 1));
    }
    return weights;
}

struct Song {
    std::string file;
    std::vector<PartNote> notes;
    std::unique_ptr<SongTiming> timing;
    std::set<Pair> tune;
};

Song load(const std::string& file) {
    SmfContents contents;
    readSmfFile(file, contents);
    Song song{file,
              notesOfPart(*contents.tracks.at(0)),
              std::make_unique<SongTiming>(contents.ticksPerQuarter, playbackTempo(contents)),
              {}};
    std::ifstream answers(file.substr(0, file.size() - 4) + ".tune");
    std::int64_t tick = 0;
    int key = 0;
    while (answers >> tick >> key) {
        song.tune.insert({song.timing->unitAt(tick), key});
    }
    return song;
}

// The notes of the phone list up to its 999th entry, unraised.
std::vector<Pair> listedPairs(const Song& song, const TuneLineWeights& weights) {
    const std::vector<LineNote> line =
        lineOnGrid(tuneLine(song.notes, quarterTicks(*song.timing), weights), *song.timing);
    std::vector<Pair> pairs;
    int entries = 0;
    writeLine(line, phoneLengths, *song.timing, [&](const ListEntry& entry) {
        if (entry.key) {
            pairs.push_back({song.timing->unitAt(entry.startTick), *entry.key});
        }
        return ++entries < maxEntries;
    });
    return pairs;
}

std::size_t matches(const std::vector<Pair>& line, const std::set<Pair>& tune) {
    std::size_t most = 0;
    for (int move = -48; move <= 48; move += 12) {
        std::size_t found = 0;
        for (const auto& [unit, key] : line) {
            found += tune.count({unit, key + move});
        }
        most = std::max(most, found);
    }
    return most;
}

} // namespace

int main(int argc, char** argv) {
    const bool showLines = argc > 1 && std::string(argv[1]) == "--lines";
    const int first = showLines ? 2 : 1;
    if (argc < first + 2) {
        std::cerr << "usage: ringscribe_tune_line_scores [--lines] WEIGHTINGS SONG.mid...\n";
        return 2;
    }
    std::vector<TuneLineWeights> weightings;
    std::ifstream lines(argv[first]);
    for (std::string line; std::getline(lines, line);) {
        weightings.push_back(weightingOf(line));
    }
    std::vector<Song> songs;
    for (int arg = first + 1; arg < argc; ++arg) {
        songs.push_back(load(argv[arg]));
    }
    for (std::size_t number = 0; number < weightings.size(); ++number) {
        for (const Song& song : songs) {
            const std::vector<Pair> line = listedPairs(song, weightings[number]);
            if (showLines) {
                for (const auto& [unit, key] : line) {
                    std::cout << "#\t" << number << '\t' << song.file << '\t' << unit << '\t' << key
                              << '\n';
                }
            }
            std::cout << number << '\t' << song.file << '\t' << matches(line, song.tune) << '\t'
                      << line.size() << '\t' << song.tune.size() << '\n';
        }
    }
}
