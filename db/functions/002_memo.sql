-- The memo of routines that one statement asks the same again, one call after another (the
-- purchase suggestion calls several per result row: a row's daily sales figures, then its
-- need with the same figures; its pending orders twice; the sales of its months in a row).
--
-- Such a routine keeps its last answer in two settings local to the transaction:
-- "lj_memo.<routine>_chave" holds memo_momento() and the arguments, "lj_memo.<routine>" the
-- answer, and the routine gives the answer back only while the first is what it would write
-- now. An answer is so never given to another statement, another snapshot, another user or
-- search path, and it goes with the transaction.

-- What identifies the data a routine reads at this point: the statement being run (the time
-- the client sent it), the snapshot it reads through, and the user and search path its table
-- names resolve with. NULL once the transaction has a transaction id (it has written, or taken
-- one as the program's transactions do at their start): its own changes are not told apart by
-- the snapshot, so nothing is kept then.
CREATE OR REPLACE FUNCTION memo_momento() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN pg_current_xact_id_if_assigned() IS NULL
              THEN extract(epoch FROM statement_timestamp()) || ' ' || pg_current_snapshot()::text
                   || ' ' || quote_ident(current_user) || ' ' || current_setting('search_path') END
$$;

-- The figures of a purchase suggestion search, worked out once for all its grade items before
-- its statement runs (sugestao_prepara, db/functions/350) and kept in the session's temporary
-- table lj_sug_linhas, one text per grade item and scope (a branch, or '' for the company):
-- the routines the statement calls a row after another take their figures from there while
-- the search is on (the setting "lj_sug.busca" not empty), and compute them as ever when the
-- figure they need was not kept (the text of its item or the field empty).
--
-- sugestao_linha(item, branch): that text, or NULL when no search is on or nothing was kept
-- for the item and scope (a look-up by the key's index costs less than keeping the last one
-- in a setting).
CREATE OR REPLACE FUNCTION sugestao_linha(p_filmat text, p_codmat text, p_codcor numeric, p_codtam numeric,
                                          p_codfil text)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_linha text;
BEGIN
  IF COALESCE(current_setting('lj_sug.busca', true), '') = '' THEN
    RETURN NULL;
  END IF;
  SELECT l.linha INTO v_linha
    FROM lj_sug_linhas l
   WHERE l.filmat = p_filmat::bpchar AND l.codmat = p_codmat::bpchar
     AND l.codcor = p_codcor::integer AND l.codtam = p_codtam::integer
     AND l.escopo = COALESCE(rtrim(p_codfil), '');
  RETURN v_linha;
END $$;
