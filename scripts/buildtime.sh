#!/usr/bin/env bash
# Measures how long a developer and CI wait for the build, from fresh clones of a commit (HEAD by
# default; its committed state only):
#   1. a cold build and every test (.ci/run) on 2 cores with the compiler cache off;
#   2. a build of a second clone at another path on 2 cores, with a compiler cache warmed by a first
#      clone's build (a private cache, so the figure does not depend on this machine's own).
# Prints one line for each. CORES picks the two cores (default 0,1); KEEP=1 keeps the clones and logs.
set -euo pipefail
source "$(dirname "$0")/clones.sh" buildtime "${1:-HEAD}"

# 1. Cold: what CI does on an empty cache.
clone "$work/cold"
t0=$(now)
set +e
(cd "$work/cold" && CCACHE_DISABLE=1 taskset -c "$cores" bash .ci/run) > "$work/cold.log" 2>&1
rc=$?
set -e
t1=$(now)
tests=$(sed -n 's/^Total Test time (real) = *\([0-9.]*\) sec.*/\1/p' "$work/cold.log" | tail -n 1)
summary=$(grep -E '^[0-9]+% tests passed' "$work/cold.log" | tail -n 1 || true)
total=$(secs "$t0" "$t1")
if [ -n "$tests" ]; then
  build=$(awk -v t="$total" -v s="$tests" 'BEGIN { printf "%.0f", t - s }')
  echo "cold build + tests, 2 cores, cache off: ${total} s (build and set-up ${build} s, tests ${tests%.*} s); ${summary:-no test summary}; exit $rc"
else
  echo "cold build + tests, 2 cores, cache off: ${total} s; the tests did not run (exit $rc, log: $work/cold.log)"
fi

# 2. Warm: a second clone at another path builds from the cache a first clone filled.
export CCACHE_DIR="$work/ccache"
clone "$work/first"
(cd "$work/first" && BUILD_TYPE=Check bash scripts/build.sh) > "$work/first.log" 2>&1
ccache -z > /dev/null
clone "$work/second"
t0=$(now)
(cd "$work/second" && BUILD_TYPE=Check taskset -c "$cores" bash scripts/build.sh) > "$work/second.log" 2>&1
t1=$(now)
stats=$(ccache -s 2>/dev/null)
hits=$(printf '%s\n' "$stats" | sed -n 's/^ *Hits: *\([0-9]*\) *\/ *\([0-9]*\) *( *\([0-9.]*\) *%).*/\1 of \2 (\3 %)/p' | head -n 1)
echo "warm build of a second clone, 2 cores: $(secs "$t0" "$t1") s; compiler cache hits ${hits:-unknown}"
