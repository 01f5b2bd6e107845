#!/usr/bin/env bash
# The installed game: `cmake --install` into a DESTDIR, the installed executable run from
# another folder with a fresh data folder finds its data beside itself and reaches the menus;
# the desktop entry and metainfo validate; the installed publisher server serves its tree; one
# version everywhere; and, where lintian is installed, the Debian packages pass it clean.
#   install-test.sh BUILD_DIR
set -u
build="$1"
here="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

root="$work/root"
if ! DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1
fi
data="$root/usr/share/school-missions"
game="$root/usr/games/school-missions"
printf 'wait 6\ncheck scene Menus\nquit\n' >"$work/menus.script"

# Runs the installed game from $work with a fresh data folder; extra environment first.
play() {
  local name="$1"; shift
  (cd "$work" && env "$@" "$game" --headless --quiet --data-dir "$work/$name-data" \
     --script "$work/menus.script" --trace "$work/$name.jsonl")
}

play installed SM_ASSETS_DIR=
status=$?
if [ "$status" -ne 0 ]; then fail "installed game exit $status"
elif ! grep -q "\"Game data from $data\"" "$work/installed.jsonl"; then
  fail "installed game did not read its installed data"; grep -o '"Game data from [^"]*"' "$work/installed.jsonl"
else pass "installed game reaches the menus on its installed data"; fi
grep -q "\[info\] Game data from $data" "$work/installed-data/school-missions.log" \
  && pass "the run's log is in its data folder" || fail "no school-missions.log in the data folder"

# A player's run (no --data-dir): the files go to the XDG base directories, and an install of
# the earlier single-folder layout is moved over with nothing lost.
home="$work/home"
old="$home/.local/share/school-missions"
mkdir -p "$old/cache/level-thumbs"
printf 'prefs 1\nkKEYMaxUnlockedLvl=5\n' >"$old/prefs"
echo "a run before the move" >"$old/school-missions.log"
echo "thumb" >"$old/cache/level-thumbs/level-01-x.png"
(cd "$work" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME="$home" \
   SM_ASSETS_DIR= "$game" --headless --quiet --script "$work/menus.script" --trace "$work/xdg.jsonl")
if ! grep -q 'kKEYMaxUnlockedLvl=5' "$home/.config/school-missions/prefs" 2>/dev/null; then fail "settings not moved to ~/.config"
elif [ -e "$old/prefs" ] || [ -e "$old/cache" ]; then fail "the old layout's files are still in the data folder"
elif ! grep -q 'a run before the move' "$home/.local/state/school-missions/school-missions.log.1" 2>/dev/null; then
  fail "the old log did not move to ~/.local/state"
elif ! grep -q 'Game data from' "$home/.local/state/school-missions/school-missions.log"; then fail "no log in ~/.local/state"
elif ! [ -s "$home/.cache/school-missions/level-thumbs/level-01-x.png" ]; then fail "the cache did not move to ~/.cache"
else pass "a player's files are in the XDG folders, an old install moved over"; fi
env XDG_CONFIG_HOME="$work/xc" XDG_STATE_HOME="$work/xs" XDG_DATA_HOME="$work/xd" XDG_CACHE_HOME="$work/xk" HOME="$home" \
  SM_ASSETS_DIR= "$game" --headless --quiet --script "$work/menus.script" --trace "$work/xdg2.jsonl"
[ -d "$work/xc/school-missions" ] && [ -d "$work/xk/school-missions" ] && [ -f "$work/xs/school-missions/school-missions.log" ] \
  && pass "XDG_CONFIG_HOME and XDG_STATE_HOME are followed" || fail "the XDG variables were not followed"

play overridden SM_ASSETS_DIR="$here/assets"
if ! grep -q "\"Game data from $here/assets\"" "$work/overridden.jsonl"; then fail "SM_ASSETS_DIR did not win"
else pass "SM_ASSETS_DIR wins over the installed data"; fi

for f in "$root/usr/share/applications/com.zk.schoolmissions.desktop"; do
  out="$(desktop-file-validate "$f" 2>&1)" && [ -z "$out" ] && pass "desktop entry validates" || fail "desktop entry: $out"
done
metainfo="$root/usr/share/metainfo/com.zk.schoolmissions.metainfo.xml"
out="$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1)" \
  && pass "metainfo validates, pedantic" || fail "metainfo: $out"

# One version: the program's, the newest release of the metainfo, the changelog's.
version="$("$game" --version | awk '{print $2}')"
release="$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)"
changelog="$(zcat "$root/usr/share/doc/school-missions/changelog.gz" | head -1 | grep -o '([^)]*)' | tr -d '()')"
cmake_version="$(grep -o 'CMAKE_PROJECT_VERSION:STATIC=.*' "$build/CMakeCache.txt" | cut -d= -f2)"
if [ -n "$version" ] && [ "$version" = "$release" ] && [ "$version" = "$changelog" ] && [ "$version" = "$cmake_version" ]; then
  pass "one version everywhere: $version"
else fail "versions differ: program '$version', metainfo '$release', changelog '$changelog', CMake '$cmake_version'"; fi
for page in school-missions school-missions-publisher-server school-missions-analytics-collector; do
  [ -x "$root/usr/games/$page" ] || fail "no $page in usr/games"
  if command -v help2man >/dev/null; then
    zcat "$root/usr/share/man/man6/$page.6.gz" 2>/dev/null | grep -q '^\.SH NAME' || fail "no man page for $page"
  fi
done
for size in 16 32 48 64 128 256 512; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/com.zk.schoolmissions.png"
  [ -s "$icon" ] || fail "no ${size}px icon"
done

# The installed server serves the installed sample tree, pictures included.
"$root/usr/games/school-missions-publisher-server" --port 0 >"$work/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 1 100); do
  port="$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/server.log" | grep -o '[0-9]*$')"
  [ -n "$port" ] && break
  sleep 0.05
done
icon="$(cd "$data/publisher-pictures" && find . -name '*.png' | head -1)"
if [ -z "$port" ] || [ -z "$icon" ]; then fail "installed server did not start or no picture installed"; cat "$work/server.log"
else
  code="$(curl -s -o "$work/icon.png" -w '%{http_code}' "http://127.0.0.1:$port/${icon#./}")"
  [ "$code" = 200 ] && cmp -s "$work/icon.png" "$data/publisher-pictures/$icon" \
    && pass "installed server serves its pictures" || fail "installed server answered $code for $icon"
fi

# The packages as cpack makes them, checked by lintian: no error, no warning.
if command -v lintian >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  if ! (cd "$work" && cpack -G DEB -B "$work/packages" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1); then
    fail "cpack"; tail -20 "$work/cpack.log"
  else
    for deb in "$work"/packages/*.deb; do
      out="$(lintian --fail-on error,warning "$deb" 2>&1)"
      status=$?
      out="$(printf '%s\n' "$out" | grep -v '^running with root privileges')"
      if [ "$status" -eq 0 ] && ! printf '%s\n' "$out" | grep -q '^[EW]:'; then pass "lintian: $(basename "$deb") clean"
      else fail "lintian $(basename "$deb"): $out"; fi
    done
  fi
else echo "skip: lintian is not installed (./setup --dev)"; fi

[ "$failures" -eq 0 ]
