-- Classifications (one deactivated), similar grade items and lots with and without balance.
UPDATE tt_cfg SET nome_classificacao = 'Classificação Fiscal' WHERE nome_classificacao IS NULL;

INSERT INTO tt_cla (codfil, sequen, descla, codext, signat) VALUES
  ('001', '         1', 'Vestuário Masculino', 'VM-01', 0),
  ('001', '         2', 'Calçados Esportivos', 'CE-02', 0),
  ('002', '         3', 'Acessórios de Vestuário', 'AV-03', 0),
  ('001', '         4', 'Vestuário Antigo', 'VA-04', -1)
ON CONFLICT DO NOTHING;

-- CAM100-PT-P is similar to the white shirt in P and M; BON300 has none.
INSERT INTO tt_sim (codfil, filmat, codmat, codcor, codtam, filsim, codsim, corsim, tamsim) VALUES
  ('001', '001', '    1', 1, 11, '001', '    1', 2, 11),
  ('001', '001', '    1', 1, 11, '001', '    1', 2, 12);

-- Lots of CAM100-PT-P: L-A with balance in two sub-stocks (and an empty third row), L-Z with
-- a zero total, L-N with a negative total, L-X inactive.
INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot, tonali, tamanh,
                    datval, flgpon, lotati) VALUES
  ('001', '      9001', '001', '    1', 1, 11, '001', '   204', 'L-A', 'CLARO', 'P', '2027-06-30', 'T', 'T'),
  ('001', '      9002', '001', '    1', 1, 11, '001', '   204', 'L-Z', 'ESCURO', 'P', NULL, 'F', 'T'),
  ('001', '      9003', '001', '    1', 1, 11, '001', '   207', 'L-N', NULL, NULL, NULL, 'F', 'T'),
  ('001', '      9004', '001', '    1', 1, 11, '001', '   204', 'L-X', NULL, NULL, NULL, 'F', 'F')
ON CONFLICT DO NOTHING;

INSERT INTO tt_slt (codfil, codmul, fillot, seqlot, qtdest, reserv) VALUES
  ('001', 1, '001', '      9001', 5, 1),
  ('002', 2, '001', '      9001', 2.5, 0),
  ('001', 2, '001', '      9001', 0, 0),
  ('001', 1, '001', '      9002', 0, 0),
  ('001', 1, '001', '      9003', -2, 0),
  ('001', 1, '001', '      9004', 3, 0)
ON CONFLICT DO NOTHING;
