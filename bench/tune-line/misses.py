#!/usr/bin/env python3
# Where the phone list's line loses F1 on piano reductions: what its wrong notes are, and where.
"""Reads the `--lines` output of ringscribe_tune_line_scores (one weighting) and, for every song,
the three-part file of the same song (`../parts/NNN.mid`, the tune's track named in
`parts/truth.txt`; of the other two parts, the one whose notes overlap more is the
accompaniment, the other the counter melody). Each note of the line, at the song's best
whole-octave move, is the tune's; or the tune's an octave off; or a note of the counter melody
or of the accompaniment; and it lies where the tune sounds or where the tune rests (no tune note
sounding on its 1/32 step). Each tune note the line misses lies where the line rests or where it
plays something else. Prints the totals and the songs that lose the most.

    bench/tune-line/misses.py LINES [--data DIR] [--worst 10]
"""

import argparse
import sys
from collections import Counter, defaultdict
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import songs as S  # noqa: E402


def read_lines(path):
    lines, counts = defaultdict(list), {}
    for row in Path(path).read_text().splitlines():
        cells = row.split("\t")
        if cells[0] == "#":
            lines[Path(cells[2]).stem].append((int(cells[3]), int(cells[4])))
        else:
            counts[Path(cells[1]).stem] = tuple(map(int, cells[2:5]))
    return lines, counts


def overlap_share(notes):
    together, latest_end = 0, -1
    for start, end, *_ in notes:
        together += start < latest_end
        latest_end = max(latest_end, end)
    return together / max(1, len(notes))


def parts_of(parts_dir, song, truth):
    division, tracks = S.listed_tracks(parts_dir / f"{song}.mid")
    tune_track = truth[song]
    others = [t for i, t in enumerate(tracks) if i != tune_track and t]
    others.sort(key=overlap_share)
    steps = lambda notes: {(S.grid_unit(s, division), k) for s, _, k, _ in notes}  # noqa: E731
    sounding = set()
    for start, end, *_ in tracks[tune_track]:
        sounding.update(range(S.grid_unit(start, division), max(S.grid_unit(end, division),
                                                                 S.grid_unit(start, division) + 1)))
    return steps(others[0]), steps(others[1]) if len(others) > 1 else set(), sounding


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lines")
    parser.add_argument("--data", default=str(S.DATA))
    parser.add_argument("--worst", type=int, default=10)
    args = parser.parse_args()
    data = Path(args.data)
    parts_dir = data.parent / "parts"
    truth = {}
    for row in (parts_dir / "truth.txt").read_text().split("\n"):
        if row.strip():
            name, track, _ = row.split()
            truth[Path(name).stem] = int(track)
    lines, counts = read_lines(args.lines)
    total, per_song = Counter(), {}
    for song, line in sorted(lines.items()):
        division, _ = S.listed_notes(data / f"{song}.mid")
        tune = S.tune_pairs(data / f"{song}.tune", division)
        move = max(range(-48, 49, 12), key=lambda m: sum((u, k + m) in tune for u, k in line))
        counter, piano, tune_sounding = parts_of(parts_dir, song, truth)
        kinds = Counter()
        line_steps = {u for u, _ in line}
        for unit, key in line:
            where = "tune sounds" if unit in tune_sounding else "tune rests"
            if (unit, key + move) in tune:
                kinds["right"] += 1
            elif (unit, key + move + 12) in tune or (unit, key + move - 12) in tune:
                kinds[f"octave off, {where}"] += 1
            elif (unit, key) in counter:
                kinds[f"counter melody, {where}"] += 1
            elif (unit, key) in piano:
                kinds[f"accompaniment, {where}"] += 1
            else:
                kinds[f"other, {where}"] += 1
        played = {(u, k + move) for u, k in line}
        for unit, key in tune:
            if (unit, key) not in played:
                kinds["missed, line rests" if unit not in line_steps else
                      "missed, line plays another note"] += 1
        total.update(kinds)
        per_song[song] = kinds
    matched, line_notes, tune_notes = (sum(c[i] for c in counts.values()) for i in range(3))
    precision, recall, f1 = S.figures(matched, line_notes, tune_notes)
    print(f"{len(lines)} songs: precision {100 * precision:.1f} %, recall {100 * recall:.1f} %, "
          f"F1 {100 * f1:.1f} %")
    for kind, count in sorted(total.items()):
        print(f"  {kind:40} {count:7}")
    worst = sorted(counts, key=lambda s: S.figures(*counts[s])[2])[:args.worst]
    for song in worst:
        detail = ", ".join(f"{k} {v}" for k, v in sorted(per_song[song].items()) if k != "right")
        print(f"{song}: F1 {100 * S.figures(*counts[song])[2]:.0f} %, right "
              f"{per_song[song]['right']}; {detail}")


if __name__ == "__main__":
    main()
