#!/usr/bin/env bash
# Runs a sound server of its own whose only output is a null sink, so that a test can play
# through the system's audio path and record what came out of it from the sink's monitor,
# without touching the machine's own sound.
#   pulseaudio-null-sink.sh start DIR   server under DIR; clients reach it with
#                                       XDG_RUNTIME_DIR=DIR/runtime (socket DIR/runtime/pulse/native)
#   pulseaudio-null-sink.sh stop DIR    ends that server
# The sink is "ringscribe_null", its monitor "ringscribe_null.monitor". Run as root in CI; exits
# with 77, a skip, when not root or when pulseaudio or parec is missing. The server ends by
# itself after ten minutes should nothing stop it.
set -euo pipefail

command=${1:?start or stop}
dir=$(realpath -m "${2:?folder}")
runtime=$dir/runtime
socket=$runtime/pulse/native

stop() {
    if [[ -f $dir/server.pid ]]; then
        local pid
        pid=$(cat "$dir/server.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        rm -f "$dir/server.pid"
    fi
}

if [[ $command == stop ]]; then
    stop
    exit 0
fi
[[ $command == start ]] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

if [[ $(id -u) -ne 0 ]]; then
    echo "skipped: the sound test runs as root only (as in CI)" >&2
    exit 77
fi
for needed in pulseaudio parec pactl; do
    if ! command -v "$needed" >/dev/null; then
        echo "skipped: $needed is missing (packages pulseaudio and pulseaudio-utils)" >&2
        exit 77
    fi
done

stop
rm -rf "$dir"
mkdir -p "$runtime" "$dir/home"
chmod 0700 "$runtime"
cat >"$dir/server.pa" <<CONF
load-module module-null-sink sink_name=ringscribe_null rate=44100 channels=2
set-default-sink ringscribe_null
set-default-source ringscribe_null.monitor
load-module module-native-protocol-unix auth-anonymous=1
CONF

# timeout is the watchdog: it ends the server if no stop comes, and passes on the stop's signal.
XDG_RUNTIME_DIR=$runtime HOME=$dir/home timeout 600 pulseaudio -n -F "$dir/server.pa" \
    --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr </dev/null \
    >"$dir/server.log" 2>&1 &
echo $! >"$dir/server.pid"
for _ in $(seq 100); do
    XDG_RUNTIME_DIR=$runtime HOME=$dir/home pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
if ! XDG_RUNTIME_DIR=$runtime HOME=$dir/home pactl info >/dev/null 2>&1; then
    echo "the sound server did not start:" >&2
    cat "$dir/server.log" >&2 || true
    stop
    exit 1
fi
echo "sound server with the null sink ringscribe_null at $socket"
