#!/usr/bin/env bash
# Installs what is missing, builds Ringscribe and runs every test: the normal build, the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer, then a minute of fuzzing
# the file reader. Each step prints how long it took.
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

step cmake --preset sanitize
step cmake --build --preset sanitize
step ctest --preset sanitize

step cmake --preset fuzz
step cmake --build --preset fuzz
step fuzz/run.sh build-fuzz/fuzz/ringscribe_fuzz 60
