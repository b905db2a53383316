#!/usr/bin/env bash
# The program's start-up against a bare Qt window of the same size and title
# (bench/BareWindow.cpp): for each, the milliseconds from the exec of the process to the X
# server's MapNotify of its window, on a display of its own (Xvfb) under openbox. The runs
# alternate, bare window first, so that both meet the same load; each process is ended once its
# window is mapped. Prints every run with the processor time each process had taken by then, the
# medians, and the ratio of the medians of the times to the map (program / bare window).
#
#     bench/startup-vs-bare-window.sh [BUILD_DIR [RUNS]]     (BUILD_DIR defaults to build,
#                                                            RUNS to 9)
#
# The program starts as the user starts it, without a file, on the machine's own MIDI mapper
# and audio. The bare window takes the size the program's window was mapped with.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
runs=${2:-9}
program=$build/app/ringscribe
bare=$build/bench/ringscribe_bare_window
title=Ringscribe

die() {
    echo "$*" >&2
    exit 1
}

for tool in Xvfb openbox xev xwininfo stdbuf; do
    command -v "$tool" >/dev/null || die "$tool is missing"
done
[[ -x $program && -x $bare ]] || die "build $program and $bare first"

work=$(mktemp -d /tmp/ringscribe-startup-XXXXXX)
xvfb_pid= wm_pid= xev_pid= app_pid= elapsed_ms= cpu_ms=
cleanup() {
    for pid in $app_pid $xev_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
display=99
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=:$display
for _ in $(seq 100); do
    xwininfo -root >/dev/null 2>&1 && break
    sleep 0.1
done
xwininfo -root >/dev/null 2>&1 || die "Xvfb did not start"
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1
export QT_QPA_PLATFORM=xcb

# Starts "$@" and sets elapsed_ms to the milliseconds from its exec to the first MapNotify on
# the root window (under openbox, that of the frame around the new window), and cpu_ms; the
# process is left running as app_pid.
time_to_map() {
    local line mapped= started stat=
    mkfifo "$work/xev"
    stdbuf -oL xev -root -event substructure >"$work/xev" &
    xev_pid=$!
    exec {xev_out}<"$work/xev"
    rm "$work/xev"
    # xev has selected the root window's events once it is running: give it time to get there.
    sleep 0.3
    (
        echo "$EPOCHREALTIME" >"$work/started"
        exec "$@"
    ) >/dev/null 2>&1 &
    app_pid=$!
    while read -r -t 20 -u "$xev_out" line; do
        if [[ $line == MapNotify* ]]; then
            mapped=$EPOCHREALTIME
            stat=$(cat "/proc/$app_pid/stat" 2>/dev/null || true)
            break
        fi
    done
    kill "$xev_pid" 2>/dev/null || true
    wait "$xev_pid" 2>/dev/null || true
    xev_pid=
    exec {xev_out}<&-
    [[ -n $mapped ]] || die "no window was mapped: $*"
    started=$(cat "$work/started")
    elapsed_ms=$(awk -v a="$started" -v b="$mapped" 'BEGIN { printf "%.0f", (b - a) * 1000 }')
    # The processor time the process took until then (user and system, all its threads), in
    # milliseconds to the clock tick's resolution: what a loaded machine stretches less.
    cpu_ms=$(awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, "")
        printf "%.0f", ($12 + $13) * 1000 / hz }' <<<"$stat")
}

end_app() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}

median() {
    tr ' ' '\n' <<<"$*" | grep -v '^$' | sort -n | awk '{ v[NR] = $1 } END {
        printf "%.0f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The program's window as it is mapped; one start not counted, which also warms the caches.
time_to_map "$program"
size=
for _ in $(seq 50); do
    size=$(xwininfo -name "$title" 2>/dev/null | awk '/^ *Width:/ { w = $2 }
        /^ *Height:/ { h = $2 } END { print w, h }')
    [[ $size == *[0-9]* ]] && break
    sleep 0.1
done
end_app
read -r width height <<<"$size"
[[ -n $width && -n $height ]] || die "the program's window was not found"
echo "window: $width x $height, title \"$title\"; $runs runs of each, alternating"

bare_times=() program_times=() bare_cpu=() program_cpu=()
for run in $(seq "$runs"); do
    time_to_map "$bare" "$width" "$height" "$title"
    end_app
    bare_times+=("$elapsed_ms")
    bare_cpu+=("$cpu_ms")
    time_to_map "$program"
    end_app
    program_times+=("$elapsed_ms")
    program_cpu+=("$cpu_ms")
    echo "run $run: bare window ${bare_times[-1]} ms (processor ${bare_cpu[-1]} ms)," \
        "program ${program_times[-1]} ms (processor ${program_cpu[-1]} ms)"
done
bare_median=$(median "${bare_times[@]}")
program_median=$(median "${program_times[@]}")
echo "median: bare window $bare_median ms, program $program_median ms;" \
    "processor: bare window $(median "${bare_cpu[@]}") ms, program $(median "${program_cpu[@]}") ms"
awk -v p="$program_median" -v b="$bare_median" 'BEGIN { printf "ratio: %.2f\n", p / b }'
