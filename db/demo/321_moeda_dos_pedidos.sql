-- The currency 0 that a new purchase order (and a new price) carries: without its row the
-- order screen's "Moeda:" stays empty for every order of the demo store.
INSERT INTO td_moe (codtab, desmoe, moeati) VALUES ('0', 'REAL', 'T')
ON CONFLICT (codtab) DO NOTHING;
