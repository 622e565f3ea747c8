-- The lists the product registration asks for, as the demo store keeps them: a store fills
-- them once, before its clerks register products, and the product page offers them in its
-- combos (the classes 2 to 4 and the season, the tax rates of IPI, IRRF and ICMS, the
-- product's purpose, the picture groups, and the fiscal codes of the product's own lists:
-- the IPI, PIS and COFINS situations of an exit, the origin, the ABC and XYZ classes and the
-- stock control at the checkout).
-- The store numbers its classes, seasons and picture groups by tens; the tax rates and the
-- purposes by their usual codes.

INSERT INTO td_cl2 (codtab, class2, cl2ati) VALUES
  (10, 'ADULTO', 'T'), (20, 'INFANTIL', 'T'), (30, 'JUVENIL', 'T');
INSERT INTO td_cl3 (codtab, class3, cl3ati) VALUES
  (10, 'BÁSICO', 'T'), (20, 'MODA', 'T'), (30, 'ESPORTE', 'T');
INSERT INTO td_cl4 (codtab, class4, cl4ati) VALUES
  (10, 'ALGODÃO', 'T'), (20, 'SINTÉTICO', 'T'), (30, 'JEANS', 'T');
INSERT INTO td_saz (codtab, dessaz, sazati) VALUES
  (10, 'ANO TODO', 'T'), (20, 'PRIMAVERA-VERÃO', 'T'), (30, 'OUTONO-INVERNO', 'T');
INSERT INTO td_img (codtab, desimg, imgati, nomimg) VALUES
  (10, 'VESTUÁRIO', 'T', NULL), (20, 'ACESSÓRIOS', 'T', NULL);

-- the rates, as the lists show them (a decimal comma)
INSERT INTO td_ipi (codtab, resipi, ipiati) VALUES ('0', '0,00', 'T'), ('5', '5,00', 'T');
INSERT INTO td_irr (codtab, resirr, irrati) VALUES ('0', '0,00', 'T'), ('2', '1,50', 'T');
INSERT INTO td_icm (codtab, resicm, icmati) VALUES
  (1, '0,00', 'T'), (2, '4,00', 'T'), (3, '7,00', 'T'), (4, '12,00', 'T'), (5, '18,00', 'T'), (6, '25,00', 'T');

-- the product's purpose, as the fiscal files code it
INSERT INTO td_fps (codfps, desfps) VALUES
  (0, 'MERCADORIA PARA REVENDA'), (1, 'MATÉRIA-PRIMA'), (2, 'EMBALAGEM'), (3, 'PRODUTO EM PROCESSO'),
  (4, 'PRODUTO ACABADO'), (5, 'SUBPRODUTO'), (6, 'PRODUTO INTERMEDIÁRIO'), (7, 'MATERIAL DE USO E CONSUMO'),
  (8, 'ATIVO IMOBILIZADO'), (9, 'SERVIÇOS'), (10, 'OUTROS INSUMOS'), (99, 'OUTRAS');

-- the product's own lists (TT_DOM, file PRO): the IPI situation is shown by its description
-- alone, so the description carries the code; the PIS and COFINS lists show code and text
INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, codint, codstr, desdom) VALUES
  (917001, 'PRO', 'SITIPI', NULL, NULL, '50', '50 - Saída Tributada'),
  (917002, 'PRO', 'SITIPI', NULL, NULL, '51', '51 - Saída Tributável com Alíquota Zero'),
  (917003, 'PRO', 'SITIPI', NULL, NULL, '52', '52 - Saída Isenta'),
  (917004, 'PRO', 'SITIPI', NULL, NULL, '53', '53 - Saída Não Tributada'),
  (917005, 'PRO', 'SITIPI', NULL, NULL, '54', '54 - Saída Imune'),
  (917006, 'PRO', 'SITIPI', NULL, NULL, '55', '55 - Saída com Suspensão'),
  (917007, 'PRO', 'SITIPI', NULL, NULL, '99', '99 - Outras Saídas'),
  (917011, 'PRO', 'SITPIS', NULL, NULL, '01', 'Operação Tributável com Alíquota Básica'),
  (917012, 'PRO', 'SITPIS', NULL, NULL, '02', 'Operação Tributável com Alíquota Diferenciada'),
  (917013, 'PRO', 'SITPIS', NULL, NULL, '03', 'Ope. Trib. Alíq Und Med.Pro'),
  (917014, 'PRO', 'SITPIS', NULL, NULL, '04', 'Operação Tributável Monofásica - Revenda a Alíquota Zero'),
  (917015, 'PRO', 'SITPIS', NULL, NULL, '05', 'Operação Tributável por Substituição Tributária'),
  (917016, 'PRO', 'SITPIS', NULL, NULL, '06', 'Operação Tributável a Alíquota Zero'),
  (917017, 'PRO', 'SITPIS', NULL, NULL, '07', 'Operação Isenta da Contribuição'),
  (917018, 'PRO', 'SITPIS', NULL, NULL, '08', 'Operação sem Incidência da Contribuição'),
  (917019, 'PRO', 'SITPIS', NULL, NULL, '09', 'Operação com Suspensão da Contribuição'),
  (917020, 'PRO', 'SITPIS', NULL, NULL, '49', 'Outras Operações de Saída'),
  (917021, 'PRO', 'SITPIS', NULL, NULL, '99', 'Outras Operações'),
  (917031, 'PRO', 'SITCOF', NULL, NULL, '01', 'Operação Tributável com Alíquota Básica'),
  (917032, 'PRO', 'SITCOF', NULL, NULL, '02', 'Operação Tributável com Alíquota Diferenciada'),
  (917033, 'PRO', 'SITCOF', NULL, NULL, '03', 'Ope. Trib. Alíq Und Med.Pro'),
  (917034, 'PRO', 'SITCOF', NULL, NULL, '04', 'Operação Tributável Monofásica - Revenda a Alíquota Zero'),
  (917035, 'PRO', 'SITCOF', NULL, NULL, '05', 'Operação Tributável por Substituição Tributária'),
  (917036, 'PRO', 'SITCOF', NULL, NULL, '06', 'Operação Tributável a Alíquota Zero'),
  (917037, 'PRO', 'SITCOF', NULL, NULL, '07', 'Operação Isenta da Contribuição'),
  (917038, 'PRO', 'SITCOF', NULL, NULL, '08', 'Operação sem Incidência da Contribuição'),
  (917039, 'PRO', 'SITCOF', NULL, NULL, '09', 'Operação com Suspensão da Contribuição'),
  (917040, 'PRO', 'SITCOF', NULL, NULL, '49', 'Outras Operações de Saída'),
  (917041, 'PRO', 'SITCOF', NULL, NULL, '99', 'Outras Operações'),
  (917051, 'PRO', 'ORIPRO', '0', NULL, NULL, '0 - Nacional'),
  (917052, 'PRO', 'ORIPRO', '1', NULL, NULL, '1 - Estrangeira - Importação direta'),
  (917053, 'PRO', 'ORIPRO', '2', NULL, NULL, '2 - Estrangeira - Adquirida no mercado interno'),
  (917061, 'PRO', 'CLSABC', NULL, 1, NULL, 'A'),
  (917062, 'PRO', 'CLSABC', NULL, 2, NULL, 'B'),
  (917063, 'PRO', 'CLSABC', NULL, 3, NULL, 'C'),
  (917071, 'PRO', 'CLSXYZ', NULL, 1, NULL, 'X'),
  (917072, 'PRO', 'CLSXYZ', NULL, 2, NULL, 'Y'),
  (917073, 'PRO', 'CLSXYZ', NULL, 3, NULL, 'Z'),
  (917081, 'PRO', 'ESTCHE', NULL, 0, NULL, 'NÃO CONTROLA'),
  (917082, 'PRO', 'ESTCHE', NULL, 1, NULL, 'CONTROLA');
