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
# (tests/app/pulseaudio-null-sink.sh), once for all RUNS (1 by default). Each run is a new
# process that opens the mapper, lets its output close and opens it again with the first
# stroke: every run starts on a freshly opened output. The sound server, parec and the program
# run at real-time priority, as a desktop's sound server and audio threads do, so that a busy
# machine delays them less. The load of the machine (uptime) is printed with each run: other
# work on the machine can still delay a stroke.
# After the runs, a table of them and the worst of each figure: the deviation of the spacing
# (all strokes, and those of the first second after the output opened), how far a stroke of the
# first second strayed from the run's median latency, the latency's spread and drift over the
# run, and its median.
# PROGRAM in the environment runs another build of ringscribe_heard_timing, e.g. one of main;
# STROKES sets the strokes of a run (96 by default, 14 s: the latency must hold that long).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
runs=${2:-1}
strokes=${STROKES:-96}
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
    echo "run $run, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
    chrt --fifo 40 parec --device=ringscribe_null.monitor --raw --format=s16le --rate=44100 --channels=1 \
        --latency-msec=20 >"$work/monitor.raw" &
    parec_pid=$!
    if chrt --fifo 40 "$program" "$work/monitor.raw" "$strokes" >"$work/run.txt"; then
        echo "$run $(cut -d' ' -f1 /proc/loadavg) $(sed -n 's/^summary: //p' "$work/run.txt")" \
            >>"$work/summaries.txt"
    else
        echo "  the run failed"
    fi
    sed 's/^/  /' "$work/run.txt"
    kill "$parec_pid"
    wait "$parec_pid" 2>/dev/null || true
    parec_pid=
done

[[ -s $work/summaries.txt ]] || die "no run succeeded"
echo
awk '
    BEGIN {
        printf "%4s %6s %12s %14s %13s %11s %8s %9s\n", "run", "load", "spacing max", \
            "1st s spacing", "1st s stray", "lat. spread", "drift", "lat. med."
    }
    {
        for (i = 3; i < NF; i += 2) value[$i] = $(i + 1)
        printf "%4d %6.2f %9.2f ms %11.2f ms %10.1f ms %8.1f ms %5.1f ms %6.1f ms\n", $1, $2, \
            value["spacing_max"], value["first_second_spacing_max"], value["first_second_stray"], \
            value["latency_spread"], value["drift"], value["latency_median"]
        for (key in value) {
            magnitude = value[key] < 0 ? -value[key] : value[key]
            if (!(key in worst) || magnitude > worst[key]) worst[key] = magnitude
        }
        ++count
    }
    END {
        printf "worst of %d runs: spacing %.2f ms, first second spacing %.2f ms, first second " \
            "stray %.1f ms, latency spread %.1f ms, drift %.1f ms\n", count, worst["spacing_max"], \
            worst["first_second_spacing_max"], worst["first_second_stray"], \
            worst["latency_spread"], worst["drift"]
    }' "$work/summaries.txt"
