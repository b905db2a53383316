#!/usr/bin/env bash
# Peak memory of the converter, from /usr/bin/time -v, on files whose few bytes once cost many
# times their size, against the bound of a load: 10 times the file's size plus 32 MB. The files:
# a track of 100 MB of zero bytes (events before any status byte), a sparse file whose one track
# claims 2 GB, and 12.5 million empty track chunks (100 MB). Each run is held to 8 GB of address
# space, so that a converter without the bound fails alone instead of pressing the machine.
# The files are made in a temporary folder and removed afterwards.
#   bench/load-memory-bound.sh [converter ...]
set -euo pipefail
converters=("$@")
if [ ${#converters[@]} -eq 0 ]; then
    converters=(build/tools/ringscribe-notes)
fi
work=$(mktemp -d /tmp/ringscribe-bound-XXXXXX)
trap 'rm -rf "$work"' EXIT

# A header (format 0, 1 track, 96 ticks a quarter) and the prefix of a track whose body, of
# the given length, is a hole in the file: it reads as zero bytes.
track_of_zeros() {
    local file=$1 length=$2
    {
        printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk'
        printf "\\$(printf %03o $((length >> 24 & 255)))\\$(printf %03o $((length >> 16 & 255)))"
        printf "\\$(printf %03o $((length >> 8 & 255)))\\$(printf %03o $((length & 255)))"
    } > "$file"
    truncate -s $((22 + length)) "$file"
}

track_of_zeros "$work/zeros-in-track.mid" $((100 * 1024 * 1024))
track_of_zeros "$work/sparse-2gb-track.mid" $((2 * 1024 * 1024 * 1024))
perl -e 'print "MThd\0\0\0\6\0\1\0\0\0\140"; print "MTrk\0\0\0\0" x 12500000' \
    > "$work/empty-tracks.mid"

for converter in "${converters[@]}"; do
    echo "== $converter"
    for file in zeros-in-track sparse-2gb-track empty-tracks; do
        status=0
        size=$(stat -c %s "$work/$file.mid")
        (ulimit -v $((8 * 1024 * 1024)) &&
            /usr/bin/time -v -o "$work/time.txt" "$converter" "$work/$file.mid" > /dev/null \
                2> "$work/stderr.txt") || status=$?
        peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
        elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
        bound=$(((10 * size + 32 * 1024 * 1024) / 1024))
        message=$(head -1 "$work/stderr.txt" | sed "s|$work/||" | cut -c1-70)
        printf '%-17s %5d MB  peak %8d KB  bound %9d KB  %s  %8s s  exit %d  %s\n' "$file.mid" \
            $((size / 1024 / 1024)) "$peak" "$bound" \
            "$([ "$peak" -le "$bound" ] && echo within || echo ABOVE)" "$elapsed" "$status" \
            "$message"
    done
done
