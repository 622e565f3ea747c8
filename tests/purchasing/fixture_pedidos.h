// The purchase order's fixture: two branches, a supplier with two addresses (one deactivated,
// parts missing in each), a shirt with its state ICMS, a price in the wholesale table, stock,
// two supplier references, a supplier relation, a lot of another supplier and a last purchase
// with two instalments (one settled by a document); a sock without state tax, price or units;
// a delivered order 5 that received that purchase, order 12 with the shirt (4 boxes of 12 with
// a discount, on the lot), a sock of quantity 0 and a sock in sub-stock 1, and order 13 without
// items or creator; the shirt's daily summaries over the last eight months in both branches.
#pragma once

// Rows go in parents first, and codes keep their blanks: eight places for an order number, six for
// a supplier, five for a product and ten for a sequence, because the tests compare them as stored
// text. The shirt's stock is an UPDATE, which changes nothing and reports nothing if its row does
// not exist by then. The sales are dated from the server's current month, so they stay in the same
// monthly column whenever the tests run. Order 12's shirt must stay consistent: 4 boxes of 12 make
// 48 units, and 4 x 120 less 48 gives the item value 432.
inline const char *const kFixturePedidos = R"SQL(
INSERT INTO td_fil (codfil, nomfil, filati, ufloja, regesp) VALUES
  ('001', 'MATRIZ', 'T', 'SP', 0), ('002', 'FILIAL', 'T', 'RJ', 0);
INSERT INTO td_div (codtab, nomdiv) VALUES (1, 'COR'), (2, 'UNICO');
INSERT INTO tt_div (codite, coddiv, nomite, orddiv) VALUES (1, 1, 'PRETO', 1), (100, 2, 'UN', 1);
INSERT INTO td_sub (codtab, nomsub) VALUES (1, 'TAMANHO'), (2, 'UNICO');
INSERT INTO tt_sub (codite, codsub, nomite, ordsub) VALUES (11, 1, 'P', 1), (100, 2, 'UN', 1);
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (1, 'COR E TAMANHO', 1, 1), (2, 'UNICO', 2, 2);
INSERT INTO td_med (codtab, unimed, desmed) VALUES ('CX', 'CX', 'CAIXA'), ('UN', 'UN', NULL);
INSERT INTO td_moe (codtab, desmoe) VALUES ('0', 'REAL');
INSERT INTO td_dop (codtab, desdop) VALUES (1, 'BOLETO'), (2, 'DUPLICATA');
INSERT INTO td_des (codtab, tipdes) VALUES (1, 'COMERCIAL'), (2, 'FRETE');
INSERT INTO td_icm (codtab, resicm) VALUES (18, '18%');
INSERT INTO td_end (codtab, desend) VALUES (1, 'COMERCIAL');
INSERT INTO tt_usu (filusu, codusu, apeusu) VALUES ('001', '    10', 'COMPRADOR');
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, codfre, codfre_enc, pedele) VALUES
  ('001', '   500', 'FORNECEDOR UM LTDA', 'FORN UM', 7, 8, 'T'),
  ('001', '   501', 'LOTES LTDA', 'LOTES', NULL, NULL, 'F');
INSERT INTO tt_rel (filpar, codpar, tippar, preent) VALUES ('001', '   500', 'F', 10), ('001', '   501', 'F', 0);
INSERT INTO tt_end (filcli, codcli, codfil, numend, tipend, endere, numero, bairro, nomcid, sigest,
                    loctra, codddi, codddd, numfon, numdoc, regiao, signat) VALUES
  ('001', '   500', '001', 1, 1, 'RUA A', NULL, 'CENTRO', 'SAO PAULO', 'SP', NULL, NULL, '11', '5555-1234',
   '11.111.111/0001-11', 3, 2),
  ('001', '   500', '001', 2, 1, ' AV B ', '10', NULL, 'SANTOS', 'SP', 'TRANSP', '55', '13', '3333',
   '11.111.111/0002-22', 3, -2);
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, decima, subfre, desfre) VALUES
  ('001', '  700', 'CAMISA', 'GOLA V', 'CAMISA', 1, 'F', 1.5, 0.5),
  ('001', '  701', 'MEIA', NULL, 'MEIA', 2, 'T', NULL, NULL);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, precom, datcom, qtdcom, volume, pesbru, pesliq,
                    qtdrep, filcom, seqcom, prefis, codext) VALUES
  ('001', '  700', 1, 11, 'CAM-P', 10.5, timestamp '2024-03-02 10:00', 30, 0.002, 0.25, 0.2, 6, '001',
   '       900', 12.99, 'EXT-1'),
  ('001', '  701', 100, 100, 'MEIA', 2, NULL, NULL, 0, 0.05, 0.04, NULL, NULL, NULL, NULL, NULL);
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm) VALUES ('001', '  700', 'SP', 0, 18);
INSERT INTO tt_tpr (codfil, codpre, despre, varejo) VALUES ('001', 1, 'VAREJO', 1), ('001', 2, 'ATACADO', 0);
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) VALUES
  ('001', 2, '001', '  700', 1, 11, 19.9);
UPDATE tt_sal SET qtdest = 40, reserv = 3, ptoped = 10, qtdmin = 5, qtdmax = 60, local1 = 'A1'
 WHERE codfil = '001' AND filmat = '001' AND codmat = '  700' AND codcor = 1 AND codtam = 11 AND codmul = 0;
INSERT INTO tt_ref (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, reffor) VALUES
  ('001', '  700', 1, 11, '001', '   500', 'F', 'R-9'), ('001', '  700', 1, 11, '001', '   500', 'F', 'R-1');
INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, peripi, pericm, ipicus, icmcus, basicm, precom) VALUES
  ('001', '  700', 1, 11, '001', '   500', 'F', NULL, 12, 5, 7, 80, 11.25);
INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot) VALUES
  ('001', '        77', '001', '  700', 1, 11, '001', '   501', 'L-77');
INSERT INTO tt_com (codfil, sequen, filfor, codfor, codser, subser, numnot, datcmp) VALUES
  ('001', '       900', '001', '   500', '1', NULL, '     4321', timestamp '2024-03-02 10:00');
INSERT INTO tt_dop (codfil, sequen, datpgt, coddop) VALUES ('001', '        50', timestamp '2024-04-02 00:00', 2);
INSERT INTO tt_pag (codfil, sequen, numpar, vlrpar, datven, flgest, fildop, seqdop) VALUES
  ('001', '       900', ' 1', 50, timestamp '2024-04-02 00:00', 'A', '001', '        50'),
  ('001', '       900', ' 2', 50, timestamp '2024-05-02 00:00', 'A', NULL, NULL);
INSERT INTO tt_ped (codfil, numped, flgest, filfor, codfor, filusu, codusu, codmoe, filend, numend, coddop, datped, datent) VALUES
  ('001', '       5', 'E', '001', '   500', '001', '    10', 0, '001', 1, 1, timestamp '2024-02-01 09:00', NULL),
  ('001', '      12', 'A', '001', '   500', '001', '    10', 0, '001', 1, 2, timestamp '2025-01-10 09:30', timestamp '2025-01-20 00:00'),
  ('001', '      13', 'A', '001', '   500', NULL, NULL, NULL, '001', 2, NULL, timestamp '2025-01-11 09:30', NULL);
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest, qtdped, valcon,
                    qtdite, unicom, univen, vlruni, vlrdes, vlrite, ipiite, icmite, filent, codmul, codmoe, fillot, seqlot,
                    filico, seqico, numico) VALUES
  ('001', '       5', 1, 1, '         1', '001', '  700', 1, 11, 'CAM-P', 'E', 30, 1, 30, 'UN', 'UN', 10.5, 0, 315, 0, 18,
   '001', 0, 0, NULL, NULL, '001', '       900', 1),
  ('001', '      12', 1, 2, '         2', '001', '  700', 1, 11, 'CAM-P', 'A', 4, 12, 48, 'CX', 'UN', 120, -48, 432, 5, 18,
   '001', 0, 0, '001', '        77', NULL, NULL, NULL),
  ('001', '      12', 2, 1, '         3', '001', '  701', 100, 100, 'MEIA', 'A', 0, NULL, 0, NULL, NULL, 2, NULL, 10, NULL, NULL,
   '001', 0, NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', '      12', 3, 3, '         4', '001', '  701', 100, 100, 'MEIA', 'A', 1, 1, 1, 'UN', 'UN', 2, 0, 2, 0, 0,
   '001', 1, 0, NULL, NULL, NULL, NULL, NULL);
INSERT INTO tr_mov (codfil, codmul, filmat, codmat, codcor, codtam, datmov, salant, qtdven, venfis) VALUES
  ('001', 0, '001', '  700', 1, 11, date_trunc('month', localtimestamp) - interval '7 months' + interval '2 days', 100, 9, 0),
  ('001', 0, '001', '  700', 1, 11, date_trunc('month', localtimestamp) - interval '6 months', 91, 5, 0),
  ('001', 0, '001', '  700', 1, 11, date_trunc('month', localtimestamp) - interval '2 months' + interval '9 days', 86, 2, 0),
  ('001', 0, '001', '  700', 1, 11, date_trunc('month', localtimestamp) - interval '1 month' + interval '4 days', 84, 3, 1),
  ('001', 0, '001', '  700', 1, 11, date_trunc('month', localtimestamp), 80, 7, 0),
  ('002', 0, '001', '  700', 1, 11, date_trunc('month', localtimestamp) - interval '1 month' + interval '4 days', 50, 10, 0);
)SQL";
