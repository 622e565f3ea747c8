#!/usr/bin/env bash
# Builds and runs the benchmarks against a throwaway PostgreSQL cluster.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
bash scripts/build.sh --target lj_bench
STATE="${BUILD_DIR:-build}/benchdb"
trap 'bash scripts/testdb.sh stop "$STATE"' EXIT
bash scripts/testdb.sh start "$STATE"
LJ_TESTDB_STATE="$PWD/$STATE" "${BUILD_DIR:-build}/bench/lj_bench" "$@"
