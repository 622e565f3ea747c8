#!/usr/bin/env bash
# Builds everything and runs every test (a throwaway PostgreSQL cluster is started and
# stopped by the test run itself).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR
fi
# The tests build without debug information (see "Check" in CMakeLists.txt); a build folder
# configured before keeps the type it was configured with.
BUILD_TYPE=${BUILD_TYPE:-Check} bash scripts/build.sh
# Twice as many test programs as cores: a good share of the tests wait on a lock or a timeout
# with the processor idle, and the others use that time.
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --no-tests=error -j"${TEST_JOBS:-$(( 2 * $(nproc) ))}"
