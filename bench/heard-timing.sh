#!/usr/bin/env bash
# How evenly the synthesizer sounds notes that are handed to it evenly, heard through the sound
# server: 24 wood block strokes 146.875 ms apart played by build/bench/ringscribe_heard_timing
# (bench/HeardTiming.cpp) through the MIDI mapper, recorded from the sink's monitor with parec,
# their onsets found; prints the deviation of the heard spacing (median and maximum) and the
# latency from hand-over to the monitor.
#
#     bench/heard-timing.sh [BUILD_DIR [RUNS]]      (as root; BUILD_DIR defaults to build)
#
# Runs a sound server of its own whose only output is a null sink
# (tests/app/pulseaudio-null-sink.sh), once for all RUNS (1 by default). The sound server, parec
# and the program run at real-time priority, as a desktop's sound server and audio threads do,
# so that a busy machine delays them less.
# PROGRAM in the environment runs another build of ringscribe_heard_timing, e.g. one of main.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
runs=${2:-1}
program=${PROGRAM:-$build/bench/ringscribe_heard_timing}
pulse_script=$root/tests/app/pulseaudio-null-sink.sh

die() {
    echo "$*" >&2
    exit 1
}

[[ $(id -u) -eq 0 ]] || die "run as root: the sound server needs it"
for tool in parec pulseaudio chrt; do
    command -v "$tool" >/dev/null || die "$tool is missing"
done
[[ -x $program ]] || die "build $program first"

work=$(mktemp -d)
parec_pid=
cleanup() {
    [[ -n $parec_pid ]] && kill "$parec_pid" 2>/dev/null || true
    "$pulse_script" stop "$work/pulse" || true
    rm -rf "$work"
}
trap cleanup EXIT

"$pulse_script" start "$work/pulse" >/dev/null
export XDG_RUNTIME_DIR=$work/pulse/runtime HOME=$work/pulse/home
chrt --all-tasks --fifo -p 50 "$(pgrep -P "$(cat "$work/pulse/server.pid")" pulseaudio)"

for ((run = 1; run <= runs; ++run)); do
    echo "run $run"
    chrt --fifo 40 parec --device=ringscribe_null.monitor --raw --format=s16le --rate=44100 --channels=1 \
        --latency-msec=20 >"$work/monitor.raw" &
    parec_pid=$!
    chrt --fifo 40 "$program" "$work/monitor.raw" | sed 's/^/  /' || echo "  the run failed"
    kill "$parec_pid"
    wait "$parec_pid" 2>/dev/null || true
    parec_pid=
done
