-- Indexes of the product label searches: every label row reads the lowest barcode of its
-- grade item, and the purchase search narrows the items by their invoice's operation date.
CREATE INDEX IF NOT EXISTS ix_ean_item ON tt_ean (filmat, codmat, codcor, codtam);
CREATE INDEX IF NOT EXISTS ix_ico_com_datope ON tt_ico (com_datope);
