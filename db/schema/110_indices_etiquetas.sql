-- Indexes of the product label searches: every label row reads the lowest barcode of its
-- grade item.
CREATE INDEX IF NOT EXISTS ix_ean_item ON tt_ean (filmat, codmat, codcor, codtam);
