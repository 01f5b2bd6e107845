#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR in parallel for SECONDS, each on its seed corpus, the
# hostile fixtures of its input type, and what earlier runs found. Prints one line per target
# (executions, corpus, findings) and fails when any target found a crash, a hang, a leak or
# ran out of memory; the inputs that did it are kept under BUILD_DIR/fuzz-findings/.
#   tests/fuzz/run.sh BUILD_DIR SECONDS [TARGET...]     (all targets when none is named)
set -uo pipefail
build=${1:?build folder}
seconds=${2:?seconds}
here=$(cd "$(dirname "$0")" && pwd)
hostile=$here/../fixtures/hostile

targets=(json campus remote_config catalogue prefs script picture score clips replay)
[ $# -gt 2 ] && targets=("${@:3}")
# The hostile fixtures are named after what they feed.
declare -A hostilePrefix=([campus]=campus- [script]=script- [picture]=picture- [score]=score- [clips]=clips-)

# A small quarantine: with the default one the address sanitizer's own freed-memory pool, not the
# code fed, took a target running 300 000 inputs a second past the memory limit in a minute.
export ASAN_OPTIONS="quarantine_size_mb=32${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

mkdir -p "$build/fuzz-findings" "$build/fuzz-logs"
pids=()
for t in "${targets[@]}"; do
  exe=$build/tests/fuzz/fuzz_$t
  [ -x "$exe" ] || { echo "fuzz: $exe is missing" >&2; exit 1; }
  corpus=$build/fuzz-corpus/$t      # grows from run to run
  seeds=$build/fuzz-seeds/$t        # rebuilt each run from the sources
  rm -rf "$seeds" "$build/fuzz-findings/$t"
  mkdir -p "$corpus" "$seeds" "$build/fuzz-findings/$t"
  cp "$here/seeds/$t/"* "$seeds/"
  if [ -n "${hostilePrefix[$t]:-}" ]; then
    for f in "$hostile/${hostilePrefix[$t]}"*; do [ -e "$f" ] && cp "$f" "$seeds/"; done
  fi
  (
    cd "$build/fuzz-findings/$t" &&
    "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1536 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-findings/$t/" "$corpus" "$seeds" >"$build/fuzz-logs/$t.log" 2>&1
  ) &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  wait "${pids[$i]}"
  status=$?
  log=$build/fuzz-logs/$t.log
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  corpusSize=$(find "$build/fuzz-corpus/$t" -type f | wc -l)
  findings=$(find "$build/fuzz-findings/$t" -type f | wc -l)
  printf 'fuzz %-14s %10s executions  %5d in corpus  %d findings\n' "$t" "${execs:-?}" "$corpusSize" "$findings"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    echo "fuzz $t FAILED (exit $status); log $log, inputs in $build/fuzz-findings/$t/" >&2
    grep -E '^==[0-9]+==ERROR|SUMMARY|runtime error|ALARM|deadly signal' "$log" | head -5 >&2
  fi
done
exit $failed
