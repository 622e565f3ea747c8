// The purchase suggestion's store: two shops (701, 702) supplied by a depot (709, which does not
// buy) and a closed shop (703); a T-shirt sold by the unit and bought by the box of 12 (ABC "A",
// XYZ "X", ICMS of its state, class level 1 only), a sock whose name holds an apostrophe
// (conversion factor 0, depot balance negative), a cap whose name holds a "%" (no conversion
// factor), a kit of the T-shirt and the sock; stock rows with minimums, order points and shelf
// stock; purchase orders pending for the depot and for shop 701, an open customer order in 701;
// the T-shirt's sales in 701 in May and June 2025 and 2026 and August 2025.
#pragma once

inline const char *const kFixtureSugestao = R"SQL(
INSERT INTO td_fil (codfil, nomfil, filati, ufloja, regesp, coddep) VALUES
  ('709', 'DEPOSITO', 'T', 'SP', 0, NULL),
  ('701', 'LOJA CENTRO', 'T', 'SP', 0, '709'),
  ('702', 'LOJA BAIRRO', 'T', 'SP', 0, '709'),
  ('703', 'FECHADA', 'F', 'SP', 0, '709');
UPDATE tt_idf SET coddep = '709';
UPDATE td_mul SET sugest = 'T' WHERE codtab = 0;
INSERT INTO td_mul (codtab, desmul, mulati, sugest) VALUES (7, 'MOSTRUARIO', 'T', 'F');
INSERT INTO td_div (codtab, nomdiv) VALUES (71, 'COR'), (72, 'UNICO');
INSERT INTO tt_div (codite, coddiv, nomite, orddiv) VALUES (701, 71, 'PRETO', 1), (702, 72, 'UN', 1);
INSERT INTO td_sub (codtab, nomsub) VALUES (71, 'TAMANHO'), (72, 'UNICO');
INSERT INTO tt_sub (codite, codsub, nomite, ordsub) VALUES (711, 71, 'P', 1), (712, 72, 'UN', 1);
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (71, 'COR E TAMANHO', 71, 71), (72, 'UNICO', 72, 72);
INSERT INTO td_med (codtab, unimed, desmed) VALUES ('UN7', 'UN', 'UNIDADE'), ('CX7', 'CX', 'CAIXA 12');
INSERT INTO td_cl1 (codtab, class1) VALUES (71, 'BASICOS');
INSERT INTO td_dep (codtab, desdep) VALUES (71, 'VESTUARIO'), (72, 'ACESSORIOS');
INSERT INTO td_icm (codtab, resicm) VALUES (71, '18,00');
INSERT INTO tt_cli (filcli, codcli, nomcli) VALUES ('701', '   780', 'FORNECEDOR SUGESTAO');
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, depart, class1, unidad, unifor) VALUES
  ('701', '  781', 'CAMISETA', 'LISA', 'CAM781', 71, 71, 71, 'UN7', 'CX7'),
  ('701', '  782', 'MEIA D''AGUA', NULL, 'MEI782', 72, 72, NULL, 'UN7', 'UN7'),
  ('701', '  783', 'BONE 100% ALGODAO', NULL, 'BON783', 72, 72, NULL, 'UN7', 'UN7'),
  ('701', '  784', 'KIT CAMISETA E MEIA', NULL, 'KIT784', 72, 72, NULL, 'UN7', 'UN7');
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, valcon, qtdemb, graabc, graxyz, forlin) VALUES
  ('701', '  781', 701, 711, 'CAM781-P', 12, 12, 'A', 'X', 'F'),
  ('701', '  782', 702, 712, 'MEI782', 0, NULL, 'B', 'Y', 'F'),
  ('701', '  783', 702, 712, 'BON783', NULL, NULL, 'C', 'Z', 'F'),
  ('701', '  784', 702, 712, 'KIT784', 1, NULL, 'A', 'X', 'F');
INSERT INTO tt_kit (filmat, codmat, codcor, codtam, filite, codite, corite, tamite, qtdite) VALUES
  ('701', '  784', 702, 712, '701', '  781', 701, 711, 1),
  ('701', '  784', 702, 712, '701', '  782', 702, 712, 1);
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm) VALUES ('701', '  781', 'SP', 0, 71);
INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, ordped, medent, dp_ent) VALUES
  ('701', '  781', 701, 711, '701', '   780', 'F', 3, 10, 2),
  ('701', '  782', 702, 712, '701', '   780', 'F', 8, 5, 0);
UPDATE tt_sal SET fazcmp = 'F' WHERE codfil = '709';
UPDATE tt_sal s SET qtdest = v.qtdest, reserv = v.reserv, qtdmin = v.qtdmin, ptoped = v.ptoped,
                    qtdrep = v.qtdrep, qtdmax = v.qtdmax
  FROM (VALUES ('701', '  781', 0, 10, 2, 30, 20, 6, 50),
               ('702', '  781', 0, 5, 0, 10, 8, 4, 20),
               ('709', '  781', 0, 50, 5, 0, 0, 0, 0),
               ('701', '  781', 7, 3, 0, 0, 0, 0, 0),
               ('701', '  782', 0, 1, 0, 12, 0, 0, 0),
               ('702', '  782', 0, 0, 0, 6, 0, 0, 0),
               ('709', '  782', 0, -3, 0, 0, 0, 0, 0),
               ('701', '  783', 0, 0, 0, 4, 0, 0, 0),
               ('709', '  783', 0, 8, 0, 0, 0, 0, 0),
               ('701', '  784', 0, 0, 0, 10, 0, 0, 0),
               ('709', '  784', 0, 9, 0, 0, 0, 0, 0))
       AS v(codfil, codmat, codmul, qtdest, reserv, qtdmin, ptoped, qtdrep, qtdmax)
 WHERE s.codfil = v.codfil AND s.filmat = '701' AND s.codmat = v.codmat AND s.codmul = v.codmul;
INSERT INTO tt_ped (codfil, numped, flgest, filfor, codfor) VALUES
  ('709', '     781', 'A', '701', '   780'), ('701', '     782', 'A', '701', '   780');
INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite, filent) VALUES
  ('709', '     781', 1, '701', '  781', 701, 711, 'A', 4, '709'),
  ('701', '     782', 1, '701', '  781', 701, 711, 'A', 7, '701');
INSERT INTO tt_ivexipe (codfil, filmat, codmat, codcor, codtam, qtdenc, flgest) VALUES
  ('701', '701', '  781', 701, 711, 2, 'A'), ('701', '701', '  781', 701, 711, 9, 'E');
INSERT INTO tr_mov (codfil, codmul, filmat, codmat, codcor, codtam, datmov, salant, qtdven, venfis) VALUES
  ('701', 0, '701', '  781', 701, 711, timestamp '2025-05-20', 200, 100, 0),
  ('701', 0, '701', '  781', 701, 711, timestamp '2025-06-15', 100, 3, 0),
  ('701', 0, '701', '  781', 701, 711, timestamp '2025-08-10', 97, 20, 0),
  ('701', 0, '701', '  781', 701, 711, timestamp '2026-05-05', 77, 4, 0),
  ('701', 0, '701', '  781', 701, 711, timestamp '2026-06-10', 73, 6, 0);
)SQL";
