-- What the goods receipt's searches read: the receipts of a period (by the receipt's date and
-- time), and a supplier's purchase orders (by the supplier's key), whose items the import lists.
CREATE INDEX ix_rcp_datrcp ON tt_rcp (datrcp);
CREATE INDEX ix_ped_fornecedor ON tt_ped (filfor, codfor);
