-- The customer-order lines of one DAV item (tt_ivexipe by filped, tipped, numped, numite):
-- PROCESSA_ENCOMENDA sums them after every split a purchase-order save makes, once per item of
-- the order. The final lines ('R', 'C') stay in the table, so without this index each sum reads
-- the whole history of the store's customer orders.
CREATE INDEX IF NOT EXISTS ix_ivexipe_dav ON tt_ivexipe (filped, tipped, numped, numite);
