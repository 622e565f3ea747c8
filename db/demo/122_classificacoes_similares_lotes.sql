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
-- a zero total, L-N with a negative total, L-X inactive (a DAV of db/demo/140 reserves one of L-A).
INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot, tonali, tamanh,
                    datval, flgpon, lotati) VALUES
  ('001', '      9001', '001', '    1', 1, 11, '001', '   204', 'L-A', 'CLARO', 'P', '2027-06-30', 'T', 'T'),
  ('001', '      9002', '001', '    1', 1, 11, '001', '   204', 'L-Z', 'ESCURO', 'P', NULL, 'F', 'T'),
  ('001', '      9003', '001', '    1', 1, 11, '001', '   207', 'L-N', NULL, NULL, NULL, 'F', 'T'),
  ('001', '      9004', '001', '    1', 1, 11, '001', '   204', 'L-X', NULL, NULL, NULL, 'F', 'F')
ON CONFLICT DO NOTHING;

-- Their balances are what their entries made (the database keeps tt_slt and the lots' totals from
-- them): L-A 5 into the head office's showroom and 2.5 into Campinas' damaged goods, one in and out
-- of the head office's damaged goods (the empty row); L-Z one in and out; L-N 2 out; L-X 3 in.
INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan, docume,
                    sitmov, tipmov, fillot, seqlot)
SELECT v.codfil, '001', '    1', 1, 11, v.codmul,
       date_trunc('day', localtimestamp(0)) - v.dias * interval '1 day' + interval '10 hours', v.qtd, v.qtd * 18.50,
       CASE WHEN v.qtd > 0 THEN 1 ELSE 4 END, v.docume, 'N', 'A', '001', v.seqlot
  FROM (VALUES ('001', 1, 20, 5, 'NF 8101', '      9001'), ('002', 2, 19, 2.5, 'NF 8102', '      9001'),
               ('001', 2, 18, 1, 'NF 8103', '      9001'), ('001', 2, 17, -1, 'BAIXA 8103', '      9001'),
               ('001', 1, 16, 1, 'NF 8104', '      9002'), ('001', 1, 15, -1, 'BAIXA 8104', '      9002'),
               ('001', 1, 14, -2, 'SAIDA 8105', '      9003'), ('001', 1, 13, 3, 'NF 8106', '      9004'))
       AS v(codfil, codmul, dias, qtd, docume, seqlot);
