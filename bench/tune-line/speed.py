#!/usr/bin/env python3
# Times the phone list of large piano parts with two converters.
"""Writes a large dense piano part: the notes of a piano reduction (all on one channel) repeated
one after the other COPIES times in one track, and times `ringscribe-notes --melody --phone` (the
phone list of the suggested part, the only one of a piano reduction) of each converter on it and
on the files given, alternately, RUNS times each, printing each one's median wall time and
their ratio.

    bench/tune-line/speed.py BEFORE AFTER [--copies 200] [--runs 7] [--song 458] [FILE.mid...]
"""

import argparse
import statistics
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import songs as S  # noqa: E402


def dense_part(song, copies):
    """A format 0 file of the song's notes on channel 1, all at one velocity, repeated `copies`
    times one after the other, and how many notes it holds."""
    division, notes = S.listed_notes(song)
    length = max(end for _, end, _ in notes)
    events = []
    for copy in range(copies):
        for start, end, key in notes:
            events.append((copy * length + start, 1, key))
            events.append((copy * length + end, 0, key))
    events.sort()
    body, now = bytearray(), 0
    for tick, on, key in events:
        body += S.varlen(tick - now) + bytes([0x90 if on else 0x80, key, 100 if on else 64])
        now = tick
    body += S.varlen(0) + b"\xff\x2f\x00"
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, division) + b"MTrk"
            + struct.pack(">I", len(body)) + bytes(body)), len(notes) * copies


def timed(converter, midi):
    begin = time.perf_counter()
    subprocess.run([converter, "--melody", "--phone", str(midi)], capture_output=True,
                   check=False)
    return time.perf_counter() - begin


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("files", nargs="*")
    parser.add_argument("--copies", type=int, default=200)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--song", default=str(S.DATA / "458.mid"))
    args = parser.parse_intermixed_args()
    with tempfile.TemporaryDirectory() as work:
        dense = Path(work) / "dense.mid"
        data, count = dense_part(args.song, args.copies)
        dense.write_bytes(data)
        print(f"dense part: {count} notes, {len(data)} bytes")
        for midi in [dense] + [Path(f) for f in args.files]:
            times = {args.before: [], args.after: []}
            for _ in range(args.runs):
                for converter in (args.before, args.after):
                    times[converter].append(timed(converter, midi))
            before = statistics.median(times[args.before])
            after = statistics.median(times[args.after])
            name = "dense part" if midi == dense else midi.name
            print(f"{name}: before {1000 * before:.1f} ms, after {1000 * after:.1f} ms, "
                  f"ratio {after / before:.2f}")


if __name__ == "__main__":
    main()
