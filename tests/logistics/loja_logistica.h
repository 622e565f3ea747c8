// The small store the load distribution tests start from: two branches, two products with a
// grade item each, customers with delivery addresses (one in a city with an apostrophe), a
// seller, a payment plan, a carrier with vehicles and two drivers; DAVs and sale notes whose
// delivery items cover each rule of the item query; loads in every state.
#pragma once

// Products: SOFA "  301" (40 kg, 2.5 m3 each) and MESA "  302" (12.5 kg, 0.8 m3), stock in
// branch 001 in two rows (5 + 2, reserved 1 + 1) and in branch 002 in one.
// Customers: MARIA SILVA (address 1: RUA A 10, no complement, CEP without its suffix, region
// CENTRO, SAO PAULO); JOAO D'AVILA (address 1: SANTA BARBARA D'OESTE, region NORTE).
// Loads: 1 open (ABC1D23, CARLOS, today), 2 closed (XYZ9K88, CARLOS, 40 days ago), 3 open
// without creation date (DEF4G56, PEDRO), 4 cancelled, 5 open without plate, 6 open with a
// driver unknown to the partners, 7 delivered.
inline const char *const kLojaLogistica = R"SQL(
INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('001', 'MATRIZ', 'T'), ('002', 'FILIAL', 'T');
INSERT INTO td_mul (codtab, desmul, mulati) SELECT 1, 'MOSTRUARIO', 'T' WHERE NOT EXISTS (SELECT 1 FROM td_mul WHERE codtab = 1);
INSERT INTO td_med (codtab, unimed) VALUES ('UN', 'UNIDADE');
INSERT INTO td_div (codtab, nomdiv) VALUES (1, 'COR');
INSERT INTO tt_div (codite, coddiv, nomite, orddiv) VALUES (1, 1, 'AZUL', 1);
INSERT INTO td_sub (codtab, nomsub) VALUES (1, 'TAMANHO');
INSERT INTO tt_sub (codite, codsub, nomite, ordsub, fatcon) VALUES (11, 1, 'P', 1, 1), (31, 1, 'CX2', 2, 2);
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (1, 'COR E TAMANHO', 1, 1);
INSERT INTO td_dep (codtab, desdep) VALUES (1, 'MOVEIS');
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom) VALUES
  ('001', '   101', 'MARIA', 'SILVA'), ('001', '   102', 'JOAO', 'D''AVILA'),
  ('001', '   201', 'CARLOS', 'MOTORISTA'), ('001', '   202', 'PEDRO', 'ENTREGADOR'),
  ('001', '   205', 'TRANSPORTES', 'RAPIDO'), ('001', '   206', 'ANTONIO', 'PARTICULAR'),
  ('001', '   300', 'MARCA', 'MOVEIS');
INSERT INTO tt_mar (filmar, codmar, itemar, desmar) VALUES ('001', '   300', 1, 'CONFORTO');
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, depart, filmar, codmar, itemar, decima) VALUES
  ('001', '  301', 'SOFA', '3 LUGARES', 'SOF', 1, 1, '001', '   300', 1, 'F'),
  ('001', '  302', 'MESA', 'JANTAR', 'MES', 1, 1, NULL, NULL, NULL, 'F');
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, pesbru, volume, qtdmul, unidad) VALUES
  ('001', '  301', 1, 11, 'SOF01', 40, 2.5, 1, 'UN'),
  ('001', '  302', 1, 11, 'MES01', 12.5, 0.8, 1, 'UN');
INSERT INTO td_reg (codtab, regiao) VALUES (1, 'CENTRO'), (2, 'NORTE');
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere, numero, comple, bairro, nomcid, sigest, codcep, codlog, regiao) VALUES
  ('001', '   101', '001', 1, 'RUA A', '10', NULL, 'SE', 'SAO PAULO', 'SP', '01001', NULL, 1),
  ('001', '   102', '001', 1, 'AV B', '200', 'AP 3', 'CENTRO', 'SANTA BARBARA D''OESTE', 'SP', '13450', '000', 2);
INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu) VALUES ('001', '     2', 'VENDEDOR1', 'VENDEDOR UM');
INSERT INTO tt_pla (filpgt, codpgt, despgt, apepgt, vlrmin, vlrmax) VALUES ('001', '001', 'A VISTA', 'AVISTA', 0, 100000);
INSERT INTO tt_rel (filpar, codpar, tippar) VALUES
  ('001', '   201', 'O'), ('001', '   202', 'O'), ('001', '   205', 'T'), ('001', '   101', 'C'), ('001', '   102', 'C');
INSERT INTO td_vtp (codtab, desvtp) VALUES (1, 'CAMINHAO'), (2, 'FURGAO');
INSERT INTO td_vcr (codtab, descor) VALUES (1, 'BRANCO'), (2, 'PRATA');
INSERT INTO td_est (estado, nomest) VALUES ('SP', 'SAO PAULO'), ('MG', 'MINAS GERAIS');
INSERT INTO tt_vei (filcli, codcli, placas, modvei, marvei, anovei, sigest, codtip, codcor, veiati) VALUES
  ('001', '   205', 'ABC1D23', 'ACCELO', 'MERCEDES', 2019, 'SP', 1, 1, 'T'),
  ('001', '   205', 'ABC2E34', 'DAILY', 'IVECO', 2020, 'SP', 2, 2, 'T'),
  ('001', '   205', 'ABD5F67', 'DELIVERY', 'VW', 2015, 'MG', 1, 2, 'F'),
  ('001', '   206', 'ABC9Z99', 'FIORINO', 'FIAT', 2018, NULL, 2, 1, 'T'),
  ('001', '   206', 'ABC8Y88', 'KOMBI', 'VW', 2010, 'SP', 9, 1, 'T'),
  ('001', '   205', 'XYZ9K88', 'CARGO', 'FORD', 2017, 'SP', 1, 1, 'T'),
  ('001', '   202', 'DEF4G56', 'HR', 'HYUNDAI', 2021, 'SP', 2, 1, 'T');
INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, placas, flgest, datope) VALUES
  ('001', '         1', '001', '   201', 'O', 'ABC1D23', 'A', localtimestamp(0)),
  ('001', '         2', '001', '   201', 'O', 'XYZ9K88', 'F', localtimestamp(0) - interval '40 days'),
  ('001', '         3', '001', '   202', 'O', 'DEF4G56', 'A', NULL),
  ('001', '         4', '001', '   201', 'O', 'ABC2E34', 'C', localtimestamp(0)),
  ('001', '         5', '001', '   201', 'O', NULL, 'A', localtimestamp(0)),
  ('001', '         6', '001', '   999', 'O', 'ABC9Z99', 'A', localtimestamp(0)),
  ('001', '         7', '001', '   201', 'O', 'ABC8Y88', 'E', localtimestamp(0));
UPDATE tt_rom SET datope = NULL WHERE sequen = '         3';

-- DAV 1 of MARIA: 2 sofas at 400 and a table at 100 for a net 900, a cancelled table.
INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, filent, nument, filven, codven, filpgt, codpgt,
                    ped_em, vlrtot, obsorc) VALUES
  ('001', 'O', '00000001', 'A', '001', '   101', '001', 1, '001', '     2', '001', '001',
   TIMESTAMP '2024-05-02 10:30:00', 900, '{\rtf1\ansi Entregar de manha}'),
  ('001', 'O', '00000002', 'A', '001', '   102', '001', 1, '001', '     2', '001', '001',
   TIMESTAMP '2024-05-03 11:00:00', 0, NULL);
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, qtdent, vlrite, tipent, flgivo, flgest, perent) VALUES
  ('001', 'O', '00000001', 1, '001', '  301', 1, 11, 2, 0, 400, '1', 'P', 'A', 'M'),
  ('001', 'O', '00000001', 2, '001', '  302', 1, 11, 1, 0, 100, '2', 'P', 'A', NULL),
  ('001', 'O', '00000001', 3, '001', '  301', 1, 11, 1, 0, 400, '0', 'P', 'A', NULL),
  ('001', 'O', '00000001', 4, '001', '  302', 1, 11, 1, 0, 100, '1', 'A', 'A', NULL),
  ('001', 'O', '00000001', 5, '001', '  302', 1, 11, 1, 0, 100, '1', 'P', 'C', NULL),
  ('001', 'O', '00000001', 6, '001', '  302', 1, 11, 3, 0, 100, '7', 'P', 'C', NULL),
  ('001', 'O', '00000001', 7, '001', '  302', 1, 11, 2, 0, 100, '1', 'P', 'A', NULL),
  ('001', 'O', '00000001', 8, '001', '  302', 1, 11, 1, 0, 100, '1', 'P', 'A', NULL),
  ('001', 'O', '00000001', 9, '001', '  301', 1, 11, 1, 0, 400, '1', 'P', 'A', NULL),
  ('001', 'O', '00000002', 1, '001', '  302', 1, 11, 1, 0, 0, '1', 'P', 'A', NULL);
UPDATE tt_orc SET vlrtot = 900 WHERE numped = '00000001';

-- Sale 1 (NF 1/001-123) of JOAO: 3 tables for 300, net 270; a cancelled item; an item from a
-- DAV item of type '3'; an item without quantity. Sale 2 (CF/002-124, second issue) one table.
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, flgest, filcli, codcli, filent, endent, filven,
                    codven, filpgt, codpgt, dathor, vlrnot, vlrliq, codnat) VALUES
  ('001', '        11', '001', '1 ', '   123', 0, 'A', '001', '   102', '001', 1, '001', '     2', '001', '001',
   TIMESTAMP '2024-05-04 09:00:00', 300, 270, 5102),
  ('001', '        12', '002', 'CF', '   124', 2, 'A', '001', '   101', '001', 1, '001', '     2', '001', '001',
   TIMESTAMP '2024-05-05 09:00:00', 100, 100, NULL);
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov, embori) VALUES
  ('001', '        11', 1, '001', '  302', 1, 11, 3, 300, 'N', NULL),
  ('001', '        11', 2, '001', '  302', 1, 11, 1, 100, 'C', NULL),
  ('001', '        11', 3, '001', '  301', 1, 11, 1, 400, 'N', NULL),
  ('001', '        11', 4, '001', '  302', 1, 11, 0, 0, 'N', NULL),
  ('001', '        12', 1, '001', '  302', 1, 11, 1, 100, 'N', 31);
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, qtdent, vlrite, tipent, flgivo, flgest,
                    filive, seqive, numive) VALUES
  ('001', 'O', '00000002', 2, '001', '  301', 1, 11, 1, 0, 400, '3', 'A', 'C', '001', '        11', 3);
-- The stock last: the sales and DAVs above rebuild the balances of their items.
INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv) VALUES
  ('001', '001', '  301', 1, 11, 0, 5, 1), ('001', '001', '  301', 1, 11, 1, 2, 1),
  ('001', '001', '  302', 1, 11, 0, 9, 0),
  ('002', '001', '  301', 1, 11, 0, 3, 0), ('002', '001', '  302', 1, 11, 0, 4, 0)
ON CONFLICT (codfil, filmat, codmat, codcor, codtam, codmul) DO UPDATE SET qtdest = EXCLUDED.qtdest, reserv = EXCLUDED.reserv;
)SQL";

// The delivery items, one per rule of the item query (numbers right-aligned in 10).
//    101 DAV 1/1 open, no load                      -> listed, 2 to pick
//    102 DAV 1/2 picked 1 on load 1                  -> listed on load 1
//    103 DAV 1/3 of a customer-takes item            -> not listed (delivery type)
//    104 DAV 1/4 not marked for delivery             -> not listed (FLGIVO)
//    105 DAV 1/5 cancelled DAV item, item open       -> not listed
//    106 DAV 1/6 cancelled DAV item of 3, 1 to return -> listed in 'D', 3 still to pick
//    107 DAV 1/7 open while 2 of 2 are picked (108)  -> not listed (nothing to pick)
//    108 DAV 1/7 picked 2 on load 2 (closed)         -> listed on load 2
//    109 DAV 1/8 open on the cancelled load 4        -> not listed (load state)
//    110 DAV 1/9 open in branch 002                  -> listed unless manifests are per branch
//    111 sale 11/1 open, no load                     -> listed, 3 to pick
//    112 sale 11/2 cancelled sale item               -> not listed
//    113 sale 11/3 from a DAV item of type '3'       -> not listed
//    114 sale 11/4 without quantity                  -> not listed (and no division by zero)
//    115 sale 12/1 (CF, second issue) missing 1      -> listed in 'F', invoiced in the manifest note 11
//    116 DAV 2/1 of a DAV whose items are worth 0    -> listed, net value 0
inline const char *const kItensLogistica = R"SQL(
INSERT INTO tt_ivo (filvol, sequen, filped, tipped, numped, numite, flgest, contem, qtdfal, filrom, seqrom) VALUES
  ('001', '       101', '001', 'O', '00000001', 1, 'A', NULL, NULL, NULL, NULL),
  ('001', '       102', '001', 'O', '00000001', 2, 'P', 1, NULL, '001', '         1'),
  ('001', '       103', '001', 'O', '00000001', 3, 'A', NULL, NULL, NULL, NULL),
  ('001', '       104', '001', 'O', '00000001', 4, 'A', NULL, NULL, NULL, NULL),
  ('001', '       105', '001', 'O', '00000001', 5, 'A', NULL, NULL, NULL, NULL),
  ('001', '       106', '001', 'O', '00000001', 6, 'D', 1, NULL, NULL, NULL),
  ('001', '       107', '001', 'O', '00000001', 7, 'A', NULL, NULL, NULL, NULL),
  ('001', '       108', '001', 'O', '00000001', 7, 'P', 2, NULL, '001', '         2'),
  ('001', '       109', '001', 'O', '00000001', 8, 'A', NULL, NULL, '001', '         4'),
  ('002', '       110', '001', 'O', '00000001', 9, 'A', NULL, NULL, NULL, NULL),
  ('001', '       116', '001', 'O', '00000002', 1, 'A', NULL, NULL, NULL, NULL);
INSERT INTO tt_ivo (filvol, sequen, filive, seqive, numive, flgest, contem, qtdfal, filimp, seqimp, numimp) VALUES
  ('001', '       111', '001', '        11', 1, 'A', NULL, NULL, NULL, NULL, NULL),
  ('001', '       112', '001', '        11', 2, 'A', NULL, NULL, NULL, NULL, NULL),
  ('001', '       113', '001', '        11', 3, 'A', NULL, NULL, NULL, NULL, NULL),
  ('001', '       114', '001', '        11', 4, 'A', NULL, NULL, NULL, NULL, NULL),
  ('001', '       115', '001', '        12', 1, 'F', NULL, 1, '001', '        11', 2);
)SQL";
