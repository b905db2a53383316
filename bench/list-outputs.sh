#!/usr/bin/env bash
# Writes every text the converter gives for each MIDI file of the folders named, one file per
# MIDI file and option set (standard output, standard error and exit status), into OUT, so that
# two builds can be compared byte for byte with `diff -r`. bench/random-songs.py writes random
# multi-track files for it; bench/melody/evaluate.py --keep DIR the 70 songs of bench/melody.
#   bench/list-outputs.sh CONVERTER OUT FOLDER...
set -uo pipefail
converter=$1 out=$2
shift 2
mkdir -p "$out"
option_sets=("" "--phone" "--rtttl" "--list" "--melody" "--melody --phone" "--melody --rtttl"
             "--track 0" "--track 1" "--track 2 --phone" "--track 1 --channel 1"
             "--track 1 --channel 10 --phone" "--bars 2-" "--phone --bars 1-" "--rtttl --bars 1-"
             "--melody --phone --bars 3-6" "--melody --rtttl --bars 1-" "--track 1 --bars 1-2")
for folder in "$@"; do
    for midi in "$folder"/*.mid; do
        name=$(basename "$midi" .mid)
        for options in "${option_sets[@]}"; do
            result="$out/$name${options// /}.txt"
            # shellcheck disable=SC2086 # the option set is split into words on purpose
            "$converter" $options "$midi" >"$result.stdout" 2>"$result.stderr"
            status=$?
            { echo "exit $status"; cat "$result.stdout"; echo "-- stderr"; cat "$result.stderr"; } >"$result"
            rm -f "$result.stdout" "$result.stderr"
        done
    done
done
