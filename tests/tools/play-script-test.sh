#!/usr/bin/env bash
# tools/play as ./run uses it: the publisher server and analytics collector it starts are gone
# when the game ends, however the game ends; a port another server holds is never shared; the
# analytics report is written after the game.
#   play-script-test.sh BUILD_DIR
set -u
build="$1"
here="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

port_in() { grep -o 'publisher server on http://127.0.0.1:[0-9]*/' "$1" 2>/dev/null | head -1 | grep -o '[0-9]*/$' | tr -d /; }
collector_port_in() { grep -o 'analytics collector on http://127.0.0.1:[0-9]*/' "$1" 2>/dev/null | head -1 | grep -o '[0-9]*/$' | tr -d /; }
export SM_COLLECTOR_PORT=0 SM_ANALYTICS_DB="$work/analytics/events.sqlite"
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# Waits (up to 20 s) for the play script writing to $1 to report its server's port.
wait_port() {
  for _ in $(seq 1 400); do
    local p; p="$(port_in "$1")"
    [ -n "$p" ] && { echo "$p"; return 0; }
    sleep 0.05
  done
  return 1
}
# Job control, so that background plays take Ctrl-C as a terminal's foreground one does
# (without it a script's background commands ignore SIGINT).
set -m
# Starts a windowless play that lasts (real time) until stopped; sets `pid` and `log`.
start_long_play() {
  log="$work/$1.log"
  env -u DISPLAY -u WAYLAND_DISPLAY SM_PUBLISHER_PORT="${2:-0}" SM_DEMO_TRACE="$work/$1.jsonl" \
    "$here/tools/play" "$build" --realtime --data-dir "$work/$1-data" >"$log" 2>&1 &
  pid=$!
  pids+=("$pid")
}
game_pattern() { echo "^$build/app/school-missions .*--data-dir $work/$1-data"; }
game_running() { pgrep -f -- "$(game_pattern "$1")" >/dev/null; }

# 1. The headless demo plays to the end and says so; its server is gone after it, and nothing of
# it stays in the temporary folder (which other users share).
mkdir -p "$work/tmp"
env -u DISPLAY -u WAYLAND_DISPLAY TMPDIR="$work/tmp" SM_PUBLISHER_PORT=0 SM_DEMO_TRACE="$work/demo.jsonl" \
  "$here/tools/play" "$build" >"$work/demo.log" 2>&1
status=$?
port="$(port_in "$work/demo.log")"
if [ "$status" -ne 0 ] || [ -z "$port" ]; then fail "demo exit $status, port '$port'"; cat "$work/demo.log"
elif ! grep -q '"event":"Level_No_1_Complete"' "$work/demo.jsonl"; then fail "demo did not complete level 1"
elif ! grep -q 'the demo played through' "$work/demo.log"; then fail "demo did not report its result"; cat "$work/demo.log"
elif listening "$port"; then fail "demo left its server listening on $port"
elif [ -n "$(ls -A "$work/tmp")" ]; then fail "demo left files in the temporary folder: $(ls -A "$work/tmp")"
else pass "demo played, said so, and left no server and no files behind"; fi

# A demo whose checks fail says so and fails, with no trace of its own left over.
env -u DISPLAY -u WAYLAND_DISPLAY TMPDIR="$work/tmp" SM_PUBLISHER_PORT=0 \
  "$here/tools/play" "$build" --start-scene Gameplay >"$work/bad-demo.log" 2>&1
status=$?
if [ "$status" -eq 0 ] || ! grep -q "play: the demo failed" "$work/bad-demo.log"; then
  fail "a failed demo: exit $status"; cat "$work/bad-demo.log"
elif [ -n "$(ls -A "$work/tmp")" ]; then fail "failed demo left files in the temporary folder"
else pass "a failed demo reports its failure"; fi
cport="$(collector_port_in "$work/demo.log")"
if [ -z "$cport" ] || listening "$cport"; then fail "collector port '$cport' not reported or left listening"
elif ! grep -q '"events"' "$work/analytics/report/report.json" 2>/dev/null; then fail "no analytics report after the demo"
else pass "the collector stopped and the report was written"; fi

# 2. Ctrl-C on the script: the game and the server both stop.
start_long_play interrupted
if port="$(wait_port "$log")"; then
  listening "$port" || fail "server not listening while the game runs"
  # A second play asking for the same port is refused, not given a share of it.
  env -u DISPLAY -u WAYLAND_DISPLAY SM_PUBLISHER_PORT="$port" SM_DEMO_TRACE="$work/second.jsonl" \
    "$here/tools/play" "$build" --data-dir "$work/second-data" >"$work/second.log" 2>&1
  second=$?
  if [ "$second" -ne 1 ] || ! grep -q "cannot listen on port $port" "$work/second.log"; then
    fail "second play on a taken port: exit $second"; cat "$work/second.log"
  else pass "a taken port is refused"; fi
  game_running second && fail "the refused play started its game"
  rm -rf "$work/analytics/report"
  kill -INT "$pid"; wait "$pid"; status=$?
  sleep 0.2
  if [ "$status" -ne 130 ]; then fail "interrupted play exit $status"
  elif listening "$port"; then fail "interrupted play left its server on $port"
  elif game_running interrupted; then fail "interrupted play left its game running"
  elif ! [ -f "$work/analytics/report/index.html" ]; then fail "no analytics report after Ctrl-C"; cat "$log"
  else pass "Ctrl-C stops the game and the server, and the report is written"; fi
else fail "no server reported"; cat "$log"; fi

# 3. The game crashes: the server stops all the same.
start_long_play crashed
if port="$(wait_port "$log")"; then
  for _ in $(seq 1 100); do game_running crashed && break; sleep 0.05; done
  pkill -SEGV -f -- "$(game_pattern crashed)"
  wait "$pid"; status=$?
  sleep 0.2
  if [ "$status" -eq 0 ]; then fail "a crashed game reported success"
  elif listening "$port"; then fail "a crashed game left its server on $port"
  elif listening "$(collector_port_in "$log")"; then fail "a crashed game left its collector running"
  else pass "a crash stops the server"; fi
else fail "no server reported"; cat "$log"; fi

# 4. Ctrl-C while a service is still starting: it is stopped too, not left behind. The
# collector here never says it listens, so the signal always lands in its start.
fake="$work/slow-build"
mkdir -p "$fake/tools/analytics-collector" "$fake/tools/publisher-server"
ln -s "$build/tools/publisher-server/publisher-server" "$fake/tools/publisher-server/publisher-server"
printf '#!/bin/bash\nexec -a slow-collector-%s sleep 600\n' "$$" >"$fake/tools/analytics-collector/analytics-collector"
chmod +x "$fake/tools/analytics-collector/analytics-collector"
log="$work/slow.log"
env -u DISPLAY -u WAYLAND_DISPLAY SM_PUBLISHER_PORT=0 "$here/tools/play" "$fake" >"$log" 2>&1 &
pid=$!
pids+=("$pid")
for _ in $(seq 1 200); do pgrep -f "slow-collector-$$" >/dev/null && break; sleep 0.05; done
kill -INT "$pid"; wait "$pid"; status=$?
sleep 0.2
if ! [ "$status" -eq 130 ]; then fail "play interrupted while starting its collector: exit $status"; cat "$log"
elif pgrep -f "slow-collector-$$" >/dev/null; then fail "a collector still starting was left running"; pkill -f "slow-collector-$$"
else pass "Ctrl-C during a service's start stops that service"; fi

[ "$failures" -eq 0 ]
