-- Average cost of a grade item in a branch: a moving weighted average over the item's
-- movements in all sub-stocks of the branch, the same movements at the same moments as its
-- balance and daily summaries count them (movimentos_saldo: a purchase without an entry date
-- at its purchase date, one with neither date not at all; a package size on its balance
-- size), in the order of their date and time, entries before exits at the same moment. The
-- two transfer rows between sub-stocks of the branch (reason sign '*') leave the branch's
-- quantity and value as they are and do not count.
-- * An entry with a value raises the stock value by it: purchases by their legal cost value
--   (tt_ico.vlr_cm, else vlrmov) and managerial cost value (vlrcmg, else vlrmov); stock
--   entries by |vlrmov| for both. An entry without a value enters at the current average, and
--   so do goods coming back through sale documents (returns: their value is a sale price,
--   not a cost).
--   When the balance before the entry is not positive, the average restarts at the entry's
--   unit cost.
-- * An exit takes its quantity out at the current average; the average does not change.
-- Each movement gives: qtdmov; ger_custo/fis_custo the value it moved (negative for exits);
-- ger_custo_uni/fis_custo_uni that value per unit; sal_cm the balance after it;
-- ger_financ/fis_financ the average unit cost after it; ord_cm its position, negative when the
-- balance before it had gone below zero (the stock the cost rests on was invalid there).
CREATE OR REPLACE FUNCTION custo_medio_movimentos(p_codfil text, p_filmat text, p_codmat text,
                                                  p_codcor integer, p_codtam integer,
                                                  p_ate timestamp)
RETURNS TABLE (ord_cm integer, datmov timestamp, datfis timestamp, tipmov char(1),
               nature varchar, docume varchar, codser char(2), qtdmov numeric, vlrmov numeric,
               ger_custo numeric, fis_custo numeric, ger_custo_uni numeric, fis_custo_uni numeric,
               sal_cm numeric, ger_financ numeric, fis_financ numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  m record;
  v_saldo numeric := 0;
  v_uni_g numeric := 0;
  v_uni_f numeric := 0;
  v_val_g numeric;
  v_val_f numeric;
  n integer := 0;
  v_codtam integer;
BEGIN
  SELECT s.codtam INTO v_codtam FROM item_saldo(p_codtam) s;
  FOR m IN SELECT mov.*
             FROM movimentos_saldo(p_codfil, p_filmat, p_codmat, p_codcor, v_codtam) mov
            WHERE mov.qtdmov <> 0
              AND COALESCE(mov.sinlan, ' ') <> '*'
              AND (p_ate IS NULL OR mov.datmov < date_trunc('day', p_ate) + interval '1 day')
            ORDER BY mov.datmov, (mov.qtdmov < 0), mov.origem, mov.filori, mov.seqori, mov.numori
  LOOP
    n := n + 1;
    IF m.qtdmov > 0 THEN
      IF m.origem = 'ICO' THEN
        v_val_f := COALESCE(NULLIF(m.vlr_cm, 0), m.vlrmov);
        v_val_g := COALESCE(NULLIF(m.vlrcmg, 0), m.vlrmov);
      ELSIF m.origem = 'IVE' THEN
        v_val_f := NULL;
        v_val_g := NULL;
      ELSE
        v_val_f := abs(m.vlrmov);
        v_val_g := abs(m.vlrmov);
      END IF;
      IF COALESCE(v_val_f, 0) = 0 THEN v_val_f := m.qtdmov * v_uni_f; END IF;
      IF COALESCE(v_val_g, 0) = 0 THEN v_val_g := m.qtdmov * v_uni_g; END IF;
      IF v_saldo <= 0 THEN
        v_uni_f := v_val_f / m.qtdmov;
        v_uni_g := v_val_g / m.qtdmov;
      ELSE
        v_uni_f := (v_saldo * v_uni_f + v_val_f) / (v_saldo + m.qtdmov);
        v_uni_g := (v_saldo * v_uni_g + v_val_g) / (v_saldo + m.qtdmov);
      END IF;
    ELSE
      v_val_f := m.qtdmov * v_uni_f;
      v_val_g := m.qtdmov * v_uni_g;
    END IF;
    ord_cm := CASE WHEN v_saldo < 0 THEN -n ELSE n END;
    v_saldo := v_saldo + m.qtdmov;
    datmov := m.datmov;
    datfis := date_trunc('day', m.datmov);
    tipmov := m.tipmov;
    nature := m.nature;
    docume := m.docume;
    codser := m.codser;
    qtdmov := m.qtdmov;
    vlrmov := m.vlrmov;
    ger_custo := round(v_val_g, 4);
    fis_custo := round(v_val_f, 4);
    ger_custo_uni := round(abs(v_val_g / m.qtdmov), 4);
    fis_custo_uni := round(abs(v_val_f / m.qtdmov), 4);
    sal_cm := v_saldo;
    ger_financ := round(v_uni_g, 4);
    fis_financ := round(v_uni_f, 4);
    RETURN NEXT;
  END LOOP;
END $$;

-- CustoMedio: the average-cost figures of an item in a branch at the end of a day (no date:
-- after every movement). Kind 1 the balance the cost rests on, 2 the legal total (balance x
-- legal unit cost), 3 the legal unit cost, 4 the managerial total, 5 the managerial unit cost;
-- any other kind NULL. 0 for an item without movements. The two further flags some callers
-- pass are accepted and do not change the figures.
CREATE OR REPLACE FUNCTION customedio(p_codfil text, p_filmat text, p_codmat text,
                                      p_codcor numeric, p_codtam numeric, p_tipo numeric,
                                      p_data timestamp DEFAULT NULL,
                                      p_flag1 text DEFAULT NULL, p_flag2 text DEFAULT NULL)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  u record;
BEGIN
  SELECT cm.sal_cm, cm.ger_financ, cm.fis_financ INTO u
    FROM custo_medio_movimentos(p_codfil, p_filmat, p_codmat, p_codcor::integer,
                                p_codtam::integer, p_data) cm
   ORDER BY abs(cm.ord_cm) DESC LIMIT 1;
  IF NOT FOUND THEN
    RETURN CASE WHEN p_tipo BETWEEN 1 AND 5 THEN 0 END;
  END IF;
  RETURN CASE p_tipo
           WHEN 1 THEN u.sal_cm
           WHEN 2 THEN round(u.sal_cm * u.fis_financ, 2)
           WHEN 3 THEN u.fis_financ
           WHEN 4 THEN round(u.sal_cm * u.ger_financ, 2)
           WHEN 5 THEN u.ger_financ
         END;
END $$;

-- CALCULACUSTOMEDIO: recalculates the item's average-cost movements in the branch and stores
-- them (tt_cusmed, read through tv_cusmed and tv_cusmedgru). Returns the managerial unit cost
-- after the last movement (0 without movements).
CREATE OR REPLACE FUNCTION calculacustomedio(p_codfil text, p_filmat text, p_codmat text,
                                             p_codcor text, p_codtam text)
RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
  v_cor integer := trim(p_codcor)::integer;
  v_tam integer := trim(p_codtam)::integer;
BEGIN
  DELETE FROM tt_cusmed
   WHERE codfil = p_codfil::bpchar AND filmat = p_filmat::bpchar AND codmat = p_codmat::bpchar
     AND codcor = v_cor AND codtam = v_tam;
  INSERT INTO tt_cusmed (codfil, filmat, codmat, codcor, codtam, ord_cm, datmov, datfis, tipmov,
                         nature, docume, codser, qtdmov, vlrmov, ger_custo, fis_custo,
                         ger_custo_uni, fis_custo_uni, sal_cm, ger_financ, fis_financ)
  SELECT p_codfil, p_filmat, p_codmat, v_cor, v_tam, cm.ord_cm, cm.datmov, cm.datfis, cm.tipmov,
         cm.nature, cm.docume, cm.codser, cm.qtdmov, cm.vlrmov, cm.ger_custo, cm.fis_custo,
         cm.ger_custo_uni, cm.fis_custo_uni, cm.sal_cm, cm.ger_financ, cm.fis_financ
    FROM custo_medio_movimentos(p_codfil, p_filmat, p_codmat, v_cor, v_tam, NULL) cm;
  RETURN COALESCE((SELECT ger_financ FROM tt_cusmed
                    WHERE codfil = p_codfil::bpchar AND filmat = p_filmat::bpchar
                      AND codmat = p_codmat::bpchar
                      AND codcor = v_cor AND codtam = v_tam
                    ORDER BY abs(ord_cm) DESC LIMIT 1), 0);
END $$;

-- Unit value of an item for a stock entry, by the reason's pricing kind: 'C' the last purchase
-- price of the grade item, 'G' the managerial and 'M' the legal average cost in the branch,
-- 'R' the replacement cost, 'V' the retail selling price. NULL when the kind is unknown or the
-- item has no such value.
CREATE OR REPLACE FUNCTION valoresproduto(p_tipo text, p_filmat text, p_codmat text,
                                          p_codcor numeric, p_codtam numeric, p_codfil text)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE upper(trim(p_tipo))
           WHEN 'C' THEN (SELECT gra.precom FROM tt_gra gra
                           WHERE gra.filmat = p_filmat::bpchar AND gra.codmat = p_codmat::bpchar
                             AND gra.codcor = p_codcor::integer AND gra.codtam = p_codtam::integer)
           WHEN 'G' THEN customedio(p_codfil, p_filmat, p_codmat, p_codcor, p_codtam, 5)
           WHEN 'M' THEN customedio(p_codfil, p_filmat, p_codmat, p_codcor, p_codtam, 3)
           WHEN 'R' THEN (SELECT gra.cusrep FROM tt_gra gra
                           WHERE gra.filmat = p_filmat::bpchar AND gra.codmat = p_codmat::bpchar
                             AND gra.codcor = p_codcor::integer AND gra.codtam = p_codtam::integer)
           WHEN 'V' THEN (SELECT var.precov FROM tv_var var
                           WHERE var.filmat = p_filmat::bpchar AND var.codmat = p_codmat::bpchar
                             AND var.codcor = p_codcor::integer AND var.codtam = p_codtam::integer)
         END
$$;

-- PROCESSA_ENCOMENDAS: run after waiting customer-order lines of DAV items were split between
-- purchase-order items and new waiting rows (the arrays side by side name the DAV items, each
-- once or more). For each DAV item, in the order of its key, it checks that its lines that are
-- not cancelled still add up to no more than its quantity (a split may move quantity between
-- rows, never create it); then every one of them is marked changed (atu_em) by one statement.
-- The DAV items are locked in the order of their key. Raises for the first, in that order,
-- that does not exist or whose lines exceed it.
CREATE OR REPLACE FUNCTION processa_encomendas(p_filped text[], p_tipped text[], p_numped text[],
                                               p_numite numeric[])
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v record;
BEGIN
  FOR v IN
    WITH k AS (
           SELECT DISTINCT ON (k.filped::bpchar, k.tipped::bpchar, k.numped::bpchar, k.numite::integer)
                  k.filped, k.tipped, k.numped, k.numite
             FROM unnest(p_filped, p_tipped, p_numped, p_numite) AS k(filped, tipped, numped, numite)
            ORDER BY k.filped::bpchar, k.tipped::bpchar, k.numped::bpchar, k.numite::integer),
         travados AS MATERIALIZED (
           SELECT ior.codfil, ior.tipped, ior.numped, ior.numite, ior.qtdite
             FROM tt_ior ior
            WHERE (ior.codfil, ior.tipped, ior.numped, ior.numite)
                  IN (SELECT k.filped::bpchar, k.tipped::bpchar, k.numped::bpchar, k.numite::integer FROM k)
            ORDER BY ior.codfil, ior.tipped, ior.numped, ior.numite
              FOR UPDATE)
    SELECT k.filped, k.tipped, k.numped, k.numite, t.codfil IS NOT NULL AS existe, t.qtdite,
           (SELECT COALESCE(sum(enc.qtdenc), 0) FROM tt_ivexipe enc
             WHERE enc.filped = k.filped::bpchar AND enc.tipped = k.tipped::bpchar
               AND enc.numped = k.numped::bpchar AND enc.numite = k.numite::integer
               AND enc.flgest <> 'C') AS linhas
      FROM k
      LEFT JOIN travados t ON t.codfil = k.filped::bpchar AND t.tipped = k.tipped::bpchar
                          AND t.numped = k.numped::bpchar AND t.numite = k.numite::integer
     ORDER BY k.filped::bpchar, k.tipped::bpchar, k.numped::bpchar, k.numite::integer
  LOOP
    IF NOT v.existe THEN
      RAISE EXCEPTION 'Item % do DAV %/%/% não encontrado.', v.numite, v.filped, v.tipped, v.numped
        USING ERRCODE = 'no_data_found';
    END IF;
    IF v.qtdite IS NOT NULL AND round(v.linhas, 4) > round(v.qtdite, 4) THEN
      RAISE EXCEPTION 'As encomendas do item % do DAV %/%/% somam % e o item tem %.',
        v.numite, v.filped, v.tipped, v.numped, v.linhas, v.qtdite USING ERRCODE = 'check_violation';
    END IF;
  END LOOP;
  UPDATE tt_ior SET atu_em = localtimestamp(0)
   WHERE (codfil, tipped, numped, numite)
         IN (SELECT k.filped::bpchar, k.tipped::bpchar, k.numped::bpchar, k.numite::integer
               FROM unnest(p_filped, p_tipped, p_numped, p_numite) AS k(filped, tipped, numped, numite));
END $$;

-- PROCESSA_ENCOMENDA: run after a waiting customer-order line of a DAV item was split between
-- a purchase-order item and a new waiting row: PROCESSA_ENCOMENDAS of that one DAV item. Raises
-- when the DAV item does not exist or its lines exceed it.
CREATE OR REPLACE FUNCTION processa_encomenda(p_codfil text, p_filped text, p_tipped text,
                                              p_numped text, p_numite numeric)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM processa_encomendas(ARRAY[p_filped], ARRAY[p_tipped], ARRAY[p_numped], ARRAY[p_numite]);
END $$;
