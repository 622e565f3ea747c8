#!/usr/bin/env bash
# Measures how long the run command's first build takes (the build line of scripts/run.sh, run as
# it stands: the program alone), from fresh clones of a commit (HEAD by default; its committed
# state only), on 2 cores:
#   1. a clone built with the compiler cache off, as on a new machine;
#   2. a second clone at another path built with a compiler cache that a first clone's build
#      filled (a private cache, so the figure does not depend on this machine's own).
# Prints one line for each, with the machine's load average when the build started and ended:
# other work on the machine at the same time lengthens the figures. CORES picks the two cores
# (default 0,1); KEEP=1 keeps the clones and logs.
set -euo pipefail
# the run command's own defaults are measured
unset BUILD_TYPE BUILD_DIR JOBS CC CXX
source "$(dirname "$0")/clones.sh" runbuildtime "${1:-HEAD}"
load() { cut -d' ' -f1 /proc/loadavg; }
# The run command's build line, as scripts/run.sh of that commit has it.
build_line() { grep -m 1 -E '^[^#]*bash scripts/build\.sh' "$1/scripts/run.sh"; }
# Runs the build line in the clone on the two cores; JOBS is then the number of those cores.
build() {
  local dir=$1 log=$2 line
  line=$(build_line "$dir")
  (cd "$dir" && taskset -c "$cores" bash -c "set -euo pipefail; $line") > "$log" 2>&1
}
steps() { grep -c '^\[[0-9]*/[0-9]*\]' "$1" || true; }

# 1. Cold: a new machine, no compiler cache.
clone "$work/cold"
l0=$(load); t0=$(now)
set +e
CCACHE_DISABLE=1 build "$work/cold" "$work/cold.log"
rc=$?
set -e
t1=$(now); l1=$(load)
echo "run command's first build, 2 cores, cache off: $(secs "$t0" "$t1") s ($(steps "$work/cold.log") steps; load $l0 -> $l1; exit $rc)"

# 2. Warm: a second clone at another path builds from the cache a first clone filled.
export CCACHE_DIR="$work/ccache"
clone "$work/first"
build "$work/first" "$work/first.log"
ccache -z > /dev/null
clone "$work/second"
l0=$(load); t0=$(now)
set +e
build "$work/second" "$work/second.log"
rc=$?
set -e
t1=$(now); l1=$(load)
stats=$(ccache -s 2>/dev/null)
hits=$(printf '%s\n' "$stats" | sed -n 's/^ *Hits: *\([0-9]*\) *\/ *\([0-9]*\) *( *\([0-9.]*\) *%).*/\1 of \2 (\3 %)/p' | head -n 1)
echo "run command's build of a second clone, 2 cores, cache warm: $(secs "$t0" "$t1") s (compiler cache hits ${hits:-unknown}; load $l0 -> $l1; exit $rc)"
