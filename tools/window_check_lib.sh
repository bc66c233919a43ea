# What the window checks share, sourced by them: screenshots, the clients' --trace lines (what they
# printed, the controls of their last layout block) and xdotool's taps and keys on a client's window.
# The sourcing script sets `out` (where the traces "trace_NAME.txt" and screenshots go) and fills
# `win[NAME]` with each client's window; messages name the script.
check_name=$(basename "$0" .sh)

shot() { import -window root "$out/$1.png"; echo "  screenshot $out/$1.png"; }
count() { local n; n=$(grep -c -- "$2" "$out/trace_$1.txt" 2>/dev/null) || true; echo "${n:-0}"; }
wait_for() {  # client, pattern, times, seconds
  local waited=0
  while [ "$(count "$1" "$2")" -lt "${3:-1}" ]; do
    sleep 0.25
    waited=$((waited + 1))
    if [ $waited -gt $((${4:-30} * 4)) ]; then echo "$check_name: $1 saw no \"$2\" after ${4:-30}s" >&2; return 1; fi
  done
}
# The controls of a client's last complete layout block, one "at PATH X Y" line each.
layout() {
  awk '/^layout$/ { b = ""; inb = 1; next }
       /^end$/ { if (inb) last = b; inb = 0; next }
       inb && /^at / { b = b $0 "\n" }
       END { printf "%s", last }' "$out/trace_$1.txt"
}
where() { layout "$1" | awk -v re="$2" '$2 ~ re { print $3, $4; exit }'; }
wait_control() {  # client, expression, seconds
  local waited=0
  while [ -z "$(where "$1" "$2")" ]; do
    sleep 0.25
    waited=$((waited + 1))
    if [ $waited -gt $((${3:-20} * 4)) ]; then echo "$check_name: $1 shows no control $2 after ${3:-20}s" >&2; return 1; fi
  done
}
declare -A win pid
tap() {  # client, expression, pause: waits for the control, then clicks it
  wait_control "$1" "$2" "${4:-20}" || return 1
  # shellcheck disable=SC2046
  xdotool mousemove --window "${win[$1]}" $(where "$1" "$2") click 1
  sleep "${3:-0.4}"
}
keys() { local c="$1"; shift; xdotool windowfocus --sync "${win[$c]}" 2>/dev/null || true; xdotool key --window "${win[$c]}" --delay 40 "$@"; }
typed() { xdotool windowfocus --sync "${win[$1]}" 2>/dev/null || true; xdotool type --window "${win[$1]}" --delay 60 "$2"; sleep 0.3; }
