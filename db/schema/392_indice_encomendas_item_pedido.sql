-- The customer-order lines a purchase-order item covers (tt_ivexipe by filipe, numipe,
-- iteipe): an order's save releases and relinks them item by item, and the order's load reads
-- the highest item number they name. Final lines ('R', 'C') stay in the table for good.
CREATE INDEX IF NOT EXISTS ix_ivexipe_ipe ON tt_ivexipe (filipe, numipe, iteipe);
