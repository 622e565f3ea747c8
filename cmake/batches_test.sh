#!/usr/bin/env bash
# Checks cmake/batches.pl on small sources: what may change meaning when one source follows another
# in a batch is refused or kept apart, and what cannot stays together.
set -euo pipefail
script="$(cd "$(dirname "$0")" && pwd)/batches.pl"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/out"
failures=0

# grouping <case> <expected "B:a b|B:c|S:d" grouping> <sources...>: runs the script and compares the
# batches it writes (members by file name) and the sources it leaves alone.
grouping() {
  local name=$1 expected=$2
  shift 2
  rm -f "$work"/out/*
  local listing actual="" line
  listing=$(cd "$work" && perl "$script" "$work" "$work/out" t 8 "$@" 2>/dev/null)
  while read -r line; do
    case $line in
      "B "*) actual+="B:$(grep -o '[a-z0-9_]*\.cpp' "${line#B }" | tr '\n' ' ' | sed 's/ $//')|" ;;
      "S "*) actual+="S:$(basename "${line#S }")|" ;;
    esac
  done <<< "$listing"
  actual=${actual%|}
  if [ "$actual" != "$expected" ]; then
    echo "FAIL $name: got '$actual', expected '$expected'"
    failures=$((failures + 1))
  fi
}

# refused <case> <sources...>: the script must fail and name the directive.
refused() {
  local name=$1
  shift
  if (cd "$work" && perl "$script" "$work" "$work/out" t 8 "$@" >/dev/null 2>"$work/err"); then
    echo "FAIL $name: accepted"
    failures=$((failures + 1))
  elif ! grep -q 'using namespace' "$work/err"; then
    echo "FAIL $name: $(cat "$work/err")"
    failures=$((failures + 1))
  fi
}

cat > "$work/src/ns.h" <<'EOF'
#pragma once
namespace outro { inline int Conta(long) { return 2; } }
EOF
# an overload that would win in the next source: Conta(int) against the Conta(long) it calls
cat > "$work/src/a1.cpp" <<'EOF'
namespace {
int Conta(int) { return 1; }
}
int UsaA() { return Conta(1); }
EOF
cat > "$work/src/a2.cpp" <<'EOF'
#include "ns.h"
int UsaB() { using outro::Conta; return Conta(1); }
EOF
# the same through "static", and a file-local variable another source mentions
cat > "$work/src/b1.cpp" <<'EOF'
static QString Rotulo(const char *t) { return t; }
EOF
cat > "$work/src/b2.cpp" <<'EOF'
// Rotulo in a comment and in "Rotulo" text is not a use
const char *kTexto = "Rotulo";
EOF
cat > "$work/src/c1.cpp" <<'EOF'
namespace {
const int kLimite = 3;
struct Linha { int n; };
}
EOF
cat > "$work/src/c2.cpp" <<'EOF'
struct Tela { int kLimite = 4; };
EOF
# names declared in a named namespace, class members, a header's own file-local name both include
cat > "$work/src/comum.h" <<'EOF'
#pragma once
namespace { inline int Auxiliar() { return 0; } }
EOF
cat > "$work/src/d1.cpp" <<'EOF'
#include "comum.h"
namespace dados {
int Soma(int a) { return a + Auxiliar(); }
}
class Tela1 { int Soma(int); };
EOF
cat > "$work/src/d2.cpp" <<'EOF'
#include "comum.h"
int Soma(int a, int b) { return a + b + Auxiliar(); }
EOF
# a macro left defined, one undefined at the end
cat > "$work/src/e1.cpp" <<'EOF'
#define CASO(x) x
int e1 = CASO(1);
EOF
cat > "$work/src/e2.cpp" <<'EOF'
#define CASO(x) x
int e2 = CASO(2);
#undef CASO
EOF
# a file-local operator: every source may call it without naming it
cat > "$work/src/f1.cpp" <<'EOF'
namespace { struct P {}; bool operator==(const P &, const P &) { return true; } }
EOF
# using-directives: at file scope, inside a namespace, in a header; inside a function is fine
cat > "$work/src/g1.cpp" <<'EOF'
using namespace Qt::StringLiterals;
void F() { using namespace outro; }
EOF
cat > "$work/src/g2.cpp" <<'EOF'
using namespace outro;
EOF
cat > "$work/src/g3.cpp" <<'EOF'
namespace x { using namespace outro; }
EOF
cat > "$work/src/g.h" <<'EOF'
#pragma once
using namespace outro;
EOF
cat > "$work/src/g4.cpp" <<'EOF'
#include "g.h"
EOF
# a raw string holding what looks like code and braces does not confuse the reading
cat > "$work/src/h1.cpp" <<'EOF'
const char *kSql = R"SQL(SELECT '{' FROM x; namespace { int Conta(int); } using namespace y;)SQL";
namespace {
int Pagina() { return 1; }
}
EOF
cat > "$work/src/h2.cpp" <<'EOF'
int Conta = 2;
EOF

grouping "file-local overload apart" "S:a1.cpp|S:a2.cpp" src/a1.cpp src/a2.cpp
grouping "static function, named in text only" "B:b1.cpp b2.cpp" src/b1.cpp src/b2.cpp
grouping "file-local variable mentioned elsewhere" "S:c1.cpp|S:c2.cpp" src/c1.cpp src/c2.cpp
grouping "namespace and member names, a shared header" "B:d1.cpp d2.cpp" src/d1.cpp src/d2.cpp
grouping "macro left defined" "S:e1.cpp|S:e2.cpp" src/e1.cpp src/e2.cpp
grouping "macro undefined joins" "B:b1.cpp e2.cpp" src/b1.cpp src/e2.cpp
grouping "file-local operator alone" "S:b1.cpp|S:f1.cpp" src/b1.cpp src/f1.cpp
grouping "directive inside a function" "B:b1.cpp g1.cpp" src/b1.cpp src/g1.cpp
grouping "raw string read as text" "B:h1.cpp h2.cpp" src/h1.cpp src/h2.cpp
grouping "batches keep the order" "S:a1.cpp|B:a2.cpp b1.cpp b2.cpp" src/a1.cpp src/a2.cpp src/b1.cpp src/b2.cpp
refused "directive at file scope" src/b1.cpp src/g2.cpp
refused "directive in a named namespace" src/b1.cpp src/g3.cpp
refused "directive in an included header" src/b1.cpp src/g4.cpp

[ "$failures" -eq 0 ] && echo "all cases passed"
exit $((failures > 0))
