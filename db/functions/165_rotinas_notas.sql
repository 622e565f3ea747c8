-- Routines the graphic DAV print and the items tab of the sale-document maintenance call: the
-- situation that stands for a work-order flag, an item's quantity in the unit its stock is
-- kept in, the fiscal operation code of an item without one, and the documents linked to a
-- sale item.

-- RETORNAFLAG(flag) -> integer
-- The work-order situation (td_sit.codtab) that stands for a flag: 'A' open, 'C' cancelled,
-- 'F' finished (td_sit.flgsit). With several, an active one (sitati 'T') before an inactive
-- one, then the lowest code, so that orders kept under a situation no longer offered still
-- match when no active one carries the flag. NULL when no situation carries it, or for a
-- NULL flag. The flag is compared without its trailing blanks.
CREATE OR REPLACE FUNCTION retornaflag(p_flag text)
RETURNS integer
LANGUAGE sql STABLE AS $$
  SELECT sit.codtab
    FROM td_sit sit
   WHERE sit.flgsit = rtrim(p_flag)
   ORDER BY sit.sitati = 'T' DESC, sit.codtab
   LIMIT 1
$$;

-- QTDCONVERTIDA(codtam, qtdmov) -> number
-- A sale item's quantity in the unit its stock is kept in: a package size of a family with a
-- balance size (td_sub.codsal) holds fatcon units of it, so 2 boxes of 12 are 24; any other
-- size, or a size code that does not exist, is kept by itself (factor 1). Rounded to 4
-- decimals, as quantities are. NULL for a NULL quantity.
CREATE OR REPLACE FUNCTION qtdconvertida(p_codtam numeric, p_qtdmov numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT round(p_qtdmov * sal.fator, 4)
    FROM item_saldo(p_codtam::integer) sal
$$;

-- NaturezaVenda(ufloja, icmtip, natden, natfor, substt) -> text of at most 6 characters
-- The fiscal operation code (CFOP) of a sale item that was stored without one (tt_ive.natfis
-- NULL), from the document's nature:
-- * the base code is the one the document's state flag chooses, as the document header shows
--   it: natden when ufloja is 'T', else natfor; NULL when that one is NULL or blank;
-- * a resale (x102) of goods whose ICMS was already paid by substitution (icmtip '3',
--   "Substituído") becomes 5405 in the state and 6404 outside it;
-- * when the document carries a substitution value (substt > 0), a sale of taxed goods
--   (icmtip '0' or empty) by the store as the substitute becomes 5401/6401 for its own
--   production (x101) and 5403/6403 for a resale (x102);
-- * every other code is kept as it is (exports, returns, remittances, other tax types).
-- The code keeps its written form: "5.102" gives "5.405", "5102" gives "5405". A base code
-- that is not four digits is returned trimmed, as it is.
CREATE OR REPLACE FUNCTION naturezavenda(p_ufloja text, p_icmtip text, p_natden text,
                                         p_natfor text, p_substt numeric)
RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_base   text := NULLIF(btrim(CASE WHEN rtrim(p_ufloja) = 'T' THEN p_natden ELSE p_natfor END), '');
  v_dig    text := regexp_replace(COALESCE(v_base, ''), '[^0-9]', '', 'g');
  v_grupo  text := left(v_dig, 1);
  v_fim    text := substr(v_dig, 2);
  v_icmtip text := COALESCE(NULLIF(btrim(p_icmtip), ''), '0');
BEGIN
  IF v_base IS NULL OR length(v_dig) <> 4 OR v_grupo NOT IN ('5', '6') THEN
    RETURN left(v_base, 6);
  END IF;
  IF v_icmtip = '3' AND v_fim = '102' THEN
    v_fim := CASE v_grupo WHEN '5' THEN '405' ELSE '404' END;
  ELSIF v_icmtip = '0' AND COALESCE(p_substt, 0) > 0 AND v_fim IN ('101', '102') THEN
    v_fim := CASE v_fim WHEN '101' THEN '401' ELSE '403' END;
  ELSE
    RETURN left(v_base, 6);
  END IF;
  IF strpos(v_base, '.') > 0 THEN
    RETURN v_grupo || '.' || v_fim;
  END IF;
  RETURN v_grupo || v_fim;
END $$;

-- NotasVinculadas(codfil, sequen, numite) -> text, one document a line (CR LF between them)
-- The documents linked to a sale item, each written as getorigem writes a sale
-- ("001-002/1-123"):
-- * the document the item itself points back to (filori/numori: the returned sale of a
--   return line, the sale a remittance delivers), also when it is not found (then as its key);
-- * every other document with a live line (sitmov <> 'C', document not cancelled) pointing
--   back to the item: its remittances and returns.
-- The item's own document is never listed. Each document once, by its date (a document not
-- found first), then branch and number. NULL when there is none.
CREATE OR REPLACE FUNCTION notasvinculadas(p_codfil text, p_sequen text, p_numite numeric)
RETURNS text
LANGUAGE sql STABLE AS $$
  WITH ligados AS (
    SELECT ive.filori AS codfil, ive.numori AS sequen
      FROM tt_ive ive
     WHERE ive.codfil = p_codfil::bpchar AND ive.sequen = p_sequen::bpchar
       AND ive.numite = p_numite AND btrim(COALESCE(ive.numori, '')) <> ''
    UNION
    SELECT lig.codfil, lig.sequen
      FROM tt_ive lig
      JOIN tt_ven ven ON ven.codfil = lig.codfil AND ven.sequen = lig.sequen
     WHERE lig.filori = p_codfil::bpchar AND lig.numori = p_sequen::bpchar
       AND lig.iteori = p_numite AND lig.sitmov <> 'C' AND ven.flgest <> 'C'
  )
  SELECT string_agg(getorigem(lig.codfil, lig.sequen, NULL), E'\r\n'
                    ORDER BY ven.dathor NULLS FIRST, lig.codfil, lig.sequen)
    FROM ligados lig
    LEFT JOIN tt_ven ven ON ven.codfil = lig.codfil AND ven.sequen = lig.sequen
   WHERE (lig.codfil, lig.sequen) IS DISTINCT FROM (p_codfil::bpchar, p_sequen::bpchar)
$$;
