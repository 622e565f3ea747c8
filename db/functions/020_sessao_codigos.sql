-- Session identity, server sessions and keys, as the program's Oracle-style SQL names them.

-- USERENV('SESSIONID'): the id of the current server session. It is the backend process id,
-- the same number TV_PG_STAT_ACTIVITY.PROCPID lists for the session, so a row stamped with it
-- can later be matched against the sessions that still exist.
CREATE OR REPLACE FUNCTION userenv(p_parametro text) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF upper(btrim(p_parametro)) = 'SESSIONID' THEN
    RETURN pg_backend_pid();
  END IF;
  RAISE EXCEPTION 'USERENV: parâmetro não suportado: %', p_parametro;
END $$;

-- The server's sessions, one row each; PROCPID is the session id USERENV('SESSIONID') gives.
CREATE OR REPLACE VIEW tv_pg_stat_activity AS
SELECT pid AS procpid, datname, usename, application_name, client_addr, backend_start, state
  FROM pg_stat_activity;

-- ProximoCodigo(table, complement): the next key of a table, as text.
-- Contract: for one table name (compared without regard to case and surrounding blanks) and
-- one complement (NULL and '' are the same) the keys are 1, 2, 3, ... in the order the
-- callers' transactions commit. A key is never handed out twice: a session asking while
-- another one's key is not yet committed waits for that transaction; a key of a transaction
-- that rolls back is handed out again.
CREATE OR REPLACE FUNCTION proximocodigo(p_tabela text, p_complemento text) RETURNS text
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  v_codigo bigint;
BEGIN
  IF p_tabela IS NULL OR btrim(p_tabela) = '' THEN
    RAISE EXCEPTION 'ProximoCodigo: tabela não informada';
  END IF;
  INSERT INTO tt_prx AS p (nomtab, comple, ultcod)
  VALUES (upper(btrim(p_tabela)), coalesce(p_complemento, ''), 1)
  ON CONFLICT (nomtab, comple) DO UPDATE SET ultcod = p.ultcod + 1
  RETURNING p.ultcod INTO v_codigo;
  RETURN v_codigo::text;
END $$;
