-- Partners of every kind for the partner search: customers with sales, a name with an
-- apostrophe, a spouse and contacts, producers, suppliers, carriers, drivers, indicators,
-- providers of several roles, a deactivated partner, a prospect, phones in each source,
-- a vehicle and categories.
INSERT INTO td_ct1 (codtab, nomct1) VALUES (1, 'VAREJO'), (2, 'ATACADO') ON CONFLICT DO NOTHING;
INSERT INTO td_ct2 (codtab, nomct2) VALUES (1, 'CAPITAL'), (2, 'INTERIOR') ON CONFLICT DO NOTHING;
INSERT INTO td_ct3 (codtab, nomct3) VALUES (1, 'OURO'), (2, 'PRATA') ON CONFLICT DO NOTHING;

INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, nomtra, numdoc, signat, conjug, codext,
                    telcon, celcon, categ1, categ2, categ3, pp_flg, datnas) VALUES
  ('001', '   201', 'JOSE DA SILVA', 'SILVA', 'ZEZINHO', '111.222.333-44', 2, 'MARIA DA SILVA',
   'EXT-201', '1133334444', NULL, 1, 1, NULL, 'F', '1980-05-10'),
  ('001', '   202', 'JOANA D''AVILA', 'D''AVILA', 'JOANINHA', '222.333.444-55', 2, NULL,
   'EXT-202', NULL, '11988887777', 2, NULL, NULL, 'F', '1975-02-01'),
  ('001', '   203', 'JOSE DAMASCENO', 'DAMASCENO', NULL, '333.444.555-66', -3, NULL,
   NULL, NULL, NULL, 1, 2, 1, 'T', NULL),
  ('001', '   204', 'TRANSPORTES RAPIDO LTDA', 'RAPIDO', NULL, '12.345.678/0001-90', 2, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, 'F', NULL),
  ('001', '   205', 'CARLOS MOTORISTA', 'PEREIRA', 'CARLAO', '444.555.666-77', 2, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, 'F', NULL),
  ('001', '   206', 'ANA INDICADORA', 'SOUZA', NULL, '555.666.777-88', 2, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, 'F', NULL),
  ('001', '   207', 'SERVICOS TECNICOS PRESTA', 'PRESTA', NULL, '23.456.789/0001-01', 2, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, 'F', NULL),
  ('002', '   201', 'BRUNO CLIENTE DA FILIAL DOIS', 'COSTA', NULL, '666.777.888-99', 2, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, 'F', NULL)
ON CONFLICT DO NOTHING;

INSERT INTO tt_rel (filpar, codpar, tippar) VALUES
  ('001', '   204', 'T'), ('001', '   204', 'F'),
  ('001', '   205', 'O'),
  ('001', '   206', 'I'),
  ('001', '   207', 'X'), ('001', '   207', 'N'), ('001', '   207', 'F'),
  ('001', '   202', 'R')
ON CONFLICT DO NOTHING;

INSERT INTO tt_con (filcli, codcli, numcon, contat, telcon, celcon, numfax) VALUES
  ('001', '   204', 1, 'PAULO CONTATO', '1155556666', NULL, NULL)
ON CONFLICT DO NOTHING;
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere, numfon, numfax, numdoc) VALUES
  ('001', '   205', '001', 1, 'RUA DAS FLORES, 10', '1177778888', '1177779999', '444.555.666-77')
ON CONFLICT DO NOTHING;
INSERT INTO tt_spc (filcli, codcli, telcon, numcel, numtel) VALUES
  ('001', '   206', NULL, '11912341234', NULL)
ON CONFLICT DO NOTHING;
INSERT INTO tt_vei (filcli, codcli, placas) VALUES ('001', '   205', 'ABC1D23')
ON CONFLICT DO NOTHING;
INSERT INTO tt_ven (codfil, sequen, dathor, flgest, filcli, codcli) VALUES
  ('001', '     90001', '2026-03-15 10:00:00', 'Q', '001', '   201')
ON CONFLICT DO NOTHING;
