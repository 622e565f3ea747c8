INSERT INTO tt_idf (codloj, usuadm, manut, release, verbas, verseg, verdet, verper)
SELECT '001', qualdono(), 'F', 3, 210, '7,00', NULL, NULL
 WHERE NOT EXISTS (SELECT 1 FROM tt_idf);
