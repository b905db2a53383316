#!/usr/bin/env bash
# Checks that RTTTL readers read the converter's RTTTL of every game song with the same note
# starts as the phone list: for each song, the melody the converter suggests, as RTTTL and as the
# phone list. The readers: rtttl-parse from npm, installed into a scratch folder outside the
# project (network needed once), and the format's definition (compare.js). Each reader's name is
# printed with each song that it reads otherwise.
#   bench/rtttl-readers/check.sh CONVERTER [SONGS_FOLDER] [SCRATCH]
set -uo pipefail
converter=$(realpath "$1")
songs=${2:-../shared/data/game-songs}
scratch=${3:-/tmp/rtttl-readers}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$scratch"
[ -d "$scratch/node_modules/rtttl-parse" ] ||
    (cd "$scratch" && npm install --no-audit --no-fund rtttl-parse >/dev/null)
for reader in rtttl-parse definition; do
    same=0 differ=0 refused=0
    for midi in "$songs"/*.mid; do
        name=$(basename "$midi" .mid)
        if ! "$converter" --melody --rtttl "$midi" >"$scratch/$name.rtttl" 2>/dev/null ||
            ! "$converter" --melody --phone "$midi" >"$scratch/$name.txt" 2>/dev/null; then
            refused=$((refused + 1))
            continue
        fi
        if result=$(cd "$scratch" && NODE_PATH="$scratch/node_modules" node "$here/compare.js" "$reader" "$name.rtttl" "$name.txt"); then
            same=$((same + 1))
        else
            differ=$((differ + 1))
            echo "$name: $reader $result"
        fi
    done
    echo "$reader: $same songs read as the phone list, $differ otherwise, $refused without RTTTL"
done
