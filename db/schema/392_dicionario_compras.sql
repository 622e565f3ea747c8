-- The data dictionary of the purchase tables and of the product's purchase and tax tabs: the
-- names a user reads for orders (PED), their items (IPE), instalments (CPE) and item discounts
-- (DXI), receipts (RCP, IRC), the purchase suggestion's statistics (TR_SUG, code SUG), the sales
-- suggestions (TR_CXG, code CXG) and the product's suppliers, their discounts and taxes, state
-- and municipal taxes, kit, nutrition, production indexes and similar items; so the
-- database-error form names the table of a refused write in Portuguese ("Em "Parcelas do Pedido
-- de Compra", ..."), never by its code. A description the store already has is left as it is.
INSERT INTO tt_arq (codtab, path, nomtab) VALUES
  ('PED', 'TT_PED', 'Pedidos de Compra'),
  ('IPE', 'TT_IPE', 'Itens do Pedido de Compra'),
  ('CPE', 'TT_CPE', 'Parcelas do Pedido de Compra'),
  ('DXI', 'TT_DXI', 'Descontos dos Itens do Pedido'),
  ('RCP', 'TT_RCP', 'Recebimentos de Mercadorias'),
  ('IRC', 'TT_IRC', 'Itens do Recebimento'),
  ('SUG', 'TR_SUG', 'Estatísticas da Sugestão de Compra'),
  ('CXG', 'TR_CXG', 'Sugestões de Venda'),
  ('PXF', 'TT_PXF', 'Fornecedores do Produto'),
  ('DXG', 'TT_DXG', 'Descontos do Fornecedor do Produto'),
  ('IFO', 'TT_IFO', 'Impostos do Fornecedor'),
  ('IFC', 'TT_IFC', 'Impostos Calculados do Fornecedor'),
  ('IUF', 'TT_IUF', 'Impostos Estaduais'),
  ('IMU', 'TT_IMU', 'Impostos Municipais'),
  ('KIT', 'TT_KIT', 'Itens do Kit'),
  ('NUT', 'TT_NUT', 'Informação Nutricional'),
  ('ITP', 'TT_ITP', 'Índices de Produção'),
  ('SIM', 'TT_SIM', 'Itens Similares')
ON CONFLICT DO NOTHING;
