#!/usr/bin/env python3
# Times `ringscribe-notes --melody` against `--track N` on one long song of 18 tracks.
"""Builds a song of a tempo track and 17 voices (the tune and 16 accompaniments of
make_songs.py's styles, the tune's 8 bars played `--repeats` times) with abc2midi, then runs the
two commands in turn, A B A B ..., and prints each one's median wall time and the median of the
ratios pair by pair. --track N converts the tune's own track, so both write the same list.

    bench/melody/speed.py [--converter build/tools/ringscribe-notes] [--runs 21] [--repeats 48]
"""

import argparse
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import make_songs  # noqa: E402

ACCOMPANIMENT = [("drums", 0), ("walkbass", 33), ("rhythm", 25), ("pad", 89), ("alberti", 0),
                 ("counter", 73), ("arp16", 80), ("effect", 127), ("riff", 38), ("timpani", 47),
                 ("block", 61), ("bass", 58), ("funk", 28), ("arp8", 24), ("pad", 48),
                 ("arp16", 46)]


def song_text(repeats):
    tune = next(t for t in make_songs.read_tunes() if t["T"] == "Korobeiniki")
    unit = make_songs.unit_of(tune["L"])
    bar_length = make_songs.bar_sixteenths(tune["M"])
    chords = [c.strip() for c in tune["CH"].split("|")] * repeats
    keys = make_songs.tune_keys(tune["MEL"])
    ctx = {"tune_high": max(keys), "counter": max(keys) + 4, "arp_low": 60, "pad_low": 55,
           "timpani_key": 45, "effect_key": 84}
    lines = [f"X:1\nT:{tune['T']} in 18 tracks\nM:{tune['M']}\nL:{tune['L']}\nQ:1/4=140\n"
             f"K:{tune['K']}",
             'V:1\n%%MIDI program 81\n%%MIDI channel 1\n' + (tune["MEL"] + " | ") * repeats]
    # 16 pitched voices and the drums: one channel serves two tracks, as in real files with
    # more parts than channels.
    channels = [c for c in range(2, 17) if c != 10] + [2]
    for number, (style, program) in enumerate(ACCOMPANIMENT, start=2):
        channel = 10 if style == "drums" else channels.pop(0)
        writer = make_songs.Writer(unit)
        for bar, chord in enumerate(chords):
            for pcs, length in make_songs.bar_chords(chord, bar_length):
                for notes, d in make_songs.STYLES[style](pcs, length, bar, ctx):
                    writer.note(notes, d)
            writer.end_bar()
        lines.append(f"V:{number}\n%%MIDI program {program}\n%%MIDI channel {channel}\n"
                     + writer.text())
    return "\n".join(lines) + "\n"


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--converter", default=str(HERE.parents[1] / "build/tools/ringscribe-notes"))
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--repeats", type=int, default=48)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        abc = Path(folder) / "song.abc"
        midi = Path(folder) / "song.mid"
        abc.write_text(song_text(args.repeats))
        subprocess.run(["abc2midi", str(abc), "-silent", "-o", str(midi)], check=True,
                       capture_output=True)
        listing = subprocess.run([args.converter, "--list", str(midi)], check=True,
                                 capture_output=True, text=True).stdout.splitlines()
        tracks = {line.split("\t")[1] for line in listing}
        marked = [line.split("\t") for line in listing if line.startswith("*")]
        print(f"{len(tracks) + 1} tracks, {len(listing)} parts, "
              f"{sum(int(line.split(chr(9))[3]) for line in listing)} notes; "
              f"suggested track {marked[0][1]} channel {marked[0][2]}")
        melody = [args.converter, "--melody", str(midi)]
        track = [args.converter, "--track", marked[0][1], str(midi)]
        timed(melody)
        timed(track)
        pairs = [(timed(melody), timed(track)) for _ in range(args.runs)]
    melody_median = statistics.median(a for a, _ in pairs)
    track_median = statistics.median(b for _, b in pairs)
    print(f"--melody   median {melody_median * 1000:.1f} ms")
    print(f"--track N  median {track_median * 1000:.1f} ms")
    print(f"ratio --melody / --track N, median of {args.runs} pairs: "
          f"{statistics.median(a / b for a, b in pairs):.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
