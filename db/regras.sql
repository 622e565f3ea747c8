-- Rules a schema file adds over rows an installed database may already hold: a unique index or
-- constraint, a foreign key, a check, a column that may not be empty. An upgrade never stops on
-- the rows it finds: a rule some rows break is left pending, everything else is applied, and
-- db/apply.sh tells in Portuguese, in its log and to whoever started it, which rows break each
-- pending rule and how to resolve them. Every run of the installer tries the pending rules again
-- and enforces each one whose rows were resolved.
--
-- Run by db/apply.sh at every run, as the schema owner, before the schema files: it only creates
-- what is missing and replaces the routines.

CREATE TABLE IF NOT EXISTS public.regras_pendentes (
  regra     text PRIMARY KEY,     -- the constraint's or index's name
  arquivo   text NOT NULL,        -- the schema file that adds it
  tabela    text NOT NULL,
  comando   text NOT NULL,        -- the statement that enforces it
  linhas    text NOT NULL,        -- a select of the rows that break it, one text per row
  descricao text NOT NULL,        -- what the rule asks, in Portuguese
  resolucao text NOT NULL,        -- how to resolve the rows, in Portuguese
  depende   text,                 -- a rule that must be in force before this one
  desde     timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  ordem     bigint GENERATED ALWAYS AS IDENTITY
);

-- aplica_regra: enforces a rule by its statement, or leaves it pending.
--   p_regra     the constraint's or index's name (one already there counts as enforced)
--   p_comando   the statement that enforces it
--   p_linhas    a select of the rows that break it, each as one text, for the report
--   p_depende   a rule that must be in force first: while it is pending so is this one
-- Returns true when the rule is in force. Only an error of the rows (an integrity violation,
-- SQLSTATE class 23) leaves the rule pending; any other error stops the file, as before. The
-- schema file's name comes from the setting lj.arquivo (db/apply.sh sets it for each file).
CREATE OR REPLACE FUNCTION public.aplica_regra(p_regra text, p_tabela text, p_comando text, p_linhas text,
                                               p_descricao text, p_resolucao text, p_depende text DEFAULT NULL)
RETURNS boolean LANGUAGE plpgsql AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_constraint WHERE conname = p_regra AND conrelid = p_tabela::regclass)
     OR EXISTS (SELECT 1 FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid
                 WHERE c.relname = p_regra AND i.indrelid = p_tabela::regclass) THEN
    DELETE FROM public.regras_pendentes WHERE regra = p_regra;
    RETURN true;
  END IF;
  IF p_depende IS NULL OR NOT EXISTS (SELECT 1 FROM public.regras_pendentes WHERE regra = p_depende) THEN
    BEGIN
      EXECUTE p_comando;
      DELETE FROM public.regras_pendentes WHERE regra = p_regra;
      RETURN true;
    EXCEPTION WHEN integrity_constraint_violation THEN
      NULL;
    END;
  END IF;
  INSERT INTO public.regras_pendentes (regra, arquivo, tabela, comando, linhas, descricao, resolucao, depende)
  VALUES (p_regra, coalesce(nullif(current_setting('lj.arquivo', true), ''), '?'), p_tabela, p_comando, p_linhas,
          p_descricao, p_resolucao, p_depende)
  ON CONFLICT (regra) DO UPDATE
    SET comando = EXCLUDED.comando, linhas = EXCLUDED.linhas, descricao = EXCLUDED.descricao,
        resolucao = EXCLUDED.resolucao, depende = EXCLUDED.depende,
        arquivo = CASE WHEN EXCLUDED.arquivo = '?' THEN regras_pendentes.arquivo ELSE EXCLUDED.arquivo END;
  RETURN false;
END $$;

-- The expression that shows a row (alias l) of the table: its primary key's columns, then the
-- columns given, each as "COLUNA=valor" ("(vazio)" for NULL), joined by ", ".
CREATE OR REPLACE FUNCTION public.regra_mostra(p_tabela text, p_colunas text[])
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT string_agg(format('%L || coalesce(rtrim(l.%I::text), ''(vazio)'')', upper(c.coluna) || '=', c.coluna),
                    ' || '', '' || ' ORDER BY c.ordem)
    FROM (SELECT DISTINCT ON (coluna) coluna, ordem
            FROM (SELECT a.attname::text AS coluna, array_position(i.indkey::int2[], a.attnum) AS ordem
                    FROM pg_index i
                    JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey::int2[])
                   WHERE i.indrelid = p_tabela::regclass AND i.indisprimary
                  UNION ALL
                  SELECT x.coluna, 100 + x.n
                    FROM unnest(p_colunas) WITH ORDINALITY AS x(coluna, n)) todas
           ORDER BY coluna, ordem) c
$$;

-- A unique rule (a procedure, called with CALL, as the next one): p_chave the expressions it compares (as the index writes them), p_onde the
-- rows it covers (a condition; for a rule where NULLs are distinct it leaves out rows with a
-- NULL in the key), p_mostra the columns the report shows beside the row's key.
CREATE OR REPLACE PROCEDURE public.aplica_regra_unica(p_regra text, p_tabela text, p_comando text, p_chave text,
                                                      p_onde text, p_mostra text[], p_descricao text, p_resolucao text)
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM public.aplica_regra(
    p_regra, p_tabela, p_comando,
    format('SELECT %s FROM (SELECT t.*, count(*) OVER (PARTITION BY %s) AS repeticoes_regra FROM %I t WHERE %s) l'
           ' WHERE repeticoes_regra > 1 ORDER BY %s, 1', public.regra_mostra(p_tabela, p_mostra), p_chave, p_tabela,
           p_onde, p_chave),
    p_descricao, p_resolucao);
END $$;

-- A foreign key named p_regra from the columns of p_tabela to those of p_referida, with its
-- further clauses (ON DELETE CASCADE, DEFERRABLE ...); a row with a NULL in its columns names
-- nothing, as the key reads it.
CREATE OR REPLACE PROCEDURE public.aplica_chave_estrangeira(p_regra text, p_tabela text, p_colunas text[],
                                                            p_referida text, p_referidas text[],
                                                            p_clausulas text DEFAULT '', p_depende text DEFAULT NULL)
LANGUAGE plpgsql AS $$
DECLARE
  v_colunas text := (SELECT string_agg(format('%I', c), ', ' ORDER BY n) FROM unnest(p_colunas) WITH ORDINALITY x(c, n));
  v_referidas text := (SELECT string_agg(format('%I', c), ', ' ORDER BY n) FROM unnest(p_referidas) WITH ORDINALITY x(c, n));
  v_preenchidas text := (SELECT string_agg(format('l.%I IS NOT NULL', c), ' AND ') FROM unnest(p_colunas) c);
  v_iguais text := (SELECT string_agg(format('r.%I = l.%I', p_referidas[n], c), ' AND ' ORDER BY n)
                      FROM unnest(p_colunas) WITH ORDINALITY x(c, n));
  v_nomes text := upper(array_to_string(p_colunas, ', '));
BEGIN
  PERFORM public.aplica_regra(
    p_regra, p_tabela,
    format('ALTER TABLE %I ADD CONSTRAINT %I FOREIGN KEY (%s) REFERENCES %I (%s) %s', p_tabela, p_regra, v_colunas,
           p_referida, v_referidas, p_clausulas),
    format('SELECT %s FROM %I l WHERE %s AND NOT EXISTS (SELECT 1 FROM %I r WHERE %s) ORDER BY 1',
           public.regra_mostra(p_tabela, p_colunas), p_tabela, v_preenchidas, p_referida, v_iguais),
    format('cada linha de %s com %s preenchidos nomeia uma linha de %s (%s)', upper(p_tabela), v_nomes,
           upper(p_referida), upper(array_to_string(p_referidas, ', '))),
    format('crie em %s as linhas que faltam, corrija %s nessas linhas de %s para os de uma linha que exista, ou apague-as',
           upper(p_referida), v_nomes, upper(p_tabela)),
    p_depende);
END $$;

-- Tries every pending rule again, in the order they were first left pending; the number still
-- pending.
CREATE OR REPLACE FUNCTION public.regras_reaplica()
RETURNS bigint LANGUAGE plpgsql AS $$
DECLARE
  r public.regras_pendentes;
BEGIN
  FOR r IN SELECT * FROM public.regras_pendentes ORDER BY ordem LOOP
    PERFORM public.aplica_regra(r.regra, r.tabela, r.comando, r.linhas, r.descricao, r.resolucao, r.depende);
  END LOOP;
  RETURN (SELECT count(*) FROM public.regras_pendentes);
END $$;

-- The report of the pending rules, in Portuguese: each rule, the rows that break it (the first
-- p_maximo of them) and how to resolve them; empty when none is pending.
CREATE OR REPLACE FUNCTION public.regras_relatorio(p_maximo integer DEFAULT 20)
RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  r public.regras_pendentes;
  v_total bigint;
  v_linhas text;
  v_texto text := '';
  v_regras int := 0;
BEGIN
  FOR r IN SELECT * FROM public.regras_pendentes ORDER BY ordem LOOP
    v_regras := v_regras + 1;
    EXECUTE format('SELECT count(*) FROM (%s) x', r.linhas) INTO v_total;
    EXECUTE format('SELECT string_agg(''  '' || x.linha, E''\n'') FROM (SELECT * FROM (%s) y LIMIT %s) AS x(linha)',
                   r.linhas, p_maximo) INTO v_linhas;
    v_texto := v_texto || format(E'\nRegra "%s" de %s (tabela %s): %s.\n', r.regra, 'db/' || r.arquivo, upper(r.tabela),
                                 r.descricao);
    IF r.depende IS NOT NULL AND EXISTS (SELECT 1 FROM public.regras_pendentes WHERE regra = r.depende) THEN
      v_texto := v_texto || format(E'Ela só pode ser aplicada depois da regra "%s", que está pendente.\n', r.depende);
    END IF;
    IF v_total > 0 THEN
      v_texto := v_texto || format(E'%s linha(s) a contrariam%s:\n%s\n', v_total,
                                   CASE WHEN v_total > p_maximo THEN format(' (as %s primeiras)', p_maximo) ELSE '' END,
                                   v_linhas);
    END IF;
    v_texto := v_texto || format(E'Como resolver: %s.\n', r.resolucao);
  END LOOP;
  IF v_regras = 0 THEN
    RETURN '';
  END IF;
  RETURN format(E'ATENÇÃO: %s regra(s) da atualização do banco não puderam ser aplicadas por causa de linhas que já '
                'estavam gravadas. Todo o resto da atualização foi aplicado.\n', v_regras)
         || v_texto
         || E'\nDepois de resolver as linhas, rode a atualização de novo (scripts/run.sh ou db/apply.sh): cada regra '
            'passa a valer assim que nenhuma linha a contrariar.\n';
END $$;
