#!/usr/bin/env bash
# Configures (the first time) and builds the tree in ./build (Release with debug info by
# default; BUILD_TYPE=Check is the tests' build, BUILD_TYPE=Program the run command's). JOBS sets
# the parallel jobs (all cores by default). Further arguments go to "cmake --build", e.g.
# "--target lojara" for the program alone.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
args=(-S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="$BUILD_TYPE")
# The Check build (the tests') and the Program build (the run command's) compile with clang when it
# is installed: on these sources it takes about half the time g++ takes. A folder configured before
# keeps its compiler.
if { [ "$BUILD_TYPE" = Check ] || [ "$BUILD_TYPE" = Program ]; } && [ -z "${CXX:-}" ] && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi
command -v ninja >/dev/null && args+=(-G Ninja)
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # The targets use precompiled headers; ccache caches those compilations only with this sloppiness,
  # and hashes the checksum file beside each header rather than the header (see CMakeLists.txt).
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_PCH_EXTSUM=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
if [ ! -f "$BUILD_DIR/build.ninja" ] && [ ! -f "$BUILD_DIR/Makefile" ]; then
  cmake "${args[@]}" -Wno-dev > "$BUILD_DIR.configure.log" 2>&1 || { cat "$BUILD_DIR.configure.log" >&2; exit 1; }
fi
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" "$@"
# A Designer file changed since the last build is compiled into its header during the build,
# after Ninja has judged the objects that include it up to date: a second pass builds them (and
# does nothing when no such header changed), so an incremental build never links stale layouts.
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" "$@"
