#!/usr/bin/env python3
# How often the converter's melody suggestion picks a tune part of the songs in labels.tsv.
"""Builds each song of songs/ with abc2midi into a temporary folder, gives its tracks the names
labels.tsv says (or none), merges it into one track for format 0, runs
`ringscribe-notes --list` on it and compares the part marked "*" with the acceptable tune parts.
Prints the accuracy on the tuning half and on the held-out half and lists the misses of the tuning
half; the held-out misses only with --show-held-out, so that they cannot guide the weights.

    bench/melody/evaluate.py [--converter build/tools/ringscribe-notes] [--show-held-out]
                             [--keep DIR] [--no-names]
"""

import argparse
import statistics
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent


def read_chunks(data):
    header = data[8:14]
    tracks, at = [], 14
    while at < len(data):
        kind, size = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
        if kind == b"MTrk":
            tracks.append(data[at + 8:at + 8 + size])
        at += 8 + size
    return header, tracks


def read_varlen(data, at):
    value = 0
    while True:
        byte = data[at]
        at += 1
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, at


def varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def events_of(track):
    """The events of a track as (absolute tick, bytes), running status written out."""
    events, at, now, status = [], 0, 0, 0
    while at < len(track):
        delta, at = read_varlen(track, at)
        now += delta
        if track[at] == 0xFF:
            length, data_at = read_varlen(track, at + 2)
            events.append((now, track[at:data_at + length]))
            at = data_at + length
        elif track[at] in (0xF0, 0xF7):
            length, data_at = read_varlen(track, at + 1)
            events.append((now, track[at:data_at + length]))
            at = data_at + length
        else:
            if track[at] & 0x80:
                status = track[at]
                at += 1
            size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
            events.append((now, bytes([status]) + track[at:at + size]))
            at += size
    return events


def track_bytes(events):
    out, now = bytearray(), 0
    for time, event in events:
        out += varlen(time - now) + event
        now = time
    return bytes(out)


def name_event(name):
    raw = name.encode()
    return b"\xff\x03" + varlen(len(raw)) + raw


def rewrite(data, fmt, names):
    """The file with its track names replaced by `names` (None: no names) and, for format 0,
    its tracks merged into one."""
    header, tracks = read_chunks(data)
    division = struct.unpack(">H", header[4:6])[0]
    tracks = [[e for e in events_of(t) if not e[1].startswith(b"\xff\x03")
               and not e[1].startswith(b"\xff\x2f")] for t in tracks]
    if fmt == 0:
        merged = sorted((e for t in tracks for e in t), key=lambda e: e[0])
        tracks = [merged]
    if names:
        for track, name in zip(tracks, names):
            track.insert(0, (0, name_event(name)))
    out = b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division)
    for track in tracks:
        end = max((time for time, _ in track), default=0)
        body = track_bytes(track + [(end, b"\xff\x2f\x00")])
        out += b"MTrk" + struct.pack(">I", len(body)) + body
    return out


def read_labels():
    songs = []
    for line in (HERE / "labels.tsv").read_text().splitlines():
        if line.startswith("#") or not line.strip():
            continue
        song, parts, split, fmt, names = line.split("\t")
        songs.append({
            "song": song,
            "parts": {tuple(int(x) for x in p.split(":")) for p in parts.split(",")},
            "split": split,
            "format": int(fmt),
            "names": None if names == "-" else names.split("|"),
        })
    return songs


def suggestion(converter, midi):
    listing = subprocess.run([converter, "--list", str(midi)], capture_output=True, text=True,
                             check=True).stdout
    rows = [line.split("\t") for line in listing.splitlines()]
    marked = [row for row in rows if row[0] == "*"]
    return (int(marked[0][1]), int(marked[0][2])) if marked else None, rows


def margin(song, rows):
    """The best score of a tune part less the best of the other parts, or None without the
    score field (a converter from before it)."""
    if not rows or len(rows[0]) < 9:
        return None
    tune = [int(r[8]) for r in rows if (int(r[1]), int(r[2])) in song["parts"]]
    other = [int(r[8]) for r in rows if (int(r[1]), int(r[2])) not in song["parts"]]
    return max(tune) - max(other, default=0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--converter", default=str(HERE.parents[1] / "build/tools/ringscribe-notes"))
    parser.add_argument("--show-held-out", action="store_true")
    parser.add_argument("--keep", help="write the MIDI files into this folder and keep them")
    parser.add_argument("--no-names", action="store_true",
                        help="remove every track name, whatever labels.tsv gives")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as temporary:
        folder = Path(args.keep or temporary)
        folder.mkdir(parents=True, exist_ok=True)
        results = {"tune": [], "held-out": []}
        for song in read_labels():
            raw = folder / (song["song"] + ".raw.mid")
            subprocess.run(["abc2midi", str(HERE / "songs" / (song["song"] + ".abc")), "-silent",
                            "-o", str(raw)], check=True, capture_output=True)
            midi = folder / (song["song"] + ".mid")
            midi.write_bytes(rewrite(raw.read_bytes(), song["format"],
                                     None if args.no_names else song["names"]))
            raw.unlink()
            chosen, rows = suggestion(args.converter, midi)
            results[song["split"]].append((song, chosen, chosen in song["parts"], rows))

    for split, label in (("tune", "tuning half"), ("held-out", "held-out half")):
        hits = sum(1 for r in results[split] if r[2])
        total = len(results[split])
        margins = [margin(song, rows) for song, _, _, rows in results[split]]
        margins = [m for m in margins if m is not None]
        close = sum(1 for m in margins if m < 10)
        summary = (f"; the best tune part leads the best other part by {statistics.median(margins):.0f} "
                   f"points (median), by less than 10 in {close}") if margins else ""
        print(f"{label}: {hits}/{total} = {100.0 * hits / total:.1f} %{summary}")
    for split in ("tune", "held-out"):
        if split == "held-out" and not args.show_held_out:
            continue
        for song, chosen, hit, rows in results[split]:
            if hit:
                continue
            print(f"miss ({split}) {song['song']} format {song['format']}: chose {chosen}, "
                  f"tune {sorted(song['parts'])}")
            for row in rows:
                print("    " + " | ".join(row))
    return 0


if __name__ == "__main__":
    sys.exit(main())
