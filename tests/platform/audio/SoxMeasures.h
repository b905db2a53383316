// What sox measures of an audio file: its length, its peak and its samples, for the tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ringscribe::test {

// What `command` writes on standard output; throws when it fails.
inline std::string commandOutput(const std::string& command) {
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    if (!pipe) {
        throw std::runtime_error("cannot run " + command);
    }
    std::string output;
    char block[65536];
    for (std::size_t read; (read = std::fread(block, 1, sizeof block, pipe.get())) > 0;) {
        output.append(block, read);
    }
    return output;
}

// The file's length in seconds, as soxi reads it from the file.
inline double soxLength(const std::string& path) {
    return std::stod(commandOutput("soxi -D '" + path + "'"));
}

// The file's highest peak of any channel in dB below full scale, from sox's stats.
inline double soxPeakDecibels(const std::string& path) {
    std::istringstream stats(commandOutput("sox '" + path + "' -n stats 2>&1"));
    for (std::string line; std::getline(stats, line);) {
        if (line.rfind("Pk lev dB", 0) == 0) {
            return std::stod(line.substr(9));
        }
    }
    throw std::runtime_error("sox gave no peak for " + path);
}

// The file decoded by sox to one channel of 32-bit floats at 44.1 kHz.
inline std::vector<float> soxSamples(const std::string& path) {
    const std::string raw =
        commandOutput("sox '" + path + "' -t f32 -e floating-point -c 1 -r 44100 -");
    std::vector<float> samples(raw.size() / sizeof(float));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    return samples;
}

// The seconds at which sound begins after a silence: the starts of the 2 ms windows whose
// level first reaches a quarter of the loudest window's after at least 60 ms below a
// twentieth of it (a note's reverberation dies away below that).
inline std::vector<double> onsets(const std::vector<float>& samples, int rate = 44100) {
    const std::size_t window = static_cast<std::size_t>(rate / 500);
    std::vector<double> levels;
    for (std::size_t start = 0; start + window <= samples.size(); start += window) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i) {
            sum += double{samples[i]} * samples[i];
        }
        levels.push_back(std::sqrt(sum / static_cast<double>(window)));
    }
    double loudest = 0.0;
    for (const double level : levels) {
        loudest = std::max(loudest, level);
    }
    std::vector<double> found;
    // A note's attack rises through several windows: sound after a silence counts once.
    std::size_t quiet = 30;
    bool afterSilence = true;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] >= loudest / 4 && afterSilence) {
            found.push_back(static_cast<double>(i * window) / rate);
            afterSilence = false;
        }
        quiet = levels[i] < loudest / 20 ? quiet + 1 : 0;
        afterSilence = afterSilence || quiet >= 30;
    }
    return found;
}

} // namespace ringscribe::test
