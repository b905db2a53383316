// Running the headless converter as a program: its exit status and what it wrote on its two
// streams.
#pragma once

#include "tests/support/ProgramRun.h"

namespace ringscribe::test {

// Runs the converter with `args`, as runProgram runs a program.
inline Outcome runConverter(const TempFolder& folder, const std::vector<std::string>& args,
                            const std::function<void(pid_t)>& whileRunning = {}) {
    return runProgram(RINGSCRIBE_NOTES, folder, args, whileRunning);
}

} // namespace ringscribe::test
