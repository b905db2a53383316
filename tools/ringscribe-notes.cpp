// ringscribe-notes: converts the melody track of a Standard MIDI File into the note list and
// writes its text export, for scripts and batch work.

#include "midi/PartTrack.h"
#include "midi/SmfReader.h"
#include "midi/StatusBytes.h"
#include "notelist/ListedNotes.h"
#include "notelist/ListedPart.h"
#include "notelist/LoadedSong.h"
#include "notelist/NoteName.h"
#include "notelist/Sections.h"
#include "notelist/TextExport.h"
#include "platform/vcl/Exceptions.h"
#include "platform/vcl/SaveFile.h"
#include "tools/OneField.h"
#include "tools/RingToneCommand.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace ringscribe;

// Turns one MIDI file into text or a ring tone as the command line asks. main parses the arguments
// into an Options, refuses an output that is the input file, and hands over to run. run reads the
// file, serves --list and --why at once because they cover all parts, then picks one part for
// RTTTL, a ring tone or the plain note list. Text goes through writeOutput, which serves both -o
// and standard output, while notices go to standard error. Wrong usage travels as UsageError up to
// main; later errors are reported where they are caught and become an exit code.
const char* const programName = "ringscribe-notes";

// The ring tones' code returns the same numbers as plain integers, and run passes them on
// unchanged, so a value changed here must be changed there too.
enum ExitCode { success = 0, cannotConvert = 1, failure = 2 };

// Said when a file has neither one nor two tracks and no option names the part.
const char* const multipleChannelsText =
    "MIDI file consists of multiple channels. Cannot convert the MIDI file.";
const char* const outputIsInputText = "The output file is the input file";

// The help is printed in three pieces: this one, ringToneUsage and usageEnd. Each raw string ends
// with a line break, and the next begins right after its opening parenthesis, so they join without
// a gap.
const char* const usage =
    R"(Usage: ringscribe-notes [-o OUT] [--track N] [--channel C | --melody] [--bars FROM-TO]
                        [--phone | --rtttl | --imelody | --midi-ringtone OUT.mid
                        | --audio OUT.ogg] FILE.mid
       ringscribe-notes [-o OUT] --list FILE.mid
       ringscribe-notes [-o OUT] --why FILE.mid

Writes the note list of the melody track of FILE.mid as text (CR LF line ends) to standard
output. The melody track is the only track of a one-track file and the second track of a
two-track file; other files need --track or --melody.

Options:
  -o OUT, --output OUT   write the text to OUT instead of standard output, as a whole or
                         not at all: a failed write leaves an existing OUT as it was. "-o -"
                         is standard output. OUT is replaced by a new file: a symbolic link
                         stays and its file gets the text, but a hard link is broken, the
                         file's other names keeping the old text. Refused, with nothing
                         written: OUT that is the input file (also through a link), a file
                         the user may not write or that grants writing to no one, a pipe
                         that no program reads from, a link into a folder that does not exist
  --track N              convert track N (counted from 0)
  --channel C            convert only channel C (1 to 16) of the track: the notes of the
                         other channels are left out as if absent
  --melody               convert the part (one channel of one track) that sounds most like
                         the tune: the one the window's "Choose the melody" dialog suggests
  --bars FROM-TO         convert only bars FROM to TO (counted from 1; "FROM-" runs to the
                         end of the song): the notes that start in them, each cut at the
                         section's end, listed from the section's start. Bars follow the
                         time signatures of every track (4/4 until the first); when the
                         section holds no notes, standard error says how many bars the song
                         has
  --list                 write the parts of the file instead, one line each, the fields
                         separated by a tab: a mark ("*" on the part --melody converts,
                         otherwise empty), track, channel, notes, lowest and highest note,
                         track name, instrument, the part's score as the tune from 0
                         (never: percussion, a part too small, silent or a karaoke cue, or
                         every mark of an accompaniment) to 100, and "sung" on the part the
                         file's lyrics fall on (then also the part --melody converts),
                         otherwise empty
  --why                  write why each part scores what it does: its measures, the points
                         each adds to the score's sum, what bars it from being the tune, the
                         part it doubles and how well the lyrics fall on it
  --phone                list the part as one voice in the lengths a phone's composer offers
                         (1/1, 3/4, 1/2, 1/4, 1/8, 1/16, 1/32): the tune's line (where notes
                         sound together, the voice that stands out as the tune, resting where
                         it rests) on a grid of 1/32 notes, short gaps held, raised by whole
                         octaves while a note lies below the phone's octave 0 (key 36)
  --rtttl                write the same voice as one line of RTTTL (ring tone text transfer
                         language) instead: NAME:d=D,o=O,b=B:NOTE,... with the file's name and
                         the tempo of most of the tune (halved or doubled into 25 to 900), in
                         the lengths 1 to 32 and the dotted 1. to 16. Octaves are scientific
                         (key 60 is c4); the whole tune moves by the octaves that put most
                         notes in octaves 4 to 7, which RTTTL players play, and a note still
                         outside is moved alone, standard error saying how many were
)";

// After the ring tones' options.
const char* const usageEnd =
    R"(  -h, --help             show this help and exit

Exit status: 0 when the list was written (also when it was cut at 999 entries; RTTTL has no
such limit), 1 when the file has no track to convert or the part holds no notes (a channel
without notes, or notes never closed; a track without any note gives an empty list) or the
section none (also a section past the song's end) (for --rtttl also: no division, no notes,
a tempo without a form, or more than 100000 notes and pauses;
for --list and --melody also: no notes at all, or for --melody only percussion; for the ring
tones also: no division), 2 when a file cannot be read or written (for --audio also: a kind
of file that cannot be written), or OUT is refused, or the command line is wrong.
)";

// Messages the window shows in a message box go to standard error.
void report(const std::string& text) {
    std::cerr << programName << ": " << text << '\n';
}

struct Options {
    std::string input;
    // Unset means standard output, whether -o was absent or given as "-".
    std::optional<std::string> output;
    // Optional, since 0 is a valid track number and cannot stand for "not given".
    std::optional<std::int32_t> track;
    ChannelFilter channel;
    bool melody = false;
    bool list = false;
    bool why = false;
    ListLengths lengths = ListLengths::standard;
    bool rtttl = false;
    std::optional<Section> section;
    RingToneOptions ringTone;
};

// A wrong command line, with the reason to print. It does not derive from std::exception, so the
// handlers for std::invalid_argument let it pass: a missing value, thrown from inside
// takeRingToneOption, reaches main as it is.
class UsageError {
public:
    explicit UsageError(std::string text) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// std::from_chars stops at the first character it cannot use, so its end is compared with the end
// of the text: "3x" yields 3 but is refused. A leading "+" or space and a number too large for 32
// bits are errors, while "-1" parses and is refused by the sign test. The text needs no
// terminating zero, so the part after "--track=" can be passed as a view.
std::int32_t parseTrack(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
        throw UsageError("invalid track number '" + std::string(text) + "'");
    }
    return value;
}

// Follows the whole-text rule of parseTrack, with the range 1 to 16: "0" and "17" parse and are
// then refused. The number is kept as typed, counted from 1.
int parseChannel(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > 16) {
        throw UsageError("invalid channel '" + std::string(text) + "' (1 to 16)");
    }
    return value;
}

Section parseBars(const std::string& text) {
    // A badly written range is a command-line error, status 2. Turned into a UsageError here, it
    // stays apart from the ESectionError of a section without notes, which gives status 1.
    try {
        return parseSection(text);
    } catch (const ESectionError& error) {
        throw UsageError(error.message());
    }
}

// "-" names standard output, as for other command-line tools; a file of that name is "./-".
std::optional<std::string> outputOption(std::string value) {
    // A later "-o -" also cancels an earlier "-o OUT", since the result replaces what was stored.
    if (value == "-") {
        return std::nullopt;
    }
    return value;
}

// Takes a ring tone's option, its wrong values a command-line error.
bool ringToneOption(std::string_view arg, const std::function<std::string(std::string_view)>& value,
                    RingToneOptions& options) {
    try {
        return takeRingToneOption(arg, value, options);
    } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
    }
}

// Returns nothing when --help was asked for.
std::optional<Options> parseArguments(int argc, char** argv) {
    Options options;
    bool haveInput = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as the value, whatever it starts with, and moves i so that the
        // loop does not read it again. It must be called once per option, as each call uses up an
        // argument. "--track --list" therefore tries to read "--list" as the track number and
        // fails.
        const auto value = [&](std::string_view name) -> std::string {
            if (i + 1 >= argc) {
                throw UsageError("option '" + std::string(name) + "' needs a value");
            }
            return argv[++i];
        };
        // A lone "-" fails the length test and counts as the input name. After "--" nothing is an
        // option any more, which is how a file such as "-tune.mid" can be given.
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "-h" || arg == "--help") {
                // Returns at once: what follows --help is not looked at, though a wrong option
                // before it has already thrown.
                return std::nullopt;
            } else if (arg == "-o" || arg == "--output") {
                options.output = outputOption(value(arg));
            } else if (arg.starts_with("--output=")) {
                options.output = outputOption(std::string(arg.substr(9)));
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
            } else if (arg == "--why") {
                options.why = true;
            } else if (arg == "--bars") {
                options.section = parseBars(value(arg));
            } else if (arg.starts_with("--bars=")) {
                options.section = parseBars(std::string(arg.substr(7)));
            } else if (arg == "--phone") {
                options.lengths = ListLengths::phone;
            } else if (arg == "--rtttl") {
                options.rtttl = true;
            } else if (!ringToneOption(arg, value, options.ringTone)) {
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
    // The track is tested for being set, not for its value, so --track 0 conflicts with --melody
    // too.
    if (options.melody && (options.track || options.channel)) {
        throw UsageError("--melody chooses the track and channel itself");
    }
    if (options.list && options.why) {
        throw UsageError("--list and --why cannot be combined");
    }
    if ((options.list || options.why) &&
        (options.melody || options.track || options.channel || options.rtttl || options.section ||
         options.lengths == ListLengths::phone)) {
        throw UsageError(std::string(options.list ? "--list" : "--why") +
                         " takes no other option than -o");
    }
    try {
        checkRingToneOptions(options.ringTone, options.output.has_value(),
                             options.list || options.rtttl);
    } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
    }
    return options;
}

// The file the options write: OUT, or the ring tone's own file.
std::optional<std::string> outputFile(const Options& options) {
    // fileOption lets no empty name through, so an empty file tells that the ring tone named none.
    // checkRingToneOptions has already refused a file from -o beside it, so no output is passed
    // over here.
    if (!options.ringTone.file.empty()) {
        return options.ringTone.file;
    }
    return options.output;
}

// Whether the output file is the input file itself: under its own name, through a symbolic link
// or a hard link, so that writing it would destroy the file being converted.
bool outputIsInput(const Options& options) {
    const std::optional<std::string> file = outputFile(options);
    struct stat input {};
    struct stat output {};
    // stat follows symbolic links, and device and inode together identify a file, so different
    // paths to one file compare equal. Standard output, or an output that does not exist yet,
    // gives false. So does an input that stat cannot find; reading it reports the reason later.
    return file && ::stat(options.input.c_str(), &input) == 0 &&
           ::stat(file->c_str(), &output) == 0 && input.st_dev == output.st_dev &&
           input.st_ino == output.st_ino;
}

// Standard output leaves the system's reason in errno.
int writeFailure(const std::string& destination) {
    // An errno of 0 means that the stream failed without a reason from the system, so a general
    // text is printed.
    std::cerr << programName << ": " << destination << ": "
              << (errno != 0 ? vcl::inOutErrorText(errno) : std::string("Write error")) << '\n';
    return failure;
}

// Writes what `write` puts out to OUT or, without -o, to standard output. OUT is written as the
// window saves: a failed write leaves an existing file as it was.
int writeOutput(const Options& options, const std::function<void(std::ostream&)>& write) {
    if (!options.output) {
        // Cleared so that a value left by an earlier, unrelated call is not reported as the reason
        // why this write failed.
        errno = 0;
        write(std::cout);
        // The text may still lie in the stream's buffer; only after the flush does the state of
        // std::cout tell whether it could be written, on a full disk for example.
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

// A channel without notes, or a track whose notes are never closed, would give an empty list that
// looks like a converted tune. A track without a single note keeps its empty list.
bool listsNothing(const TMidiTrack& track, ChannelFilter channel) {
    if (ListedNotes(track, channel).next()) {
        return false;
    }
    // With a channel named, the lack of a listed note is reason enough to refuse. Without one, the
    // track is refused only if some event starts a note; a track with no such event gives false,
    // and its empty list is written.
    if (channel) {
        return true;
    }
    for (std::int32_t index = 0; index < track.EventCount(); ++index) {
        const TMidiEvent& event = *track.EventAt(index);
        if (status::startsNote(event.status, event.data2)) {
            return true;
        }
    }
    return false;
}

// One line per part, the suggested one marked.
int writePartList(const Options& options, const SongParts& song) {
    if (song.parts.empty()) {
        report(noNotesText);
        return cannotConvert;
    }
    return writeOutput(options, [&](std::ostream& out) {
        for (std::size_t index = 0; index < song.parts.size(); ++index) {
            const Part& part = song.parts[index];
            // An unset suggestion equals no index, so no line is marked then. Tabs and line breaks
            // separate the fields and lines, which is why both names pass through oneField. The
            // channel is read without a test: each part in the list must have one.
            out << (song.suggestion == index ? "*" : "") << '\t' << part.id.track << '\t'
                << *part.id.channel << '\t' << part.noteCount << '\t' << NoteName(part.lowestKey)
                << '\t' << NoteName(part.highestKey) << '\t' << oneField(part.trackName) << '\t'
                << oneField(part.instrumentName) << '\t' << std::lround(song.scores[index]) << '\t'
                << (song.sung == index ? "sung" : "") << '\n';
        }
    });
}

// What keeps a part from being the tune, in words.
const char* barText(TuneBar bar) {
    switch (bar) {
    case TuneBar::none:
        return "";
    case TuneBar::percussion:
        return "percussion";
    case TuneBar::fewNotes:
        return "too few notes";
    case TuneBar::silent:
        return "silent: every note of velocity 0";
    case TuneBar::cue:
        return "a cue: its notes a few ticks long and nearly silent";
    case TuneBar::noPhoneEntries:
        return "its phone list would hold no entry";
    }
    return "";
}

// Why each part scores what it does: a block per part, its measures and their points.
int writeReasons(const Options& options, const SmfContents& song) {
    // The tracks are pointers into song, which must stay in place until the text is written. An
    // index into parts also finds the part's entry in reasons.parts and scores.scores, so parts
    // must not be sorted or filtered after the reasons are made.
    const std::vector<const TMidiTrack*> tracks = tracksOf(song);
    const std::vector<Part> parts = listParts(tracks);
    if (parts.empty()) {
        report(noNotesText);
        return cannotConvert;
    }
    const MelodyReasons reasons =
        explainMelodyParts(tracks, parts, suggestionHints(song, tracks, parts));
    const MelodyScores& scores = reasons.scores;
    const auto place = [&parts](std::size_t index) {
        return "track " + std::to_string(parts[index].id.track) + ", channel " +
               std::to_string(*parts[index].id.channel);
    };
    return writeOutput(options, [&](std::ostream& out) {
        char line[96];
        for (std::size_t index = 0; index < parts.size(); ++index) {
            const Part& part = parts[index];
            const TuneReasons& why = reasons.parts[index];
            out << place(index) << " (" << oneField(part.trackName) << ", "
                << oneField(part.instrumentName) << "): score "
                << std::lround(scores.scores[index]);
            // One word follows "suggested": the lyrics come first, then the confidence. A
            // suggested part that is also sung says "sung" even when the confidence is sure.
            if (scores.suggestion == index) {
                out << ", suggested"
                    << (scores.sung == index                          ? ", sung"
                        : scores.confidence == MelodyConfidence::sure ? ", sure"
                                                                      : ", perhaps");
            }
            out << '\n';
            if (why.bar != TuneBar::none) {
                out << "  not the tune: " << barText(why.bar) << '\n';
            }
            if (why.bar == TuneBar::percussion) {
                // Percussion gets no table of measures; parts barred for another reason still show
                // theirs.
                continue;
            }
            const MelodyMeasures& m = why.measures;
            std::snprintf(line, sizeof line, "  notes %d, median key %.1f, lyrics fit %.2f\n",
                          m.noteCount, m.medianKey, why.lyricFit);
            out << line;
            // A part that doubles no other carries its own index as its group, and the line is
            // left out.
            if (why.doublingGroup != index) {
                out << "  doubles " << place(why.doublingGroup) << '\n';
            }
            // The name column is 20 wide and the two number columns 8 each, here and in the rows
            // below, so that the table stays aligned. Points carry their sign: 1.5 prints as
            // "+1.500" after two spaces.
            std::snprintf(line, sizeof line, "  %-20s %8s %8s\n", "measure", "value", "points");
            out << line;
            for (std::size_t term = 0; term < tuneTermCount; ++term) {
                const auto which = static_cast<TuneTerm>(term);
                // The %s needs a terminated string, so the name is copied into a std::string, a
                // temporary that lives until snprintf has returned.
                std::snprintf(line, sizeof line, "  %-20s %8.3f %+8.3f\n",
                              std::string(tuneTermName(which)).c_str(), why.terms[term],
                              tunePointsOf(which, why.terms[term]));
                out << line;
            }
            std::snprintf(line, sizeof line, "  %-20s %8s %+8.3f\n", "constant", "",
                          tuneSumConstant());
            out << line;
            std::snprintf(line, sizeof line, "  %-20s %8s %+8.3f = score %.0f\n", "sum", "",
                          why.sum, why.ownScore);
            out << line;
        }
    });
}

// A section without notes, and how many bars the song has, to choose another.
int reportEmptySection(const Options& options, const LoadedSong& song, const ESectionError& error) {
    report(error.message());
    const std::int64_t bars = song.barLines().barCount();
    std::cerr << programName << ": " << options.input << " has " << bars
              << (bars == 1 ? " bar" : " bars") << '\n';
    return cannotConvert;
}

// The part's one-voice line as one line of RTTTL text.
int writeRtttlText(const Options& options, const LoadedSong& song, const PartId& part) {
    RtttlTune tune;
    try {
        // The text is the same whichever lengths the list gives; the standard list stops at its
        // limit, where the phone list would walk the whole line a second time.
        tune = partRtttl(listPart(song, part, ListLengths::standard, options.section));
    } catch (const ERtttlError& error) {
        report(error.message());
        return cannotConvert;
    } catch (const ESectionError& error) {
        return reportEmptySection(options, song, error);
    }
    if (tune.movedNotes > 0) {
        report(rtttlMovedNotesText(tune.movedNotes));
    }
    return writeOutput(options, [&tune](std::ostream& out) { out << tune.text << '\n'; });
}

// The part the options name: the suggestion under --melody, else the track --track names (or
// the part the file opens with) and the channel of --channel. Nothing, said, when there is
// none.
std::optional<PartId> chosenPart(const Options& options, const LoadedSong& song) {
    if (options.melody) {
        const SongParts& parts = song.parts();
        // A missing suggestion has two causes, told apart by whether the song has any parts at
        // all.
        if (!parts.suggestion) {
            report(parts.parts.empty() ? noNotesText : "The MIDI file holds only percussion.");
            return std::nullopt;
        }
        return parts.parts[*parts.suggestion].id;
    }
    std::optional<PartId> part =
        options.track ? PartId{*options.track, std::nullopt} : openingPart(song);
    if (!part) {
        report(multipleChannelsText);
        report("use --list and --track, or --melody");
        return std::nullopt;
    }
    // run dereferences the track of this part, so a number past the last track must stop here.
    // Tracks count from 0: a file of two tracks has 0 and 1, and --track 2 is refused.
    if (trackOf(song.contents(), *part) == nullptr) {
        const auto count = song.contents().tracks.size();
        std::cerr << programName << ": " << options.input << " has " << count
                  << (count == 1 ? " track" : " tracks") << "; there is no track " << part->track
                  << '\n';
        return std::nullopt;
    }
    // Set for the opening part as well as for a named track, so --channel works without --track.
    // When it is unset, the part is the whole track.
    part->channel = options.channel;
    return part;
}

int run(const Options& options, char** argv) {
    SmfContents contents;
    try {
        readSmfFile(options.input, contents);
    } catch (const EDamagedEnd& error) {
        // Every track was read whole: the damage is told, and the song converted.
        std::cerr << programName << ": " << options.input << ": " << error.message() << '\n';
    } catch (const vcl::EInOutError& error) {
        std::cerr << programName << ": " << options.input << ": " << error.message() << '\n';
        return failure;
    }
    const LoadedSong song(options.input, contents);
    // These two cover all parts, so they are served before one is chosen: a file that needs
    // --track or --melody for a conversion can still be listed without them.
    if (options.list) {
        return writePartList(options, song.parts());
    }
    if (options.why) {
        return writeReasons(options, contents);
    }
    const std::optional<PartId> part = chosenPart(options, song);
    if (!part) {
        return cannotConvert;
    }
    // RTTTL and the ring tones leave before the tests for an empty list below; they tell of a part
    // they cannot write through their own errors.
    if (options.rtttl) {
        return writeRtttlText(options, song, *part);
    }
    if (options.ringTone.kind != RingToneKind::none) {
        // The callbacks hold references to options and song, which is enough because writeRingTone
        // uses them only while it runs. Through them the ring tones write to -o and report the
        // song's bar count without knowing this program's Options.
        return writeRingTone(
            options.ringTone, argv, song, *part, options.section,
            {[&options](const auto& write) { return writeOutput(options, write); }, report,
             [&](const ESectionError& error) { return reportEmptySection(options, song, error); }});
    }
    if (listsNothing(*trackOf(contents, *part), part->channel)) {
        report(partWithoutNotesText);
        return cannotConvert;
    }
    std::optional<ListedPart> listed;
    try {
        listed.emplace(listPart(song, *part, options.lengths, options.section));
    } catch (const ESectionError& error) {
        return reportEmptySection(options, song, error);
    }
    // Notes too short for the grid leave nothing to key in: no list, rather than an empty one
    // that looks converted.
    if (listed->list().entries.empty() && ListedNotes(listed->notes(), part->channel).next()) {
        report(partWithoutNotesText);
        return cannotConvert;
    }
    // A list cut at its limit is still written and the status stays 0, so this notice is the only
    // sign of the cut outside the text.
    if (listed->list().cut) {
        report(noteListLimitText());
    }
    return writeOutput(options, [&listed](std::ostream& out) { writeNoteListText(out, *listed); });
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
    // An empty result means --help and not an error, so the text goes to standard output and the
    // status is 0 unless that write fails.
    if (!options) {
        std::cout << usage << ringToneUsage << usageEnd;
        return std::cout ? success : failure;
    }
    // Tested before anything is read or written, and for the file of a ring tone as well as for
    // -o.
    if (outputIsInput(*options)) {
        std::cerr << programName << ": " << *outputFile(*options) << ": " << outputIsInputText
                  << '\n';
        return failure;
    }
    // argv goes along as main received it, because an audio ring tone may start the companion with
    // it; execv finds the end of the list by the null pointer that closes argv.
    return run(*options, argv);
}
