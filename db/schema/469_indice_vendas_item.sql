-- The sale lines of a grade item by branch and moment, with their sale, state and quantity: how
-- many sales sold an item in a period (NumeroVendas, on every row of the purchase suggestion) is
-- counted from this index alone, not from the wide lines. It takes the place of the index on
-- the item alone, whose searches it serves as well.
CREATE INDEX IF NOT EXISTS ix_ive_item_venda ON tt_ive (filmat, codmat, codcor, codtam, codfil, ven_dathor)
  INCLUDE (sequen, sitmov, qtdmov);
DROP INDEX IF EXISTS ix_ive_item;
