#!/usr/bin/env bash
# Whole-process start-up time and peak memory of the game, headless and windowed.
#
#   bench/startup/measure.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default: build) must hold app/school-missions, tools/publisher-server/publisher-server
# and bench/startup/bench-startup-bare-window
# (ninja -C BUILD_DIR school-missions publisher-server bench-startup-bare-window).
# Launch to first frame: the process's wall time for the script `frames 1` + `quit`, the
# median of RUNS runs (default 5), each on a fresh data folder; the baseline is the same
# executable with --version, which starts the process but not the game. Peak memory: the
# maximum resident set size (/usr/bin/time -v) of one run through a level (splash, menus,
# level 1, a few seconds of play), against the peak of --version; the windowed one also against
# a bare SDL window with the game's GL context, run under the same X server and environment.
# The windowed figures come from a real window on a virtual X server (xvfb-run), or from
# --offscreen rendering when xvfb-run is missing, with a sound device (SDL's disk driver writing
# to /dev/null), so the game makes and plays its music as it does for a player with speakers.
# The local publisher server answers the game on 127.0.0.1, so no connection-lost alert
# stops the scripted taps; nothing leaves the machine.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# ---- inside the virtual X server (the script runs itself again under xvfb-run)
if [ "${1:-}" = "--windowed-part" ]; then
  shift
  results=$1 runs=$2 game=$3 base=$4 work=$5 bare=$6
  # shellcheck source=bench/startup/measure-lib.sh
  source "$here/measure-lib.sh"
  sound_into_nothing
  measure_mode windowed "$results" "$runs" "$game" "$base" "$work" "" || exit 1
  measure_bare "$results" "$work" "$bare" ""
  exit
fi

build=${1:-$root/build}
runs=${2:-5}
game=$build/app/school-missions
server=$build/tools/publisher-server/publisher-server
bare=$build/bench/startup/bench-startup-bare-window
case $runs in '' | *[!0-9]* | 0) echo "measure.sh: RUNS must be a positive whole number, not '$runs'" >&2; exit 2 ;; esac
for f in "$game" "$server" "$bare"; do
  if [ ! -x "$f" ]; then
    echo "measure.sh: $f is missing; build it: ninja -C $build school-missions publisher-server bench-startup-bare-window" >&2
    exit 2
  fi
done
if [ ! -x /usr/bin/time ]; then
  echo "measure.sh: /usr/bin/time is missing (Debian package time; ./setup installs it)" >&2
  exit 2
fi
# shellcheck source=bench/startup/measure-lib.sh
source "$here/measure-lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/sm-startup-XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$server" --port 0 >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
base=""
for _ in $(seq 100); do
  base=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$work/server.out" 2>/dev/null | head -n 1 || true)
  [ -n "$base" ] && break
  sleep 0.05
done
if [ -z "$base" ]; then
  echo "measure.sh: the publisher server did not start:" >&2
  cat "$work/server.err" >&2
  exit 1
fi

results=$work/results
: >"$results"
status=0
measure_mode headless "$results" "$runs" "$game" "$base" "$work" "--headless" || status=1
if command -v xvfb-run >/dev/null; then
  windowed="windowed (Xvfb)"
  # A screen larger than the window, so the window is never clipped; -a picks a free display.
  xvfb-run -a -s "-screen 0 1600x900x24" "$0" --windowed-part "$results" "$runs" "$game" "$base" "$work" "$bare" || status=1
else
  windowed="off-screen"
  echo "measure.sh: xvfb-run is missing (Debian package xvfb); measuring --offscreen instead" >&2
  sound_into_nothing
  if measure_mode windowed "$results" "$runs" "$game" "$base" "$work" "--offscreen"; then
    measure_bare "$results" "$work" "$bare" "--offscreen" || status=1
  else
    status=1
  fi
fi

print_table "$results" "$runs" "$windowed" "$("$game" --version)"
exit "$status"
