-- The last purchase of a grade item in a branch, which the stock routines read for every balance
-- row a statement moves (its costs, the purchase pointers of a new day): the entered purchase
-- items (sitmov 'N') by branch and grade item, with what those routines read of each, so they
-- are found without visiting the items of the other branches or the table; and each invoice's
-- moment (data_compra of datope, datcmp) beside its key.
CREATE INDEX IF NOT EXISTS ix_ico_ultima_compra ON tt_ico (codfil, filmat, codmat, codcor, codtam)
  INCLUDE (sequen, numite, qtdmov, vlrmov, cusrep, cusfre) WHERE sitmov = 'N';
CREATE INDEX IF NOT EXISTS ix_com_momento ON tt_com (codfil, sequen) INCLUDE (datope, datcmp);
