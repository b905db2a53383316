# The sets of songs with known tunes that the suggestion is measured and fitted on.
"""Each set is a list of songs: the MIDI file, the parts (track, channel) any of which is the
tune, and what else is known of it. The shared data lies in ../shared/data from the project's
root (RINGSCRIBE_DATA names another folder); bench/melody's songs are built with abc2midi
(Debian package abcmidi) into a cache folder on first use."""

import os
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DATA = Path(os.environ.get("RINGSCRIBE_DATA", ROOT.parent / "shared" / "data"))
if not DATA.exists():
    DATA = Path("/work/shared/data")
CACHE = Path(os.environ.get("RINGSCRIBE_TUNE_CACHE", "/tmp/ringscribe-tune-songs"))


def pop909():
    """The pop songs: three parts each, names and programs removed."""
    folder = DATA / "pop909-half" / "parts"
    songs = []
    for line in (folder / "truth.txt").read_text().splitlines():
        name, track, channel = line.split()
        songs.append({"set": "pop909", "id": name, "file": folder / name,
                      "tunes": {(int(track), int(channel))}, "confidence": ""})
    return songs


def game_songs():
    """The game songs: tracks with names and programs, two readers' labels and confidence."""
    folder = DATA / "game-songs"
    songs = []
    for line in (folder / "tunes.tsv").read_text().splitlines()[1:]:
        name, parts, confidence, _ = line.split("\t")
        tunes = {tuple(int(x) for x in p.split(":")) for p in parts.split(",")}
        songs.append({"set": "games", "id": name, "file": folder / name, "tunes": tunes,
                      "confidence": confidence})
    return songs


def melody_bench():
    """bench/melody's 70 arranged songs, built as its evaluate.py builds them, names kept."""
    sys.path.insert(0, str(ROOT / "bench" / "melody"))
    import evaluate as melody  # noqa: E402  (bench/melody/evaluate.py)
    folder = CACHE / "melody"
    folder.mkdir(parents=True, exist_ok=True)
    songs = []
    for song in melody.read_labels():
        midi = folder / (song["song"] + ".mid")
        source = ROOT / "bench" / "melody" / "songs" / (song["song"] + ".abc")
        if not midi.exists() or midi.stat().st_mtime < source.stat().st_mtime:
            raw = folder / (song["song"] + ".raw.mid")
            subprocess.run(["abc2midi", str(source), "-silent", "-o", str(raw)], check=True,
                           capture_output=True)
            midi.write_bytes(melody.rewrite(raw.read_bytes(), song["format"], song["names"]))
            raw.unlink()
        songs.append({"set": "melody", "id": song["song"], "file": midi,
                      "tunes": song["parts"], "confidence": song["split"]})
    return songs


SETS = {"pop909": pop909, "games": game_songs, "melody": melody_bench}


def listing(converter, midi, *options):
    """The rows of `converter --list` (or of other options) on a file, split at tabs."""
    out = subprocess.run([converter, *options, str(midi)], capture_output=True, text=True)
    return [line.split("\t") for line in out.stdout.splitlines()]
