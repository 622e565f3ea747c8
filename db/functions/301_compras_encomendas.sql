-- Customer orders waiting for purchase-order items (tt_ivexipe) matched with the items a
-- purchase-order save changed, all of them in one call.

-- VINCULA_ENCOMENDAS_PEDIDO(items): p_itens is a JSON array of the purchase-order items whose
-- state or quantity the save changed and that are not cancelled, in the order's item order:
-- {"l": position, "codfil", "numped", "numite", "filmat", "codmat", "codcor", "codtam",
--  "qtdite", "qtdcan"}. For each item, in that order:
--   1. the lines linked to it wait again (FILIPE, NUMIPE, ITEIPE emptied, FLGEST 'A'); the
--      final lines ('R' received, 'C' cancelled) keep their link;
--   2. the waiting lines (FLGEST 'A') of its grade item in its branch, in DAV order (filped,
--      tipped, numped, numite, then the sale item filive, seqive, numive, then qtdenc), are
--      linked to it (FLGEST 'E') while it has quantity left (qtdite less qtdcan): a line that
--      fits whole is linked whole; the first that does not is split, the part that fits linked
--      (its qtdenc the quantity left) and the rest waiting in a new row that keeps the line's
--      sale item and DAV item (each only when its branch is filled), the day of its operation
--      (datope) and the time of the split (atu_em, datinc).
-- Then the DAV items of the split lines are processed together (PROCESSA_ENCOMENDAS: their
-- lines still within them, each marked changed).
-- When the order the items are matched in changes nothing (no two of them that do something
-- share a grade item, no line linked to one has another's grade item, each quantity left exact
-- to 4 decimals), every item is matched at once by a few statements, as the walk would match it.
-- Quantities are worked to 4 decimals. Only the items with lines linked to them, or whose
-- grade item has waiting lines in the branch (or lines linked to another item given), do
-- anything. The lines the call may write are locked first, in the order of their key, and the
-- DAV items in the order of theirs when they are processed. Errors of PROCESSA_ENCOMENDAS reach
-- the caller, whose transaction is then undone.
CREATE OR REPLACE FUNCTION vincula_encomendas_pedido(p_itens json)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  r_item record;
  r_linha record;
  v_ls integer[];
  v_soltas integer[];
  v_davfilped bpchar[] := '{}';
  v_davtipped bpchar[] := '{}';
  v_davnumped bpchar[] := '{}';
  v_davnumite integer[] := '{}';
  v_livre numeric;
  v_demanda numeric;
  v_qtdenc numeric;
  v_agora timestamp;
  v_conjunto boolean;
BEGIN
  -- the items that have something to do: lines linked to them (released first), or a grade
  -- item with lines waiting in their branch or linked to one of the items given (those wait
  -- once released)
  WITH x AS MATERIALIZED (
         SELECT *
           FROM json_to_recordset(p_itens)
                AS x(l integer, codfil bpchar, numped bpchar, numite integer, filmat bpchar,
                     codmat bpchar, codcor integer, codtam integer, qtdite numeric, qtdcan numeric)),
       ligadas AS MATERIALIZED (
         SELECT enc.codfil, enc.filmat, enc.codmat, enc.codcor, enc.codtam, x.l
           FROM x
           JOIN tt_ivexipe enc ON enc.filipe = x.codfil AND enc.numipe = x.numped
                              AND enc.iteipe = x.numite
          WHERE enc.flgest NOT IN ('R', 'C')),
       itens AS MATERIALIZED (
         SELECT x.l, EXISTS (SELECT 1 FROM ligadas g WHERE g.l = x.l) AS soltas,
                EXISTS (SELECT 1 FROM ligadas g
                         WHERE g.codfil = x.codfil AND g.filmat = x.filmat AND g.codmat = x.codmat
                           AND g.codcor = x.codcor AND g.codtam = x.codtam)
                OR EXISTS (SELECT 1 FROM tt_ivexipe enc
                            WHERE enc.codfil = x.codfil AND enc.filmat = x.filmat
                              AND enc.codmat = x.codmat AND enc.codcor = x.codcor
                              AND enc.codtam = x.codtam AND enc.flgest = 'A') AS esperando
           FROM x)
  SELECT array_agg(i.l) FILTER (WHERE i.soltas OR i.esperando), array_agg(i.l) FILTER (WHERE i.soltas),
         -- whether each item's lines are its own: no other item that does something shares its
         -- grade item, no line linked to another of them has it, its quantity left is exact to
         -- 4 decimals; then the order the items are matched in changes nothing
         NOT EXISTS (SELECT 1
                       FROM itens a JOIN x xa ON xa.l = a.l, itens b JOIN x xb ON xb.l = b.l
                      WHERE (a.soltas OR a.esperando) AND (b.soltas OR b.esperando) AND a.l <> b.l
                        AND xa.codfil = xb.codfil AND xa.filmat = xb.filmat AND xa.codmat = xb.codmat
                        AND xa.codcor = xb.codcor AND xa.codtam = xb.codtam)
         AND NOT EXISTS (SELECT 1 FROM ligadas g JOIN x ON g.l <> x.l
                          WHERE g.codfil = x.codfil AND g.filmat = x.filmat AND g.codmat = x.codmat
                            AND g.codcor = x.codcor AND g.codtam = x.codtam)
         AND NOT EXISTS (SELECT 1 FROM x
                          WHERE COALESCE(x.qtdite, 0) - COALESCE(x.qtdcan, 0)
                                <> round(COALESCE(x.qtdite, 0) - COALESCE(x.qtdcan, 0), 4))
    INTO v_ls, v_soltas, v_conjunto
    FROM itens i;
  IF v_ls IS NULL THEN
    RETURN;
  END IF;

  -- the lines the items may write locked in the order of their key
  PERFORM 1
     FROM tt_ivexipe enc
    WHERE (enc.codfil, enc.sequen) IN (
            SELECT e.codfil, e.sequen
              FROM json_to_recordset(p_itens)
                   AS x(l integer, codfil bpchar, numped bpchar, numite integer, filmat bpchar,
                        codmat bpchar, codcor integer, codtam integer)
              JOIN tt_ivexipe e ON (e.filipe = x.codfil AND e.numipe = x.numped AND e.iteipe = x.numite
                                    AND e.flgest NOT IN ('R', 'C'))
                                OR (e.codfil = x.codfil AND e.filmat = x.filmat AND e.codmat = x.codmat
                                    AND e.codcor = x.codcor AND e.codtam = x.codtam AND e.flgest = 'A')
             WHERE x.l = ANY (v_ls))
    ORDER BY enc.codfil, enc.sequen
      FOR UPDATE;

  v_agora := agora();
  IF v_conjunto THEN
    -- each item's lines matched at once: released, then the waiting lines of its grade item
    -- taken in DAV order while the quantities before them leave part of the item's; the last
    -- one taken split when only part of it fits
    UPDATE tt_ivexipe
       SET filipe = NULL, numipe = NULL, iteipe = NULL, flgest = 'A'
     WHERE (filipe, numipe, iteipe) IN (
             SELECT x.codfil, x.numped, x.numite
               FROM json_to_recordset(p_itens) AS x(l integer, codfil bpchar, numped bpchar, numite integer)
              WHERE x.l = ANY (COALESCE(v_soltas, '{}')))
       AND flgest NOT IN ('R', 'C');
    WITH x AS (
           SELECT *
             FROM json_to_recordset(p_itens)
                  AS x(l integer, codfil bpchar, numped bpchar, numite integer, filmat bpchar,
                       codmat bpchar, codcor integer, codtam integer, qtdite numeric, qtdcan numeric)
            WHERE x.l = ANY (v_ls)),
         fila AS (
           SELECT x.l, x.codfil AS filipe, x.numped AS numipe, x.numite AS iteipe,
                  COALESCE(x.qtdite, 0) - COALESCE(x.qtdcan, 0) AS livre,
                  enc.codfil, enc.sequen, enc.filive, enc.seqive, enc.numive, enc.qtdenc, enc.filmat,
                  enc.codmat, enc.codcor, enc.codtam, enc.filped, enc.tipped, enc.numped, enc.numite,
                  enc.datope,
                  COALESCE(sum(enc.qtdenc) OVER (PARTITION BY x.l
                                                 ORDER BY enc.filped, enc.tipped, enc.numped, enc.numite,
                                                          enc.filive, enc.seqive, enc.numive, enc.qtdenc
                                                 ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS antes
             FROM x
             JOIN tt_ivexipe enc ON enc.codfil = x.codfil AND enc.filmat = x.filmat
                                AND enc.codmat = x.codmat AND enc.codcor = x.codcor
                                AND enc.codtam = x.codtam AND enc.flgest = 'A'),
         tomadas AS MATERIALIZED (
           SELECT f.*, f.qtdenc <= f.livre - f.antes AS inteira
             FROM fila f
            WHERE f.antes < f.livre),
         escritas AS (
           UPDATE tt_ivexipe t
              SET filipe = k.filipe, numipe = k.numipe, iteipe = k.iteipe, flgest = 'E',
                  qtdenc = CASE WHEN k.inteira THEN t.qtdenc ELSE k.livre - k.antes END
             FROM tomadas k
            WHERE t.codfil = k.codfil AND t.sequen = k.sequen),
         restos AS (
           INSERT INTO tt_ivexipe (codfil, filive, seqive, numive, flgest, qtdenc, filmat, codmat,
                                   codcor, codtam, atu_em, datinc, datope, filped, tipped, numped, numite)
           SELECT k.filipe,
                  CASE WHEN btrim(COALESCE(k.filive, '')) <> '' THEN k.filive END,
                  CASE WHEN btrim(COALESCE(k.filive, '')) <> '' THEN k.seqive END,
                  CASE WHEN btrim(COALESCE(k.filive, '')) <> '' THEN k.numive END,
                  'A', k.qtdenc - (k.livre - k.antes), k.filmat, k.codmat, k.codcor, k.codtam,
                  v_agora, v_agora, date_trunc('day', k.datope),
                  CASE WHEN btrim(COALESCE(k.filped, '')) <> '' THEN k.filped END,
                  CASE WHEN btrim(COALESCE(k.filped, '')) <> '' THEN k.tipped END,
                  CASE WHEN btrim(COALESCE(k.filped, '')) <> '' THEN k.numped END,
                  CASE WHEN btrim(COALESCE(k.filped, '')) <> '' THEN k.numite END
             FROM tomadas k
            WHERE NOT k.inteira
            ORDER BY k.l)
    SELECT COALESCE(array_agg(k.filped ORDER BY k.l), '{}'), COALESCE(array_agg(k.tipped ORDER BY k.l), '{}'),
           COALESCE(array_agg(k.numped ORDER BY k.l), '{}'), COALESCE(array_agg(k.numite ORDER BY k.l), '{}')
      INTO v_davfilped, v_davtipped, v_davnumped, v_davnumite
      FROM tomadas k
     WHERE NOT k.inteira AND btrim(COALESCE(k.filped, '')) <> '';
  END IF;

  FOR r_item IN SELECT *
             FROM json_to_recordset(p_itens)
                  AS x(l integer, codfil bpchar, numped bpchar, numite integer, filmat bpchar,
                       codmat bpchar, codcor integer, codtam integer, qtdite numeric, qtdcan numeric)
            WHERE x.l = ANY (v_ls) AND NOT v_conjunto
            ORDER BY x.l LOOP
    IF r_item.l = ANY (COALESCE(v_soltas, '{}')) THEN
      UPDATE tt_ivexipe
         SET filipe = NULL, numipe = NULL, iteipe = NULL, flgest = 'A'
       WHERE filipe = r_item.codfil AND numipe = r_item.numped AND iteipe = r_item.numite
         AND flgest NOT IN ('R', 'C');
    END IF;

    v_livre := COALESCE(r_item.qtdite, 0) - COALESCE(r_item.qtdcan, 0);
    v_demanda := NULL;
    FOR r_linha IN SELECT enc.codfil, enc.sequen, enc.filive, enc.seqive, enc.numive, enc.qtdenc,
                    enc.filped, enc.tipped, enc.numped, enc.numite, enc.datope,
                    sum(enc.qtdenc) OVER () AS total
               FROM tt_ivexipe enc
              WHERE enc.codfil = r_item.codfil AND enc.filmat = r_item.filmat AND enc.codmat = r_item.codmat
                AND enc.codcor = r_item.codcor AND enc.codtam = r_item.codtam AND enc.flgest = 'A'
              ORDER BY enc.filped, enc.tipped, enc.numped, enc.numite,
                       enc.filive, enc.seqive, enc.numive, enc.qtdenc LOOP
      v_demanda := COALESCE(v_demanda, r_linha.total);
      EXIT WHEN v_livre <= 0 OR v_demanda <= 0;
      v_qtdenc := round(COALESCE(r_linha.qtdenc, 0), 4);
      IF v_qtdenc <= round(v_livre, 4) THEN
        -- the whole line
        UPDATE tt_ivexipe
           SET filipe = r_item.codfil, numipe = r_item.numped, iteipe = r_item.numite, flgest = 'E'
         WHERE codfil = r_linha.codfil AND sequen = r_linha.sequen;
        v_livre := round(v_livre, 4) - v_qtdenc;
        v_demanda := round(v_demanda, 4) - v_qtdenc;
        CONTINUE;
      END IF;
      -- the part that fits, and the rest waiting in a new row
      UPDATE tt_ivexipe
         SET filipe = r_item.codfil, numipe = r_item.numped, iteipe = r_item.numite, flgest = 'E',
             qtdenc = round(v_livre, 4)
       WHERE codfil = r_linha.codfil AND sequen = r_linha.sequen;
      INSERT INTO tt_ivexipe (codfil, filive, seqive, numive, flgest, qtdenc, filmat, codmat,
                              codcor, codtam, atu_em, datinc, datope, filped, tipped, numped, numite)
      VALUES (r_item.codfil,
              CASE WHEN btrim(COALESCE(r_linha.filive, '')) <> '' THEN r_linha.filive END,
              CASE WHEN btrim(COALESCE(r_linha.filive, '')) <> '' THEN r_linha.seqive END,
              CASE WHEN btrim(COALESCE(r_linha.filive, '')) <> '' THEN r_linha.numive END,
              'A', round(v_qtdenc - v_livre, 4), r_item.filmat, r_item.codmat, r_item.codcor, r_item.codtam,
              v_agora, v_agora, date_trunc('day', r_linha.datope),
              CASE WHEN btrim(COALESCE(r_linha.filped, '')) <> '' THEN r_linha.filped END,
              CASE WHEN btrim(COALESCE(r_linha.filped, '')) <> '' THEN r_linha.tipped END,
              CASE WHEN btrim(COALESCE(r_linha.filped, '')) <> '' THEN r_linha.numped END,
              CASE WHEN btrim(COALESCE(r_linha.filped, '')) <> '' THEN r_linha.numite END);
      IF btrim(COALESCE(r_linha.filped, '')) <> '' THEN
        v_davfilped := v_davfilped || r_linha.filped;
        v_davtipped := v_davtipped || r_linha.tipped;
        v_davnumped := v_davnumped || r_linha.numped;
        v_davnumite := v_davnumite || r_linha.numite;
      END IF;
      v_demanda := v_demanda - v_livre;
      v_livre := 0;
    END LOOP;
  END LOOP;

  -- the DAV items of the split lines processed together, in the order of their key (the
  -- splits move quantity between their lines, never add to them: the check holds as at each
  -- split)
  IF cardinality(v_davfilped) > 0 THEN
    PERFORM processa_encomendas(v_davfilped::text[], v_davtipped::text[], v_davnumped::text[],
                                v_davnumite::numeric[]);
  END IF;
END $$;
