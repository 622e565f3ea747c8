#!/usr/bin/env bash
# Starts a program against the local cluster the way the run command starts the program:
#   launch.sh DATA PORT PROGRAM [ARGUMENTS...]
# The program runs in the cluster's time zone (the cluster's "timezone" setting, which
# scripts/pgcluster.sh sets to America/Sao_Paulo when it creates the cluster), whatever the
# machine's zone: the dates the program takes from its own clock (the status bar, a count's
# closing moment) and those it takes from the server's (a record's creation, an entry's moment)
# fall on the same day and hour. It gets a private runtime folder when the session has none, and
# runs without windows where there is no display.
set -euo pipefail
DATA=${1:?pasta de dados}; PORT=${2:?porta}; PROGRAM=${3:?programa}; shift 3
if ! zone=$(psql -X -A -t -q -h "$DATA/sock" -p "$PORT" -U postgres -d postgres -c 'SHOW timezone' 2>/dev/null) \
   || [ -z "$zone" ]; then
  echo "Não foi possível ler o fuso horário do banco local ($DATA/pgdata, porta $PORT)." >&2
  exit 1
fi
export TZ=$zone
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Sem tela gráfica (DISPLAY): o programa roda sem janelas visíveis." >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec "$PROGRAM" "$@"
