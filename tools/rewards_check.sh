#!/usr/bin/env bash
# What brings a player back, tried as a new player would on skin 0: one ruvo window under Xvfb and a
# ruvo-server on 127.0.0.1. Day one: register, the daily reward window opens by itself, claim day 1;
# the reward wheel: a spin paid by watching a house video (or with coins when none is ready) that the
# server draws; an offline table left through its quit dialog, and the house ad over the menu. Day two:
# the server and the game start again a day later (libfaketime shifts the wall clock of both), the
# launch's house ad, the daily reward of day 2 and the achievements panel.
#
#   tools/rewards_check.sh [--display :95] [--bin build/release/bin] [--out build/rewards_check]
#
# Exit 0 when every step was reached.
set -euo pipefail
cd "$(dirname "$0")/.."
display=":95"
bindir="build/release/bin"
out="build/rewards_check"
while [ $# -gt 0 ]; do
  case "$1" in
    --display) display="$2"; shift 2 ;;
    --bin) bindir="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "rewards_check: unknown argument $1" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "rewards_check: $tool is missing (apt-get install xvfb xdotool imagemagick faketime)" >&2; exit 2; }
done
[ -x "$bindir/ruvo" ] && [ -x "$bindir/ruvo-server" ] || { echo "rewards_check: no ruvo and ruvo-server in $bindir" >&2; exit 2; }
rm -rf "$out"
mkdir -p "$out"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

if [ -e "/tmp/.X${display#:}-lock" ]; then echo "rewards_check: display $display is taken" >&2; exit 2; fi
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# libfaketime preloaded (not its faketime wrapper, whose child outlives a kill of the wrapper), for the
# wall clock only: timers and frame pacing keep the real monotonic clock.
libfaketime=$(find /usr/lib -name libfaketime.so.1 2>/dev/null | head -1)
[ -n "$libfaketime" ] || { echo "rewards_check: libfaketime.so.1 is missing (apt-get install faketime)" >&2; exit 2; }
export FAKETIME_DONT_FAKE_MONOTONIC=1
start_server() {  # wall clock offset for faketime ("+0d", "+1d")
  rm -f "$out/port"
  LD_PRELOAD="$libfaketime" FAKETIME="$1" "$bindir/ruvo-server" --port 0 --port-file "$out/port" --data "$out/server_data" \
    >>"$out/server.log" 2>&1 &
  server_pid=$!
  pids+=($!)
  for _ in $(seq 100); do [ -s "$out/port" ] && break; sleep 0.1; done
  server="127.0.0.1:$(cat "$out/port")"
  echo "services at $server (wall clock $1)"
}

# shellcheck source=tools/window_check_lib.sh
. tools/window_check_lib.sh  # the script runs from the repository root

start_client() {  # name, wall clock offset
  local name="$1" home="$out/home"
  mkdir -p "$home"
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    LD_PRELOAD="$libfaketime" FAKETIME="$2" "$bindir/ruvo" --skin 0 --trace --size 1280x720 --server "$server" \
    >"$out/trace_$name.txt" 2>"$out/stderr_$name.txt" &
  pid[$name]=$!
  pids+=($!)
  wait_for "$name" "^scene IntroScene" 1 20 || return 1
  local w=""
  for _ in $(seq 50); do w=$(xdotool search --pid "${pid[$name]}" 2>/dev/null | tail -1) && [ -n "$w" ] && break; sleep 0.1; done
  [ -n "$w" ] || w=$(xdotool search --name . 2>/dev/null | tail -1)
  win[$name]=$w
  xdotool windowmove "$w" 0 0 2>/dev/null || true
  sleep 0.5
}
stop_client() { kill "${pid[$1]}" 2>/dev/null || true; wait "${pid[$1]}" 2>/dev/null || true; }

run() {
  start_server "+0d"
  start_client day1 "+0d"
  echo "== day one: register; the daily reward window opens by itself"
  wait_for day1 "^screen LoginScreen" 1 20 || return 1
  tap day1 '/LanguageButtons/English$' 1.6
  tap day1 '/GuestLoginWindow/AvatarScrollView/Content/Avatar2$'
  tap day1 '/GuestLoginWindow/NameField$'
  typed day1 "Carla"
  tap day1 '/GuestLoginWindow/SubmitButton$'
  wait_for day1 "^player " 1 30 || return 1
  wait_control day1 '/DailyRewardsWindow/.*ClaimButton$' 20 || return 1
  sleep 1.0
  shot day1_daily_window
  tap day1 '/DailyRewardsWindow/.*ClaimButton$' 1.5
  shot day1_daily_claimed
  tap day1 '/CloseRewardButton$' 1.5 10 || true
  shot day1_menu_after_claim

  echo "== the reward wheel: the paid button offers a house video (or takes coins); the server draws"
  tap day1 '/FreeRewardButton$' 1.5
  shot wheel_window
  tap day1 '/PaidTurnButton$' 3.0
  shot wheel_video
  # A video's close button comes once it has run its server-given minimum; a spin paid with coins shows
  # none.
  if wait_control day1 '/HouseAdClose$' 40 2>/dev/null; then
    tap day1 '/HouseAdClose$' 1.0
  fi
  sleep 7
  shot wheel_spun
  keys day1 Escape
  sleep 1.0

  echo "== an offline table, left through its quit dialog: the house ad between games"
  tap day1 '/Menu/PlayOfflineButton$' 1.5
  shot offline_bet_window
  tap day1 '/BetSelectionWindow/PlayButton$' 1.0
  wait_for day1 "^scene GameScene" 1 30 || return 1
  sleep 3
  shot offline_table
  keys day1 Escape
  sleep 1.0
  shot pause_screen
  tap day1 '/PausePanel/QuitButton$' 1.0
  tap day1 '/DialogPanel/YesButton$' 1.5
  shot house_ad_between_games
  sleep 8
  shot after_house_ad
  stop_client day1

  echo "== day two: the server and the game start again a day later"
  kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
  start_server "+1d"
  start_client day2 "+1d"
  sleep 5
  shot day2_launch
  wait_control day2 '/DailyRewardsWindow/.*ClaimButton$' 30 || return 1
  sleep 1.0
  shot day2_daily_window
  tap day2 '/DailyRewardsWindow/.*ClaimButton$' 1.5
  shot day2_daily_claimed
  tap day2 '/CloseRewardButton$' 1.5 10 || keys day2 Escape

  echo "== the achievements panel: the server's progress"
  tap day2 '/AchievementsButton$' 2.5
  wait_control day2 '/AchievementsWindow/' 10 || return 1
  shot day2_achievements
}

if run; then
  echo "rewards_check: done (screenshots in $out)"
else
  echo "rewards_check: FAILED (screenshots and traces in $out)"
  exit 1
fi
