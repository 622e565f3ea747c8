#!/usr/bin/env bash
# A PostgreSQL 15 cluster of the project's own, in a folder of its own.
#   pgcluster.sh start DATADIR PORT SOCKDIR [throwaway]   create when missing, then start
#   pgcluster.sh stop  DATADIR
# As root the cluster belongs to the unprivileged "postgres" user (initdb refuses root);
# otherwise it belongs to the calling user. Local (socket) connections trust the OS user,
# TCP connections on 127.0.0.1 need a password.
set -euo pipefail
PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
cmd=${1:?comando}; DATA=$(realpath -m "${2:?pasta de dados}")

# As root, from "/": the cluster's owner may not enter the caller's folder (a home folder).
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}

case "$cmd" in
start)
  PORT=${3:?porta}; SOCK=$(realpath -m "${4:?pasta do socket}"); MODE=${5:-}
  mkdir -p "$DATA" "$SOCK"
  if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$DATA" "$SOCK"; fi
  chmod 700 "$DATA"
  if [ ! -f "$DATA/PG_VERSION" ]; then
    # in the system's temporary folder: the cluster's owner may not reach the caller's TMPDIR
    pwfile=$(mktemp /tmp/ljpgpw.XXXXXX); echo postgres > "$pwfile"; chmod 644 "$pwfile"
    as_owner "$PGBIN/initdb" -D "$DATA" -U postgres --pwfile="$pwfile" -E UTF8 --locale=C.UTF-8 \
      --auth-local=trust --auth-host=scram-sha-256 >/dev/null
    rm -f "$pwfile"
    {
      echo "listen_addresses = '127.0.0.1'"
      echo "port = $PORT"
      echo "unix_socket_directories = '$SOCK'"
      echo "max_connections = 300"
      echo "timezone = 'America/Sao_Paulo'"
      echo "lc_messages = 'C'"
      if [ "$MODE" = throwaway ]; then
        echo "fsync = off"; echo "synchronous_commit = off"; echo "full_page_writes = off"
        echo "shared_buffers = 64MB"
        # no plan compiled to machine code and no background vacuum: a test's statements are short
        # and its tables small, and the tests analyse what they plan on themselves
        echo "jit = off"; echo "autovacuum = off"
        echo "wal_level = minimal"; echo "max_wal_senders = 0"; echo "max_wal_size = 4GB"
      fi
    } | as_owner tee -a "$DATA/postgresql.conf" >/dev/null
  fi
  if ! as_owner "$PGBIN/pg_ctl" -D "$DATA" status >/dev/null 2>&1; then
    as_owner "$PGBIN/pg_ctl" -D "$DATA" -l "$DATA/server.log" -w -t 60 \
      -o "-p $PORT -k $SOCK" start >/dev/null
  fi
  ;;
stop)
  if [ -f "$DATA/PG_VERSION" ]; then
    as_owner "$PGBIN/pg_ctl" -D "$DATA" -m fast -w stop >/dev/null 2>&1 || true
  fi
  ;;
*) echo "uso: $0 start|stop ..." >&2; exit 2 ;;
esac
