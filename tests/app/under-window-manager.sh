#!/usr/bin/env bash
# Runs a test program on a virtual X display (Xvfb) with a window manager (openbox), on Qt's
# X11 platform, so that its windows get real frames; RINGSCRIBE_TEST_DISPLAY tells the test
# main to keep that platform. Exits with 77, so that the test is skipped, when a tool is missing.
#   under-window-manager.sh PROGRAM [ARGUMENT...]
# RINGSCRIBE_TEST_SCREEN sets the virtual screen's size and depth (1024x768x24 unless set).
set -euo pipefail

if [[ "${1:-}" != --on-display ]]; then
    for tool in xvfb-run xauth openbox xprop; do
        if ! command -v "$tool" >/dev/null; then
            echo "under-window-manager.sh: $tool is missing" >&2
            exit 77
        fi
    done
    exec xvfb-run -a -s "-screen 0 ${RINGSCRIBE_TEST_SCREEN:-1024x768x24}" "$0" --on-display "$@"
fi
shift

# On the display: the window manager starts first, and the program once the manager has
# announced itself on the root window (a bounded wait), so that it frames every window.
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
# Only the D-Bus library's allocation is set aside; our own leaks are still reported here and
# by every test on the offscreen platform.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$(realpath "$0")")/x11-platform.lsan.supp"
# The X11 keyboard library (libxkbcommon-x11, not built here) calls strndup on a server reply
# with a length past the reply's buffer, which the sanitizer's strndup check reports inside that
# library when Qt's X11 platform starts. Our own code is checked by every other test.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_strndup=0"
RINGSCRIBE_TEST_DISPLAY=1 QT_QPA_PLATFORM=xcb "$@"
