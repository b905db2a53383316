#!/usr/bin/env bash
# Runs a fuzzing campaign of the reader's harness for a given time, its corpus and findings kept
# in a work folder outside the source tree, and writes its figures there: executions, their
# rate, the CPU time and the machine's load it had, coverage, and the findings.
#   fuzz/campaign.sh <seconds> [work folder] [harness]
# The work folder defaults to a new one under $TMPDIR; the harness to the fuzz preset's build.
# A second campaign in the same folder goes on from the corpus the first one left.
set -euo pipefail
here=$(realpath "$(dirname "$0")")
seconds=$1
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/ringscribe-campaign-XXXXXX")}
harness=$(realpath "${3:-$here/../build-fuzz/fuzz/ringscribe_fuzz}")
mkdir -p "$work/corpus"
work=$(realpath "$work")

load() { cut -d' ' -f1-3 /proc/loadavg; }
started_load=$(load)
started=$(date -u +%FT%TZ)
# -print_coverage lists every function the campaign covered, for showing what it reached.
/usr/bin/time -f '%U %S %e' -o "$work/time" \
    "$harness" -timeout=10 -rss_limit_mb=2048 -max_len=4096 -dict="$here/midi.dict" \
    -max_total_time="$seconds" -print_final_stats=1 -print_coverage=1 \
    -artifact_prefix="$work/" "$work/corpus" "$here/corpus" >"$work/log" 2>&1 || true

# time writes a line of its own before its figures when the harness fails.
read -r user system wall < <(tail -n 1 "$work/time")
stat() { sed -n "s/^stat::$1: *//p" "$work/log"; }
executions=$(stat number_of_executed_units)
findings=$(find "$work" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | wc -l)
# Kept by libFuzzer when one run took over 10 s, which a loaded machine alone can cause.
slow=$(find "$work" -maxdepth 1 -name 'slow-unit-*' | wc -l)
last=$(grep -E '^#[0-9]+' "$work/log" | tail -n 1)
{
    echo "started:            $started, load average $started_load"
    echo "ended:              $(date -u +%FT%TZ), load average $(load)"
    echo "harness:            $harness"
    echo "executions:         $executions"
    echo "exec/s (wall):      $(stat average_exec_per_sec)"
    echo "wall, user, sys s:  $wall $user $system"
    echo "exec/s of CPU time: $(awk -v n="$executions" -v u="$user" -v s="$system" \
        'BEGIN { if (u + s > 0) printf "%.0f", n / (u + s) }')"
    echo "last status:        $last"
    echo "peak RSS MB:        $(stat peak_rss_mb)"
    echo "functions covered:  $(grep -c '^COVERED_FUNC' "$work/log" || true)"
    echo "corpus:             $(find "$work/corpus" -type f | wc -l) files in $work/corpus"
    echo "findings:           $findings"
    echo "slow inputs:        $slow"
} | tee "$work/figures"
grep '^COVERED_FUNC' "$work/log" | sed 's/^COVERED_FUNC: hits: *[0-9]* *//' >"$work/covered" || true
[ "$findings" -eq 0 ]
