#!/usr/bin/env python3
# Shows that the phone list and RTTTL of every part of one voice are what they were.
"""Runs bench/list-outputs.sh with two converters over the folders given and compares every
output byte for byte; each output that differs must list a part in which two notes sound
together. Then, for every part (as `--list` names them) in which no two notes sound together,
compares `--track T --channel C --phone` and `--rtttl` of both converters. Prints the counts,
each output of a part of one voice that differs (exit status 1 when there is one), and each
differing output of a file this script does not read as the converter does (a broken file of
the fuzz corpus), to be read by hand.

    bench/tune-line/one_voice_unchanged.py BEFORE AFTER FOLDER...
"""

import struct
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import songs as S  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
# The option sets of list-outputs.sh, as it names their outputs.
OPTION_SETS = ["", "--phone", "--rtttl", "--list", "--melody", "--melody --phone",
               "--melody --rtttl", "--track 0", "--track 1", "--track 2 --phone",
               "--track 1 --channel 1", "--track 1 --channel 10 --phone"]


def parts_listed(converter, midi):
    """(track, channel) of each part of --list, and the suggested one."""
    text = subprocess.run([converter, "--list", str(midi)], capture_output=True, text=True).stdout
    parts, suggested = [], None
    for line in text.splitlines():
        fields = line.split("\t")
        part = (int(fields[1]), int(fields[2]))
        parts.append(part)
        if fields[0] == "*":
            suggested = part
    return parts, suggested


def listed_part(options, track_count, suggested):
    """The track and channel (None: all) an option set lists, or None when it lists no part's
    notes by the phone rule."""
    words = options.split()
    if "--phone" not in words and "--rtttl" not in words:
        return None
    if "--melody" in words:
        return suggested
    if "--track" in words:
        track = int(words[words.index("--track") + 1])
        channel = int(words[words.index("--channel") + 1]) if "--channel" in words else None
        return track, channel
    return {1: (0, None), 2: (1, None)}.get(track_count)


def readable_tracks(midi):
    """The listed notes of each track, or None for a file that does not open with its header or
    that this reader cannot follow."""
    try:
        if not Path(midi).read_bytes().startswith(b"MThd"):
            return None
        return S.listed_tracks(midi)[1]
    except (IndexError, ValueError, struct.error):
        return None


def one_voice(tracks, part):
    """Whether no two notes of the part sound together; None when the file has no such part."""
    track, channel = part
    if track >= len(tracks):
        return None
    notes = [note for note in tracks[track] if channel is None or note[3] == channel]
    return not S.sound_together(notes)


def output(converter, options, midi):
    run = subprocess.run([converter] + options + [str(midi)], capture_output=True)
    return run.returncode, run.stdout, run.stderr


def main():
    before, after, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    with tempfile.TemporaryDirectory() as work:
        for name, converter in (("before", before), ("after", after)):
            subprocess.run([str(ROOT / "bench/list-outputs.sh"), converter,
                            str(Path(work) / name)] + folders, check=True)
        counts = {"same, one voice": 0, "same, several voices": 0, "same, no phone rule": 0,
                  "differ, several voices": 0, "differ, one voice": 0, "differ, unknown": 0}
        faults, by_hand = [], []
        for folder in folders:
            for midi in sorted(Path(folder).glob("*.mid")):
                tracks = readable_tracks(midi)
                _, suggested = parts_listed(before, midi)
                for options in OPTION_SETS:
                    result = f"{midi.stem}{options.replace(' ', '')}.txt"
                    same = ((Path(work) / "before" / result).read_bytes()
                            == (Path(work) / "after" / result).read_bytes())
                    part = listed_part(options, len(tracks) if tracks else 0, suggested)
                    if tracks is None and ("--phone" in options or "--rtttl" in options):
                        kind = "unknown"
                    elif part is None:
                        kind = "no phone rule"
                    elif one_voice(tracks, part) is None:
                        kind = "unknown"
                    else:
                        kind = "one voice" if one_voice(tracks, part) else "several voices"
                    key = f"{'same' if same else 'differ'}, {kind}"
                    counts[key] = counts.get(key, 0) + 1
                    if not same and kind == "unknown":
                        by_hand.append(f"{midi} {options}")
                    elif not same and kind != "several voices":
                        faults.append(f"{midi} {options}: {kind}")
    print("list-outputs.sh, outputs by the part they list:")
    for key, count in counts.items():
        print(f"  {key}: {count}")

    compared = 0
    for folder in folders:
        for midi in sorted(Path(folder).glob("*.mid")):
            tracks = readable_tracks(midi)
            if tracks is None:
                continue
            parts, _ = parts_listed(before, midi)
            for track, channel in parts:
                if not one_voice(tracks, (track, channel)):
                    continue
                for rule in ("--phone", "--rtttl"):
                    options = ["--track", str(track), "--channel", str(channel), rule]
                    compared += 1
                    if output(before, options, midi) != output(after, options, midi):
                        faults.append(f"{midi} {' '.join(options)}: one voice")
    print(f"every part of one voice, --phone and --rtttl: {compared} outputs compared")
    for output_name in by_hand:
        print("differs, to read by hand:", output_name)
    for fault in faults:
        print("DIFFERS:", fault)
    print("one-voice parts unchanged" if not faults else f"{len(faults)} outputs differ")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
