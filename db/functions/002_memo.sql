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
