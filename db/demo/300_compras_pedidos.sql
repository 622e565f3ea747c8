-- Purchasing in the demo store: the jeans supplier TÊXTIL SERRA AZUL with its addresses (one
-- deactivated), delivery term, a standard and a special-order freight policy
-- with weight bands for the centre; payment document types; the open order 15 completed with
-- the supplier's number and instalments; an authorised order 16
-- and a cancelled order 17; the payments of its last purchase; a receipt of its next invoice.

UPDATE td_fil SET limcom = 50000 WHERE codfil = '001';
UPDATE tt_usu SET przpag_min = 0, przpag_max = 90, limcom = 30000
 WHERE filusu = '001' AND codusu = '     2';

INSERT INTO td_dop (codtab, desdop) VALUES
  (1, 'BOLETO BANCÁRIO'), (2, 'DUPLICATA'), (3, 'DEPÓSITO EM CONTA')
ON CONFLICT (codtab) DO NOTHING;

-- Freight: by weight band for the standard policy, a percentage of the value for special orders.
INSERT INTO td_fre (codtab, desfre, freati, dfre_tipcob, dfre_valpes, dfre_mindes, dfre_perven, dfre_fremin) VALUES
  (1, 'SERRA AZUL - PADRÃO', 'T', 'P', NULL, 3000, NULL, 25),
  (2, 'SERRA AZUL - ENCOMENDA', 'T', 'V', NULL, NULL, 4.5, 40)
ON CONFLICT (codtab) DO NOTHING;
INSERT INTO td_pes (codtab, despes, pesini, pesfim) VALUES
  (1, 'ATÉ 10 KG', 0, 10), (2, 'DE 10 A 50 KG', 10.001, 50), (3, 'ACIMA DE 50 KG', 50.001, 99999)
ON CONFLICT (codtab) DO NOTHING;
INSERT INTO tt_frp (codfre, codreg, codpes, vlrfre) VALUES
  (1, 1, 1, 35), (1, 1, 2, 80), (1, 1, 3, 150),
  (2, 1, 1, 50), (2, 1, 2, 110), (2, 1, 3, 200);

UPDATE tt_cli SET codfre = 1, codfre_enc = 2, pedele = 'F', descon = 3
 WHERE filcli = '001' AND codcli = '   102';
UPDATE tt_rel SET preent = 15,
       obsfor = 'Pedidos acima de R$ 3.000,00 sem frete. Entregas às terças e quintas.'
 WHERE filpar = '001' AND codpar = '   102' AND tippar = 'F';
INSERT INTO tt_end (filcli, codcli, codfil, numend, tipend, endere, numero, bairro, nomcid, sigest, codcep,
                    codddi, codddd, numfon, loctra, numdoc, regiao, signat) VALUES
  ('001', '   102', '001', 1, 2, 'RUA DOS TECELÕES', '1200', 'DISTRITO INDUSTRIAL', 'SÃO PAULO', 'SP', '03178',
   '55', '11', '2222-4000', 'TRANSPORTES RÁPIDO', '34.567.890/0001-20', 1, 2),
  ('001', '   102', '001', 2, 3, 'AV. DO ESTADO', '88', 'CAMBUCI', 'SÃO PAULO', 'SP', '01516',
   NULL, '11', '2222-4100', NULL, '34.567.890/0002-01', 1, -2);
UPDATE tt_pxf SET basicm = 100, presim = 64.90, dacsim = -3
 WHERE filfor = '001' AND codfor = '   102';

-- Order 15 (open): the supplier's number, its address and two instalments.
UPDATE tt_ped SET pedfor = 'SA-55871', filend = '001', numend = 1, codmoe = 0, tipfor = 'F', freori = 'P',
                  filusu = '001', codusu = '     2', coddop = 2, atuped = 'F', venent = 'F', signat = 2,
                  qtdtot = 14, vlrtot = 868.00, descon = -26.04, outtax = 0, vlrbon = 0, vlrfre = 35,
                  vlrliq = 876.96
 WHERE codfil = '001' AND numped = '      15';
UPDATE tt_ipe SET sequen = lpad(nextval('sqipe')::text, 10, ' '), codbus = 'CAL200-AZ', qtdped = qtdite,
                  valcon = 1, unicom = 'UN', univen = 'UN', vlrite = qtdite * vlruni, vlrdes = 0, vlrfre = 17.5,
                  ipiite = 0, icmite = 12, codmoe = 0
 WHERE codfil = '001' AND numped = '      15' AND sequen IS NULL;
INSERT INTO tt_cpe (codfil, numped, numpar, datven, vlrpar) VALUES
  ('001', '      15', ' 1', date_trunc('day', localtimestamp) + interval '30 days', 438.48),
  ('001', '      15', ' 2', date_trunc('day', localtimestamp) + interval '60 days', 438.48);

-- Order 16 (authorised by the manager) and order 17 (cancelled).
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, filapr, codapr, codmoe,
                    datped, datent, qtdtot, vlrtot, descon, outtax, vlrbon, vlrfre, freori, vlrliq, pedfor,
                    filend, numend, coddop, atuped, venent, signat, observ) VALUES
  ('001', '      16', '2', 'F', '001', '   102', '001', '     3', '001', '     2', 0,
   localtimestamp(0) - interval '5 days', date_trunc('day', localtimestamp) + interval '7 days',
   10, 620.00, 0, 0, 0, 0, 'P', 620.00, 'SA-55902', '001', 1, 1, 'T', 'F', 3, 'Entrega programada.'),
  ('001', '      17', 'C', 'F', '001', '   102', '001', '     2', NULL, NULL, 0,
   localtimestamp(0) - interval '20 days', NULL,
   6, 372.00, 0, 0, 0, 0, 'P', 372.00, 'SA-55410', '001', 1, 1, 'F', 'F', 3, NULL);
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, unicom, univen, vlruni, vlrdes, vlrite, vlrfre, vlrven, ipiite, icmite,
                    basicm, vlricm, outicm, iseicm, filent, codmul, codmoe, qtdcan, qtdent) VALUES
  ('001', '      16', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 11, 'CAL200-AZ-P', 'A',
   10, 1, 10, 'UN', 'UN', 62.00, 0, 620.00, 0, 0, 0, 12, 620.00, 74.40, 0, 0, '001', 0, 0, 0, 0),
  ('001', '      17', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 13, 'CAL200-AZ-G', 'C',
   6, 1, 6, 'UN', 'UN', 62.00, 0, 372.00, 0, 0, 0, 12, 372.00, 44.64, 0, 0, '001', 0, 0, 0, 0);
INSERT INTO tt_cpe (codfil, numped, numpar, datven, vlrpar) VALUES
  ('001', '      16', ' 1', date_trunc('day', localtimestamp) + interval '28 days', 620.00),
  ('001', '      17', ' 1', date_trunc('day', localtimestamp) + interval '10 days', 372.00);

-- The payments of the supplier's last purchase (invoice 8841): the first settled by a bank slip.
INSERT INTO tt_dop (codfil, sequen, datpgt, coddop) VALUES
  ('001', '       301', date_trunc('day', localtimestamp) - interval '5 days', 1)
ON CONFLICT DO NOTHING;
INSERT INTO tt_pag (codfil, sequen, numpar, vlrpar, datven, flgest, fildop, seqdop) VALUES
  ('001', '         2', ' 1', 620.00, date_trunc('day', localtimestamp) - interval '5 days', 'P', '001', '       301'),
  ('001', '         2', ' 2', 620.00, date_trunc('day', localtimestamp) + interval '25 days', 'A', NULL, NULL)
ON CONFLICT DO NOTHING;

-- The goods of the supplier's next invoice, counted at the door and not yet closed.
INSERT INTO tt_rcp (codfil, sequen, filfor, codfor, tipfor, codser, subser, numnot, datrcp, filusu, codusu, numvol, observ)
VALUES ('001', NULL, '001', '   102', 'F', '1', NULL, '     9120', localtimestamp(0) - interval '1 hour', '001', '     8', 3,
        'Caixa 2 com a fita violada.');
INSERT INTO tt_irc (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdite, codbus)
SELECT rcp.codfil, rcp.sequen, i.numite, '001', '    2', 3, i.codtam, i.qtd, i.codbus
  FROM tt_rcp rcp
 CROSS JOIN (VALUES (1, 11, 10, 'CAL200-AZ-P'), (2, 12, 4, 'CAL200-AZ-M')) i(numite, codtam, qtd, codbus)
 WHERE rcp.codfor = '   102' AND rcp.numnot = '     9120';
