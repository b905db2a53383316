// Time from the start of opening a MIDI file to the melody chooser shown, in the main window
// offscreen, as the user opens a file with the Open command; with --parts, the time to read the
// file and to list and score its parts, without any window.
//     ringscribe_chooser_bench [--parts] FILE.mid
#include "app/MainWindow.h"
#include "app/ProgramWindows.h"
#include "midi/SmfReader.h"
#include "notelist/MelodySuggestion.h"
#include "notelist/PartLists.h"
#include "notelist/Parts.h"
#include "platform/vcl/ModalUi.h"
#include "tests/support/FreshSettings.h"

#include <QApplication>
#include <QDialog>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace ringscribe;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Shows the chooser, waits until it has been painted, tells the time and cancels it.
class TimingUi final : public vcl::ModalUi {
public:
    explicit TimingUi(Clock::time_point start) : start_(start) {}
    void messageBox(vcl::MessageKind, const std::string& caption,
                    const std::string& text) override {
        std::printf("%s: %s\n", caption.c_str(), text.c_str());
    }
    std::optional<std::string> fileDialog(const vcl::FileDialogRequest&) override {
        return std::nullopt;
    }
    int showModal(QDialog& window) override {
        window.show();
        QApplication::processEvents();
        window.grab();
        std::printf("\"%s\" shown after %.3f s, %d x %d px\n",
                    window.windowTitle().toStdString().c_str(), secondsSince(start_),
                    window.width(), window.height());
        shown = true;
        return QDialog::Rejected;
    }
    bool shown = false;

private:
    Clock::time_point start_;
};

int timeParts(const std::string& path) {
    const Clock::time_point start = Clock::now();
    SmfContents song;
    readSmfFile(path, song);
    std::printf("read: %.3f s, %zu tracks\n", secondsSince(start), song.tracks.size());
    const std::vector<const TMidiTrack*> tracks = tracksOf(song);
    const Clock::time_point listing = Clock::now();
    const std::vector<Part> parts = listParts(tracks);
    std::printf("parts listed: %.3f s, %zu parts\n", secondsSince(listing), parts.size());
    const Clock::time_point scoring = Clock::now();
    const MelodyScores scores = scoreMelodyParts(tracks, parts);
    std::printf("parts scored: %.3f s, %s\n", secondsSince(scoring),
                scores.suggestion ? "a suggestion" : "no suggestion");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool partsOnly = argc == 3 && std::string(argv[1]) == "--parts";
    if (argc != 2 && !partsOnly) {
        std::fprintf(stderr, "usage: %s [--parts] FILE.mid\n", argv[0]);
        return 2;
    }
    const std::string path = argv[argc - 1];
    if (partsOnly) {
        return timeParts(path);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The user's remembered settings are neither read nor changed.
    ringscribe::test::useFreshSettings();
    const ProgramWindows windows;
    const Clock::time_point start = Clock::now();
    TimingUi ui(start);
    vcl::ModalUi* previous = vcl::setModalUi(&ui);
    Form1->loadMidiFile(path);
    vcl::setModalUi(previous);
    std::printf("open returned after %.3f s\n", secondsSince(start));
    return ui.shown ? 0 : 1;
}
