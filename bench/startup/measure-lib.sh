# shellcheck shell=bash
# Functions of measure.sh: the runs it makes and the table it prints.
# Results are lines "KEY VALUE" in a file, so the windowed part can run in another process.

# The script that plays through a level: splash, menus, level 1, objective, three seconds of walking.
# The waits are a player's pace on a quiet machine; on a loaded one a screen may come up later,
# so each tap also waits for its button (at most a minute) instead of stopping the run.
LEVEL_SCRIPT='wait 5.2
until scene Menus 60
tap PlayBtn
wait 1.2
until active Level1 60
wait 1
tapif CrossPromoInterstitialClose
wait 0.5
tap Level1
wait 4.5
until scene Gameplay 60
wait 5
until active ObjectiveOkBtn 60
tapif CrossPromoInterstitialClose
wait 0.5
tap ObjectiveOkBtn
stick 0 1
wait 3
check active MainUI
quit
'

now_ns() { date +%s%N; }

# A sound device that plays into nothing at the device's pace: the game then makes and plays
# its music as for a player with speakers (without a device it makes small stand-ins). The
# bare window opens no sound, so it is the same for it.
sound_into_nothing() {
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
}

# median NUMBER...: the middle value (the lower middle for an even count).
median() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# run_game WORK NAME OPTION... : runs the game once on a fresh data folder with the script
# WORK/NAME.script; prints the wall time in milliseconds. Fails with the game's errors.
run_game() {
  local work=$1 name=$2
  shift 2
  rm -rf "$work/data-$name"
  local start end status=0
  start=$(now_ns)
  "$@" --quiet --data-dir "$work/data-$name" >"$work/$name.out" 2>"$work/$name.err" || status=$?
  end=$(now_ns)
  if [ "$status" -ne 0 ]; then
    echo "measure.sh: $name: the game exited with status $status:" >&2
    cat "$work/$name.err" >&2
    return 1
  fi
  echo $(((end - start) / 1000000))
}

# peak_of WORK NAME COMMAND... : maximum resident set size, kilobytes, of one run of COMMAND.
peak_of() {
  local work=$1 name=$2
  shift 2
  if ! /usr/bin/time -v -o "$work/$name.time" "$@" >"$work/$name.out" 2>"$work/$name.err"; then
    echo "measure.sh: $name: $1 failed:" >&2
    cat "$work/$name.err" >&2
    return 1
  fi
  awk -F': *' '/Maximum resident set size/ { print $2 }' "$work/$name.time"
}

# peak_kb WORK NAME OPTION... : the same for one run of the game on a fresh data folder.
peak_kb() {
  local work=$1 name=$2
  shift 2
  rm -rf "$work/data-$name"
  peak_of "$work" "$name" "$@" --quiet --data-dir "$work/data-$name"
}

# measure_bare RESULTS WORK BARE [RENDER_OPTION]: appends the bare window's peak memory and the GL
# renderers of it and of the game's windowed level run to RESULTS. With --offscreen it renders
# through SDL's off-screen driver, as the game does.
measure_bare() {
  local results=$1 work=$2 bare=$3 render=$4 peak renderer game_renderer
  if [ "$render" = "--offscreen" ]; then
    peak=$(SDL_VIDEODRIVER=offscreen peak_of "$work" bare "$bare") || return 1
  else
    peak=$(peak_of "$work" bare "$bare") || return 1
  fi
  renderer=$(head -n 1 "$work/bare.out")
  # The game's log line "Display: DRIVER / GL_RENDERER, WxH".
  game_renderer=$(cat "$work/data-windowed-level"/*.log 2>/dev/null | sed -n 's|.*Display: [^/]*/ \(.*\), [0-9]*x[0-9]*$|\1|p' | head -n 1)
  {
    echo "windowed.bare_kb $peak"
    echo "windowed.bare_renderer ${renderer// /_}"
    [ -n "$game_renderer" ] && echo "windowed.game_renderer ${game_renderer// /_}"
  } >>"$results"
}

# measure_mode MODE RESULTS RUNS GAME BASE WORK [RENDER_OPTION]: appends MODE's figures to RESULTS.
measure_mode() {
  local mode=$1 results=$2 runs=$3 game=$4 base=$5 work=$6 render=$7
  local net=(--publisher-base "$base" --probe "${base}probe")
  local opts=()
  [ -n "$render" ] && opts+=("$render")
  # Test ads: consent accepted, each full-screen ad closing itself, as the game's headless runs have them.
  local mediation=$work/mediation.json
  printf '{"consent": "accept", "autoCloseSeconds": 0.5, "loadDelaySeconds": 0.5}\n' >"$mediation"
  export SM_MEDIATION_SETTINGS=$mediation
  printf 'frames 1\nquit\n' >"$work/first-frame.script"
  printf '%s' "$LEVEL_SCRIPT" >"$work/level.script"

  local first=() baseline=() t
  for _ in $(seq "$runs"); do
    t=$(run_game "$work" "$mode-version" "$game" --version) || return 1
    baseline+=("$t")
    t=$(run_game "$work" "$mode-first" "$game" "${opts[@]}" "${net[@]}" --script "$work/first-frame.script") || return 1
    first+=("$t")
  done
  {
    echo "$mode.first_ms $(median "${first[@]}")"
    echo "$mode.version_ms $(median "${baseline[@]}")"
  } >>"$results"
  local peak first_peak version_peak
  peak=$(peak_kb "$work" "$mode-level" "$game" "${opts[@]}" "${net[@]}" --script "$work/level.script") || return 1
  # What the process holds before any level: libraries, the GL driver, the splash.
  first_peak=$(peak_kb "$work" "$mode-first" "$game" "${opts[@]}" "${net[@]}" --script "$work/first-frame.script") ||
    return 1
  version_peak=$(peak_kb "$work" "$mode-version" "$game" --version) || return 1
  {
    echo "$mode.peak_kb $peak"
    echo "$mode.first_kb $first_peak"
    echo "$mode.version_kb $version_peak"
  } >>"$results"
}

# print_table RESULTS RUNS WINDOWED_LABEL VERSION
print_table() {
  local results=$1 runs=$2 windowed=$3 version=$4
  awk -v runs="$runs" -v windowed="$windowed" -v version="$version" '
    { v[$1] = $2 }
    # row(label, key of the figure, key of its baseline, divisor to the unit, unit, target or "")
    function row(label, key, baseKey, divisor, unit, target,   value, baseline, ratio, limit, verdict) {
      limit = target == "" ? "-" : "< " target
      if (!(key in v)) {
        printf "%-50s %13s %9s %13s %6s  %s\n", label, "-", limit, "-", "-", "not measured"
        return
      }
      value = v[key] / divisor
      baseline = v[baseKey] / divisor
      ratio = baseline > 0 ? sprintf("%.1f", value / baseline) : "-"
      verdict = target == "" ? "" : value < target + 0 ? "within" : "OVER"
      printf "%-50s %9.1f %-3s %9s %9.1f %-3s %6s  %s\n", label, value, unit, limit, baseline, unit, ratio, verdict
    }
    END {
      printf "%s: launch to first frame is the median of %d runs; peak memory is one run through a level\n\n", version, runs
      printf "%-50s %13s %9s %13s %6s  %s\n", "measure", "figure", "target", "baseline", "ratio", "verdict"
      row("headless: launch to first frame", "headless.first_ms", "headless.version_ms", 1, "ms", 100)
      row("headless: peak memory through a level", "headless.peak_kb", "headless.version_kb", 1024, "MB", 60)
      row("headless: peak memory at the first frame", "headless.first_kb", "headless.version_kb", 1024, "MB", "")
      row(windowed ": launch to first frame", "windowed.first_ms", "windowed.version_ms", 1, "ms", 500)
      row(windowed ": peak memory through a level", "windowed.peak_kb", "windowed.version_kb", 1024, "MB", 150)
      row(windowed ": peak memory at the first frame", "windowed.first_kb", "windowed.version_kb", 1024, "MB", "")
      row(windowed ": bare SDL window with GL context", "windowed.bare_kb", "windowed.version_kb", 1024, "MB", "")
      if (("windowed.peak_kb" in v) && ("windowed.bare_kb" in v)) v["windowed.above_kb"] = v["windowed.peak_kb"] - v["windowed.bare_kb"]
      row(windowed ": peak memory above the bare window", "windowed.above_kb", "windowed.bare_kb", 1024, "MB", 50)
      printf "\nbaseline: the same executable with --version (the process starts, the game does not),\n"
      printf "for the last row the bare window; launch to first frame is process start to exit,\n"
      printf "quitting after the first frame included.\n"
      if ("windowed.bare_renderer" in v) {
        r = v["windowed.bare_renderer"]; gsub("_", " ", r)
        g = ("windowed.game_renderer" in v) ? v["windowed.game_renderer"] : "not found in its log"; gsub("_", " ", g)
        printf "GL renderer of the bare window: %s; of the game: %s\n", r, g
      }
    }' "$results"
}
