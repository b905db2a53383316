// Running one of the program's executables: its exit status and what it wrote on its two
// streams.
#pragma once

#include "tests/TempFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace ringscribe::test {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs `program` with `args`, its standard output and error caught in files of `folder`.
// `whileRunning`, when given, is called with the process's id before it is waited for; a run
// that a signal ended has the status 128 + the signal's number.
inline Outcome runProgram(const std::string& program, const TempFolder& folder,
                          const std::vector<std::string>& args,
                          const std::function<void(pid_t)>& whileRunning = {}) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    const auto outPath = folder.path() / "stdout";
    const auto errPath = folder.path() / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (whileRunning) {
        whileRunning(pid);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    const int code = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    return {code, readFile(outPath), readFile(errPath)};
}

} // namespace ringscribe::test
