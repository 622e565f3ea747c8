-- The balance rows (tt_sal) and daily summaries (tr_mov) are rewritten by every movement of
-- their item, on columns no index holds: room left in each page lets the new version stay in
-- the page (a heap-only update, no index entry written), which halves the cost of moving a
-- balance. Pages written from now on keep a tenth free.
ALTER TABLE tt_sal SET (fillfactor = 90);
ALTER TABLE tr_mov SET (fillfactor = 90);
