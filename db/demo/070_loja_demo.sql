-- A small clothing store: two branches, a colour-and-size grade, a single-item grade, a
-- family sold by the unit or by the box, suppliers, prices, barcodes, a kit, purchases and
-- stock entries over the last weeks (dates relative to the day the demo is loaded).

INSERT INTO td_fil (codfil, nomfil, cgcfil, filati, ufloja, ie_fil, regtri, coddep) VALUES
  ('001', 'LOJA CENTRO - MATRIZ', '12.345.678/0001-90', 'T', 'SP', '110042490114', 'N', '001'),
  ('002', 'LOJA CAMPINAS', '12.345.678/0002-71', 'T', 'SP', '244123456119', 'N', '001')
ON CONFLICT (codfil) DO NOTHING;

INSERT INTO td_mul (codtab, desmul, mulati) VALUES
  (1, 'MOSTRUÁRIO', 'T'),
  (2, 'AVARIAS', 'T')
ON CONFLICT (codtab) DO NOTHING;

INSERT INTO td_lan (codtab, deslan, sinlan, lanati, lanedi, lanvlr) VALUES
  (2, 'TRANSFERÊNCIA ENTRE SUB-ESTOQUES', '*', 'T', 'F', 'G'),
  (3, 'AJUSTE DE ENTRADA', '+', 'T', 'T', 'G'),
  (5, 'AVARIA', '-', 'T', 'F', 'G')
ON CONFLICT (codtab) DO NOTHING;

-- Grade model.
INSERT INTO td_div (codtab, nomdiv) VALUES (1, 'COR'), (2, 'ÚNICO');
INSERT INTO tt_div (codite, coddiv, nomite, nomext, orddiv) VALUES
  (1, 1, 'PRETO', 'PRETO', 1),
  (2, 1, 'BRANCO', 'BRANCO', 2),
  (3, 1, 'AZUL', 'AZUL ÍNDIGO', 3),
  (100, 2, 'ÚNICO', 'ÚNICO', 1);
INSERT INTO td_sub (codtab, nomsub) VALUES (1, 'TAMANHO'), (2, 'ÚNICO'), (3, 'EMBALAGEM');
INSERT INTO tt_sub (codite, codsub, nomite, nomext, ordsub, fatcon) VALUES
  (11, 1, 'P', 'PEQUENO', 1, 1),
  (12, 1, 'M', 'MÉDIO', 2, 1),
  (13, 1, 'G', 'GRANDE', 3, 1),
  (100, 2, 'ÚNICO', 'ÚNICO', 1, 1),
  (31, 3, 'UN', 'UNIDADE', 1, 1),
  (32, 3, 'CX12', 'CAIXA COM 12', 2, 12);
UPDATE td_sub SET codsal = 31 WHERE codtab = 3;
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES
  (1, 'COR E TAMANHO', 1, 1),
  (2, 'ÚNICO', 2, 2),
  (3, 'EMBALAGEM', 2, 3);

-- Suppliers and a producer.
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, numdoc, flgtip) VALUES
  ('001', '   101', 'CONFECÇÕES ARAPUÃ LTDA', 'ARAPUÃ', '23.456.789/0001-10', 1),
  ('001', '   102', 'TÊXTIL SERRA AZUL S.A.', 'SERRA AZUL', '34.567.890/0001-20', 1),
  ('001', '   103', 'ACESSÓRIOS BEIRA-MAR LTDA', 'BEIRA-MAR', '45.678.901/0001-30', 1)
ON CONFLICT DO NOTHING;
INSERT INTO tt_mar (filmar, codmar, itemar, desmar) VALUES
  ('001', '   101', 1, 'ARAPUÃ BÁSICOS'),
  ('001', '   102', 1, 'SERRA AZUL JEANS')
ON CONFLICT DO NOTHING;

-- Price tables: retail and wholesale.
INSERT INTO tt_tpr (codfil, codpre, despre, codmoe, varejo) VALUES
  ('001', 1, 'VAREJO', 'R', 1),
  ('001', 2, 'ATACADO', 'R', 0);

INSERT INTO td_ean (codtab, desean) VALUES (1, 'EAN-13'), (2, 'CÓDIGO INTERNO');

-- Products.
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart,
                    class1, filmar, codmar, tipmar, itemar, unidad, unifor, valcon, codncm,
                    oripro, valest, numite, datcad) VALUES
  ('001', '    1', 'CAMISETA BÁSICA', 'MALHA 100% ALGODÃO', 'CAMISETA BASICA', 'CAM100', 1, '0', 1,
   1, '001', '   101', 'M', 1, 'UN', 'UN', 1, '61091000', '0', 'T', 0,
   date_trunc('day', localtimestamp) - interval '60 days'),
  ('001', '    2', 'CALÇA JEANS', 'SLIM LAVAGEM ESCURA', 'CALCA JEANS SLIM', 'CAL200', 1, '0', 1,
   2, '001', '   102', 'M', 1, 'UN', 'UN', 1, '62034200', '0', 'T', 0,
   date_trunc('day', localtimestamp) - interval '60 days'),
  ('001', '    3', 'BONÉ', 'ABA CURVA AJUSTÁVEL', 'BONE ABA CURVA', 'BON300', 2, '0', 2,
   3, NULL, NULL, NULL, NULL, 'UN', 'UN', 1, '65050090', '0', 'T', 0,
   date_trunc('day', localtimestamp) - interval '45 days'),
  ('001', '    4', 'KIT CAMISETA E BONÉ', 'CAMISETA PRETA M + BONÉ', 'KIT CAMISETA BONE', 'KIT400', 2, '0', 1,
   1, NULL, NULL, NULL, NULL, 'KT', 'KT', 1, '61091000', '0', 'T', 2,
   date_trunc('day', localtimestamp) - interval '30 days'),
  ('001', '    5', 'MEIA ESPORTIVA', 'CANO CURTO', 'MEIA ESPORTIVA', 'MEI500', 3, '0', 2,
   3, NULL, NULL, NULL, NULL, 'UN', 'CX', 1, '61159500', '0', 'T', 0,
   date_trunc('day', localtimestamp) - interval '30 days');

INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, locali, precom, cusrep, qtdmul, pesliq, pesbru)
SELECT '001', '    1', c.cor, t.tam, 'CAM100-' || c.sigla || '-' || t.sigla, 'A1-' || c.sigla,
       18.50, 19.90, 1, 0.180, 0.200
  FROM (VALUES (1, 'PT'), (2, 'BR')) c(cor, sigla)
 CROSS JOIN (VALUES (11, 'P'), (12, 'M'), (13, 'G')) t(tam, sigla);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, locali, precom, cusrep, qtdmul, pesliq, pesbru)
SELECT '001', '    2', 3, t.tam, 'CAL200-AZ-' || t.sigla, 'B2', 62.00, 64.50, 1, 0.600, 0.650
  FROM (VALUES (11, 'P'), (12, 'M'), (13, 'G')) t(tam, sigla);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, locali, precom, cusrep, qtdmul) VALUES
  ('001', '    3', 100, 100, 'BON300', 'C1', 15.00, 15.80, 1),
  ('001', '    4', 100, 100, 'KIT400', NULL, NULL, NULL, 1),
  ('001', '    5', 100, 31, 'MEI500-UN', 'C3', 4.20, 4.40, 1),
  ('001', '    5', 100, 32, 'MEI500-CX12', 'C3', 48.00, 50.00, 1);

-- The kit: one black M T-shirt and one cap.
INSERT INTO tt_kit (filmat, codmat, codcor, codtam, filite, codite, corite, tamite, qtdite, flgimp) VALUES
  ('001', '    4', 100, 100, '001', '    1', 1, 12, 1, 'T'),
  ('001', '    4', 100, 100, '001', '    3', 100, 100, 1, 'T');

-- Barcodes: EAN-13 of prefix 789 with their check digit.
INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean)
SELECT '001', base || ((10 - (s.soma % 10)) % 10)::text, gra.filmat, gra.codmat, gra.codcor, gra.codtam, 1
  FROM (SELECT g.*, '78912345' || lpad(row_number() OVER (ORDER BY g.filmat, g.codmat, g.codcor, g.codtam)::text, 4, '0') AS base
          FROM tt_gra g) gra
 CROSS JOIN LATERAL (SELECT sum(substr(gra.base, i, 1)::integer * CASE WHEN i % 2 = 0 THEN 3 ELSE 1 END) AS soma
                       FROM generate_series(1, 12) i) s;

-- Prices.
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, flgest, markup, ultrea)
SELECT '001', tab.codpre, gra.filmat, gra.codmat, gra.codcor, gra.codtam,
       CASE gra.codmat WHEN '    1' THEN 49.90 WHEN '    2' THEN 159.90 WHEN '    3' THEN 39.90
                       WHEN '    4' THEN 79.90 ELSE CASE gra.codtam WHEN 32 THEN 99.90 ELSE 9.90 END END
       * tab.fator, 'R', 'T', NULL, localtimestamp(0)
  FROM tt_gra gra CROSS JOIN (VALUES (1, 1.0), (2, 0.85)) tab(codpre, fator);

-- Suppliers of the items.
INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, ordped, precom, oricus, pericm, peripi)
SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam, '001',
       CASE gra.codmat WHEN '    1' THEN '   101' WHEN '    2' THEN '   102' ELSE '   103' END,
       'F', 1, gra.precom, 'C', 12, 0
  FROM tt_gra gra WHERE gra.precom IS NOT NULL;
INSERT INTO tt_ref (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, reffor)
SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam, pxf.filfor, pxf.codfor, 'F',
       'F-' || replace(gra.refpro, '-', '')
  FROM tt_gra gra JOIN tt_pxf pxf ON pxf.filmat = gra.filmat AND pxf.codmat = gra.codmat
   AND pxf.codcor = gra.codcor AND pxf.codtam = gra.codtam;

-- Purchases received in both branches.
INSERT INTO tt_com (codfil, sequen, filfor, codfor, codser, subser, numnot, finnfe, datcmp, datope, flgest) VALUES
  ('001', '         1', '001', '   101', '1', '', '    1520', '1',
   date_trunc('day', localtimestamp) - interval '21 days', date_trunc('day', localtimestamp) - interval '20 days' + interval '9 hours', 'A'),
  ('001', '         2', '001', '   102', '1', '', '    8841', '1',
   date_trunc('day', localtimestamp) - interval '15 days', date_trunc('day', localtimestamp) - interval '14 days' + interval '10 hours', 'A'),
  ('001', '         3', '001', '   103', '1', '', '     377', '1',
   date_trunc('day', localtimestamp) - interval '11 days', date_trunc('day', localtimestamp) - interval '10 days' + interval '11 hours', 'A'),
  ('002', '         1', '001', '   101', '1', '', '    1533', '1',
   date_trunc('day', localtimestamp) - interval '13 days', date_trunc('day', localtimestamp) - interval '12 days' + interval '9 hours', 'A'),
  ('001', '         4', '001', '   101', '1', '', '    1561', '1',
   date_trunc('day', localtimestamp) - interval '1 day', date_trunc('day', localtimestamp) + interval '8 hours', 'A');

INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, vlr_cm, vlrcmg, qtd_cm, cusrep, cusfre, sitmov)
SELECT '001', '         1', row_number() OVER (ORDER BY codcor, codtam), '001', '    1', codcor, codtam,
       20, 370.00, 370.00, 340.00, 20, 19.90, 0.40, 'N'
  FROM tt_gra WHERE filmat = '001' AND codmat = '    1';
INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, vlr_cm, vlrcmg, qtd_cm, cusrep, cusfre, sitmov)
SELECT '001', '         2', row_number() OVER (ORDER BY codtam), '001', '    2', codcor, codtam,
       10, 620.00, 620.00, 590.00, 10, 64.50, 1.20, 'N'
  FROM tt_gra WHERE filmat = '001' AND codmat = '    2';
INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, vlr_cm, vlrcmg, qtd_cm, cusrep, cusfre, sitmov) VALUES
  ('001', '         3', 1, '001', '    3', 100, 100, 30, 450.00, 450.00, 420.00, 30, 15.80, 0.30, 'N'),
  ('001', '         3', 2, '001', '    5', 100, 32, 5, 240.00, 240.00, 230.00, 5, 50.00, 0.90, 'N'),
  ('002', '         1', 1, '001', '    1', 1, 12, 12, 228.00, 228.00, 216.00, 12, 19.90, 0.40, 'N'),
  ('002', '         1', 2, '001', '    1', 2, 12, 12, 228.00, 228.00, 216.00, 12, 19.90, 0.40, 'N'),
  -- invoiced yesterday to the head office, goods still on the road
  ('001', '         4', 1, '001', '    1', 1, 12, 24, 456.00, 456.00, 432.00, 24, 19.90, 0.40, 'T');

-- Stock entries: a transfer of two black M T-shirts to the showroom, a damaged cap, an
-- adjustment of socks, and a back-dated entry in Campinas.
INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tipmov, sitmov, docume, tiplan) VALUES
  ('001', '001', '    1', 1, 12, 0, date_trunc('day', localtimestamp) - interval '7 days' + interval '15 hours', -2, -37.00, 'A', 'N', 'VITRINE', 2),
  ('001', '001', '    1', 1, 12, 1, date_trunc('day', localtimestamp) - interval '7 days' + interval '15 hours', 2, 37.00, 'A', 'N', 'VITRINE', 2),
  ('001', '001', '    3', 100, 100, 0, date_trunc('day', localtimestamp) - interval '5 days' + interval '16 hours', -1, -15.00, 'A', 'N', 'AVARIA 12', 5),
  ('001', '001', '    3', 100, 100, 2, date_trunc('day', localtimestamp) - interval '5 days' + interval '16 hours', 1, 15.00, 'A', 'N', 'AVARIA 12', 3),
  ('001', '001', '    5', 100, 31, 0, date_trunc('day', localtimestamp) - interval '3 days' + interval '10 hours', -4, -16.80, 'A', 'N', 'CONSUMO INTERNO', 4),
  ('002', '001', '    3', 100, 100, 0, date_trunc('day', localtimestamp) - interval '9 days' + interval '14 hours', 6, 90.00, 'A', 'N', 'ACERTO INVENTARIO', 3);

-- A purchase order still open for jeans.
INSERT INTO tt_ped (codfil, numped, flgest, filfor, codfor, datped, datent) VALUES
  ('001', '      15', 'A', '001', '   102', localtimestamp(0) - interval '2 days', date_trunc('day', localtimestamp) + interval '10 days');
INSERT INTO tt_ipe (codfil, numped, numite, ordite, filmat, codmat, codcor, codtam, flgest, qtdite, vlruni, filent) VALUES
  ('001', '      15', 1, 1, '001', '    2', 3, 12, 'A', 8, 62.00, '001'),
  ('001', '      15', 2, 2, '001', '    2', 3, 13, 'A', 6, 62.00, '001');

-- Stock parameters of the head office.
UPDATE tt_sal SET qtdmin = 5, ptoped = 8, qtdrep = 12, local1 = 'A1'
 WHERE codfil = '001' AND codmul = 0 AND filmat = '001' AND codmat = '    1';
