-- The data dictionary of the delivery tables: the names a user reads for the delivery items
-- (IVO), the loads and load manifests (ROM) and their note lines (IRO), so the database-error
-- form names the table and the column of a refused write in Portuguese. A description the
-- store already has is left as it is.
INSERT INTO tt_arq (codtab, path, nomtab) VALUES
  ('IVO', 'TT_IVO', 'Itens de Entrega'),
  ('ROM', 'TT_ROM', 'Romaneios e Cargas'),
  ('IRO', 'TT_IRO', 'Notas do Romaneio')
ON CONFLICT DO NOTHING;

INSERT INTO tt_lay (codtab, nomcpo, nomusu, expres, tipcpo, tamcpo, numdec, codgru, sequen) VALUES
  ('IVO', 'FILVOL', 'Filial', 'FILVOL', 'C', 3, NULL, 1, 1),
  ('IVO', 'SEQUEN', 'Código', 'SEQUEN', 'C', 10, NULL, 1, 2),
  ('IVO', 'FILPED', 'Filial do Orçamento', 'FILPED', 'C', 3, NULL, 1, 3),
  ('IVO', 'TIPPED', 'Tipo do Orçamento', 'TIPPED', 'C', 1, NULL, 1, 4),
  ('IVO', 'NUMPED', 'Número do Orçamento', 'NUMPED', 'C', 8, NULL, 1, 5),
  ('IVO', 'NUMITE', 'Item do Orçamento', 'NUMITE', 'N', 5, NULL, 1, 6),
  ('IVO', 'FILIVE', 'Filial da Venda', 'FILIVE', 'C', 3, NULL, 1, 7),
  ('IVO', 'SEQIVE', 'Venda', 'SEQIVE', 'C', 10, NULL, 1, 8),
  ('IVO', 'NUMIVE', 'Item da Venda', 'NUMIVE', 'N', 5, NULL, 1, 9),
  ('IVO', 'CONTEM', 'Quantidade Separada', 'CONTEM', 'F', 12, 4, 1, 10),
  ('IVO', 'CONFERIDO', 'Quantidade Conferida', 'CONFERIDO', 'F', 12, 4, 1, 11),
  ('IVO', 'QTDFAL', 'Quantidade em Falta', 'QTDFAL', 'F', 12, 4, 1, 12),
  ('IVO', 'FLGEST', 'Situação', 'FLGEST', 'C', 1, NULL, 1, 13),
  ('IVO', 'FILROM', 'Filial da Carga', 'FILROM', 'C', 3, NULL, 1, 14),
  ('IVO', 'SEQROM', 'Carga', 'SEQROM', 'C', 10, NULL, 1, 15),
  ('IVO', 'TEMROM', 'Tem Carga', 'TEMROM', 'C', 1, NULL, 1, 16),
  ('IVO', 'ORIGEM', 'Origem', 'ORIGEM', 'C', 1, NULL, 1, 17),
  ('ROM', 'CODFIL', 'Filial', 'CODFIL', 'C', 3, NULL, 1, 1),
  ('ROM', 'SEQUEN', 'Código', 'SEQUEN', 'C', 10, NULL, 1, 2),
  ('ROM', 'PLACAS', 'Placa do Veículo', 'PLACAS', 'C', 7, NULL, 1, 3),
  ('ROM', 'VLRFRE', 'Valor do Frete', 'VLRFRE', 'F', 14, 2, 1, 4),
  ('ROM', 'FLGEST', 'Situação', 'FLGEST', 'C', 1, NULL, 1, 5),
  ('IRO', 'CODFIL', 'Filial do Romaneio', 'CODFIL', 'C', 3, NULL, 1, 1),
  ('IRO', 'SEQUEN', 'Romaneio', 'SEQUEN', 'C', 10, NULL, 1, 2),
  ('IRO', 'FILVEN', 'Filial da Venda', 'FILVEN', 'C', 3, NULL, 1, 3),
  ('IRO', 'SEQVEN', 'Venda', 'SEQVEN', 'C', 10, NULL, 1, 4),
  ('IRO', 'SEQCAN', 'Cancelamento', 'SEQCAN', 'C', 10, NULL, 1, 5),
  ('IRO', 'FLGEST', 'Situação', 'FLGEST', 'C', 1, NULL, 1, 6),
  ('IRO', 'ENTREG', 'Entregue', 'ENTREG', 'C', 1, NULL, 1, 7)
ON CONFLICT DO NOTHING;
