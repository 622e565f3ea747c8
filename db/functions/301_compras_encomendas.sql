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
BEGIN
  -- the items that have something to do: lines linked to them (released first), or a grade
  -- item with lines waiting in their branch or linked to one of the items given (those wait
  -- once released)
  WITH x AS (
         SELECT *
           FROM json_to_recordset(p_itens)
                AS x(l integer, codfil bpchar, numped bpchar, numite integer, filmat bpchar,
                     codmat bpchar, codcor integer, codtam integer)),
       ligadas AS MATERIALIZED (
         SELECT enc.codfil, enc.filmat, enc.codmat, enc.codcor, enc.codtam, x.l
           FROM x
           JOIN tt_ivexipe enc ON enc.filipe = x.codfil AND enc.numipe = x.numped
                              AND enc.iteipe = x.numite
          WHERE enc.flgest NOT IN ('R', 'C')),
       itens AS (
         SELECT x.l, EXISTS (SELECT 1 FROM ligadas g WHERE g.l = x.l) AS soltas,
                EXISTS (SELECT 1 FROM ligadas g
                         WHERE g.codfil = x.codfil AND g.filmat = x.filmat AND g.codmat = x.codmat
                           AND g.codcor = x.codcor AND g.codtam = x.codtam)
                OR EXISTS (SELECT 1 FROM tt_ivexipe enc
                            WHERE enc.codfil = x.codfil AND enc.filmat = x.filmat
                              AND enc.codmat = x.codmat AND enc.codcor = x.codcor
                              AND enc.codtam = x.codtam AND enc.flgest = 'A') AS esperando
           FROM x)
  SELECT array_agg(l) FILTER (WHERE soltas OR esperando), array_agg(l) FILTER (WHERE soltas)
    INTO v_ls, v_soltas
    FROM itens;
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
  FOR r_item IN SELECT *
             FROM json_to_recordset(p_itens)
                  AS x(l integer, codfil bpchar, numped bpchar, numite integer, filmat bpchar,
                       codmat bpchar, codcor integer, codtam integer, qtdite numeric, qtdcan numeric)
            WHERE x.l = ANY (v_ls)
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
