#!/usr/bin/env bash
# Runs the reader's fuzz harness: first every seed file once in full (the regression cases
# among them), then mutations of the seeds for a bounded time. Fails on any finding; the
# input that caused it is left in the work folder as crash-*, leak-*, timeout-* or oom-*.
#   fuzz/run.sh <harness> <seconds> [work folder]
set -euo pipefail
harness=$(realpath "$1")
seconds=$2
seeds=$(realpath "$(dirname "$0")/corpus")
dict=$(realpath "$(dirname "$0")/midi.dict")
work=${3:-$(dirname "$harness")/fuzz-work}
mkdir -p "$work/corpus"

options=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/")
"$harness" "${options[@]}" "$seeds"/*.mid
# Inputs up to 4 KB keep each run to a few milliseconds; the larger seeds were run in full above.
"$harness" "${options[@]}" -max_len=4096 -dict="$dict" -max_total_time="$seconds" \
    -print_final_stats=1 "$work/corpus" "$seeds"
