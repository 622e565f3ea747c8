-- The jeans supplier's standard freight policy charges by region and weight band (the bands of
-- the centre it has), and the heaviest band has no upper end: any heavier order falls in it.
UPDATE td_fre SET dfre_tipcob = 'R' WHERE codtab = 1 AND dfre_tipcob = 'P' AND dfre_valpes IS NULL;
UPDATE td_pes SET pesfim = NULL WHERE codtab = 3 AND pesfim = 99999;
