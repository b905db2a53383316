// The reader without Qt: a file read chunk by chunk gives exactly what its bytes give, names
// that are not regular files are refused before a byte is read, and what a file does not set
// stays as given.
#include "midi/SmfReader.h"

#include "midi/ChunkSource.h"
#include "platform/vcl/Exceptions.h"
#include "tests/TempFolder.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/support/NamedCase.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace ringscribe {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::SmfBuilder;
using test::TrackBody;

// What a load left behind: the contents and the message of its error, empty when none.
struct Outcome {
    SmfContents contents;
    std::string error;
};

Outcome readFile(const std::string& path) {
    Outcome outcome;
    try {
        readSmfFile(path, outcome.contents);
    } catch (const vcl::EInOutError& error) {
        outcome.error = error.message();
    }
    return outcome;
}

Outcome decodeBytes(const Bytes& bytes) {
    Outcome outcome;
    try {
        decodeSmfBytes(bytes, outcome.contents);
    } catch (const vcl::EInOutError& error) {
        outcome.error = error.message();
    }
    return outcome;
}

// Every value and every event of an outcome, one line each.
std::string describe(const Outcome& outcome) {
    const SmfContents& contents = outcome.contents;
    std::ostringstream out;
    out << "error '" << outcome.error << "' format " << static_cast<int>(contents.format)
        << " tracks " << contents.numberOfTracks << " division " << contents.ticksPerQuarter
        << " bpm " << contents.bpm << " tick " << contents.microsPerTick << '\n';
    for (const TempoChange& change : contents.tempoChanges) {
        out << "tempo " << change.tick << ' ' << change.microsPerTick << '\n';
    }
    for (const auto& track : contents.tracks) {
        out << "track '" << track->titleText() << "' '" << track->instrumentText() << "' "
            << track->totalTicks() << '\n';
        for (std::int32_t i = 0; i < track->EventCount(); ++i) {
            const TMidiEvent& event = *track->EventAt(i);
            out << "  " << int{event.status} << ' ' << int{event.data1} << ' ' << int{event.data2}
                << ' ' << event.deltaTicks << ' ' << event.time << ' ' << event.duration << " '"
                << track->textOf(event) << "'\n";
        }
    }
    return out.str();
}

// The first line where the descriptions of two outcomes part, or nothing when they agree (a
// whole description can take megabytes, too much to show).
std::string firstDifference(const Outcome& a, const Outcome& b) {
    std::istringstream left(describe(a));
    std::istringstream right(describe(b));
    std::string leftLine;
    std::string rightLine;
    for (int line = 1;; ++line) {
        const bool moreLeft = static_cast<bool>(std::getline(left, leftLine));
        const bool moreRight = static_cast<bool>(std::getline(right, rightLine));
        if (!moreLeft && !moreRight) {
            return {};
        }
        if (moreLeft != moreRight || leftLine != rightLine) {
            return "line " + std::to_string(line) + ": '" + (moreLeft ? leftLine : "") +
                   "' against '" + (moreRight ? rightLine : "") + "'";
        }
    }
}

Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A folder of the test's own that files are written into.
class InFolder : public testing::Test {
protected:
    std::string write(const std::string& name, const Bytes& bytes) {
        return folder.writeFile(name, bytes);
    }

    test::TempFolder folder;
    const fs::path dir = folder.path();
};

// A seed file of the fuzz harness, named as gtest names allow.
struct CorpusFile : test::NamedCase {
    fs::path path;
};

// The seed files of the fuzz harness: valid files and one or more of each defect.
std::vector<CorpusFile> corpusFiles() {
    // The names the rows point to live as long as the program, each where it was put.
    static std::deque<std::string> names;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(RINGSCRIBE_FUZZ_CORPUS)) {
        paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<CorpusFile> files;
    for (const fs::path& path : paths) {
        std::string name = path.stem().string();
        std::replace(name.begin(), name.end(), '-', '_');
        names.push_back(std::move(name));
        files.push_back({{names.back().c_str()}, path});
    }
    return files;
}

class FileAndBytes : public testing::TestWithParam<CorpusFile> {};

TEST_P(FileAndBytes, GiveTheSameContentsAndErrors) {
    const Outcome fromFile = readFile(GetParam().path.string());
    const Outcome fromBytes = decodeBytes(fileBytes(GetParam().path));
    EXPECT_EQ(firstDifference(fromFile, fromBytes), "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, FileAndBytes, testing::ValuesIn(corpusFiles()), test::CaseName());

using SmfReaderTest = InFolder;

// The file is read through a window of 64 KB: chunks of every size, small ones by the thousand,
// bodies and skipped chunks larger than the window, and prefixes split by its edge must give
// what the bytes give, also when the file is cut at any of those places.
TEST_F(SmfReaderTest, ChunksAcrossTheReadWindowGiveWhatTheBytesGive) {
    SmfBuilder file;
    file.header(1, 3000, 96);
    for (int i = 0; i < 3000; ++i) {
        TrackBody body;
        const int notes = i % 500 == 7 ? 20000 : i % 37;
        for (int n = 0; n < notes; ++n) {
            body.noteOn(n % 3, n % 16, 40 + n % 50).noteOff(5, n % 16, 40 + n % 50);
        }
        if (i % 11 == 0) {
            body.text(0, 3, "track " + std::to_string(i));
        }
        file.track(body);
        if (i % 401 == 3) {
            file.chunk("XSKP", Bytes(static_cast<std::size_t>(i) * 97, 0x55));
        }
    }
    const Bytes& whole = file.bytes();
    ASSERT_GT(whole.size(), std::size_t{1} << 20);
    for (const std::size_t length : {whole.size(), whole.size() - 1, std::size_t{65536 + 3},
                                     whole.size() / 2 + 1, whole.size() / 3 + 5}) {
        SCOPED_TRACE(length);
        const Bytes bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(firstDifference(readFile(write("window.mid", bytes)), decodeBytes(bytes)), "");
    }
}

// A chunk of an unknown ID is stepped over, not read: here a sparse one of 256 MB, which costs
// neither disk nor memory, between the header and the track.
TEST_F(SmfReaderTest, ReadsTheTrackAfterAHugeUnknownChunk) {
    constexpr std::uint32_t huge = 256u << 20;
    const std::string path =
        write("huge.mid", SmfBuilder().header(0, 1, 96).chunkWithLength("XHUG", huge, {}).bytes());
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(22 + huge)), 0);
    const Bytes track = SmfBuilder().track(TrackBody().text(0, 3, "after")).bytes();
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(track.data()),
               static_cast<std::streamsize>(track.size()));
    const Outcome outcome = readFile(path);
    EXPECT_EQ(outcome.error, "");
    ASSERT_EQ(outcome.contents.tracks.size(), 1u);
    EXPECT_EQ(outcome.contents.tracks[0]->titleText(), "after");
}

struct RefusalCase : test::NamedCase {
    const char* message;
};

class Refusal : public InFolder, public testing::WithParamInterface<RefusalCase> {
protected:
    std::string path() {
        const std::string kind = GetParam().name;
        if (kind == "Pipe") {
            const std::string pipe = (dir / "pipe.mid").string();
            EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
            return pipe;
        }
        if (kind == "Device") {
            return "/dev/zero";
        }
        return dir.string();
    }
};

// A pipe without a writer would block the read for ever and /dev/zero would never end: the
// name is refused before a byte is read, and the tracks given are emptied as by any load.
TEST_P(Refusal, ComesBeforeAnyRead) {
    SmfContents contents;
    contents.tracks.push_back(std::make_unique<TMidiTrack>());
    contents.numberOfTracks = 1;
    try {
        readSmfFile(path(), contents);
        ADD_FAILURE() << "no error";
    } catch (const vcl::EInOutError& error) {
        EXPECT_EQ(error.message(), GetParam().message);
    }
    EXPECT_TRUE(contents.tracks.empty());
    EXPECT_EQ(contents.numberOfTracks, 1);
}

INSTANTIATE_TEST_SUITE_P(Names, Refusal,
                         testing::Values(RefusalCase{"Pipe", "Not a regular file"},
                                         RefusalCase{"Device", "Not a regular file"},
                                         RefusalCase{"Directory", "Is a folder"}),
                         test::CaseName());

// Each Set Tempo that takes effect, with its tick, in the order read: the second track's after
// the first's whatever their ticks. One that would divide by zero is left out, and a file read
// later starts without the changes of the one before.
TEST(SmfContentsTest, KeepsEachTempoChangeWithItsTick) {
    SmfContents contents;
    decodeSmfBytes(SmfBuilder()
                       .header(1, 2, 100)
                       .track(TrackBody().tempo(0, 500000).tempo(300, 0).tempo(100, 400000))
                       .track(TrackBody().noteOn(50, 0, 60).tempo(0, 1000000))
                       .bytes(),
                   contents);
    EXPECT_EQ(contents.tempoChanges,
              (std::vector<TempoChange>{{0, 5000.0}, {400, 4000.0}, {50, 10000.0}}));
    EXPECT_EQ(contents.bpm, 60);

    decodeSmfBytes(SmfBuilder().header(0, 1, 100).track(TrackBody().noteOn(0, 0, 60)).bytes(),
                   contents);
    EXPECT_TRUE(contents.tempoChanges.empty());
}

struct ContentCase : test::NamedCase {
    Bytes bytes;
    const char* error;
};

class FileContent : public InFolder, public testing::WithParamInterface<ContentCase> {};

// Bytes that hold neither a header chunk nor a track chunk are no MIDI file, whether they end
// at a chunk's end or inside one; a header alone holds no track. Once a chunk has a MIDI ID,
// the file is a MIDI file and keeps the errors of one. The file and its bytes say the same.
TEST_P(FileContent, GivesItsErrorFromTheFileAndFromTheBytes) {
    const Bytes& bytes = GetParam().bytes;
    EXPECT_EQ(decodeBytes(bytes).error, GetParam().error);
    EXPECT_EQ(readFile(write("content.mid", bytes)).error, GetParam().error);
}

Bytes textBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The signature of a PNG image and the start of its first chunk.
Bytes pngStart() {
    Bytes bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D};
    const Bytes header = textBytes("IHDR");
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileContent,
    testing::Values(
        ContentCase{"Empty", {}, notMidiFileText},
        ContentCase{"EightZeroBytes", Bytes(8, 0), notMidiFileText},
        ContentCase{"ManyZeroBytes", Bytes(4096, 0), notMidiFileText},
        ContentCase{"ThreeBytes", {'M', 'T', 'h'}, notMidiFileText},
        ContentCase{"Text", textBytes("A melody for the phone, in words.\n"), notMidiFileText},
        ContentCase{"PngStart", pngStart(), notMidiFileText},
        ContentCase{"OnlyUnknownChunks",
                    SmfBuilder().chunk("XFIH", {1, 2, 3}).chunk("mtrk", {}).bytes(),
                    notMidiFileText},
        ContentCase{"HeaderAlone", SmfBuilder().header(0, 1, 96).bytes(), noTrackText},
        ContentCase{"HeaderAndUnknownChunk",
                    SmfBuilder().header(1, 2, 96).chunk("XFIH", {1}).bytes(), noTrackText},
        ContentCase{"HeaderCut", SmfBuilder().chunkWithLength("MThd", 6, {0, 1, 0}).bytes(),
                    readBeyondEndText},
        ContentCase{"TrackCutWithoutHeader",
                    SmfBuilder().chunkWithLength("MTrk", 10, {0, 0xC0}).bytes(), readBeyondEndText},
        ContentCase{"TrackWithoutHeader", SmfBuilder().track(TrackBody()).bytes(), ""}),
    test::CaseName());

// A file of tiny tracks costs far more than ten times its size: the load stops with the error
// of a file too large to load, and gives back every track it had read.
TEST_F(SmfReaderTest, ALoadBeyondItsMemoryBudgetFailsAndKeepsNoTrack) {
    SmfBuilder file;
    file.header(1, 0xFFFF, 96);
    for (int i = 0; i < 300000; ++i) {
        file.chunk("MTrk", {0x00, 0xC0, 0x05});
    }
    const Outcome fromBytes = decodeBytes(file.bytes());
    EXPECT_EQ(fromBytes.error, tooLargeText);
    EXPECT_TRUE(fromBytes.contents.tracks.empty());
    EXPECT_EQ(fromBytes.contents.numberOfTracks, 0xFFFF);
    const Outcome fromFile = readFile(write("tiny-tracks.mid", file.bytes()));
    EXPECT_EQ(fromFile.error, tooLargeText);
    EXPECT_TRUE(fromFile.contents.tracks.empty());
}

// A track of zero bytes holds events that carry nothing, before any status byte: none is kept,
// and the next event gets their delta times.
TEST(SmfContentsTest, EventsThatCarryNothingLeaveNoRecord) {
    Bytes body(100000, 0);
    body.insert(body.end(), {0x05, 0x90, 0x3C, 0x64, 0x07, 0x80, 0x3C, 0x00});
    SmfContents contents;
    decodeSmfBytes(SmfBuilder().header(0, 1, 96).chunk("MTrk", body).bytes(), contents);
    ASSERT_EQ(contents.tracks.size(), 1u);
    const TMidiTrack& track = *contents.tracks[0];
    ASSERT_EQ(track.EventCount(), 2);
    EXPECT_EQ(track.EventAt(0)->status, 0x90);
    EXPECT_EQ(track.EventAt(0)->time, 5);
    EXPECT_EQ(track.EventAt(0)->duration, 7);
    EXPECT_EQ(track.EventAt(1)->status, 0x80);
    EXPECT_EQ(track.EventAt(1)->deltaTicks, 7);
    EXPECT_EQ(track.EventAt(1)->time, 12);
    EXPECT_EQ(track.totalTicks(), 12);
}

// The component passes in the values of the file before; a file without a header keeps them,
// and only a file read to its end gets the default tempo and its track count.
TEST(SmfContentsTest, ValuesTheFileDoesNotSetStayAsGiven) {
    const auto given = [] {
        SmfContents contents;
        contents.format = TFileFormat::multi_asynch;
        contents.numberOfTracks = 7;
        contents.ticksPerQuarter = 240;
        contents.bpm = 90;
        contents.microsPerTick = 3.0;
        return contents;
    };
    SmfContents read = given();
    decodeSmfBytes(SmfBuilder().track(TrackBody().noteOn(0, 0, 60)).bytes(), read);
    EXPECT_EQ(read.format, TFileFormat::multi_asynch);
    EXPECT_EQ(read.ticksPerQuarter, 240);
    EXPECT_EQ(read.numberOfTracks, 1);
    EXPECT_EQ(read.bpm, 120);
    EXPECT_DOUBLE_EQ(read.microsPerTick, 500000.0 / 240);

    SmfContents cut = given();
    EXPECT_THROW(decodeSmfBytes(SmfBuilder().track(TrackBody()).raw({'M'}).bytes(), cut),
                 vcl::EInOutError);
    EXPECT_EQ(cut.numberOfTracks, 7);
    EXPECT_EQ(cut.bpm, 90);
    EXPECT_EQ(cut.microsPerTick, 3.0);
    EXPECT_EQ(cut.tracks.size(), 1u);
}

// The decoder: the header's fields, and the events of a track chunk byte by byte.
struct HeaderCase : test::NamedCase {
    Bytes body;
    TFileFormat format;
    std::int32_t tracksAnnounced;
    std::int32_t ticksPerQuarter;
};

class HeaderTest : public testing::TestWithParam<HeaderCase> {};

// The header is followed by a cut chunk, so the file fails and numberOfTracks shows the
// announced count.
TEST_P(HeaderTest, DecodesFormatCountAndDivision) {
    SmfContents contents;
    // A format other than 0 to 2 must leave the one before it in place.
    decodeSmfBytes(SmfBuilder().header(2, 0, 1).track(TrackBody()).bytes(), contents);
    const Bytes cut = SmfBuilder().chunk("MThd", GetParam().body).raw({'M'}).bytes();
    EXPECT_THROW(decodeSmfBytes(cut, contents), vcl::EInOutError);
    EXPECT_EQ(contents.format, GetParam().format);
    EXPECT_EQ(contents.numberOfTracks, GetParam().tracksAnnounced);
    EXPECT_EQ(contents.ticksPerQuarter, GetParam().ticksPerQuarter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderTest,
    testing::Values(
        HeaderCase{"Format1", {0, 1, 0, 3, 0, 96}, TFileFormat::multi_synch, 3, 96},
        HeaderCase{"HighByteIgnored", {1, 1, 0, 1, 0, 96}, TFileFormat::multi_synch, 1, 96},
        HeaderCase{"Format0", {0, 0, 0, 1, 1, 0xE0}, TFileFormat::single, 1, 480},
        HeaderCase{
            "UnknownFormatKeepsPrevious", {0, 3, 0, 1, 0, 96}, TFileFormat::multi_asynch, 1, 96},
        HeaderCase{
            "DivisionTopBitIgnored", {0, 1, 0, 2, 0xE7, 0x28}, TFileFormat::multi_synch, 2, 59176},
        HeaderCase{"LargeTrackCount", {0, 1, 0xFF, 0xFF, 0, 1}, TFileFormat::multi_synch, 65535, 1},
        HeaderCase{
            "ExtraBytesIgnored", {0, 1, 0, 2, 0, 96, 9, 9, 9}, TFileFormat::multi_synch, 2, 96},
        HeaderCase{"ShortHeaderReadsZeros", {0, 1, 0}, TFileFormat::multi_synch, 0, 0},
        HeaderCase{"EmptyHeaderReadsZeros", {}, TFileFormat::single, 0, 0}),
    test::CaseName());

// What one decoded event should hold.
struct Expected {
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2;
    std::int32_t deltaTicks;
    std::int32_t time;
    std::string text;
};

struct TrackCase : test::NamedCase {
    Bytes body;
    std::vector<Expected> events;
};

class TrackDecodeTest : public testing::TestWithParam<TrackCase> {};

// Each body is followed by a second track, which must always be read: a body whose last
// event is cut loses that event only.
TEST_P(TrackDecodeTest, DecodesEvents) {
    SmfContents contents;
    decodeSmfBytes(SmfBuilder()
                       .header(1, 2, 96)
                       .chunk("MTrk", GetParam().body)
                       .track(TrackBody().text(0, 3, "next"))
                       .bytes(),
                   contents);
    ASSERT_EQ(contents.numberOfTracks, 2);
    EXPECT_EQ(contents.tracks.at(1)->titleText(), "next");
    const TMidiTrack& track = *contents.tracks.at(0);
    ASSERT_EQ(track.EventCount(), static_cast<std::int32_t>(GetParam().events.size()));
    for (std::int32_t i = 0; i < track.EventCount(); ++i) {
        const TMidiEvent& event = *track.EventAt(i);
        const Expected& expected = GetParam().events[static_cast<std::size_t>(i)];
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(event.status, expected.status);
        EXPECT_EQ(event.data1, expected.data1);
        EXPECT_EQ(event.data2, expected.data2);
        EXPECT_EQ(event.deltaTicks, expected.deltaTicks);
        EXPECT_EQ(event.time, expected.time);
        EXPECT_EQ(track.textOf(event), expected.text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackDecodeTest,
    testing::Values(
        TrackCase{"RunningStatus",
                  {0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00},
                  {{0x90, 0x3C, 0x64, 0, 0, ""}, {0x90, 0x3C, 0x00, 96, 96, ""}}},
        TrackCase{"ProgramChangeTakesOneDataByte",
                  {0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64},
                  {{0xC0, 0x05, 0, 0, 0, ""}, {0x90, 0x3C, 0x64, 0, 0, ""}}},
        TrackCase{"ChannelPressureTakesOneDataByte",
                  {0x00, 0xD3, 0x40, 0x05, 0x51},
                  {{0xD3, 0x40, 0, 0, 0, ""}, {0xD3, 0x51, 0, 5, 5, ""}}},
        TrackCase{"PitchBendTakesTwo",
                  {0x00, 0xE1, 0x00, 0x40, 0x00, 0x80, 0x3C, 0x40},
                  {{0xE1, 0x00, 0x40, 0, 0, ""}, {0x80, 0x3C, 0x40, 0, 0, ""}}},
        TrackCase{"MetaText",
                  {0x00, 0xFF, 0x03, 0x05, 'T', 'u', 'n', 'e', '1'},
                  {{0xFF, 0x03, 0, 0, 0, "Tune1"}}},
        TrackCase{"MetaTextEndsAtZeroByte",
                  {0x00, 0xFF, 0x04, 0x04, 'a', 'b', 0x00, 'c', 0x00, 0x90, 0x3C, 0x64},
                  {{0xFF, 0x04, 0, 0, 0, "ab"}, {0x90, 0x3C, 0x64, 0, 0, ""}}},
        TrackCase{"KeySignatureHasEmptyText",
                  {0x00, 0xFF, 0x59, 0x02, 0x00, 0x00, 0x10, 0x90, 0x3C, 0x64},
                  {{0xFF, 0x59, 0, 0, 0, ""}, {0x90, 0x3C, 0x64, 16, 16, ""}}},
        TrackCase{"RunningStatusAfterMetaIsMeta",
                  {0x00, 0xFF, 0x01, 0x01, 'x', 0x00, 0x03, 0x02, 'h', 'i'},
                  {{0xFF, 0x01, 0, 0, 0, "x"}, {0xFF, 0x03, 0, 0, 0, "hi"}}},
        TrackCase{"SystemExclusiveIsSteppedOver",
                  {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00, 0x90, 0x3C, 0x64},
                  {{0xF0, 0, 0, 0, 0, ""}, {0x90, 0x3C, 0x64, 0, 0, ""}}},
        TrackCase{"EscapedSystemExclusive",
                  {0x05, 0xF7, 0x01, 0xF8, 0x00, 0x01, 0x41},
                  {{0xF7, 0, 0, 5, 5, ""}, {0xF7, 0, 0, 0, 5, ""}}},
        TrackCase{"EventsAfterEndOfTrackAreRead",
                  {0x00, 0xFF, 0x2F, 0x00, 0x08, 0x90, 0x3C, 0x64},
                  {{0xFF, 0x2F, 0, 0, 0, ""}, {0x90, 0x3C, 0x64, 8, 8, ""}}},
        // System messages with the data bytes MIDI gives them, for an external port.
        TrackCase{"SystemMessagesAreKeptWithTheirDataBytes",
                  {0x00, 0xF8, 0x01, 0xF6, 0x02, 0xF1, 0x35, 0x00, 0xF2, 0x10, 0x02, 0x00, 0xF3,
                   0x07, 0x04, 0xFE, 0x00, 0xC0, 0x05},
                  {{0xF8, 0, 0, 0, 0, ""},
                   {0xF6, 0, 0, 1, 1, ""},
                   {0xF1, 0x35, 0, 2, 3, ""},
                   {0xF2, 0x10, 0x02, 0, 3, ""},
                   {0xF3, 0x07, 0, 0, 3, ""},
                   {0xFE, 0, 0, 4, 7, ""},
                   {0xC0, 0x05, 0, 0, 7, ""}}},
        // A broken file's data byte with its top bit set keeps its 7 bits: keys stay MIDI's.
        TrackCase{"DataBytesKeepTheirSevenBits",
                  {0x00, 0x90, 0xFF, 0xC0, 0x00, 0xF2, 0x81, 0x90},
                  {{0x90, 0x7F, 0x40, 0, 0, ""}, {0xF2, 0x01, 0x10, 0, 0, ""}}},
        TrackCase{"DataBeforeAnyStatusLeavesNoRecord",
                  {0x00, 0x3C, 0x00, 0x90, 0x3C, 0x64},
                  {{0x90, 0x3C, 0x64, 0x3C, 0x3C, ""}}},
        // A system message is no running status: every byte after it is a delta time.
        TrackCase{"RunningSystemStatusCarriesEveryDelta",
                  {0x00, 0xF8, 0x01, 0x00, 0x02, 0x00, 0x03, 0x90, 0x3C, 0x64},
                  {{0xF8, 0, 0, 0, 0, ""}, {0x90, 0x3C, 0x64, 6, 6, ""}}},
        TrackCase{"EmptyChunk", {}, {}}, TrackCase{"OneByteChunk", {0x00}, {}},
        TrackCase{"OnlyEventsWithoutRecords", {0x00, 0x00, 0x00, 0x3C, 0x05, 0x00}, {}},
        TrackCase{
            "SingleLeftoverByteIgnored", {0x00, 0xC0, 0x05, 0x00}, {{0xC0, 0x05, 0, 0, 0, ""}}},
        TrackCase{"VarQuantity7F", {0x7F, 0xC0, 0x05}, {{0xC0, 0x05, 0, 127, 127, ""}}},
        TrackCase{"VarQuantity8100", {0x81, 0x00, 0xC0, 0x05}, {{0xC0, 0x05, 0, 128, 128, ""}}},
        TrackCase{"VarQuantityFourBytes",
                  {0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 0x05},
                  {{0xC0, 0x05, 0, 268435455, 268435455, ""}}},
        TrackCase{"VarQuantityKeepsLow32Bits",
                  {0x81, 0x80, 0x80, 0x80, 0x80, 0x05, 0xC0, 0x05},
                  {{0xC0, 0x05, 0, 5, 5, ""}}},
        TrackCase{"CutDataBytesDropEvent",
                  {0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C},
                  {{0xC0, 0x05, 0, 0, 0, ""}}},
        TrackCase{
            "CutDeltaTimeDropsEvent", {0x00, 0xC0, 0x05, 0x81, 0x80}, {{0xC0, 0x05, 0, 0, 0, ""}}},
        TrackCase{"DeltaTimeWithoutEventBytes",
                  {0x00, 0xC0, 0x05, 0x81, 0x00},
                  {{0xC0, 0x05, 0, 0, 0, ""}}},
        TrackCase{"CutMetaPayloadDropsRestOfChunk",
                  {0x00, 0xC0, 0x05, 0x00, 0xFF, 0x03, 0x09, 'a', 'b', 0x00, 0x90, 0x3C, 0x64},
                  {{0xC0, 0x05, 0, 0, 0, ""}}},
        TrackCase{"CutMetaCount", {0x00, 0xFF, 0x03, 0x81}, {}},
        TrackCase{"CutMetaType", {0x00, 0xFF}, {}},
        TrackCase{"CutSystemExclusive",
                  {0x00, 0xC0, 0x05, 0x00, 0xF0, 0x7F, 0x01, 0x02},
                  {{0xC0, 0x05, 0, 0, 0, ""}}},
        TrackCase{"HugeMetaCount", {0x00, 0xFF, 0x03, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, {}}),
    test::CaseName());

} // namespace
} // namespace ringscribe
