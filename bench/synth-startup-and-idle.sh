#!/usr/bin/env bash
# Figures of the program with its synthesizer (the MIDI mapper) for each of two General MIDI
# soundfonts, Debian's fluid-soundfont-gm (148 MB) and timgm6mb-soundfont (6 MB): the time
# from start to the main window mapped, the processor time of the program and of the sound
# server over ten seconds idle with a file loaded and over ten seconds of playing, the
# program's resident memory idle, and the time from pressing Play to the first sound, with the
# soundfont loaded and right after start, and from the melody chooser's audition of a part to
# its first sound, with the soundfont loaded.
#
#     bench/synth-startup-and-idle.sh [BUILD_DIR]      (as root; BUILD_DIR defaults to build)
#
# Runs on a display of its own (Xvfb) and a sound server of its own whose only output is a
# null sink (tests/app/pulseaudio-null-sink.sh); parec records the sink's monitor. Each program
# runs in a mount namespace of its own in which the soundfont measured is bind-mounted over
# /usr/share/sounds/sf2/default-GM.sf2, the first one the mapper looks for: the machine's own
# default stays as it is. Installs fluid-soundfont-gm when it is missing and puts the machine's
# default soundfont back to what it was before.
#
# The window's time is that of build/app/ringscribe, from the moment it is started to the X
# server's MapNotify of its window; the same without any soundfont comes first, as the
# machine's reference. The other figures come from ringscribe_scripted_session
# (bench/ScriptedSession.cpp): the same window on the same devices, with a melody opened and
# played through its own commands. Idle is measured once the soundfont has loaded, with the
# file opened and nothing played yet, and again after playing and stopping; the program's
# figure includes the window's playback timer, which ticks every 10 ms from the start until
# the first Stop.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
program=$build/app/ringscribe
session=$build/bench/ringscribe_scripted_session
pulse_script=$root/tests/app/pulseaudio-null-sink.sh
default_link=/usr/share/sounds/sf2/default-GM.sf2
fluid_r3=/usr/share/sounds/sf2/FluidR3_GM.sf2
tim=/usr/share/sounds/sf2/TimGM6mb.sf2
starts=5
latency_runs=5
seconds=10

die() {
    echo "$*" >&2
    exit 1
}

[[ $(id -u) -eq 0 ]] || die "run as root: the sound server and the mount namespaces need it"
for tool in Xvfb xev unshare parec pulseaudio; do
    command -v "$tool" >/dev/null || die "$tool is missing"
done
[[ -x $program && -x $session ]] || die "build $program and $session first"
[[ -f $tim ]] || die "$tim is missing (package timgm6mb-soundfont)"
[[ -e $default_link ]] || die "$default_link is missing"
if [[ ! -f $fluid_r3 ]]; then
    previous=$(readlink -f "$default_link")
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q fluid-soundfont-gm >/dev/null
    # The package makes itself the default: the machine's other users keep theirs.
    update-alternatives --set default-GM.sf2 "$previous" >/dev/null
fi

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    local pid
    for pid in ${session_pid:-} ${program_pid:-} ${xev_pid:-} ${parec_pid:-} $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    "$pulse_script" stop "$work/pulse" || true
    rm -rf "$work"
}
trap cleanup EXIT

exec {displayfd}>"$work/display"
Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.05
done
export DISPLAY=:$(head -n1 "$work/display")
"$pulse_script" start "$work/pulse" >/dev/null
export XDG_RUNTIME_DIR=$work/pulse/runtime HOME=$work/pulse/home
server_pid=$(pgrep -P "$(cat "$work/pulse/server.pid")" pulseaudio)

# Becomes a command that sees soundfont $1 as the default one, in a mount namespace of its own
# (run it in the background: its process is then the command's); /dev/null hides both
# soundfonts the mapper looks for. The moment just before the command starts goes to file $2,
# in microseconds since the epoch.
with_soundfont() {
    local soundfont=$1 started=$2
    shift 2
    exec unshare --mount --propagation private -- bash -c '
        mount --bind "$1" '"$default_link"' || exit 1
        if [[ $1 == /dev/null ]]; then
            mount --bind /dev/null '"$tim"' || exit 1
        fi
        echo "${EPOCHREALTIME/./}" >"$2"
        shift 2
        exec "$@"' with_soundfont "$soundfont" "$started" "$@"
}

now_us() {
    echo "${EPOCHREALTIME/./}"
}

# Processor time of a process so far, user and system, in clock ticks.
cpu_ticks() {
    local stat
    stat=$(<"/proc/$1/stat")
    # Fields 14 and 15 of the line; the name in parentheses, field 2, may hold spaces.
    awk '{ print $12 + $13 }' <<<"${stat##*) }"
}

percent_of_core() {
    awk -v ticks="$1" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
        'BEGIN { printf "%.1f", 100 * ticks / hz / s }'
}

median() {
    tr ' ' '\n' <<<"$*" | grep -v '^$' | sort -n | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "none"; exit }
        printf "%.0f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One start of the program: milliseconds from its start to its window mapped.
window_time() {
    local soundfont=$1 line mapped=
    mkfifo "$work/xev"
    xev -root -event substructure >"$work/xev" &
    xev_pid=$!
    exec {xev_out}<"$work/xev"
    rm "$work/xev"
    # xev has selected the root window's events once it prints the first one of its own.
    sleep 0.3
    with_soundfont "$soundfont" "$work/started" "$program" >/dev/null 2>&1 &
    program_pid=$!
    while read -r -t 20 -u "$xev_out" line; do
        if [[ $line == MapNotify* ]]; then
            mapped=$(now_us)
            break
        fi
    done
    kill "$program_pid" "$xev_pid" 2>/dev/null || true
    wait "$program_pid" "$xev_pid" 2>/dev/null || true
    program_pid= xev_pid=
    exec {xev_out}<&-
    [[ -n $mapped ]] || die "the window was not mapped"
    awk -v a="$(cat "$work/started")" -v b="$mapped" 'BEGIN { printf "%.0f", (b - a) / 1000 }'
}

# Starts the scripted session seeing soundfont $1; waits for its window.
start_session() {
    local soundfont=$1
    shift
    mkfifo "$work/to" "$work/from"
    with_soundfont "$soundfont" "$work/started" "$session" "$@" <"$work/to" >"$work/from" \
        2>>"$work/session.log" &
    session_pid=$!
    exec {to_session}>"$work/to" {from_session}<"$work/from"
    rm "$work/to" "$work/from"
    expect mapped >/dev/null
}

# Sends a command to the session.
tell() {
    echo "$1" >&"$to_session"
}

# Reads the session's next line, which must begin with $1; prints the rest.
expect() {
    local line
    read -r -t 30 -u "$from_session" line || die "the session did not answer (waiting for $1)"
    [[ $line == "$1"* ]] || die "the session answered \"$line\" (waiting for $1)"
    echo "${line#"$1"}"
}

end_session() {
    tell quit
    wait "$session_pid" || true
    session_pid=
    exec {to_session}>&- {from_session}<&-
}

start_recording() {
    parec --device=ringscribe_null.monitor --raw --format=s16le --rate=44100 --channels=1 \
        --latency-msec=10 >"$work/monitor.raw" &
    parec_pid=$!
    sleep 0.5
}

stop_recording() {
    kill "$parec_pid"
    wait "$parec_pid" 2>/dev/null || true
    parec_pid=
}

# Ticks of the session and of the sound server over $seconds seconds.
measure_cpu() {
    local session0 server0
    session0=$(cpu_ticks "$session_pid")
    server0=$(cpu_ticks "$server_pid")
    sleep "$seconds"
    echo "$(($(cpu_ticks "$session_pid") - session0)) $(($(cpu_ticks "$server_pid") - server0))"
}

cpu_line() {
    local program_ticks=$1 server_ticks=$2
    echo "program $(percent_of_core "$program_ticks") %, sound server" \
        "$(percent_of_core "$server_ticks") %, together" \
        "$(percent_of_core $((program_ticks + server_ticks))) % of a core"
}

measure() {
    local soundfont=$1 times=() latencies=() auditions=() first=() i idle playing after rss
    echo "$(basename "$soundfont") ($(($(stat -c %s "$soundfont") / 1000000)) MB)"

    for ((i = 0; i < starts; ++i)); do
        times+=("$(window_time "$soundfont")")
    done
    echo "  start to window mapped:        median $(median "${times[*]}") ms of $starts" \
        "(${times[*]})"

    start_session "$soundfont" --recording "$work/monitor.raw"
    tell open
    expect opened >/dev/null
    # The soundfont loads and the output falls silent.
    sleep 5
    idle=$(measure_cpu)
    rss=$(awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$session_pid/status")
    tell play
    expect playing >/dev/null
    sleep 1
    playing=$(measure_cpu)
    tell stop
    expect stopped >/dev/null
    # The notes die away and the output falls silent.
    sleep 5
    after=$(measure_cpu)
    echo "  idle with a file loaded:       $(cpu_line $idle)"
    echo "  playing:                       $(cpu_line $playing)"
    echo "  idle after playing:            $(cpu_line $after)"
    echo "  resident memory idle:          $rss MB"

    start_recording
    for ((i = 0; i < latency_runs; ++i)); do
        sleep 5
        tell play-and-listen
        latencies+=("$(expect "first-sound ")")
        tell stop
        expect stopped >/dev/null
    done
    for ((i = 0; i < latency_runs; ++i)); do
        sleep 5
        tell audition-and-listen
        auditions+=("$(expect "first-sound ")")
        tell audition-stop
        expect stopped >/dev/null
    done
    end_session
    echo "  Play to first sound, loaded:   median $(median "${latencies[*]}") ms of" \
        "$latency_runs (${latencies[*]})"
    echo "  audition to first sound:       median $(median "${auditions[*]}") ms of" \
        "$latency_runs (${auditions[*]})"

    for ((i = 0; i < latency_runs; ++i)); do
        start_session "$soundfont" --recording "$work/monitor.raw"
        tell open
        tell play-and-listen
        expect opened >/dev/null
        first+=("$(expect "first-sound ")")
        end_session
    done
    stop_recording
    echo "  Play to first sound, at start: median $(median "${first[*]}") ms of" \
        "$latency_runs (${first[*]})"
}

echo "Xvfb display $DISPLAY, sound server with a null sink; figures over $seconds s"
# No soundfont at all: the mapper's open fails at once and the window comes up without a
# synthesizer. The figure to read the others against, on this machine and at this moment.
reference=()
for ((i = 0; i < starts; ++i)); do
    reference+=("$(window_time /dev/null)")
done
echo "no soundfont (reference)"
echo "  start to window mapped:        median $(median "${reference[*]}") ms of $starts" \
    "(${reference[*]})"
measure "$fluid_r3"
measure "$tim"
