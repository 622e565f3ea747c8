-- Stock entries (tt_lan) move their balances by the change, worked out per balance row and day
-- in sets: each statement's changed rows are summed per balance row and day first, then every
-- table is written by one statement (the balance rows locked in key order, the daily summaries
-- updated and inserted together, the balance rows moved), so the cost follows the rows of the
-- statement, not the items' past. The result is what recalcula_saldo gives (ATUALIZAMOV and the
-- "&Recalcula" of the balance screen stay for repairs). Replaces the triggers' routine of
-- 080_estoque.sql (aplica_lancamentos stays for callers that pass whole rows).

-- One changed stock entry row, as far as stock goes: its balance row before item_saldo, the
-- moment it counts, its quantity and value, whether it counts (not cancelled), its batch, and
-- +1 for a row the statement left, -1 for one it took away.
DO $$
BEGIN
  IF to_regtype('lancamento_mov') IS NULL THEN
    CREATE TYPE lancamento_mov AS (codfil char(3), codmul integer, filmat char(3), codmat char(5),
                                   codcor integer, codtam integer, datmov timestamp, qtdmov numeric,
                                   vlrmov numeric, conta boolean, fillot char(3), seqlot varchar(10),
                                   sinal integer);
  END IF;
END $$;

-- The change of one balance row on one day (dia NULL: rows that do not count), with what the
-- balance row is once locked: movest, the row version locked (linha), and whether the statement
-- created it (nova).
DO $$
BEGIN
  IF to_regtype('lancamento_saldo') IS NULL THEN
    CREATE TYPE lancamento_saldo AS (codfil char(3), codmul integer, filmat char(3), codmat char(5),
                                     codcor integer, codtam integer, dia timestamp, qtd numeric,
                                     vlr numeric, entrou boolean, saiu boolean, movest char(1),
                                     linha tid, nova boolean);
  END IF;
END $$;

-- Applies a set of changed stock entry rows (lancamento_mov) to the balances:
-- * the balance rows they name (as item_saldo gives them; rows of a branch, sub-stock or balance
--   size the database does not hold are left out) are locked in key order; the missing ones are
--   created, in key order, and rebuilt whole (recalcula_saldo: a new row has no summaries to add
--   to); a row that keeps no balance (movest 'F') is left as it is;
-- * the rows that count are summed per balance row and day: a day with a summary gets the change
--   of qtdout/vlrout, a day without one that got rows is inserted with its opening balance and
--   the last purchase pointers of that day (as ultima_compra gives them), every later day's
--   opening balance moves by the change of the touched days before it; a day that lost rows and
--   is left without movements is removed;
-- * qtdest of each balance row moves by its change, and its costs are those of the last purchase
--   (as grava_saldo leaves them); each batch balance named moves by its change, a missing one is
--   rebuilt (recalcula_saldo_lote).
-- Each balance row and day costs a few index look-ups whatever the item's past: the last summary
-- and the purchases of the item are read once and serve the common case (a day after the last
-- summary and after the last purchase); only a back-dated day reads the summary before it and
-- the purchases before it. The sets are joined to the tables by their keys, never to each
-- other, so a statement of ten thousand rows costs ten thousand times one.
-- Its statements are planned once per session (a generic plan): planning them for each
-- statement of stock entries would cost more than running them.
CREATE OR REPLACE FUNCTION aplica_movimentos_lancamento(p_movs lancamento_mov[]) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  v_mov lancamento_saldo[];  -- per balance row and day
  v_dias lancamento_saldo[]; -- the same, of the balance rows locked, in key order
  v_novas lancamento_saldo[];
  v_lotes record;
  r record;
BEGIN
  -- summed per grade item and day first, then kept under the balance size (item_saldo)
  SELECT array_agg(ROW(d.codfil, d.codmul, d.filmat, d.codmat, d.codcor, d.codtam, d.dia, d.qtd,
                       d.vlr, d.entrou, d.saiu, NULL, NULL, false)::lancamento_saldo)
    INTO v_mov
    FROM (SELECT g.codfil, g.codmul, g.filmat, g.codmat, g.codcor, m.codtam, g.dia,
                 sum(g.qtd * m.fator) AS qtd, sum(g.vlr) AS vlr, bool_or(g.entrou) AS entrou,
                 bool_or(g.saiu) AS saiu
            FROM (SELECT x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, x.codtam,
                         CASE WHEN x.conta THEN date_trunc('day', x.datmov) END AS dia,
                         sum(x.sinal * x.qtdmov) FILTER (WHERE x.conta) AS qtd,
                         sum(x.sinal * COALESCE(x.vlrmov, 0)) FILTER (WHERE x.conta) AS vlr,
                         bool_or(x.sinal > 0) AS entrou, bool_or(x.sinal < 0) AS saiu
                    FROM unnest(p_movs) x
                   GROUP BY 1, 2, 3, 4, 5, 6, 7) g
            LEFT JOIN tt_sub sub ON sub.codite = g.codtam
            LEFT JOIN td_sub dsub ON dsub.codtab = sub.codsub
           CROSS JOIN LATERAL (SELECT COALESCE(dsub.codsal, g.codtam) AS codtam,
                                      CASE WHEN dsub.codsal IS NOT NULL AND dsub.codsal <> g.codtam
                                           THEN sub.fatcon ELSE 1 END AS fator) m
           WHERE EXISTS (SELECT 1 FROM td_fil fil WHERE fil.codfil = g.codfil)
             AND EXISTS (SELECT 1 FROM td_mul mul WHERE mul.codtab = g.codmul)
             AND (m.codtam = g.codtam
                  OR EXISTS (SELECT 1 FROM tt_gra gra
                              WHERE gra.filmat = g.filmat AND gra.codmat = g.codmat
                                AND gra.codcor = g.codcor AND gra.codtam = m.codtam))
           GROUP BY 1, 2, 3, 4, 5, 6, 7) d;
  IF v_mov IS NULL THEN
    RETURN;
  END IF;

  -- the balance rows there, locked in key order, each day's change beside its row
  SELECT array_agg(ROW(d.codfil, d.codmul, d.filmat, d.codmat, d.codcor, d.codtam, d.dia, d.qtd, d.vlr,
                       d.entrou, d.saiu, d.movest, d.linha, false)::lancamento_saldo)
    INTO v_dias
    FROM (SELECT x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, x.codtam, x.dia, x.qtd, x.vlr, x.entrou,
                 x.saiu, sal.movest, sal.ctid AS linha
            FROM unnest(v_mov) x
            JOIN tt_sal sal
              ON sal.codfil = x.codfil AND sal.filmat = x.filmat AND sal.codmat = x.codmat
             AND sal.codcor = x.codcor AND sal.codtam = x.codtam AND sal.codmul = x.codmul
           ORDER BY sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.codmul, x.dia
             FOR UPDATE OF sal) d;

  IF COALESCE(cardinality(v_dias), 0) < cardinality(v_mov) THEN
    -- the missing ones created in key order and rebuilt whole, the others (also those another
    -- session created meanwhile) locked again with them
    WITH ins AS (
      INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul)
      SELECT DISTINCT k.codfil, k.filmat, k.codmat, k.codcor, k.codtam, k.codmul
        FROM unnest(v_mov) k
       ORDER BY 1, 2, 3, 4, 5, 6
      ON CONFLICT DO NOTHING
      RETURNING codfil, filmat, codmat, codcor, codtam, codmul)
    SELECT array_agg(ROW(ins.codfil, ins.codmul, ins.filmat, ins.codmat, ins.codcor, ins.codtam, NULL, NULL,
                         NULL, NULL, NULL, NULL, NULL, true)::lancamento_saldo)
      INTO v_novas FROM ins;
    SELECT array_agg(ROW(d.codfil, d.codmul, d.filmat, d.codmat, d.codcor, d.codtam, d.dia, d.qtd, d.vlr,
                         d.entrou, d.saiu, d.movest, d.linha,
                         ROW(d.codfil, d.codmul, d.filmat, d.codmat, d.codcor, d.codtam)
                           IN (SELECT n.codfil, n.codmul, n.filmat, n.codmat, n.codcor, n.codtam
                                 FROM unnest(v_novas) n))::lancamento_saldo)
      INTO v_dias
      FROM (SELECT x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, x.codtam, x.dia, x.qtd, x.vlr, x.entrou,
                   x.saiu, sal.movest, sal.ctid AS linha
              FROM unnest(v_mov) x
              JOIN tt_sal sal
                ON sal.codfil = x.codfil AND sal.filmat = x.filmat AND sal.codmat = x.codmat
               AND sal.codcor = x.codcor AND sal.codtam = x.codtam AND sal.codmul = x.codmul
             ORDER BY sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.codmul, x.dia
               FOR UPDATE OF sal) d;
    FOR r IN SELECT n.codfil, n.codmul, n.filmat, n.codmat, n.codcor, n.codtam FROM unnest(v_novas) n
              ORDER BY n.codfil, n.filmat, n.codmat, n.codcor, n.codtam, n.codmul
    LOOP
      PERFORM recalcula_saldo(r.codfil, r.filmat, r.codmat, r.codcor, r.codtam, r.codmul);
    END LOOP;
  END IF;

  -- One statement, every part reading the tables as they stood before it, on the balance rows
  -- that keep a balance and were there before:
  -- d, each touched day: the change of the touched days before it (antes), the last summary of
  --   its balance row, and the item's purchases in the branch (the last one, the last one with a
  --   freight cost, and when they count);
  -- atu: the summaries on or after the first touched day of a balance row move by the change
  --   (their own, and in their opening balance that of the touched days before them);
  -- the insert: a touched day without a summary that got rows, its opening balance the closing
  --   balance before it moved by the touched days before it, its purchase pointers those of that
  --   day;
  -- sal: each balance row moves by its change and takes the last purchase's costs.
  WITH x AS (
    SELECT x.*, count(x.dia) OVER (PARTITION BY x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, x.codtam) AS dias
      FROM unnest(v_dias) x WHERE x.movest IS DISTINCT FROM 'F' AND NOT x.nova),
  d AS (
    SELECT x.*,
           COALESCE(sum(x.qtd) OVER (PARTITION BY x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, x.codtam
                                     ORDER BY x.dia ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0)
             AS antes,
           row_number() OVER (PARTITION BY x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, x.codtam
                              ORDER BY x.dia) AS ordem,
           sum(x.qtd) OVER (PARTITION BY x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, x.codtam) AS qtd_saldo,
           u.datmov AS ultimo, u.fecha, pc.*
      FROM x
      LEFT JOIN LATERAL (
             SELECT p.datmov, p.salant + p.qtdcom + p.qtdout - p.qtdven - p.venfis AS fecha
               FROM tr_mov p
              WHERE p.codfil = x.codfil AND p.codmul = x.codmul AND p.filmat = x.filmat
                AND p.codmat = x.codmat AND p.codcor = x.codcor AND p.codtam = x.codtam
              ORDER BY p.datmov DESC LIMIT 1) u ON true
      LEFT JOIN LATERAL (
             SELECT (array_agg(c.codfil ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS filico,
                    (array_agg(c.sequen ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS seqico,
                    (array_agg(c.numite ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS numico,
                    max(c.quando) AS quando_ico,
                    (array_agg(c.precmp ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS precmp,
                    (array_agg(c.cusrep ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS cusrep,
                    (array_agg(c.cusfre ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS cusfre,
                    (array_agg(c.codfil ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC)
                       FILTER (WHERE c.cusfre IS NOT NULL))[1] AS filfre,
                    (array_agg(c.sequen ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC)
                       FILTER (WHERE c.cusfre IS NOT NULL))[1] AS seqfre,
                    (array_agg(c.numite ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC)
                       FILTER (WHERE c.cusfre IS NOT NULL))[1] AS numfre,
                    max(c.quando) FILTER (WHERE c.cusfre IS NOT NULL) AS quando_fre
               FROM (SELECT i.codfil, i.sequen, i.numite, i.vlrmov / NULLIF(i.qtdmov, 0) AS precmp, i.cusrep,
                            i.cusfre, data_compra(c.datope, c.datcmp) AS quando
                       FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
                      WHERE i.codfil = x.codfil AND i.filmat = x.filmat AND i.codmat = x.codmat
                        AND i.codcor = x.codcor AND i.codtam = x.codtam AND i.sitmov = 'N'
                        AND data_compra(c.datope, c.datcmp) IS NOT NULL) c) pc ON true
     WHERE x.dia IS NOT NULL),
  atu AS (
    UPDATE tr_mov t
       SET qtdout = t.qtdout + COALESCE(y.qtd, 0), vlrout = t.vlrout + COALESCE(y.vlr, 0),
           salant = t.salant + y.antes
      FROM (SELECT m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.datmov, e.qtd, e.vlr,
                   COALESCE((SELECT sum(p.qtd) FROM d p
                              WHERE p.codfil = m.codfil AND p.codmul = m.codmul AND p.filmat = m.filmat
                                AND p.codmat = m.codmat AND p.codcor = m.codcor AND p.codtam = m.codtam
                                AND p.dia < m.datmov), 0) AS antes
              FROM d f
              JOIN tr_mov m ON m.codfil = f.codfil AND m.codmul = f.codmul AND m.filmat = f.filmat
                           AND m.codmat = f.codmat AND m.codcor = f.codcor AND m.codtam = f.codtam
                           AND m.datmov >= f.dia
              LEFT JOIN d e ON e.codfil = m.codfil AND e.codmul = m.codmul AND e.filmat = m.filmat
                           AND e.codmat = m.codmat AND e.codcor = m.codcor AND e.codtam = m.codtam
                           AND e.dia = m.datmov
             WHERE f.ordem = 1 AND f.ultimo >= f.dia) y
     WHERE t.codfil = y.codfil AND t.codmul = y.codmul AND t.filmat = y.filmat AND t.codmat = y.codmat
       AND t.codcor = y.codcor AND t.codtam = y.codtam AND t.datmov = y.datmov
       AND (y.qtd IS NOT NULL OR y.antes <> 0)
    RETURNING 1),
  sal AS (
    UPDATE tt_sal sal
       SET qtdest = sal.qtdest + COALESCE(k.qtd, 0),
           precmp = CASE WHEN k.codfil IS NULL OR (k.precmp IS NULL AND k.cusrep IS NULL AND k.cusfre IS NULL)
                         THEN sal.precmp ELSE round(k.precmp, 4) END,
           repcmp = CASE WHEN k.codfil IS NULL OR (k.precmp IS NULL AND k.cusrep IS NULL AND k.cusfre IS NULL)
                         THEN sal.repcmp ELSE k.cusrep END,
           frecmp = CASE WHEN k.codfil IS NULL OR (k.precmp IS NULL AND k.cusrep IS NULL AND k.cusfre IS NULL)
                         THEN sal.frecmp ELSE k.cusfre END
      FROM (-- a balance row with touched days: its change and last purchase, read with its first day
            SELECT d.linha, d.qtd_saldo AS qtd, d.filico AS codfil, d.precmp, d.cusrep, d.cusfre
              FROM d WHERE d.ordem = 1
            UNION ALL
            -- one named by rows that count nowhere: its last purchase
            SELECT x.linha, NULL, c.codfil, c.precmp, c.cusrep, c.cusfre
              FROM x
              LEFT JOIN LATERAL (
                     SELECT i.codfil, i.vlrmov / NULLIF(i.qtdmov, 0) AS precmp, i.cusrep, i.cusfre
                       FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
                      WHERE i.codfil = x.codfil AND i.filmat = x.filmat AND i.codmat = x.codmat
                        AND i.codcor = x.codcor AND i.codtam = x.codtam AND i.sitmov = 'N'
                        AND data_compra(c.datope, c.datcmp) IS NOT NULL
                      ORDER BY data_compra(c.datope, c.datcmp) DESC, i.sequen DESC, i.numite DESC LIMIT 1) c ON true
             WHERE x.dias = 0) k (linha, qtd, codfil, precmp, cusrep, cusfre)
     WHERE sal.ctid = k.linha
       AND (COALESCE(k.qtd, 0) <> 0
            OR (k.codfil IS NOT NULL AND NOT (k.precmp IS NULL AND k.cusrep IS NULL AND k.cusfre IS NULL)
                AND (sal.precmp, sal.repcmp, sal.frecmp)
                    IS DISTINCT FROM (round(k.precmp, 4), k.cusrep, k.cusfre)))
    RETURNING 1)
  INSERT INTO tr_mov (codfil, codmul, filmat, codmat, codcor, codtam, datmov, salant, qtdout, vlrout,
                      filico, seqico, numico, filfre, seqfre, numfre)
  SELECT d.codfil, d.codmul, d.filmat, d.codmat, d.codcor, d.codtam, d.dia,
         COALESCE(CASE WHEN d.ultimo < d.dia OR d.ultimo IS NULL THEN d.fecha ELSE b.fecha END, 0) + d.antes,
         d.qtd, d.vlr,
         CASE WHEN d.quando_ico < d.dia + interval '1 day' THEN d.filico ELSE a.filico END,
         CASE WHEN d.quando_ico < d.dia + interval '1 day' THEN d.seqico ELSE a.seqico END,
         CASE WHEN d.quando_ico < d.dia + interval '1 day' THEN d.numico ELSE a.numico END,
         CASE WHEN d.quando_fre < d.dia + interval '1 day' THEN d.filfre ELSE a.filfre END,
         CASE WHEN d.quando_fre < d.dia + interval '1 day' THEN d.seqfre ELSE a.seqfre END,
         CASE WHEN d.quando_fre < d.dia + interval '1 day' THEN d.numfre ELSE a.numfre END
    FROM d
    -- a day on or before the last summary: the summary on or before it
    LEFT JOIN LATERAL (
           SELECT p.datmov, p.salant + p.qtdcom + p.qtdout - p.qtdven - p.venfis AS fecha
             FROM tr_mov p
            WHERE p.codfil = d.codfil AND p.codmul = d.codmul AND p.filmat = d.filmat
              AND p.codmat = d.codmat AND p.codcor = d.codcor AND p.codtam = d.codtam
              AND p.datmov <= d.dia AND d.ultimo >= d.dia
            ORDER BY p.datmov DESC LIMIT 1) b ON true
    -- a day on or before a purchase: the purchases counting before its end
    LEFT JOIN LATERAL (
           SELECT (array_agg(c.codfil ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS filico,
                  (array_agg(c.sequen ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS seqico,
                  (array_agg(c.numite ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS numico,
                  (array_agg(c.codfil ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC)
                     FILTER (WHERE c.cusfre IS NOT NULL))[1] AS filfre,
                  (array_agg(c.sequen ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC)
                     FILTER (WHERE c.cusfre IS NOT NULL))[1] AS seqfre,
                  (array_agg(c.numite ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC)
                     FILTER (WHERE c.cusfre IS NOT NULL))[1] AS numfre
             FROM (SELECT i.codfil, i.sequen, i.numite, i.cusfre, data_compra(c.datope, c.datcmp) AS quando
                     FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
                    WHERE i.codfil = d.codfil AND i.filmat = d.filmat AND i.codmat = d.codmat
                      AND i.codcor = d.codcor AND i.codtam = d.codtam AND i.sitmov = 'N'
                      AND data_compra(c.datope, c.datcmp) < d.dia + interval '1 day'
                      AND (d.quando_ico >= d.dia + interval '1 day'
                           OR d.quando_fre >= d.dia + interval '1 day')) c) a ON true
   WHERE d.entrou
     AND (d.ultimo IS NULL OR d.ultimo < d.dia OR b.datmov IS DISTINCT FROM d.dia)
   ORDER BY 1, 2, 3, 4, 5, 6, 7;

  -- a day that lost rows and sums to nothing may have no movement left: removed then
  IF EXISTS (SELECT 1 FROM unnest(v_dias) d WHERE d.saiu AND d.dia IS NOT NULL) THEN
    DELETE FROM tr_mov t
     USING unnest(v_dias) d
     WHERE d.saiu AND d.movest IS DISTINCT FROM 'F' AND NOT d.nova
       AND t.codfil = d.codfil AND t.codmul = d.codmul AND t.filmat = d.filmat
       AND t.codmat = d.codmat AND t.codcor = d.codcor AND t.codtam = d.codtam AND t.datmov = d.dia
       AND t.qtdven = 0 AND t.vlrven = 0 AND t.qtdcom = 0 AND t.vlrcom = 0 AND t.qtdout = 0
       AND t.vlrout = 0 AND t.venfis = 0 AND t.venfin = 0
       AND NOT EXISTS (
             SELECT 1 FROM movimentos_saldo(t.codfil, t.filmat, t.codmat, t.codcor, t.codtam) mov
              WHERE mov.codmul = t.codmul
                AND mov.datmov >= t.datmov AND mov.datmov < t.datmov + interval '1 day');
  END IF;

  -- batch balances: the rows naming a batch (counting or not); a batch balance there moves by
  -- the change of the rows that count, one missing is rebuilt whole (recalcula_saldo_lote)
  IF EXISTS (SELECT 1 FROM unnest(p_movs) x WHERE x.fillot IS NOT NULL AND x.seqlot IS NOT NULL) THEN
    FOR v_lotes IN
      SELECT x.codfil, x.codmul, x.fillot, x.seqlot,
             COALESCE(sum(x.sinal * x.qtdmov * m.fator)
                        FILTER (WHERE x.conta AND lot.codfil IS NOT NULL AND m.fator IS NOT NULL), 0) AS qtd,
             slt.sequen
        FROM unnest(p_movs) x
        LEFT JOIN tt_lot lot ON lot.codfil = x.fillot AND lot.sequen = x.seqlot
                            AND lot.filmat = x.filmat AND lot.codmat = x.codmat AND lot.codcor = x.codcor
        LEFT JOIN tt_sub sub ON sub.codite = x.codtam
        LEFT JOIN td_sub dsub ON dsub.codtab = sub.codsub
        LEFT JOIN LATERAL (SELECT CASE WHEN dsub.codsal IS NOT NULL AND dsub.codsal <> x.codtam
                                       THEN sub.fatcon ELSE 1 END AS fator
                            WHERE sub.codite IS NOT NULL AND dsub.codtab IS NOT NULL) m ON true
        LEFT JOIN tt_slt slt ON slt.codfil = x.codfil AND slt.codmul = x.codmul
                            AND slt.fillot = x.fillot AND slt.seqlot = x.seqlot
       WHERE x.fillot IS NOT NULL AND x.seqlot IS NOT NULL
         AND trim(x.fillot) <> '' AND trim(x.seqlot) <> ''
         AND EXISTS (SELECT 1 FROM td_fil fil WHERE fil.codfil = x.codfil)
         AND EXISTS (SELECT 1 FROM td_mul mul WHERE mul.codtab = x.codmul)
       GROUP BY x.codfil, x.codmul, x.fillot, x.seqlot, slt.sequen
       ORDER BY x.codfil, x.codmul, x.fillot, x.seqlot
    LOOP
      IF v_lotes.sequen IS NULL THEN
        PERFORM recalcula_saldo_lote(v_lotes.codfil, v_lotes.codmul, v_lotes.fillot, v_lotes.seqlot);
      ELSIF v_lotes.qtd <> 0 THEN
        -- one batch balance at a time, in key order (the batches of a statement are few)
        UPDATE tt_slt SET qtdest = qtdest + v_lotes.qtd
         WHERE codfil = v_lotes.codfil AND sequen = v_lotes.sequen;
        UPDATE tt_lot lot SET qtdest = (SELECT COALESCE(sum(slt.qtdest), 0) FROM tt_slt slt
                                         WHERE slt.fillot = lot.codfil AND slt.seqlot = lot.sequen)
         WHERE lot.codfil = v_lotes.fillot AND lot.sequen = v_lotes.seqlot;
      END IF;
    END LOOP;
  END IF;
END $$;

-- The stock entries' statement triggers: the rows that changed as far as stock goes (an update
-- that leaves a row's balance, moment, quantity, value, cancellation and batch as they were
-- moves nothing) go to aplica_movimentos_lancamento.
CREATE OR REPLACE FUNCTION lancamento_mudou() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_movs lancamento_mov[];
BEGIN
  IF TG_OP = 'INSERT' THEN
    SELECT array_agg(ROW(n.codfil, n.codmul, n.filmat, n.codmat, n.codcor, n.codtam, n.datmov, n.qtdmov,
                         n.vlrmov, n.sitmov IS DISTINCT FROM 'C' AND n.datmov IS NOT NULL, n.fillot,
                         n.seqlot, 1)::lancamento_mov)
      INTO v_movs FROM novas n;
  ELSIF TG_OP = 'DELETE' THEN
    SELECT array_agg(ROW(o.codfil, o.codmul, o.filmat, o.codmat, o.codcor, o.codtam, o.datmov, o.qtdmov,
                         o.vlrmov, o.sitmov IS DISTINCT FROM 'C' AND o.datmov IS NOT NULL, o.fillot,
                         o.seqlot, -1)::lancamento_mov)
      INTO v_movs FROM antigas o;
  ELSE
    WITH n AS (SELECT n.codfil, n.codmul, n.filmat, n.codmat, n.codcor, n.codtam, n.datmov, n.qtdmov, n.vlrmov,
                      n.sitmov IS DISTINCT FROM 'C' AND n.datmov IS NOT NULL AS conta, n.fillot, n.seqlot
                 FROM novas n),
         o AS (SELECT o.codfil, o.codmul, o.filmat, o.codmat, o.codcor, o.codtam, o.datmov, o.qtdmov, o.vlrmov,
                      o.sitmov IS DISTINCT FROM 'C' AND o.datmov IS NOT NULL AS conta, o.fillot, o.seqlot
                 FROM antigas o)
    SELECT array_agg(ROW(x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, x.codtam, x.datmov, x.qtdmov,
                         x.vlrmov, x.conta, x.fillot, x.seqlot, x.sinal)::lancamento_mov)
      INTO v_movs
      FROM (SELECT y.*, 1 AS sinal FROM (SELECT * FROM n EXCEPT ALL SELECT * FROM o) y
            UNION ALL
            SELECT y.*, -1 FROM (SELECT * FROM o EXCEPT ALL SELECT * FROM n) y) x;
  END IF;
  IF v_movs IS NOT NULL THEN
    PERFORM aplica_movimentos_lancamento(v_movs);
  END IF;
  RETURN NULL;
END $$;

-- Locks, in key order (that of the stock triggers: branch, product, colour, size, sub-stock), the
-- balance rows of a set of keys ([{codfil, filmat, codmat, codcor, codtam, codmul}, ...]; the
-- size as typed, kept under its balance size as item_saldo gives it), creating the missing ones
-- with the default parameters, as trava_saldo does for one key; keys naming a branch, sub-stock
-- or grade item the database does not hold are left out. When every row is there they are
-- locked by one statement; else one at a time, each created and locked before the next, so a
-- row another session is creating is waited for before any later one is held. Returns the
-- number of rows locked.
CREATE OR REPLACE FUNCTION trava_saldos(p_chaves jsonb) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
  v_chaves saldo_delta[];
  v_ha integer;
  r record;
BEGIN
  -- the balance size as item_saldo gives it, joined here rather than called once per key
  SELECT array_agg(DISTINCT ROW(x.codfil, x.codmul, x.filmat, x.codmat, x.codcor,
                                COALESCE(dsub.codsal, x.codtam), NULL, NULL, NULL, NULL, NULL)::saldo_delta)
    INTO v_chaves
    FROM jsonb_to_recordset(p_chaves)
         AS x(codfil char(3), filmat char(3), codmat char(5), codcor integer, codtam integer, codmul integer)
    LEFT JOIN tt_sub sub ON sub.codite = x.codtam
    LEFT JOIN td_sub dsub ON dsub.codtab = sub.codsub
   CROSS JOIN LATERAL (SELECT COALESCE(dsub.codsal, x.codtam) AS codtam) s
   WHERE (sub.codite IS NULL OR dsub.codtab IS NOT NULL)
     AND EXISTS (SELECT 1 FROM td_fil fil WHERE fil.codfil = x.codfil)
     AND EXISTS (SELECT 1 FROM td_mul mul WHERE mul.codtab = x.codmul)
     AND EXISTS (SELECT 1 FROM tt_gra gra
                  WHERE gra.filmat = x.filmat AND gra.codmat = x.codmat
                    AND gra.codcor = x.codcor AND gra.codtam = s.codtam);
  IF v_chaves IS NULL THEN
    RETURN 0;
  END IF;
  SELECT count(*) INTO v_ha
    FROM tt_sal sal JOIN unnest(v_chaves) k
      ON sal.codfil = k.codfil AND sal.filmat = k.filmat AND sal.codmat = k.codmat
     AND sal.codcor = k.codcor AND sal.codtam = k.codtam AND sal.codmul = k.codmul;
  IF v_ha = cardinality(v_chaves) THEN
    SELECT count(*) INTO v_ha
      FROM (SELECT 1 FROM tt_sal sal JOIN unnest(v_chaves) k
                     ON sal.codfil = k.codfil AND sal.filmat = k.filmat AND sal.codmat = k.codmat
                    AND sal.codcor = k.codcor AND sal.codtam = k.codtam AND sal.codmul = k.codmul
             ORDER BY sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.codmul
               FOR UPDATE OF sal) s;
    RETURN v_ha;
  END IF;
  FOR r IN SELECT k.* FROM unnest(v_chaves) k
            ORDER BY k.codfil, k.filmat, k.codmat, k.codcor, k.codtam, k.codmul
  LOOP
    PERFORM trava_saldo(r.codfil, r.filmat, r.codmat, r.codcor, r.codtam, r.codmul);
  END LOOP;
  RETURN cardinality(v_chaves);
END $$;
