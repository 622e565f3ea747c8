-- Indexes the stock statements need beyond the keys: the stock functions called once per
-- balance row (SaldoEmTransito, CustoMedio through the movement view, PedidoPendente) look up
-- purchase items and purchase-order lines by grade item, and those tables are keyed by
-- document.
CREATE INDEX IF NOT EXISTS ix_ico_item ON tt_ico (filmat, codmat, codcor, codtam);
CREATE INDEX IF NOT EXISTS ix_ipe_item ON tt_ipe (filmat, codmat, codcor, codtam);
