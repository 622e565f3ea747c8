-- Items for the grade-item, reference and product searches: a single-item product whose basic
-- reference differs from its grade reference, a product whose name and grade reference hold
-- an apostrophe, a barcode shared by two grade items, and a supplier reference shared by two
-- grade items of one product (the one-item supplier references come with every item), and a
-- product whose grade lacks one colour-size pair.

INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart,
                    class1, filmar, codmar, tipmar, itemar, unidad, unifor, valcon, codncm,
                    oripro, valest, numite, datcad) VALUES
  ('001', '    6', 'TÊNIS CORRIDA', 'AMORTECIDO LEVE', 'TENIS CORRIDA', 'TEN600', 2, '0', 2,
   3, '001', '   101', 'M', 1, 'PR', 'PR', 1, '64041900', '0', 'T', 0,
   date_trunc('day', localtimestamp) - interval '20 days'),
  ('001', '    7', 'COPO D''AGUA', 'VIDRO 300 ML', 'COPO DAGUA', 'COP700', 2, '0', 2,
   3, NULL, NULL, NULL, NULL, 'UN', 'UN', 1, '70133700', '0', 'T', 0,
   date_trunc('day', localtimestamp) - interval '20 days'),
  ('001', '    8', 'BERMUDA SARJA', 'BOLSO FACA', 'BERMUDA SARJA', 'BER800', 1, '0', 1,
   2, '001', '   102', 'M', 1, 'UN', 'UN', 1, '62034300', '0', 'T', 0,
   date_trunc('day', localtimestamp) - interval '20 days');

INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, locali, precom, cusrep, qtdmul) VALUES
  ('001', '    6', 100, 100, 'TEN600-U', 'D1', 120.00, 125.00, 1),
  ('001', '    7', 100, 100, 'COP''700', 'D2', 6.00, 6.30, 1),
  -- black in P and M, white only in M: the grid of this grade has an empty cell
  ('001', '    8', 1, 11, 'BER800-PT-P', 'B3', 40.00, 41.00, 1),
  ('001', '    8', 1, 12, 'BER800-PT-M', 'B3', 40.00, 41.00, 1),
  ('001', '    8', 2, 12, 'BER800-BR-M', 'B3', 40.00, 41.00, 1);

INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, flgest, ultrea)
SELECT '001', tab.codpre, gra.filmat, gra.codmat, gra.codcor, gra.codtam,
       CASE gra.codmat WHEN '    6' THEN 299.90 WHEN '    7' THEN 14.90 ELSE 89.90 END * tab.fator, 'R', 'T',
       localtimestamp(0)
  FROM tt_gra gra CROSS JOIN (VALUES (1, 1.0), (2, 0.85)) tab(codpre, fator)
 WHERE gra.codmat IN ('    6', '    7', '    8') AND gra.filmat = '001';

INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean) VALUES
  ('001', '7891000006001', '001', '    6', 100, 100, 1),
  ('001', '7891000007008', '001', '    7', 100, 100, 1),
  -- one code on the black T-shirts P and M (a box label)
  ('001', '2000000000015', '001', '    1', 1, 11, 2),
  ('001', '2000000000015', '001', '    1', 1, 12, 2);

INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, ordped, precom, oricus)
VALUES ('001', '    6', 100, 100, '001', '   101', 'F', 1, 120.00, 'C');
INSERT INTO tt_ref (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, reffor) VALUES
  ('001', '    6', 100, 100, '001', '   101', 'F', 'AR-TEN-01'),
  ('001', '    1', 1, 11, '001', '   101', 'F', 'AR-CAM-PT'),
  ('001', '    1', 1, 12, '001', '   101', 'F', 'AR-CAM-PT');
