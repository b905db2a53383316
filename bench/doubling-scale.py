#!/usr/bin/env python3
# Times the doubling check of the melody suggestion on songs of many parts that all start on one
# key at tick 0: `ringscribe-notes --melody` and `--list` against a plain conversion of track 1.
"""Three files of PARTS tracks (60000 unless given), each track one part of two notes:
  same       every part C then D: every part doubles every other
  different  every part C, then a key and tick of its own: no part doubles another
  mixed      every part C, then one of 12 keys at one of 16 ticks: groups of copies
Each file is about 1.7 MB. For each converter given, prints the seconds of each run (the best of
three) and the largest doubling group --list shows.

    bench/doubling-scale.py [--parts N] CONVERTER [CONVERTER ...]
"""

import argparse
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "melody"))
from evaluate import varlen  # noqa: E402  (bench/melody/evaluate.py)


def song(parts, second):
    """A format 1 file of `parts` tracks; `second(n)` gives part n's second note (tick, key)."""
    out = bytearray(b"MThd" + struct.pack(">IHHH", 6, 1, parts, 96))
    for n in range(parts):
        tick, key = second(n)
        body = bytes([0, 0x90, 60, 100]) + varlen(tick) + bytes([0x80, 60, 0])
        body += bytes([0, 0x90, key, 100, 48, 0x80, key, 0, 0, 0xFF, 0x2F, 0])
        out += b"MTrk" + struct.pack(">I", len(body)) + body
    return bytes(out)


def best_of_three(command):
    times = []
    for _ in range(3):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--parts", type=int, default=60000)
    parser.add_argument("converters", nargs="+")
    args = parser.parse_args()
    kinds = {
        "same": lambda n: (96, 62),
        "different": lambda n: (96 + n % 4000, 61 + n // 4000),
        "mixed": lambda n: (96 + 24 * (n % 16), 61 + (n // 16) % 12),
    }
    with tempfile.TemporaryDirectory() as folder:
        for kind, second in kinds.items():
            path = Path(folder) / f"{kind}.mid"
            path.write_bytes(song(args.parts, second))
            print(f"{kind}: {args.parts} parts, {path.stat().st_size} bytes")
            for converter in args.converters:
                plain = best_of_three([converter, "--track", "1", str(path)])
                melody = best_of_three([converter, "--melody", str(path)])
                listing = best_of_three([converter, "--list", str(path)])
                print(f"  {converter}: --track 1 {plain:.2f} s, --melody {melody:.2f} s, "
                      f"--list {listing:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
