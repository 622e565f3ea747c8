-- DAVs, sale documents and lots for the DAV, issued-note and lot searches: DAVs of the three
-- types in every state issued today, one under credit approval, one in a block, one of
-- customer 784, one with delivery type "no delivery", one not for the search (comand 'T'),
-- one of yesterday and one of branch 002; items in several states and one box item; sale
-- documents with two keys differing only by the counter, series "1 ", a SAT coupon, an
-- external emission and a correction letter; lots kept on a mapped size (the 12-unit box of
-- MEI500 keeps its lots on the unit), two lots sharing a number, one inactive.

INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, numdoc, signat) VALUES
  ('001', '   784', 'MARCOS DE OLIVEIRA', 'OLIVEIRA', '777.888.999-00', 2)
ON CONFLICT DO NOTHING;

INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, desdom)
SELECT n, 'ORC', 'TIPENT', c, d
  FROM (VALUES (914001, '0', 'Cliente Leva'), (914002, '1', 'Entrega Direta'), (914003, '2', 'Loja Entrega'),
               (914004, '3', 'Retira no Depósito'), (914005, '4', 'Em Outra Loja'),
               (914006, '5', 'Entrega Futura'), (914007, '6', 'Não Entrega (Apenas Orçamento)'),
               (914008, '7', 'Venda sob Encomenda')) AS v(n, c, d)
 WHERE NOT EXISTS (SELECT 1 FROM tt_dom WHERE codarq = 'ORC' AND nomcpo = 'TIPENT' AND codchr = v.c);
INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, desdom)
SELECT n, 'IOR', 'FLGEST', c, d
  FROM (VALUES (914101, 'A', 'Aberto'), (914102, 'C', 'Cancelado'), (914103, 'E', 'Vendido'),
               (914104, 'R', 'Reservado'), (914105, 'T', 'Transferido'), (914106, 'O', 'Concluído')) AS v(n, c, d)
 WHERE NOT EXISTS (SELECT 1 FROM tt_dom WHERE codarq = 'IOR' AND nomcpo = 'FLGEST' AND codchr = v.c);

INSERT INTO td_apr (codtab, desapr, aprova) VALUES
  (1, 'CADASTRO CONFERIDO', 'A'),
  (2, 'LIMITE DE CRÉDITO LIBERADO', 'A'),
  (3, 'CLIENTE COM TÍTULOS EM ATRASO', 'R'),
  (4, 'DOCUMENTAÇÃO INCOMPLETA', 'R')
ON CONFLICT DO NOTHING;

-- DAVs: numbers 1xx are DAVs ('O'), 2xx DAVs with service order ('S'), 3xx pre-sales ('P');
-- the last digit 1 to 4 is the state A, C, E, O.
INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, filven, codven, ped_em, datent, vlrtot,
                    tipent, aprcli, aprova, chvapr, predav, numblo, numres, flgbon, comand, placas, qtd_km)
SELECT v.codfil, v.tipped, v.numped, v.flgest, '001', v.codcli, '001', '     3',
       date_trunc('day', localtimestamp(0)) + v.dias * interval '1 day' + interval '9 hours' + v.seq * interval '1 minute',
       date_trunc('day', localtimestamp(0)) + interval '7 days', v.vlrtot, v.tipent, v.aprcli, v.aprova, v.chvapr,
       CASE WHEN v.tipped = 'P' THEN 'P' ELSE 'D' END, v.numblo, v.numres, v.flgbon, v.comand, v.placas, v.qtd_km
  FROM (VALUES
    ('001', 'O', '00000101', 'A', '   201', 0,  1, 150.00, '1', 'A', 'A', 1,    NULL,       NULL,   'F', 'F', 'ABC1D23', 12000),
    ('001', 'O', '00000102', 'C', '   201', 0,  2,  80.00, '0', 'A', 'A', NULL, NULL,       NULL,   'F', 'F', NULL, NULL),
    ('001', 'O', '00000103', 'E', '   202', 0,  3,  99.90, '0', '1', 'A', NULL, NULL,       NULL,   'F', 'F', NULL, NULL),
    ('001', 'O', '00000104', 'O', '   202', 0,  4,  45.00, '2', '1', 'A', NULL, NULL,       NULL,   'F', 'F', NULL, NULL),
    ('001', 'O', '00000105', 'A', '   205', 0,  5, 980.00, '1', 'A', 'E', NULL, NULL,       NULL,   'F', 'F', NULL, NULL),
    ('001', 'O', '00000106', 'A', '   201', 0,  6,  60.00, '0', 'A', 'A', NULL, '00001234', NULL,   'F', 'F', NULL, NULL),
    ('001', 'O', '00000107', 'A', '   201', 0,  7,  10.00, '0', 'A', 'A', NULL, NULL,       NULL,   'F', 'T', NULL, NULL),
    ('001', 'O', '00000108', 'A', '   201', -1, 8,  20.00, '0', 'A', 'A', NULL, NULL,       NULL,   'F', 'F', NULL, NULL),
    ('001', 'O', '00000109', 'A', '   202', 0,  9, 310.00, '1', '2', 'R', 3,    NULL,       'R-77', 'T', 'F', NULL, NULL),
    ('001', 'S', '00000201', 'A', '   205', 0, 11, 420.00, '1', 'A', 'A', 2,    NULL,       NULL,   'F', 'F', 'XYZ9A88', 85000),
    ('001', 'S', '00000202', 'C', '   205', 0, 12, 120.00, '0', 'A', 'A', NULL, NULL,       NULL,   'F', 'F', NULL, NULL),
    ('001', 'S', '00000203', 'E', '   205', 0, 13, 130.00, '0', '1', 'A', NULL, NULL,       NULL,   'F', 'F', NULL, NULL),
    ('001', 'S', '00000204', 'O', '   205', 0, 14, 140.00, '0', '1', 'A', NULL, NULL,       NULL,   'F', 'F', NULL, NULL),
    ('001', 'S', '00000205', 'A', '   202', 0, 15,  55.00, '6', 'A', 'A', NULL, NULL,       NULL,   'F', 'F', NULL, NULL),
    ('001', 'P', '00000301', 'A', '   201', 0, 21,  75.00, '0', 'A', 'A', NULL, NULL,       NULL,   'F', 'F', NULL, NULL),
    ('001', 'P', '00000302', 'C', '   201', 0, 22,  35.00, '0', 'A', 'A', NULL, NULL,       NULL,   'F', 'F', NULL, NULL),
    ('001', 'P', '00000303', 'E', '   201', 0, 23,  65.00, '0', '1', 'A', NULL, NULL,       NULL,   'F', 'F', NULL, NULL),
    ('001', 'P', '00000304', 'O', '   201', 0, 24,  95.00, '0', '1', 'A', NULL, NULL,       NULL,   'F', 'F', NULL, NULL),
    ('001', 'P', '00000305', 'A', '   784', 0, 25, 199.00, '0', 'A', 'A', NULL, NULL,       NULL,   'F', 'F', NULL, NULL),
    ('002', 'O', '00000101', 'A', '   201', 0, 31,  40.00, '0', 'A', 'A', NULL, NULL,       NULL,   'F', 'F', NULL, NULL)
  ) AS v(codfil, tipped, numped, flgest, codcli, dias, seq, vlrtot, tipent, aprcli, aprova, chvapr, numblo, numres,
         flgbon, comand, placas, qtd_km)
ON CONFLICT DO NOTHING;

-- Items: 101 has an open shirt, a given-up cap and a box; 201 a sold shirt; 301 an open shirt.
INSERT INTO tt_tin (codfil, sequen, desmat, espmat) VALUES
  ('001', '         1', 'CAIXA PRESENTE', 'PAPEL KRAFT COM LAÇO')
ON CONFLICT DO NOTHING;
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, flgest) VALUES
  ('001', 'O', '00000101', 1, 1, '001', '    1', 1, 11, 2, 39.90, 'A'),
  ('001', 'O', '00000101', 2, 2, '001', '    3', 100, 100, 1, 29.90, 'C'),
  ('001', 'O', '00000101', 3, 3, '001', '    4', 100, 100, 1, 40.30, 'A'),
  ('001', 'S', '00000201', 1, 1, '001', '    1', 2, 12, 1, 39.90, 'E'),
  ('001', 'P', '00000301', 1, 1, '001', '    2', 3, 12, 1, 75.00, 'A')
ON CONFLICT DO NOTHING;
INSERT INTO tt_bsc (filped, tipped, numped, iteped, filtin, seqtin, flgest) VALUES
  ('001', 'O', '00000101', 3, '001', '         1', 'A')
ON CONFLICT DO NOTHING;

-- Sale documents.
INSERT INTO td_nat (codtab, nature) VALUES
  (5102, 'VENDA DE MERCADORIA'),
  (5405, 'VENDA COM SUBSTITUIÇÃO TRIBUTÁRIA'),
  (5929, 'VENDA DE CUPOM FISCAL')
ON CONFLICT DO NOTHING;
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, flgest, filven, codven, filcli, codcli,
                    codnat, vlrnot, vlrliq, flgnfe, flgext, codavu, modnot, satser, satcfe) VALUES
  ('001', '      1001', '001', '1 ', '  1001', 5, '2026-03-10 10:00:00', 'Q', '001', '     3', '001', '   201',
   5102, 100.00, 100.00, '1', 'F', NULL, '55', NULL, NULL),
  ('001', '      1002', '001', '1 ', '  1001', 6, '2026-03-11 11:00:00', 'Q', '001', '     3', '001', '   202',
   5102, 250.00, 240.00, '1', 'F', NULL, '55', NULL, NULL),
  ('001', '      1003', '001', '1 ', '  1002', 7, '2026-03-12 12:00:00', 'Q', '001', '     3', '001', '   784',
   5405, 80.00, 80.00, '1', 'F', 'AVU-0012', '55', NULL, NULL),
  ('001', '      1004', '001', '12', '  1001', 8, '2026-03-13 13:00:00', 'C', '001', '     2', '001', '   201',
   5102, 60.00, 60.00, '0', 'F', NULL, '55', NULL, NULL),
  ('001', '      1005', '002', 'S ', '  4567', 9, '2026-03-14 14:00:00', 'Q', '001', '     3', '001', '   205',
   5929, 35.50, 35.50, '1', 'F', NULL, '59', 123, 4567),
  ('001', '      1006', '001', '1 ', '  1003', 10, '2026-03-15 15:00:00', 'A', '001', '     2', '001', '   784',
   5102, 500.00, 450.00, '1', 'T', 'XAVU-12', '55', NULL, NULL)
ON CONFLICT DO NOTHING;
INSERT INTO tt_cee (codfil, sequen, datinc, indemi, textoc, datreg, protoc, filven, seqven) VALUES
  ('001', '         1', '2026-03-13 09:00:00', 'S', 'ONDE SE LÊ RUA DAS FLORES LEIA-SE RUA DAS FLORES, 10',
   '2026-03-13 09:01:00', '135260000012345', '001', '      1003')
ON CONFLICT DO NOTHING;

-- Lots of the meias (MEI500): kept on the unit (size 31), also for the 12-unit box.
INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot, tonali, tamanh,
                    datval, flgpon, lotati) VALUES
  ('001', '      9101', '001', '    5', 100, 31, '001', '   204', 'M-1', 'BRANCO', 'UN', '2027-01-31', 'F', 'T'),
  ('001', '      9102', '001', '    5', 100, 31, '001', '   207', 'M-1', 'BRANCO', 'UN', '2027-02-28', 'T', 'T'),
  ('001', '      9103', '001', '    5', 100, 31, '001', '   204', 'M-2', 'CINZA', 'UN', '2026-12-31', 'F', 'T'),
  ('001', '      9104', '001', '    5', 100, 31, '001', '   204', 'M-9', 'PRETO', 'UN', '2026-06-30', 'F', 'F')
ON CONFLICT DO NOTHING;
INSERT INTO tt_slt (codfil, codmul, fillot, seqlot, qtdest, reserv) VALUES
  ('001', 1, '001', '      9101', 10, 2),
  ('001', 1, '001', '      9102', 4, 0),
  ('001', 1, '001', '      9103', 2, 0),
  ('001', 1, '001', '      9104', 1, 0)
ON CONFLICT DO NOTHING;
