#!/usr/bin/env bash
# Two players on one machine, as new users would try it: two ruvo windows side by side under Xvfb, a
# ruvo-server on 127.0.0.1. Part one: both choose Online with 2 players and play each other to the
# result. Part two: one creates a private room, the other types its code and joins, and they chat.
# The windows are driven with xdotool (mouse for the menus, the keyboard for the cards), the clients'
# --trace lines say where they are, and screenshots of the whole screen (both windows) are kept.
#
#   tools/online_check.sh [--display :97] [--bin build/release/bin] [--out build/online_check] [random|private|both]
#
# Exit 0 when both parts reached their goal.
set -euo pipefail
cd "$(dirname "$0")/.."

display=":97"
bindir="build/release/bin"
out="build/online_check"
mode="both"
limit=1500
while [ $# -gt 0 ]; do
  case "$1" in
    --display) display="$2"; shift 2 ;;
    --bin) bindir="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --limit) limit="$2"; shift 2 ;;
    random|private|both) mode="$1"; shift ;;
    *) echo "online_check: unknown argument $1" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "online_check: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 2; }
done
[ -x "$bindir/ruvo" ] && [ -x "$bindir/ruvo-server" ] || { echo "online_check: no ruvo and ruvo-server in $bindir" >&2; exit 2; }
rm -rf "$out"
mkdir -p "$out"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

if [ -e "/tmp/.X${display#:}-lock" ]; then echo "online_check: display $display is taken" >&2; exit 2; fi
Xvfb "$display" -screen 0 2560x720x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

"$bindir/ruvo-server" --port 0 --port-file "$out/port" --data "$out/server_data" >"$out/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$out/port" ] && break; sleep 0.1; done
server="127.0.0.1:$(cat "$out/port")"
echo "services at $server"

shot() { import -window root "$out/$1.png"; echo "  screenshot $out/$1.png"; }
count() { local n; n=$(grep -c -- "$2" "$out/trace_$1.txt" 2>/dev/null) || true; echo "${n:-0}"; }
wait_for() {  # client, pattern, times, seconds
  local waited=0
  while [ "$(count "$1" "$2")" -lt "${3:-1}" ]; do
    sleep 0.25
    waited=$((waited + 1))
    if [ $waited -gt $((${4:-30} * 4)) ]; then echo "online_check: $1 saw no \"$2\" after ${4:-30}s" >&2; return 1; fi
  done
}
declare -A offset win pid
click() { xdotool mousemove $(( ${offset[$1]} + $2 )) "$3" click 1; sleep "${4:-0.3}"; }
keys() { local c="$1"; shift; xdotool windowfocus --sync "${win[$c]}" 2>/dev/null || click "$c" 640 200 0.1; xdotool key --delay 40 "$@"; }

start_client() {  # name, x offset
  local name="$1" home="$out/home_$1"
  mkdir -p "$home"
  offset[$name]=$2
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    "$bindir/ruvo" --trace --size 1280x720 --server "$server" >"$out/trace_$name.txt" 2>"$out/stderr_$name.txt" &
  pid[$name]=$!
  pids+=($!)
  wait_for "$name" "^scene MacTitleScene" 1 20 || return 1
  local w=""
  for _ in $(seq 50); do w=$(xdotool search --pid "${pid[$name]}" 2>/dev/null | tail -1) && [ -n "$w" ] && break; sleep 0.1; done
  win[$name]=$w
  xdotool windowmove "$w" "$2" 0
  sleep 1.5
}

# One turn's worth of keys: U shouts, arrows walk the hand, Enter plays, 1 picks red, D draws, P passes.
# Keys outside the player's own turn do nothing.
# A client that reached the result gets no more keys: its countdown to the next game is short, and the
# keys of a whole turn take seconds, so each group of keys looks first.
at_result() { [ "$(count "$1" '^screen GameOverScreen')" -ge 1 ]; }
turn_keys() {
  at_result "$1" && return 0
  keys "$1" u Left Left Left Left Left Left Left Left Left Left
  for _ in $(seq 10); do at_result "$1" && return 0; keys "$1" Return 1 Right; done
  keys "$1" d
  sleep 0.4
  keys "$1" Left Left Left Left Left Left Left Left Left Left
  for _ in $(seq 10); do at_result "$1" && return 0; keys "$1" Return 1 Right; done
  keys "$1" p
}

play_to_result() {  # prefix
  local started shots=0 elapsed
  started=$(date +%s)
  while [ "$(count a '^screen GameOverScreen')" -lt 1 ] || [ "$(count b '^screen GameOverScreen')" -lt 1 ]; do
    turn_keys a
    turn_keys b
    elapsed=$(( $(date +%s) - started ))
    if [ $((elapsed / 25)) -gt $shots ]; then shots=$((shots + 1)); shot "${1}_table_$shots"; fi
    [ "$elapsed" -gt "$limit" ] && { echo "online_check: no result within ${limit}s" >&2; return 1; }
    kill -0 "${pid[a]}" 2>/dev/null && kill -0 "${pid[b]}" 2>/dev/null || { echo "online_check: a client died" >&2; return 1; }
  done
  sleep 0.5
  shot "${1}_result"
  echo "  both clients reached the result after $(( $(date +%s) - started ))s"
}

run_random() {
  echo "== random: both choose Online, 2 players, Continue; they play each other to the result"
  start_client a 0
  start_client b 1280
  shot random_titles
  for c in a b; do click $c 640 403 1.0; done   # Online
  shot random_player_count
  for c in a b; do click $c 426 346 0.3; click $c 640 532 0.3; done  # 2 players, Continue
  wait_for a "^scene GameScene" 1 20 || return 1
  wait_for b "^scene GameScene" 1 20 || return 1
  sleep 4
  shot random_tables
  play_to_result random || return 1
  # The two copies agree: no client saw a table that differs from the host's.
  if grep -q "differs from the host" "$out/stderr_a.txt" "$out/stderr_b.txt"; then
    echo "online_check: the tables differed" >&2; return 1
  fi
  # Leave before the countdown starts the next game: both quit dialogs first, then both answers.
  for c in a b; do keys $c Escape; done
  sleep 0.8
  shot random_quit_dialogs
  # Enter alone answers a quitting dialog with Cancel; Left chooses its Quit first.
  for c in a b; do keys $c Left Return; done
  wait_for a "^scene MacTitleScene" 2 20 || return 1
  wait_for b "^scene MacTitleScene" 2 20 || return 1
  sleep 1.5
  shot random_back_on_titles
}

run_private() {
  echo "== private: A creates a room, B types its code and joins, they chat"
  [ -n "${pid[a]:-}" ] || start_client a 0
  [ -n "${pid[b]:-}" ] || start_client b 1280
  click a 640 477 1.2            # Play with Friends
  shot private_panel
  click a 491 500 1.2            # Create a room
  shot private_player_count
  click a 426 346 0.3            # 2 players
  click a 640 532 0.3            # Continue
  wait_for a "^dialog .*[0-9][0-9][0-9][0-9]" 1 30 || return 1
  local code
  code=$(grep "^dialog " "$out/trace_a.txt" | grep -o '[0-9][0-9][0-9][0-9]' | tail -1)
  echo "  room code $code"
  sleep 1
  shot private_room_code
  click a 760 493 0.8            # Join: wait for the friend
  click b 640 477 1.0            # Play with Friends
  click b 785 500 1.2            # Join a room
  shot private_code_panel
  click b 640 340 0.3            # the code field
  keys b "${code:0:1}" "${code:1:1}" "${code:2:1}" "${code:3:1}"
  sleep 0.3
  shot private_code_typed
  keys b Return
  wait_for b "^scene GameScene" 1 20 || return 1
  sleep 6
  shot private_tables
  # Chat: A writes through the private chat window; B sees the marker, opens the window and answers.
  click a 1192 126 1.0           # Chat
  shot private_chat_open
  click a 553 403 0.3            # the text field
  keys a h e l l o space f r o m space A Return
  sleep 1.5
  shot private_chat_sent
  click b 1192 126 1.0
  click b 553 403 0.3
  keys b h i space A comma space g o o d space l u c k exclam Return
  sleep 1.5
  shot private_chat_answer
  # Both lines went over the chat service's room channel, not the room's fallback.
  wait_for b "^chat via service from actor [0-9]*: hello from A$" 1 10 || return 1
  wait_for a "^chat via service from actor [0-9]*: hi A, good luck!$" 1 10 || return 1
}

status=0
case "$mode" in
  random) run_random || status=1 ;;
  private) run_private || status=1 ;;
  both) run_random || status=1; run_private || status=1 ;;
esac
[ $status -eq 0 ] && echo "online_check: done (screenshots in $out)" || echo "online_check: FAILED (screenshots and traces in $out)"
exit $status
