#!/usr/bin/env bash
# Plays offline games in a real window under Xvfb, as a person would: one with the mouse alone and one
# with the keyboard alone, from the title to the result panel and back to the title. It drives the
# window with xdotool, follows the client's --trace lines (scene loads, screen changes) and keeps
# screenshots (import -window root) for a person to look at.
#
#   tools/play_check.sh [--display :99] [--bin build/release/bin/ruvo] [--out build/play_check] [mouse|keyboard|both]
#
# Exit 0 when every game reached its result panel and the table went back to the title.
set -euo pipefail
cd "$(dirname "$0")/.."

display=":99"
bin="build/release/bin/ruvo"
out="build/play_check"
mode="both"
limit=900  # seconds a game may take
while [ $# -gt 0 ]; do
  case "$1" in
    --display) display="$2"; shift 2 ;;
    --bin) bin="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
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
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

if [ -e "/tmp/.X${display#:}-lock" ]; then
  echo "play_check: display $display is taken; pick another with --display" >&2
  exit 2
fi
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

shot() { import -window root "$out/$1.png"; echo "  screenshot $out/$1.png"; }
seen() { grep -q "^$1\$" "$trace" 2>/dev/null; }
count() { grep -c "^$1\$" "$trace" 2>/dev/null || true; }
# Waits until the trace holds `line` at least `n` times.
wait_for() {
  local line="$1" n="${2:-1}" seconds="${3:-30}" waited=0
  while [ "$(count "$line")" -lt "$n" ]; do
    sleep 0.25
    waited=$((waited + 1))
    if [ $waited -gt $((seconds * 4)) ]; then echo "play_check: no \"$line\" after ${seconds}s" >&2; return 1; fi
  done
}
click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-0.15}"; }
key() { xdotool key --delay 40 "$@"; }

start_client() {
  local name="$1"
  # A fresh player each time: preferences and data under a throwaway home.
  local home="$out/home_$name"
  rm -rf "$home"
  mkdir -p "$home"
  trace="$out/trace_$name.txt"
  : >"$trace"
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    "$bin" --trace --size 1280x720 >"$trace" 2>"$out/stderr_$name.txt" &
  game_pid=$!
  wait_for "scene MacTitleScene" 1 20 || return 1
  sleep 1.5  # the title's entry
  xdotool search --sync --onlyvisible --name Ruvo windowactivate --sync >/dev/null 2>&1 || true
}

stop_client() {
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
}

# One turn's worth of mouse actions at 1280x720: shout when the button is up, try every card of the
# hand, pick red if a wild asked for a colour, draw, try the hand again, pass.
mouse_turn() {
  click 1150 530 0.1
  for x in 390 430 470 510 550 590 630 670 710 750 790 830 870 910 950 990; do click "$x" 640 0.08; done
  click 650 275 0.3
  click 500 335 0.6
  for x in 390 470 550 630 710 790 870 950; do click "$x" 640 0.08; done
  click 650 275 0.2
  click 1150 660 0.3
}

# The same with keys: U shouts, arrows walk the hand, Enter plays, 1 picks red, D draws, P passes.
keyboard_turn() {
  key u
  key Left Left Left Left Left Left Left Left Left Left
  for _ in $(seq 10); do key Return 1 Right; done
  key d
  sleep 0.4
  key Left Left Left Left Left Left Left Left Left Left
  for _ in $(seq 10); do key Return 1 Right; done
  key p
}

play_until_result() {
  local name="$1" turn="$2" started elapsed shots=0
  started=$(date +%s)
  while ! seen "screen GameOverScreen"; do
    "$turn"
    elapsed=$(( $(date +%s) - started ))
    if [ $((elapsed / 20)) -gt $shots ]; then shots=$((shots + 1)); shot "${name}_table_$shots"; fi
    if [ "$elapsed" -gt "$limit" ]; then echo "play_check: $name game did not end within ${limit}s" >&2; return 1; fi
    kill -0 "$game_pid" 2>/dev/null || { echo "play_check: the client died" >&2; return 1; }
  done
  sleep 1.2
  shot "${name}_result"
  echo "  $name: the result panel came after $(( $(date +%s) - started ))s"
}

run_mouse() {
  echo "== mouse: title -> Offline -> 2 players -> Continue, play, result, pause -> Quit -> title"
  start_client mouse || return 1
  shot mouse_title
  click 640 330 1.0            # Offline
  shot mouse_player_count
  click 426 346 0.3            # 2 players
  click 640 532 0.3            # Continue
  wait_for "scene GameScene" 1 20 || return 1
  sleep 3
  shot mouse_table_start
  play_until_result mouse mouse_turn || return 1
  # The next game starts when the result's countdown ends; then leave through the pause screen.
  wait_for "screen GameplayScreen" $(( $(count "screen GameplayScreen") + 1 )) 30 || return 1
  sleep 2
  click 46 46 1.2              # pause
  shot mouse_pause
  click 640 "$pause_quit_y" 1.0 # Quit on the pause screen
  shot mouse_quit_dialog
  click "$dialog_yes_x" "$dialog_yes_y" 0.5
  wait_for "scene MacTitleScene" 2 20 || return 1
  sleep 1.5
  shot mouse_back_on_title
  stop_client
}

run_keyboard() {
  echo "== keyboard: title -> Down Enter -> 2 -> Enter, play, result, Escape -> Enter -> title"
  start_client keyboard || return 1
  key Down
  sleep 0.3
  shot keyboard_title_focus
  key Return
  sleep 1.0
  key 2
  sleep 0.3
  shot keyboard_player_count
  key Return
  wait_for "scene GameScene" 1 20 || return 1
  sleep 3
  shot keyboard_table_start
  play_until_result keyboard keyboard_turn || return 1
  key Escape                   # on the result: the quit dialog
  sleep 1.0
  shot keyboard_quit_dialog
  key Return                   # Enter confirms
  wait_for "scene MacTitleScene" 2 20 || return 1
  sleep 1.5
  shot keyboard_back_on_title
  stop_client
}

# Where the pause screen's Quit and the dialog's confirming button are at 1280x720.
pause_quit_y=${PAUSE_QUIT_Y:-620}
dialog_yes_x=${DIALOG_YES_X:-520}
dialog_yes_y=${DIALOG_YES_Y:-493}

status=0
case "$mode" in
  mouse) run_mouse || status=1 ;;
  keyboard) run_keyboard || status=1 ;;
  both) run_mouse || status=1; run_keyboard || status=1 ;;
esac
[ $status -eq 0 ] && echo "play_check: every game reached its result and returned to the title" \
                 || echo "play_check: FAILED (screenshots and traces in $out)"
exit $status
