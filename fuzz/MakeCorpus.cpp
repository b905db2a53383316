// Writes the seed corpus of the reader's fuzz harness: small valid files and files broken in
// the ways a reader gets wrong, each named by what it holds. Run once; its output is kept in
// fuzz/corpus. Usage: ringscribe_fuzz_corpus <folder>

#include "tests/midi/SmfBuilder.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using ringscribe::test::Bytes;
using ringscribe::test::SmfBuilder;
using ringscribe::test::TrackBody;

// main sets this before it calls the first group, since write() puts it in front of every name.
// The separator is added there, so the argument needs no trailing slash.
std::string folder;
int written = 0;

// The folder must already exist, because opening a stream creates a file but no directory. Names
// must be unique across all groups: a second file of the same name replaces the first, yet is
// still counted in `written`.
void write(const std::string& name, const Bytes& bytes) {
    std::ofstream out(folder + "/" + name + ".mid", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // One check covers both steps: a failed open sets the stream's fail state, and the write after
    // it leaves that state set. Files written before the failure stay in the folder.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", name.c_str());
        std::exit(1);
    }
    ++written;
}

// `length` must not exceed bytes.size(); nothing here checks it, and a larger value would move the
// iterator past the end.
Bytes prefix(const Bytes& bytes, std::size_t length) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// A short tune: a name, a tempo, a rest, notes, a chord and a velocity-0 note-off under
// running status.
TrackBody melody() {
    TrackBody track;
    track.text(0, 3, "Tune").tempo(0, 500000);
    track.noteOn(96, 0, 60).noteOff(96, 0, 60);
    track.noteOn(0, 0, 64).noteOn(0, 0, 67).noteOff(192, 0, 64).noteOff(0, 0, 67);
    // The raw bytes are delta 48, key 72 and velocity 0 without a status byte, so they rely on the
    // note-on just before them. An event put between the two would change what they mean.
    track.noteOn(48, 0, 72).raw({0x30, 0x48, 0x00});
    // The lowest and the highest key MIDI has, on a second channel.
    track.noteOn(0, 1, 0).noteOff(24, 1, 0).noteOn(0, 1, 127).noteOff(24, 1, 127);
    return track.endOfTrack();
}

// truncatedFiles() cuts this file at fixed offsets, so a change to its header or to the end of its
// last track moves those cuts.
Bytes twoTrackFile() {
    return SmfBuilder()
        .header(1, 2, 480)
        .track(TrackBody().tempo(0, 600000).endOfTrack())
        .track(melody())
        .bytes();
}

// A whole file of one track with the given body, division 96.
Bytes oneTrack(const Bytes& body, std::uint16_t division = 96) {
    // The body goes in as given, with no end-of-track event added; a caller that wants one puts it
    // in the body.
    return SmfBuilder().header(0, 1, division).chunk("MTrk", body).bytes();
}

void validFiles() {
    write("valid-format0", SmfBuilder().header(0, 1, 96).track(melody()).bytes());
    write("valid-format1-two-tracks", twoTrackFile());
    write("valid-format2-three-tracks", SmfBuilder()
                                            .header(2, 3, 192)
                                            .track(melody())
                                            .track(melody())
                                            .track(TrackBody().endOfTrack())
                                            .bytes());
    // More than 999 entries: the conversion stops at its limit.
    TrackBody longTune;
    // Each pass adds two events, the second a note-on of velocity 0 that ends the first, so 600
    // passes give 1200. Fewer than 500 passes could not exceed 999.
    for (int i = 0; i < 600; ++i) {
        longTune.noteOn(12, 0, 48 + i % 24).noteOn(24, 0, 48 + i % 24, 0);
    }
    write("valid-over-999-entries", oneTrack(longTune.endOfTrack().bytes()));
    write("valid-unknown-chunk-and-lowercase-mtrk", SmfBuilder()
                                                        .header(1, 1, 96)
                                                        .chunk("XFIH", {1, 2, 3, 4})
                                                        .chunk("mtrk", melody().bytes())
                                                        .track(melody())
                                                        .bytes());
    // The sysex counts five bytes, its closing F7 included. The last three bytes are running
    // status: 96 ticks later, key 60 with velocity 0.
    write("valid-sysex-then-note", oneTrack({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00,
                                             0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00}));
    write("valid-events-after-end-of-track",
          oneTrack(TrackBody().endOfTrack().noteOn(0, 0, 60).noteOff(96, 0, 60).bytes()));
    write("valid-system-common-and-realtime-status",
          oneTrack({0x00, 0xF1, 0x00, 0xF6, 0x00, 0xF8, 0x00, 0xFE, 0x00, 0x90, 0x3C, 0x64, 0x10,
                    0xF2, 0x00, 0x80, 0x3C, 0x40}));
    write("valid-meta-text-with-zero-byte",
          oneTrack(TrackBody().meta(0, 3, {'A', 0, 'B'}).meta(0, 4, {0}).endOfTrack().bytes()));
    write("valid-header-three-tracks-two-present",
          SmfBuilder().header(1, 3, 96).track(melody()).track(melody()).bytes());
    write("valid-format-3", SmfBuilder().header(3, 1, 96).track(melody()).bytes());
    // The first track comes when no header has given a division yet; the second follows a header
    // with 96.
    write("valid-header-after-tracks",
          SmfBuilder().track(melody()).header(0, 1, 96).track(melody()).bytes());
}

void truncatedFiles() {
    const Bytes whole = twoTrackFile();
    // The header chunk takes 14 bytes, 8 of prefix and 6 of body. So 3 ends within its four-letter
    // type, 11 leaves half of its body, and 14 + 5 leaves a track's type and one byte of its
    // length.
    write("truncated-inside-header-prefix", prefix(whole, 3));
    write("truncated-inside-header-body", prefix(whole, 11));
    write("truncated-inside-track-prefix", prefix(whole, 14 + 5));
    // Cut inside the second track's body: the first track stays.
    write("truncated-inside-last-track-body", prefix(whole, whole.size() - 7));
    Bytes stray = whole;
    stray.insert(stray.end(), {'M', 'T', 'r'});
    write("stray-bytes-after-last-chunk", stray);
}

void lengthFields() {
    write("header-length-0", SmfBuilder().chunk("MThd", {}).track(melody()).bytes());
    write("header-length-3", SmfBuilder().chunk("MThd", {0, 1, 0}).track(melody()).bytes());
    // The six body bytes are complete and only the length is wrong. Held in a signed 32-bit number
    // it would be -1, and added to a 32-bit position it would wrap.
    write("header-length-ffffffff",
          SmfBuilder().chunkWithLength("MThd", 0xFFFFFFFF, {0, 0, 0, 1, 0, 96}).bytes());
    write("track-length-0-and-1", SmfBuilder()
                                      .header(1, 2, 96)
                                      .chunk("MTrk", {})
                                      .chunk("MTrk", {0x00})
                                      .track(melody())
                                      .bytes());
    write("track-length-ffffffff", SmfBuilder()
                                       .header(0, 1, 96)
                                       .chunkWithLength("MTrk", 0xFFFFFFFF, melody().bytes())
                                       .bytes());
    // Of the 100 bytes announced three exist: a delta time, a note-on status and a key, without
    // the velocity.
    write("track-length-larger-than-rest",
          SmfBuilder().header(0, 1, 96).chunkWithLength("MTrk", 100, {0x00, 0x90, 0x3C}).bytes());
    write("unknown-chunk-length-ffffffff",
          SmfBuilder().header(0, 1, 96).chunkWithLength("JUNK", 0xFFFFFFFF, {1, 2, 3}).bytes());
    SmfBuilder empties;
    empties.header(1, 2000, 96);
    // An empty chunk is only its 8-byte prefix, so the whole file is about 16 KB yet holds 2000
    // tracks.
    for (int i = 0; i < 2000; ++i) {
        empties.chunk("MTrk", {});
    }
    write("2000-empty-tracks", empties.bytes());
}

void variableLengthQuantities() {
    // Five and six bytes: the value keeps its low 32 bits.
    write("vlq-delta-5-bytes", oneTrack({0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64, 0x81, 0x80,
                                         0x80, 0x80, 0x80, 0x00, 0x80, 0x3C, 0x40}));
    write("vlq-delta-6-bytes", oneTrack({0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 0x90, 0x3C, 0x64}));
    write("vlq-meta-count-5-bytes", oneTrack({0x00, 0xFF, 0x03, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 'A',
                                              'B', 0x00, 0x90, 0x3C, 0x64}));
    // Leading 80 bytes add only zeros, so this count is a plain 5 and matches the payload up to
    // F7.
    write("vlq-sysex-count-5-bytes",
          oneTrack({0x00, 0xF0, 0x80, 0x80, 0x80, 0x80, 0x05, 0x01, 0x02, 0x03, 0x04, 0xF7}));
    write("vlq-unterminated-at-chunk-end", oneTrack({0x00, 0x90, 0x3C, 0x64, 0x81, 0xFF, 0xFF}));
    // The deltas sit at the edges of the encoding: 7F is 127, the largest in one byte; 81 00 is
    // 128, the smallest that needs two; FF FF FF 7F is 0x0FFFFFFF, the largest in four.
    write("vlq-limits", oneTrack({0x00, 0x90, 0x3C, 0x64, 0x7F, 0x80, 0x3C, 0x40, 0x81, 0x00,
                                  0x90, 0x3D, 0x64, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3D, 0x40}));
    // Delta times that carry the absolute time past the largest signed 32-bit count.
    TrackBody wrap;
    wrap.noteOn(0x0FFFFFFF, 0, 60);
    // Eight such deltas add up to 2147483640, 7 below the signed limit, so the ninth passes it.
    // The loop brings the total to 19, and the seventeenth passes 32 bits altogether.
    for (int i = 0; i < 9; ++i) {
        wrap.noteOn(0x0FFFFFFF, 0, 62 + i).noteOff(0x0FFFFFFF, 0, 60 + i);
    }
    write("times-past-int32", oneTrack(wrap.bytes()));
}

void runningStatus() {
    // After the name "Hi" comes an event without a status byte. If FF carries over, 04 02 'P' 'n'
    // reads as another meta event with a two-byte text.
    write("running-status-after-meta", oneTrack({0x00, 0xFF, 0x03, 0x02, 'H', 'i', 0x00, 0x04, 0x02,
                                                 'P', 'n', 0x00, 0x90, 0x3C, 0x64}));
    // The same question for F0 and F7: 03 01 02 F7 and 02 05 06 each read as a count and its data
    // if the status before them carries over.
    write("running-status-after-sysex",
          oneTrack({0x00, 0xF0, 0x02, 0x01, 0xF7, 0x00, 0x03, 0x01, 0x02, 0xF7, 0x00, 0xF7, 0x01,
                    0xF7, 0x00, 0x02, 0x05, 0x06}));
    write("data-byte-before-any-status",
          oneTrack({0x00, 0x3C, 0x64, 0x10, 0x3C, 0x00, 0x00, 0x90, 0x3C, 0x64}));
    write("running-status-note-offs",
          oneTrack({0x00, 0x90, 0x3C, 0x64, 0x10, 0x3E, 0x64, 0x10, 0x3C, 0x00, 0x10, 0x3E, 0x00}));
    // C0 and D0 take one data byte, E0 takes two. Reading two after C0 would swallow the next
    // delta time and put every later event out of step.
    write("program-change-one-data-byte",
          oneTrack({0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64, 0x00, 0xD0, 0x10, 0x60, 0x80, 0x3C,
                    0x40, 0x00, 0xE0, 0x00, 0x40}));
    write("channel-event-cut-at-chunk-end", oneTrack({0x00, 0x90, 0x3C, 0x64, 0x10, 0x80, 0x3C}));
    write("meta-payload-cut-at-chunk-end", oneTrack({0x00, 0xFF, 0x03, 0x10, 'a', 'b', 'c'}));
}

void divisionsAndTempos() {
    write("division-0",
          oneTrack(TrackBody().tempo(0, 500000).noteOn(0, 0, 60).noteOff(96, 0, 60).bytes(), 0));
    // A set top bit means SMPTE time: E7 is -25, for 25 frames a second, and 0x28 is 40 ticks a
    // frame.
    write("division-smpte", oneTrack(melody().bytes(), 0xE728));
    write("division-ffff", oneTrack(melody().bytes(), 0xFFFF));
    write("tempo-0", oneTrack(TrackBody().tempo(0, 0).noteOn(0, 0, 60).noteOff(96, 0, 60).bytes()));
    write("tempo-ffffff", oneTrack(TrackBody().tempo(0, 0xFFFFFF).bytes()));
    // Set Tempo has three data bytes; these payloads have none, one, two and four.
    write("tempo-short-payloads", oneTrack(TrackBody()
                                               .meta(0, 0x51, {})
                                               .meta(0, 0x51, {0x07})
                                               .meta(0, 0x51, {0x07, 0xA1})
                                               .meta(0, 0x51, {0x07, 0xA1, 0x20, 0x99})
                                               .bytes()));
    write("tempo-before-header", SmfBuilder()
                                     .track(TrackBody().tempo(0, 500000))
                                     .header(0, 1, 96)
                                     .track(TrackBody().tempo(0, 250000))
                                     .bytes());
    // A later header's division stretches the tempo's ticks past what a Set Tempo event holds.
    write("tempo-stretched-by-later-header",
          SmfBuilder()
              .header(0, 1, 96)
              .track(TrackBody().tempo(0, 500000).noteOn(0, 0, 60).noteOff(0x7FFF, 0, 60))
              .header(0, 1, 0x7FFF)
              .bytes());
}

void pairing() {
    // Unmatched note-offs of every channel, and note-offs closing the same note-on again.
    TrackBody unmatched;
    unmatched.noteOn(0, 0, 60);
    // Channel and key both match the open note only when i is a multiple of 48, so 7 of the 300
    // note-offs fit it: the first closes it and six come again.
    for (int i = 0; i < 300; ++i) {
        unmatched.noteOff(1, i % 16, 60 + i % 3);
    }
    write("unmatched-note-offs", oneTrack(unmatched.bytes()));
    // Key 60 is struck twice before its first note-off, then gets four ends for two notes. Channel
    // 2 has a note of zero length, and the last note-off has the right key on the wrong channel.
    write("pairing-reclosed-and-overlapping", oneTrack(TrackBody()
                                                           .noteOn(0, 0, 60)
                                                           .noteOn(10, 0, 60)
                                                           .noteOff(10, 0, 60)
                                                           .noteOff(10, 0, 60)
                                                           .noteOn(0, 0, 60, 0)
                                                           .noteOff(10, 0, 60)
                                                           .noteOn(0, 2, 61)
                                                           .noteOff(0, 2, 61)
                                                           .noteOn(0, 3, 62)
                                                           .noteOff(5, 4, 62)
                                                           .bytes()));
}

} // namespace

int main(int argc, char** argv) {
    // A wrong call returns 2, while a file that cannot be written ends the program with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    folder = argv[1];
    validFiles();
    truncatedFiles();
    lengthFields();
    variableLengthQuantities();
    runningStatus();
    divisionsAndTempos();
    pairing();
    std::printf("%d files written to %s\n", written, folder.c_str());
    return 0;
}
