-- What the product label screen offers in the demo store: label layouts, the names of the
-- class levels and departments the products use, the roles of the partners (the three
-- suppliers, two of them also producers), the configured price table, a promotion of the cap
-- in force and a programmed readjustment of the jeans.

INSERT INTO tt_rel (filpar, codpar, tippar) VALUES
  ('001', '   101', 'F'), ('001', '   102', 'F'), ('001', '   103', 'F'),
  ('001', '   101', 'M'), ('001', '   102', 'M')
ON CONFLICT DO NOTHING;

INSERT INTO td_eti (codtab, deseti, etiati, rbfile) VALUES
  (0, 'PADRÃO DO SISTEMA', 'T', NULL),
  (1, 'GÔNDOLA 3 COLUNAS', 'T', 'Etiquetas\GONDOLA3.lay'),
  (2, 'ETIQUETA ANTIGA', 'F', 'Etiquetas\ANTIGA.lay')
ON CONFLICT (codtab) DO NOTHING;

INSERT INTO td_cl1 (codtab, class1, cl1ati) VALUES
  (1, 'MASCULINO', 'T'), (2, 'UNISSEX', 'T'), (3, 'ACESSÓRIOS', 'T')
ON CONFLICT (codtab) DO NOTHING;
INSERT INTO td_moe (codtab, desmoe, moeati) VALUES ('R', 'REAL', 'T')
ON CONFLICT (codtab) DO NOTHING;
INSERT INTO td_dep (codtab, desdep, depati) VALUES
  (1, 'VESTUÁRIO', 'T'), (2, 'ACESSÓRIOS', 'T')
ON CONFLICT (codtab) DO NOTHING;

UPDATE tt_cfg SET filpre = '001', codpre = '1', class1 = 'LINHA'
 WHERE filpre IS NULL;

UPDATE tt_pro SET etique = 1 WHERE filmat = '001' AND codmat IN ('    1', '    2') AND etique IS NULL;
UPDATE tt_pro SET etique = 0 WHERE filmat = '001' AND etique IS NULL;

INSERT INTO tt_cpm (filpre, seqpre, filpro, precop, datini, datval)
SELECT pre.filpre, pre.sequen, NULL, 34.90,
       date_trunc('day', localtimestamp) - interval '2 days', date_trunc('day', localtimestamp) + interval '10 days'
  FROM tt_pre pre
 WHERE pre.filpre = '001' AND pre.codpre = 1 AND pre.filmat = '001' AND pre.codmat = '    3'
   AND NOT EXISTS (SELECT 1 FROM tt_cpm);

INSERT INTO tw_pre (filpre, codpre, filmat, codmat, codcor, codtam, codmoe, precov, ultrea)
SELECT '001', 1, gra.filmat, gra.codmat, gra.codcor, gra.codtam, 'R', 169.90, localtimestamp(0)
  FROM tt_gra gra
 WHERE gra.filmat = '001' AND gra.codmat = '    2'
   AND NOT EXISTS (SELECT 1 FROM tw_pre);
