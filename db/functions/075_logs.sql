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

CREATE OR REPLACE FUNCTION registra_log() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_msg text;
  u record;
BEGIN
  IF TG_OP = 'INSERT' THEN
    v_msg := 'Inclusão';
  ELSE
    -- a batch's qtdest follows its balances: not a change of the batch
    v_msg := descreve_alteracao(to_jsonb(OLD), to_jsonb(NEW),
                                CASE TG_TABLE_NAME WHEN 'tt_lot' THEN ARRAY['atu_em', 'qtdest']
                                                   ELSE ARRAY['atu_em'] END);
    IF v_msg IS NULL THEN
      RETURN NULL;
    END IF;
  END IF;
  u := usuario_da_sessao();
  IF TG_TABLE_NAME = 'tt_pro' THEN
    INSERT INTO tl_pro (filmat, codmat, datope, msglog, filusu, codusu, coduid)
    VALUES (NEW.filmat, NEW.codmat, localtimestamp(0), v_msg, u.filusu, u.codusu, u.coduid);
  ELSIF TG_TABLE_NAME = 'tt_gra' THEN
    INSERT INTO tl_gra (filmat, codmat, codcor, codtam, datope, msglog, filusu, codusu, coduid)
    VALUES (NEW.filmat, NEW.codmat, NEW.codcor, NEW.codtam, localtimestamp(0), v_msg, u.filusu, u.codusu, u.coduid);
  ELSIF TG_TABLE_NAME = 'tt_pre' THEN
    INSERT INTO tl_pre (filpre, seqpre, datope, msglog, filusu, codusu)
    VALUES (NEW.filpre, NEW.sequen, localtimestamp(0), v_msg, u.filusu, u.codusu);
  ELSIF TG_TABLE_NAME = 'tt_lot' THEN
    INSERT INTO tl_lot (fillot, seqlot, datope, msglog, filusu, codusu, coduid)
    VALUES (NEW.codfil, NEW.sequen, localtimestamp(0), v_msg, u.filusu, u.codusu, u.coduid);
  END IF;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_pro_log ON tt_pro;
CREATE TRIGGER tg_pro_log AFTER INSERT OR UPDATE ON tt_pro FOR EACH ROW EXECUTE FUNCTION registra_log();
DROP TRIGGER IF EXISTS tg_gra_log ON tt_gra;
CREATE TRIGGER tg_gra_log AFTER INSERT OR UPDATE ON tt_gra FOR EACH ROW EXECUTE FUNCTION registra_log();
DROP TRIGGER IF EXISTS tg_pre_log ON tt_pre;
CREATE TRIGGER tg_pre_log AFTER INSERT OR UPDATE ON tt_pre FOR EACH ROW EXECUTE FUNCTION registra_log();
DROP TRIGGER IF EXISTS tg_lot_log ON tt_lot;
CREATE TRIGGER tg_lot_log AFTER INSERT OR UPDATE ON tt_lot FOR EACH ROW EXECUTE FUNCTION registra_log();
