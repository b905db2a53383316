#!/usr/bin/env bash
# Peak memory of the converter on files of 400 MB, from /usr/bin/time -v: a valid header, one
# unknown chunk of 400 MB and a small track (the reader must step over the chunk without
# reading it); 400 MB of zero bytes (fifty million empty chunks of an unknown ID, read to the
# end); and 400 MB of random bytes (not a MIDI file: its first chunk length runs past the end).
# The files are made in a temporary folder and removed afterwards.
#   bench/large-file-memory.sh [converter ...]
set -euo pipefail
converters=("$@")
if [ ${#converters[@]} -eq 0 ]; then
    converters=(build/tools/ringscribe-notes)
fi
size=$((400 * 1024 * 1024))
work=$(mktemp -d /tmp/ringscribe-large-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Header (format 0, 1 track, 96 ticks a quarter), then the prefix of an unknown chunk whose
# body is a hole in the file, then a track of one note and End of Track.
{
    printf 'MThd\0\0\0\6\0\0\0\1\0\140'
    printf 'XBIG'
    printf "\\$(printf %03o $((size >> 24 & 255)))\\$(printf %03o $((size >> 16 & 255)))"
    printf "\\$(printf %03o $((size >> 8 & 255)))\\$(printf %03o $((size & 255)))"
} > "$work/unknown-chunk.mid"
truncate -s $((22 + size)) "$work/unknown-chunk.mid"
printf 'MTrk\0\0\0\14\0\220\74\100\140\200\74\100\0\377\57\0' >> "$work/unknown-chunk.mid"
head -c $size /dev/zero > "$work/zeros.mid"
head -c $size /dev/urandom > "$work/random.mid"

for converter in "${converters[@]}"; do
    echo "== $converter"
    for file in unknown-chunk zeros random; do
        status=0
        /usr/bin/time -v -o "$work/time.txt" "$converter" "$work/$file.mid" > /dev/null \
            2> "$work/stderr.txt" || status=$?
        peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
        elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
        message=$(head -1 "$work/stderr.txt" | sed "s|$work/||")
        printf '%-18s %5d MB  peak %8d KB  %8s s  exit %d  %s\n' "$file.mid" \
            $(($(stat -c %s "$work/$file.mid") / 1024 / 1024)) "$peak" "$elapsed" "$status" \
            "$message"
    done
done
