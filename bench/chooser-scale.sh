#!/usr/bin/env bash
# The melody chooser on a file of a million parts: 65 535 tracks, each with one note on every
# one of the 16 channels (about 9 MB); on a file of three tracks named with 10 MB each, with
# one note on every channel (about 30 MB); and on a file of 40 000 parts that all play the same
# two notes, C then D from tick 0 (2 500 tracks of 16 channels, about 0.7 MB), where every part
# doubles every other. For each bench program given, the time to read a file
# and to list and score its parts, then the time from the start of the open to the chooser
# shown in the window offscreen, each with its peak resident memory from /usr/bin/time -v.
# To compare with another version, build its ringscribe_chooser_bench from this file and give
# both.
# The files are made in a temporary folder and removed afterwards.
#   bench/chooser-scale.sh [ringscribe_chooser_bench ...]
set -euo pipefail
benches=("$@")
if [ ${#benches[@]} -eq 0 ]; then
    benches=(build/bench/ringscribe_chooser_bench)
fi
work=$(mktemp -d /tmp/ringscribe-chooser-XXXXXX)
trap 'rm -rf "$work"' EXIT

python3 - "$work/million.mid" <<'PY'
import struct, sys
tracks = 65535
body = bytearray()
for channel in range(16):
    body += bytes([0, 0x90 | channel, 60 + channel, 100, 96, 0x80 | channel, 60 + channel, 0])
body += b'\x00\xff\x2f\x00'
track = b'MTrk' + struct.pack('>I', len(body)) + body
with open(sys.argv[1], 'wb') as out:
    out.write(b'MThd' + struct.pack('>IHHH', 6, 1, tracks, 96))
    out.write(track * tracks)
PY
python3 - "$work/names.mid" <<'PY'
import struct, sys
def varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)
tracks = b''
for number in range(3):
    name = (b'Melody ' + bytes([ord('A') + number])) * (10 * 1024 * 1024 // 8)
    body = b'\x00\xff\x03' + varlen(len(name)) + name
    for channel in range(16):
        body += bytes([0, 0x90 | channel, 60 + channel, 100, 96, 0x80 | channel, 60 + channel, 0])
    body += b'\x00\xff\x2f\x00'
    tracks += b'MTrk' + struct.pack('>I', len(body)) + body
with open(sys.argv[1], 'wb') as out:
    out.write(b'MThd' + struct.pack('>IHHH', 6, 1, 3, 96) + tracks)
PY
python3 - "$work/doubled.mid" <<'PY'
import struct, sys
tracks = 2500
body = bytearray()
for channel in range(16):
    body += bytes([0, 0x90 | channel, 60, 100, 96, 0x80 | channel, 60, 0,
                   0, 0x90 | channel, 62, 100, 96, 0x80 | channel, 62, 0])
body += b'\x00\xff\x2f\x00'
track = b'MTrk' + struct.pack('>I', len(body)) + body
with open(sys.argv[1], 'wb') as out:
    out.write(b'MThd' + struct.pack('>IHHH', 6, 1, tracks, 96))
    out.write(track * tracks)
PY

# Each run is stopped after two minutes: a chooser that takes longer has failed anyway.
run() {
    status=0
    timeout 120 /usr/bin/time -v -o "$work/time.txt" "$@" > "$work/out.txt" 2> /dev/null ||
        status=$?
    sed 's/^/    /' "$work/out.txt"
    if [ "$status" -ne 0 ]; then
        echo "    exit $status (124: stopped after 120 s)"
        return
    fi
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
    echo "    peak $((peak / 1024)) MB, $elapsed wall clock"
}

for file in million.mid names.mid doubled.mid; do
    echo "$file: $(stat -c %s "$work/$file") bytes"
    for bench in "${benches[@]}"; do
        echo "== $bench"
        echo "  parts only:"
        run "$bench" --parts "$work/$file"
        echo "  window:"
        run "$bench" "$work/$file"
    done
done
