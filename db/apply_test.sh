#!/usr/bin/env bash
# Checks db/apply.sh on a database of the test cluster: a functions file applied again (its file
# changed) brings every later functions file with it, so a routine or trigger a later file
# replaces stays the later file's; a schema file rewritten after databases applied it is taken
# as applied by the digest of its former text; any other changed schema file still stops the run.
#   apply_test.sh STATE_DIR   (the state folder of scripts/testdb.sh)
set -euo pipefail
DIR="$(cd "$(dirname "$0")" && pwd)"
# shellcheck disable=SC1091
source "${1:?state}/conn.env"
S=$LJ_TEST_PGSOCKET P=$LJ_TEST_PGPORT DB="apply_test_$$"
q() { psql -X -q -At -h "$S" -p "$P" -U postgres -d "$DB" -c "$1"; }
trap 'psql -X -q -h "$S" -p "$P" -U postgres -d postgres -c "DROP DATABASE IF EXISTS $DB" >/dev/null 2>&1 || true' EXIT
failures=0
check() {   # check <what> <expected> <actual>
  if [ "$2" != "$3" ]; then echo "FAIL: $1: expected '$2', got '$3'" >&2; failures=$((failures + 1)); fi
}

bash "$DIR/apply.sh" "$S" "$P" "$DB" > /dev/null
first=$(q "SELECT count(*) FROM public.applied_scripts")

# the sale items' and the stock entries' routines as the last files leave them
triggers() {
  q "SELECT string_agg(tgname || '=' || tgfoid::regproc::text, ',' ORDER BY tgname) FROM pg_trigger
      WHERE tgname IN ('tg_ive_saldo_i', 'tg_ior_saldo_u', 'tg_lan_saldo_i')"
}
calls() { q "SELECT prosrc LIKE '%$2%' FROM pg_proc WHERE proname = '$1'"; }
expected_triggers=$(triggers)
check "lancamento_mudou goes through the set routine" t "$(calls lancamento_mudou "aplica_movimentos(ARRAY(")"

# an earlier file changed: applied again, and every later functions file after it
for earlier in functions/080_estoque.sql functions/166_estoque_vendas.sql; do
  q "UPDATE public.applied_scripts SET digest = 'changed', applied_at = now() - interval '1 day' WHERE script = '$earlier'"
  q "UPDATE public.applied_scripts SET applied_at = now() - interval '1 day' WHERE script LIKE 'functions/%'"
  bash "$DIR/apply.sh" "$S" "$P" "$DB" > /dev/null
  check "$earlier: triggers" "$expected_triggers" "$(triggers)"
  check "$earlier: lancamento_mudou" t "$(calls lancamento_mudou "aplica_movimentos(ARRAY(")"
  check "$earlier: the later files applied again" 0 \
    "$(q "SELECT count(*) FROM public.applied_scripts WHERE script LIKE 'functions/%' AND script > '$earlier'
            AND applied_at < now() - interval '1 hour'")"
  check "$earlier: the earlier files left alone" 0 \
    "$(q "SELECT count(*) FROM public.applied_scripts WHERE script LIKE 'functions/%' AND script < '$earlier'
            AND applied_at > now() - interval '1 hour'")"
done
check "no file recorded twice" "$first" "$(q "SELECT count(*) FROM public.applied_scripts")"

# a schema file rewritten after databases applied it (db/reescritos.txt): the digest of the text
# they applied counts as applied, the file is not run again and its record takes the present digest
marker() { q "SELECT count(*) || '/' || max(oid::text::bigint) FROM pg_class"; }
former="" present=""
while read -r script digest _; do
  case $script in ''|'#'*) continue ;; esac
  former+="${former:+,}('$script','$digest')"
  present+="${present:+,}('$script','$(sha1sum < "$DIR/$script" | cut -d' ' -f1)')"
done < "$DIR/reescritos.txt"
q "UPDATE public.applied_scripts a SET digest = v.d FROM (VALUES $former) v(s, d) WHERE a.script = v.s"
before=$(marker)
bash "$DIR/apply.sh" "$S" "$P" "$DB" > /dev/null
check "rewritten files: nothing created again" "$before" "$(marker)"
check "rewritten files: the present digests recorded" 0 \
  "$(q "SELECT count(*) FROM (VALUES $present) v(s, d) LEFT JOIN public.applied_scripts a ON a.script = v.s
         WHERE a.digest IS DISTINCT FROM v.d")"

# a schema file changed after it was applied stops the run, naming it
q "UPDATE public.applied_scripts SET digest = 'changed' WHERE script = (SELECT min(script) FROM public.applied_scripts WHERE script LIKE 'schema/%')"
if out=$(bash "$DIR/apply.sh" "$S" "$P" "$DB" 2>&1 >/dev/null); then
  echo "FAIL: a changed schema file did not stop the run" >&2; failures=$((failures + 1))
else
  case $out in *"mudou depois de aplicado"*) ;; *) echo "FAIL: unexpected message: $out" >&2; failures=$((failures + 1)) ;; esac
fi

[ "$failures" -eq 0 ] && echo "apply: ok"
exit "$failures"
