-- The data dictionary of the product tables: the names a user reads for products (PRO), grade
-- items (GRA), prices (PRE), sales and purchase references (EAN, REF) and NCM codes (NCM), so
-- the database-error form names the table and the column of a refused write in Portuguese
-- ("Em "Itens de Grade", tentou-se gravar um valor em "Referência" que já é utilizado."). A
-- description the store already has is left as it is.
INSERT INTO tt_arq (codtab, path, nomtab) VALUES
  ('PRO', 'TT_PRO', 'Produtos'),
  ('GRA', 'TT_GRA', 'Itens de Grade'),
  ('PRE', 'TT_PRE', 'Preços'),
  ('EAN', 'TT_EAN', 'Referências de Venda'),
  ('REF', 'TT_REF', 'Referências de Compra'),
  ('NCM', 'TT_NCM', 'NCM')
ON CONFLICT DO NOTHING;

INSERT INTO tt_lay (codtab, nomcpo, nomusu, expres, tipcpo, tamcpo, numdec, codgru, sequen) VALUES
  ('PRO', 'FILMAT', 'Filial', 'FILMAT', 'C', 3, NULL, 1, 1),
  ('PRO', 'CODMAT', 'Código', 'CODMAT', 'C', 5, NULL, 1, 2),
  ('PRO', 'DESMAT', 'Descrição', 'DESMAT', 'C', 60, NULL, 1, 3),
  ('PRO', 'ESPMAT', 'Especificação', 'ESPMAT', 'C', 60, NULL, 1, 4),
  ('PRO', 'DESECF', 'Descrição no ECF', 'DESECF', 'C', 40, NULL, 1, 5),
  ('PRO', 'REFBAS', 'Referência Básica', 'REFBAS', 'C', 20, NULL, 1, 6),
  ('PRO', 'SIGNAT', 'Situação', 'SIGNAT', 'N', 5, NULL, 1, 7),
  ('PRO', 'CODNCM', 'NCM', 'CODNCM', 'C', 8, NULL, 1, 8),
  ('GRA', 'FILMAT', 'Filial', 'FILMAT', 'C', 3, NULL, 1, 1),
  ('GRA', 'CODMAT', 'Código', 'CODMAT', 'C', 5, NULL, 1, 2),
  ('GRA', 'CODCOR', 'Divisão', 'CODCOR', 'N', 5, NULL, 1, 3),
  ('GRA', 'CODTAM', 'Sub-divisão', 'CODTAM', 'N', 5, NULL, 1, 4),
  ('GRA', 'SEQUEN', 'Número do Item', 'SEQUEN', 'N', 10, NULL, 1, 5),
  ('GRA', 'REFPRO', 'Referência', 'REFPRO', 'C', 20, NULL, 1, 6),
  ('GRA', 'SIGNAT', 'Situação', 'SIGNAT', 'N', 5, NULL, 1, 7),
  ('GRA', 'UNIDAD', 'Unidade de Venda', 'UNIDAD', 'C', 6, NULL, 1, 8),
  ('GRA', 'UNIFOR', 'Unidade de Compra', 'UNIFOR', 'C', 6, NULL, 1, 9),
  ('GRA', 'VALCON', 'Valor de Conversão', 'VALCON', 'F', 15, 4, 1, 10),
  ('GRA', 'CUSREP', 'Custo de Reposição', 'CUSREP', 'F', 15, 4, 1, 11),
  ('GRA', 'PRECOM', 'Preço de Compra', 'PRECOM', 'F', 15, 4, 1, 12),
  ('PRE', 'CODPRE', 'Tabela de Preço', 'CODPRE', 'N', 5, NULL, 1, 1),
  ('PRE', 'PRECOV', 'Preço de Venda', 'PRECOV', 'F', 15, 4, 1, 2),
  ('PRE', 'MARKUP', 'Markup', 'MARKUP', 'F', 9, 4, 1, 3),
  ('PRE', 'PERLUC', 'Lucro %', 'PERLUC', 'F', 9, 4, 1, 4),
  ('EAN', 'CODEAN', 'Código de Barras', 'CODEAN', 'C', 20, NULL, 1, 1),
  ('REF', 'REFFOR', 'Referência do Fornecedor', 'REFFOR', 'C', 30, NULL, 1, 1),
  ('NCM', 'CODNCM', 'Código NCM', 'CODNCM', 'C', 8, NULL, 1, 1),
  ('NCM', 'NOMNCM', 'Nome do NCM', 'NOMNCM', 'C', 254, NULL, 1, 2)
ON CONFLICT DO NOTHING;
