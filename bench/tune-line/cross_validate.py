#!/usr/bin/env python3
# Cross-validates the weights of the phone list's line finder on piano reductions, by song.
"""Scores every weighting of WEIGHTINGS (one a line, `name=value` pairs over the finder's
defaults; an empty line is the defaults) on every song of the folder with
ringscribe_tune_line_scores, then, for each seed, shuffles the songs with that seed and cuts them
into FOLDS folds: each fold's weighting is the one with the best F1 on the other folds, and is
measured on the fold. Prints every fold (the weighting chosen, its F1 where it was chosen and on
the fold), each seed's held-out figures over all its folds, and the defaults' figures on all
songs for comparison.

    bench/tune-line/cross_validate.py WEIGHTINGS [--scores build/bench/ringscribe_tune_line_scores]
                                      [--data DIR] [--folds 5] [--seeds 1 2 3]
"""

import argparse
import random
import subprocess
import sys
from collections import defaultdict
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import songs as S  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]


def scores(tool, weightings, files):
    """counts[weighting][song] = (matched, line notes, tune notes)."""
    out = subprocess.run([tool, weightings] + [str(f) for f in files], capture_output=True,
                         text=True, check=True).stdout
    counts = defaultdict(dict)
    for line in out.splitlines():
        number, song, matched, line_notes, tune_notes = line.split("\t")
        counts[int(number)][Path(song).stem] = (int(matched), int(line_notes), int(tune_notes))
    return counts


def f1_of(per_song, songs):
    totals = [sum(per_song[s][i] for s in songs) for i in range(3)]
    return S.figures(*totals)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("weightings")
    parser.add_argument("--scores", default=str(ROOT / "build/bench/ringscribe_tune_line_scores"))
    parser.add_argument("--data", default=str(S.DATA))
    parser.add_argument("--folds", type=int, default=5)
    parser.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    args = parser.parse_args()
    files = sorted(Path(args.data).glob("*.mid"))
    lines = Path(args.weightings).read_text().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    counts = scores(args.scores, args.weightings, files)
    songs = sorted(counts[0])
    print(f"{len(songs)} songs, {len(counts)} weightings, {args.folds} folds")
    for seed in args.seeds:
        order = songs[:]
        random.Random(seed).shuffle(order)
        folds = [order[i::args.folds] for i in range(args.folds)]
        held_out = [0, 0, 0]
        for number, fold in enumerate(folds):
            training = [s for s in songs if s not in set(fold)]
            chosen = max(counts, key=lambda w: (f1_of(counts[w], training)[2], -w))
            fitted = f1_of(counts[chosen], training)[2]
            precision, recall, f1 = f1_of(counts[chosen], fold)
            for i in range(3):
                held_out[i] += sum(counts[chosen][s][i] for s in fold)
            print(f"seed {seed} fold {number}: weighting {chosen} [{lines[chosen]}] "
                  f"F1 {100 * fitted:.1f} % on the other folds; on the fold: precision "
                  f"{100 * precision:.1f} %, recall {100 * recall:.1f} %, F1 {100 * f1:.1f} %")
        precision, recall, f1 = S.figures(*held_out)
        print(f"seed {seed} held out: precision {100 * precision:.1f} %, recall "
              f"{100 * recall:.1f} %, F1 {100 * f1:.1f} %")
    precision, recall, f1 = f1_of(counts[0], songs)
    print(f"weighting 0 [{lines[0]}] on all songs: precision {100 * precision:.1f} %, "
          f"recall {100 * recall:.1f} %, F1 {100 * f1:.1f} %")


if __name__ == "__main__":
    main()
