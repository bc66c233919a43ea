#!/bin/sh
# The room relay against Debian's nats-server in the same run, same traffic shape, same cores: each server
# pinned to cores 13-14 in turn (ruvo-server with two I/O threads), the load generators on others. For
# every move interval, ruvo-load's last line, then nats-fanout's.
#   bench/load/relay_vs_nats.sh [BUILD_DIR (build/release)] [TABLES (1000)] [SECONDS (10)] [MOVE_MS...]
# Deliveries per second = rpc_per_s; the highest at p99_ms <= 20 with errors=0 is each server's figure.
# server_cpu_pct: the server's CPU over the whole run, seating and closing included (200 = both cores busy).
# This machine's speed drifts over minutes: compare the two servers within one run, over several runs.
# LOAD_CPUS moves the load generators (default 4-11), e.g. onto cores no build is using while it runs;
# LOAD_THREADS sets both generators' threads (default 8: with 4, ruvo-load itself started moves up to 15-25 ms
# late at p99 from 75 000 deliveries/s, as much as the budget it measures).
set -eu
LOAD_CPUS=${LOAD_CPUS:-4-11}
LOAD_THREADS=${LOAD_THREADS:-8}
command -v nats-server >/dev/null || { echo "relay_vs_nats: nats-server is missing (apt-get install nats-server)" >&2; exit 2; }
BIN=${1:-build/release}/bin
TABLES=${2:-1000}
SECONDS_=${3:-10}
if [ $# -gt 3 ]; then
  shift 3
else
  set -- 200 100 67 50 40 33
fi
WORK=$(mktemp -d /tmp/ruvo-relay-nats-XXXXXX)
PIDS=""
cleanup() {
  for pid in $PIDS; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$WORK/secret"
chmod 600 "$WORK/secret"
echo '{"log_level":"warn"}' >"$WORK/server.json"
NATS_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')

taskset -c 13,14 "$BIN/ruvo-server" --config "$WORK/server.json" --data "$WORK" --port 0 --threads 2 \
  --secret-file "$WORK/secret" --port-file "$WORK/port" >"$WORK/ruvo.log" 2>&1 &
PIDS="$PIDS $!"
RUVO_PID=$!
taskset -c 13,14 nats-server -a 127.0.0.1 -p "$NATS_PORT" >"$WORK/nats.log" 2>&1 &
PIDS="$PIDS $!"
NATS_PID=$!
while [ ! -s "$WORK/port" ]; do sleep 0.1; done
PORT=$(cat "$WORK/port")
sleep 0.5

# CPU time (user + system, in clock ticks) a process has used so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Runs a load generator ($2...) against the server of pid $1; prints its last line and the server's share
# of its two cores over the whole run (set-up and tear-down included).
measure() {
  pid=$1
  shift
  before=$(cpu_ticks "$pid")
  start=$(date +%s.%N)
  line=$("$@" 2>/dev/null | tail -1)
  echo "$line server_cpu_pct=$(awk -v a="$before" -v b="$(cpu_ticks "$pid")" -v t0="$start" -v t1="$(date +%s.%N)" \
    -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.0f", 100 * (b - a) / hz / (t1 - t0) }')"
}

echo "$TABLES tables, $SECONDS_ s measured"
for move in "$@"; do
  echo "move every $move ms"
  echo "  ruvo-server: $(measure "$RUVO_PID" taskset -c "$LOAD_CPUS" "$BIN/ruvo-load" --server "127.0.0.1:$PORT" \
    --secret-file "$WORK/secret" --tables "$TABLES" --seconds "$SECONDS_" --move-ms "$move" --threads "$LOAD_THREADS")"
  echo "  nats-server: $(measure "$NATS_PID" taskset -c "$LOAD_CPUS" "$BIN/nats-fanout" --server "127.0.0.1:$NATS_PORT" \
    --tables "$TABLES" --seconds "$SECONDS_" --move-ms "$move" --threads "$LOAD_THREADS")"
done
