#!/usr/bin/env bash
# Full-screen ads a player sees in 30 minutes of ordinary play, headless.
#
#   bench/ads_cadence/measure.sh [BUILD_DIR] [MEDIATION_SETTINGS]
#
# BUILD_DIR (default: build) must hold app/school-missions and tools/publisher-server/publisher-server.
# The play is a script written below: from the splash to the menus, Play, the first level, then
# level after level through the level complete dialog's Next, with a pause and resume every
# third level, a retry from the pause dialog every seventh, and every fifth level (and the 19th,
# whose Next leads to the menus) back Home, a look at the settings and Play again; the autopilot
# walks the levels. Each ad is closed as a
# player closes it, 2.5 s after it shows (the SDK's test ads close themselves headless). The run
# goes round the twenty levels three times and the count stops at 30 minutes of the run's clock.
# Counted from the trace: SDK interstitials opened ("[Mediation] Interstitial ad opened") and
# house interstitials shown ("cp_inter_Impr_..."), with the placement of each request.
# MEDIATION_SETTINGS (default: the shipped assets/mediation.json) is the stand-in SDK's settings
# file; pass one with "interstitialPacingSeconds": 0 and "interstitialSessionDelaySeconds": 0 to
# see the same play without the network's cap.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
settings=${2:-}
game=$build/app/school-missions
server=$build/tools/publisher-server/publisher-server
for f in "$game" "$server"; do
  [ -x "$f" ] || { echo "measure.sh: $f is missing; build it: ninja -C $build school-missions publisher-server" >&2; exit 1; }
done

work=$(mktemp -d /tmp/sm-ads-cadence-XXXXXX)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
"$server" --port 0 >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
base=""
for _ in $(seq 50); do
  base=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$work/server.out" 2>/dev/null | head -n 1 || true)
  [ -n "$base" ] && break
  sleep 0.1
done
[ -n "$base" ] || { echo "measure.sh: the publisher server did not start" >&2; cat "$work/server.err" >&2; exit 1; }

pick_level() {  # the carousel shows one level at a time: walk left, then right, until it shows
  for arrow in LeftArrow RightArrow; do
    for _ in $(seq 20); do printf 'tapif Level%s\ntapif %s\nwait 0.3\n' "$1" "$arrow"; done
  done
}
close_ads() {  # what a player does about an ad that may be up
  printf 'wait 2.5\ntapif CrossPromoInterstitialClose\ntapif MediationInterstitialClose\n'
}
{
  echo "# written by bench/ads_cadence/measure.sh"
  echo "until scene Menus 30"
  # The house interstitial's pictures download in wall-clock time: a person reads the menu.
  echo "wait 20"
  echo "tap PlayBtn"; close_ads
  echo "tap Level1"; close_ads
  n=0
  for round in 1 2 3; do
    for level in $(seq 1 20); do
      n=$((n + 1))
      echo "# round $round, level $level"
      echo "until scene Gameplay 30"
      echo "until active ObjectiveOkBtn 60"; close_ads
      echo "tap ObjectiveOkBtn"
      echo "autopilot on"
      if [ $((n % 3)) -eq 0 ]; then
        # A short level may be over before the pause: every step here is "if it is there".
        echo "wait 4"; echo "tapif PauseBtn"; close_ads; echo "wait 3"
        if [ $((n % 7)) -eq 0 ]; then
          echo "tapif PauseRetryBtn"; close_ads; echo "wait 6"
          echo "tapif ObjectiveOkBtn"
        else
          echo "tapif ResumeBtn"
        fi
      fi
      echo "until active LevelCompleteScreen 240"
      echo "autopilot off"
      close_ads
      echo "tapif NotNowBtn"
      echo "wait 3"
      if [ "$level" -eq 20 ]; then
        # No next level after the last: home, and the carousel from its first level.
        echo "tap CompleteHomeBtn"; close_ads
        echo "until scene Menus 30"; echo "wait 2"
        # The first time through, the ending plays before the main menu.
        echo "tapif EndingSkip"; echo "wait 1"; echo "tapif EndingContinue"; echo "wait 1"
        echo "tap PlayBtn"; close_ads
        pick_level 1; close_ads
      elif [ $((n % 5)) -eq 0 ] || [ "$level" -eq 19 ]; then
        # Every fifth level, and after the 19th (whose Next goes to the menus), the long way round.
        echo "tap CompleteHomeBtn"; close_ads
        echo "until scene Menus 30"; echo "wait 2"
        echo "tap SettingsBtn"; close_ads; echo "wait 2"; echo "tap SettingsBack"
        echo "wait 1"; echo "tap PlayBtn"; close_ads
        pick_level $((level + 1)); close_ads
      else
        echo "tap NextBtn"; close_ads
      fi
    done
  done
  echo "quit"
} >"$work/play.script"

env_settings=()
[ -n "$settings" ] && env_settings=(SM_MEDIATION_SETTINGS="$settings")
status=0
env "${env_settings[@]}" "$game" --headless --quiet --script "$work/play.script" --trace "$work/trace.jsonl" \
  --data-dir "$work/data" --publisher-base "$base" --probe "${base}probe" >"$work/game.out" 2>&1 || status=$?

python3 - "$work/trace.jsonl" "$status" <<'PY'
import json, sys
path, status = sys.argv[1], int(sys.argv[2])
limit = 30 * 60
sdk, house, requests, levels, failed, last, asked = [], [], [], 0, [], 0.0, 0
for line in open(path):
    try:
        j = json.loads(line)
    except ValueError:
        continue
    t = j.get("time", 0.0)
    last = max(last, t)
    if t > limit:
        continue
    kind = j.get("type")
    if kind == "ad" and j.get("op") == "show_interstitial":
        requests.append(j.get("placement", ""))
    if kind == "log":
        text = j.get("text", "")
        if text == "[Mediation] Interstitial ad requested":
            asked += 1
        if text == "[Mediation] Interstitial ad opened":
            sdk.append(t)
        if text.startswith("Level_No_") and text.endswith("_Complete"):
            levels += 1
    if kind == "analytics" and j.get("event", "").startswith("cp_inter_Impr_"):
        house.append(t)
    if (kind == "check" and not j.get("ok", True)) or kind == "script":
        failed.append(j.get("what") or j.get("error"))
minutes = min(last, limit) / 60
print(f"played {minutes:.1f} min (exit status {status}), {levels} levels completed")
print(f"full-screen ads shown: {len(sdk) + len(house)}  (SDK interstitials {len(sdk)}, house interstitials {len(house)})")
print(f"interstitial requests the game made: {asked}")
if failed:
    print("script trouble:", failed[:5])
PY
echo "trace: $work/trace.jsonl"
[ "$status" -eq 0 ] || tail -n 5 "$work/game.out" >&2
