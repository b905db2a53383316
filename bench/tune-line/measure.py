#!/usr/bin/env python3
# How closely the converter's phone list follows the tune of piano reductions.
"""Runs `ringscribe-notes --phone` on every NNN.mid of the folder (one track, every note of tune,
counter melody and accompaniment on one channel) and compares the notes of the list with the
tune's notes in NNN.tune (`start_tick key` lines). A match is a note of the list whose start
falls on the same 1/32 step as a tune note's and whose key is the same, at the whole-octave move
of the list that matches the most; starts are counted from the list's first note. Prints
precision, recall and F1 of the (start, key) pairs over all songs, beside the same for the
skyline (the highest note at each 1/32 step of the file).

The list does not say where its first note lies: it is one of the file's notes, raised by whole
octaves or not, and the list's notes all lie on notes of the file. So the list is placed at the
start of the file's note under which the most of its first notes lie on notes of the file, the
earliest of equals; no answer is looked at for that.

    bench/tune-line/measure.py [--converter build/tools/ringscribe-notes] [--data DIR]
                               [--songs FILE] [--per-song]
"""

import argparse
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import songs as S  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
ENTRY = re.compile(r"^\d{3}:\s+(\S+) \((\d+)/(\d+)\)")
TONE = re.compile(r"^([A-G]#?)(-?\d+)$")
# The notes of the list placed by how many of them lie on notes of the file.
PLACING_NOTES = 32


def phone_list(converter, midi):
    """The list's notes as (step from its first note, key) and its length in steps."""
    text = subprocess.run([converter, "--phone", str(midi)], capture_output=True, text=True).stdout
    notes, step = [], 0
    for line in text.splitlines():
        entry = ENTRY.match(line)
        if not entry:
            continue
        tone, numerator, denominator = entry.group(1), int(entry.group(2)), int(entry.group(3))
        if tone != "p":
            name, octave = TONE.match(tone).groups()
            notes.append((step, (int(octave) + 3) * 12 + S.NAMES.index(name)))
        step += 32 * numerator // denominator
    return notes


def placed(notes, division, listed):
    """The list's notes at their steps in the file: from the start of the file's note that puts
    the most of the list's first notes on notes of the file."""
    if not listed:
        return []
    on_file = {(S.grid_unit(start, division), key) for start, _, key in notes}
    first_key = listed[0][1]
    candidates = sorted({(S.grid_unit(start, division), (first_key - key) // 12)
                         for start, _, key in notes
                         if key <= first_key and (first_key - key) % 12 == 0})
    best, where = -1, None
    for start, raise_by in candidates:
        lying = sum((start + step, key - 12 * raise_by) in on_file
                    for step, key in listed[:PLACING_NOTES])
        if lying > best:
            best, where = lying, start
    return [(where + step, key) for step, key in listed]


def skyline(notes, division):
    top = {}
    for start, _, key in notes:
        step = S.grid_unit(start, division)
        top[step] = max(top.get(step, key), key)
    return list(top.items())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--converter", default=str(ROOT / "build/tools/ringscribe-notes"))
    parser.add_argument("--data", default=str(S.DATA))
    parser.add_argument("--songs", help="a file naming the songs to measure (NNN, one a line)")
    parser.add_argument("--per-song", action="store_true",
                        help="also print each song's matches, list notes and tune notes")
    args = parser.parse_args()
    data = Path(args.data)
    files = sorted(data.glob("*.mid"))
    if args.songs:
        chosen = set(Path(args.songs).read_text().split())
        files = [f for f in files if f.stem in chosen]
    totals = {"line": [0, 0, 0], "skyline": [0, 0, 0]}
    for midi in files:
        division, notes = S.listed_notes(midi)
        tune = S.tune_pairs(midi.with_suffix(".tune"), division)
        for name, line in (("line", placed(notes, division, phone_list(args.converter, midi))),
                           ("skyline", skyline(notes, division))):
            matched = S.matches(line, tune)
            for i, count in enumerate((matched, len(line), len(tune))):
                totals[name][i] += count
            if args.per_song and name == "line":
                print(f"{midi.stem}\t{matched}\t{len(line)}\t{len(tune)}")
    print(f"{len(files)} songs")
    for name, (matched, line_notes, tune_notes) in totals.items():
        precision, recall, f1 = S.figures(matched, line_notes, tune_notes)
        print(f"{name:8} precision {100 * precision:5.1f} %  recall {100 * recall:5.1f} %  "
              f"F1 {100 * f1:5.1f} %")


if __name__ == "__main__":
    main()
