-- The kinds of discount the store's buyers give an order's or an item's discount (the list of
-- the discount grids' "Descrição"): a commercial discount agreed with the supplier and a
-- discount for paying early. The jeans supplier's standing increase on its orders is of the
-- commercial kind, so an order of that supplier carries its line complete.
INSERT INTO td_des (codtab, tipdes) VALUES
  (11, 'DESCONTO COMERCIAL'),
  (12, 'DESCONTO FINANCEIRO')
ON CONFLICT DO NOTHING;
UPDATE tt_rel SET tipdes = 11
 WHERE filpar = '001' AND codpar = '   102' AND tippar = 'F' AND tipdes IS NULL;
