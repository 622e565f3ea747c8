# Sourced by scripts/buildtime.sh and scripts/runbuildtime.sh: "source clones.sh NAME [COMMIT]".
# Sets top (this checkout), rev (the commit measured, HEAD by default), cores (CORES, default
# 0,1) and work (a folder NAME.XXXXXX, removed at exit unless KEEP=1); clone DIR checks the
# commit out at DIR; now and secs read and subtract the clock.
top=$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)
rev=$(git -C "$top" rev-parse "${2:-HEAD}")
cores=${CORES:-0,1}
work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

clone() {
  git clone -q --no-checkout "$top" "$1"
  git -C "$1" checkout -q "$rev"
}
now() { date +%s.%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }
