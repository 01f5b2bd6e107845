#!/usr/bin/env bash
# Plays the whole game headless (the all-levels script, autopilot, fresh data folder), then each
# level's best recording with --replay: the size of each recording and how fast it replays.
#   bench/replays/measure.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
server=""
trap 'kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
game=$build/app/school-missions

# The script the all-levels scenario plays, written out by a two-line program.
printf '#include <iostream>\n#include "tests/scenario/AllLevelsScript.h"\nint main() { std::cout << scenario::allLevelsScript(); }\n' \
  > "$work/gen.cpp"
g++ -std=c++20 -I"$root" "$work/gen.cpp" -o "$work/gen"
"$work/gen" > "$work/all.script"

# A probe that answers, and no publisher: no promotion stands over a button the script taps.
"$build/tools/publisher-server/publisher-server" --port 0 > "$work/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do grep -qo 'http://127.0.0.1:[0-9]*' "$work/server.log" && break; sleep 0.05; done
base=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/server.log" | head -1)
"$game" --headless --quiet --data-dir "$work/data" --script "$work/all.script" --publisher-base http://127.0.0.1:1/ \
  --probe "$base/probe"

printf '%-20s %8s %7s %8s %9s\n' recording bytes frames wall-s frames/s
total_bytes=0 total_frames=0 total_ns=0
for f in "$work"/data/replays/level-*-best.smr; do
  start=$(date +%s%N)
  "$game" --headless --quiet --replay "$f" --trace "$work/replay.jsonl"
  ns=$(( $(date +%s%N) - start ))
  frames=$(grep -o '"played":[0-9]*' "$work/replay.jsonl" | cut -d: -f2)
  bytes=$(stat -c %s "$f")
  total_bytes=$((total_bytes + bytes)) total_frames=$((total_frames + frames)) total_ns=$((total_ns + ns))
  awk -v n="$(basename "$f")" -v b="$bytes" -v fr="$frames" -v ns="$ns" \
    'BEGIN { printf "%-20s %8d %7d %8.2f %9.0f\n", n, b, fr, ns / 1e9, fr * 1e9 / ns }'
done
awk -v b="$total_bytes" -v fr="$total_frames" -v ns="$total_ns" 'BEGIN {
  printf "all: %d bytes, %d frames, %.1f KB a minute at 60 fps, %.0f frames a second replayed\n",
         b, fr, b * 3600 / fr / 1024, fr * 1e9 / ns }'
