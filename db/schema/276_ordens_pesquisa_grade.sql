-- The grade-item search's sort choices as indexes, so a page of a search read in pages starts
-- where the last page ended instead of sorting every match again. A nullable column sorts as
-- "(x IS NULL), COALESCE(x, '')", its own order with the nulls last: the search compares the
-- last row read with the next rows by those values, and these indexes hold them in that order.
--   product name and especificação (sort choices 0 and 2), then the grade within a product;
CREATE INDEX IF NOT EXISTS ix_pro_ordem_nome
  ON tt_pro ((desmat IS NULL), COALESCE(desmat, ''), (espmat IS NULL), COALESCE(espmat, ''));
--   basic reference (choices 1 and 3);
CREATE INDEX IF NOT EXISTS ix_pro_ordem_basica ON tt_pro ((refbas IS NULL), COALESCE(refbas, ''));
--   grade reference, then the item's key (choice 4): the whole order.
CREATE INDEX IF NOT EXISTS ix_gra_ordem_referencia
  ON tt_gra ((refpro IS NULL), COALESCE(refpro, ''), filmat, codmat, codcor, codtam);
