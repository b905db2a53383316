// Capture of everything the process writes to standard output and error.
#pragma once

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

// Sends everything the process writes to standard output and standard error, from any
// library, into a file while it lives; text() gives what was written.
class OutputCapture {
public:
    OutputCapture() {
        flushAll();
        std::snprintf(path_, sizeof path_, "/tmp/ringscribe-capture-XXXXXX");
        file_ = mkstemp(path_);
        savedOut_ = dup(STDOUT_FILENO);
        savedErr_ = dup(STDERR_FILENO);
        dup2(file_, STDOUT_FILENO);
        dup2(file_, STDERR_FILENO);
    }

    ~OutputCapture() {
        restore();
        unlink(path_);
    }

    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Ends the capture and returns what was written meanwhile.
    std::string text() {
        restore();
        std::ifstream in(path_);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

private:
    static void flushAll() {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
    }

    void restore() {
        if (savedOut_ < 0) {
            return;
        }
        flushAll();
        dup2(savedOut_, STDOUT_FILENO);
        dup2(savedErr_, STDERR_FILENO);
        close(savedOut_);
        close(savedErr_);
        close(file_);
        savedOut_ = savedErr_ = -1;
    }

    char path_[64];
    int file_ = -1;
    int savedOut_ = -1;
    int savedErr_ = -1;
};
