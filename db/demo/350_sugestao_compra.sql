-- The demo store's purchase suggestion: the main sub-stock takes part in suggestions, the
-- installation's depot is the head office, the grade items have ABC and XYZ classes, the
-- suppliers their delivery times, and the T-shirts a closed month of statistics.
UPDATE td_mul SET sugest = 'T' WHERE codtab = 0;
UPDATE tt_idf SET coddep = '001' WHERE coddep IS NULL;
UPDATE tt_gra SET graabc = CASE WHEN codmat IN ('    1', '    2') THEN 'A'
                                WHEN codmat IN ('    3', '    5', '    8') THEN 'B' ELSE 'C' END,
                  graxyz = CASE WHEN codmat IN ('    1', '    3') THEN 'X'
                                WHEN codmat IN ('    2', '    5') THEN 'Y' ELSE 'Z' END
 WHERE filmat = '001';
UPDATE tt_pxf SET medent = CASE codfor WHEN '   101' THEN 10 WHEN '   102' THEN 15 ELSE 7 END,
                  dp_ent = CASE codfor WHEN '   101' THEN 2 WHEN '   102' THEN 4 ELSE 1 END
 WHERE filmat = '001';
INSERT INTO tr_sug (codfil, filmat, codmat, codcor, codtam, ano_mes, flgest, trasig)
SELECT '001', gra.filmat, gra.codmat, gra.codcor, gra.codtam,
       to_char(date_trunc('month', localtimestamp) - interval '1 month', 'YYYY/MM'), 'F',
       CASE gra.codtam WHEN 11 THEN 1.5 WHEN 12 THEN -0.75 ELSE 0 END
  FROM tt_gra gra
 WHERE gra.filmat = '001' AND gra.codmat = '    1'
ON CONFLICT DO NOTHING;
