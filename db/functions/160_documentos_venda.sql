-- What the database keeps on the tables of the sale documents (db/schema/100_vendas.sql,
-- db/schema/160_documentos_venda.sql): the salespeople rows' numbers and kind, and the change
-- log of the documents. Correction letters are numbered by db/functions/140_cartas_correcao.sql.
-- Times are the server's clock to the second (agora()); the user of a log row is the
-- program's user of the session (usuario_da_sessao()).

-- Salespeople of a sale or DAV, before each insert and update:
-- * sequen: an insert that leaves it out or sends it blank gets the next number of sq_vdd,
--   right-aligned with blanks in 10 characters, skipping numbers the branch already holds
--   (rows written with numbers of their own). Two stations inserting at once never get the
--   same number and never wait for each other.
-- * tipvdd: 'O' when an insert sends it NULL or blank (the column's default covers an insert
--   that leaves it out).
-- * blank texts of the DAV (filped, tipped, numped) and of the sale (filven, seqven) are stored
--   as NULL: the sale-document maintenance sends the DAV empty on the rows it adds.
CREATE OR REPLACE FUNCTION ven_vdd_antes() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF ent_vazio(NEW.filped) THEN NEW.filped := NULL; END IF;
  IF ent_vazio(NEW.tipped) THEN NEW.tipped := NULL; END IF;
  IF ent_vazio(NEW.numped) THEN NEW.numped := NULL; END IF;
  IF ent_vazio(NEW.filven) THEN NEW.filven := NULL; END IF;
  IF ent_vazio(NEW.seqven) THEN NEW.seqven := NULL; END IF;
  IF TG_OP = 'INSERT' THEN
    IF ent_vazio(NEW.sequen) THEN
      NEW.sequen := proximo_sequen_livre('sq_vdd', 'tt_vdd', 'codfil', NEW.codfil);
    END IF;
    IF ent_vazio(NEW.tipvdd) THEN NEW.tipvdd := 'O'; END IF;
  END IF;
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS tg_vdd_antes ON tt_vdd;
CREATE TRIGGER tg_vdd_antes BEFORE INSERT OR UPDATE ON tt_vdd
  FOR EACH ROW EXECUTE FUNCTION ven_vdd_antes();

-- Change log of the sale documents (tl_ven): one row per inserted or changed document,
-- "Inclusão" for a new one; for a change, one line per changed column, "COLUNA: antigo ->
-- novo", the state first as "STATUS: DE x PARA y" when it changed. The record signature is not
-- a change of its own (the maintenance writes back the value it read): a write that changes
-- nothing else logs nothing.
CREATE OR REPLACE FUNCTION ven_registra_log() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_msg text;
  u record;
BEGIN
  IF TG_OP = 'INSERT' THEN
    v_msg := 'Inclusão';
  ELSE
    v_msg := descreve_alteracao(to_jsonb(OLD), to_jsonb(NEW), ARRAY['signat', 'flgest']);
    IF NEW.flgest IS DISTINCT FROM OLD.flgest THEN
      v_msg := concat_ws(chr(10), linha_status(OLD.flgest, NEW.flgest), v_msg);
    END IF;
  END IF;
  IF v_msg IS NULL THEN
    RETURN NULL;
  END IF;
  u := usuario_da_sessao();
  INSERT INTO tl_ven (filven, seqven, datope, msglog, filusu, codusu, coduid)
  VALUES (NEW.codfil, NEW.sequen, agora(), v_msg, u.filusu, u.codusu, u.coduid);
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_ven_log ON tt_ven;
CREATE TRIGGER tg_ven_log AFTER INSERT OR UPDATE ON tt_ven
  FOR EACH ROW EXECUTE FUNCTION ven_registra_log();

-- Correction letters, before an insert that leaves sequen out or sends it blank: the next
-- number of sq_cee (right-aligned in 10) that the letter's branch does not already hold, so a
-- letter written earlier with a number of its own (an imported or loaded letter) never makes
-- the next letter's insert fail on the key. Fires before tg_cee_numera (triggers of one event
-- fire in name order), which then finds the number given and stamps datinc.
CREATE OR REPLACE FUNCTION ven_cee_antes() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF ent_vazio(NEW.sequen) THEN
    NEW.sequen := proximo_sequen_livre('sq_cee', 'tt_cee', 'codfil', NEW.codfil);
  END IF;
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS tg_cee_antes ON tt_cee;
CREATE TRIGGER tg_cee_antes BEFORE INSERT ON tt_cee
  FOR EACH ROW EXECUTE FUNCTION ven_cee_antes();
