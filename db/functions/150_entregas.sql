-- What the database keeps on the delivery tables (db/schema/150_entregas.sql): the numbers no
-- writer sends, the letters derived from other columns, the time stamps and the change logs.
-- Times are the server's clock to the second (agora()); the user of a log row is the
-- program's user of the session (usuario_da_sessao()).

-- True when a text is NULL or only blanks (a char column sent as '' reads as blanks).
CREATE OR REPLACE FUNCTION ent_vazio(p_texto text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$ SELECT COALESCE(btrim(p_texto), '') = '' $$;

-- The next number of the sequence, right-aligned with blanks in 10 characters, that the
-- table does not already hold for the branch (rows written with numbers of their own are
-- skipped). The table is keyed by the branch column named and sequen, both char; the values
-- are compared as char, so the lookup is one probe of the key's index and not a read of the
-- whole table at every insert.
CREATE OR REPLACE FUNCTION proximo_sequen_livre(p_sequencia regclass, p_tabela regclass,
                                                p_coluna_filial text, p_filial text)
RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
  v_numero text;
  v_existe boolean;
BEGIN
  LOOP
    v_numero := lpad(nextval(p_sequencia)::text, 10);
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s WHERE %I = $1 AND sequen = $2)',
                   p_tabela, p_coluna_filial)
      INTO v_existe USING p_filial::bpchar, v_numero::bpchar;
    EXIT WHEN NOT v_existe;
  END LOOP;
  RETURN v_numero;
END $$;

-- The log line of a change of state: "STATUS: DE x PARA y".
CREATE OR REPLACE FUNCTION linha_status(p_antes text, p_depois text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT 'STATUS: DE ' || COALESCE(btrim(p_antes), '') || ' PARA ' || COALESCE(btrim(p_depois), '')
$$;

-- Delivery items, before each insert and update:
-- * sequen: an insert that leaves it out or sends it blank gets the next number of sq_ivo,
--   right-aligned with blanks in 10 characters, skipping numbers the branch already holds.
--   Numbers come from a sequence, so two stations inserting items of one branch at the same
--   time never wait for each other and never get the same number; a number of a transaction
--   that rolls back is not handed out again. An insert that sends its own number keeps it,
--   and the sequence is moved past it so that later numbers do not run into it.
-- * blank texts of the origin groups, of the volume (seqvol), the load (filrom, seqrom) and
--   the manifest's note (filimp, seqimp) are stored as NULL: empty means "none", whether a
--   writer sends NULL or ''.
-- * origem: 'O' for an item of a DAV, 'V' of a sales note, 'R' of a restock order (the
--   table's check refuses a row with no origin group, two groups or a group half filled).
-- * temrom: 'T' while the item is on a load (filrom and seqrom filled), else 'F'.
-- * signat: 0 when a writer sends it empty (rows inserted by the program carry 0).
-- * dathor: the time of the write, on every insert and update.
-- * datsep, the picking time: stamped when the item becomes picked ('P' Separado or
--   'E' Entregue) while it has none; kept while it moves between the other states, so a
--   picked item closed later, declared missing or set to be returned keeps the time it was
--   picked; cleared when the item is opened again ('A'), since what it holds is then not yet
--   picked. A writer that sets datsep itself keeps the value it sets.
CREATE OR REPLACE FUNCTION ent_ivo_antes() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_ultimo bigint;
BEGIN
  IF ent_vazio(NEW.filped) THEN NEW.filped := NULL; END IF;
  IF ent_vazio(NEW.tipped) THEN NEW.tipped := NULL; END IF;
  IF ent_vazio(NEW.numped) THEN NEW.numped := NULL; END IF;
  IF ent_vazio(NEW.filive) THEN NEW.filive := NULL; END IF;
  IF ent_vazio(NEW.seqive) THEN NEW.seqive := NULL; END IF;
  IF ent_vazio(NEW.filipe) THEN NEW.filipe := NULL; END IF;
  IF ent_vazio(NEW.numipe) THEN NEW.numipe := NULL; END IF;
  IF ent_vazio(NEW.seqvol) THEN NEW.seqvol := NULL; END IF;
  IF ent_vazio(NEW.filrom) THEN NEW.filrom := NULL; END IF;
  IF ent_vazio(NEW.seqrom) THEN NEW.seqrom := NULL; END IF;
  IF ent_vazio(NEW.filimp) THEN NEW.filimp := NULL; END IF;
  IF ent_vazio(NEW.seqimp) THEN NEW.seqimp := NULL; END IF;

  IF TG_OP = 'INSERT' THEN
    IF ent_vazio(NEW.sequen) THEN
      NEW.sequen := proximo_sequen_livre('sq_ivo', 'tt_ivo', 'filvol', NEW.filvol);
    ELSIF btrim(NEW.sequen) ~ '^[0-9]{1,18}$' THEN
      SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END INTO v_ultimo FROM sq_ivo;
      IF btrim(NEW.sequen)::bigint > v_ultimo THEN
        PERFORM setval('sq_ivo', btrim(NEW.sequen)::bigint);
      END IF;
    END IF;
  END IF;

  NEW.origem := CASE WHEN NEW.filped IS NOT NULL OR NEW.numped IS NOT NULL OR NEW.numite IS NOT NULL THEN 'O'
                     WHEN NEW.filive IS NOT NULL OR NEW.seqive IS NOT NULL OR NEW.numive IS NOT NULL THEN 'V'
                     WHEN NEW.filipe IS NOT NULL OR NEW.numipe IS NOT NULL OR NEW.iteipe IS NOT NULL THEN 'R'
                END;
  NEW.temrom := CASE WHEN NEW.filrom IS NOT NULL AND NEW.seqrom IS NOT NULL THEN 'T' ELSE 'F' END;
  NEW.signat := COALESCE(NEW.signat, 0);
  NEW.dathor := agora();

  IF TG_OP = 'INSERT' THEN
    IF NEW.datsep IS NULL AND NEW.flgest IN ('P', 'E') THEN
      NEW.datsep := NEW.dathor;
    END IF;
  ELSIF NEW.datsep IS NOT DISTINCT FROM OLD.datsep THEN
    IF NEW.flgest IN ('P', 'E') AND NEW.datsep IS NULL THEN
      NEW.datsep := NEW.dathor;
    ELSIF NEW.flgest = 'A' AND OLD.flgest <> 'A' THEN
      NEW.datsep := NULL;
    END IF;
  END IF;
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS tg_ivo_antes ON tt_ivo;
CREATE TRIGGER tg_ivo_antes BEFORE INSERT OR UPDATE ON tt_ivo
  FOR EACH ROW EXECUTE FUNCTION ent_ivo_antes();

-- Loads and manifests, before an insert: the state 'A' (Aberto) and the creation time (the
-- server's clock) when the insert leaves them out or sends them empty.
CREATE OR REPLACE FUNCTION ent_rom_antes() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF ent_vazio(NEW.flgest) THEN NEW.flgest := 'A'; END IF;
  NEW.datope := COALESCE(NEW.datope, agora());
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS tg_rom_antes ON tt_rom;
CREATE TRIGGER tg_rom_antes BEFORE INSERT ON tt_rom
  FOR EACH ROW EXECUTE FUNCTION ent_rom_antes();

-- Manifest lines, before each insert and update:
-- * datope: the creation time, the server's clock when the line is inserted without it; an
--   update that sends it empty keeps the stored one.
-- * atu_em: the server's clock at every write (the manifest screen sends it empty on new
--   lines; an empty atu_em marks a line never stored).
-- * seqcan: a cancelled line ('C') whose seqcan is empty or "0" gets a number of its own
--   (sq_irocan, right-aligned in 10), so the same sale can be listed again on the manifest
--   beside it; an active line sent without seqcan gets "0" right-aligned in 10.
CREATE OR REPLACE FUNCTION ent_iro_antes() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF ent_vazio(NEW.flgest) THEN NEW.flgest := 'N'; END IF;
  IF TG_OP = 'INSERT' THEN
    NEW.datope := COALESCE(NEW.datope, agora());
  ELSE
    NEW.datope := COALESCE(NEW.datope, OLD.datope, agora());
  END IF;
  NEW.atu_em := agora();
  IF NEW.flgest = 'C' AND COALESCE(btrim(NEW.seqcan), '') IN ('', '0') THEN
    NEW.seqcan := lpad(nextval('sq_irocan')::text, 10);
  ELSIF ent_vazio(NEW.seqcan) THEN
    NEW.seqcan := lpad('0', 10);
  END IF;
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS tg_iro_antes ON tt_iro;
CREATE TRIGGER tg_iro_antes BEFORE INSERT OR UPDATE ON tt_iro
  FOR EACH ROW EXECUTE FUNCTION ent_iro_antes();

-- Assembly orders, before each insert and update: an insert sent with an empty sequen gets
-- the next number of sq_mon, right-aligned in 10; empty filusu/codusu take the session's
-- user, an empty dathor (an order made by hand) the server's clock, and empty locali, tipmon
-- and flgest the letters of a new order ('U', '1', 'A'). atu_em is the server's clock at
-- every write.
CREATE OR REPLACE FUNCTION ent_mon_antes() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  u record;
BEGIN
  IF TG_OP = 'INSERT' THEN
    IF ent_vazio(NEW.sequen) THEN
      NEW.sequen := proximo_sequen_livre('sq_mon', 'tt_mon', 'codfil', NEW.codfil);
    END IF;
    IF ent_vazio(NEW.filusu) OR ent_vazio(NEW.codusu) THEN
      u := usuario_da_sessao();
      NEW.filusu := u.filusu;
      NEW.codusu := u.codusu;
    END IF;
    NEW.dathor := COALESCE(NEW.dathor, agora());
    IF ent_vazio(NEW.locali) THEN NEW.locali := 'U'; END IF;
    IF ent_vazio(NEW.tipmon) THEN NEW.tipmon := '1'; END IF;
    IF ent_vazio(NEW.flgest) THEN NEW.flgest := 'A'; END IF;
  END IF;
  NEW.atu_em := agora();
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS tg_mon_antes ON tt_mon;
CREATE TRIGGER tg_mon_antes BEFORE INSERT OR UPDATE ON tt_mon
  FOR EACH ROW EXECUTE FUNCTION ent_mon_antes();

-- Change logs of manifests (tl_rom), manifest lines (tl_iro) and assembly orders (tl_mon):
-- one row per inserted or changed row, "Inclusão" for a new row; for a change, first
-- "STATUS: DE x PARA y" when the state (flgest) of a manifest or a line changed (the
-- manifest's closing time is read from these lines), then one line per other changed column,
-- "COLUNA: antigo -> novo". Time stamps (atu_em, datope), the record signature, a line's
-- cancellation number and a manifest's plain-text observation (obstxt, which follows observ) are
-- not changes of their own; a write that changes nothing else logs
-- nothing. When a line's key changes (its cancellation number), its earlier log rows follow
-- it, so the log of a line is found by the line's key.
CREATE OR REPLACE FUNCTION ent_registra_log() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_msg text;
  v_status text;
  u record;
BEGIN
  IF TG_OP = 'INSERT' THEN
    v_msg := 'Inclusão';
  ELSE
    IF TG_TABLE_NAME IN ('tt_rom', 'tt_iro') AND NEW.flgest IS DISTINCT FROM OLD.flgest THEN
      v_status := linha_status(OLD.flgest, NEW.flgest);
      v_msg := descreve_alteracao(to_jsonb(OLD), to_jsonb(NEW),
                                  ARRAY['atu_em', 'datope', 'signat', 'seqcan', 'flgest', 'obstxt']);
      v_msg := concat_ws(chr(10), v_status, v_msg);
    ELSE
      v_msg := descreve_alteracao(to_jsonb(OLD), to_jsonb(NEW),
                                  ARRAY['atu_em', 'datope', 'signat', 'seqcan', 'obstxt']);
    END IF;
  END IF;

  IF TG_TABLE_NAME = 'tt_iro' AND TG_OP = 'UPDATE' THEN
    IF (NEW.codfil, NEW.sequen, NEW.filven, NEW.seqven, NEW.seqcan)
       IS DISTINCT FROM (OLD.codfil, OLD.sequen, OLD.filven, OLD.seqven, OLD.seqcan) THEN
      UPDATE tl_iro SET codfil = NEW.codfil, sequen = NEW.sequen, filven = NEW.filven,
                        seqven = NEW.seqven, seqcan = NEW.seqcan
       WHERE codfil = OLD.codfil AND sequen = OLD.sequen AND filven = OLD.filven
         AND seqven = OLD.seqven AND seqcan = OLD.seqcan;
    END IF;
  END IF;

  IF v_msg IS NULL THEN
    RETURN NULL;
  END IF;
  u := usuario_da_sessao();
  IF TG_TABLE_NAME = 'tt_rom' THEN
    INSERT INTO tl_rom (filrom, seqrom, datope, msglog, filusu, codusu, coduid)
    VALUES (NEW.codfil, NEW.sequen, agora(), v_msg, u.filusu, u.codusu, u.coduid);
  ELSIF TG_TABLE_NAME = 'tt_iro' THEN
    INSERT INTO tl_iro (codfil, sequen, filven, seqven, seqcan, datope, msglog, filusu, codusu, coduid)
    VALUES (NEW.codfil, NEW.sequen, NEW.filven, NEW.seqven, NEW.seqcan, agora(), v_msg,
            u.filusu, u.codusu, u.coduid);
  ELSIF TG_TABLE_NAME = 'tt_mon' THEN
    INSERT INTO tl_mon (codfil, sequen, datope, msglog, filusu, codusu, coduid)
    VALUES (NEW.codfil, NEW.sequen, agora(), v_msg, u.filusu, u.codusu, u.coduid);
  END IF;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_rom_log ON tt_rom;
CREATE TRIGGER tg_rom_log AFTER INSERT OR UPDATE ON tt_rom
  FOR EACH ROW EXECUTE FUNCTION ent_registra_log();
DROP TRIGGER IF EXISTS tg_iro_log ON tt_iro;
CREATE TRIGGER tg_iro_log AFTER INSERT OR UPDATE ON tt_iro
  FOR EACH ROW EXECUTE FUNCTION ent_registra_log();
DROP TRIGGER IF EXISTS tg_mon_log ON tt_mon;
CREATE TRIGGER tg_mon_log AFTER INSERT OR UPDATE ON tt_mon
  FOR EACH ROW EXECUTE FUNCTION ent_registra_log();
