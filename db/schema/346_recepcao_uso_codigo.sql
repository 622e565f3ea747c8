-- The barcode usage the goods receipt writes when a grade item gets a new reference and keeps
-- its old one as an extra barcode (TT_EAN.USOEAN 0).
INSERT INTO td_ean (codtab, desean) VALUES (0, 'REFERÊNCIA ANTERIOR') ON CONFLICT (codtab) DO NOTHING;
