-- Purchase items move their balances by the change, as the stock entries and the sale documents
-- do (435_estoque_lancamentos.sql, 465_estoque_vendas_deltas.sql): a statement on the purchase
-- items, or an invoice whose moment changes, gives the lines it takes away and those it leaves,
-- and aplica_compras adds their movements to the daily summaries' purchase columns
-- (qtdcom/vlrcom), moves the days' purchase pointers and the balance rows' costs, whatever the
-- item's past. The result is what recalcula_saldo gives (ATUALIZAMOV, "&Recalcula" and
-- recalcula_saldos_de stay for repairs).
--
-- A purchase line counts in the stock (qtdcom) when it is neither cancelled ('C') nor in transit
-- ('T') and its invoice has a moment (data_compra); it is a day's last purchase (the pointers
-- filico/seqico/numico, and filfre/seqfre/numfre for those with a freight cost) only when
-- entered ('N'), as ultima_compra gives it: in the branch, of the same grade item, in any
-- sub-stock, the latest by (moment, sequen, numite) counting on or before the day's end.

-- The daily summary's purchase columns beside the others (an attribute added to a composite
-- type keeps its values).
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_attribute a JOIN pg_type t ON t.typrelid = a.attrelid
                  WHERE t.oid = to_regtype('movimento_dia') AND a.attname = 'qtdcom') THEN
    ALTER TYPE movimento_dia ADD ATTRIBUTE qtdcom numeric, ADD ATTRIBUTE vlrcom numeric;
  END IF;
END $$;

-- One purchase line as far as stock goes, at a given moment of its invoice (quando): +1 a line the
-- change left, -1 one it took away.
DO $$
BEGIN
  IF to_regtype('compra_linha') IS NULL THEN
    CREATE TYPE compra_linha AS (codfil char(3), sequen char(10), numite integer, filmat char(3),
                                 codmat char(5), codcor integer, codtam integer, codmul integer,
                                 quando timestamp, qtdmov numeric, vlrmov numeric, cusrep numeric,
                                 cusfre numeric, sitmov char(1), fillot char(3), seqlot varchar(10),
                                 sinal integer);
  END IF;
END $$;

-- Applies a set of movements (movimento_estoque) to the balances, as 465_estoque_vendas_deltas.sql
-- tells, with one more column kind: 'C' the purchases (qtdcom/vlrcom, as signed).
CREATE OR REPLACE FUNCTION aplica_movimentos(p_movs movimento_estoque[]) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  v_mov movimento_dia[];  -- per balance row and day
  v_dias movimento_dia[]; -- the same, of the balance rows locked, in key order
  v_novas movimento_dia[];
  v_lotes record;
  r record;
BEGIN
  -- summed per grade item and day first, then kept under the balance size (item_saldo)
  SELECT array_agg(ROW(d.codfil, d.codmul, d.filmat, d.codmat, d.codcor, d.codtam, d.dia, d.qtd,
                       d.qtdout, d.vlrout, d.qtdven, d.vlrven, d.venfis, d.venfin, d.entrou, d.saiu,
                       NULL, NULL, false, d.qtdcom, d.vlrcom)::movimento_dia)
    INTO v_mov
    FROM (SELECT g.codfil, g.codmul, g.filmat, g.codmat, g.codcor, m.codtam, g.dia,
                 sum(g.qtd * m.fator) AS qtd,
                 sum(g.qtdout * m.fator) AS qtdout, sum(g.vlrout) AS vlrout,
                 sum(g.qtdven * m.fator) AS qtdven, sum(g.vlrven) AS vlrven,
                 sum(g.venfis * m.fator) AS venfis, sum(g.venfin) AS venfin,
                 sum(g.qtdcom * m.fator) AS qtdcom, sum(g.vlrcom) AS vlrcom,
                 bool_or(g.entrou) AS entrou, bool_or(g.saiu) AS saiu
            FROM (SELECT x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, x.codtam,
                         CASE WHEN x.conta THEN date_trunc('day', x.datmov) END AS dia,
                         sum(x.sinal * COALESCE(x.qtdmov, 0)) FILTER (WHERE x.conta) AS qtd,
                         COALESCE(sum(x.sinal * COALESCE(x.qtdmov, 0))
                                    FILTER (WHERE x.conta AND x.coluna = 'O'), 0) AS qtdout,
                         COALESCE(sum(x.sinal * COALESCE(x.vlrmov, 0))
                                    FILTER (WHERE x.conta AND x.coluna = 'O'), 0) AS vlrout,
                         COALESCE(-sum(x.sinal * COALESCE(x.qtdmov, 0))
                                    FILTER (WHERE x.conta AND x.coluna = 'V'), 0) AS qtdven,
                         COALESCE(-sum(x.sinal * COALESCE(x.vlrmov, 0))
                                    FILTER (WHERE x.conta AND x.coluna = 'V'), 0) AS vlrven,
                         COALESCE(-sum(x.sinal * COALESCE(x.qtdmov, 0))
                                    FILTER (WHERE x.conta AND x.coluna = 'F'), 0) AS venfis,
                         COALESCE(-sum(x.sinal * COALESCE(x.vlrmov, 0))
                                    FILTER (WHERE x.conta AND x.coluna = 'F'), 0) AS venfin,
                         COALESCE(sum(x.sinal * COALESCE(x.qtdmov, 0))
                                    FILTER (WHERE x.conta AND x.coluna = 'C'), 0) AS qtdcom,
                         COALESCE(sum(x.sinal * COALESCE(x.vlrmov, 0))
                                    FILTER (WHERE x.conta AND x.coluna = 'C'), 0) AS vlrcom,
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
  SELECT array_agg(ROW(l.codfil, l.codmul, l.filmat, l.codmat, l.codcor, l.codtam, l.dia, l.qtd,
                       l.qtdout, l.vlrout, l.qtdven, l.vlrven, l.venfis, l.venfin, l.entrou, l.saiu,
                       l.movest_sal, l.linha_sal, false, l.qtdcom, l.vlrcom)::movimento_dia)
    INTO v_dias
    FROM (SELECT x.*, sal.movest AS movest_sal, sal.ctid AS linha_sal
            FROM unnest(v_mov) x
            JOIN tt_sal sal
              ON sal.codfil = x.codfil AND sal.filmat = x.filmat AND sal.codmat = x.codmat
             AND sal.codcor = x.codcor AND sal.codtam = x.codtam AND sal.codmul = x.codmul
           ORDER BY sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.codmul, x.dia
             FOR UPDATE OF sal) l;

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
                         NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, true, NULL, NULL)::movimento_dia)
      INTO v_novas FROM ins;
    SELECT array_agg(ROW(l.codfil, l.codmul, l.filmat, l.codmat, l.codcor, l.codtam, l.dia, l.qtd,
                         l.qtdout, l.vlrout, l.qtdven, l.vlrven, l.venfis, l.venfin, l.entrou, l.saiu,
                         l.movest_sal, l.linha_sal,
                         ROW(l.codfil, l.codmul, l.filmat, l.codmat, l.codcor, l.codtam)
                           IN (SELECT n.codfil, n.codmul, n.filmat, n.codmat, n.codcor, n.codtam
                                 FROM unnest(v_novas) n), l.qtdcom, l.vlrcom)::movimento_dia)
      INTO v_dias
      FROM (SELECT x.*, sal.movest AS movest_sal, sal.ctid AS linha_sal
              FROM unnest(v_mov) x
              JOIN tt_sal sal
                ON sal.codfil = x.codfil AND sal.filmat = x.filmat AND sal.codmat = x.codmat
               AND sal.codcor = x.codcor AND sal.codtam = x.codtam AND sal.codmul = x.codmul
             ORDER BY sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.codmul, x.dia
               FOR UPDATE OF sal) l;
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
  --   (their own columns, and in their opening balance that of the touched days before them);
  -- the insert: a touched day without a summary that got movements, its opening balance the
  --   closing balance before it moved by the touched days before it, its purchase pointers those
  --   of that day;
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
       SET qtdout = t.qtdout + COALESCE(y.qtdout, 0), vlrout = t.vlrout + COALESCE(y.vlrout, 0),
           qtdven = t.qtdven + COALESCE(y.qtdven, 0), vlrven = t.vlrven + COALESCE(y.vlrven, 0),
           venfis = t.venfis + COALESCE(y.venfis, 0), venfin = t.venfin + COALESCE(y.venfin, 0),
           qtdcom = t.qtdcom + COALESCE(y.qtdcom, 0), vlrcom = t.vlrcom + COALESCE(y.vlrcom, 0),
           salant = t.salant + y.antes
      FROM (SELECT m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.datmov, e.dia AS tocado,
                   e.qtdout, e.vlrout, e.qtdven, e.vlrven, e.venfis, e.venfin, e.qtdcom, e.vlrcom,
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
       AND (y.tocado IS NOT NULL OR y.antes <> 0)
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
            -- one named by movements that count nowhere: its last purchase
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
                      qtdven, vlrven, venfis, venfin, qtdcom, vlrcom, filico, seqico, numico, filfre,
                      seqfre, numfre)
  SELECT d.codfil, d.codmul, d.filmat, d.codmat, d.codcor, d.codtam, d.dia,
         COALESCE(CASE WHEN d.ultimo < d.dia OR d.ultimo IS NULL THEN d.fecha ELSE b.fecha END, 0) + d.antes,
         d.qtdout, d.vlrout, d.qtdven, d.vlrven, d.venfis, d.venfin, d.qtdcom, d.vlrcom,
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

  -- a day that lost movements and sums to nothing may have no movement left: removed then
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

  -- batch balances: the movements naming a batch (counting or not); a batch balance there moves
  -- by the change of those that count, one missing is rebuilt whole (recalcula_saldo_lote)
  IF EXISTS (SELECT 1 FROM unnest(p_movs) x WHERE x.fillot IS NOT NULL AND x.seqlot IS NOT NULL) THEN
    FOR v_lotes IN
      SELECT x.codfil, x.codmul, x.fillot, x.seqlot,
             COALESCE(sum(x.sinal * COALESCE(x.qtdmov, 0) * m.fator)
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

-- A purchase line as compra_linha, its invoice's moment being p_quando.
CREATE OR REPLACE FUNCTION linha_compra(i tt_ico, p_quando timestamp, p_sinal integer)
RETURNS compra_linha
LANGUAGE sql IMMUTABLE AS $$
  SELECT ROW(i.codfil, i.sequen, i.numite, i.filmat, i.codmat, i.codcor, i.codtam, i.codmul, p_quando,
             i.qtdmov, i.vlrmov, i.cusrep, i.cusfre, i.sitmov, i.fillot, i.seqlot, p_sinal)::compra_linha
$$;

-- Sets the purchase pointers (p_frete false: filico/seqico/numico; true: filfre/seqfre/numfre) of
-- the daily summaries a set of purchase lines that started or stopped being a day's last purchase
-- candidate (p_linhas: entered, with a moment, with a freight cost for p_frete) may have moved.
-- For such a line L, the days from L's day up to the day before the first candidate later than L
-- (by moment, sequen, numite) all point at the same purchase: the latest candidate not later than L
-- (L itself when it is there). Those days are all it can have moved; every other day keeps its
-- pointer. Each line costs two look-ups of the item's purchases and the days it moved.
CREATE OR REPLACE FUNCTION move_ponteiros_compra(p_linhas compra_linha[], p_frete boolean) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
BEGIN
  WITH e AS (
    SELECT DISTINCT l.codfil, l.filmat, l.codmat, l.codcor, l.codtam, l.quando, l.sequen, l.numite
      FROM unnest(p_linhas) l),
  r AS (
    SELECT e.codfil, e.filmat, e.codmat, e.codcor, e.codtam, date_trunc('day', e.quando) AS de,
           date_trunc('day', n.quando) AS ate, v.codfil AS fil, v.sequen AS seq, v.numite AS num
      FROM e
      LEFT JOIN LATERAL (
             SELECT i.codfil, i.sequen, i.numite
               FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
              WHERE i.codfil = e.codfil AND i.filmat = e.filmat AND i.codmat = e.codmat
                AND i.codcor = e.codcor AND i.codtam = e.codtam AND i.sitmov = 'N'
                AND (NOT p_frete OR i.cusfre IS NOT NULL)
                AND (data_compra(c.datope, c.datcmp), i.sequen, i.numite) <= (e.quando, e.sequen, e.numite)
              ORDER BY data_compra(c.datope, c.datcmp) DESC, i.sequen DESC, i.numite DESC
              LIMIT 1) v ON true
      LEFT JOIN LATERAL (
             SELECT data_compra(c.datope, c.datcmp) AS quando
               FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
              WHERE i.codfil = e.codfil AND i.filmat = e.filmat AND i.codmat = e.codmat
                AND i.codcor = e.codcor AND i.codtam = e.codtam AND i.sitmov = 'N'
                AND (NOT p_frete OR i.cusfre IS NOT NULL)
                AND (data_compra(c.datope, c.datcmp), i.sequen, i.numite) > (e.quando, e.sequen, e.numite)
              ORDER BY data_compra(c.datope, c.datcmp), i.sequen, i.numite
              LIMIT 1) n ON true)
  UPDATE tr_mov t
     SET filico = CASE WHEN p_frete THEN t.filico ELSE y.fil END,
         seqico = CASE WHEN p_frete THEN t.seqico ELSE y.seq END,
         numico = CASE WHEN p_frete THEN t.numico ELSE y.num END,
         filfre = CASE WHEN p_frete THEN y.fil ELSE t.filfre END,
         seqfre = CASE WHEN p_frete THEN y.seq ELSE t.seqfre END,
         numfre = CASE WHEN p_frete THEN y.num ELSE t.numfre END
    FROM (SELECT DISTINCT ON (m.ctid) m.ctid AS linha, r.fil, r.seq, r.num
            FROM r
            JOIN tr_mov m ON m.filmat = r.filmat AND m.codmat = r.codmat AND m.codcor = r.codcor
                         AND m.codtam = r.codtam AND m.codfil = r.codfil
                         AND m.datmov >= r.de AND (r.ate IS NULL OR m.datmov < r.ate)
           ORDER BY m.ctid) y
   WHERE t.ctid = y.linha
     AND (CASE WHEN p_frete THEN (t.filfre, t.seqfre, t.numfre) ELSE (t.filico, t.seqico, t.numico) END)
         IS DISTINCT FROM (y.fil, y.seq, y.num);
END $$;

-- What a change of purchase lines does to the stock: the lines it leaves (+1) and takes away (-1),
-- each at its invoice's moment (two equal ones cancelling out).
-- * The balance rows their movements land in (item_saldo) and every balance row of their grade
--   items in their branches (any sub-stock: the pointers and costs of those follow the branch's
--   purchases) are locked in key order;
-- * the movements of the lines that count go to aplica_movimentos (qtdcom/vlrcom);
-- * the lines that started or stopped being a last purchase candidate move the pointers of the
--   days between them and the next candidate (move_ponteiros_compra), the freight ones likewise;
-- * every balance row of their grade items in their branches takes the costs of the last purchase
--   (as grava_saldo leaves them: left as they are when there is none).
CREATE OR REPLACE FUNCTION aplica_compras(p_linhas compra_linha[]) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  v_linhas compra_linha[];
  v_movs movimento_estoque[];
  v_ico compra_linha[];
  v_fre compra_linha[];
BEGIN
  -- a line taken away and left again as it was changes nothing
  SELECT array_agg(ROW(l.codfil, l.sequen, l.numite, l.filmat, l.codmat, l.codcor, l.codtam, l.codmul,
                       l.quando, l.qtdmov, l.vlrmov, l.cusrep, l.cusfre, l.sitmov, l.fillot, l.seqlot,
                       sign(l.n)::integer)::compra_linha)
    INTO v_linhas
    FROM (SELECT m.codfil, m.sequen, m.numite, m.filmat, m.codmat, m.codcor, m.codtam, m.codmul, m.quando,
                 m.qtdmov, m.vlrmov, m.cusrep, m.cusfre, m.sitmov, m.fillot, m.seqlot, sum(m.sinal) AS n
            FROM unnest(p_linhas) m
           GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) l
   CROSS JOIN generate_series(1, abs(l.n)) g
   WHERE l.n <> 0;
  IF v_linhas IS NULL THEN
    RETURN;
  END IF;

  PERFORM count(*) FROM (
    SELECT 1 FROM tt_sal sal
      JOIN (SELECT DISTINCT k.codfil, k.codmul, k.filmat, k.codmat, k.codcor, k.codtam
              FROM (SELECT l.codfil, l.codmul, l.filmat, l.codmat, l.codcor, s.codtam
                      FROM unnest(v_linhas) l CROSS JOIN LATERAL item_saldo(l.codtam) s
                    UNION
                    SELECT l.codfil, NULL, l.filmat, l.codmat, l.codcor, l.codtam
                      FROM unnest(v_linhas) l) k) k
        ON sal.codfil = k.codfil AND sal.filmat = k.filmat AND sal.codmat = k.codmat
       AND sal.codcor = k.codcor AND sal.codtam = k.codtam AND (k.codmul IS NULL OR sal.codmul = k.codmul)
     ORDER BY sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.codmul
       FOR UPDATE OF sal) t;

  -- the movements, those that come and go alike cancelling out
  SELECT array_agg(ROW(m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.quando, m.qtdmov,
                       m.vlrmov, m.conta, m.fillot, m.seqlot, sign(m.n)::integer, 'C')::movimento_estoque)
    INTO v_movs
    FROM (SELECT l.codfil, l.codmul, l.filmat, l.codmat, l.codcor, l.codtam, l.quando, l.qtdmov, l.vlrmov,
                 COALESCE(l.sitmov NOT IN ('C', 'T'), false) AND l.quando IS NOT NULL AS conta,
                 l.fillot, l.seqlot, sum(l.sinal) AS n
            FROM unnest(v_linhas) l
           GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12) m
   CROSS JOIN generate_series(1, abs(m.n)) g
   WHERE m.n <> 0;
  IF v_movs IS NOT NULL THEN
    PERFORM aplica_movimentos(v_movs);
  END IF;

  -- the last purchase candidates that came or went
  SELECT array_agg(c.l) FILTER (WHERE c.ico <> 0), array_agg(c.l) FILTER (WHERE c.fre <> 0)
    INTO v_ico, v_fre
    FROM (SELECT (array_agg(l))[1] AS l, sum(l.sinal) AS ico,
                 sum(l.sinal) FILTER (WHERE l.cusfre IS NOT NULL) AS fre
            FROM unnest(v_linhas) l
           WHERE l.sitmov = 'N' AND l.quando IS NOT NULL
           GROUP BY l.codfil, l.filmat, l.codmat, l.codcor, l.codtam, l.quando, l.sequen, l.numite,
                    l.cusfre IS NOT NULL) c;
  IF v_ico IS NOT NULL THEN
    PERFORM move_ponteiros_compra(v_ico, false);
  END IF;
  IF v_fre IS NOT NULL THEN
    PERFORM move_ponteiros_compra(v_fre, true);
  END IF;

  -- the costs of the last purchase
  UPDATE tt_sal sal
     SET precmp = round(u.precmp, 4), repcmp = u.cusrep, frecmp = u.cusfre
    FROM (SELECT DISTINCT l.codfil, l.filmat, l.codmat, l.codcor, l.codtam FROM unnest(v_linhas) l) k
   CROSS JOIN LATERAL (
          SELECT i.vlrmov / NULLIF(i.qtdmov, 0) AS precmp, i.cusrep, i.cusfre
            FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
           WHERE i.codfil = k.codfil AND i.filmat = k.filmat AND i.codmat = k.codmat
             AND i.codcor = k.codcor AND i.codtam = k.codtam AND i.sitmov = 'N'
             AND data_compra(c.datope, c.datcmp) IS NOT NULL
           ORDER BY data_compra(c.datope, c.datcmp) DESC, i.sequen DESC, i.numite DESC
           LIMIT 1) u
   WHERE sal.codfil = k.codfil AND sal.filmat = k.filmat AND sal.codmat = k.codmat
     AND sal.codcor = k.codcor AND sal.codtam = k.codtam
     AND NOT (u.precmp IS NULL AND u.cusrep IS NULL AND u.cusfre IS NULL)
     AND (sal.precmp, sal.repcmp, sal.frecmp) IS DISTINCT FROM (round(u.precmp, 4), u.cusrep, u.cusfre);
END $$;

-- Statement triggers of the purchase items: the old rows taken away and the new rows added, each
-- at its invoice's moment (the invoice did not change in this statement).
CREATE OR REPLACE FUNCTION compra_linhas_mudaram() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_novas tt_ico[] := '{}';
  v_antigas tt_ico[] := '{}';
  v_linhas compra_linha[];
BEGIN
  IF TG_OP <> 'DELETE' THEN
    SELECT COALESCE(array_agg(n), '{}') INTO v_novas FROM novas n;
  END IF;
  IF TG_OP <> 'INSERT' THEN
    SELECT COALESCE(array_agg(o), '{}') INTO v_antigas FROM antigas o;
  END IF;
  SELECT array_agg(linha_compra(l.i, data_compra(c.datope, c.datcmp), l.sinal))
    INTO v_linhas
    FROM (SELECT n AS i, 1 AS sinal FROM unnest(v_novas) n
          UNION ALL
          SELECT o, -1 FROM unnest(v_antigas) o) l
    LEFT JOIN tt_com c ON c.codfil = (l.i).codfil AND c.sequen = (l.i).sequen;
  IF v_linhas IS NOT NULL THEN
    PERFORM aplica_compras(v_linhas);
  END IF;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_ico_saldo_i ON tt_ico;
DROP TRIGGER IF EXISTS tg_ico_saldo_u ON tt_ico;
DROP TRIGGER IF EXISTS tg_ico_saldo_d ON tt_ico;
CREATE TRIGGER tg_ico_saldo_i AFTER INSERT ON tt_ico REFERENCING NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION compra_linhas_mudaram();
CREATE TRIGGER tg_ico_saldo_u AFTER UPDATE ON tt_ico REFERENCING OLD TABLE AS antigas NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION compra_linhas_mudaram();
CREATE TRIGGER tg_ico_saldo_d AFTER DELETE ON tt_ico REFERENCING OLD TABLE AS antigas
  FOR EACH STATEMENT EXECUTE FUNCTION compra_linhas_mudaram();

-- An invoice whose moment changes (entry date, or purchase date while there is no entry date):
-- its lines taken away at the old moment and added at the new one.
CREATE OR REPLACE FUNCTION compra_momento_mudou() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_linhas compra_linha[];
BEGIN
  SELECT array_agg(x.l) INTO v_linhas
    FROM tt_ico i
   CROSS JOIN LATERAL (VALUES (linha_compra(i, data_compra(OLD.datope, OLD.datcmp), -1)),
                              (linha_compra(i, data_compra(NEW.datope, NEW.datcmp), 1))) x (l)
   WHERE i.codfil = NEW.codfil AND i.sequen = NEW.sequen;
  IF v_linhas IS NOT NULL THEN
    PERFORM aplica_compras(v_linhas);
  END IF;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_com_saldo ON tt_com;
CREATE TRIGGER tg_com_saldo AFTER UPDATE OF datope, datcmp ON tt_com
  FOR EACH ROW WHEN (data_compra(OLD.datope, OLD.datcmp) IS DISTINCT FROM data_compra(NEW.datope, NEW.datcmp))
  EXECUTE FUNCTION compra_momento_mudou();
