-- The batch balances of the T-shirt's lots (db/demo/122) and the socks' lots (db/demo/140) made by
-- the entries behind them and a reserving DAV, as a rebuild makes them: the balances those files
-- wrote without entries are taken away first, the entries then move the batch balances, the lots'
-- totals and the items' balances alike.
DELETE FROM tt_slt
 WHERE fillot = '001'
   AND seqlot IN ('      9001', '      9002', '      9003', '      9004', '      9101', '      9102', '      9103',
                  '      9104')
   AND NOT EXISTS (SELECT 1 FROM tt_lan lan WHERE lan.fillot = tt_slt.fillot AND lan.seqlot = tt_slt.seqlot);
UPDATE tt_lot SET qtdest = 0
 WHERE codfil = '001'
   AND sequen IN ('      9001', '      9002', '      9003', '      9004', '      9101', '      9102', '      9103',
                  '      9104')
   AND NOT EXISTS (SELECT 1 FROM tt_lan lan WHERE lan.fillot = tt_lot.codfil AND lan.seqlot = tt_lot.sequen);

-- L-A 5 into the head office's showroom and 2.5 into Campinas' damaged goods, one in and out of
-- the head office's damaged goods (the empty row); L-Z one in and out; L-N 2 out; L-X 3 in.
INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan, docume,
                    sitmov, tipmov, fillot, seqlot)
SELECT v.codfil, '001', '    1', 1, 11, v.codmul,
       date_trunc('day', localtimestamp(0)) - v.dias * interval '1 day' + interval '10 hours', v.qtd, v.qtd * 18.50,
       CASE WHEN v.qtd > 0 THEN 1 ELSE 4 END, v.docume, 'N', 'A', '001', v.seqlot
  FROM (VALUES ('001', 1, 20, 5, 'NF 8101', '      9001'), ('002', 2, 19, 2.5, 'NF 8102', '      9001'),
               ('001', 2, 18, 1, 'NF 8103', '      9001'), ('001', 2, 17, -1, 'BAIXA 8103', '      9001'),
               ('001', 1, 16, 1, 'NF 8104', '      9002'), ('001', 1, 15, -1, 'BAIXA 8104', '      9002'),
               ('001', 1, 14, -2, 'SAIDA 8105', '      9003'), ('001', 1, 13, 3, 'NF 8106', '      9004'))
       AS v(codfil, codmul, dias, qtd, docume, seqlot);

-- The socks' lots: what their entries into the head office's showroom made; yesterday's DAV
-- reserves two socks of M-1 (9101) and one T-shirt of L-A from the showroom.
INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan, docume,
                    sitmov, tipmov, fillot, seqlot)
SELECT '001', '001', '    5', 100, 31, 1,
       date_trunc('day', localtimestamp(0)) - v.dias * interval '1 day' + interval '11 hours', v.qtd, v.qtd * 3.80,
       1, v.docume, 'N', 'A', '001', v.seqlot
  FROM (VALUES (12, 10, 'NF 8111', '      9101'), (11, 4, 'NF 8112', '      9102'),
               (10, 2, 'NF 8113', '      9103'), (9, 1, 'NF 8114', '      9104')) AS v(dias, qtd, docume, seqlot);
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, vlrcus,
                    flgest, filres, codmul, fillot, seqlot)
SELECT '001', 'O', '00000108', v.numite, v.numite, '001', v.codmat, v.codcor, v.codtam, v.qtdite, v.vlrite,
       v.qtdite * v.vlrite, 'R', '001', 1, '001', v.seqlot
  FROM (VALUES (1, '    5', 100, 31, 2, 4.40, '      9101'), (2, '    1', 1, 11, 1, 39.90, '      9001'))
       AS v(numite, codmat, codcor, codtam, qtdite, vlrite, seqlot)
 WHERE EXISTS (SELECT 1 FROM tt_lot lot WHERE lot.codfil = '001' AND lot.sequen = v.seqlot)
ON CONFLICT DO NOTHING;
