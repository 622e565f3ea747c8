// The loads the load-content printing tests search and print, on top of the store of
// loja_logistica.h. Hand-worked figures (weight kg, volume m3, value; a table 12.5 kg and
// 0.8 m3, a sofa 40 kg and 2.5 m3):
//   load 1 (open, ABC1D23, CARLOS)  DAV 1/2 table 1 x 100 picked (MARIA); note 11/1 three tables
//                                   for 300 picked (JOAO); note 11/2 a cancelled table picked
//                                   (JOAO); note 12/1 missing, nothing picked (MARIA, on the
//                                   load through its manifest line)
//                                   -> search 500 / 62.5 / 4.0; check list 400 / 50.0
//   load 2 (closed, XYZ9K88)        DAV 1/7 two tables 2 x 100 picked; note 16/1 a sofa for 150
//                                   picked, from DAV 4 whose item has quantity 0 (MARIA)
//                                   -> search 350 / 65.0 / 4.1; check list 350 / 65.0
//   load 3 (open, DEF4G56, PEDRO)   DAV 1/9 a sofa still open, nothing picked
//   load 7 (delivered, ABC8Y88)     note 13/1 a sofa, note 13/2 a table, DAV 3/1 two tables,
//                                   all delivered (JOAO); the manifest note 14 (NF 1/001-130)
//                                   carries 13/1 and DAV 3/1, the cancelled line of note 15
//                                   carries 13/2 -> closing 600 / 65.0
//   load 8 (delivered, QWE1R23, PEDRO) note 13/3 a table delivered, carried by note 17
//                                   (NF 1/001-132) -> closing 100 / 12.5
// Freights: DAV 1/2 9 with 10 % off (gross 10.00); note 11/1 10 with 100 % off (gross 0);
// DAV 3/1 18 with 10 % off (gross 20.00 for its two tables); DAV 4/1 5 on a quantity of 0.
// DAV 1 has the series "D1"; branch 001's company name is LOJA MATRIZ LTDA.
#pragma once

inline const char *const kCargasImpressao = R"SQL(
UPDATE td_fil SET razsoc = 'LOJA MATRIZ LTDA' WHERE codfil = '001';
UPDATE tt_orc SET codser = 'D1' WHERE codfil = '001' AND tipped = 'O' AND numped = '00000001';
UPDATE tt_ior SET vlrfre = 9, subfre = 10 WHERE codfil = '001' AND numped = '00000001' AND numite = 2;
UPDATE tt_ive SET vlrfre = 10, subfre = 100 WHERE codfil = '001' AND sequen = '        11' AND numite = 1;
INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, placas, flgest, datope) VALUES
  ('001', '         8', '001', '   202', 'O', 'QWE1R23', 'E', localtimestamp(0));
INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, filent, nument, filven, codven, filpgt, codpgt,
                    ped_em, vlrtot, obsorc) VALUES
  ('001', 'O', '00000003', 'E', '001', '   102', '001', 1, '001', '     2', '001', '001',
   TIMESTAMP '2024-05-07 08:00:00', 200, '{\rtf1\ansi Subir pela escada}'),
  ('001', 'O', '00000004', 'E', '001', '   101', '001', 1, '001', '     2', '001', '001',
   TIMESTAMP '2024-05-06 08:00:00', 150, NULL);
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, flgest, filcli, codcli, filent, endent, filven,
                    codven, filpgt, codpgt, dathor, vlrnot, vlrliq, codnat) VALUES
  ('001', '        13', '001', '1 ', '   126', 0, 'A', '001', '   102', '001', 1, '001', '     2', '001', '001',
   TIMESTAMP '2024-05-08 09:00:00', 600, 600, 5102),
  ('001', '        14', '001', '1 ', '   130', 0, 'A', '001', '   102', '001', 1, '001', '     2', '001', '001',
   TIMESTAMP '2024-05-09 09:00:00', 600, 600, 5102),
  ('001', '        15', '001', '1 ', '   131', 0, 'A', '001', '   102', '001', 1, '001', '     2', '001', '001',
   TIMESTAMP '2024-05-09 10:00:00', 100, 100, 5102),
  ('001', '        16', '001', '1 ', '   125', 0, 'A', '001', '   101', '001', 1, '001', '     2', '001', '001',
   TIMESTAMP '2024-05-06 09:00:00', 150, 150, 5102),
  ('001', '        17', '001', '1 ', '   132', 0, 'A', '001', '   102', '001', 1, '001', '     2', '001', '001',
   TIMESTAMP '2024-05-09 11:00:00', 100, 100, 5102);
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov, vlrfre, subfre,
                    filori, numori, iteori) VALUES
  ('001', '        13', 1, '001', '  301', 1, 11, 1, 400, 'N', NULL, NULL, NULL, NULL, NULL),
  ('001', '        13', 2, '001', '  302', 1, 11, 1, 100, 'N', NULL, NULL, NULL, NULL, NULL),
  ('001', '        13', 3, '001', '  302', 1, 11, 1, 100, 'N', NULL, NULL, NULL, NULL, NULL),
  ('001', '        14', 1, '001', '  301', 1, 11, 1, 400, 'N', 20, 0, '001', '        13', 1),
  ('001', '        14', 2, '001', '  302', 1, 11, 2, 200, 'N', NULL, NULL, NULL, NULL, NULL),
  ('001', '        15', 1, '001', '  302', 1, 11, 1, 100, 'N', NULL, NULL, '001', '        13', 2),
  ('001', '        16', 1, '001', '  301', 1, 11, 1, 150, 'N', 5, 0, NULL, NULL, NULL),
  ('001', '        17', 1, '001', '  302', 1, 11, 1, 100, 'N', NULL, NULL, '001', '        13', 3);
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, qtdent, vlrite, tipent,
                    flgivo, flgest, vlrfre, subfre, filive, seqive, numive) VALUES
  ('001', 'O', '00000003', 1, '001', '  302', 1, 11, 2, 0, 100, '1', 'P', 'E', 18, 10, '001', '        14', 2),
  ('001', 'O', '00000004', 1, '001', '  301', 1, 11, 0, 0, 150, '1', 'P', 'E', 5, 0, '001', '        16', 1);
UPDATE tt_ivo SET filrom = '001', seqrom = '         1', contem = 3, flgest = 'P' WHERE sequen = '       111';
UPDATE tt_ivo SET filrom = '001', seqrom = '         1', contem = 1, flgest = 'P' WHERE sequen = '       112';
UPDATE tt_ivo SET filrom = '001', seqrom = '         1' WHERE sequen = '       115';
UPDATE tt_ivo SET filrom = '001', seqrom = '         3' WHERE sequen = '       110';
INSERT INTO tt_ivo (filvol, sequen, filive, seqive, numive, flgest, contem, filrom, seqrom) VALUES
  ('001', '       117', '001', '        13', 1, 'E', 1, '001', '         7'),
  ('001', '       119', '001', '        16', 1, 'P', 1, '001', '         2'),
  ('001', '       120', '001', '        13', 2, 'E', 1, '001', '         7'),
  ('001', '       121', '001', '        13', 3, 'E', 1, '001', '         8');
INSERT INTO tt_ivo (filvol, sequen, filped, tipped, numped, numite, flgest, contem, filrom, seqrom) VALUES
  ('001', '       118', '001', 'O', '00000003', 1, 'E', 2, '001', '         7');
INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest, filcli, codcli) VALUES
  ('001', '         1', '001', '        12', '         0', 'N', '001', '   101'),
  ('001', '         7', '001', '        14', '         0', 'N', '001', '   102'),
  ('001', '         7', '001', '        15', '         1', 'C', '001', '   102'),
  ('001', '         8', '001', '        17', '         0', 'N', '001', '   102');
)SQL";
