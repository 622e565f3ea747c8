-- Change logs the product history and the batch registration read (tl_pro, tl_gra, tl_pre,
-- tl_lot): the database writes one row per inserted or changed product, grade item, price or
-- batch, with
-- * msglog: "Inclusão" for a new row; for a change, one line per changed column,
--   "COLUNA: antigo -> novo" (not atu_em, the time of the change, nor a batch's qtdest, which
--   follows its balances); a change of nothing else writes nothing;
-- * datope: the server's clock;
-- * filusu, codusu: the program's user whose nickname is the session's login (users log in
--   to the database under their nickname), when the users table knows it;
-- * coduid: the session's open access row (tt_uid.session_id = the session, termin 'F').

CREATE OR REPLACE FUNCTION usuario_da_sessao(OUT filusu text, OUT codusu text, OUT coduid integer)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF to_regclass('tt_usu') IS NOT NULL THEN
    EXECUTE 'SELECT filusu::text, codusu::text FROM tt_usu WHERE upper(trim(apeusu)) = upper($1)
              ORDER BY (signat < 0), filusu, codusu LIMIT 1'
      INTO filusu, codusu USING session_user::text;
  END IF;
  IF to_regclass('tt_uid') IS NOT NULL THEN
    EXECUTE 'SELECT coduid::integer FROM tt_uid WHERE session_id = $1 AND COALESCE(termin, ''F'') = ''F''
              ORDER BY coduid DESC LIMIT 1'
      INTO coduid USING pg_backend_pid();
  END IF;
END $$;

-- The changed columns of a row, one line each, leaving out the columns named; NULL when no
-- other column changed.
CREATE OR REPLACE FUNCTION descreve_alteracao(p_antes jsonb, p_depois jsonb, p_ignorar text[])
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT string_agg(upper(d.key) || ': ' || COALESCE(a.value #>> '{}', '(vazio)') || ' -> '
                    || COALESCE(d.value #>> '{}', '(vazio)'), chr(10) ORDER BY d.key)
    FROM jsonb_each(p_depois) d
    JOIN jsonb_each(p_antes) a ON a.key = d.key
   WHERE d.key <> ALL (p_ignorar) AND a.value IS DISTINCT FROM d.value
$$;

-- The user of usuario_da_sessao, read once per transaction and kept until it ends.
CREATE OR REPLACE FUNCTION usuario_do_log(OUT filusu text, OUT codusu text, OUT coduid integer)
LANGUAGE plpgsql AS $$
DECLARE
  v_guardado jsonb := NULLIF(current_setting('lj.usuario_do_log', true), '')::jsonb;
BEGIN
  IF v_guardado IS NULL THEN
    SELECT u.filusu, u.codusu, u.coduid INTO filusu, codusu, coduid FROM usuario_da_sessao() u;
    PERFORM set_config('lj.usuario_do_log', jsonb_build_array(filusu, codusu, coduid)::text, true);
  ELSE
    filusu := v_guardado ->> 0;
    codusu := v_guardado ->> 1;
    coduid := (v_guardado ->> 2)::integer;
  END IF;
END $$;

-- Where each logged table writes its log: the log table with its columns, and the values of a
-- new row (alias n) that name the logged row, in the order of those columns; whether the log
-- keeps the access row.
CREATE OR REPLACE FUNCTION log_destino(p_tabela text, OUT insercao text, OUT chave text, OUT usa_uid boolean)
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_tabela
           WHEN 'tt_pro' THEN 'tl_pro (filmat, codmat, datope, msglog, filusu, codusu, coduid)'
           WHEN 'tt_gra' THEN 'tl_gra (filmat, codmat, codcor, codtam, datope, msglog, filusu, codusu, coduid)'
           WHEN 'tt_pre' THEN 'tl_pre (filpre, seqpre, datope, msglog, filusu, codusu)'
           WHEN 'tt_lot' THEN 'tl_lot (fillot, seqlot, datope, msglog, filusu, codusu, coduid)' END,
         CASE p_tabela
           WHEN 'tt_pro' THEN 'n.filmat, n.codmat'
           WHEN 'tt_gra' THEN 'n.filmat, n.codmat, n.codcor, n.codtam'
           WHEN 'tt_pre' THEN 'n.filpre, n.sequen'
           WHEN 'tt_lot' THEN 'n.codfil, n.sequen' END,
         p_tabela <> 'tt_pre'
$$;

-- The columns whose change is not a change of the row: atu_em, the time of the change, and a
-- batch's qtdest, which follows its balances.
CREATE OR REPLACE FUNCTION log_ignoradas(p_tabela text) RETURNS text[]
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_tabela WHEN 'tt_lot' THEN ARRAY['atu_em', 'qtdest'] ELSE ARRAY['atu_em'] END
$$;

-- The query giving what a table's columns are (each one's name, type and modifier, in order),
-- for the table p_tabela names (an SQL expression of its oid).
CREATE OR REPLACE FUNCTION log_sql_assinatura(p_tabela text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT 'SELECT md5(string_agg(attname || '':'' || atttypid || '':'' || atttypmod, '','' ORDER BY attnum))'
         ' FROM pg_attribute WHERE attrelid = ' || p_tabela || ' AND attnum > 0 AND NOT attisdropped'
$$;

-- The statement that logs the changed rows of one UPDATE statement over the table, reading its
-- transition tables antigas (the rows before) and novas (after), the user in $1, $2, $3.
-- The message is descreve_alteracao's, column by column: the changed columns in name order, one
-- line each, "COLUNA: antigo -> novo", a value as its JSON text, "(vazio)" for none. A column
-- of a plain type is compared by its own equality, any other by its JSON value; for the plain
-- types the two agree.
-- Each old row is paired with its new row by the table's primary key, and the statement
-- returns whether that paired them all: a key is unique before and after the statement, and the
-- server refuses a row moved to the key of a row the statement has not moved yet, so while every
-- new key is an old one each row kept its own key. When it did not (the statement changed a key)
-- nothing is written. With p_por_ordem the rows are paired by their places in the transition
-- tables (the server writes both in step, one pair per updated row).
CREATE OR REPLACE FUNCTION log_sql_alteracoes(p_tabela regclass, p_por_ordem boolean) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_nome text := (SELECT relname FROM pg_class WHERE oid = p_tabela);
  d record;
  v_colunas text;
  v_de text;
BEGIN
  d := log_destino(v_nome);
  SELECT string_agg(format(
           'CASE WHEN %s THEN %L || COALESCE(to_jsonb(o.%I) #>> ''{}'', ''(vazio)'') || '' -> '' '
           '|| COALESCE(to_jsonb(n.%I) #>> ''{}'', ''(vazio)'') END',
           CASE WHEN b.typname IN ('int2', 'int4', 'int8', 'numeric', 'float4', 'float8', 'bpchar', 'varchar',
                                   'text', 'timestamp', 'timestamptz', 'date', 'time', 'bool', 'bytea')
                     AND b.typnamespace = 'pg_catalog'::regnamespace
                     AND COALESCE((SELECT c.collisdeterministic FROM pg_collation c WHERE c.oid = a.attcollation), true)
                THEN format('o.%1$I IS DISTINCT FROM n.%1$I', a.attname)
                ELSE format('to_jsonb(o.%1$I) IS DISTINCT FROM to_jsonb(n.%1$I)', a.attname) END,
           upper(a.attname::text) || ': ', a.attname, a.attname),
           ', ' ORDER BY a.attname::text)
    INTO v_colunas
    FROM pg_attribute a
    JOIN pg_type t ON t.oid = a.atttypid
    JOIN pg_type b ON b.oid = CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE t.oid END
   WHERE a.attrelid = p_tabela AND a.attnum > 0 AND NOT a.attisdropped
     AND a.attname::text <> ALL (log_ignoradas(v_nome));
  IF p_por_ordem THEN
    v_de := '(SELECT row_number() OVER () AS log_ordem, x.* FROM antigas x) o'
            ' JOIN (SELECT row_number() OVER () AS log_ordem, x.* FROM novas x) n ON n.log_ordem = o.log_ordem';
  ELSE
    SELECT 'antigas o JOIN novas n ON ' || string_agg(format('n.%1$I = o.%1$I', a.attname), ' AND ' ORDER BY a.attnum)
      INTO v_de
      FROM pg_index i
      JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey)
     WHERE i.indrelid = p_tabela AND i.indisprimary;
  END IF;
  RETURN format('WITH par AS MATERIALIZED (SELECT %s, NULLIF(array_to_string(ARRAY[%s]::text[], chr(10)), '''') AS log_msg FROM %s),'
                ' todos AS (SELECT (SELECT count(*) FROM par) = (SELECT count(*) FROM novas) AS sim),'
                ' ins AS (INSERT INTO %s SELECT %s, localtimestamp(0), n.log_msg, $1, $2%s FROM par n, todos'
                '          WHERE todos.sim AND n.log_msg IS NOT NULL)'
                ' SELECT sim FROM todos',
                d.chave, v_colunas, v_de, d.insercao, regexp_replace(d.chave, '^n\.|(, )n\.', '\1', 'g'),
                CASE WHEN d.usa_uid THEN ', $3' ELSE '' END);
END $$;

-- The change log of INSERT statements: one "Inclusão" row per new row.
CREATE OR REPLACE FUNCTION registra_log_inclusoes() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  u record;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM novas) THEN
    RETURN NULL;
  END IF;
  u := usuario_do_log();
  IF TG_TABLE_NAME = 'tt_pro' THEN
    INSERT INTO tl_pro (filmat, codmat, datope, msglog, filusu, codusu, coduid)
    SELECT n.filmat, n.codmat, localtimestamp(0), 'Inclusão', u.filusu, u.codusu, u.coduid FROM novas n;
  ELSIF TG_TABLE_NAME = 'tt_gra' THEN
    INSERT INTO tl_gra (filmat, codmat, codcor, codtam, datope, msglog, filusu, codusu, coduid)
    SELECT n.filmat, n.codmat, n.codcor, n.codtam, localtimestamp(0), 'Inclusão', u.filusu, u.codusu, u.coduid
      FROM novas n;
  ELSIF TG_TABLE_NAME = 'tt_pre' THEN
    INSERT INTO tl_pre (filpre, seqpre, datope, msglog, filusu, codusu)
    SELECT n.filpre, n.sequen, localtimestamp(0), 'Inclusão', u.filusu, u.codusu FROM novas n;
  ELSIF TG_TABLE_NAME = 'tt_lot' THEN
    INSERT INTO tl_lot (fillot, seqlot, datope, msglog, filusu, codusu, coduid)
    SELECT n.codfil, n.sequen, localtimestamp(0), 'Inclusão', u.filusu, u.codusu, u.coduid FROM novas n;
  END IF;
  RETURN NULL;
END $$;

-- registra_log_alteracoes(), the change log of UPDATE statements, is written here from the
-- logged tables' columns, one statement per table: a statement over a table whose columns are
-- still those it was written for, that kept every key, is logged by it; any other by the
-- statements log_sql_alteracoes writes then. (The transition tables are seen by the trigger's
-- function alone, not by the routines it calls.) A statement of a few rows runs the plan the
-- session keeps; a larger one is planned for its own rows, since a plan kept from a statement
-- of one row pairs the rows by comparing each with every other.
DO $gera$
DECLARE
  v_ramos text := '';
  v_tabela text;
  v_assinatura text;
  v_sql text;
BEGIN
  FOREACH v_tabela IN ARRAY ARRAY['tt_pro', 'tt_gra', 'tt_pre', 'tt_lot'] LOOP
    EXECUTE log_sql_assinatura(quote_literal(v_tabela) || '::regclass') INTO v_assinatura;
    v_sql := log_sql_alteracoes(v_tabela::regclass, false);
    v_ramos := v_ramos || format(
      E'  %s TG_TABLE_NAME = %L AND (%s) = %L THEN\n'
      || E'    IF v_linhas <= 64 THEN\n'
      || E'      %s\n'
      || E'        INTO v_todos;\n'
      || E'    ELSE\n'
      || E'      EXECUTE %L INTO v_todos USING u.filusu, u.codusu, u.coduid;\n'
      || E'    END IF;\n',
      CASE WHEN v_ramos = '' THEN 'IF' ELSE 'ELSIF' END, v_tabela,
      log_sql_assinatura('TG_RELID'), v_assinatura,
      replace(replace(replace(v_sql, '$1', 'u.filusu'), '$2', 'u.codusu'), '$3', 'u.coduid'), v_sql);
  END LOOP;
  EXECUTE format($f$
CREATE OR REPLACE FUNCTION registra_log_alteracoes() RETURNS trigger
LANGUAGE plpgsql AS $corpo$
DECLARE
  u record;
  v_todos boolean;
  v_linhas bigint := (SELECT count(*) FROM novas);
BEGIN
  IF v_linhas = 0 THEN
    RETURN NULL;
  END IF;
  u := usuario_do_log();
%s  END IF;
  -- the table's columns changed since: the statement written from the catalog as it stands
  IF v_todos IS NULL THEN
    EXECUTE log_sql_alteracoes(TG_RELID, false) INTO v_todos USING u.filusu, u.codusu, u.coduid;
  END IF;
  -- a key changed: the rows paired by place
  IF NOT v_todos THEN
    EXECUTE log_sql_alteracoes(TG_RELID, true) USING u.filusu, u.codusu, u.coduid;
  END IF;
  RETURN NULL;
END $corpo$
$f$, v_ramos);
END $gera$;

-- Statement triggers over the transition tables (one per event: a trigger with transition
-- tables takes one event).
DROP TRIGGER IF EXISTS tg_pro_log ON tt_pro;
DROP TRIGGER IF EXISTS tg_gra_log ON tt_gra;
DROP TRIGGER IF EXISTS tg_pre_log ON tt_pre;
DROP TRIGGER IF EXISTS tg_lot_log ON tt_lot;
DROP FUNCTION IF EXISTS registra_log();
DO $$
DECLARE
  v_tabela text;
  v_nome text;
BEGIN
  FOREACH v_tabela IN ARRAY ARRAY['tt_pro', 'tt_gra', 'tt_pre', 'tt_lot'] LOOP
    v_nome := 'tg_' || substr(v_tabela, 4) || '_log';
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I', v_nome || '_inclusao', v_tabela);
    EXECUTE format('CREATE TRIGGER %I AFTER INSERT ON %I REFERENCING NEW TABLE AS novas'
                   ' FOR EACH STATEMENT EXECUTE FUNCTION registra_log_inclusoes()', v_nome || '_inclusao', v_tabela);
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I', v_nome || '_alteracao', v_tabela);
    EXECUTE format('CREATE TRIGGER %I AFTER UPDATE ON %I REFERENCING OLD TABLE AS antigas NEW TABLE AS novas'
                   ' FOR EACH STATEMENT EXECUTE FUNCTION registra_log_alteracoes()', v_nome || '_alteracao',
                   v_tabela);
  END LOOP;
END $$;
