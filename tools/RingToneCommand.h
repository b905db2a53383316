// The converter's ring tones: their options, and the writing of iMelody text, a one-voice MIDI
// ring tone or an audio file of the chosen part.
#pragma once

#include "midi/PartId.h"
#include "notelist/LoadedSong.h"
#include "notelist/RingTones.h"
#include "notelist/Sections.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace ringscribe {

enum class RingToneKind : std::uint8_t { none, iMelody, midi, audio };

struct RingToneOptions {
    RingToneKind kind = RingToneKind::none;
    // The file of a MIDI or audio ring tone.
    std::string file;
    std::optional<RingToneProgram> program;
    std::optional<AudioOf> audioOf;
};

// The lines of --help that tell the ring tones' options.
extern const char* const ringToneUsage;

// Takes `arg` when it is a ring tone's option, its value through `value` (which names the
// option when it has none). Throws std::invalid_argument with the reason for a value it does
// not know.
bool takeRingToneOption(std::string_view arg,
                        const std::function<std::string(std::string_view)>& value,
                        RingToneOptions& options);

// Throws std::invalid_argument when the options do not go together: a second kind of ring tone,
// --midi-program without --midi-ringtone, --audio-of without --audio, -o with a ring tone that
// names its own file, or (given as `textOutput`) any other text the converter writes.
void checkRingToneOptions(const RingToneOptions& options, bool hasOutputOption,
                          bool otherTextOption);

// What the converter gives the ring tones to write through: the text output (-o, or standard
// output), its reports on standard error, and its answer to a section without notes. Each
// answers the exit status.
struct ConverterOutput {
    std::function<int(const std::function<void(std::ostream&)>& write)> writeText;
    std::function<void(const std::string& text)> report;
    std::function<int(const ESectionError& error)> emptySection;
};

// Writes the ring tone the options ask for, of `part` of `song` (and its section); `argv` is the
// converter's command line, for the audio side (see AudioRingTone.h). Answers the exit status: 1
// when the part or section has no ring tone, 2 when a file cannot be written.
int writeRingTone(const RingToneOptions& options, char** argv, const LoadedSong& song,
                  const PartId& part, const std::optional<Section>& section,
                  const ConverterOutput& output);

} // namespace ringscribe
