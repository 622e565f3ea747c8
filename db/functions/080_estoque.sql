-- Stock routines. Balances (tt_sal), daily summaries (tr_mov) and batch balances (tt_slt) follow
-- the documents: the movements of tv_movsal (stock entries, purchase items and sale items that
-- move stock) and the reservations of tv_reserva (reserving DAV items and sale items). Which
-- sale and DAV lines move or reserve stock, and their triggers, are in
-- db/functions/166_estoque_vendas.sql. The documents' triggers add their change
-- (435_estoque_lancamentos.sql, 465_estoque_vendas_deltas.sql, 466_estoque_compras_deltas.sql);
-- ATUALIZAMOV on request rebuilds the item's whole history (recalcula_saldo). All give the same
-- tables; a back-dated document moves every later day's opening balance.
--
-- A movement counts at one moment, the same for the balance, the daily summaries, the batch
-- balances and the average cost: a stock entry at its date (tt_lan.datmov), a purchase item at
-- its invoice's entry date (tt_com.datope) or, while that is not filled in, at its purchase
-- date (tt_com.datcmp), a sale item at the moment stamped on it (else its sale's). A movement
-- without a moment counts nowhere until it gets one.
--
-- Key parameters arrive as text and numeric (the callers' types); they are compared in the
-- columns' own types (p_x::bpchar, p_x::integer) so that the keys' indexes serve. A text
-- compared with a char column would turn the column into text and scan the whole table.

-- The value, or the replacement when the value is null or zero.
CREATE OR REPLACE FUNCTION nvlz(p_valor numeric, p_subst numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN p_valor IS NULL OR p_valor = 0 THEN p_subst ELSE p_valor END $$;

-- The branch whose stock a sale or DAV line moves or reserves: its reserving branch, else the
-- document's branch.
CREATE OR REPLACE FUNCTION filial_estoque(p_filres bpchar, p_codfil bpchar) RETURNS bpchar
LANGUAGE sql IMMUTABLE AS $$ SELECT COALESCE(NULLIF(trim(p_filres), '')::bpchar, p_codfil) $$;

-- Reservations of documents made on or before this moment are not counted: the configuration's
-- cut-off date (tt_cfg.ignora_reserva), else 01/01/1980.
CREATE OR REPLACE FUNCTION corte_reservas() RETURNS timestamp
LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT CAST(cfg.ignora_reserva AS timestamp) FROM tt_cfg cfg LIMIT 1),
                  timestamp '1980-01-01')
$$;

-- The grade item on which the stock of an item is kept and the number of units of it that one
-- unit of the item holds: a package size of a family with a balance size (td_sub.codsal) is
-- kept under that size, fatcon units each; every other item is kept under itself.
CREATE OR REPLACE FUNCTION item_saldo(p_codtam integer, OUT codtam integer, OUT fator numeric)
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(dsub.codsal, sub.codite),
         CASE WHEN dsub.codsal IS NOT NULL AND dsub.codsal <> sub.codite THEN sub.fatcon ELSE 1 END
    FROM tt_sub sub JOIN td_sub dsub ON dsub.codtab = sub.codsub
   WHERE sub.codite = p_codtam
  UNION ALL
  SELECT p_codtam, 1 WHERE NOT EXISTS (SELECT 1 FROM tt_sub WHERE codite = p_codtam)
$$;

-- The moment a purchase moves stock: its entry date, else its purchase date (NULL: neither).
CREATE OR REPLACE FUNCTION data_compra(p_datope timestamp, p_datcmp timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT COALESCE(p_datope, p_datcmp) $$;

-- The moment a movement of tv_movsal counts (NULL: it does not count): its own date; for a
-- purchase item without one (no entry date), its invoice's purchase date.
CREATE OR REPLACE FUNCTION data_movimento(p_datmov timestamp, p_origem text, p_filori text,
                                          p_seqori text)
RETURNS timestamp
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_datmov IS NOT NULL OR p_origem IS DISTINCT FROM 'ICO' THEN p_datmov
              ELSE (SELECT data_compra(com.datope, com.datcmp) FROM tt_com com
                     WHERE com.codfil = p_filori::bpchar AND com.sequen = p_seqori::bpchar)
         END
$$;

-- The movements that count in the stock of a balance item (item_saldo) in a branch, every
-- sub-stock, each with the moment it counts as datmov; movements that do not count are left
-- out. The balance, the daily summaries and the average cost all read them here.
CREATE OR REPLACE FUNCTION movimentos_saldo(p_codfil text, p_filmat text, p_codmat text,
                                            p_codcor integer, p_codtam integer)
RETURNS TABLE (codmul integer, datmov timestamp, qtdmov numeric, vlrmov numeric,
               vlr_cm numeric, vlrcmg numeric, origem char(3), filori char(3), seqori varchar,
               numori integer, sinlan char(1), tipmov char(1), nature varchar, docume varchar,
               codser char(2), fillot char(3), seqlot varchar)
LANGUAGE sql STABLE AS $$
  SELECT mov.codmul, quando.datmov, mov.qtdmov, mov.vlrmov, mov.vlr_cm, mov.vlrcmg, mov.origem,
         mov.filori, mov.seqori, mov.numori, mov.sinlan, mov.tipmov, mov.nature, mov.docume,
         mov.codser, mov.fillot, mov.seqlot
    FROM tv_movsal mov
   CROSS JOIN LATERAL (SELECT data_movimento(mov.datmov, mov.origem, mov.filori, mov.seqori)
                              AS datmov) quando
   WHERE mov.codfil = p_codfil::bpchar AND mov.filmat = p_filmat::bpchar
     AND mov.codmat = p_codmat::bpchar AND mov.codcor = p_codcor AND mov.codtam = p_codtam
     AND quando.datmov IS NOT NULL
$$;

-- Locks the balance row of an item in a branch and sub-stock until the end of the
-- transaction, creating it with the default parameters when missing, so that two sessions
-- rebuilding the same balance take turns and the second one counts the first one's
-- documents. Returns its movest ('F': the item keeps no balance in the branch).
CREATE OR REPLACE FUNCTION trava_saldo(p_codfil text, p_filmat text, p_codmat text,
                                       p_codcor integer, p_codtam integer, p_codmul integer)
RETURNS char(1)
LANGUAGE plpgsql AS $$
DECLARE
  v_movest char(1);
BEGIN
  INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul)
  VALUES (p_codfil, p_filmat, p_codmat, p_codcor, p_codtam, p_codmul)
  ON CONFLICT DO NOTHING;
  SELECT movest INTO v_movest FROM tt_sal
   WHERE codfil = p_codfil::bpchar AND filmat = p_filmat::bpchar AND codmat = p_codmat::bpchar
     AND codcor = p_codcor AND codtam = p_codtam AND codmul = p_codmul
   FOR UPDATE;
  RETURN v_movest;
END $$;

-- The quantity reserved on a balance row (p_codtam a balance size): the reservations of
-- tv_reserva there (reservas_saldo); 0 when the item keeps no balance in the branch.
CREATE OR REPLACE FUNCTION reserva_saldo(p_codfil text, p_filmat text, p_codmat text,
                                         p_codcor integer, p_codtam integer, p_codmul integer,
                                         p_movest char(1))
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_qtd numeric;
BEGIN
  IF p_movest = 'F' THEN
    RETURN 0;
  END IF;
  SELECT COALESCE(sum(res.qtdres), 0) INTO v_qtd
    FROM reservas_saldo(p_codfil, p_filmat, p_codmat, p_codcor) res
   WHERE res.codmul = p_codmul AND res.codtam = p_codtam;
  RETURN v_qtd;
END $$;

-- The last purchase item of a balance size in a branch counting before p_ate (any sub-stock, not
-- cancelled nor in transit), latest first by the moment it counts (data_compra); with p_frete,
-- the last one with a freight cost. The daily summaries point at it (filico/seqico/numico,
-- filfre/seqfre/numfre).
CREATE OR REPLACE FUNCTION ultima_compra(p_codfil bpchar, p_filmat bpchar, p_codmat bpchar,
                                         p_codcor integer, p_codtam integer, p_ate timestamp,
                                         p_frete boolean)
RETURNS TABLE (codfil char(3), sequen char(10), numite integer)
LANGUAGE sql STABLE AS $$
  SELECT i.codfil, i.sequen, i.numite
    FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
   WHERE i.codfil = p_codfil AND i.filmat = p_filmat AND i.codmat = p_codmat
     AND i.codcor = p_codcor AND i.codtam = p_codtam AND i.sitmov = 'N'
     AND (NOT p_frete OR i.cusfre IS NOT NULL)
     AND data_compra(c.datope, c.datcmp) < p_ate
   ORDER BY data_compra(c.datope, c.datcmp) DESC, i.sequen DESC, i.numite DESC
   LIMIT 1
$$;

-- Writes a rebuilt balance row: qtdest p_qtd, its reservation, and the unit cost, replacement
-- cost and freight cost of the last purchase (left as they are when there is none).
CREATE OR REPLACE FUNCTION grava_saldo(p_codfil text, p_filmat text, p_codmat text, p_codcor integer,
                                       p_codtam integer, p_codmul integer, p_qtd numeric,
                                       p_movest char(1))
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_ico record;
BEGIN
  SELECT i.vlrmov / NULLIF(i.qtdmov, 0) AS precmp, i.cusrep, i.cusfre INTO v_ico
    FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
   WHERE i.codfil = p_codfil::bpchar AND i.filmat = p_filmat::bpchar AND i.codmat = p_codmat::bpchar
     AND i.codcor = p_codcor AND i.codtam = p_codtam AND i.sitmov = 'N'
     AND data_compra(c.datope, c.datcmp) IS NOT NULL
   ORDER BY data_compra(c.datope, c.datcmp) DESC, i.sequen DESC, i.numite DESC LIMIT 1;

  UPDATE tt_sal
     SET qtdest = p_qtd,
         reserv = reserva_saldo(p_codfil, p_filmat, p_codmat, p_codcor, p_codtam, p_codmul, p_movest),
         precmp = CASE WHEN v_ico IS NULL THEN precmp ELSE round(v_ico.precmp, 4) END,
         repcmp = CASE WHEN v_ico IS NULL THEN repcmp ELSE v_ico.cusrep END,
         frecmp = CASE WHEN v_ico IS NULL THEN frecmp ELSE v_ico.cusfre END
   WHERE codfil = p_codfil::bpchar AND filmat = p_filmat::bpchar AND codmat = p_codmat::bpchar
     AND codcor = p_codcor AND codtam = p_codtam AND codmul = p_codmul;
END $$;

-- Rebuilds the balance of one item in one branch and sub-stock from its documents (the
-- movements of movimentos_saldo and the reservations of reservas_saldo; p_codtam is a balance
-- size, see item_saldo):
-- * the balance row exists afterwards and stays locked until the end of the transaction
--   (trava_saldo);
-- * with movest 'T' (the item moves stock in the branch), tr_mov holds one row per day with
--   movements: qtdcom/vlrcom the purchases, qtdout/vlrout the stock entries (signed),
--   qtdven/vlrven the sales (lines of sales and exchanges leaving, less those coming back),
--   venfis/venfin the lines of entry documents (coming in, so negative), nummov the number of
--   those movements, salant the closing balance of the previous row; qtdest is the sum of the
--   same movements, so the last day's closing balance is qtdest; reserv the quantity reserved
--   there;
-- * with movest 'F' the item keeps no balance there: no summary rows, qtdest and reserv 0;
-- * filico/seqico/numico of a day point at the item's last purchase in the branch counting on
--   or before that day, filfre/seqfre/numfre at the last one with a freight cost; precmp,
--   repcmp and frecmp of the balance row are the unit cost, replacement cost and freight
--   cost of the last purchase (left as they are when there is none). "Last" is by the moment
--   the purchase counts (data_compra).
-- Returns the new qtdest.
CREATE OR REPLACE FUNCTION recalcula_saldo(p_codfil text, p_filmat text, p_codmat text,
                                           p_codcor integer, p_codtam integer, p_codmul integer)
RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
  v_movest char(1);
  v_qtd numeric;
BEGIN
  v_movest := trava_saldo(p_codfil, p_filmat, p_codmat, p_codcor, p_codtam, p_codmul);

  DELETE FROM tr_mov
   WHERE codfil = p_codfil::bpchar AND codmul = p_codmul AND filmat = p_filmat::bpchar
     AND codmat = p_codmat::bpchar
     AND codcor = p_codcor AND codtam = p_codtam;

  IF v_movest = 'F' THEN
    v_qtd := 0;
  ELSE
    INSERT INTO tr_mov (codfil, codmul, filmat, codmat, codcor, codtam, datmov, salant,
                        qtdven, vlrven, qtdcom, vlrcom, qtdout, vlrout, venfis, venfin, nummov,
                        filico, seqico, numico, filfre, seqfre, numfre)
    SELECT p_codfil, p_codmul, p_filmat, p_codmat, p_codcor, p_codtam, dia.dia,
           COALESCE(sum(dia.qtdcom + dia.qtdout - dia.qtdven - dia.venfis) OVER w, 0),
           dia.qtdven, dia.vlrven, dia.qtdcom, dia.vlrcom, dia.qtdout, dia.vlrout,
           dia.venfis, dia.venfin, dia.nummov,
           ico.codfil, ico.sequen, ico.numite, fre.codfil, fre.sequen, fre.numite
      FROM (SELECT date_trunc('day', mov.datmov) AS dia,
                   COALESCE(sum(mov.qtdmov) FILTER (WHERE mov.origem = 'ICO'), 0) AS qtdcom,
                   COALESCE(sum(mov.vlrmov) FILTER (WHERE mov.origem = 'ICO'), 0) AS vlrcom,
                   COALESCE(sum(mov.qtdmov) FILTER (WHERE mov.origem NOT IN ('ICO', 'IVE')), 0) AS qtdout,
                   COALESCE(sum(mov.vlrmov) FILTER (WHERE mov.origem NOT IN ('ICO', 'IVE')), 0) AS vlrout,
                   COALESCE(-sum(mov.qtdmov) FILTER (WHERE mov.origem = 'IVE' AND mov.tipmov <> 'E'), 0) AS qtdven,
                   COALESCE(-sum(mov.vlrmov) FILTER (WHERE mov.origem = 'IVE' AND mov.tipmov <> 'E'), 0) AS vlrven,
                   COALESCE(-sum(mov.qtdmov) FILTER (WHERE mov.origem = 'IVE' AND mov.tipmov = 'E'), 0) AS venfis,
                   COALESCE(-sum(mov.vlrmov) FILTER (WHERE mov.origem = 'IVE' AND mov.tipmov = 'E'), 0) AS venfin,
                   count(*)::integer AS nummov
              FROM movimentos_saldo(p_codfil, p_filmat, p_codmat, p_codcor, p_codtam) mov
             WHERE mov.codmul = p_codmul
             GROUP BY date_trunc('day', mov.datmov)) dia
      LEFT JOIN LATERAL ultima_compra(p_codfil::bpchar, p_filmat::bpchar, p_codmat::bpchar, p_codcor,
                                      p_codtam, dia.dia + interval '1 day', false) ico ON true
      LEFT JOIN LATERAL ultima_compra(p_codfil::bpchar, p_filmat::bpchar, p_codmat::bpchar, p_codcor,
                                      p_codtam, dia.dia + interval '1 day', true) fre ON true
    WINDOW w AS (ORDER BY dia.dia ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING);

    SELECT COALESCE(sum(mov.qtdmov), 0) INTO v_qtd
      FROM movimentos_saldo(p_codfil, p_filmat, p_codmat, p_codcor, p_codtam) mov
     WHERE mov.codmul = p_codmul;
  END IF;

  PERFORM grava_saldo(p_codfil, p_filmat, p_codmat, p_codcor, p_codtam, p_codmul, v_qtd, v_movest);
  RETURN v_qtd;
END $$;

-- Rebuilds the daily summaries of some days of a balance row (p_dias, midnights: the days
-- whose movements changed) and what follows from them, leaving what recalcula_saldo would
-- leave: those days' rows again from their movements (a day without movements removed), the
-- opening balances from the first of them on, qtdest (the last day's closing balance), the
-- reservation and the last purchase's costs; with p_compra (a purchase changed) the purchase
-- pointers of every day from the first of them on. Only those days' movements are read, not
-- the item's whole history.
CREATE OR REPLACE FUNCTION recalcula_saldo_dias(p_codfil text, p_filmat text, p_codmat text,
                                                p_codcor integer, p_codtam integer, p_codmul integer,
                                                p_dias timestamp[], p_compra boolean)
RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
  v_movest char(1);
  v_min timestamp;
  v_qtd numeric;
BEGIN
  v_movest := trava_saldo(p_codfil, p_filmat, p_codmat, p_codcor, p_codtam, p_codmul);
  IF v_movest = 'F' THEN
    RETURN recalcula_saldo(p_codfil, p_filmat, p_codmat, p_codcor, p_codtam, p_codmul);
  END IF;
  SELECT min(d) INTO v_min FROM unnest(p_dias) d;

  IF v_min IS NOT NULL THEN
    DELETE FROM tr_mov
     WHERE codfil = p_codfil::bpchar AND codmul = p_codmul AND filmat = p_filmat::bpchar
       AND codmat = p_codmat::bpchar AND codcor = p_codcor AND codtam = p_codtam
       AND datmov = ANY (p_dias);
    INSERT INTO tr_mov (codfil, codmul, filmat, codmat, codcor, codtam, datmov, salant,
                        qtdven, vlrven, qtdcom, vlrcom, qtdout, vlrout, venfis, venfin, nummov,
                        filico, seqico, numico, filfre, seqfre, numfre)
    SELECT p_codfil, p_codmul, p_filmat, p_codmat, p_codcor, p_codtam, dia.dia, 0,
           dia.qtdven, dia.vlrven, dia.qtdcom, dia.vlrcom, dia.qtdout, dia.vlrout,
           dia.venfis, dia.venfin, dia.nummov,
           ico.codfil, ico.sequen, ico.numite, fre.codfil, fre.sequen, fre.numite
      FROM (SELECT date_trunc('day', mov.datmov) AS dia,
                   COALESCE(sum(mov.qtdmov) FILTER (WHERE mov.origem = 'ICO'), 0) AS qtdcom,
                   COALESCE(sum(mov.vlrmov) FILTER (WHERE mov.origem = 'ICO'), 0) AS vlrcom,
                   COALESCE(sum(mov.qtdmov) FILTER (WHERE mov.origem NOT IN ('ICO', 'IVE')), 0) AS qtdout,
                   COALESCE(sum(mov.vlrmov) FILTER (WHERE mov.origem NOT IN ('ICO', 'IVE')), 0) AS vlrout,
                   COALESCE(-sum(mov.qtdmov) FILTER (WHERE mov.origem = 'IVE' AND mov.tipmov <> 'E'), 0) AS qtdven,
                   COALESCE(-sum(mov.vlrmov) FILTER (WHERE mov.origem = 'IVE' AND mov.tipmov <> 'E'), 0) AS vlrven,
                   COALESCE(-sum(mov.qtdmov) FILTER (WHERE mov.origem = 'IVE' AND mov.tipmov = 'E'), 0) AS venfis,
                   COALESCE(-sum(mov.vlrmov) FILTER (WHERE mov.origem = 'IVE' AND mov.tipmov = 'E'), 0) AS venfin,
                   count(*)::integer AS nummov
              FROM movimentos_saldo(p_codfil, p_filmat, p_codmat, p_codcor, p_codtam) mov
             WHERE mov.codmul = p_codmul AND date_trunc('day', mov.datmov) = ANY (p_dias)
             GROUP BY date_trunc('day', mov.datmov)) dia
      LEFT JOIN LATERAL ultima_compra(p_codfil::bpchar, p_filmat::bpchar, p_codmat::bpchar, p_codcor,
                                      p_codtam, dia.dia + interval '1 day', false) ico ON true
      LEFT JOIN LATERAL ultima_compra(p_codfil::bpchar, p_filmat::bpchar, p_codmat::bpchar, p_codcor,
                                      p_codtam, dia.dia + interval '1 day', true) fre ON true;

    IF p_compra THEN
      UPDATE tr_mov t
         SET filico = ico.codfil, seqico = ico.sequen, numico = ico.numite,
             filfre = fre.codfil, seqfre = fre.sequen, numfre = fre.numite
        FROM tr_mov m
        LEFT JOIN LATERAL ultima_compra(m.codfil, m.filmat, m.codmat, m.codcor, m.codtam,
                                        m.datmov + interval '1 day', false) ico ON true
        LEFT JOIN LATERAL ultima_compra(m.codfil, m.filmat, m.codmat, m.codcor, m.codtam,
                                        m.datmov + interval '1 day', true) fre ON true
       WHERE m.codfil = p_codfil::bpchar AND m.codmul = p_codmul AND m.filmat = p_filmat::bpchar
         AND m.codmat = p_codmat::bpchar AND m.codcor = p_codcor AND m.codtam = p_codtam
         AND m.datmov >= v_min
         AND t.codfil = m.codfil AND t.codmul = m.codmul AND t.filmat = m.filmat AND t.codmat = m.codmat
         AND t.codcor = m.codcor AND t.codtam = m.codtam AND t.datmov = m.datmov
         AND (t.filico, t.seqico, t.numico, t.filfre, t.seqfre, t.numfre)
             IS DISTINCT FROM (ico.codfil, ico.sequen, ico.numite, fre.codfil, fre.sequen, fre.numite);
    END IF;

    UPDATE tr_mov t SET salant = n.salant
      FROM (SELECT m.datmov,
                   COALESCE((SELECT p.salant + p.qtdcom + p.qtdout - p.qtdven - p.venfis
                               FROM tr_mov p
                              WHERE p.codfil = p_codfil::bpchar AND p.codmul = p_codmul
                                AND p.filmat = p_filmat::bpchar AND p.codmat = p_codmat::bpchar
                                AND p.codcor = p_codcor AND p.codtam = p_codtam AND p.datmov < v_min
                              ORDER BY p.datmov DESC LIMIT 1), 0)
                   + COALESCE(sum(m.qtdcom + m.qtdout - m.qtdven - m.venfis)
                                OVER (ORDER BY m.datmov ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0)
                     AS salant
              FROM tr_mov m
             WHERE m.codfil = p_codfil::bpchar AND m.codmul = p_codmul AND m.filmat = p_filmat::bpchar
               AND m.codmat = p_codmat::bpchar AND m.codcor = p_codcor AND m.codtam = p_codtam
               AND m.datmov >= v_min) n
     WHERE t.codfil = p_codfil::bpchar AND t.codmul = p_codmul AND t.filmat = p_filmat::bpchar
       AND t.codmat = p_codmat::bpchar AND t.codcor = p_codcor AND t.codtam = p_codtam
       AND t.datmov = n.datmov AND t.salant IS DISTINCT FROM n.salant;
  END IF;

  SELECT COALESCE((SELECT m.salant + m.qtdcom + m.qtdout - m.qtdven - m.venfis
                     FROM tr_mov m
                    WHERE m.codfil = p_codfil::bpchar AND m.codmul = p_codmul
                      AND m.filmat = p_filmat::bpchar AND m.codmat = p_codmat::bpchar
                      AND m.codcor = p_codcor AND m.codtam = p_codtam
                    ORDER BY m.datmov DESC LIMIT 1), 0) INTO v_qtd;

  PERFORM grava_saldo(p_codfil, p_filmat, p_codmat, p_codcor, p_codtam, p_codmul, v_qtd, v_movest);
  RETURN v_qtd;
END $$;

-- Rebuilds only the reservation of a balance row (a document that reserves and moves nothing
-- changed), as recalcula_saldo would leave it. Returns the new reserv.
CREATE OR REPLACE FUNCTION recalcula_reserva(p_codfil text, p_filmat text, p_codmat text,
                                             p_codcor integer, p_codtam integer, p_codmul integer)
RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
  v_movest char(1);
  v_res numeric;
BEGIN
  -- locked first, then counted by a statement of its own: it sees what the session it waited
  -- for committed
  v_movest := trava_saldo(p_codfil, p_filmat, p_codmat, p_codcor, p_codtam, p_codmul);
  v_res := reserva_saldo(p_codfil, p_filmat, p_codmat, p_codcor, p_codtam, p_codmul, v_movest);
  UPDATE tt_sal SET reserv = v_res
   WHERE codfil = p_codfil::bpchar AND filmat = p_filmat::bpchar AND codmat = p_codmat::bpchar
     AND codcor = p_codcor AND codtam = p_codtam AND codmul = p_codmul;
  RETURN v_res;
END $$;

-- Rebuilds the balance of a batch in a branch and sub-stock (tt_slt.qtdest, the sum of the
-- movements that name the batch and count, see data_movimento; tt_slt.reserv, the
-- reservations that name it) and the batch's own qtdest (the sum of its balances). The
-- batch's product and colour lead to its documents. The batch is locked first (the stock
-- routines take a batch before its balances), and its documents read after.
CREATE OR REPLACE FUNCTION recalcula_saldo_lote(p_codfil text, p_codmul integer,
                                                p_fillot text, p_seqlot text)
RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
  v_lot record;
  v_qtd numeric;
  v_res numeric;
BEGIN
  IF p_fillot IS NULL OR p_seqlot IS NULL OR trim(p_fillot) = '' OR trim(p_seqlot) = '' THEN
    RETURN NULL;
  END IF;
  SELECT lot.filmat, lot.codmat, lot.codcor INTO v_lot
    FROM tt_lot lot WHERE lot.codfil = p_fillot::bpchar AND lot.sequen = p_seqlot
     FOR NO KEY UPDATE;
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  SELECT COALESCE(sum(mov.qtdmov), 0) INTO v_qtd
    FROM tv_movsal mov
   WHERE mov.filmat = v_lot.filmat AND mov.codmat = v_lot.codmat AND mov.codcor = v_lot.codcor
     AND mov.codfil = p_codfil::bpchar AND mov.codmul = p_codmul
     AND mov.fillot = p_fillot::bpchar AND mov.seqlot = p_seqlot
     AND data_movimento(mov.datmov, mov.origem, mov.filori, mov.seqori) IS NOT NULL;
  SELECT COALESCE(sum(res.qtdres), 0) INTO v_res
    FROM reservas_saldo(p_codfil, v_lot.filmat, v_lot.codmat, v_lot.codcor) res
   WHERE res.codmul = p_codmul AND res.fillot = p_fillot::bpchar AND res.seqlot = p_seqlot;
  INSERT INTO tt_slt (codfil, codmul, fillot, seqlot, qtdest, reserv)
  VALUES (p_codfil, p_codmul, p_fillot, p_seqlot, v_qtd, v_res)
  ON CONFLICT (codfil, codmul, fillot, seqlot)
  DO UPDATE SET qtdest = EXCLUDED.qtdest, reserv = EXCLUDED.reserv;
  UPDATE tt_lot SET qtdest = (SELECT COALESCE(sum(qtdest), 0) FROM tt_slt
                               WHERE fillot = p_fillot::bpchar AND seqlot = p_seqlot)
   WHERE codfil = p_fillot::bpchar AND sequen = p_seqlot;
  RETURN v_qtd;
END $$;

-- Rebuilds every balance touched by a set of document rows (codfil the stock branch, codmul,
-- the grade item, the batch; "reserva": true when the row only reserves, so that only the
-- reservation of its balance row needs rebuilding, unless another row needs the whole of it;
-- "dia": the moment the row counts, null when it counts nowhere: when every row of a balance
-- row tells it, only those days are rebuilt (recalcula_saldo_dias), else its whole history;
-- "compra": true for a purchase item, whose change moves the purchase pointers of later days).
-- Rows naming a branch, sub-stock or grade item the database does not hold are left out.
-- Balance rows are taken in key order, so that sessions lock them in the same order.
CREATE OR REPLACE FUNCTION recalcula_saldos_de(p_linhas jsonb) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, s.codtam,
                  bool_and(COALESCE(x.reserva, false)) AS so_reserva,
                  bool_and(j.l ? 'dia') AS dias_sabidos, bool_or(COALESCE(x.compra, false)) AS compra,
                  array_agg(DISTINCT date_trunc('day', x.dia)) FILTER (WHERE x.dia IS NOT NULL) AS dias
             FROM jsonb_array_elements(p_linhas) j(l)
             CROSS JOIN LATERAL jsonb_to_record(j.l)
                  AS x(codfil text, codmul integer, filmat text, codmat text, codcor integer,
                       codtam integer, reserva boolean, dia timestamp, compra boolean)
             CROSS JOIN LATERAL item_saldo(x.codtam) s
            WHERE EXISTS (SELECT 1 FROM td_fil fil WHERE fil.codfil = x.codfil::bpchar)
              AND EXISTS (SELECT 1 FROM td_mul mul WHERE mul.codtab = x.codmul)
              AND EXISTS (SELECT 1 FROM tt_gra gra
                           WHERE gra.filmat = x.filmat::bpchar AND gra.codmat = x.codmat::bpchar
                             AND gra.codcor = x.codcor AND gra.codtam = s.codtam)
            GROUP BY 1, 2, 3, 4, 5, 6
            ORDER BY 1, 2, 3, 4, 5, 6
  LOOP
    IF r.so_reserva THEN
      PERFORM recalcula_reserva(r.codfil, r.filmat, r.codmat, r.codcor, r.codtam, r.codmul);
    ELSIF r.dias_sabidos THEN
      PERFORM recalcula_saldo_dias(r.codfil, r.filmat, r.codmat, r.codcor, r.codtam, r.codmul,
                                   COALESCE(r.dias, '{}'), r.compra);
    ELSE
      PERFORM recalcula_saldo(r.codfil, r.filmat, r.codmat, r.codcor, r.codtam, r.codmul);
    END IF;
  END LOOP;
  FOR r IN SELECT DISTINCT x.codfil, x.codmul, x.fillot, x.seqlot
             FROM jsonb_to_recordset(p_linhas)
                  AS x(codfil text, codmul integer, fillot text, seqlot text)
            WHERE x.fillot IS NOT NULL AND x.seqlot IS NOT NULL
              AND EXISTS (SELECT 1 FROM td_fil fil WHERE fil.codfil = x.codfil::bpchar)
              AND EXISTS (SELECT 1 FROM td_mul mul WHERE mul.codtab = x.codmul)
            ORDER BY 1, 2, 3, 4
  LOOP
    PERFORM recalcula_saldo_lote(r.codfil, r.codmul, r.fillot, r.seqlot);
  END LOOP;
END $$;

-- A balance row's key, as the posting's lock (trava_saldos) passes it (the other columns unused).
DO $$
BEGIN
  IF to_regtype('saldo_delta') IS NULL THEN
    CREATE TYPE saldo_delta AS (codfil char(3), codmul integer, filmat char(3), codmat char(5),
                                codcor integer, codtam integer, dia timestamp, qtd numeric,
                                vlr numeric, entrou boolean, saiu boolean);
  END IF;
END $$;

-- ATUALIZAMOV: rebuilds the movement summary, balance and reservation of an item in a branch
-- and sub-stock (recalcula_saldo above) and the balances of the batches the item's movements
-- and reservations there name, as posting a document does. A package size is kept under its balance size
-- (item_saldo): asked for a box, it rebuilds the row and summaries of the unit, which hold
-- the box's stock; the box's own row is not touched. Returns the rebuilt quantity in stock in the
-- size asked for: for a package size the balance size's quantity divided by the package
-- factor (4 decimals), as SaldoDaFilial and tv_sle give it.
CREATE OR REPLACE FUNCTION atualizamov(p_codfil text, p_filmat text, p_codmat text,
                                       p_codcor numeric, p_codtam numeric, p_codmul numeric)
RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
  v_saldo record;
  v_qtd numeric;
  r record;
BEGIN
  SELECT s.codtam, s.fator INTO v_saldo FROM item_saldo(p_codtam::integer) s;
  v_qtd := recalcula_saldo(p_codfil, p_filmat, p_codmat, p_codcor::integer, v_saldo.codtam,
                           p_codmul::integer);
  FOR r IN SELECT mov.fillot, mov.seqlot FROM tv_movsal mov
            WHERE mov.codfil = p_codfil::bpchar AND mov.codmul = p_codmul::integer
              AND mov.filmat = p_filmat::bpchar
              AND mov.codmat = p_codmat::bpchar AND mov.codcor = p_codcor::integer
              AND mov.codtam = v_saldo.codtam
              AND mov.fillot IS NOT NULL AND mov.seqlot IS NOT NULL
           UNION
           SELECT res.fillot, res.seqlot
             FROM reservas_saldo(p_codfil, p_filmat, p_codmat, p_codcor::integer) res
            WHERE res.codmul = p_codmul::integer AND res.codtam = v_saldo.codtam
              AND res.fillot IS NOT NULL AND res.seqlot IS NOT NULL
  LOOP
    PERFORM recalcula_saldo_lote(p_codfil, p_codmul::integer, r.fillot, r.seqlot);
  END LOOP;
  IF v_saldo.fator = 1 THEN
    RETURN v_qtd;
  END IF;
  RETURN round(v_qtd / v_saldo.fator, 4);
END $$;

-- Balance of an item at the end of a day, from the daily summaries: the closing balance of
-- the last summary row on or before that day, per sub-stock (only p_codmul when given), summed.
-- A package size reads its balance size divided by its factor. No date: the current balance.
CREATE OR REPLACE FUNCTION saldo_dia(p_data timestamp, p_filmat text, p_codmat text,
                                     p_codcor integer, p_codtam integer, p_codfil text,
                                     p_codmul integer)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT round(COALESCE(sum(ult.saldo), 0) / max(s.fator), 4)
    FROM item_saldo(p_codtam) s
    LEFT JOIN LATERAL (
      SELECT DISTINCT ON (mov.codmul)
             COALESCE(mov.salant, 0) - COALESCE(mov.qtdven, 0) + COALESCE(mov.qtdcom, 0)
             + COALESCE(mov.qtdout, 0) - COALESCE(mov.venfis, 0) AS saldo
        FROM tr_mov mov
       WHERE mov.codfil = p_codfil::bpchar AND mov.filmat = p_filmat::bpchar
         AND mov.codmat = p_codmat::bpchar
         AND mov.codcor = p_codcor AND mov.codtam = s.codtam
         AND (p_codmul IS NULL OR mov.codmul = p_codmul)
         AND (p_data IS NULL OR mov.datmov < date_trunc('day', p_data) + interval '1 day')
       ORDER BY mov.codmul, mov.datmov DESC) ult ON true
$$;

CREATE OR REPLACE FUNCTION saldodafilial(p_data timestamp, p_filmat text, p_codmat text,
                                         p_codcor numeric, p_codtam numeric, p_codfil text,
                                         p_codmul text DEFAULT NULL)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT saldo_dia(p_data, p_filmat, p_codmat, p_codcor::integer, p_codtam::integer, p_codfil,
                   NULLIF(trim(p_codmul), '')::integer)
$$;

CREATE OR REPLACE FUNCTION saldodafilial(p_data timestamp, p_filmat text, p_codmat text,
                                         p_codcor numeric, p_codtam numeric, p_codfil text,
                                         p_codmul numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT saldo_dia(p_data, p_filmat, p_codmat, p_codcor::integer, p_codtam::integer, p_codfil,
                   p_codmul::integer)
$$;

-- Balance of a kit at the end of a day in a branch (and sub-stock when given): the smallest
-- number of kits its components' balances make, component balance / quantity in the kit,
-- not truncated (callers truncate). An item without components is not a kit: its own balance.
CREATE OR REPLACE FUNCTION saldokit(p_data timestamp, p_filmat text, p_codmat text,
                                    p_codcor numeric, p_codtam numeric, p_codfil text,
                                    p_codmul numeric DEFAULT NULL)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN count(kit.*) = 0
              THEN saldo_dia(p_data, p_filmat, p_codmat, p_codcor::integer, p_codtam::integer,
                             p_codfil, p_codmul::integer)
              ELSE round(min(saldo_dia(p_data, kit.filite, kit.codite, kit.corite, kit.tamite,
                                       p_codfil, p_codmul::integer) / kit.qtdite), 4)
         END
    FROM tt_kit kit
   WHERE kit.filmat = p_filmat::bpchar AND kit.codmat = p_codmat::bpchar
     AND kit.codcor = p_codcor::integer AND kit.codtam = p_codtam::integer
$$;

-- Stock turn of an item between two days: the quantity sold in the period (qtdven + venfis of
-- the summaries of those days: what left through sale documents less what came back through
-- them) divided by the average balance (mean of the balance at the end
-- of the day before the first day and at the end of the last day); 0 when that average is not
-- positive. Branch NULL: every branch together.
CREATE OR REPLACE FUNCTION giroestoque(p_inicio timestamp, p_fim timestamp, p_filmat text,
                                       p_codmat text, p_codcor numeric, p_codtam numeric,
                                       p_codfil text DEFAULT NULL)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_vendido numeric;
  v_medio numeric;
BEGIN
  SELECT COALESCE(sum(COALESCE(qtdven, 0) + COALESCE(venfis, 0)), 0) INTO v_vendido
    FROM tr_mov
   WHERE filmat = p_filmat::bpchar AND codmat = p_codmat::bpchar
     AND codcor = p_codcor::integer AND codtam = p_codtam::integer
     AND (p_codfil IS NULL OR codfil = p_codfil::bpchar)
     AND datmov >= date_trunc('day', p_inicio)
     AND datmov < date_trunc('day', p_fim) + interval '1 day';
  SELECT COALESCE(sum(saldo_dia(p_inicio - interval '1 day', p_filmat, p_codmat, p_codcor::integer,
                                p_codtam::integer, fil.codfil, NULL)
                      + saldo_dia(p_fim, p_filmat, p_codmat, p_codcor::integer,
                                  p_codtam::integer, fil.codfil, NULL)) / 2, 0)
    INTO v_medio
    FROM td_fil fil
   WHERE p_codfil IS NULL OR fil.codfil = p_codfil::bpchar;
  IF v_medio <= 0 THEN
    RETURN 0;
  END IF;
  RETURN round(v_vendido / v_medio, 4);
END $$;

-- Days to add to a date so that TO_CHAR(date + n, 'YYYYWW') groups the days of one
-- Sunday-to-Saturday week: the number of days between the Sunday that starts the week of
-- 1 January and 1 January itself (0 to 6).
CREATE OR REPLACE FUNCTION primeirodiaano(p_data timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
  SELECT extract(dow FROM date_trunc('year', p_data))::integer
$$;

-- Quantity in transit: purchase items invoiced to the branch (and entering the sub-stock when
-- given) whose goods have not arrived (tt_ico.sitmov 'T'). No branch: every branch.
CREATE OR REPLACE FUNCTION saldoemtransito(p_filmat text, p_codmat text, p_codcor numeric,
                                           p_codtam numeric, p_codmul numeric DEFAULT NULL,
                                           p_codfil text DEFAULT NULL)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(sum(ico.qtdmov), 0)
    FROM tt_ico ico
   WHERE ico.filmat = p_filmat::bpchar AND ico.codmat = p_codmat::bpchar
     AND ico.codcor = p_codcor::integer AND ico.codtam = p_codtam::integer AND ico.sitmov = 'T'
     AND (p_codmul IS NULL OR ico.codmul = p_codmul::integer)
     AND (p_codfil IS NULL OR ico.codfil = p_codfil::bpchar)
$$;

-- Quantity on pending purchase orders for a branch: open items (flgest 'A') of open or
-- authorised orders ('A', '2') entering that branch (item filent, else the order's branch),
-- what is left of each: qtdite - qtdcan - qtdent, never below 0. No branch: every branch.
-- p_tipo: the kind of order some callers pass; only purchase orders are kept here.
-- The last answer is kept for the statement (memo_momento): the purchase suggestion asks for a
-- row's pending orders twice in a row, within its need and beside it.
CREATE OR REPLACE FUNCTION pedidopendente(p_codfil text, p_filmat text, p_codmat text,
                                          p_codcor numeric, p_codtam numeric,
                                          p_tipo text DEFAULT NULL)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_chave text := memo_momento() || format(' %L|%L|%L|%s|%s', p_codfil, p_filmat, p_codmat, p_codcor, p_codtam);
  v_qtd numeric;
BEGIN
  IF current_setting('lj_memo.pedidopendente_chave', true) = v_chave THEN
    RETURN current_setting('lj_memo.pedidopendente')::numeric;
  END IF;
  SELECT COALESCE(sum(greatest(COALESCE(ipe.qtdite, 0) - COALESCE(ipe.qtdcan, 0)
                               - COALESCE(ipe.qtdent, 0), 0)), 0)
    INTO v_qtd
    FROM tt_ipe ipe
    JOIN tt_ped ped ON ped.codfil = ipe.codfil AND ped.numped = ipe.numped
   WHERE ipe.filmat = p_filmat::bpchar AND ipe.codmat = p_codmat::bpchar
     AND ipe.codcor = p_codcor::integer AND ipe.codtam = p_codtam::integer
     AND ipe.flgest = 'A' AND ped.flgest IN ('A', '2')
     AND (p_codfil IS NULL OR COALESCE(NULLIF(trim(ipe.filent), ''), ped.codfil) = p_codfil::bpchar);
  IF v_chave IS NOT NULL THEN
    v_chave := set_config('lj_memo.pedidopendente', v_qtd::text, true)
               || set_config('lj_memo.pedidopendente_chave', v_chave, true);
  END IF;
  RETURN v_qtd;
END $$;

-- Quantity committed to future deliveries: the future quantity (qtdfut) of the sale items
-- (tt_ive) not cancelled and not yet effected (flgfut <> 'E'), reserved in the branch
-- (filres, else the sale's branch) and sub-stock, of sales (tt_ven) not cancelled, of the
-- given sales nature (tt_ven.codnat) or of any when NULL. 0 while the sales tables are not
-- installed.
CREATE OR REPLACE FUNCTION saldovinculofuturo(p_codfil text, p_codnat numeric, p_filmat text,
                                              p_codmat text, p_codcor numeric, p_codtam numeric,
                                              p_codmul numeric)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_qtd numeric;
BEGIN
  IF to_regclass('tt_ive') IS NULL OR to_regclass('tt_ven') IS NULL THEN
    RETURN 0;
  END IF;
  EXECUTE $q$
    SELECT COALESCE(sum(COALESCE(ive.qtdfut, 0)), 0)
      FROM tt_ive ive
      JOIN tt_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
     WHERE ive.filmat = $3 AND ive.codmat = $4 AND ive.codcor = $5 AND ive.codtam = $6
       AND COALESCE(ive.sitmov, 'N') <> 'C' AND COALESCE(ive.flgfut, ' ') <> 'E'
       AND COALESCE(ive.qtdfut, 0) > 0
       AND COALESCE(NULLIF(trim(ive.filres), ''), ive.codfil) = $1
       AND ($7::numeric IS NULL OR COALESCE(ive.codmul, 0) = $7)
       AND COALESCE(ven.flgest, ' ') <> 'C'
       AND ($2::numeric IS NULL OR ven.codnat = $2)
  $q$ INTO v_qtd USING p_codfil, p_codnat, p_filmat, p_codmat, p_codcor, p_codtam, p_codmul;
  RETURN v_qtd;
END $$;

-- Storage location text: the non-empty locations 1 to 3 of the balance row joined by " / ";
-- when none is filled, the grade item's location. Stable, as concat_ws is: the server then puts
-- the expression in line in the statement that calls it, rather than calling the function once
-- for each row, which costs several times the expression's own work.
CREATE OR REPLACE FUNCTION formatalocalizacao(p_local1 text, p_local2 text, p_local3 text,
                                              p_locali text)
RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(NULLIF(concat_ws(' / ', NULLIF(trim(p_local1), ''), NULLIF(trim(p_local2), ''),
                                   NULLIF(trim(p_local3), '')), ''),
                  NULLIF(trim(p_locali), ''))
$$;

CREATE OR REPLACE FUNCTION buscalocalizacao(p_filmat text, p_codmat text, p_codcor numeric,
                                            p_codtam numeric, p_codfil text, p_codmul numeric,
                                            p_locali text)
RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT formatalocalizacao(sal.local1, sal.local2, sal.local3, p_locali)
    FROM (SELECT 1) um
    LEFT JOIN tt_sal sal ON sal.codfil = p_codfil::bpchar AND sal.filmat = p_filmat::bpchar
                        AND sal.codmat = p_codmat::bpchar AND sal.codcor = p_codcor::integer
                        AND sal.codtam = p_codtam::integer AND sal.codmul = p_codmul::integer
$$;
