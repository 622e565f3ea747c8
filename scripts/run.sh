#!/usr/bin/env bash
# Builds the program (only the program: the tests and benchmarks are built by
# scripts/test.sh), creates (once) or reuses the local PostgreSQL cluster with the demo
# store, installs or upgrades its schema, and starts the program against it.
#   LOJARA_DATA  folder of the local database (default: the user's data folder;
#                /var/lib/lojara when run as root, since the cluster then belongs to "postgres")
#   LOJARA_PORT  TCP port of the local database (default 54320)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
bash scripts/build.sh --target lojara
if [ "$(id -u)" -eq 0 ]; then default_data=/var/lib/lojara
else default_data="${XDG_DATA_HOME:-$HOME/.local/share}/lojara"; fi
DATA=${LOJARA_DATA:-$default_data}
PORT=${LOJARA_PORT:-54320}
mkdir -p "$DATA"
new=no
[ -f "$DATA/pgdata/PG_VERSION" ] || new=yes
bash scripts/pgcluster.sh start "$DATA/pgdata" "$PORT" "$DATA/sock"
if [ "$new" = yes ]; then echo "Banco local criado em $DATA/pgdata (porta $PORT)."
else echo "Usando o banco local de $DATA/pgdata (porta $PORT)."; fi
bash db/apply.sh "$DATA/sock" "$PORT" lojara demo
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Sem tela gráfica (DISPLAY): o programa roda sem janelas visíveis." >&2
  export QT_QPA_PLATFORM=offscreen
fi
PGPASSWORD=${LJ_OWNER_PASSWORD:-lojara} exec "${BUILD_DIR:-build}/lojara" \
  --host 127.0.0.1 --port "$PORT" --database lojara --user "${LJ_OWNER:-LOJARA}" "$@"
