#!/usr/bin/env python3
# How often a converter's melody suggestion names the tune of songs whose tune is known.
"""Runs `ringscribe-notes --list` on every song of the sets (the pop songs and the game songs of
the shared data, and bench/melody's songs) and compares the part marked "*" with the tune.
Prints each set's accuracy (the game songs also by confidence) and, with --misses, each miss
with the kind of part chosen instead, judged from the two parts' --list fields:
  copy       the chosen part holds the tune's notes count and range within a few notes
  above      a line whose range lies higher than the tune's
  same       a line in the tune's register
  below      a line lower than the tune's (bass)
  short      a part of fewer than a third of the tune's notes (an intro, solo or fill)

    bench/tune/evaluate.py [--converter PATH] [--sets pop909,games,melody] [--misses]
"""

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import songs as tune_songs  # noqa: E402

KEYS = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9,
        "A#": 10, "B": 11}


def key_of(name):
    """A key of a --list note name such as C#4 or F-1, for comparing names: 12 an octave."""
    letters = name.rstrip("-0123456789")
    return KEYS[letters] + 12 * int(name[len(letters):])


def kind_of_miss(chosen, tune):
    notes_c, notes_t = int(chosen[3]), int(tune[3])
    low_c, high_c = key_of(chosen[4]), key_of(chosen[5])
    low_t, high_t = key_of(tune[4]), key_of(tune[5])
    if abs(notes_c - notes_t) <= max(2, notes_t // 20) and (low_c - low_t) % 12 == 0 and \
            (high_c - high_t) % 12 == 0:
        return "copy"
    if notes_c * 3 < notes_t:
        return "short"
    middle_c, middle_t = (low_c + high_c) / 2, (low_t + high_t) / 2
    if middle_c >= middle_t + 4:
        return "above"
    if middle_c <= middle_t - 7:
        return "below"
    return "same"


def evaluate(converter, names, show_misses):
    results = {}
    for name in names:
        rows_of = []
        for song in tune_songs.SETS[name]():
            rows = tune_songs.listing(converter, song["file"], "--list")
            marked = [r for r in rows if r and r[0] == "*"]
            chosen = (int(marked[0][1]), int(marked[0][2])) if marked else None
            rows_of.append((song, chosen, rows))
        results[name] = rows_of
        hits = [s for s, c, _ in rows_of if c in s["tunes"]]
        print(f"{name}: {len(hits)}/{len(rows_of)} = {100.0 * len(hits) / len(rows_of):.1f} %")
        if name == "games":
            for level in ("high", "medium", "low"):
                of = [(s, c) for s, c, _ in rows_of if s["confidence"] == level]
                right = sum(1 for s, c in of if c in s["tunes"])
                print(f"  {level} confidence: {right}/{len(of)}")
        if name == "melody":
            for split in ("tune", "held-out"):
                of = [(s, c) for s, c, _ in rows_of if s["confidence"] == split]
                right = sum(1 for s, c in of if c in s["tunes"])
                print(f"  {split} half: {right}/{len(of)}")
        kinds = {}
        misses = []
        for song, chosen, rows in rows_of:
            if chosen in song["tunes"]:
                continue
            by_part = {(int(r[1]), int(r[2])): r for r in rows}
            chosen_row = by_part.get(chosen)
            tune_rows = [by_part[t] for t in sorted(song["tunes"]) if t in by_part]
            kind = kind_of_miss(chosen_row, tune_rows[0]) if chosen_row and tune_rows else \
                "none"
            kinds[kind] = kinds.get(kind, 0) + 1
            misses.append((kind, song, chosen, rows))
        print("  misses by kind: " + ", ".join(f"{k} {n}" for k, n in
                                               sorted(kinds.items(), key=lambda i: -i[1])))
        if show_misses:
            for kind, song, chosen, rows in sorted(misses, key=lambda m: m[0]):
                print(f"  miss ({kind}) {song['id']}: chose {chosen}, tune {sorted(song['tunes'])}")
                for row in rows:
                    print("      " + " | ".join(row))
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--converter",
                        default=str(tune_songs.ROOT / "build" / "tools" / "ringscribe-notes"))
    parser.add_argument("--sets", default="pop909,games,melody")
    parser.add_argument("--misses", action="store_true")
    args = parser.parse_args()
    evaluate(args.converter, args.sets.split(","), args.misses)
    return 0


if __name__ == "__main__":
    sys.exit(main())
