#!/bin/sh
# Room relay latency of ruvo-server with and without guest logins going on beside it: the server pinned
# to two cores, the load generators on others. Prints ruvo-load's last line alone, then beside
# ruvo-backend-bench (whose last line comes first).
#   bench/backend/logins_beside_rooms.sh [BUILD_DIR (build/release)] [TABLES (250)] [SECONDS (24)]
set -eu
BIN=${1:-build/release}/bin
TABLES=${2:-250}
SECONDS_=${3:-24}
DATA=$(mktemp -d /tmp/ruvo-beside-XXXXXX)
echo '{"log_level":"warn","backend":{"rate_limit":{"burst":1e9,"per_second":1e9}}}' >"$DATA/server.json"
taskset -c 0,1 "$BIN/ruvo-server" --config "$DATA/server.json" --data "$DATA" --port 0 \
  --port-file "$DATA/port" &
SERVER=$!
trap 'kill $SERVER; wait $SERVER; rm -rf "$DATA"' EXIT
while [ ! -s "$DATA/port" ]; do sleep 0.1; done
PORT=$(cat "$DATA/port")

echo "rooms alone:"
taskset -c 2-5 "$BIN/ruvo-load" --server "127.0.0.1:$PORT" --data "$DATA" --tables "$TABLES" \
  --seconds "$SECONDS_" | tail -1

echo "rooms beside logins:"
taskset -c 2-5 "$BIN/ruvo-load" --server "127.0.0.1:$PORT" --data "$DATA" --tables "$TABLES" \
  --seconds "$SECONDS_" >"$DATA/load.txt" &
LOAD=$!
sleep 2
taskset -c 6-11 "$BIN/ruvo-backend-bench" --server "127.0.0.1:$PORT" --seconds 4 --players 500 2>/dev/null
wait $LOAD
tail -1 "$DATA/load.txt"
