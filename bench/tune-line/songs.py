# The songs of a folder of piano reductions with their tunes, read as the converter reads them.
"""Shared by measure.py and cross_validate.py: the listed notes of a one-track MIDI file, paired
as the converter pairs them, the grid of 1/32 notes, the tune's answers and the measure."""

import struct
import sys
from pathlib import Path

# MIDI's variable-length numbers, read and written as the melody evaluation does.
sys.path.append(str(Path(__file__).resolve().parents[1] / "melody"))
from evaluate import read_varlen, varlen  # noqa: E402,F401

DATA = Path(__file__).resolve().parents[3] / "shared" / "data" / "pop909-half" / "mixed"
NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def listed_tracks(path):
    """The division and, for each track chunk in file order, its listed notes as (start, end,
    key, channel 1-16) in ticks, in order of start: a closing event ends the latest earlier
    note-on of its channel and key, closed or not, and notes that nothing closed, or that closed
    at their own tick, are left out."""
    data = Path(path).read_bytes()
    division = struct.unpack(">H", data[12:14])[0]
    tracks, at = [], 14
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
        body, at = data[at + 8:at + 8 + size], at + 8 + size
        if kind != b"MTrk":
            continue
        latest, opened, now, status, pos = {}, [], 0, 0, 0
        while pos < len(body):
            delta, pos = read_varlen(body, pos)
            now += delta
            if body[pos] == 0xFF:
                length, pos = read_varlen(body, pos + 2)
                pos += length
                continue
            if body[pos] in (0xF0, 0xF7):
                length, pos = read_varlen(body, pos + 1)
                pos += length
                continue
            if body[pos] & 0x80:
                status = body[pos]
                pos += 1
            size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
            args, pos = body[pos:pos + size], pos + size
            kind_of = status & 0xF0
            if kind_of not in (0x80, 0x90):
                continue
            event = [now, args[0], 0, (status & 0x0F) + 1]  # start, key, length, channel
            where = (status & 0x0F, args[0])
            if kind_of == 0x80 or args[1] == 0:
                if where in latest:
                    latest[where][2] = now - latest[where][0]
                    event[2] = -1
            if kind_of == 0x90:
                latest[where] = event
                opened.append(event)
        notes = [(start, start + length, key, channel) for start, key, length, channel in opened
                 if length not in (0, -1)]
        notes.sort(key=lambda note: note[0])
        tracks.append(notes)
    return division, tracks


def listed_notes(path):
    """The division and the listed notes of every track as (start, end, key) in ticks, in order
    of start."""
    division, tracks = listed_tracks(path)
    notes = sorted(((start, end, key) for track in tracks for start, end, key, _ in track),
                   key=lambda note: note[0])
    return division, notes


def sound_together(notes):
    """Whether a note of `notes` (in order of start) starts before one started earlier ends."""
    latest_end = None
    for start, end, *_ in notes:
        if latest_end is not None and start < latest_end:
            return True
        latest_end = end if latest_end is None else max(latest_end, end)
    return False


def grid_unit(tick, division):
    """The 1/32 step nearest to a tick, a half rounding up, as the converter's grid."""
    return (16 * tick + division) // (2 * division)


def tune_pairs(path, division):
    """The tune's notes as a set of (1/32 step, key) from the `start_tick key` lines of path."""
    pairs = set()
    for line in Path(path).read_text().split("\n"):
        if line.strip():
            tick, key = map(int, line.split())
            pairs.add((grid_unit(tick, division), key))
    return pairs


def matches(line, tune):
    """The notes of line, (step, key) pairs, that are tune notes at the whole-octave move of the
    line that matches the most."""
    return max(sum((step, key + move) in tune for step, key in line)
               for move in range(-48, 49, 12))


def figures(matched, line_notes, tune_notes):
    """Precision, recall and F1 of matched notes out of the line's and the tune's."""
    precision = matched / line_notes if line_notes else 0.0
    recall = matched / tune_notes if tune_notes else 0.0
    total = precision + recall
    return precision, recall, 2 * precision * recall / total if total else 0.0
