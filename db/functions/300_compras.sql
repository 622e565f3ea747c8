-- Purchasing routines: the order header's row version and state, the receipt numbers, the
-- quantity sold in a period, an item's purchase value with a supplier, and the price-formation
-- data an order item leaves on its grade item.
--
-- Key parameters arrive as text and numeric (the callers' types) and are compared in the
-- columns' own types so that the keys' indexes serve.

-- ---------------------------------------------------------------- order header

-- Every update of an order header raises its row version (versao), which the order screen's
-- update compares with the version it read: a header saved by another station meanwhile
-- updates no row.
-- A save of the order writes the state 'Y' after its items, inside its transaction; the header
-- keeps the state the save wrote just before ("A" open, "C" cancelled...): 'Y' is never stored
-- over another state.
CREATE OR REPLACE FUNCTION tg_ped_versao() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.flgest = 'Y' AND OLD.flgest IS DISTINCT FROM 'Y' THEN
    NEW.flgest := OLD.flgest;
  END IF;
  NEW.versao := COALESCE(OLD.versao, 0) + 1;
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS tg_ped_versao ON tt_ped;
CREATE TRIGGER tg_ped_versao BEFORE UPDATE ON tt_ped
  FOR EACH ROW EXECUTE FUNCTION tg_ped_versao();

-- ---------------------------------------------------------------- goods receipts

-- A receipt inserted without a number gets the next of sq_rcp, right-aligned in 10
-- characters (distinct in every branch however many stations insert at once); a subseries of
-- blanks only is stored NULL (a receipt without subseries is found by SUBSER IS NULL); a
-- receipt inserted without a state is open ('A').
CREATE OR REPLACE FUNCTION tg_rcp_numera() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' AND (NEW.sequen IS NULL OR trim(NEW.sequen) = '') THEN
    NEW.sequen := lpad(nextval('sq_rcp')::text, 10, ' ');
  END IF;
  IF trim(NEW.subser) = '' THEN
    NEW.subser := NULL;
  END IF;
  IF NEW.flgest IS NULL OR trim(NEW.flgest) = '' THEN
    NEW.flgest := 'A';
  END IF;
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS tg_rcp_numera ON tt_rcp;
CREATE TRIGGER tg_rcp_numera BEFORE INSERT OR UPDATE ON tt_rcp
  FOR EACH ROW EXECUTE FUNCTION tg_rcp_numera();

-- ---------------------------------------------------------------- sales of a period

-- TOTALVENDA: the quantity of a grade item sold from the first to the last day of the period
-- (whole days; the time of day of both ends is ignored), in one branch or, with the branch
-- NULL, in every branch: what left through sale documents less what came back through them
-- (qtdven + venfis of the daily summaries tr_mov), the same quantity GIROESTOQUE divides by the
-- average balance. 0 when nothing was sold.
-- A period of one whole calendar month reads the item's months around it in one pass (the
-- twelve before it to the twelve after) and keeps their totals for the statement
-- (memo_momento): the next months of the same item and branch the statement asks for, as the
-- suggestion's series of months does, come from there. Another period comes from the daily
-- sales figures the statement has just worked out for it (vendas_diarias) when they cover it.
CREATE OR REPLACE FUNCTION totalvenda(p_inicio timestamp, p_fim timestamp, p_filmat text,
                                      p_codmat text, p_codcor numeric, p_codtam numeric,
                                      p_codfil text DEFAULT NULL)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_de timestamp;
  v_ate timestamp;
  v_chave text;
  v_mes integer;
  v_j integer;
  v_k integer;
  v_meses text;   -- "first month;j=total;..." of the months j (from the first) with summaries
  v_total numeric;
  v_linha text;
BEGIN
  -- the purchase suggestion's figures of the item (sugestao_linha): whole months it kept, or
  -- its period from a start no later than the first summary in it
  v_linha := sugestao_linha(p_filmat, p_codmat, p_codcor, p_codtam, p_codfil);
  IF v_linha IS NOT NULL THEN
    v_de := date_trunc('day', p_inicio);
    v_ate := date_trunc('day', p_fim) + interval '1 day';
    IF date_trunc('month', v_de) = v_de AND date_trunc('month', v_ate) = v_ate AND v_ate > v_de
       AND split_part(v_linha, ';', 15) = 'M' THEN
      v_mes := (extract(year FROM v_de) * 12 + extract(month FROM v_de))::integer
               - current_setting('lj_sug.mes0', true)::integer;
      v_j := (extract(year FROM v_ate) * 12 + extract(month FROM v_ate))::integer
             - current_setting('lj_sug.mes0', true)::integer;
      IF v_mes >= 0 AND v_j <= current_setting('lj_sug.meses', true)::integer THEN
        v_total := 0;
        FOR v_k IN v_mes .. v_j - 1 LOOP
          v_total := v_total + COALESCE(NULLIF(split_part(split_part(v_linha, ';' || v_k || '=', 2), ';', 1), '')::numeric, 0);
        END LOOP;
        RETURN v_total;
      END IF;
    ELSIF split_part(v_linha, ';', 1) <> '' AND v_ate = current_setting('lj_sug.fim', true)::timestamp + interval '1 day'
          AND v_de >= current_setting('lj_sug.ini', true)::timestamp
          AND v_de <= COALESCE(NULLIF(split_part(v_linha, ';', 2), '')::timestamp, v_de) THEN
      RETURN split_part(v_linha, ';', 4)::numeric;
    END IF;
  END IF;
  -- a month of the item kept for the statement, the path of all but the first of a row's
  -- months: its place among the months kept, in as few steps as the check allows
  v_j := CASE WHEN date_trunc('day', p_fim) + interval '1 day' = date_trunc('day', p_inicio) + interval '1 month'
                   AND date_trunc('month', p_inicio) = date_trunc('day', p_inicio)
                   AND current_setting('lj_memo.totalvenda_chave', true)
                       = memo_momento() || format(' %L|%L|%s|%s|%L', p_filmat, p_codmat, p_codcor, p_codtam, p_codfil)
              THEN (extract(year FROM p_inicio) * 12 + extract(month FROM p_inicio))::integer
                   - split_part(current_setting('lj_memo.totalvenda'), ';', 1)::integer END;
  IF v_j BETWEEN 0 AND 24 THEN
    RETURN COALESCE(NULLIF(split_part(split_part(current_setting('lj_memo.totalvenda'), ';' || v_j || '=', 2), ';', 1), '')::numeric, 0);
  END IF;
  v_de := date_trunc('day', p_inicio);
  v_ate := date_trunc('day', p_fim) + interval '1 day';
  IF v_ate = v_de + interval '1 month' AND date_trunc('month', v_de) = v_de THEN
    v_chave := memo_momento() || format(' %L|%L|%s|%s|%L', p_filmat, p_codmat, p_codcor, p_codtam, p_codfil);
    IF v_chave IS NOT NULL THEN
      v_mes := (extract(year FROM v_de) * 12 + extract(month FROM v_de))::integer;
      IF p_codfil IS NULL THEN
        SELECT string_agg(m.j || '=' || m.qtd, ';')
          INTO v_meses
          FROM (SELECT (extract(year FROM mov.datmov) * 12 + extract(month FROM mov.datmov))::integer
                       - v_mes + 12 AS j,
                       sum(COALESCE(mov.qtdven, 0) + COALESCE(mov.venfis, 0)) AS qtd
                  FROM tr_mov mov
                 WHERE mov.filmat = p_filmat::bpchar AND mov.codmat = p_codmat::bpchar
                   AND mov.codcor = p_codcor::integer AND mov.codtam = p_codtam::integer
                   AND mov.datmov >= v_de - interval '12 months'
                   AND mov.datmov < v_de + interval '13 months'
                 GROUP BY 1) m;
      ELSE
        SELECT string_agg(m.j || '=' || m.qtd, ';')
          INTO v_meses
          FROM (SELECT (extract(year FROM mov.datmov) * 12 + extract(month FROM mov.datmov))::integer
                       - v_mes + 12 AS j,
                       sum(COALESCE(mov.qtdven, 0) + COALESCE(mov.venfis, 0)) AS qtd
                  FROM tr_mov mov
                 WHERE mov.filmat = p_filmat::bpchar AND mov.codmat = p_codmat::bpchar
                   AND mov.codcor = p_codcor::integer AND mov.codtam = p_codtam::integer
                   AND mov.codfil = p_codfil::bpchar
                   AND mov.datmov >= v_de - interval '12 months'
                   AND mov.datmov < v_de + interval '13 months'
                 GROUP BY 1) m;
      END IF;
      v_meses := (v_mes - 12) || ';' || COALESCE(v_meses, '') || ';';
      v_meses := set_config('lj_memo.totalvenda', v_meses, true);
      v_chave := set_config('lj_memo.totalvenda_chave', v_chave, true);
      RETURN COALESCE(NULLIF(split_part(split_part(v_meses, ';12=', 2), ';', 1), '')::numeric, 0);
    END IF;
  END IF;
  -- a period the statement's last daily sales figures of the item (vendas_diarias, every day
  -- counted) summed: the same last day, starting no later than the first summary in it
  v_chave := memo_momento() || format(' %L|%L|%s|%s|%L|%s', p_filmat, p_codmat, p_codcor, p_codtam, p_codfil,
                                      extract(epoch FROM v_ate - interval '1 day'));
  IF current_setting('lj_memo.totalvenda_periodo_chave', true) = v_chave THEN
    v_meses := current_setting('lj_memo.totalvenda_periodo');
    IF extract(epoch FROM v_de) BETWEEN split_part(v_meses, ';', 1)::numeric
                                    AND COALESCE(NULLIF(split_part(v_meses, ';', 2), '')::numeric, extract(epoch FROM v_de)) THEN
      RETURN split_part(v_meses, ';', 3)::numeric;
    END IF;
  END IF;
  IF p_codfil IS NULL THEN
    SELECT COALESCE(sum(COALESCE(mov.qtdven, 0) + COALESCE(mov.venfis, 0)), 0) INTO v_total
      FROM tr_mov mov
     WHERE mov.filmat = p_filmat::bpchar AND mov.codmat = p_codmat::bpchar
       AND mov.codcor = p_codcor::integer AND mov.codtam = p_codtam::integer
       AND mov.datmov >= v_de AND mov.datmov < v_ate;
  ELSE
    SELECT COALESCE(sum(COALESCE(mov.qtdven, 0) + COALESCE(mov.venfis, 0)), 0) INTO v_total
      FROM tr_mov mov
     WHERE mov.filmat = p_filmat::bpchar AND mov.codmat = p_codmat::bpchar
       AND mov.codcor = p_codcor::integer AND mov.codtam = p_codtam::integer
       AND mov.codfil = p_codfil::bpchar
       AND mov.datmov >= v_de AND mov.datmov < v_ate;
  END IF;
  RETURN v_total;
END $$;

-- ---------------------------------------------------------------- purchase value

-- VALORESPRODUTO with a supplier: the value of a grade item for a purchase from that supplier
-- (filfor, codfor), by the configuration's kind of purchase value:
--   'C' the supplier's last purchase price of the item (tt_pxf.precom) when above 0, else the
--       grade item's last purchase price (tt_gra.precom);
--   'S' the supplier's simulated price with its discount or increase,
--       presim x (1 + dacsim / 100), 4 decimals (NULL when the supplier has none);
--   any other kind as VALORESPRODUTO without a supplier.
CREATE OR REPLACE FUNCTION valoresproduto(p_tipo text, p_filmat text, p_codmat text,
                                          p_codcor numeric, p_codtam numeric, p_codfil text,
                                          p_filfor text, p_codfor text)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE upper(trim(p_tipo))
           WHEN 'C' THEN COALESCE(
             (SELECT NULLIF(pxf.precom, 0) FROM tt_pxf pxf
               WHERE pxf.filmat = p_filmat::bpchar AND pxf.codmat = p_codmat::bpchar
                 AND pxf.codcor = p_codcor::integer AND pxf.codtam = p_codtam::integer
                 AND pxf.filfor = p_filfor::bpchar AND pxf.codfor = p_codfor::bpchar),
             valoresproduto('C', p_filmat, p_codmat, p_codcor, p_codtam, p_codfil))
           WHEN 'S' THEN
             (SELECT round(pxf.presim * (1 + COALESCE(pxf.dacsim, 0) / 100), 4) FROM tt_pxf pxf
               WHERE pxf.filmat = p_filmat::bpchar AND pxf.codmat = p_codmat::bpchar
                 AND pxf.codcor = p_codcor::integer AND pxf.codtam = p_codtam::integer
                 AND pxf.filfor = p_filfor::bpchar AND pxf.codfor = p_codfor::bpchar)
           ELSE valoresproduto(p_tipo, p_filmat, p_codmat, p_codcor, p_codtam, p_codfil)
         END
$$;

-- ---------------------------------------------------------------- price formation

-- UPDGRAIPE (branch, order number, item number): the order item becomes the cost origin of its
-- grade item ("P", purchase order), as the product screen reads it: tt_gra.oricus 'P' with
-- filped, numped, iteped naming the item, and its costs from the item:
--   precom  the unit value in the stock unit before discounts (vlruni / valcon; valcon taken
--           as 1 when not above 0), 4 decimals;
--   daccus  the item's discount (negative) or increase as a percentage of its value before
--           discounts (vlrdes x 100 / (vlrite - vlrdes)), 0 without one;
--   ipicus, icmcus  the item's IPI and ICMS percentages (0 when empty);
--   perfre  the item's freight as a percentage of its value (0 without freight or value);
--   atu_em  now.
-- The order number may come as stored or trimmed. An order item that does not exist raises
-- (no_data_found): the save that calls it fails rather than leaving the grade item as it was.
CREATE OR REPLACE FUNCTION updgraipe(p_codfil text, p_numped text, p_numite numeric)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v record;
BEGIN
  SELECT ipe.codfil, ipe.numped, ipe.numite, ipe.filmat, ipe.codmat, ipe.codcor, ipe.codtam,
         ipe.vlruni, ipe.valcon, ipe.vlrite, ipe.vlrdes, ipe.vlrfre, ipe.ipiite, ipe.icmite
    INTO v
    FROM tt_ipe ipe
   WHERE ipe.codfil = p_codfil::bpchar AND ipe.numped = lpad(trim(p_numped), 8, ' ')::bpchar
     AND ipe.numite = p_numite::integer;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Item % do pedido %/% não encontrado.', p_numite, p_codfil, trim(p_numped)
      USING ERRCODE = 'no_data_found';
  END IF;
  UPDATE tt_gra gra
     SET oricus = 'P', filped = v.codfil, numped = v.numped, iteped = v.numite,
         precom = round(COALESCE(v.vlruni, 0) / CASE WHEN v.valcon > 0 THEN v.valcon ELSE 1 END, 4),
         daccus = CASE WHEN COALESCE(v.vlrdes, 0) <> 0 AND COALESCE(v.vlrite, 0) - v.vlrdes <> 0
                       THEN round(v.vlrdes * 100 / (COALESCE(v.vlrite, 0) - v.vlrdes), 4)
                       ELSE 0 END,
         ipicus = COALESCE(v.ipiite, 0), icmcus = COALESCE(v.icmite, 0),
         perfre = CASE WHEN COALESCE(v.vlrite, 0) <> 0
                       THEN round(COALESCE(v.vlrfre, 0) * 100 / v.vlrite, 4) ELSE 0 END,
         atu_em = localtimestamp(0)
   WHERE gra.filmat = v.filmat AND gra.codmat = v.codmat AND gra.codcor = v.codcor
     AND gra.codtam = v.codtam;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Item de grade %/%/%/% do pedido %/% não encontrado.', v.filmat, v.codmat,
      v.codcor, v.codtam, p_codfil, trim(p_numped) USING ERRCODE = 'no_data_found';
  END IF;
END $$;
