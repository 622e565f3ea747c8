#!/usr/bin/env bash
# Builds the program (only the program: the tests and benchmarks are built by
# scripts/test.sh), creates (once) or reuses the local PostgreSQL cluster with the demo
# store, installs or upgrades its schema, and starts the program against it.
#   LOJARA_DATA  folder of the local database (default: the user's data folder;
#                /var/lib/lojara when run as root, since the cluster then belongs to "postgres")
#   LOJARA_PORT  TCP port of the local database (default 54320)
#   LOJARA_CONFIG the program's configuration file (default: lojara.conf in LOJARA_DATA): the
#                database alias LOJARA_POSTGRESQL of the login is written there on every run
#                (the local database), and record-signing pass phrases of this installation
#                are generated once when it has none.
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

# The program's configuration: the login's alias and the signing pass phrases.
export LOJARA_CONFIG=${LOJARA_CONFIG:-$DATA/lojara.conf}
# ini_set FILE SECTION KEY VALUE [keep]: sets the key of the section (created when missing);
# with "keep" an existing value stays.
ini_set() {
  local file=$1 section=$2 key=$3 value=$4 keep=${5:-}
  touch "$file"
  awk -v s="[$section]" -v k="$key" -v v="$value" -v keep="$keep" '
    function emit() { if (!done) { print k "=" v; done = 1 } }
    $0 == s { insec = 1; seen = 1; print; next }
    /^\[/ && insec { emit(); insec = 0 }
    insec && index($0, k "=") == 1 { if (keep == "keep") print; else print k "=" v; done = 1; next }
    { print }
    END { if (!seen) print s; if (!done) print k "=" v }
  ' "$file" > "$file.new" && mv "$file.new" "$file"
}
ini_set "$LOJARA_CONFIG" Aliases LOJARA_POSTGRESQL "127.0.0.1,$PORT,lojara"
for n in 0 1 2 3 4 5 6 7 8; do
  ini_set "$LOJARA_CONFIG" Assinatura "Chave$n" "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" keep
done
# The demo stores its folders the Windows way under F:\LOJARA (report layouts, order export
# files, NF-e exchange): they live here under $DATA/arquivos.
ini_set "$LOJARA_CONFIG" Caminhos Origem1 "F:/LOJARA" keep
ini_set "$LOJARA_CONFIG" Caminhos Destino1 "$DATA/arquivos" keep
mkdir -p "$DATA"/arquivos/{RB,PEDIDOS/001,PEDIDOS/002,NFE/001,NFE/002}
chmod 600 "$LOJARA_CONFIG"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Sem tela gráfica (DISPLAY): o programa roda sem janelas visíveis." >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec "${BUILD_DIR:-build}/lojara" "$@"
