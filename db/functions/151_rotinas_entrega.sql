-- Routines the delivery screens call on the delivery items (tt_ivo): the quantity still to
-- pick of a document item, the totals of a load, the creation of the pending delivery items
-- and the linking of delivery items to the manifests that carry their sales.
--
-- Quantity of a document item, as the picking screen takes it:
--   DAV item (tt_ior)   qtdent when it is greater than 0, else qtdite
--   sale item (tt_ive)  qtdmov when embori is empty, else embqtd (the quantity in the
--                       packaging it was sold in)
-- A missing quantity counts as 0. Counts are compared rounded to 4 decimals.

-- The rule above on the item's own columns: a DAV item's qtdent and qtdite, a sale item's
-- embori, qtdmov and embqtd. Plain expressions, so the planner puts them in place in the
-- statements that call them.
CREATE OR REPLACE FUNCTION ent_qtd_dav(p_qtdent numeric, p_qtdite numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT round(CASE WHEN COALESCE(p_qtdent, 0) > 0 THEN p_qtdent ELSE COALESCE(p_qtdite, 0) END, 4)
$$;

CREATE OR REPLACE FUNCTION ent_qtd_venda(p_embori integer, p_qtdmov numeric, p_embqtd numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT round(CASE WHEN p_embori IS NULL THEN COALESCE(p_qtdmov, 0) ELSE COALESCE(p_embqtd, 0) END, 4)
$$;

-- The quantity of a DAV item by the rule above (NULL when the item does not exist).
CREATE OR REPLACE FUNCTION ent_qtd_item_dav(p_filped bpchar, p_tipped bpchar, p_numped bpchar, p_numite integer)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT ent_qtd_dav(ior.qtdent, ior.qtdite)
    FROM tt_ior ior
   WHERE ior.codfil = p_filped AND ior.tipped = p_tipped AND ior.numped = p_numped
     AND ior.numite = p_numite
$$;

-- The quantity of a sale item by the rule above (NULL when the item does not exist).
CREATE OR REPLACE FUNCTION ent_qtd_item_venda(p_filive bpchar, p_seqive bpchar, p_numive integer)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT ent_qtd_venda(ive.embori, ive.qtdmov, ive.embqtd)
    FROM tt_ive ive
   WHERE ive.codfil = p_filive AND ive.sequen = p_seqive AND ive.numite = p_numive
$$;

-- QTD_A_SEPARAR(filive, seqive, numive, filped, tipped, numped, numite) -> number
-- The quantity of one sale or DAV item still to be picked: the item's quantity (rule above)
-- less what its delivery items hold, picked (contem of the rows in 'P' Separado and
-- 'E' Entregue) or declared missing (qtdfal of the rows in 'F' Em Falta); never below 0.
-- Rows in the other states (open, cancelled, to return, not to pick, ordered) hold nothing.
-- The arguments are the two origin groups of a delivery item, NULL for the group it does not
-- have; the DAV group counts when it is filled whole, else the sale group. The delivery items
-- counted are those of the same origin (a DAV item's rows, or a sale item's rows).
-- NULL when neither group is filled whole or the item does not exist.
CREATE OR REPLACE FUNCTION qtd_a_separar(p_filive bpchar, p_seqive bpchar, p_numive integer,
                                         p_filped bpchar, p_tipped bpchar, p_numped bpchar,
                                         p_numite integer)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_qtd    numeric;
  v_tratado numeric;
BEGIN
  IF num_nonnulls(p_filped, p_tipped, p_numped, p_numite) = 4 THEN
    v_qtd := ent_qtd_item_dav(p_filped, p_tipped, p_numped, p_numite);
    SELECT COALESCE(sum(CASE WHEN ivo.flgest IN ('P', 'E') THEN COALESCE(ivo.contem, 0)
                             WHEN ivo.flgest = 'F' THEN COALESCE(ivo.qtdfal, 0)
                             ELSE 0 END), 0)
      INTO v_tratado
      FROM tt_ivo ivo
     WHERE ivo.filped = p_filped AND ivo.tipped = p_tipped AND ivo.numped = p_numped
       AND ivo.numite = p_numite;
  ELSIF num_nonnulls(p_filive, p_seqive, p_numive) = 3 THEN
    v_qtd := ent_qtd_item_venda(p_filive, p_seqive, p_numive);
    SELECT COALESCE(sum(CASE WHEN ivo.flgest IN ('P', 'E') THEN COALESCE(ivo.contem, 0)
                             WHEN ivo.flgest = 'F' THEN COALESCE(ivo.qtdfal, 0)
                             ELSE 0 END), 0)
      INTO v_tratado
      FROM tt_ivo ivo
     WHERE ivo.filive = p_filive AND ivo.seqive = p_seqive AND ivo.numive = p_numive;
  ELSE
    RETURN NULL;
  END IF;
  IF v_qtd IS NULL THEN
    RETURN NULL;
  END IF;
  RETURN greatest(round(v_qtd - round(v_tratado, 4), 4), 0);
END $$;

-- GRANDEZAS_CARGA(kind, codfil, sequen) -> number
-- A total of the load codfil + sequen: kind 'P' the weight, 'V' the volume, 'N' the value.
-- It is the sum, over the load's delivery items the load distribution lists in state
-- 'P' Separado, of the item's figure truncated to 2 decimals:
--   'P' trunc(pesbru x contem, 2), 'V' trunc(volume x contem, 2), 'N' trunc(vlrite x contem, 2)
-- with pesbru and volume the grade item's unit weight and volume (tt_gra) and vlrite the unit
-- value: the DAV item's vlrite, or for a sale item vlrmov / qtdmov (0 when qtdmov is 0).
-- These are the figures the distribution adds up as it moves items between loads, so the
-- total read here and the running total agree. The items listed are those of a DAV item of
-- delivery type '1', '2' or '7' with flgivo 'P' not cancelled, and those of a sale item not
-- cancelled ('C') that came from no DAV item or from one of type '0', '1', '2', '4', '5', '6'
-- or '7'. Empty figures count as 0; a load without such items totals 0. Another kind is
-- refused.
CREATE OR REPLACE FUNCTION grandezas_carga(p_tipo text, p_codfil bpchar, p_sequen bpchar)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_total numeric;
BEGIN
  IF p_tipo IS NULL OR upper(btrim(p_tipo)) NOT IN ('P', 'V', 'N') THEN
    RAISE EXCEPTION 'Grandeza de carga desconhecida: %', COALESCE(p_tipo, 'NULL');
  END IF;
  SELECT COALESCE(sum(trunc(CASE upper(btrim(p_tipo))
                              WHEN 'P' THEN COALESCE(it.pesbru, 0)
                              WHEN 'V' THEN COALESCE(it.volume, 0)
                              ELSE COALESCE(it.vlrite, 0) END
                            * COALESCE(it.contem, 0), 2)), 0)
    INTO v_total
    FROM (
      SELECT gra.pesbru, gra.volume, ior.vlrite, ivo.contem
        FROM tt_ivo ivo
        JOIN tt_ior ior ON ior.codfil = ivo.filped AND ior.tipped = ivo.tipped
                       AND ior.numped = ivo.numped AND ior.numite = ivo.numite
        JOIN tt_gra gra ON gra.filmat = ior.filmat AND gra.codmat = ior.codmat
                       AND gra.codcor = ior.codcor AND gra.codtam = ior.codtam
       WHERE ivo.filrom = p_codfil AND ivo.seqrom = p_sequen AND ivo.flgest = 'P'
         AND ior.tipent IN ('1', '2', '7') AND ior.flgivo = 'P' AND ior.flgest IS DISTINCT FROM 'C'
      UNION ALL
      SELECT gra.pesbru, gra.volume,
             CASE WHEN COALESCE(ive.qtdmov, 0) = 0 THEN 0 ELSE ive.vlrmov / ive.qtdmov END,
             ivo.contem
        FROM tt_ivo ivo
        JOIN tt_ive ive ON ive.codfil = ivo.filive AND ive.sequen = ivo.seqive
                       AND ive.numite = ivo.numive
        JOIN tt_gra gra ON gra.filmat = ive.filmat AND gra.codmat = ive.codmat
                       AND gra.codcor = ive.codcor AND gra.codtam = ive.codtam
       WHERE ivo.filrom = p_codfil AND ivo.seqrom = p_sequen AND ivo.flgest = 'P'
         AND ive.sitmov <> 'C'
         AND (NOT EXISTS (SELECT 1 FROM tt_ior ior
                           WHERE ior.filive = ive.codfil AND ior.seqive = ive.sequen
                             AND ior.numive = ive.numite)
              OR EXISTS (SELECT 1 FROM tt_ior ior
                          WHERE ior.filive = ive.codfil AND ior.seqive = ive.sequen
                            AND ior.numive = ive.numite
                            AND ior.tipent IN ('0', '1', '2', '4', '5', '6', '7')))
    ) it;
  RETURN v_total;
END $$;

-- CRIA_SEPARACAO(letter): creates the pending delivery items, the rows the load distribution
-- then lists; procedure (returns nothing).
-- * A DAV item gets one delivery item when it is marked for delivery (flgivo 'P'), is of a
--   delivery type the store delivers ('1' Entrega Direta, '2' Loja Entrega, '7' Venda sob
--   Encomenda), is goods (no service link, serite empty), has a quantity above 0, neither it
--   nor its DAV is cancelled ('C'), and no delivery item exists for it nor for the sale item
--   it was invoiced into. The new item of a partial separation (a DAV item divided by the
--   distribution and marked 'P') gets its row this way.
-- * A sale item gets one delivery item when it was invoiced from a DAV item of one of those
--   delivery types, neither it nor its sale is cancelled, its quantity is above 0, and no
--   delivery item exists for it nor for any DAV item invoiced into it (the goods travel
--   through the DAV's delivery items when the DAV has them).
-- So the goods of one item are never handed to the distribution twice, and a second run
-- finds nothing to do and changes nothing. Two stations calling at once take turns (a
-- transaction-wide lock): the second sees the first's rows once it commits and creates none
-- of them again.
-- The rows are born open ('A'), on no load, nothing picked, signature 0, in the branch of
-- their document (the DAV's or the sale's codfil), by the session's user; the database gives
-- their number, origin letter and time stamp.
-- The letter tells where the call comes from: 'F' the opening of the distribution, its undo
-- and the reload after a save; 'T' its refresh. Both create every missing row (a refresh that
-- created fewer rows than the opening would hide items); any other letter is refused, so a
-- wrong call is reported and not taken for a done one.
CREATE OR REPLACE FUNCTION cria_separacao(p_letra text) RETURNS void
LANGUAGE plpgsql
SET max_parallel_workers_per_gather = 0
AS $$
DECLARE
  u record;
  -- the DAV items the inserts look at (codfil, tipped, numped, numite) and the sale items they
  -- were invoiced into (filive, seqive, numive; NULL when not invoiced)
  v_fil bpchar[];
  v_tip bpchar[];
  v_num bpchar[];
  v_ite integer[];
  v_fve bpchar[];
  v_sve bpchar[];
  v_nve integer[];
BEGIN
  IF p_letra IS NULL OR upper(btrim(p_letra)) NOT IN ('F', 'T') THEN
    RAISE EXCEPTION 'Letra inválida para criar separação: %', COALESCE(p_letra, 'NULL');
  END IF;
  u := usuario_da_sessao();

  -- the same DAV items could be created by two stations at once: one waits for the other
  PERFORM pg_advisory_xact_lock(hashtext('cria_separacao'));

  -- Every row the inserts create comes from a DAV item of a delivered type that has no
  -- delivery item, whose sale item (when invoiced) has none either, and that is a marked good
  -- not cancelled (for its own row) or invoiced (for its sale item's row). These few are
  -- found first: the DAV items still marked without a delivery item (temivo 'F', kept by the
  -- triggers below) from the pages of ix_ior_sem_entrega only, the history that has its
  -- delivery items never read; the delivery items are looked up again for each, so a mark
  -- left 'F' costs a read and nothing more. Each insert is planned on their true number and
  -- reads only their rows; the inserts still test every condition. Without parallel workers
  -- (the SET above): a statement that stores into variables runs in this process alone.
  SELECT array_agg(k.codfil), array_agg(k.tipped), array_agg(k.numped), array_agg(k.numite),
         array_agg(k.filive), array_agg(k.seqive), array_agg(k.numive)
    INTO v_fil, v_tip, v_num, v_ite, v_fve, v_sve, v_nve
    FROM tt_ior k
   WHERE k.temivo = 'F'
     AND k.tipent IN ('1', '2', '7')
     AND (k.filive IS NOT NULL OR (k.flgivo = 'P' AND k.serite IS NULL AND k.flgest IS DISTINCT FROM 'C'))
     AND NOT EXISTS (SELECT 1 FROM tt_ivo ivo
                      WHERE ivo.filped = k.codfil AND ivo.tipped = k.tipped
                        AND ivo.numped = k.numped AND ivo.numite = k.numite)
     AND NOT EXISTS (SELECT 1 FROM tt_ivo ivo
                      WHERE ivo.filive = k.filive AND ivo.seqive = k.seqive AND ivo.numive = k.numive);
  IF v_fil IS NULL THEN
    RETURN;
  END IF;

  INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, flgest, filusu, codusu, signat)
  SELECT ior.codfil, ior.codfil, ior.tipped, ior.numped, ior.numite, 'A', u.filusu, u.codusu, 0
    FROM unnest(v_fil, v_tip, v_num, v_ite) AS sem (codfil, tipped, numped, numite)
    JOIN tt_ior ior ON ior.codfil = sem.codfil AND ior.tipped = sem.tipped
                   AND ior.numped = sem.numped AND ior.numite = sem.numite
    JOIN tt_orc orc ON orc.codfil = ior.codfil AND orc.tipped = ior.tipped AND orc.numped = ior.numped
   WHERE ior.flgivo = 'P'
     AND ior.tipent IN ('1', '2', '7')
     AND ior.serite IS NULL
     AND ior.flgest IS DISTINCT FROM 'C'
     AND orc.flgest IS DISTINCT FROM 'C'
     AND ent_qtd_dav(ior.qtdent, ior.qtdite) > 0
     AND NOT EXISTS (SELECT 1 FROM tt_ivo ivo
                      WHERE ivo.filped = ior.codfil AND ivo.tipped = ior.tipped
                        AND ivo.numped = ior.numped AND ivo.numite = ior.numite)
     AND (ior.filive IS NULL OR ior.seqive IS NULL OR ior.numive IS NULL
          OR NOT EXISTS (SELECT 1 FROM tt_ivo ivo
                          WHERE ivo.filive = ior.filive AND ivo.seqive = ior.seqive
                            AND ivo.numive = ior.numive))
   ORDER BY ior.codfil, ior.tipped, ior.numped, ior.numite;

  -- (a sale item whose DAV item got its row just now drops out by the last test)
  INSERT INTO tt_ivo (filvol, filive, seqive, numive, flgest, filusu, codusu, signat)
  SELECT ive.codfil, ive.codfil, ive.sequen, ive.numite, 'A', u.filusu, u.codusu, 0
    FROM tt_ive ive
    JOIN tt_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
   WHERE (ive.codfil, ive.sequen, ive.numite) IN
           (SELECT * FROM unnest(v_fve, v_sve, v_nve))
     AND ive.sitmov <> 'C'
     AND ven.flgest IS DISTINCT FROM 'C'
     AND ent_qtd_venda(ive.embori, ive.qtdmov, ive.embqtd) > 0
     AND EXISTS (SELECT 1 FROM tt_ior ior
                  WHERE ior.filive = ive.codfil AND ior.seqive = ive.sequen
                    AND ior.numive = ive.numite AND ior.tipent IN ('1', '2', '7'))
     AND NOT EXISTS (SELECT 1 FROM tt_ivo ivo
                      WHERE ivo.filive = ive.codfil AND ivo.seqive = ive.sequen
                        AND ivo.numive = ive.numite)
     AND NOT EXISTS (SELECT 1 FROM tt_ior ior
                       JOIN tt_ivo ivo ON ivo.filped = ior.codfil AND ivo.tipped = ior.tipped
                                      AND ivo.numped = ior.numped AND ivo.numite = ior.numite
                      WHERE ior.filive = ive.codfil AND ior.seqive = ive.sequen
                        AND ior.numive = ive.numite)
   ORDER BY ive.codfil, ive.sequen, ive.numite;
END $$;

-- tt_ior.temivo: 'T' when a delivery item exists for the DAV item (by its DAV key) or for the
-- sale item it was invoiced into (filive, seqive, numive), else 'F'. Kept by the triggers
-- below on both tables; cria_separacao reads only the DAV items marked 'F'.
CREATE OR REPLACE FUNCTION ent_ior_tem_entrega(p_codfil bpchar, p_tipped bpchar, p_numped bpchar, p_numite integer,
                                               p_filive bpchar, p_seqive bpchar, p_numive integer)
RETURNS char
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM tt_ivo ivo
                            WHERE ivo.filped = p_codfil AND ivo.tipped = p_tipped
                              AND ivo.numped = p_numped AND ivo.numite = p_numite)
                OR EXISTS (SELECT 1 FROM tt_ivo ivo
                            WHERE ivo.filive = p_filive AND ivo.seqive = p_seqive AND ivo.numive = p_numive)
              THEN 'T' ELSE 'F' END
$$;

-- A DAV item inserted, or given another key or sale item: its mark from the delivery items
-- there are.
CREATE OR REPLACE FUNCTION ent_ior_marca() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.temivo := ent_ior_tem_entrega(NEW.codfil, NEW.tipped, NEW.numped, NEW.numite,
                                    NEW.filive, NEW.seqive, NEW.numive);
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS tg_ior_marca ON tt_ior;
CREATE TRIGGER tg_ior_marca BEFORE INSERT OR UPDATE OF codfil, tipped, numped, numite, filive, seqive, numive
  ON tt_ior FOR EACH ROW EXECUTE FUNCTION ent_ior_marca();

-- Delivery items inserted: their DAV items, and the DAV items invoiced into their sale items,
-- have one.
CREATE OR REPLACE FUNCTION ent_ivo_marca_ior() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE tt_ior ior SET temivo = 'T'
    FROM (SELECT DISTINCT filped, tipped, numped, numite FROM novas WHERE filped IS NOT NULL) n
   WHERE ior.codfil = n.filped AND ior.tipped = n.tipped AND ior.numped = n.numped AND ior.numite = n.numite
     AND ior.temivo <> 'T';
  UPDATE tt_ior ior SET temivo = 'T'
    FROM (SELECT DISTINCT filive, seqive, numive FROM novas WHERE filive IS NOT NULL) n
   WHERE ior.filive = n.filive AND ior.seqive = n.seqive AND ior.numive = n.numive
     AND ior.temivo <> 'T';
  RETURN NULL;
END $$;

-- Delivery items deleted: their DAV items, and those invoiced into their sale items, keep the
-- mark only while another delivery item is there.
CREATE OR REPLACE FUNCTION ent_ivo_desmarca_ior() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE tt_ior ior SET temivo = 'F'
    FROM (SELECT i.codfil, i.tipped, i.numped, i.numite
            FROM (SELECT DISTINCT filped, tipped, numped, numite FROM antigas WHERE filped IS NOT NULL) a
            JOIN tt_ior i ON i.codfil = a.filped AND i.tipped = a.tipped AND i.numped = a.numped AND i.numite = a.numite
          UNION
          SELECT i.codfil, i.tipped, i.numped, i.numite
            FROM (SELECT DISTINCT filive, seqive, numive FROM antigas WHERE filive IS NOT NULL) a
            JOIN tt_ior i ON i.filive = a.filive AND i.seqive = a.seqive AND i.numive = a.numive) f
   WHERE ior.codfil = f.codfil AND ior.tipped = f.tipped AND ior.numped = f.numped AND ior.numite = f.numite
     AND ior.temivo = 'T'
     AND ent_ior_tem_entrega(ior.codfil, ior.tipped, ior.numped, ior.numite, ior.filive, ior.seqive, ior.numive) = 'F';
  RETURN NULL;
END $$;

-- A delivery item given another document: the old document's DAV items as after a delete, the
-- new one's as after an insert.
CREATE OR REPLACE FUNCTION ent_ivo_documento_mudou() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE tt_ior SET temivo = 'T'
   WHERE codfil = NEW.filped AND tipped = NEW.tipped AND numped = NEW.numped AND numite = NEW.numite
     AND temivo <> 'T';
  UPDATE tt_ior SET temivo = 'T'
   WHERE filive = NEW.filive AND seqive = NEW.seqive AND numive = NEW.numive AND temivo <> 'T';
  UPDATE tt_ior ior SET temivo = 'F'
   WHERE ((ior.codfil = OLD.filped AND ior.tipped = OLD.tipped AND ior.numped = OLD.numped
           AND ior.numite = OLD.numite)
          OR (ior.filive = OLD.filive AND ior.seqive = OLD.seqive AND ior.numive = OLD.numive))
     AND ior.temivo = 'T'
     AND ent_ior_tem_entrega(ior.codfil, ior.tipped, ior.numped, ior.numite, ior.filive, ior.seqive, ior.numive) = 'F';
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_ivo_marca_ior ON tt_ivo;
CREATE TRIGGER tg_ivo_marca_ior AFTER INSERT ON tt_ivo REFERENCING NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION ent_ivo_marca_ior();
DROP TRIGGER IF EXISTS tg_ivo_desmarca_ior ON tt_ivo;
CREATE TRIGGER tg_ivo_desmarca_ior AFTER DELETE ON tt_ivo REFERENCING OLD TABLE AS antigas
  FOR EACH STATEMENT EXECUTE FUNCTION ent_ivo_desmarca_ior();
DROP TRIGGER IF EXISTS tg_ivo_documento_mudou ON tt_ivo;
CREATE TRIGGER tg_ivo_documento_mudou AFTER UPDATE OF filped, tipped, numped, numite, filive, seqive, numive
  ON tt_ivo FOR EACH ROW
  WHEN ((OLD.filped, OLD.tipped, OLD.numped, OLD.numite, OLD.filive, OLD.seqive, OLD.numive)
        IS DISTINCT FROM (NEW.filped, NEW.tipped, NEW.numped, NEW.numite, NEW.filive, NEW.seqive, NEW.numive))
  EXECUTE FUNCTION ent_ivo_documento_mudou();

-- CRIA_SEPARACAO_FULL(letter): the same work and letter as cria_separacao; the distribution
-- calls this name for its full refresh.
CREATE OR REPLACE FUNCTION cria_separacao_full(p_letra text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM cria_separacao(p_letra);
END $$;

-- VINCULA_ROMANEIO(): brings the load columns of the delivery items in step with the load
-- manifests; procedure (returns nothing).
-- For each active line (tt_iro.flgest 'N') of a manifest that is not cancelled (tt_rom.flgest
-- other than 'C'), the delivery items of the line's sale (filive/seqive = filven/seqven) and
-- of the DAV items invoiced into that sale (tt_ior.filive/seqive = filven/seqven) take the
-- manifest as their load (filrom, seqrom; the database then sets temrom 'T').
-- Only items on no load, or on a load that is cancelled or no longer exists, are linked: a
-- load the distribution set is never overwritten, and cancelled delivery items are left as
-- they are. A sale on more than one active manifest goes to the one whose line was written
-- last (then the highest manifest key). Nothing is unlinked: a load distribution and a
-- manifest share the same loads, so a link cannot be told to come from a cancelled line.
-- Only rows that change are written, so a second run changes nothing.
CREATE OR REPLACE FUNCTION vincula_romaneio() RETURNS void
LANGUAGE plpgsql
SET max_parallel_workers_per_gather = 0
AS $$
DECLARE
  v_filrom bpchar[];
  v_seqrom bpchar[];
  v_filvol bpchar[];
  v_sequen bpchar[];
BEGIN
  -- Only the items that may take a load are looked at, not the history on live loads: first
  -- the loads the items name that are cancelled or no longer exist (each load once, from
  -- index pages), then the items not cancelled, of a sale or a DAV, on no load
  -- (ix_ivo_sem_carga) or on one of those loads. Each step is planned on the true number the
  -- one before found, in this process alone (as in cria_separacao).
  SELECT array_agg(m.filrom), array_agg(m.seqrom)
    INTO v_filrom, v_seqrom
    FROM (SELECT DISTINCT c.filrom, c.seqrom FROM tt_ivo c
           WHERE c.filrom IS NOT NULL AND c.seqrom IS NOT NULL) m
   WHERE NOT EXISTS (SELECT 1 FROM tt_rom r
                      WHERE r.codfil = m.filrom AND r.sequen = m.seqrom AND r.flgest <> 'C');

  SELECT array_agg(k.filvol), array_agg(k.sequen)
    INTO v_filvol, v_sequen
    FROM (SELECT k.filvol, k.sequen
            FROM tt_ivo k
           WHERE k.flgest <> 'C' AND (k.filrom IS NULL OR k.seqrom IS NULL)
             AND (k.filive IS NOT NULL OR k.filped IS NOT NULL)
          UNION ALL
          SELECT k.filvol, k.sequen
            FROM unnest(v_filrom, v_seqrom) AS morta (filrom, seqrom)
            JOIN tt_ivo k ON k.filrom = morta.filrom AND k.seqrom = morta.seqrom
           WHERE k.flgest <> 'C') k;
  IF v_filvol IS NULL THEN
    RETURN;
  END IF;

  -- Each with the sale that carries it (a sale item's own, or the one its DAV item was
  -- invoiced into) and that sale's chosen line. The update tests again, on the row it
  -- writes, that the item is still free, so a load the distribution set meanwhile is kept.
  UPDATE tt_ivo ivo
     SET filrom = a.codfil, seqrom = a.seqrom
    FROM (
      SELECT k.filvol, k.sequen, l.codfil, l.sequen AS seqrom
        FROM unnest(v_filvol, v_sequen) AS livre (filvol, sequen)
        JOIN tt_ivo k ON k.filvol = livre.filvol AND k.sequen = livre.sequen
        LEFT JOIN tt_ior ior ON ior.codfil = k.filped AND ior.tipped = k.tipped
                            AND ior.numped = k.numped AND ior.numite = k.numite
        CROSS JOIN LATERAL (
          SELECT iro.codfil, iro.sequen
            FROM tt_iro iro
            JOIN tt_rom rom ON rom.codfil = iro.codfil AND rom.sequen = iro.sequen
           WHERE iro.filven = COALESCE(k.filive, ior.filive) AND iro.seqven = COALESCE(k.seqive, ior.seqive)
             AND iro.flgest = 'N' AND rom.flgest <> 'C'
           ORDER BY iro.atu_em DESC NULLS LAST, iro.datope DESC NULLS LAST, iro.codfil DESC, iro.sequen DESC
           LIMIT 1) l
    ) a
   WHERE ivo.filvol = a.filvol AND ivo.sequen = a.sequen
     AND ivo.flgest <> 'C'
     AND (ivo.filrom IS NULL OR ivo.seqrom IS NULL
          OR NOT EXISTS (SELECT 1 FROM tt_rom r
                          WHERE r.codfil = ivo.filrom AND r.sequen = ivo.seqrom AND r.flgest <> 'C'));
END $$;
