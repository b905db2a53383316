// Reads one RTTTL text with an installed reader and compares the starts of its notes with those
// of the phone list, both in whole notes from the first note. The RTTTL text may be written at
// half or double the list's tempo (lengths doubled or halved): the factor is taken from the
// first two notes' gap and must hold for every note.
//   node compare.js READER RTTTL.txt PHONE.txt  -> "same N" or "differs at entry K: ..."
"use strict";
const fs = require("fs");
const [reader, rtttlPath, phonePath] = process.argv.slice(2);

// The phone list's notes: start (whole notes from the list's first entry) and pitch class.
function phoneNotes(text) {
    const notes = [];
    let at = 0;
    for (const line of text.split(/\r?\n/)) {
        const m = line.match(/^\s*\d+:\s+(\S+)\s+\((\d+)\/(\d+)\)$/);
        if (!m) continue;
        if (m[1] !== "p") notes.push({ start: at, tone: m[1].replace(/-?\d+$/, "").toLowerCase() });
        at += Number(m[2]) / Number(m[3]);
    }
    return { notes, length: at };
}

// rtttl-parse gives each entry's note and its duration in milliseconds at the text's b.
function rtttlParseNotes(text) {
    const parsed = require("rtttl-parse").parse(text.trim());
    const beats = parsed.defaults.bpm;
    const notes = [];
    let at = 0;
    for (const entry of parsed.melody) {
        if (entry.note !== "p") notes.push({ start: at, tone: entry.note.toLowerCase() });
        at += (entry.duration * beats) / 240000;
    }
    return { notes, length: at };
}

// The format's definition: each entry is [duration] note [#] [octave] [.], the dot after the
// octave; duration and octave default to the header's d and o.
function definitionNotes(text) {
    const [, header, body] = text.trim().split(":");
    const defaults = { d: 4, o: 6, b: 63 };
    for (const field of header.split(",")) {
        const [key, value] = field.trim().split("=");
        defaults[key] = Number(value);
    }
    const notes = [];
    let at = 0;
    for (const entry of body.split(",")) {
        const m = entry.trim().toLowerCase().match(/^(\d*)([a-gp]#?)(\d?)(\.?)$/);
        if (!m) throw new Error(`not an entry of the definition: "${entry}"`);
        const length = (1 / (m[1] ? Number(m[1]) : defaults.d)) * (m[4] ? 1.5 : 1);
        if (m[2] !== "p") notes.push({ start: at, tone: m[2] });
        at += length;
    }
    return { notes, length: at };
}

const readers = { "rtttl-parse": rtttlParseNotes, definition: definitionNotes };
const read = readers[reader](fs.readFileSync(rtttlPath, "utf8"));
const phone = phoneNotes(fs.readFileSync(phonePath, "latin1"));
if (read.notes.length !== phone.notes.length) {
    console.log(`differs: ${read.notes.length} notes read, ${phone.notes.length} listed`);
    process.exit(1);
}
const first = (n) => n.notes[0].start;
const scale = phone.length > 0 && read.length > 0 ? phone.length / read.length : 1;
for (let i = 0; i < phone.notes.length; ++i) {
    const got = (read.notes[i].start - first(read)) * Math.pow(2, Math.round(Math.log2(scale)));
    const want = phone.notes[i].start - first(phone);
    // Half a 1/32 covers readers that round their milliseconds.
    if (Math.abs(got - want) > 1 / 64 || read.notes[i].tone !== phone.notes[i].tone) {
        console.log(`differs at note ${i + 1}: read ${got} ${read.notes[i].tone}, listed ${want} ` +
                    `${phone.notes[i].tone}`);
        process.exit(1);
    }
}
console.log(`same ${phone.notes.length}`);
