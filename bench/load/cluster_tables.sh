#!/bin/sh
# Tables at p99 <= 20 ms on one node and on two nodes of a cluster, same machine: each node pinned to a
# core of its own (13, then 13 and 14), one I/O thread each; Redis and the load generator on other cores.
# For every table count, ruvo-load's last line for one node alone, then for two nodes sharing a Redis
# (tables spread over both, each table on one node).
#   bench/load/cluster_tables.sh [BUILD_DIR (build/release)] [MOVE_MS (100)] [SECONDS (10)] [TABLES...]
set -eu
BIN=${1:-build/release}/bin
MOVE_MS=${2:-100}
SECONDS_=${3:-10}
if [ $# -gt 3 ]; then
  shift 3
else
  set -- 250 500 750 1000
fi
WORK=$(mktemp -d /tmp/ruvo-cluster-load-XXXXXX)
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

REDIS_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
taskset -c 12 redis-server --port "$REDIS_PORT" --bind 127.0.0.1 --save "" --appendonly no --dir "$WORK" \
  >"$WORK/redis.log" 2>&1 &
PIDS="$PIDS $!"
while ! redis-cli -p "$REDIS_PORT" ping >/dev/null 2>&1; do sleep 0.1; done

# start_node NAME CORE [cluster options...]: starts a node in the background; its port lands in NAME/port.
start_node() {
  name=$1
  core=$2
  shift 2
  mkdir -p "$WORK/$name"
  taskset -c "$core" "$BIN/ruvo-server" --config "$WORK/server.json" --data "$WORK/$name" --port 0 \
    --threads 1 --secret-file "$WORK/secret" --port-file "$WORK/$name/port" "$@" >"$WORK/$name/log" 2>&1 &
  PIDS="$PIDS $!"
  while [ ! -s "$WORK/$name/port" ]; do sleep 0.1; done
}
load() {
  taskset -c 4-11 "$BIN/ruvo-load" --secret-file "$WORK/secret" --threads 4 --move-ms "$MOVE_MS" \
    --seconds "$SECONDS_" "$@" 2>/dev/null | tail -1
}

start_node alone 13
start_node a 13 --redis "redis://127.0.0.1:$REDIS_PORT"
start_node b 14 --redis "redis://127.0.0.1:$REDIS_PORT"
ALONE=$(cat "$WORK/alone/port")
A=$(cat "$WORK/a/port")
B=$(cat "$WORK/b/port")
echo "move every $MOVE_MS ms, $SECONDS_ s measured"
for tables in "$@"; do
  echo "one node:  $(load --server "127.0.0.1:$ALONE" --tables "$tables")"
  # The lone node and node A share core 13; the lone node is idle meanwhile.
  echo "two nodes: $(load --server "127.0.0.1:$A" --server "127.0.0.1:$B" --tables "$tables")"
done
