#!/usr/bin/env python3
# Sets the weights of the tune score from songs whose tune is known, and measures them on songs
# they were not set on.
"""Reads every part's measures with `ringscribe-notes --why` on the pop songs and the game songs
of the shared data, and fits the weights of a conditional logistic regression: in each song, the
chance of each part that is not barred from being the tune is the softmax of its weighted sum,
and the fit makes the chance of the tune (of any part the labels accept) as large as it can.
The weights of the instrument and the track name cannot be learnt from the pop songs, whose
parts carry neither: they are drawn toward the values they had before (PRIOR) more strongly
than the others are toward 0, so that a few game songs move them only as far as they show.
The constant is fitted afterwards, as a plain logistic regression of tune or not on the sum,
so that the 0 to 100 score is a chance.

Cross-validation: the songs of both sets are shuffled with a fixed seed and cut into FOLDS
folds; each fold is measured with the weights fitted on the others, and every fold's figures
are printed for each set. Then the weights are fitted on every song and printed as the
constants of notelist/TuneModel.cpp; --write puts them there.

    bench/tune/fit.py [--converter PATH] [--folds 5] [--seed 29] [--write]
"""

import argparse
import math
import random
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import songs as tune_songs  # noqa: E402

# The sets fitted on: bench/melody's tuning half only, its other half kept to check the result.
SETS = ("pop909", "games", "melody")
# What each set weighs in the fit, in all: the pop songs and the game songs alike, bench/melody,
# written by one hand for the score before, half as much.
SET_WEIGHTS = {"pop909": 1.0, "games": 1.0, "melody": 0.5}
# Each term, the constant that weighs it, the sign its reason gives the weight, and the reason,
# printed as the constant's comment. A measure whose weight comes out against its reason
# overlaps another one and should be merged or dropped: the fit says so.
TERM_TABLE = [
    ("extra voices", "extraVoicesWeight", -1,
     "Chords: a tune is one voice; block chords, pads and strummed parts sound several."),
    ("overlap", "overlapWeight", -1,
     "Overlap: a sung line strikes one note at a time; even a few double stops mark an instrument."),
    ("key variety", "keyVarietyWeight", +1,
     "Key variety: a tune wanders over many keys; an effect or a drone keeps to one or two."),
    ("common key", "commonKeyWeight", -1,
     "One key dominating: a riff or pedal figure returns to its root; a tune moves on."),
    ("steps", "stepsWeight", +1,
     "Steps: tunes move mostly by steps of one or two semitones."),
    ("small leaps", "smallLeapsWeight", -1,
     "Small leaps: thirds and fourths are the moves of broken chords; a tune steps more."),
    ("large leaps", "largeLeapsWeight", -1,
     "Large leaps: bass lines and arpeggios jump by fifths and octaves; tunes seldom."),
    ("riff", "riffWeight", -1,
     "Riff: a short pattern going round is an ostinato, arpeggio or riff, not a tune."),
    ("height with others", "heightWithOthersWeight", +1,
     "Height against what sounds with it: the tune lies above the accompaniment under it."),
    ("alone", "aloneWeight", -1,
     "Alone: a part that plays only where nothing else does is an intro, solo or fill."),
    ("presence", "presenceWeight", +1,
     "Presence: the sung line sounds through verse and chorus; an intro or a fill does not."),
    ("scattered", "scatteredWeight", -1,
     "Scattered: a counter-line or fill is heard in every stretch, through little of any."),
    ("span", "spanWeight", -1,
     "Span: a sung line keeps within a voice's reach; figures and solos range wider."),
    ("low register", "lowRegisterWeight", -1,
     "Low register: a median key near E2 is a bass's."),
    ("instrument", "instrumentWeight", +1,
     "Instrument: voices, leads, reeds and solo strings carry tunes; basses and pads do not."),
    ("name", "nameWeight", +1,
     "Track name: \"melody\", \"lead\", \"vocal\" for a tune; \"bass\", \"chord\", \"pad\" against."),
]
TERMS = [term for term, _, _, _ in TERM_TABLE]
# The weights before this fit, toward which the hint weights are drawn.
PRIOR = {"instrument": 2.0, "name": 2.0}
NOTE_PENALTY = 0.5   # how strongly each other weight is drawn toward 0
HINT_PENALTY = 5.0   # how strongly the hint weights are drawn toward PRIOR

PART = re.compile(r"^track (\d+), channel (\d+) ")
TERM = re.compile(r"^  (\S.*?)\s+(-?\d+\.\d+)\s+[-+]\d+\.\d+$")


def measures(converter, song):
    """The parts of a song that are not barred, each as (track, channel, term values)."""
    parts = []
    text = tune_songs.listing(converter, song["file"], "--why")
    current = None
    for row in text:
        line = "\t".join(row)
        head = PART.match(line)
        if head:
            current = {"part": (int(head[1]), int(head[2])), "terms": {}, "free": True}
            parts.append(current)
        elif current and line.startswith("  not the tune:"):
            current["free"] = False
        elif current:
            term = TERM.match(line)
            if term and term[1] in TERMS:
                current["terms"][term[1]] = float(term[2])
    free = [p for p in parts if p["free"] and len(p["terms"]) == len(TERMS)]
    return [(p["part"], [p["terms"][t] for t in TERMS]) for p in free]


def dot(w, x):
    return sum(a * b for a, b in zip(w, x))


def objective(w, data):
    """The penalised log-likelihood, its gradient and a positive definite curvature."""
    n = len(w)
    value, grad = 0.0, [0.0] * n
    curve = [[0.0] * n for _ in range(n)]
    for parts, tunes, weight in data:
        sums = [dot(w, x) for _, x in parts]
        top = max(sums)
        weights = [math.exp(s - top) for s in sums]
        total = sum(weights)
        tune_total = sum(wt for (part, _), wt in zip(parts, weights) if part in tunes)
        value += weight * (math.log(tune_total) - math.log(total))
        mean = [sum(wt * x[j] for (_, x), wt in zip(parts, weights)) / total for j in range(n)]
        tune_mean = [sum(wt * x[j] for (part, x), wt in zip(parts, weights) if part in tunes)
                     / tune_total for j in range(n)]
        for j in range(n):
            grad[j] += weight * (tune_mean[j] - mean[j])
        for (_, x), wt in zip(parts, weights):
            p = weight * wt / total
            d = [x[j] - mean[j] for j in range(n)]
            for j in range(n):
                if d[j]:
                    for k in range(n):
                        curve[j][k] += p * d[j] * d[k]
    for j, name in enumerate(TERMS):
        centre, strength = (PRIOR[name], HINT_PENALTY) if name in PRIOR else (0.0, NOTE_PENALTY)
        value -= 0.5 * strength * (w[j] - centre) ** 2
        grad[j] -= strength * (w[j] - centre)
        curve[j][j] += strength
    return value, grad, curve


def solve(matrix, vector):
    n = len(vector)
    a = [row[:] + [vector[i]] for i, row in enumerate(matrix)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(a[r][col]))
        a[col], a[pivot] = a[pivot], a[col]
        for r in range(n):
            if r != col and a[r][col]:
                f = a[r][col] / a[col][col]
                for c in range(col, n + 1):
                    a[r][c] -= f * a[col][c]
    return [a[i][n] / a[i][i] for i in range(n)]


def fit(data):
    """The weights that make the tunes most likely: Newton's steps on the curvature, halved
    while they do not improve."""
    w = [PRIOR.get(name, 0.0) for name in TERMS]
    value, grad, curve = objective(w, data)
    for _ in range(100):
        step = solve(curve, grad)
        size = 1.0
        while size > 1e-4:
            trial = [a + size * b for a, b in zip(w, step)]
            trial_value, trial_grad, trial_curve = objective(trial, data)
            if trial_value > value:
                break
            size /= 2
        else:
            break
        improved = trial_value - value
        w, value, grad, curve = trial, trial_value, trial_grad, trial_curve
        if improved < 1e-7:
            break
    return w


def logistic(x):
    return 1.0 / (1.0 + math.exp(-x)) if x > -500 else 0.0


def weighted(songs):
    """The songs as the fit takes them, each set weighing as much as the other in all, so that
    the many pop songs of one make do not outweigh the game songs of many makes."""
    count = {}
    for song, _ in songs:
        count[song["set"]] = count.get(song["set"], 0) + 1
    share = {name: SET_WEIGHTS[name] / sum(SET_WEIGHTS[n] for n in count) for name in count}
    return [(parts, song["tunes"], len(songs) * share[song["set"]] / count[song["set"]])
            for song, parts in songs]


def fit_constant(w, data):
    """The constant that makes 100 times the logistic of the sum the chance of a part being a
    tune, over every part of the songs."""
    rows = [(dot(w, x), part in tunes) for parts, tunes, _ in data for part, x in parts]
    b = 0.0
    for _ in range(50):
        grad = sum((1.0 if y else 0.0) - logistic(b + s) for s, y in rows)
        curve = sum(p * (1 - p) for p in (logistic(b + s) for s, _ in rows))
        b += grad / curve
        if abs(grad) < 1e-9:
            break
    return b


def right(w, parts, tunes):
    best = max(parts, key=lambda p: dot(w, p[1]))
    return best[0] in tunes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--converter",
                        default=str(tune_songs.ROOT / "build" / "tools" / "ringscribe-notes"))
    parser.add_argument("--folds", type=int, default=5)
    parser.add_argument("--seed", type=int, default=29)
    parser.add_argument("--misses", action="store_true",
                        help="list the songs each fold's weights miss")
    parser.add_argument("--write", action="store_true",
                        help="write the weights into notelist/TuneModel.cpp")
    args = parser.parse_args()

    songs = []
    held_out = []
    for name in SETS:
        for song in tune_songs.SETS[name]():
            if song["set"] == "melody" and song["confidence"] == "held-out":
                held_out.append((song, measures(args.converter, song)))
                continue
            parts = measures(args.converter, song)
            if any(part in song["tunes"] for part, _ in parts):
                songs.append((song, parts))
            else:
                print(f"left out {song['id']}: no tune part among the parts not barred")
    order = list(range(len(songs)))
    random.Random(args.seed).shuffle(order)
    folds = [order[k::args.folds] for k in range(args.folds)]
    print(f"{len(songs)} songs, {args.folds} folds (seed {args.seed})")
    totals = {}
    misses = []
    for k, fold in enumerate(folds):
        held = set(fold)
        train = weighted([songs[i] for i in range(len(songs)) if i not in held])
        w = fit(train)
        figures = []
        for name in SETS:
            of = [songs[i] for i in fold if songs[i][0]["set"] == name]
            hits = sum(1 for song, parts in of if right(w, parts, song["tunes"]))
            totals.setdefault(name, [0, 0])
            totals[name][0] += hits
            totals[name][1] += len(of)
            figures.append(f"{name} {hits}/{len(of)} = {100.0 * hits / max(1, len(of)):.1f} %")
            if args.misses:
                for song, parts in of:
                    if not right(w, parts, song["tunes"]):
                        best = max(parts, key=lambda p: dot(w, p[1]))
                        misses.append(f"  {song['id']}: chose {best[0]}, tune "
                                      f"{sorted(song['tunes'])}")
        print(f"fold {k + 1}: " + ", ".join(figures))
    for name, (hits, count) in totals.items():
        print(f"all folds, {name}: {hits}/{count} = {100.0 * hits / count:.1f} %")
    if misses:
        print("misses, each by the weights fitted without its fold:")
        print("\n".join(misses))

    data = weighted(songs)
    w = fit(data)
    b = fit_constant(w, data)
    for name in SETS:
        of = [(song, parts) for song, parts in songs if song["set"] == name]
        hits = sum(1 for song, parts in of if right(w, parts, song["tunes"]))
        print(f"fitted on every song, {name} (not held out): {hits}/{len(of)}")
    hits = sum(1 for song, parts in held_out if right(w, parts, song["tunes"]))
    print(f"fitted on every song, melody's held-out half (never fitted on): "
          f"{hits}/{len(held_out)}")
    against = [term for (term, _, sign, _), weight in zip(TERM_TABLE, w) if sign * weight < 0]
    if against:
        print("weights against their reason (merge or drop these measures): " + ", ".join(against))
    lines = ["// Fitted together by bench/tune/fit.py on the pop songs, the game songs and half of",
             "// bench/melody; each weight's sign is the one its reason gives. The constant: the",
             "// log-odds of a part with every term 0.",
             f"constexpr double constantWeight = {b:.4f};"]
    for (_, constant, _, reason), weight in zip(TERM_TABLE, w):
        lines.append(f"// {reason}")
        lines.append(f"constexpr double {constant} = {weight:.4f};")
    block = "\n".join(lines)
    print(block)
    if args.write:
        path = tune_songs.ROOT / "notelist" / "TuneModel.cpp"
        text = path.read_text()
        begin, end = "// BEGIN FITTED WEIGHTS\n", "// END FITTED WEIGHTS\n"
        head, rest = text.split(begin)
        _, tail = rest.split(end)
        path.write_text(head + begin + block + "\n" + end + tail)
        print(f"written to {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
