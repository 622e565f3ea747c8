#!/usr/bin/env bash
# The throwaway PostgreSQL cluster of one test run (a CTest fixture calls this).
#   testdb.sh start STATE_DIR   new cluster on a free port and a private socket folder,
#                               with the template database lj_template built from db/
#   testdb.sh stop  STATE_DIR   stops the cluster and removes its folders
# STATE_DIR/conn.env tells the tests where the cluster is.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cmd=${1:?comando}; STATE=${2:?pasta de estado}
mkdir -p "$STATE"

stop_cluster() {
  [ -f "$STATE/conn.env" ] || return 0
  # shellcheck disable=SC1091
  . "$STATE/conn.env"
  bash "$ROOT/scripts/pgcluster.sh" stop "$LJ_TEST_PGDATA"
  rm -rf "$LJ_TEST_PGDATA" "$LJ_TEST_PGSOCKET"
  rm -f "$STATE/conn.env"
}

case "$cmd" in
start)
  stop_cluster
  data=$(mktemp -d /tmp/ljpgdata.XXXXXX); sock=$(mktemp -d /tmp/ljpg.XXXXXX)
  rmdir "$data"
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
    if bash "$ROOT/scripts/pgcluster.sh" start "$data" "$port" "$sock" throwaway; then break; fi
    bash "$ROOT/scripts/pgcluster.sh" stop "$data"; rm -rf "$data"
    port=""
  done
  [ -n "$port" ] || { echo "não foi possível iniciar o PostgreSQL de testes" >&2; exit 1; }
  {
    echo "LJ_TEST_PGDATA=$data"
    echo "LJ_TEST_PGSOCKET=$sock"
    echo "LJ_TEST_PGPORT=$port"
  } > "$STATE/conn.env"
  psql -X -q -h "$sock" -p "$port" -U postgres -d postgres -c "CREATE EXTENSION IF NOT EXISTS pgtap" >/dev/null 2>&1 || true
  bash "$ROOT/db/apply.sh" "$sock" "$port" lj_template
  psql -X -q -h "$sock" -p "$port" -U postgres -d postgres \
       -c "ALTER DATABASE lj_template WITH IS_TEMPLATE true" >/dev/null
  ;;
stop)
  stop_cluster
  ;;
*) echo "uso: $0 start|stop PASTA" >&2; exit 2 ;;
esac
