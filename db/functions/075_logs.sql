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
  SELECT u.filusu::text, u.codusu::text INTO filusu, codusu
    FROM tt_usu u
   WHERE upper(trim(u.apeusu)) = upper(session_user::text)
   ORDER BY (u.signat < 0), 1, 2 LIMIT 1;
  SELECT d.coduid::integer INTO coduid
    FROM tt_uid d
   WHERE d.session_id = pg_backend_pid() AND COALESCE(d.termin, 'F') = 'F'
   ORDER BY d.coduid DESC LIMIT 1;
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

-- The user of usuario_da_sessao as the texts of filusu, codusu and coduid, read once per
-- transaction and kept until it ends in the setting lj.usuario_do_log, where the triggers of the
-- log read it first (log_sql_usuario).
DROP FUNCTION IF EXISTS usuario_do_log();
CREATE FUNCTION usuario_do_log() RETURNS text[]
LANGUAGE plpgsql AS $$
DECLARE
  u record;
  v_usuario text[] := NULLIF(current_setting('lj.usuario_do_log', true), '')::text[];
BEGIN
  IF v_usuario IS NULL THEN
    u := usuario_da_sessao();
    v_usuario := ARRAY[u.filusu, u.codusu, u.coduid::text];
    PERFORM set_config('lj.usuario_do_log', v_usuario::text, true);
  END IF;
  RETURN v_usuario;
END $$;

-- The expression of usuario_do_log's user that a trigger of the log evaluates: the setting
-- read in place, the function called only when the transaction has not read the user yet.
CREATE OR REPLACE FUNCTION log_sql_usuario() RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT 'COALESCE(NULLIF(current_setting(''lj.usuario_do_log'', true), '''')::text[], usuario_do_log())'
$$;

-- Where each logged table writes its log: the log table with its columns, and the columns of
-- the logged row that name it, in the order of those columns; whether the log keeps the access
-- row.
DROP FUNCTION IF EXISTS log_destino(text);
CREATE FUNCTION log_destino(p_tabela text, OUT insercao text, OUT chave text[], OUT usa_uid boolean)
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_tabela
           WHEN 'tt_pro' THEN 'tl_pro (filmat, codmat, datope, msglog, filusu, codusu, coduid)'
           WHEN 'tt_gra' THEN 'tl_gra (filmat, codmat, codcor, codtam, datope, msglog, filusu, codusu, coduid)'
           WHEN 'tt_pre' THEN 'tl_pre (filpre, seqpre, datope, msglog, filusu, codusu)'
           WHEN 'tt_lot' THEN 'tl_lot (fillot, seqlot, datope, msglog, filusu, codusu, coduid)' END,
         CASE p_tabela
           WHEN 'tt_pro' THEN ARRAY['filmat', 'codmat']
           WHEN 'tt_gra' THEN ARRAY['filmat', 'codmat', 'codcor', 'codtam']
           WHEN 'tt_pre' THEN ARRAY['filpre', 'sequen']
           WHEN 'tt_lot' THEN ARRAY['codfil', 'sequen'] END,
         p_tabela <> 'tt_pre'
$$;

-- The columns whose change is not a change of the row: atu_em, the time of the change, and a
-- batch's qtdest, which follows its balances.
CREATE OR REPLACE FUNCTION log_ignoradas(p_tabela text) RETURNS text[]
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_tabela WHEN 'tt_lot' THEN ARRAY['atu_em', 'qtdest'] ELSE ARRAY['atu_em'] END
$$;

-- The query giving what a table's columns are (each one's place, name, type and modifier), for
-- the table p_tabela names (an SQL expression of its oid).
CREATE OR REPLACE FUNCTION log_sql_assinatura(p_tabela text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT 'SELECT md5(string_agg(attnum || '':'' || attname || '':'' || atttypid || '':'' || atttypmod, '','''
         ' ORDER BY attnum)) FROM pg_attribute WHERE attrelid = ' || p_tabela || ' AND attnum > 0 AND NOT attisdropped'
$$;

-- The message of a change of a row of the table, as an expression over the row before (the
-- alias or variable p_antes) and the row after (p_depois): descreve_alteracao's message, column
-- by column: the changed columns in name order, one line each, "COLUNA: antigo -> novo", a value
-- as its JSON text, "(vazio)" for none; NULL when no column but those log_ignoradas names
-- changed. A column of a plain type is compared by its own equality, any other by its JSON
-- value; for the plain types the two agree. The JSON text of a number or a text is its own text
-- (a fixed-length text's with its blanks), written here without going through JSON.
CREATE OR REPLACE FUNCTION log_sql_mensagem(p_tabela regclass, p_antes text, p_depois text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT format('NULLIF(array_to_string(ARRAY[%s]::text[], chr(10)), '''')', string_agg(format(
           'CASE WHEN %s THEN %L || COALESCE(%s, ''(vazio)'') || '' -> '' || COALESCE(%s, ''(vazio)'') END',
           CASE WHEN c.simples THEN format('%s.%I IS DISTINCT FROM %s.%I', p_antes, c.nome, p_depois, c.nome)
                ELSE format('to_jsonb(%s.%I) IS DISTINCT FROM to_jsonb(%s.%I)', p_antes, c.nome, p_depois, c.nome) END,
           upper(c.nome) || ': ',
           format(c.texto, format('%s.%I', p_antes, c.nome)), format(c.texto, format('%s.%I', p_depois, c.nome))),
           ', ' ORDER BY c.nome))
    FROM (SELECT a.attname::text AS nome,
                 b.typname IN ('int2', 'int4', 'int8', 'numeric', 'float4', 'float8', 'bpchar', 'varchar',
                               'text', 'timestamp', 'timestamptz', 'date', 'time', 'bool', 'bytea')
                   AND b.typnamespace = 'pg_catalog'::regnamespace
                   AND COALESCE((SELECT l.collisdeterministic FROM pg_collation l WHERE l.oid = a.attcollation), true)
                   AS simples,
                 CASE WHEN b.typnamespace = 'pg_catalog'::regnamespace
                           AND b.typname IN ('int2', 'int4', 'int8', 'numeric', 'varchar', 'text') THEN '%s::text'
                      WHEN b.typnamespace = 'pg_catalog'::regnamespace AND b.typname = 'bpchar'
                           THEN 'textin(bpcharout(%s))'
                      ELSE 'to_jsonb(%s) #>> ''{}''' END AS texto
            FROM pg_attribute a
            JOIN pg_type t ON t.oid = a.atttypid
            JOIN pg_type b ON b.oid = CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE t.oid END
           WHERE a.attrelid = p_tabela AND a.attnum > 0 AND NOT a.attisdropped
             AND a.attname::text <> ALL (log_ignoradas((SELECT relname::text FROM pg_class WHERE oid = p_tabela)))) c
$$;

-- The statement that logs the changed rows of one UPDATE statement over the table, reading its
-- transition tables antigas (the rows before) and novas (after): the user is p_usuario (an
-- expression of usuario_do_log's array) and the number of rows the statement changed p_linhas,
-- by default the parameters $1 and $2. Each old row is paired with its new row by the
-- table's primary key, and the statement returns whether that paired them all: a key is unique
-- before and after the statement, and the server refuses a row moved to the key of a row the
-- statement has not moved yet, so while every new key is an old one each row kept its own key.
-- When it did not (the statement changed a key) nothing is written. With p_por_ordem the rows
-- are paired by their places in the transition tables (the server writes both in step, one pair
-- per updated row).
DROP FUNCTION IF EXISTS log_sql_alteracoes(regclass, boolean);
CREATE OR REPLACE FUNCTION log_sql_alteracoes(p_tabela regclass, p_por_ordem boolean,
                                              p_usuario text DEFAULT '$1', p_linhas text DEFAULT '$2')
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  d record := log_destino((SELECT relname::text FROM pg_class WHERE oid = p_tabela));
  v_de text;
BEGIN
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
  RETURN format('WITH par AS MATERIALIZED (SELECT %s, %s AS log_msg FROM %s),'
                ' todos AS (SELECT (SELECT count(*) FROM par) = %s AS sim),'
                ' ins AS (INSERT INTO %s SELECT %s, localtimestamp(0), n.log_msg, (%s)[1], (%s)[2]%s FROM par n, todos'
                '          WHERE todos.sim AND n.log_msg IS NOT NULL)'
                ' SELECT sim FROM todos',
                (SELECT string_agg('n.' || quote_ident(c), ', ') FROM unnest(d.chave) c),
                log_sql_mensagem(p_tabela, 'o', 'n'), v_de, p_linhas, d.insercao,
                (SELECT string_agg(quote_ident(c), ', ') FROM unnest(d.chave) c),
                p_usuario, p_usuario, CASE WHEN d.usa_uid THEN format(', (%s)[3]::integer', p_usuario) ELSE '' END);
END $$;

-- The change log of INSERT statements: one "Inclusão" row per new row.
CREATE OR REPLACE FUNCTION registra_log_inclusoes() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  u text[];
BEGIN
  IF NOT EXISTS (SELECT 1 FROM novas) THEN
    RETURN NULL;
  END IF;
  u := usuario_do_log();
  IF TG_TABLE_NAME = 'tt_pro' THEN
    INSERT INTO tl_pro (filmat, codmat, datope, msglog, filusu, codusu, coduid)
    SELECT n.filmat, n.codmat, localtimestamp(0), 'Inclusão', u[1], u[2], u[3]::integer FROM novas n;
  ELSIF TG_TABLE_NAME = 'tt_gra' THEN
    INSERT INTO tl_gra (filmat, codmat, codcor, codtam, datope, msglog, filusu, codusu, coduid)
    SELECT n.filmat, n.codmat, n.codcor, n.codtam, localtimestamp(0), 'Inclusão', u[1], u[2], u[3]::integer
      FROM novas n;
  ELSIF TG_TABLE_NAME = 'tt_pre' THEN
    INSERT INTO tl_pre (filpre, seqpre, datope, msglog, filusu, codusu)
    SELECT n.filpre, n.sequen, localtimestamp(0), 'Inclusão', u[1], u[2] FROM novas n;
  ELSIF TG_TABLE_NAME = 'tt_lot' THEN
    INSERT INTO tl_lot (fillot, seqlot, datope, msglog, filusu, codusu, coduid)
    SELECT n.codfil, n.sequen, localtimestamp(0), 'Inclusão', u[1], u[2], u[3]::integer FROM novas n;
  END IF;
  RETURN NULL;
END $$;

-- Writes the change log of UPDATE statements over each logged table, registra_log_alteracoes_pro()
-- for tt_pro and so on, from the table's columns as they stand, and replaces a function whose
-- text differs. (The transition tables are seen by the trigger's function alone, not by the
-- routines it calls, so the statements are written into it.)
-- * A statement of one row: its old and new rows are read into variables and the message is
--   an expression over them, which the session prepares once per transaction; the log row is
--   written when the message is not empty. One row before and one after are a pair, whether
--   the key changed or not.
-- * A statement of a few rows runs the statement log_sql_alteracoes writes with the plan the
--   session keeps; a larger one is planned for its own rows (a plan kept from a statement of a
--   few rows pairs the rows by comparing each with every other), and pairs them by hashing
--   rather than by sorting both sides.
-- * A statement that changed a key is logged with the rows paired by place.
-- While the event triggers of log_acompanha_colunas are in place, every change of a logged
-- table's columns writes its function again; without them (an installation by a user who may
-- not create event triggers) each statement first checks that the table's columns are still
-- those its statements were written for, and when they are not, logs with the statements
-- log_sql_alteracoes writes then. The function's text names the columns it was written for
-- (log_sql_assinatura), so a column whose type changes under the same statements still has the
-- function replaced, and each session prepares its expressions again.
CREATE OR REPLACE FUNCTION gera_registra_log_alteracoes() RETURNS void
LANGUAGE plpgsql SET search_path FROM CURRENT AS $gera$
DECLARE
  v_vigiado boolean;
  v_tabela text;
  v_oid regclass;
  v_nome text;
  v_assinatura text;
  d record;
  v_corpo text;
BEGIN
  -- two sessions changing two logged tables write the functions one after the other
  PERFORM pg_advisory_xact_lock(hashtext('gera_registra_log_alteracoes'));
  v_vigiado := (SELECT count(DISTINCT e.evtevent) = 2
                  FROM pg_event_trigger e
                  JOIN pg_proc p ON p.oid = e.evtfoid AND p.proname = 'log_acompanha_colunas'
                  JOIN pg_namespace s ON s.oid = p.pronamespace AND s.nspname = current_schema()
                 WHERE e.evtevent IN ('ddl_command_end', 'sql_drop') AND e.evtenabled = 'A');
  FOREACH v_tabela IN ARRAY ARRAY['tt_pro', 'tt_gra', 'tt_pre', 'tt_lot'] LOOP
    v_oid := to_regclass(v_tabela);
    CONTINUE WHEN v_oid IS NULL;
    d := log_destino(v_tabela);
    v_nome := 'registra_log_alteracoes_' || substr(v_tabela, 4);
    EXECUTE log_sql_assinatura(v_oid::oid::text) INTO v_assinatura;
    v_corpo := format(
      E'\n-- written for the columns %9$s\n'
      || E'DECLARE\n'
      || E'  v_par record;\n'
      || E'  v_antes record;\n'
      || E'  v_depois record;\n'
      || E'  v_usuario text[];\n'
      || E'  v_filusu text;\n'
      || E'  v_codusu text;\n'
      || E'  v_coduid integer;\n'
      || E'  v_msg text;\n'
      || E'  v_linhas bigint;\n'
      || E'  v_todos boolean;\n'
      || E'  v_sql text;\n'
      || E'  v_juncao text;\n'
      || E'BEGIN\n'
      || E'%1$s'
      || E'  SELECT o, n, NOT EXISTS (SELECT FROM novas OFFSET 1) AS um INTO v_par FROM antigas o, novas n;\n'
      || E'  IF NOT FOUND THEN\n'
      || E'    RETURN NULL;\n'
      || E'  END IF;\n'
      || E'  IF v_par.um THEN\n'
      || E'    v_antes := v_par.o;\n'
      || E'    v_depois := v_par.n;\n'
      || E'    v_msg := %2$s;\n'
      || E'    IF v_msg IS NOT NULL THEN\n'
      || E'      v_usuario := %3$s;\n'
      || E'      v_filusu := v_usuario[1];\n'
      || E'      v_codusu := v_usuario[2];\n'
      || E'%6$s'
      || E'      INSERT INTO %4$s\n'
      || E'      VALUES (%5$s, localtimestamp(0), v_msg, v_filusu, v_codusu%11$s);\n'
      || E'    END IF;\n'
      || E'    RETURN NULL;\n'
      || E'  END IF;\n'
      || E'  v_linhas := (SELECT count(*) FROM novas);\n'
      || E'  v_usuario := %3$s;\n'
      || E'  IF v_linhas <= 64 THEN\n'
      || E'    %7$s\n'
      || E'      INTO v_todos;\n'
      || E'  ELSE\n'
      || E'    v_sql := %8$L;\n'
      || E'  END IF;\n'
      || E'%10$s'
      || E'  IF v_sql IS NOT NULL OR NOT v_todos THEN\n'
      || E'    v_juncao := current_setting(''enable_mergejoin'');\n'
      || E'    PERFORM set_config(''enable_mergejoin'', ''off'', true);\n'
      || E'    IF v_sql IS NOT NULL THEN\n'
      || E'      EXECUTE v_sql INTO v_todos USING v_usuario, v_linhas;\n'
      || E'    END IF;\n'
      || E'    -- a key changed: the rows paired by place\n'
      || E'    IF NOT v_todos THEN\n'
      || E'      EXECUTE log_sql_alteracoes(TG_RELID, true) USING v_usuario, v_linhas;\n'
      || E'    END IF;\n'
      || E'    PERFORM set_config(''enable_mergejoin'', v_juncao, true);\n'
      || E'  END IF;\n'
      || E'  RETURN NULL;\n'
      || E'END ',
      CASE WHEN v_vigiado THEN ''
           ELSE format(E'  IF (%s) = %L THEN\n', log_sql_assinatura('TG_RELID'), v_assinatura) END,
      log_sql_mensagem(v_oid, 'v_antes', 'v_depois'), log_sql_usuario(), d.insercao,
      (SELECT string_agg(format('v_depois.%I', c), ', ') FROM unnest(d.chave) c),
      CASE WHEN d.usa_uid THEN E'      v_coduid := v_usuario[3]::integer;\n' ELSE '' END,
      log_sql_alteracoes(v_oid, false, 'v_usuario', 'v_linhas'), log_sql_alteracoes(v_oid, false),
      v_assinatura,
      CASE WHEN v_vigiado THEN ''
           ELSE E'  ELSE\n'
                || E'  -- columns changed since the statements above were written: those the table has now\n'
                || E'  v_linhas := (SELECT count(*) FROM novas);\n'
                || E'  IF v_linhas = 0 THEN\n'
                || E'    RETURN NULL;\n'
                || E'  END IF;\n'
                || format(E'  v_usuario := %s;\n', log_sql_usuario())
                || E'  v_sql := log_sql_alteracoes(TG_RELID, false);\n'
                || E'  END IF;\n' END,
      CASE WHEN d.usa_uid THEN ', v_coduid' ELSE '' END);
    IF v_corpo IS DISTINCT FROM (SELECT p.prosrc FROM pg_proc p
                                   JOIN pg_namespace s ON s.oid = p.pronamespace AND s.nspname = current_schema()
                                  WHERE p.proname = v_nome AND p.pronargs = 0) THEN
      EXECUTE format('CREATE OR REPLACE FUNCTION %I() RETURNS trigger LANGUAGE plpgsql AS %L', v_nome, v_corpo);
    END IF;
  END LOOP;
END $gera$;

-- The text of log_acompanha_colunas(), the function of the event triggers that keep the change
-- logs of the schema's tables written for the tables as they stand: after a command that changes a table whose changes are logged
-- (ALTER TABLE), or that drops a column of one with an object the column depended on (DROP TYPE
-- ... CASCADE), it has gera_registra_log_alteracoes write them again. A command over any other
-- table, of this program or of another sharing the database, finds nothing to do; what it reads
-- is the catalogs, by no name looked up through a schema the user may not be allowed to use.
CREATE OR REPLACE FUNCTION log_sql_acompanha_colunas(p_esquema text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT format($f$
CREATE OR REPLACE FUNCTION %1$I.log_acompanha_colunas() RETURNS event_trigger
LANGUAGE plpgsql SET search_path = pg_catalog AS $corpo$
DECLARE
  v_segue boolean := false;
BEGIN
  IF TG_EVENT = 'ddl_command_end' THEN
    v_segue := EXISTS (SELECT 1 FROM pg_event_trigger_ddl_commands() c
                         JOIN pg_trigger g ON g.tgrelid = c.objid
                         JOIN pg_proc p ON p.oid = g.tgfoid AND p.proname LIKE 'registra\_log\_alteracoes\_%%'
                         JOIN pg_namespace s ON s.oid = p.pronamespace AND s.nspname = %2$L
                        WHERE c.classid = 'pg_class'::regclass);
  ELSIF TG_EVENT = 'sql_drop' AND TG_TAG <> 'ALTER TABLE' THEN
    v_segue := EXISTS (SELECT 1 FROM pg_event_trigger_dropped_objects() c
                         JOIN pg_trigger g ON g.tgrelid = c.objid
                         JOIN pg_proc p ON p.oid = g.tgfoid AND p.proname LIKE 'registra\_log\_alteracoes\_%%'
                         JOIN pg_namespace s ON s.oid = p.pronamespace AND s.nspname = %2$L
                        WHERE c.classid = 'pg_class'::regclass AND c.objsubid > 0);
  END IF;
  IF v_segue THEN
    PERFORM %1$I.gera_registra_log_alteracoes();
  END IF;
END $corpo$
$f$, p_esquema, p_esquema)
$$;

-- The event triggers, created by a superuser only, who owns them and their function; they fire
-- whatever the session's replication role, as the statement triggers do. Event triggers belong
-- to the whole database: theirs are named after the schema.
DO $$
DECLARE
  v_papel name := current_user;
  v_esquema name := current_schema();
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = session_user AND rolsuper) THEN
    RETURN;
  END IF;
  IF v_papel <> session_user THEN
    EXECUTE 'RESET ROLE';
  END IF;
  EXECUTE log_sql_acompanha_colunas(v_esquema);
  EXECUTE format('DROP EVENT TRIGGER IF EXISTS %I', v_esquema || '_log_colunas_alteradas');
  EXECUTE format('DROP EVENT TRIGGER IF EXISTS %I', v_esquema || '_log_colunas_removidas');
  EXECUTE format('CREATE EVENT TRIGGER %I ON ddl_command_end WHEN TAG IN (''ALTER TABLE'')'
                 ' EXECUTE FUNCTION %I.log_acompanha_colunas()', v_esquema || '_log_colunas_alteradas', v_esquema);
  EXECUTE format('CREATE EVENT TRIGGER %I ON sql_drop EXECUTE FUNCTION %I.log_acompanha_colunas()',
                 v_esquema || '_log_colunas_removidas', v_esquema);
  EXECUTE format('ALTER EVENT TRIGGER %I ENABLE ALWAYS', v_esquema || '_log_colunas_alteradas');
  EXECUTE format('ALTER EVENT TRIGGER %I ENABLE ALWAYS', v_esquema || '_log_colunas_removidas');
  IF v_papel <> session_user THEN
    EXECUTE format('SET ROLE %I', v_papel);
  END IF;
END $$;

SELECT gera_registra_log_alteracoes();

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
                   ' FOR EACH STATEMENT EXECUTE FUNCTION %I()', v_nome || '_alteracao', v_tabela,
                   'registra_log_alteracoes_' || substr(v_tabela, 4));
  END LOOP;
END $$;
DROP FUNCTION IF EXISTS registra_log_alteracoes();
