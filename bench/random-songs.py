#!/usr/bin/env python3
# Writes random multi-track Standard MIDI Files for byte-for-byte comparisons of two builds
# (bench/list-outputs.sh): the same seed always gives the same files.
"""Each song has 2 to 9 tracks (2 in a third of them) of format 1 at a division of 96, 120, 384 or 480 ticks a quarter.
Set Tempo and Time Signature events lie in any track at any tick, so that a song's tempo changes
come in file order and not in tick order; notes are chords, overlaps, repeated keys and rests on
one to three channels a track, some with a program change, some percussion on channel 10, some
never closed.

    bench/random-songs.py OUT [COUNT] [SEED]     (20 songs, seed 31, by default)
"""

import random
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "melody"))
from evaluate import varlen  # noqa: E402  the variable-length quantities of the melody set


def track_chunk(events):
    """A track of (tick, bytes) events in time order, note-offs first at one tick."""
    body, now = bytearray(), 0
    for tick, _, event in sorted(events, key=lambda e: (e[0], e[1])):
        body += varlen(tick - now) + event
        now = tick
    body += varlen(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def tempo(micros):
    return b"\xff\x51\x03" + micros.to_bytes(3, "big")


def time_signature(numerator, power):
    return b"\xff\x58\x04" + bytes([numerator, power, 24, 8])


def song(rnd):
    division = rnd.choice([96, 120, 384, 480])
    length = division * 4 * rnd.randint(8, 40)
    tracks = []
    for index in range(2 if rnd.random() < 0.33 else rnd.randint(3, 9)):
        events = []
        if rnd.random() < 0.5:
            for _ in range(rnd.randint(1, 3)):
                events.append((rnd.randrange(0, length, division // 2), 1,
                               tempo(rnd.choice([300000, 400000, 500000, 600000, 750000,
                                                 1500000]))))
        if rnd.random() < 0.3:
            events.append((rnd.randrange(0, length, division), 1,
                           time_signature(rnd.choice([2, 3, 4, 5, 6, 7]), rnd.choice([2, 3]))))
        for _ in range(rnd.randint(0 if index == 0 else 1, 3)):
            channel = 9 if rnd.random() < 0.1 else rnd.randrange(16)
            if rnd.random() < 0.5:
                events.append((0, 1, bytes([0xC0 | channel, rnd.randrange(128)])))
            tick = rnd.randrange(0, division * 4)
            low = rnd.randint(30, 80)
            while tick < length:
                keys = [low + rnd.randrange(24) for _ in range(rnd.choice([1, 1, 1, 2, 3]))]
                for key in keys:
                    held = rnd.choice([division // 4, division // 2, division, division * 3 // 2,
                                       division - 1, division * 2, 7])
                    events.append((tick, 2, bytes([0x90 | channel, key, rnd.randint(1, 127)])))
                    if rnd.random() < 0.97:
                        off = bytes([0x80 | channel, key, 64]) if rnd.random() < 0.5 else \
                            bytes([0x90 | channel, key, 0])
                        events.append((tick + held, 0, off))
                tick += rnd.choice([division // 4, division // 2, division, division, division * 2,
                                    division * 3])
        tracks.append(track_chunk(events))
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), division)
    return header + b"".join(tracks)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    rnd = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 31)
    out.mkdir(parents=True, exist_ok=True)
    for number in range(1, count + 1):
        (out / f"random-{number:02d}.mid").write_bytes(song(rnd))
    return 0


if __name__ == "__main__":
    sys.exit(main())
