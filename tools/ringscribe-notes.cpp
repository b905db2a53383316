// ringscribe-notes: converts the melody track of a Standard MIDI File into the note list and
// writes its text export, for scripts and batch work.

#include "midi/NoteName.h"
#include "midi/SmfReader.h"
#include "notelist/Conversion.h"
#include "notelist/MelodySuggestion.h"
#include "notelist/MelodyTrack.h"
#include "notelist/Parts.h"
#include "notelist/Rtttl.h"
#include "notelist/TextExport.h"
#include "platform/vcl/Exceptions.h"
#include "platform/vcl/SaveFile.h"

#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ringscribe;

const char* const programName = "ringscribe-notes";

enum ExitCode { success = 0, cannotConvert = 1, failure = 2 };

const char* const usage =
    R"(Usage: ringscribe-notes [-o OUT] [--track N] [--channel C | --melody] [--phone | --rtttl]
                        FILE.mid
       ringscribe-notes [-o OUT] --list FILE.mid

Writes the note list of the melody track of FILE.mid as text (CR LF line ends) to standard
output. The melody track is the only track of a one-track file and the second track of a
two-track file; other files need --track or --melody.

Options:
  -o OUT, --output OUT   write the text to OUT instead of standard output, as a whole or
                         not at all: a failed write leaves an existing OUT as it was
  --track N              convert track N (counted from 0)
  --channel C            convert only channel C (1 to 16) of the track: the notes of the
                         other channels are left out as if absent
  --melody               convert the part (one channel of one track) that sounds most like
                         the tune: the one the window's "Choose the melody" dialog suggests
  --list                 write the parts of the file instead, one line each, the fields
                         separated by a tab: a mark ("*" on the part --melody converts,
                         otherwise empty), track, channel, notes, lowest and highest note,
                         track name, instrument, and the part's score as the tune from 0
                         (never: percussion, or every mark of an accompaniment) to 100
  --phone                list only the lengths a phone's composer offers (1/1 to 1/32): the
                         notes on a grid of 1/32 notes, one at a time
  --rtttl                write the phone-lengths list as one line of RTTTL (ring tone text
                         transfer language) instead: NAME:d=D,o=O,b=B:NOTE,... with the file's
                         name and tempo. Octaves are scientific (key 60 is c4); a note outside
                         octaves 4 to 7, which RTTTL players play, is moved by whole octaves
                         into them, and standard error says how many were
  -h, --help             show this help and exit

Exit status: 0 when the list was written (also when it was cut at 999 entries; RTTTL has no
such limit), 1 when the file has no track to convert (for --rtttl also: no ticks per quarter
note, no notes, or more than 100000 notes and pauses; for --list and --melody also: no
notes at all, or for --melody only percussion), 2 when a file cannot be read or written
or the command line is wrong.
)";

// Messages meant for a message box go to standard error.
class StderrSink : public vcl::MessageSink {
public:
    void showMessage(const std::string& text) override { report(text); }
    void showInformation(const std::string& text) override { report(text); }

private:
    static void report(const std::string& text) {
        std::cerr << programName << ": " << text << '\n';
    }
};

struct Options {
    std::string input;
    std::optional<std::string> output;
    std::optional<std::int32_t> track;
    ChannelFilter channel;
    bool melody = false;
    bool list = false;
    ListLengths lengths = ListLengths::standard;
    bool rtttl = false;
};

class UsageError {
public:
    explicit UsageError(std::string text) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

std::int32_t parseTrack(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
        throw UsageError("invalid track number '" + std::string(text) + "'");
    }
    return value;
}

int parseChannel(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > 16) {
        throw UsageError("invalid channel '" + std::string(text) + "' (1 to 16)");
    }
    return value;
}

// Returns nothing when --help was asked for.
std::optional<Options> parseArguments(int argc, char** argv) {
    Options options;
    bool haveInput = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&](std::string_view name) -> std::string {
            if (i + 1 >= argc) {
                throw UsageError("option '" + std::string(name) + "' needs a value");
            }
            return argv[++i];
        };
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "-h" || arg == "--help") {
                return std::nullopt;
            } else if (arg == "-o" || arg == "--output") {
                options.output = value(arg);
            } else if (arg.starts_with("--output=")) {
                options.output = std::string(arg.substr(9));
            } else if (arg == "--track") {
                options.track = parseTrack(value(arg));
            } else if (arg.starts_with("--track=")) {
                options.track = parseTrack(arg.substr(8));
            } else if (arg == "--channel") {
                options.channel = parseChannel(value(arg));
            } else if (arg.starts_with("--channel=")) {
                options.channel = parseChannel(arg.substr(10));
            } else if (arg == "--melody") {
                options.melody = true;
            } else if (arg == "--list") {
                options.list = true;
            } else if (arg == "--phone") {
                options.lengths = ListLengths::phone;
            } else if (arg == "--rtttl") {
                options.rtttl = true;
            } else {
                throw UsageError("unknown option '" + std::string(arg) + "'");
            }
        } else if (haveInput) {
            throw UsageError("more than one input file");
        } else {
            options.input = arg;
            haveInput = true;
        }
    }
    if (!haveInput) {
        throw UsageError("no input file");
    }
    if (options.melody && (options.track || options.channel)) {
        throw UsageError("--melody chooses the track and channel itself");
    }
    if (options.list && (options.melody || options.track || options.channel || options.rtttl ||
                         options.lengths == ListLengths::phone)) {
        throw UsageError("--list takes no other option than -o");
    }
    return options;
}

// The file's tracks in file order, as the parts are listed from them.
std::vector<const TMidiTrack*> tracksOf(const SmfContents& midiFile) {
    std::vector<const TMidiTrack*> tracks;
    for (const auto& track : midiFile.tracks) {
        tracks.push_back(track.get());
    }
    return tracks;
}

// Standard output leaves the system's reason in errno.
int writeFailure(const std::string& destination) {
    std::cerr << programName << ": " << destination << ": "
              << (errno != 0 ? vcl::inOutErrorText(errno) : std::string("Write error")) << '\n';
    return failure;
}

// Writes what `write` puts out to OUT or, without -o, to standard output. OUT is written as the
// window saves: a failed write leaves an existing file as it was.
int writeOutput(const Options& options, const std::function<void(std::ostream&)>& write) {
    if (!options.output) {
        errno = 0;
        write(std::cout);
        std::cout.flush();
        return std::cout ? success : writeFailure("standard output");
    }
    try {
        vcl::saveFileAtomically(*options.output, write);
    } catch (const vcl::EInOutError& error) {
        std::cerr << programName << ": " << *options.output << ": " << error.message() << '\n';
        return failure;
    }
    return success;
}

const char* const noNotesText = "The MIDI file holds no notes.";

// One line per part, the suggested one marked.
int writePartList(const Options& options, TrackList tracks) {
    const std::vector<Part> parts = listParts(tracks);
    if (parts.empty()) {
        std::cerr << programName << ": " << noNotesText << '\n';
        return cannotConvert;
    }
    const MelodyScores scores = scoreMelodyParts(tracks, parts);
    return writeOutput(options, [&](std::ostream& out) {
        for (std::size_t index = 0; index < parts.size(); ++index) {
            const Part& part = parts[index];
            out << (scores.suggestion == index ? "*" : "") << '\t' << part.track << '\t'
                << part.channel << '\t' << part.noteCount << '\t' << NoteName(part.lowestKey)
                << '\t' << NoteName(part.highestKey) << '\t' << part.trackName << '\t'
                << part.instrumentName << '\t' << std::lround(scores.scores[index]) << '\n';
        }
    });
}

// The part's phone-lengths list as one line of RTTTL text.
int writeRtttlText(const Options& options, const SmfContents& midiFile, const TMidiTrack& track,
                   ChannelFilter channel) {
    RtttlTune tune;
    try {
        tune = rtttlOfTrack(rtttlName(options.input), track, midiFile.ticksPerQuarter,
                            rtttlBeatsPerMinute(midiFile.microsPerTick, midiFile.ticksPerQuarter), channel);
    } catch (const ERtttlError& error) {
        std::cerr << programName << ": " << error.message() << '\n';
        return cannotConvert;
    }
    if (tune.movedNotes > 0) {
        std::cerr << programName << ": " << rtttlMovedNotesText(tune.movedNotes) << '\n';
    }
    return writeOutput(options, [&tune](std::ostream& out) { out << tune.text << '\n'; });
}

int run(const Options& options) {
    SmfContents midiFile;
    try {
        readSmfFile(options.input, midiFile);
    } catch (const vcl::EInOutError& error) {
        std::cerr << programName << ": " << options.input << ": " << error.message() << '\n';
        return failure;
    }

    const std::vector<const TMidiTrack*> tracks = tracksOf(midiFile);
    if (options.list) {
        return writePartList(options, tracks);
    }
    std::optional<std::int32_t> track = options.track ? options.track : melodyTrackIndex(static_cast<std::int32_t>(tracks.size()));
    ChannelFilter channel = options.channel;
    if (options.melody) {
        const std::vector<Part> parts = listParts(tracks);
        const std::optional<std::size_t> suggestion = suggestMelody(tracks, parts);
        if (!suggestion) {
            std::cerr << programName << ": "
                      << (parts.empty() ? noNotesText : "The MIDI file holds only percussion.")
                      << '\n';
            return cannotConvert;
        }
        track = parts[*suggestion].track;
        channel = parts[*suggestion].channel;
    }
    if (!track) {
        std::cerr << programName << ": "
                  << multipleChannelsText << '\n'
                  << programName << ": use --list and --track, or --melody\n";
        return cannotConvert;
    }
    if (static_cast<std::size_t>(*track) >= tracks.size()) {
        const auto count = tracks.size();
        std::cerr << programName << ": " << options.input << " has " << count
                  << (count == 1 ? " track" : " tracks") << "; there is no track " << *track
                  << '\n';
        return cannotConvert;
    }
    if (options.rtttl) {
        return writeRtttlText(options, midiFile, *tracks[static_cast<std::size_t>(*track)],
                              channel);
    }

    vcl::TStringGrid grid;
    prepareNoteGrid(grid);
    std::int32_t lastNoteTime = 0;
    StderrSink messages;
    ConvertTrack(*tracks[static_cast<std::size_t>(*track)], midiFile.ticksPerQuarter, grid,
                 lastNoteTime, messages, options.lengths, channel);

    return writeOutput(options,
                       [&](std::ostream& out) { writeNoteListText(out, options.input, grid); });
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Options> options;
    try {
        options = parseArguments(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << programName << ": " << error.text() << '\n'
                  << "Try '" << programName << " --help' for more information.\n";
        return failure;
    }
    if (!options) {
        std::cout << usage;
        return std::cout ? success : failure;
    }
    return run(*options);
}
