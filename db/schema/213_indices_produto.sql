-- Indexes the product screen's opening needs: each of its lists is read for one product key
-- (filmat, codmat), and these three tables were keyed otherwise (the balance rows by branch
-- first, the supplier taxes and production indexes by their own number), so each list was a
-- scan of the whole table. The balances grow with items times branches times sub-stocks.
CREATE INDEX IF NOT EXISTS ix_sal_item ON tt_sal (filmat, codmat, codcor, codtam);
CREATE INDEX IF NOT EXISTS ix_ifo_produto ON tt_ifo (filmat, codmat);
CREATE INDEX IF NOT EXISTS ix_itp_item ON tt_itp (filmat, codmat, codcor, codtam);
