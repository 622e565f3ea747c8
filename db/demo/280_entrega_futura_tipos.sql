-- The delivery kinds a DAV item takes (the future-delivery screen offers "0", "2", "3", "5" and
-- "7" when an item moves to another kind), named as the DAV item's domain texts name them, and
-- the sub-stock each kind's goods are reserved in: the main stock, in both branches.
INSERT INTO td_ent (tipent, desent) VALUES
  ('0', 'CLIENTE LEVA'),
  ('1', 'ENTREGA DIRETA'),
  ('2', 'LOJA ENTREGA'),
  ('3', 'RETIRA NO DEPÓSITO'),
  ('4', 'EM OUTRA LOJA'),
  ('5', 'ENTREGA FUTURA'),
  ('6', 'NÃO ENTREGA (APENAS ORÇAMENTO)'),
  ('7', 'VENDA SOB ENCOMENDA')
ON CONFLICT (tipent) DO NOTHING;
UPDATE td_fil SET mul_tipent0 = 0, mul_tipent1 = 0, mul_tipent2 = 0, mul_tipent3 = 0, mul_tipent4 = 0, mul_tipent5 = 0,
                  mul_tipent7 = 0
 WHERE codfil IN ('001', '002');
