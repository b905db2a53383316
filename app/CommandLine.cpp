// Reading the program's command line, and its usage text.
#include "app/CommandLine.h"

namespace ringscribe {

// Turns the arguments into a single CommandLine value and holds the usage text; it prints and
// opens nothing itself, leaving that to the caller.
const char* const commandLineUsage =
    R"(Usage: ringscribe [FILE.mid]

Opens the window that turns the melody of a MIDI file into the note list a phone's melody
composer takes; FILE.mid, when given, is opened at start as File > Open opens it. Without a
display, use ringscribe-notes.

Options:
  -h, --help             show this help and exit
      --version          show the version and exit
)";

CommandLine readCommandLine(const std::vector<std::string>& arguments) {
    CommandLine command;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // A lone "-" is a name like any other: the program reads no standard input.
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            // Only the first "--" is dropped: in `-- --` the second becomes the file name.
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument == "-h" || argument == "--help") {
                // Returning at once lets the first such option decide: `a.mid --help --bogus`
                // gives usage, without the file and without refusing `--bogus`.
                return {CommandLine::Action::usage, std::nullopt, ""};
            } else if (argument == "--version") {
                return {CommandLine::Action::version, std::nullopt, ""};
            } else {
                return {CommandLine::Action::refused, std::nullopt,
                        "unknown option '" + argument + "'"};
            }
        } else if (!command.file) {
            // An empty argument also lands here and counts as the file, so a later name is
            // ignored.
            command.file = argument;
        }
    }
    return command;
}

} // namespace ringscribe
