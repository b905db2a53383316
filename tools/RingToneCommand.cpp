// The converter's ring tones: parsing their options, and writing each kind through the
// converter's outputs.
#include "tools/RingToneCommand.h"

#include "notelist/NoteList.h"
#include "platform/vcl/Exceptions.h"
#include "platform/vcl/SaveFile.h"
#include "tools/AudioRingTone.h"

#include <stdexcept>

namespace ringscribe {

// Reads the command-line options of the ring tones into a RingToneOptions and later writes the
// kind they ask for. The options are taken one argument at a time and checked against each other
// once the whole line is read, because they may come in any order. Writing first lists the part as
// a phone voice and gives that list to the iMelody, MIDI or audio branch. iMelody text leaves
// through the caller's output, MIDI bytes are saved under the named file, and audio goes to
// whichever writeAudioRingTone is linked in. Wrong options are thrown as std::invalid_argument.
const char* const ringToneUsage =
    R"(  --imelody              write the same voice as --phone as iMelody text instead (VERSION:1.2,
                         FORMAT:CLASS1.0, CR LF line ends, no line over 75 characters):
                         NAME the file's name, BEAT the tempo of most of the tune (held
                         within 25 to 900), octaves *0 to *8 (key 60 is *3c); a tune outside
                         them moves as --rtttl moves it, standard error saying how many
                         notes were moved alone
  --midi-ringtone OUT.mid
                         write the same voice as a one-voice MIDI ring tone into OUT.mid, as
                         a whole or not at all: a format 0 file of one channel and one tempo
                         (that of most of the tune) in the phone list's lengths
  --midi-program square|part
                         what the MIDI ring tone plays on: a square lead (General MIDI
                         program 81, the default, as Play plays the phone list) or the
                         part's own program
  --audio OUT.ogg        render an audio ring tone into OUT, as a whole or not at all: OGG
                         Vorbis, WAV or FLAC by its extension (.ogg, .wav, .flac; .mp3 where
                         the installed libsndfile writes MP3), 44.1 kHz stereo, the section
                         (or the song, up to its last note's end) and then a fade-out of 2
                         seconds, the loudest peak at -1 dBFS
  --audio-of part|song|list
                         what --audio renders: the part alone on its own instrument, the
                         whole song (every part; the default), or the phone list as a phone
                         plays it (square lead), from its first note
)";

namespace {

// "--name VALUE" or "--name=VALUE": the value, when `arg` is that option.
std::optional<std::string> optionValue(std::string_view arg, std::string_view name,
                                       const std::function<std::string(std::string_view)>& value) {
    // In the two-argument form the callback supplies the value and moves the caller's position
    // past it, so it may be called only once the name has matched.
    if (arg == name) {
        return value(arg);
    }
    // The '=' must follow the name directly: for --audio, the argument --audio-of=list has '-' at
    // index 7 and is left for its own option. The size test comes first, so the index stays inside
    // the view. "--audio=" matches with an empty value, which fileOption then refuses.
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        return std::string(arg.substr(name.size() + 1));
    }
    return std::nullopt;
}

// The same kind given twice is accepted, and the later file name replaces the earlier one; only a
// different kind is refused.
void setKind(RingToneOptions& options, RingToneKind kind) {
    if (options.kind != RingToneKind::none && options.kind != kind) {
        throw std::invalid_argument("--imelody, --midi-ringtone and --audio write one ring tone "
                                    "each: give one of them");
    }
    options.kind = kind;
}

// The match is exact, so "Square" is refused. The result goes into an optional, so that
// checkRingToneOptions can tell a square lead that was asked for from the default.
RingToneProgram programNamed(const std::string& name) {
    if (name == "square") {
        return RingToneProgram::squareLead;
    }
    if (name == "part") {
        return RingToneProgram::part;
    }
    throw std::invalid_argument("invalid --midi-program '" + name + "' (square or part)");
}

AudioOf audioOfNamed(const std::string& name) {
    if (name == "part") {
        return AudioOf::part;
    }
    if (name == "song") {
        return AudioOf::song;
    }
    if (name == "list") {
        return AudioOf::list;
    }
    throw std::invalid_argument("invalid --audio-of '" + name + "' (part, song or list)");
}

// A file that the ring tone names, as -o names one: "-" is not standard output here, since a
// MIDI or audio file is no text for a terminal.
std::string fileOption(const std::string& value, std::string_view name) {
    // An empty name must not get through, because an empty RingToneOptions::file means that the
    // ring tone names no file.
    if (value.empty() || value == "-") {
        throw std::invalid_argument(std::string(name) + " needs a file name");
    }
    return value;
}

// Saves `bytes` as the file the options name, as the converter saves -o.
int saveBytes(const std::string& path, const std::string& bytes, const ConverterOutput& output) {
    try {
        // The size is passed with the data, so zero bytes inside a MIDI file are written like the
        // others instead of ending it.
        vcl::saveFileAtomically(path, [&bytes](std::ostream& out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        });
    } catch (const vcl::EInOutError& error) {
        output.report(path + ": " + error.message());
        return 2;
    }
    return 0;
}

} // namespace

bool takeRingToneOption(std::string_view arg,
                        const std::function<std::string(std::string_view)>& value,
                        RingToneOptions& options) {
    if (arg == "--imelody") {
        setKind(options, RingToneKind::iMelody);
    } else if (const auto file = optionValue(arg, "--midi-ringtone", value)) {
        setKind(options, RingToneKind::midi);
        options.file = fileOption(*file, "--midi-ringtone");
    } else if (const auto program = optionValue(arg, "--midi-program", value)) {
        options.program = programNamed(*program);
    } else if (const auto file = optionValue(arg, "--audio", value)) {
        setKind(options, RingToneKind::audio);
        options.file = fileOption(*file, "--audio");
    } else if (const auto what = optionValue(arg, "--audio-of", value)) {
        options.audioOf = audioOfNamed(*what);
    } else {
        return false;
    }
    return true;
}

void checkRingToneOptions(const RingToneOptions& options, bool hasOutputOption,
                          bool otherTextOption) {
    // These two tests come before the return for no ring tone, so that --midi-program or
    // --audio-of alone is refused rather than silently ignored.
    if (options.program && options.kind != RingToneKind::midi) {
        throw std::invalid_argument("--midi-program goes with --midi-ringtone");
    }
    if (options.audioOf && options.kind != RingToneKind::audio) {
        throw std::invalid_argument("--audio-of goes with --audio");
    }
    if (options.kind == RingToneKind::none) {
        return;
    }
    if (otherTextOption) {
        throw std::invalid_argument(
            "--list, --rtttl, --imelody, --midi-ringtone and --audio each write one thing: "
            "give one of them");
    }
    if (hasOutputOption && options.kind != RingToneKind::iMelody) {
        throw std::invalid_argument(
            "--midi-ringtone and --audio name their own file: -o does not go with them");
    }
}

int writeRingTone(const RingToneOptions& options, char** argv, const LoadedSong& song,
                  const PartId& part, const std::optional<Section>& section,
                  const ConverterOutput& output) {
    const auto reportCut = [&output](bool cut) {
        if (cut) {
            output.report(noteListLimitText());
        }
    };
    try {
        // Listed inside the try, so that an error in the section ends here for each kind alike,
        // before a file is written or the companion is started.
        const ListedPart listed = listPart(song, part, ListLengths::phone, section);
        switch (options.kind) {
        case RingToneKind::iMelody: {
            const RingTone<std::string> tone = partIMelody(listed);
            reportCut(tone.cut);
            if (tone.movedNotes > 0) {
                output.report(iMelodyMovedNotesText(tone.movedNotes));
            }
            return output.writeText([&tone](std::ostream& out) { out << tone.contents; });
        }
        case RingToneKind::midi: {
            const RingTone<std::string> tone =
                partMidiRingTone(listed, options.program.value_or(RingToneProgram::squareLead));
            reportCut(tone.cut);
            if (tone.movedNotes > 0) {
                output.report(midiRingToneMovedNotesText(tone.movedNotes));
            }
            return saveBytes(options.file, tone.contents, output);
        }
        case RingToneKind::audio:
            // The score is passed as a function, so that it is made only where it is rendered: the
            // variant that starts the companion never calls it, and the companion makes it again
            // from the same argv. Its references to listed and options hold because it is called
            // only while this function runs. What it throws reaches the handlers below.
            return writeAudioRingTone(
                {argv, options.file,
                 [&] { return partAudioScore(listed, options.audioOf.value_or(AudioOf::song)); },
                 output.report});
        // run calls this function only when a kind is set; with none, nothing is written and the
        // status is 0.
        case RingToneKind::none:
            break;
        }
    } catch (const ERingToneError& error) {
        output.report(error.message());
        return 1;
    } catch (const ESectionError& error) {
        return output.emptySection(error);
    }
    return 0;
}

} // namespace ringscribe
