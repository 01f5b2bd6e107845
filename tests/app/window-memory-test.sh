#!/usr/bin/env bash
# The window opens as the player left it: size, position and fullscreen are kept in the data
# folder between runs, the command line wins, and remembered values that make no sense are
# dropped. Real windows on a virtual X server.
#   window-memory-test.sh GAME HUGE_WINDOW_FILE
set -u
game="$1"
huge="$2"
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (./setup installs it)"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'wait 0.5\nquit\n' >"$work/quit.script"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs one windowed start with the given options; prints the drawn size from the log line.
start() {
  xvfb-run -a -s "-screen 0 1600x900x24" "$game" --quiet --data-dir "$work/data" \
    --script "$work/quit.script" --trace "$work/run.jsonl" "$@" >/dev/null 2>&1
  grep -o '"Display: [^"]*' "$work/run.jsonl" | grep -o '[0-9]*x[0-9]*$'
}
expect() {  # WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] && echo "ok: $1" || fail "$1: expected $2, got '$3'"
}

expect "first start at the size asked for" 900x500 "$(start --size 900x500)"
expect "the next start remembers it" 900x500 "$(start)"
grep -q '^x=' "$work/data/window" && grep -q '^y=' "$work/data/window" || fail "no position remembered"
expect "the command line wins" 1000x600 "$(start --size 1000x600)"
expect "fullscreen fills the screen" 1600x900 "$(start --fullscreen)"
expect "and is remembered" 1600x900 "$(start)"
grep -q '^width=1000$' "$work/data/window" || fail "the windowed size was lost while fullscreen"
printf 'prefs 1\nfullscreen=0\nwidth=5\nheight=99999\nx=1000000\ny=0\n' >"$work/data/window"
expect "nonsense remembered values give the default window" 1280x720 "$(start)"

# A remembered window larger than the screen opens as large as the screen can show, and only
# what the window got is written back; a size asked for is kept to the screen as well.
cp "$huge" "$work/data/window"
expect "a remembered 16384x16384 window fits the screen" 1600x900 "$(start)"
grep -q '^width=1600$' "$work/data/window" && grep -q '^height=900$' "$work/data/window" ||
  fail "wrote back more than the window got: $(tr '\n' ' ' <"$work/data/window")"
cp "$huge" "$work/data/window"
expect "and so does one that starts fullscreen" 1600x900 "$(start --fullscreen)"
grep -q '^width=1600$' "$work/data/window" || fail "fullscreen kept the huge windowed size: $(tr '\n' ' ' <"$work/data/window")"
grep -q '^x=0$' "$work/data/window" || fail "fullscreen kept no real windowed position"
expect "a size asked for beyond the screen fits it" 1600x900 "$(start --size 4000x3000)"

[ "$failures" -eq 0 ]
