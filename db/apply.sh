#!/usr/bin/env bash
# Installs or upgrades the database: db/schema, db/functions and db/base in that order,
# and db/demo when asked. Each file runs in one transaction as the schema owner and is
# recorded in applied_scripts with its digest, so running this again only applies what is
# new (functions are re-applied when their file changed).
#   apply.sh HOST PORT DATABASE [demo]
# HOST is the socket folder of the cluster; the connection is made as the superuser postgres.
# A rule a schema file adds over rows the database holds (a unique index, a foreign key...) that
# some rows break is left pending, and the rest applied (db/regras.sql): the run ends with the
# report of the pending rules in Portuguese, on its output and, when LJ_AVISOS names a file,
# in that file (emptied when none is pending); every run tries them again.
set -euo pipefail
HOST=${1:?host}; PORT=${2:?porta}; DB=${3:?banco}; WITH_DEMO=${4:-}
OWNER=${LJ_OWNER:-LOJARA}
OWNER_PASSWORD=${LJ_OWNER_PASSWORD:-lojara}
DIR="$(cd "$(dirname "$0")" && pwd)"
export PGOPTIONS="-c client_min_messages=warning"

psql_db() { psql -X -q -v ON_ERROR_STOP=1 -h "$HOST" -p "$PORT" -U postgres "$@"; }

# The owner role and the database.
psql_db -d postgres -v owner="$OWNER" -v pw="$OWNER_PASSWORD" -v db="$DB" <<'SQL'
SELECT format('CREATE ROLE %I LOGIN CREATEROLE PASSWORD %L', :'owner', :'pw')
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'owner') \gexec
SELECT format('CREATE DATABASE %I OWNER %I ENCODING ''UTF8'' TEMPLATE template0', :'db', :'owner')
 WHERE NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = :'db') \gexec
SQL

# Extensions, the owner's schema and the search path: the schema first (new tables land
# there), then public, then orafce's "oracle" (its TO_DATE keeps the time), then pg_catalog.
# pg_trgm gives the trigram indexes of the word and name searches.
psql_db -d "$DB" -v owner="$OWNER" -v db="$DB" -v regras="$DIR/regras.sql" <<'SQL'
CREATE EXTENSION IF NOT EXISTS orafce;
CREATE EXTENSION IF NOT EXISTS tablefunc SCHEMA public;
CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public;
SELECT format('CREATE SCHEMA IF NOT EXISTS %I AUTHORIZATION %I', :'owner', :'owner') \gexec
SELECT format('ALTER DATABASE %I SET search_path = %I, public, oracle, pg_catalog', :'db', :'owner') \gexec
SELECT format('GRANT USAGE ON SCHEMA oracle TO %I', :'owner') \gexec
SELECT format('GRANT USAGE, CREATE ON SCHEMA public TO %I', :'owner') \gexec
CREATE TABLE IF NOT EXISTS public.applied_scripts (
  script     text PRIMARY KEY,
  digest     text NOT NULL,
  applied_at timestamp NOT NULL DEFAULT now()
);
-- The pending rules' table and routines, as the owner.
SELECT format('SET search_path = %I, public, oracle, pg_catalog', :'owner') \gexec
SELECT format('SET ROLE %I', :'owner') \gexec
\i :regras
SQL

# Schema files rewritten after databases applied them, and the digest of the text they applied
# (db/reescritos.txt): a database that recorded it holds what the present text makes.
declare -A REWRITTEN=()
while read -r script digest _; do
  case $script in ''|'#'*) continue ;; esac
  REWRITTEN["$script $digest"]=1
done < "$DIR/reescritos.txt"

# The files applied, and (as "#pendentes") how many rules are pending.
declare -A APPLIED=()
while IFS='|' read -r script digest; do
  [ -n "$script" ] && APPLIED["$script"]=$digest
done < <(psql_db -d "$DB" -At -c "SELECT script || '|' || digest FROM public.applied_scripts
                                  UNION ALL SELECT '#pendentes|' || count(*) FROM public.regras_pendentes")
SCHEMA_RUN=no

# The files of a stage run in one session (starting psql costs more than most files), each in
# its own transaction with its record in applied_scripts, and the session reset between files so
# that none sees what another left set. The first error stops the run; the files before it stay.
# In a stage applied again on change (functions), a file applied brings every later one with it:
# a later file may replace a routine or trigger the earlier one defines, and must stay the last word.
apply_dir() {
  local stage=$1 rerun=$2 f rel digest known script="" q="'" again=""
  [ -d "$DIR/$stage" ] || return 0
  compgen -G "$DIR/$stage/*.sql" > /dev/null || return 0
  while read -r digest name; do
    f="$DIR/$stage/$name" rel="$stage/$name"
    known=${APPLIED["$rel"]:-}
    if [ "$known" = "$digest" ] && [ -z "$again" ]; then continue; fi
    if [ -n "$known" ] && [ "$rerun" != yes ] && [ -n "${REWRITTEN["$rel $known"]:-}" ]; then
      script+="UPDATE public.applied_scripts SET digest = '$digest' WHERE script = '$rel';
"
      continue
    fi
    if [ "$rerun" = yes ]; then again=yes; fi
    if [ -n "$known" ] && [ "$rerun" != yes ]; then
      echo "db/$rel mudou depois de aplicado neste banco; recrie o banco ou crie um novo arquivo." >&2
      exit 1
    fi
    script+="BEGIN;
SET search_path = \"$OWNER\", public, oracle, pg_catalog;
SET ROLE \"$OWNER\";
SET lj.arquivo = '$rel';
\\i '${f//$q/$q$q}'
RESET ROLE;
INSERT INTO public.applied_scripts(script, digest) VALUES ('$rel', '$digest')
  ON CONFLICT (script) DO UPDATE SET digest = EXCLUDED.digest, applied_at = now();
COMMIT;
DISCARD ALL;
"
  done < <(export LC_ALL=C; cd "$DIR/$stage" && sha1sum -- *.sql)
  [ -z "$script" ] || psql_db -d "$DB" <<<"$script"
  if [ -n "$script" ] && [ "$stage" = schema ]; then SCHEMA_RUN=yes; fi
}

apply_dir schema no
apply_dir functions yes
apply_dir base no
if [ "$WITH_DEMO" = demo ]; then apply_dir demo no; fi

# The pending rules tried again (each one whose rows were resolved is enforced), then reported;
# only schema files leave rules pending.
report=""
if [ "${APPLIED["#pendentes"]}" != 0 ] || [ "$SCHEMA_RUN" = yes ]; then
  report=$(psql_db -d "$DB" -At <<SQL
SET search_path = "$OWNER", public, oracle, pg_catalog;
SET ROLE "$OWNER";
SELECT public.regras_relatorio() FROM (SELECT public.regras_reaplica()) tentativa;
SQL
)
fi
if [ -n "${LJ_AVISOS:-}" ]; then : > "$LJ_AVISOS"; fi
if [ -n "$report" ]; then
  printf '%s\n' "$report"
  if [ -n "${LJ_AVISOS:-}" ]; then printf '%s\n' "$report" > "$LJ_AVISOS"; fi
fi
