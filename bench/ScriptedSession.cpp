// The program's windows driven by lines on standard input, for bench/synth-startup-and-idle.sh:
// the window built as the program's entry builds it, on the system's devices, and a melody
// opened and played through the window's own commands.
//
//     ringscribe_scripted_session [--recording FILE]
//
// Prints "mapped" once the main window is exposed; reads commands from then on, one a line,
// each answered with one line:
//     open              opens the bench melody through the Open command  -> "opened"
//     play              presses Play                                     -> "playing"
//     play-and-listen   presses Play, waits for the first sound          -> "first-sound MS"
//     stop              presses Stop                                     -> "stopped"
//     audition-and-listen  plays the melody's part in the chooser's audition, waits for the
//                       first sound                                      -> "first-sound MS"
//     audition-stop     stops the audition                               -> "stopped"
//     quit              closes the window and ends
// The recording is the raw 16-bit mono 44.1 kHz file that parec writes of the sound server's
// sink monitor; the time from the press to the first sound in it is counted in recorded bytes,
// so parec's own latency is part of it. Message boxes are printed as "message TEXT" instead of
// being shown.
#include "app/ProgramWindows.h"
#include "midi/Playback.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ModalUi.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/support/FreshSettings.h"

#include <QAction>
#include <QApplication>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace ringscribe;
using test::SmfBuilder;
using test::TrackBody;

constexpr double recordedBytesPerMillisecond = 44100 * 2 / 1000.0;
// Of 32767: far above the null sink's silence, far below a piano note at velocity 100.
constexpr int soundThreshold = 300;

// Answers every Open dialog with the bench melody; prints message boxes instead of showing
// them, so that nothing waits for a user.
class PrintingUi final : public vcl::ModalUi {
public:
    explicit PrintingUi(std::string melody) : melody_(std::move(melody)) {}

    void messageBox(vcl::MessageKind, const std::string&, const std::string& text) override {
        std::cout << "message " << text << std::endl;
    }
    std::optional<std::string> fileDialog(const vcl::FileDialogRequest&) override {
        return melody_;
    }
    int showModal(QDialog&) override { return 0; }

private:
    std::string melody_;
};

// Thirty seconds of an acoustic piano at 120 beats a minute: a note on every beat, held for
// nine tenths of it, the first at once.
test::Bytes benchMelody() {
    constexpr int quarter = 480;
    TrackBody track;
    track.tempo(0, 500000).raw({0x00, 0xC0, 0x00});
    const int keys[] = {60, 62, 64, 65, 67, 69, 71, 72};
    for (int beat = 0; beat < 60; ++beat) {
        const int key = keys[beat % 8];
        track.noteOn(beat == 0 ? 0 : quarter / 10, 0, key).noteOff(quarter * 9 / 10, 0, key);
    }
    return SmfBuilder().header(0, 1, quarter).track(track.endOfTrack()).bytes();
}

std::int64_t fileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

// The byte offset of the first sample louder than the threshold at or after `from`, or -1.
std::int64_t firstSoundAfter(const std::string& path, std::int64_t from) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(from & ~std::int64_t{1});
    std::vector<std::int16_t> samples(1 << 16);
    std::int64_t offset = from & ~std::int64_t{1};
    while (in) {
        in.read(reinterpret_cast<char*>(samples.data()),
                static_cast<std::streamsize>(samples.size() * 2));
        const auto count = static_cast<std::size_t>(in.gcount() / 2);
        for (std::size_t i = 0; i < count; ++i) {
            if (std::abs(int{samples[i]}) > soundThreshold) {
                return offset + static_cast<std::int64_t>(i) * 2;
            }
        }
        offset += static_cast<std::int64_t>(count) * 2;
    }
    return -1;
}

// Prints "mapped" at the first exposure of the window it watches, then starts the commands.
class ExposeWatch final : public QObject {
public:
    explicit ExposeWatch(std::function<void()> then) : then_(std::move(then)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !seen_ &&
            static_cast<QWindow*>(watched)->isExposed()) {
            seen_ = true;
            std::cout << "mapped" << std::endl;
            QTimer::singleShot(0, then_);
        }
        return false;
    }

private:
    std::function<void()> then_;
    bool seen_ = false;
};

class Session {
public:
    explicit Session(std::string recording) : recording_(std::move(recording)) {
        soundPoll_.setInterval(2);
        QObject::connect(&soundPoll_, &QTimer::timeout, [this] { lookForSound(); });
    }

    // Runs the commands complete in `input`, keeps the rest for later.
    void take(const char* bytes, std::size_t length) {
        pending_.append(bytes, length);
        runPending();
    }

    void start() {
        started_ = true;
        runPending();
    }

private:
    void runPending() {
        std::size_t end = 0;
        while (started_ && !waiting_ && (end = pending_.find('\n')) != std::string::npos) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            run(line);
        }
    }

    void run(const std::string& command) {
        if (command == "open") {
            Form1->TlBttnOpen->trigger();
            std::cout << (FileLoaded ? "opened" : "not-opened") << std::endl;
        } else if (command == "play") {
            Form1->TlBttnPlay->trigger();
            std::cout << "playing" << std::endl;
        } else if (command == "play-and-listen") {
            playFrom_ = fileSize(recording_);
            pressedAt_ = std::chrono::steady_clock::now();
            Form1->TlBttnPlay->trigger();
            waiting_ = true;
            soundPoll_.start();
        } else if (command == "stop") {
            Form1->TlBttnStop->trigger();
            std::cout << "stopped" << std::endl;
        } else if (command == "audition-and-listen") {
            playFrom_ = fileSize(recording_);
            pressedAt_ = std::chrono::steady_clock::now();
            Form1->playback().audition().play({0, 1});
            waiting_ = true;
            soundPoll_.start();
        } else if (command == "audition-stop") {
            Form1->playback().audition().stop();
            std::cout << "stopped" << std::endl;
        } else if (command == "quit") {
            Form1->close();
            QApplication::quit();
        } else {
            std::cout << "unknown " << command << std::endl;
        }
    }

    void lookForSound() {
        const std::int64_t at = firstSoundAfter(recording_, playFrom_);
        const bool late = std::chrono::steady_clock::now() - pressedAt_ > std::chrono::seconds(10);
        if (at < 0 && !late) {
            return;
        }
        soundPoll_.stop();
        if (at < 0) {
            std::cout << "first-sound none" << std::endl;
        } else {
            std::cout << "first-sound "
                      << std::lround((at - playFrom_) / recordedBytesPerMillisecond) << std::endl;
        }
        waiting_ = false;
        runPending();
    }

    std::string recording_;
    std::string pending_;
    bool started_ = false;
    bool waiting_ = false;
    QTimer soundPoll_;
    std::int64_t playFrom_ = 0;
    std::chrono::steady_clock::time_point pressedAt_;
};

} // namespace

int main(int argc, char** argv) {
    std::string recording;
    if (argc == 3 && std::strcmp(argv[1], "--recording") == 0) {
        recording = argv[2];
    }
    vcl::Application().Initialize();
    // The user's remembered settings are neither read nor changed.
    ringscribe::test::useFreshSettings();
    vcl::Application().setTitle("Ringscribe");

    QTemporaryDir folder;
    const std::string melody = folder.filePath("bench-melody.mid").toStdString();
    const auto bytes = benchMelody();
    std::ofstream(melody, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    PrintingUi ui(melody);
    vcl::setModalUi(&ui);

    Session session(recording);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            session.take("quit\n", 5);
            return;
        }
        session.take(buffer, static_cast<std::size_t>(count));
    });

    int status = 0;
    {
        const ProgramWindows windows;
        // Creates the native window now, so that its exposure can be watched from the start.
        Form1->winId();
        ExposeWatch watch([&] { session.start(); });
        Form1->windowHandle()->installEventFilter(&watch);
        status = vcl::Application().Run(*Form1);
        Form1->windowHandle()->removeEventFilter(&watch);
    }
    vcl::setModalUi(nullptr);
    return status;
}
