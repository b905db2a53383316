#!/usr/bin/env bash
# Installs what is missing, builds Ringscribe and runs every test: the normal build, a minute of
# fuzzing the file reader, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Each step prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

step() {
    local start=$SECONDS
    "$@"
    echo "== $* took $((SECONDS - start)) s" >&2
}

step scripts/install-deps.sh --tests
step cmake --preset default
step cmake --build --preset default
step ctest --preset default

step cmake --preset fuzz
step cmake --build --preset fuzz
step fuzz/run.sh build-fuzz/fuzz/ringscribe_fuzz 60

# Last, so that the test runner's summary closes the output.
step cmake --preset sanitize
step cmake --build --preset sanitize
step ctest --preset sanitize
