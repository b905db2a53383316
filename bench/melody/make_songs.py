#!/usr/bin/env python3
# Arranges the tunes of tunes.txt into multi-voice ABC songs (songs/*.abc) and writes labels.tsv.
"""Each tune gets one of ten arrangements (pop, classical, game, march, funk, ...), each a few
voices written out in ABC from the tune's chords: Alberti bass, arpeggio figures, riffs, walking
bass, pads, block chords, rhythm guitar, a muted funk figure on three keys, a counter melody above
the tune, a timpani roll and a one-key effect, drums with rolls on channel 10, the tune doubled in
unison or an octave, a harmony a third below. The voices are shuffled into tracks and channels,
and songs alternate between format 1 and 0 and between named, unnamed and misleadingly named
tracks. Every second song is held out: its misses must not guide the weights.

The output is deterministic; run it again after editing tunes.txt and commit what it writes."""

import random
import re
from fractions import Fraction
from pathlib import Path

HERE = Path(__file__).resolve().parent
PITCH_CLASSES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
SHARP_NAMES = ["=C", "^C", "=D", "^D", "=E", "=F", "^F", "=G", "^G", "=A", "^A", "=B"]
QUALITIES = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10),
             "dim": (0, 3, 6)}


def read_tunes():
    tunes, current = [], None
    for line in (HERE / "tunes.txt").read_text().splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        field, value = line.split(":", 1)
        if field == "T":
            current = {}
            tunes.append(current)
        current[field] = value.strip()
    return tunes


def chord_of(name):
    match = re.fullmatch(r"([A-G])([#b]?)(m7|m|7|dim)?", name)
    root = PITCH_CLASSES[match.group(1)] + {"#": 1, "b": -1, "": 0}[match.group(2)]
    return [(root + step) % 12 for step in QUALITIES[match.group(3) or ""]]


def abc_pitch(key):
    """A MIDI key as an ABC note with an explicit accidental, so no key signature alters it."""
    name = SHARP_NAMES[key % 12]
    octave = key // 12 - 1
    if octave >= 5:
        return name[0] + name[1].lower() + "'" * (octave - 5)
    return name + "," * (4 - octave)


def tune_keys(melody):
    """The approximate keys of the tune (accidentals of the key signature ignored)."""
    keys = []
    for accidental, letter, marks in re.findall(r"([_^=]*)([A-Ga-g])([,']*)", melody):
        key = 60 + PITCH_CLASSES[letter.upper()] + (12 if letter.islower() else 0)
        key += 12 * marks.count("'") - 12 * marks.count(",")
        keys.append(key)
    return keys


def shifted(melody, steps, keep_accidentals=True):
    """The tune moved by diatonic steps: 7 an octave up, -2 a third down in the key. (abc2midi's
    %%MIDI transpose is not kept to one voice, so the copies are written out.) A harmony drops
    the tune's accidentals and takes the key's."""
    def move(match):
        accidental, letter, marks = match.groups()
        octave = (5 if letter.islower() else 4) + marks.count("'") - marks.count(",")
        number = octave * 7 + "CDEFGAB".index(letter.upper()) + steps
        octave, index = divmod(number, 7)
        name = "CDEFGAB"[index]
        if octave >= 5:
            name = name.lower() + "'" * (octave - 5)
        else:
            name = name + "," * (4 - octave)
        return (accidental if keep_accidentals else "") + name
    return re.sub(r"([_^=]*)([A-Ga-g])([,']*)", move, melody)


def nearest(pitch_classes, low, high, near):
    """The key of one of the pitch classes within low..high closest to `near`."""
    keys = [k for k in range(low, high + 1) if k % 12 in pitch_classes]
    return min(keys, key=lambda k: (abs(k - near), k))


def chord_keys(pcs, low, count):
    """`count` chord tones stacked upwards from the root's first key at or above `low`."""
    root = nearest([pcs[0]], low, low + 11, low)
    keys, k = [], root
    while len(keys) < count:
        if k % 12 in pcs:
            keys.append(k)
        k += 1
    return keys


class Writer:
    """Builds one voice bar by bar; lengths in sixteenths, written as multiples of the unit L."""

    def __init__(self, unit):
        self.unit = unit
        self.bars = []
        self.current = []

    def length(self, sixteenths):
        value = Fraction(sixteenths, 16) / self.unit
        text = "" if value.numerator == 1 else str(value.numerator)
        return text + ("" if value.denominator == 1 else "/" + str(value.denominator))

    def note(self, keys, sixteenths):
        if keys is None:
            self.current.append("z" + self.length(sixteenths))
        elif isinstance(keys, list):
            self.current.append("[" + "".join(abc_pitch(k) for k in keys) + "]" +
                                self.length(sixteenths))
        else:
            self.current.append(abc_pitch(keys) + self.length(sixteenths))

    def end_bar(self):
        self.bars.append(" ".join(self.current))
        self.current = []

    def text(self):
        return "\n".join(" | ".join(self.bars[i:i + 4]) + " |" for i in range(0, len(self.bars), 4))


def bar_chords(chords, bar_length):
    """The chords of a bar as (pitch classes, sixteenths), splitting the bar evenly."""
    names = chords.split()
    share = bar_length // len(names)
    return [(chord_of(n), share if i < len(names) - 1 else bar_length - share * (len(names) - 1))
            for i, n in enumerate(names)]


def figure(pattern_keys, step, length):
    """Repeats keys in notes of `step` sixteenths to fill `length`."""
    notes, at, i = [], 0, 0
    while at < length:
        d = min(step, length - at)
        notes.append((pattern_keys[i % len(pattern_keys)], d))
        at += d
        i += 1
    return notes


# Each accompaniment style: (pitch classes, sixteenths, bar index, context) -> [(keys, length)].
def alberti(pcs, length, bar, ctx):
    root = nearest([pcs[0]], 48, 59, 50)
    third = nearest([pcs[1]], root, root + 11, root)
    fifth = nearest([pcs[2]], root, root + 11, root + 7)
    return figure([root, fifth, third, fifth], 2, length)


def arpeggio16(pcs, length, bar, ctx):
    keys = chord_keys(pcs, ctx["arp_low"], 4)
    return figure(keys + keys[-2:0:-1], 1, length)


def arpeggio8(pcs, length, bar, ctx):
    keys = chord_keys(pcs, 55, 4)
    return figure(keys + keys[-2:0:-1], 2, length)


def walking_bass(pcs, length, bar, ctx):
    root = nearest([pcs[0]], 36, 47, 40)
    fifth = nearest([pcs[2]], root, root + 11, root + 7)
    return figure([root, root + 12, fifth, root + 12, root, fifth, root + 2, fifth - 1], 2, length)


def simple_bass(pcs, length, bar, ctx):
    root = nearest([pcs[0]], 36, 47, 40)
    fifth = nearest([pcs[2]], root - 12, root, root - 5)
    return figure([root, fifth], 4, length)


def bass_riff(pcs, length, bar, ctx):
    root = nearest([pcs[0]], 33, 44, 38)
    return figure([root, root, root + 12, root, root + 7, root, root + 12, root + 10], 2, length)


def pad(pcs, length, bar, ctx):
    return [(chord_keys(pcs, ctx["pad_low"], 4), length)]


def block_chords(pcs, length, bar, ctx):
    return figure([chord_keys(pcs, 55, 3)], 4, length)


def rhythm_guitar(pcs, length, bar, ctx):
    chord = chord_keys(pcs, 52, 4)
    return figure([None, chord], 2, length)


def funk_guitar(pcs, length, bar, ctx):
    root = nearest([pcs[0]], 50, 61, 55)
    return figure([root, root, root + 12, root, root + 7, root, root + 12, root], 1, length)


def counter_above(pcs, length, bar, ctx):
    """Half notes on chord tones above the tune, moving to the nearest tone."""
    notes, at = [], 0
    while at < length:
        d = min(8, length - at)
        ctx["counter"] = nearest(pcs, ctx["tune_high"] + 1, ctx["tune_high"] + 12,
                                 ctx["counter"] + (2 if bar % 2 else -1))
        notes.append((ctx["counter"], d))
        at += d
    return notes


def timpani(pcs, length, bar, ctx):
    key = ctx["timpani_key"]
    if bar % 4 == 3:
        return figure([key], 1, length)
    return [(key, 4), (None, length - 4)] if length > 4 else [(key, length)]


def one_key_effect(pcs, length, bar, ctx):
    return figure([ctx["effect_key"]], 2, length)


def drums(pcs, length, bar, ctx):
    if bar % 4 == 3:  # a snare roll into the next phrase
        return [([36, 42], 2)] + figure([38], 1, length - 2)
    return figure([[36, 42], [42], [38, 42], [42]], 2, length)


STYLES = {
    "alberti": alberti, "arp16": arpeggio16, "arp8": arpeggio8, "walkbass": walking_bass,
    "bass": simple_bass, "riff": bass_riff, "pad": pad, "block": block_chords,
    "rhythm": rhythm_guitar, "funk": funk_guitar, "counter": counter_above, "timpani": timpani,
    "effect": one_key_effect, "drums": drums,
}

# The arrangements: the tune's program, then the accompaniment as (style, program, name).
# "unison" and "octave" double the tune; "harmony" plays it a third lower in the key.
ARRANGEMENTS = [
    ("pop", 52, "Vocal", [("drums", 0, "Drums"), ("walkbass", 33, "Bass"),
                          ("rhythm", 25, "Rhythm"), ("pad", 89, "Pad")]),
    ("classical", 40, "Violin", [("alberti", 0, "Piano"), ("counter", 73, "Flute"),
                                 ("pad", 48, "Strings")]),
    ("game", 81, "Lead", [("arp16", 80, "Arp"), ("effect", 127, "Effect"), ("riff", 38, "Bass"),
                          ("drums", 0, "Drums")]),
    ("march", 56, "Trumpet", [("timpani", 47, "Timpani"), ("block", 61, "Brass"),
                              ("bass", 58, "Tuba"), ("octave", 72, "Piccolo")]),
    ("funk", 62, "Synth brass", [("funk", 28, "Muted guitar"), ("riff", 36, "Slap bass"),
                                 ("drums", 0, "Drums"), ("pad", 50, "Synth strings")]),
    ("ballad", 73, "Flute", [("arp8", 24, "Guitar"), ("bass", 32, "Bass"),
                             ("counter", 68, "Oboe"), ("pad", 88, "Pad")]),
    ("orchestra", 60, "Horn", [("unison", 48, "Strings"), ("harmony", 41, "Viola"),
                               ("bass", 43, "Contrabass"), ("timpani", 47, "Timpani"),
                               ("arp16", 46, "Harp")]),
    ("chiptune", 80, "Square", [("arp16", 80, "Square 2"), ("effect", 81, "Saw"),
                                ("riff", 38, "Synth bass"), ("drums", 0, "Noise")]),
    ("hymn", 19, "Organ solo", [("block", 19, "Organ"), ("bass", 19, "Pedal"),
                                ("counter", 52, "Descant"), ("pad", 49, "Strings")]),
    ("rock", 29, "Lead guitar", [("rhythm", 30, "Rhythm guitar"), ("riff", 34, "Bass"),
                                 ("drums", 0, "Drums"), ("walkbass", 33, "Bass 2"),
                                 ("arp16", 4, "Keys")]),
]


def unit_of(length_field):
    return Fraction(length_field)


def bar_sixteenths(metre):
    num, den = (int(x) for x in metre.split("/"))
    return num * 16 // den


def arrange(index, tune):
    rng = random.Random(index)
    style_name, tune_program, tune_name, accompaniment = ARRANGEMENTS[(index // 2) % len(ARRANGEMENTS)]
    unit = unit_of(tune["L"])
    bar_length = bar_sixteenths(tune["M"])
    melody = tune["MEL"]
    keys = tune_keys(melody)
    chords = [c.strip() for c in tune["CH"].split("|")]
    tonic = chord_of(chords[0])[0]
    ctx = {
        "tune_high": max(keys), "counter": max(keys) + 4,
        "arp_low": 72 if index % 3 == 0 else 55,  # the busy figure above the tune in some songs
        "pad_low": max(keys) - 2 if index % 4 == 0 else 55,
        "timpani_key": nearest([tonic], 41, 52, 45),
        "effect_key": 72 + rng.randrange(0, 12),
    }
    voices = [("tune", tune_program, tune_name)] + list(accompaniment)
    order = list(range(len(voices)))
    rng.shuffle(order)
    channels = [c for c in range(1, 17) if c != 10]
    rng.shuffle(channels)
    body, placed = [], []
    for position, voice_index in enumerate(order):
        style, program, name = voices[voice_index]
        channel = 10 if style == "drums" else channels.pop()
        lines = [f'V:{position + 1} name="{name}"', f"%%MIDI program {program}",
                 f"%%MIDI channel {channel}"]
        if style in ("tune", "unison", "octave", "harmony"):
            steps = {"tune": 0, "unison": 0, "octave": 7, "harmony": -2}[style]
            lines.append(shifted(melody, steps, keep_accidentals=style != "harmony") + " |")
        else:
            writer = Writer(unit)
            for bar, chord in enumerate(chords):
                for pcs, length in bar_chords(chord, bar_length):
                    for keys_, d in STYLES[style](pcs, length, bar, ctx):
                        writer.note(keys_, d)
                writer.end_bar()
            lines.append(writer.text())
        body.append("\n".join(lines))
        placed.append((style, channel, name))
    return style_name, body, placed


def main():
    tunes = read_tunes()
    (HERE / "songs").mkdir(exist_ok=True)
    label_lines = ["# song\ttune parts (track:channel)\tsplit\tformat\ttrack names (| between "
                   "tracks, - for none)"]
    for index, tune in enumerate(tunes):
        style_name, body, placed = arrange(index, tune)
        slug = re.sub(r"[^a-z0-9]+", "-", tune["T"].lower()).strip("-")
        song = f"{index + 1:02d}-{slug}"
        text = (f"X:{index + 1}\nT:{tune['T']}\nC:Traditional, arranged ({style_name})\n"
                f"M:{tune['M']}\nL:{tune['L']}\nQ:1/4=110\nK:{tune['K']}\n" + "\n".join(body) + "\n")
        (HERE / "songs" / f"{song}.abc").write_text(text)
        fmt = 0 if index % 4 in (1, 2) else 1
        names_mode = ["named", "none", "misleading"][(index // 2) % 3]
        tune_parts = []
        for position, (style, channel, name) in enumerate(placed):
            if style in ("tune", "unison", "octave"):
                tune_parts.append(f"{0 if fmt == 0 else position + 1}:{channel}")
        names = [name for _, _, name in placed]
        if names_mode == "misleading":
            names = names[1:] + names[:1]
        if names_mode == "none":
            name_field = "-"
        elif fmt == 0:
            name_field = tune["T"]
        else:
            name_field = "|".join([tune["T"]] + names)
        split = "held-out" if index % 2 else "tune"
        label_lines.append(f"{song}\t{','.join(tune_parts)}\t{split}\t{fmt}\t{name_field}")
    (HERE / "labels.tsv").write_text("\n".join(label_lines) + "\n")


if __name__ == "__main__":
    main()
