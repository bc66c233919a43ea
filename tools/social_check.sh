#!/usr/bin/env bash
# Two new players on skin 0, as they would try it: two ruvo windows side by side under Xvfb and a
# ruvo-server on 127.0.0.1. Both register (language, avatar, name); A sends B a friend request by B's
# player ID, B accepts it; A challenges B from the friends window, both land at the same private table,
# play to the result, go back to the menu and look at the leaderboard. Clicks go by control name (the
# clients' --trace layout blocks), keys play the cards; screenshots of the whole screen are kept.
#
#   tools/social_check.sh [--display :96] [--bin build/release/bin] [--out build/social_check]
#
# Exit 0 when every step was reached.
set -euo pipefail
cd "$(dirname "$0")/.."

display=":96"
bindir="build/release/bin"
out="build/social_check"
limit=1500
while [ $# -gt 0 ]; do
  case "$1" in
    --display) display="$2"; shift 2 ;;
    --bin) bindir="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --limit) limit="$2"; shift 2 ;;
    *) echo "social_check: unknown argument $1" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "social_check: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 2; }
done
[ -x "$bindir/ruvo" ] && [ -x "$bindir/ruvo-server" ] || { echo "social_check: no ruvo and ruvo-server in $bindir" >&2; exit 2; }
rm -rf "$out"
mkdir -p "$out"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

if [ -e "/tmp/.X${display#:}-lock" ]; then echo "social_check: display $display is taken" >&2; exit 2; fi
Xvfb "$display" -screen 0 2560x720x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

"$bindir/ruvo-server" --port 0 --port-file "$out/port" --data "$out/server_data" >"$out/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$out/port" ] && break; sleep 0.1; done
server="127.0.0.1:$(cat "$out/port")"
echo "services at $server"

# shellcheck source=tools/window_check_lib.sh
. tools/window_check_lib.sh  # the script runs from the repository root

start_client() {  # name, x offset
  local name="$1" home="$out/home_$1"
  mkdir -p "$home"
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    "$bindir/ruvo" --skin 0 --trace --size 1280x720 --server "$server" >"$out/trace_$name.txt" 2>"$out/stderr_$name.txt" &
  pid[$name]=$!
  pids+=($!)
  wait_for "$name" "^scene IntroScene" 1 20 || return 1
  local w=""
  for _ in $(seq 50); do w=$(xdotool search --pid "${pid[$name]}" 2>/dev/null | tail -1) && [ -n "$w" ] && break; sleep 0.1; done
  win[$name]=$w
  xdotool windowmove "$w" "$2" 0
  sleep 0.5
}

register() {  # client, name
  wait_for "$1" "^screen LoginScreen" 1 20 || return 1
  tap "$1" '/LanguageButtons/English$' 1.6
  tap "$1" '/GuestLoginWindow/AvatarScrollView/Content/Avatar1$'
  tap "$1" '/GuestLoginWindow/NameField$'
  typed "$1" "$2"
  tap "$1" '/GuestLoginWindow/SubmitButton$'
  wait_for "$1" "^player " 1 30 || return 1
  wait_for "$1" "^screen MainMenuScreen" 1 20 || return 1
  # A new player's daily reward window opens by itself; this check is about friends, so it is closed.
  # A tap while it still slides in is dropped: it is tapped once its entry is over.
  if wait_control "$1" '/DailyRewardsWindow/CloseButton$' 10 2>/dev/null; then
    sleep 1.5
    tap "$1" '/DailyRewardsWindow/CloseButton$' 1.5
  fi
  sleep 1.5
}

# One turn's worth of keys: U shouts, arrows walk the hand, Enter plays, 1 picks red, D draws, P passes.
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
play_to_result() {
  local started shots=0 elapsed
  started=$(date +%s)
  while [ "$(count a '^screen GameOverScreen')" -lt 1 ] || [ "$(count b '^screen GameOverScreen')" -lt 1 ]; do
    turn_keys a
    turn_keys b
    elapsed=$(( $(date +%s) - started ))
    if [ $((elapsed / 25)) -gt $shots ]; then shots=$((shots + 1)); shot "table_$shots"; fi
    [ "$elapsed" -gt "$limit" ] && { echo "social_check: no result within ${limit}s" >&2; return 1; }
    kill -0 "${pid[a]}" 2>/dev/null && kill -0 "${pid[b]}" 2>/dev/null || { echo "social_check: a client died" >&2; return 1; }
  done
  sleep 0.5
  shot result
  echo "  both clients reached the result after $(( $(date +%s) - started ))s"
}

run() {
  start_client a 0
  start_client b 1280
  shot languages
  register a Anna
  register b Bruno
  shot menus
  local bid
  bid=$(grep "^player " "$out/trace_b.txt" | head -1 | awk '{print $2}')
  echo "  B is player $bid; coins at the start: A $(grep '^player ' "$out/trace_a.txt" | head -1 | awk '{print $4}'), B $(grep '^player ' "$out/trace_b.txt" | head -1 | awk '{print $4}')"

  echo "== A sends B a friend request by B's player ID; B accepts"
  tap a '/Social/AddFriendButton$' 1.0
  shot add_friend_window
  tap a '/AddFriendWindow/PlayerIdField$'
  typed a "$bid"
  tap a '/AddFriendWindow/SendButton$' 1.0
  wait_for a "^notice .*Bruno" 1 10 || return 1
  wait_control b '/FriendRequestNotification/Panel/AcceptButton$' 15 || return 1
  sleep 1.0  # the panel slides in for 0.5 s; a tap on a moving button misses
  tap b '/FriendRequestNotification/Panel/AcceptButton$' 0.3
  shot friend_request
  sleep 0.3
  wait_for a "^notice Bruno accepted" 1 15 || return 1
  tap a '/AddFriendWindow/CloseButton$' 0.8

  echo "== A challenges B from the friends window; both sit at the same private table"
  tap a '/Social/FriendsButton$' 1.0
  wait_control a '/FriendsList/Content/Row0/ChallengeButton$' 15 || return 1
  sleep 1.0
  shot friends_window
  tap a '/FriendsList/Content/Row0/ChallengeButton$' 1.0
  tap a '/BetSelectionWindow/Players/Option2$' 0.3
  shot challenge_bet_window
  tap a '/BetSelectionWindow/PlayButton$' 0.5
  wait_for a "^scene GameScene" 1 20 || return 1
  wait_control b '/GameRequestNotification/Panel/AcceptButton$' 30 || return 1
  sleep 1.0  # the panel slides in for 0.5 s; a tap on a moving button misses
  tap b '/GameRequestNotification/Panel/AcceptButton$' 0.3
  shot invitation
  wait_for b "^scene GameScene" 1 20 || return 1
  wait_for a "^notice Bruno is joining" 1 20 || return 1
  sleep 5
  shot tables
  play_to_result || return 1

  echo "== back to the menus: the coins and the leaderboard changed"
  for c in a b; do
    tap "$c" '/GameOverScreen/GameOverPanel/QuitButton$' 1.0 10
    tap "$c" '/DialogPanel/YesButton$' 0.5 10
  done
  wait_for a "^scene IntroScene" 2 30 || return 1
  wait_for b "^scene IntroScene" 2 30 || return 1
  sleep 2.5
  shot menus_after
  # The break between games brings the house ad, closed once it has run; then the daily reward window,
  # which opens again on every return to the menu until it is claimed.
  for c in a b; do
    if wait_control "$c" '/HouseAdClose$' 30 2>/dev/null; then tap "$c" '/HouseAdClose$' 1.5; fi
    if wait_control "$c" '/DailyRewardsWindow/CloseButton$' 5 2>/dev/null; then
      sleep 1.5
      tap "$c" '/DailyRewardsWindow/CloseButton$' 1.5
    fi
  done
  tap a '/Social/LeaderboardButton$' 1.0 || return 1
  tap b '/Social/LeaderboardButton$' 1.0 || return 1
  sleep 2
  shot leaderboards
}

if run; then
  echo "social_check: done (screenshots in $out)"
else
  echo "social_check: FAILED (screenshots and traces in $out)"
  exit 1
fi
