#!/usr/bin/env bash
# Plays offline games in a real window under Xvfb, as a person would: with the mouse alone and with the
# keyboard alone, 2, 3 and 4 seats, from the title to the result and back to the title, every round
# twice in one run of the client, at each window size. It drives the window with xdotool and follows
# the client's --trace lines: scene loads, screen changes ("screen MainMenuScreen" proves the title is
# up, not only loaded) and the places of the controls a click reaches, so the mouse clicks controls by
# name at any size. Screenshots (import -window root) are kept for a person to look at.
#
#   tools/play_check.sh [--display :99] [--bin build/release/bin/ruvo] [--out build/play_check]
#                       [--sizes "1280x720 720x1280"] [--seats "2 3 4"] [--rounds 2]
#                       [--time-scale 2] [--limit 600] [mouse|keyboard|both]
#
# Exit 0 when every game reached its result and every return landed on a title that answered.
set -euo pipefail
cd "$(dirname "$0")/.."

display=":99"
bin="build/release/bin/ruvo"
out="build/play_check"
mode="both"
sizes="1280x720 720x1280"
seat_counts="2 3 4"
rounds=2
time_scale=2
limit=600  # seconds a game may take
while [ $# -gt 0 ]; do
  case "$1" in
    --display) display="$2"; shift 2 ;;
    --bin) bin="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --sizes) sizes="$2"; shift 2 ;;
    --seats) seat_counts="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --time-scale) time_scale="$2"; shift 2 ;;
    --limit) limit="$2"; shift 2 ;;
    mouse|keyboard|both) mode="$1"; shift ;;
    *) echo "play_check: unknown argument $1" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "play_check: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 2; }
done
[ -x "$bin" ] || { echo "play_check: no client at $bin (build it first)" >&2; exit 2; }
mkdir -p "$out"

xvfb_pid=""
game_pid=""
wid=""
trace=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

start_xvfb() {
  if [ -e "/tmp/.X${display#:}-lock" ]; then
    echo "play_check: display $display is taken; pick another with --display" >&2
    return 2
  fi
  Xvfb "$display" -screen 0 "${1}x24" -nolisten tcp >"$out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY="$display"
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "play_check: Xvfb did not start on $display" >&2
  return 2
}
stop_xvfb() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

shot() { import -window root "$out/$1.png"; echo "  screenshot $out/$1.png"; }
seen() { grep -q "^$1\$" "$trace" 2>/dev/null; }
count() { grep -c "^$1\$" "$trace" 2>/dev/null || true; }
# Waits until the trace holds `line` at least `n` times.
wait_for() {
  local line="$1" n="${2:-1}" seconds="${3:-30}" waited=0
  while [ "$(count "$line")" -lt "$n" ]; do
    sleep 0.25
    waited=$((waited + 1))
    if [ $waited -gt $((seconds * 4)) ]; then echo "play_check: no \"$line\" (${n}x) after ${seconds}s" >&2; return 1; fi
  done
}
# The controls of the last complete layout block, one "at PATH X Y" line each.
layout() {
  awk '/^layout$/ { b = ""; inb = 1; next }
       /^end$/ { if (inb) last = b; inb = 0; next }
       inb && /^at / { b = b $0 "\n" }
       END { printf "%s", last }' "$trace"
}
# "X Y" of the first control whose path matches the extended regular expression, or nothing.
where() { layout | awk -v re="$1" '$2 ~ re { print $3, $4; exit }'; }
# Waits until a control matching the expression can be clicked.
wait_control() {
  local re="$1" seconds="${2:-20}" waited=0
  while [ -z "$(where "$re")" ]; do
    sleep 0.25
    waited=$((waited + 1))
    if [ $waited -gt $((seconds * 4)) ]; then echo "play_check: no control $re after ${seconds}s" >&2; return 1; fi
  done
}
# Clicks the control matching the expression; false when there is none.
click() {
  local at
  at=$(where "$1")
  [ -n "$at" ] || return 1
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $at click 1
  sleep "${2:-0.15}"
}
key() { xdotool key --window "$wid" --delay 40 "$@"; }
# The result has come since the game started (its countdown is short: the turn stops at once).
results_before=0
over() { [ "$(count "screen GameOverScreen")" -gt "$results_before" ]; }

start_client() {
  local name="$1" size="$2"
  # A fresh player each time: preferences and data under a throwaway home.
  local home="$out/home_$name"
  rm -rf "$home"
  mkdir -p "$home"
  trace="$out/trace_$name.txt"
  : >"$trace"
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    "$bin" --trace --size "$size" --time-scale "$time_scale" >"$trace" 2>"$out/stderr_$name.txt" &
  game_pid=$!
  wait_for "scene MacTitleScene" 1 20 || return 1
  wait_for "screen MainMenuScreen" 1 20 || return 1
  wid=$(xdotool search --sync --onlyvisible --name Ruvo | head -1)
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  sleep 0.5
}

stop_client() {
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
}

# One turn's worth of mouse actions: shout when offered, pick red when a wild asked for a colour, try
# every card of the hand, draw, try the hand again, pass.
mouse_turn() {
  click '/RuvoBtn$' 0.1 || true
  click '/ColorSelector/Red$' 0.3 || true
  local cards
  cards=$(layout | awk '$2 ~ /\/PlayerCards\/[^/]+$/ { print $3, $4 }')
  while read -r x y; do
    over && return 0
    [ -n "$x" ] && xdotool mousemove --window "$wid" "$x" "$y" click 1 && sleep 0.08
  done <<<"$cards"
  click '/ColorSelector/Red$' 0.3 || true
  over && return 0
  click '/Deck/DeckStack$' 0.6 || true
  cards=$(layout | awk '$2 ~ /\/PlayerCards\/[^/]+$/ { print $3, $4 }')
  while read -r x y; do
    over && return 0
    [ -n "$x" ] && xdotool mousemove --window "$wid" "$x" "$y" click 1 && sleep 0.08
  done <<<"$cards"
  click '/ColorSelector/Red$' 0.2 || true
  click '/EndTurnBtn$' 0.3 || true
}

# The same with keys: U shouts, arrows walk the hand, Enter plays, 1 picks red, D draws, P passes.
keyboard_turn() {
  key u
  key Left Left Left Left Left Left Left Left Left Left
  for _ in $(seq 10); do over && return 0; key Return 1 Right; done
  key d
  sleep 0.4
  key Left Left Left Left Left Left Left Left Left Left
  for _ in $(seq 10); do over && return 0; key Return 1 Right; done
  key p
}

play_until_result() {
  local name="$1" turn="$2" started elapsed shots=0
  results_before=$(count "screen GameOverScreen")
  started=$(date +%s)
  while ! over; do
    "$turn"
    elapsed=$(( $(date +%s) - started ))
    if [ $((elapsed / 30)) -gt $shots ]; then shots=$((shots + 1)); shot "${name}_table_$shots"; fi
    if [ "$elapsed" -gt "$limit" ]; then echo "play_check: $name game did not end within ${limit}s" >&2; return 1; fi
    kill -0 "$game_pid" 2>/dev/null || { echo "play_check: the client died" >&2; return 1; }
  done
  sleep 0.5
  shot "${name}_result"
  echo "  $name: the result came after $(( $(date +%s) - started ))s"
}

# From the title (up and answering) through one game to the result and back to a title that answers.
mouse_game() {
  local name="$1" seats="$2" titles screens tables
  tables=$(count "scene GameScene")
  titles=$(count "scene MacTitleScene")
  screens=$(count "screen MainMenuScreen")
  wait_control '/PlayOfflineButton$' 10 || return 1
  click '/PlayOfflineButton$' 0.3
  wait_control "PlayerCountWindow/StartButton$" 5 || { echo "play_check: the title did not answer" >&2; return 1; }
  click "PlayerCountWindow/Choices/Players$seats\$" 0.3
  shot "${name}_player_count"
  click 'PlayerCountWindow/StartButton$' 0.3
  wait_for "scene GameScene" $((tables + 1)) 20 || return 1
  sleep 2
  shot "${name}_table_start"
  play_until_result "$name" mouse_turn || return 1
  wait_control 'GameOverScreen/.*/QuitButton$' 10 || { echo "play_check: no way off the result by mouse" >&2; return 1; }
  click 'GameOverScreen/.*/QuitButton$' 1.0
  shot "${name}_quit_dialog"
  click 'DialogPanel/YesButton$' 0.3 || { echo "play_check: no quit dialog" >&2; return 1; }
  wait_for "scene MacTitleScene" $((titles + 1)) 20 || return 1
  wait_for "screen MainMenuScreen" $((screens + 1)) 20 || return 1
  sleep 1.5
  shot "${name}_back_on_title"
}

keyboard_game() {
  local name="$1" seats="$2" titles screens tables
  tables=$(count "scene GameScene")
  titles=$(count "scene MacTitleScene")
  screens=$(count "screen MainMenuScreen")
  key Down
  sleep 0.3
  key Return
  wait_control "PlayerCountWindow/StartButton$" 5 || { echo "play_check: the title did not answer" >&2; return 1; }
  key "$seats"
  sleep 0.3
  shot "${name}_player_count"
  key Return
  wait_for "scene GameScene" $((tables + 1)) 20 || return 1
  sleep 2
  shot "${name}_table_start"
  play_until_result "$name" keyboard_turn || return 1
  key Escape                   # on the result: the quit dialog
  sleep 1.0
  shot "${name}_quit_dialog"
  key Right Return             # to Quit, confirm
  wait_for "scene MacTitleScene" $((titles + 1)) 20 || return 1
  wait_for "screen MainMenuScreen" $((screens + 1)) 20 || return 1
  sleep 1.5
  shot "${name}_back_on_title"
}

run() {
  local how="$1" size="$2" tag
  tag="${size}_${how}"
  echo "== $how at $size: $rounds rounds of ${seat_counts// /, } seats, each from the title to the result and back"
  start_client "$tag" "$size" || return 1
  shot "${tag}_title"
  for round in $(seq "$rounds"); do
    for seats in $seat_counts; do
      "${how}_game" "${tag}_r${round}_${seats}p" "$seats" || { stop_client; return 1; }
    done
  done
  stop_client
}

status=0
for size in $sizes; do
  start_xvfb "$size" || exit 2
  case "$mode" in
    mouse) run mouse "$size" || status=1 ;;
    keyboard) run keyboard "$size" || status=1 ;;
    both) run mouse "$size" || status=1; run keyboard "$size" || status=1 ;;
  esac
  stop_xvfb
done
[ $status -eq 0 ] && echo "play_check: every game reached its result and returned to a title that answered" \
                 || echo "play_check: FAILED (screenshots and traces in $out)"
exit $status
