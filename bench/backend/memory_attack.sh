#!/bin/sh
# Runs the memory attacks of ruvo-memory-attack against a fresh ruvo-server and prints one line each.
#   bench/backend/memory_attack.sh [SERVER_BINARY [ATTACK_BINARY]]
# Defaults: build/release/bin/ruvo-server and build/release/bin/ruvo-memory-attack. With DATA=DIR the
# server uses (and keeps) that data directory, so records one server stored can be read by another;
# ATTACKS="bodies fill reads" picks the attacks, in order.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
server=${1:-$root/build/release/bin/ruvo-server}
attack=${2:-$root/build/release/bin/ruvo-memory-attack}
attacks=${ATTACKS:-bodies fill reads}
if [ -n "${DATA:-}" ]; then
  data=$DATA
  mkdir -p "$data"
else
  data=$(mktemp -d)
  trap 'rm -rf "$data"' EXIT
fi
rm -f "$data/port"
"$server" --data "$data" --port 0 --port-file "$data/port" --threads 4 >"$data/server.log" 2>&1 &
pid=$!
for _ in $(seq 100); do [ -s "$data/port" ] && break; sleep 0.1; done
port=$(cat "$data/port")
for name in $attacks; do
  "$attack" --server "127.0.0.1:$port" --pid "$pid" --owner-file "$data/owner" "$name"
done
kill "$pid"
wait "$pid" || true
