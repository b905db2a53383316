// ringscribe-notes: converts the melody track of a Standard MIDI File into the note list and
// writes its text export, for scripts and batch work.

#include "midi/SmfReader.h"
#include "notelist/Conversion.h"
#include "notelist/MelodyTrack.h"
#include "notelist/TextExport.h"
#include "platform/vcl/Exceptions.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace ringscribe;

const char* const programName = "ringscribe-notes";

enum ExitCode { success = 0, cannotConvert = 1, failure = 2 };

const char* const usage = R"(Usage: ringscribe-notes [-o OUT] [--track N] FILE.mid

Writes the note list of the melody track of FILE.mid as text (CR LF line ends) to standard
output. The melody track is the only track of a one-track file and the second track of a
two-track file; other files need --track.

Options:
  -o OUT, --output OUT   write the text to OUT instead of standard output
  --track N              convert track N (counted from 0)
  -h, --help             show this help and exit

Exit status: 0 when the list was written (also when it was cut at 999 entries), 1 when the
file has no track to convert, 2 when a file cannot be read or written or the command line is
wrong.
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
    return options;
}

// The streams leave the system's reason in errno.
int writeFailure(const std::string& destination) {
    std::cerr << programName << ": " << destination << ": "
              << (errno != 0 ? vcl::inOutErrorText(errno) : std::string("Write error")) << '\n';
    return failure;
}

int run(const Options& options) {
    SmfContents midiFile;
    try {
        readSmfFile(options.input, midiFile);
    } catch (const vcl::EInOutError& error) {
        std::cerr << programName << ": " << options.input << ": " << error.message() << '\n';
        return failure;
    }

    const std::optional<std::int32_t> track =
        options.track ? options.track : melodyTrackIndex(midiFile.numberOfTracks);
    if (!track) {
        std::cerr << programName << ": " << multipleChannelsText << '\n';
        return cannotConvert;
    }
    if (*track >= midiFile.numberOfTracks) {
        const std::int32_t count = midiFile.numberOfTracks;
        std::cerr << programName << ": " << options.input << " has " << count
                  << (count == 1 ? " track" : " tracks") << "; there is no track " << *track
                  << '\n';
        return cannotConvert;
    }

    vcl::TStringGrid grid;
    prepareNoteGrid(grid);
    std::int32_t lastNoteTime = 0;
    StderrSink messages;
    ConvertTrack(*midiFile.tracks[static_cast<std::size_t>(*track)], midiFile.ticksPerQuarter, grid,
                 lastNoteTime, messages);

    errno = 0;
    if (!options.output) {
        writeNoteListText(std::cout, options.input, grid);
        std::cout.flush();
        return std::cout ? success : writeFailure("standard output");
    }
    std::ofstream out(*options.output, std::ios::binary | std::ios::trunc);
    if (out) {
        writeNoteListText(out, options.input, grid);
        out.close();
    }
    return out ? success : writeFailure(*options.output);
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
