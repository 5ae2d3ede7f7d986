#!/usr/bin/env bash
# Starts (start FOLDER) or stops (stop FOLDER) the PostgreSQL server the remote-mode tests use: a
# cluster of its own in a temporary folder, run by an unprivileged user (the server refuses root),
# on a port of the loopback address nobody else uses. FOLDER/conninfo gets the connection string
# of its superuser; FOLDER/port its port. Roles made here:
#   zervo      superuser, trusted on the loopback address and the socket
#   secured    password only (SCRAM); its password is in FOLDER/secured-password
#   outsider   may connect, owns nothing
set -euo pipefail
action=$1
folder=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
[[ -x $bin/pg_ctl ]] || { echo "pgserver: no PostgreSQL server installed (tools/setup.sh installs it)" >&2; exit 1; }

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

if [[ $(id -u) -eq 0 ]]; then owner=nobody; else owner=$(id -un); fi

case $action in
start)
  if [[ -f $folder/data-dir ]]; then
    "$0" stop "$folder" || true
  fi
  mkdir -p "$folder"
  data=$(mktemp -d /tmp/zervo-pg.XXXXXX)
  chown "$owner" "$data" 2>/dev/null || true
  chmod 700 "$data"
  echo "$data" > "$folder/data-dir"
  as_owner "$bin/initdb" -D "$data/cluster" -U zervo -A trust --no-sync -E UTF8 --locale=C.UTF-8 >"$data/initdb.log" 2>&1 \
    || { cat "$data/initdb.log" >&2; exit 1; }
  cat > "$data/cluster/pg_hba.conf" <<HBA
local all all trust
host all secured 127.0.0.1/32 scram-sha-256
host all all 127.0.0.1/32 trust
HBA
  for port in $(seq 55432 55499); do
    if as_owner "$bin/pg_ctl" -D "$data/cluster" -l "$data/server.log" -w -t 60 \
         -o "-p $port -k $data -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off -c max_connections=60" \
         start >/dev/null 2>&1; then
      echo "$port" > "$folder/port"
      break
    fi
    grep -q "Address already in use\|could not create lock file" "$data/server.log" 2>/dev/null || { cat "$data/server.log" >&2; exit 1; }
    : > "$data/server.log"
  done
  [[ -f $folder/port ]] || { echo "pgserver: no free port" >&2; exit 1; }
  port=$(cat "$folder/port")
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  echo "$password" > "$folder/secured-password"
  "$bin/psql" -h "$data" -p "$port" -U zervo -d postgres -v ON_ERROR_STOP=1 -q <<SQL
CREATE ROLE secured LOGIN PASSWORD '$password';
CREATE ROLE outsider LOGIN;
SQL
  echo "host=$data port=$port user=zervo dbname=postgres" > "$folder/conninfo"
  echo "pgserver: PostgreSQL on port $port (data in $data)"
  ;;
stop)
  [[ -f $folder/data-dir ]] || exit 0
  data=$(cat "$folder/data-dir")
  as_owner "$bin/pg_ctl" -D "$data/cluster" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$data" "$folder/data-dir" "$folder/port" "$folder/conninfo" "$folder/secured-password"
  ;;
*)
  echo "usage: pgserver.sh start|stop FOLDER" >&2
  exit 2
  ;;
esac
