// What the program's command line asks for: a file to open at start, its usage or its version.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ringscribe {

struct CommandLine {
    enum class Action {
        run,     // the window, opening `file` when one is named
        usage,   // -h, --help
        version, // --version
        refused, // an option the program does not know; `refusal` says which
    };
    Action action = Action::run;
    std::optional<std::string> file;
    std::string refusal;
};

// Reads the arguments after the program's name. The first argument that is not an option is
// the file; "--" ends the options, so that a file whose name starts with "-" can be named.
// Further files are left, as a drop of several files takes the first.
CommandLine readCommandLine(const std::vector<std::string>& arguments);

// The text of --help, ending with a new line.
extern const char* const commandLineUsage;

} // namespace ringscribe
