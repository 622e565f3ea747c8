#!/usr/bin/env bash
# Prepares the local demo installation the run command starts the program against:
#   demo.sh DATA PORT
# creates (once) or starts the PostgreSQL cluster in DATA/pgdata on PORT, installs or
# upgrades the database with the demo store, gives the schema owner the demo password,
# writes the program's configuration (the login's alias, the record-signing pass phrases
# once, the folders the demo stores the Windows way) and installs the shipped report and
# label layouts into the demo's report folder. It prints one line per step; what the
# database installer prints goes to DATA/instalacao.log.
#   LOJARA_CONFIG  the program's configuration file (default: DATA/lojara.conf)
set -euo pipefail
cd "$(dirname "$0")/.."
DATA=${1:?pasta de dados}; PORT=${2:?porta}
# The schema owner's password in the demo (the README's users table).
OWNER_PASSWORD=dono2024
# The password db/apply.sh gave the owner before: an installation still using it gets the
# one above.
OLD_OWNER_PASSWORD=lojara

mkdir -p "$DATA"
new=no
[ -f "$DATA/pgdata/PG_VERSION" ] || new=yes
bash scripts/pgcluster.sh start "$DATA/pgdata" "$PORT" "$DATA/sock"
if [ "$new" = yes ]; then echo "Banco local criado em $DATA/pgdata (porta $PORT)."
else echo "Usando o banco local de $DATA/pgdata (porta $PORT)."; fi

echo "Instalando ou atualizando o banco com a loja de demonstração..."
log="$DATA/instalacao.log"
avisos="$DATA/instalacao_pendencias.txt"
if ! LJ_AVISOS=$avisos LJ_OWNER_PASSWORD=$OWNER_PASSWORD bash db/apply.sh "$DATA/sock" "$PORT" lojara demo > "$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "A instalação do banco falhou; o registro completo está em $log." >&2
  exit 1
fi
# Rules of the upgrade that rows already in the database break: the rest was applied, and the
# program starts; what to resolve is told here and kept in the log.
if [ -s "$avisos" ]; then
  cat "$avisos" >&2
  echo "Essas pendências também estão no registro da instalação, $log." >&2
fi
if PGPASSWORD=$OLD_OWNER_PASSWORD psql -X -q -h 127.0.0.1 -p "$PORT" -U LOJARA -d lojara -Atc 'SELECT 1' \
     >/dev/null 2>&1; then
  psql -X -q -v ON_ERROR_STOP=1 -h "$DATA/sock" -p "$PORT" -U postgres -d lojara \
       -c "ALTER ROLE \"LOJARA\" PASSWORD '$OWNER_PASSWORD'" >> "$log" 2>&1
  echo "Senha do usuário LOJARA trocada para a da tabela do README."
fi

# The program's configuration: the login's alias and the signing pass phrases.
CONFIG=${LOJARA_CONFIG:-$DATA/lojara.conf}
# ini_set FILE SECTION KEY VALUE [keep]: sets the key of the section (created when missing);
# with "keep" an existing value stays.
ini_set() {
  local file=$1 section=$2 key=$3 value=$4 keep=${5:-}
  touch "$file"
  awk -v s="[$section]" -v k="$key" -v v="$value" -v keep="$keep" '
    function emit() { if (!done) { print k "=" v; done = 1 } }
    $0 == s { insec = 1; seen = 1; print; next }
    /^\[/ && insec { emit(); insec = 0 }
    insec && index($0, k "=") == 1 { if (keep == "keep") print; else print k "=" v; done = 1; next }
    { print }
    END { if (!seen) print s; if (!done) print k "=" v }
  ' "$file" > "$file.new" && mv "$file.new" "$file"
}
ini_set "$CONFIG" Aliases LOJARA_POSTGRESQL "127.0.0.1,$PORT,lojara"
for n in 0 1 2 3 4 5 6 7 8; do
  ini_set "$CONFIG" Assinatura "Chave$n" "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" keep
done
# The demo stores its folders the Windows way under F:\LOJARA (report layouts, order export
# files, NF-e exchange): they live here under $DATA/arquivos.
ini_set "$CONFIG" Caminhos Origem1 "F:/LOJARA" keep
ini_set "$CONFIG" Caminhos Destino1 "$DATA/arquivos" keep
mkdir -p "$DATA"/arquivos/{RB,PEDIDOS/001,PEDIDOS/002,NFE/001,NFE/002}
chmod 600 "$CONFIG"
echo "Configuração do programa em $CONFIG."

# The shipped layouts, one folder per family as the program looks for them under the report
# folder (the demo's F:\LOJARA\RB\). A layout already there, perhaps edited in the designer,
# is kept.
cp -R -n reports/. "$DATA/arquivos/RB/"
echo "Modelos de relatórios e etiquetas em $DATA/arquivos/RB."
