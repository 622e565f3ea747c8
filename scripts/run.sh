#!/usr/bin/env bash
# Builds the program (only the program: the tests and benchmarks are built by
# scripts/test.sh), creates (once) or reuses the local PostgreSQL cluster with the demo
# store, installs or upgrades its schema, and starts the program against it, in the cluster's
# time zone whatever the machine's (scripts/launch.sh).
#   LOJARA_DATA  folder of the local database (default: the user's data folder;
#                /var/lib/lojara when run as root, since the cluster then belongs to "postgres")
#   LOJARA_PORT  TCP port of the local database (default 54320)
#   LOJARA_CONFIG the program's configuration file (default: lojara.conf in LOJARA_DATA): the
#                database alias LOJARA_POSTGRESQL of the login is written there on every run
#                (the local database), and record-signing pass phrases of this installation
#                are generated once when it has none (scripts/demo.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Instalando os pacotes que faltam e compilando o programa..."
bash scripts/bootstrap.sh
# the program alone, in the quick-to-build Program configuration (clang where installed; a build
# folder configured before, by the test command say, keeps its configuration)
BUILD_TYPE=${BUILD_TYPE:-Program} bash scripts/build.sh --target lojara
if [ "$(id -u)" -eq 0 ]; then default_data=/var/lib/lojara
else default_data="${XDG_DATA_HOME:-$HOME/.local/share}/lojara"; fi
DATA=${LOJARA_DATA:-$default_data}
PORT=${LOJARA_PORT:-54320}
export LOJARA_CONFIG=${LOJARA_CONFIG:-$DATA/lojara.conf}
bash scripts/demo.sh "$DATA" "$PORT"
echo "Iniciando o programa."
# in the cluster's time zone, with a runtime folder, offscreen without a display (scripts/launch.sh)
exec bash scripts/launch.sh "$DATA" "$PORT" "${BUILD_DIR:-build}/lojara" "$@"
