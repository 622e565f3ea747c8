-- Routines of the financial postings of a document (tr_fin, tl_fin,
-- db/schema/166_lancamentos_financeiros.sql): an account's title and place in the chart of
-- accounts, the texts that describe a posting's document, and the update that brings a
-- document's postings in line with it.
--
-- An account is named by its branch and number (codfil, sequen of tt_cta); when a cash and a
-- general account share them, the general one ('G' before 'N') is the one named.

-- COD_TITCTA(codfil, sequen) -> text of at most 255 characters
-- The account's number and title, "<number> - <title>", each trimmed ("1101 - CAIXA").
-- NULL when there is no such account.
CREATE OR REPLACE FUNCTION cod_titcta(p_codfil text, p_sequen text)
RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT left(btrim(cta.sequen) || ' - ' || btrim(cta.titcta), 255)
    FROM tt_cta cta
   WHERE cta.codfil = p_codfil::bpchar AND cta.sequen = p_sequen::bpchar
   ORDER BY cta.tipcta
   LIMIT 1
$$;

-- EstruturaDeContas(codfil, sequen) -> text of at most 255 characters
-- Where the account sits in the chart: the titles of the accounts above it (tt_cta
-- filsup/seqsup/tipsup), from the top down, and its own, joined by " / "
-- ("ATIVO / CIRCULANTE / CAIXA"); an account at the top gives its own title. The walk stops at
-- an account above that does not exist and at one already met (a loop in the chart). NULL
-- when there is no such account.
CREATE OR REPLACE FUNCTION estruturadecontas(p_codfil text, p_sequen text)
RETURNS text
LANGUAGE sql STABLE AS $$
  WITH RECURSIVE acima (codfil, sequen, tipcta, titcta, filsup, seqsup, tipsup, nivel, vistas) AS (
    SELECT * FROM (
      SELECT cta.codfil, cta.sequen, cta.tipcta, cta.titcta, cta.filsup, cta.seqsup, cta.tipsup,
             1, ARRAY[cta.codfil || cta.sequen || cta.tipcta]
        FROM tt_cta cta
       WHERE cta.codfil = p_codfil::bpchar AND cta.sequen = p_sequen::bpchar
       ORDER BY cta.tipcta
       LIMIT 1) conta
    UNION ALL
    SELECT sup.codfil, sup.sequen, sup.tipcta, sup.titcta, sup.filsup, sup.seqsup, sup.tipsup,
           a.nivel + 1, a.vistas || (sup.codfil || sup.sequen || sup.tipcta)
      FROM acima a
      JOIN tt_cta sup ON sup.codfil = a.filsup AND sup.sequen = a.seqsup AND sup.tipcta = a.tipsup
     WHERE NOT (sup.codfil || sup.sequen || sup.tipcta) = ANY (a.vistas)
  )
  SELECT left(string_agg(btrim(titcta), ' / ' ORDER BY nivel DESC), 255)
    FROM acima
$$;

-- ComplementoDadosFinanceiros(origem, codfil, sequen, numpar, subpar, tipo) -> text
-- The texts that go with a posting of a document; for the receivables of a sale (origem
-- 'REC', codfil + sequen = tt_ven):
-- * tipo 3, the document: the sale as getorigem writes it ("001-002/1-123"), followed by
--   " Parcela <numpar>" and "/<subpar>" when they are given (not blank);
-- * tipo 1, the observation: the sale's registry observation (tt_ven.observ, rich text).
-- NULL for any other kind or origin, for a sale that does not exist and for an empty
-- observation.
CREATE OR REPLACE FUNCTION complementodadosfinanceiros(p_origem text, p_codfil text, p_sequen text,
                                                       p_numpar text, p_subpar text, p_tipo numeric)
RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT CASE p_tipo
           WHEN 3 THEN getorigem(ven.codfil, ven.sequen, NULL)
                       || CASE WHEN COALESCE(btrim(p_numpar), '') = '' THEN ''
                               ELSE ' Parcela ' || btrim(p_numpar)
                                    || COALESCE('/' || NULLIF(btrim(p_subpar), ''), '') END
           WHEN 1 THEN NULLIF(ven.observ, '')
         END
    FROM tt_ven ven
   WHERE upper(btrim(p_origem)) = 'REC'
     AND ven.codfil = p_codfil::bpchar AND ven.sequen = p_sequen::bpchar
$$;

-- What is wrong with the live postings (flgflx 'R') of a document, one row per fault, with
-- the instalment it concerns and the text tl_fin keeps:
-- * for the receivables of a sale ('REC'): each live instalment (tt_rec not 'C') of a sale
--   that is not cancelled whose live postings do not add up to its value (none counts as 0);
-- * for every origin: each live posting whose account or counter-account is not in the chart.
CREATE OR REPLACE FUNCTION falhas_financeiro(p_origem text, p_codfil text, p_sequen text)
RETURNS TABLE (numpar char(2), subpar char(2), msglog text)
LANGUAGE sql STABLE AS $$
  SELECT rec.numpar, rec.subpar,
         'Parcela ' || btrim(rec.numpar) || COALESCE('/' || NULLIF(btrim(rec.subpar), ''), '')
         || ': lançado ' || to_char(COALESCE(lan.total, 0), 'FM999999999990.00')
         || ', valor da parcela ' || to_char(COALESCE(rec.vlrpar, 0), 'FM999999999990.00')
    FROM tt_rec rec
    JOIN tt_ven ven ON ven.codfil = rec.codfil AND ven.sequen = rec.sequen AND ven.flgest <> 'C'
    LEFT JOIN LATERAL (
      SELECT sum(fin.vlrlan) AS total
        FROM tr_fin fin
       WHERE fin.origem = 'REC' AND fin.codfil = rec.codfil AND fin.sequen = rec.sequen
         AND fin.numpar = rec.numpar AND fin.subpar = rec.subpar AND fin.flgflx = 'R') lan ON true
   WHERE p_origem = 'REC' AND rec.codfil = p_codfil::bpchar AND rec.sequen = p_sequen::bpchar
     AND rec.flgest <> 'C'
     AND COALESCE(lan.total, 0) <> COALESCE(rec.vlrpar, 0)
  UNION
  SELECT fin.numpar, fin.subpar,
         'Lançamento ' || fin.seqlan || ': conta '
         || CASE WHEN cta.codfil IS NULL THEN COALESCE(btrim(fin.filcta), '') || '/' || COALESCE(btrim(fin.seqcta), '')
                 ELSE COALESCE(btrim(fin.filcrt), '') || '/' || COALESCE(btrim(fin.seqcrt), '') END
         || ' não está no plano de contas'
    FROM tr_fin fin
    LEFT JOIN tt_cta cta ON cta.codfil = fin.filcta AND cta.sequen = fin.seqcta AND cta.tipcta = fin.tipcta
    LEFT JOIN tt_cta crt ON crt.codfil = fin.filcrt AND crt.sequen = fin.seqcrt AND crt.tipcta = fin.tipcrt
   WHERE fin.origem = p_origem AND fin.codfil = p_codfil::bpchar AND fin.sequen = p_sequen::bpchar
     AND fin.flgflx = 'R' AND (cta.codfil IS NULL OR crt.codfil IS NULL)
$$;

-- AtualizaFinanceiro(origem, codfil, sequen) -> integer, the number of live postings of the
-- document afterwards (the program ignores it).
-- Brings the postings of one document in line with it:
-- * for the receivables of a sale ('REC'): a posting is live ('R') while the sale exists and
--   is not cancelled and its instalment (tt_rec, same numpar/subpar) exists and is not
--   cancelled; a posting of the sale as a whole (numpar blank) needs only the sale. Others
--   become 'C' (kept, no longer shown). Live postings take the sale's customer as their
--   partner. Only rows that change are written, and they get atu_em = the server's clock;
-- * every origin: the document's rows of tl_fin in 'I' become the faults falhas_financeiro
--   finds now: a fault already logged keeps its row and time, one that is gone loses it, a
--   new one is added.
-- A second run without changes in between writes nothing. Two sessions updating the same
-- document take turns (a transaction lock on the document). NULL, and nothing done, when the
-- origin, branch or sequence is NULL or blank. The origin is compared trimmed, in upper case.
CREATE OR REPLACE FUNCTION atualizafinanceiro(p_origem text, p_codfil text, p_sequen text)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
  v_origem text := upper(btrim(p_origem));
  v_vivos  integer;
BEGIN
  IF COALESCE(v_origem, '') = '' OR COALESCE(btrim(p_codfil), '') = '' OR COALESCE(btrim(p_sequen), '') = '' THEN
    RETURN NULL;
  END IF;
  PERFORM pg_advisory_xact_lock(hashtext('atualizafinanceiro:' || v_origem || ':' || p_codfil || ':' || p_sequen));

  IF v_origem = 'REC' THEN
    UPDATE tr_fin fin
       SET flgflx = novo.flgflx, filcli = novo.filcli, codcli = novo.codcli, atu_em = agora()
      FROM (SELECT f.numpar, f.subpar, f.seqlan, vivo.flgflx,
                   CASE WHEN vivo.flgflx = 'R' THEN ven.filcli ELSE f.filcli END AS filcli,
                   CASE WHEN vivo.flgflx = 'R' THEN ven.codcli ELSE f.codcli END AS codcli
              FROM tr_fin f
              LEFT JOIN tt_ven ven ON ven.codfil = f.codfil AND ven.sequen = f.sequen
             CROSS JOIN LATERAL (
               SELECT CASE WHEN ven.flgest <> 'C'
                            AND (btrim(f.numpar) = ''
                                 OR EXISTS (SELECT 1 FROM tt_rec rec
                                             WHERE rec.codfil = f.codfil AND rec.sequen = f.sequen
                                               AND rec.numpar = f.numpar AND rec.subpar = f.subpar
                                               AND rec.flgest <> 'C'))
                           THEN 'R' ELSE 'C' END AS flgflx) vivo
             WHERE f.origem = 'REC' AND f.codfil = p_codfil::bpchar AND f.sequen = p_sequen::bpchar) novo
     WHERE fin.origem = 'REC' AND fin.codfil = p_codfil::bpchar AND fin.sequen = p_sequen::bpchar
       AND fin.numpar = novo.numpar AND fin.subpar = novo.subpar AND fin.seqlan = novo.seqlan
       AND (fin.flgflx IS DISTINCT FROM novo.flgflx OR fin.filcli IS DISTINCT FROM novo.filcli
            OR fin.codcli IS DISTINCT FROM novo.codcli);
  END IF;

  -- the faults are found once for the delete and the insert: a logged row that matches one
  -- is neither deleted nor logged again
  WITH falha AS MATERIALIZED (SELECT * FROM falhas_financeiro(v_origem, p_codfil, p_sequen)),
  resolvidas AS (
    DELETE FROM tl_fin lfin
     WHERE lfin.origem = v_origem AND lfin.filori = p_codfil::bpchar AND lfin.seqori = p_sequen::bpchar
       AND lfin.flgest = 'I'
       AND NOT EXISTS (SELECT 1 FROM falha f
                        WHERE f.numpar IS NOT DISTINCT FROM lfin.numpar
                          AND f.subpar IS NOT DISTINCT FROM lfin.subpar
                          AND f.msglog IS NOT DISTINCT FROM lfin.msglog))
  INSERT INTO tl_fin (origem, filori, seqori, numpar, subpar, flgest, datope, msglog)
  SELECT v_origem, p_codfil, p_sequen, f.numpar, f.subpar, 'I', agora(), f.msglog
    FROM falha f
   WHERE NOT EXISTS (SELECT 1 FROM tl_fin lfin
                      WHERE lfin.origem = v_origem AND lfin.filori = p_codfil::bpchar
                        AND lfin.seqori = p_sequen::bpchar AND lfin.flgest = 'I'
                        AND lfin.numpar IS NOT DISTINCT FROM f.numpar
                        AND lfin.subpar IS NOT DISTINCT FROM f.subpar
                        AND lfin.msglog IS NOT DISTINCT FROM f.msglog);

  SELECT count(*) INTO v_vivos
    FROM tr_fin fin
   WHERE fin.origem = v_origem AND fin.codfil = p_codfil::bpchar AND fin.sequen = p_sequen::bpchar
     AND fin.flgflx = 'R';
  RETURN v_vivos;
END $$;
