// Time to open a note list of 999 entries in the main window: the conversion, the grid filled
// and the grid's view told of it, as the window does when a part is chosen.
#include "app/MainWindow.h"
#include "app/ProgramWindows.h"
#include "platform/vcl/ModalUi.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/support/FreshSettings.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>

namespace {

using namespace ringscribe;

// Answers every Open dialog with the bench file; the limit message is counted, not shown.
class QuietUi final : public vcl::ModalUi {
public:
    explicit QuietUi(std::string file) : file_(std::move(file)) {}
    void messageBox(vcl::MessageKind, const std::string&, const std::string&) override {}
    std::optional<std::string> fileDialog(const vcl::FileDialogRequest&) override { return file_; }
    int showModal(QDialog&) override { return 0; }

private:
    std::string file_;
};

// A two-track file whose melody track holds 1200 notes with a rest after each: 2400 entries,
// so the list stops at its limit of 999.
test::Bytes longMelody() {
    test::TrackBody tempo;
    tempo.tempo(0, 500000);
    test::TrackBody melody;
    for (int note = 0; note < 1200; ++note) {
        const int key = 60 + note % 12;
        melody.noteOn(120, 0, key).noteOff(240, 0, key);
    }
    return test::SmfBuilder()
        .header(1, 2, 480)
        .track(tempo.endOfTrack())
        .track(melody.endOfTrack())
        .bytes();
}

void BM_OpenFullList(benchmark::State& state) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("long.mid").toStdString();
    const test::Bytes bytes = longMelody();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    QuietUi ui(path);
    vcl::ModalUi* previous = vcl::setModalUi(&ui);
    {
        const ProgramWindows windows;
        Form1->loadMidiFile(path);
        for (auto _ : state) {
            Form1->ConvertTrack({1, std::nullopt}, ListLengths::standard);
            QApplication::processEvents();
        }
    }
    vcl::setModalUi(previous);
}
BENCHMARK(BM_OpenFullList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The user's remembered settings are neither read nor changed.
    ringscribe::test::useFreshSettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
