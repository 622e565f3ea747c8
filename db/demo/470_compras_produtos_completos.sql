-- The demo store, completed for its buying and stocking day: purchase orders in the states the
-- order screen tells apart that the store did not hold yet, each consistent with the stock it
-- implies, and the products registered before the store filled its product lists (461),
-- completed as the product page asks for them today, so each can be opened in "Cadastro" and
-- saved as it stands (the T-shirts were completed by 464).
--
-- Orders of the jeans supplier TÊXTIL SERRA AZUL and of CONFECÇÕES ARAPUÃ (besides the open 15,
-- the authorised 16 and the cancelled 17 of 300):
--   31  delivered ('E'): the ten jeans of each size its invoice 8841 brought (070), each item
--       delivered by the invoice's item (the purchase that put them in the stock)
--   32  rejected ('0') by the manager: white P T-shirts never delivered; the order screen
--       opens it again as an open order
-- and the open order 611 of the future-delivery jeans (210) gets its net value and its
-- instalment, as the order screen saves an order.

INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, filapr, codapr, codmoe,
                    datped, datent, qtdtot, vlrtot, descon, outtax, vlrbon, vlrfre, freori, vlrliq, pedfor,
                    filend, numend, coddop, atuped, venent, signat, observ) VALUES
  ('001', '      31', 'E', 'F', '001', '   102', '001', '    20', '001', '     2', 0,
   date_trunc('day', localtimestamp) - interval '25 days' + interval '10 hours',
   date_trunc('day', localtimestamp) - interval '15 days',
   30, 1860.00, 0, 0, 0, 0, 'P', 1860.00, 'SA-55790', '001', 1, 2, 'F', 'F', 3, 'Entregue pela nota 8841.'),
  ('001', '      32', '0', 'F', '001', '   101', '001', '    20', '001', '     2', 0,
   date_trunc('day', localtimestamp) - interval '3 days' + interval '15 hours',
   date_trunc('day', localtimestamp) + interval '12 days',
   12, 222.00, 0, 0, 0, 0, 'P', 222.00, NULL, NULL, NULL, 1, 'F', 'F', 3, 'Reprovado: estoque de camisetas suficiente.')
ON CONFLICT DO NOTHING;

-- Order 31's items, each delivered whole by the item of invoice 8841 of the same size.
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, unicom, univen, vlruni, vlrdes, vlrite, vlrfre, vlrven, ipiite, icmite,
                    basicm, vlricm, outicm, iseicm, filent, codmul, codmoe, qtdcan, qtdent, datreb,
                    filico, seqico, numico)
SELECT '001', '      31', ico.numite, ico.numite, lpad(nextval('sqipe')::text, 10, ' '), ico.filmat, ico.codmat,
       ico.codcor, ico.codtam, gra.refpro, 'E', ico.qtdmov, 1, ico.qtdmov, 'UN', 'UN', 62.00, 0, ico.vlrmov, 0, 0, 0,
       12, ico.vlrmov, round(ico.vlrmov * 0.12, 2), 0, 0, '001', 0, 0, 0, ico.qtdmov, com.datope,
       ico.codfil, ico.sequen, ico.numite
  FROM tt_ico ico
  JOIN tt_com com ON com.codfil = ico.codfil AND com.sequen = ico.sequen
  JOIN tt_gra gra ON gra.filmat = ico.filmat AND gra.codmat = ico.codmat AND gra.codcor = ico.codcor
                 AND gra.codtam = ico.codtam
 WHERE ico.codfil = '001' AND ico.sequen = '         2'
   AND NOT EXISTS (SELECT 1 FROM tt_ipe WHERE codfil = '001' AND numped = '      31');
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, unicom, univen, vlruni, vlrdes, vlrite, vlrfre, vlrven, ipiite, icmite,
                    basicm, vlricm, outicm, iseicm, filent, codmul, codmoe, qtdcan, qtdent)
SELECT '001', '      32', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    1', 2, 11, 'CAM100-BR-P', 'A',
       12, 1, 12, 'UN', 'UN', 18.50, 0, 222.00, 0, 0, 0, 12, 222.00, 26.64, 0, 0, '001', 0, 0, 0, 0
 WHERE NOT EXISTS (SELECT 1 FROM tt_ipe WHERE codfil = '001' AND numped = '      32');
INSERT INTO tt_cpe (codfil, numped, numpar, datven, vlrpar) VALUES
  ('001', '      31', ' 1', date_trunc('day', localtimestamp) - interval '5 days', 930.00),
  ('001', '      31', ' 2', date_trunc('day', localtimestamp) + interval '25 days', 930.00),
  ('001', '      32', ' 1', date_trunc('day', localtimestamp) + interval '42 days', 222.00)
ON CONFLICT DO NOTHING;

UPDATE tt_ped SET tipfor = COALESCE(tipfor, 'F'), codmoe = COALESCE(codmoe, 0), descon = COALESCE(descon, 0),
                  outtax = COALESCE(outtax, 0), vlrbon = COALESCE(vlrbon, 0), vlrfre = COALESCE(vlrfre, 0),
                  freori = COALESCE(freori, 'P'), vlrliq = COALESCE(vlrliq, vlrtot), signat = COALESCE(signat, 2)
 WHERE codfil = '001' AND numped = '     611';
INSERT INTO tt_cpe (codfil, numped, numpar, datven, vlrpar)
SELECT '001', '     611', ' 1', date_trunc('day', localtimestamp) + interval '40 days', vlrliq
  FROM tt_ped WHERE codfil = '001' AND numped = '     611'
ON CONFLICT DO NOTHING;

-- The products: the fiscal situations and legal framework of the IPI, PIS and COFINS, rounding,
-- business unit, sales rule, classes, ABC and XYZ classes, season, purpose, picture group,
-- label kind and stock control at the checkout, as the store chose for its goods; the tailoring
-- service with its service code and no NCM of goods. Only what is still empty is filled.
INSERT INTO tt_srv (codsrv, dessrv, srvati, nivsrv) VALUES
  ('14.09', 'ALFAIATARIA E COSTURA, QUANDO O MATERIAL FOR FORNECIDO PELO USUÁRIO FINAL', 'T', 2)
ON CONFLICT DO NOTHING;
INSERT INTO tt_ncm (codncm, nomncm, nivncm, flgati) VALUES ('00000000', 'SERVIÇOS (SEM NCM DE MERCADORIA)', 8, 'T')
ON CONFLICT (codncm) DO NOTHING;
UPDATE tt_pro SET sitipi = COALESCE(sitipi, '53'), sitpis = COALESCE(sitpis, '01'), sitcof = COALESCE(sitcof, '01'),
                  codenq = COALESCE(codenq, '999'), arrtru = COALESCE(arrtru, 'A'), codctr = COALESCE(codctr, 1),
                  codrgc = COALESCE(codrgc, 1), class1 = COALESCE(class1, CASE depart WHEN 2 THEN 3 ELSE 2 END),
                  class2 = COALESCE(class2, 10), class3 = COALESCE(class3, CASE depart WHEN 2 THEN 30 ELSE 10 END),
                  class4 = COALESCE(class4, CASE codmat WHEN '    2' THEN 30 ELSE 10 END),
                  clsabc = COALESCE(clsabc, 1), clsxyz = COALESCE(clsxyz, 1), codsaz = COALESCE(codsaz, 10),
                  codfps = COALESCE(codfps, CASE tippro WHEN '0' THEN 0 ELSE 9 END),
                  codimg = COALESCE(codimg, CASE depart WHEN 2 THEN 20 ELSE 10 END), etique = COALESCE(etique, 0),
                  estche = COALESCE(estche, '0'),
                  codsrv = COALESCE(codsrv, CASE tippro WHEN '0' THEN NULL ELSE '14.09' END),
                  codncm = COALESCE(codncm, CASE tippro WHEN '0' THEN NULL ELSE '00000000' END)
 WHERE filmat = '001' AND codmat <> '    1';
-- A basic reference is the family of a product's items, never one item's own reference: the
-- single-item products whose basic reference was their item's take their family's.
UPDATE tt_pro pro SET refbas = regexp_replace(pro.refbas, '[0-9]+$', '')
 WHERE pro.filmat = '001'
   AND EXISTS (SELECT 1 FROM tt_gra gra WHERE gra.filmat = pro.filmat AND gra.codmat = pro.codmat
                 AND btrim(gra.refpro) = btrim(pro.refbas));
-- The grade items' units of sale and purchase, the product's where the item has none.
UPDATE tt_gra gra SET unidad = COALESCE(gra.unidad, pro.unidad, 'UN'), unifor = COALESCE(gra.unifor, pro.unifor, 'UN')
  FROM tt_pro pro
 WHERE pro.filmat = gra.filmat AND pro.codmat = gra.codmat AND gra.filmat = '001'
   AND (gra.unidad IS NULL OR gra.unifor IS NULL);
