#!/usr/bin/env bash
# The large-network bench with a site server beside the file: starts a PostgreSQL server on the
# loopback address for the run (as the tests do), points the bench at a database of its own there,
# and stops the server afterwards. Arguments go to large_network_bench (e.g. --benchmark_filter).
#   SKETRA_BENCH_SUBSYSTEMS=255 bench/server_bench.sh      the whole field-bus domain
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
folder=$(mktemp -d)
trap '"$ROOT/tests/pgserver/pgserver.sh" stop "$folder"; rm -rf "$folder"' EXIT
"$ROOT/tests/pgserver/pgserver.sh" start "$folder" >/dev/null
conninfo=$(cat "$folder/conninfo")
port=$(cat "$folder/port")
psql "$conninfo" -q -c "CREATE DATABASE bench"
# Over TCP on the loopback address, as another workstation would reach it.
SKETRA_BENCH_SERVER="host=127.0.0.1 port=$port user=zervo dbname=bench" \
  "$ROOT/build/bin/large_network_bench" "$@"
