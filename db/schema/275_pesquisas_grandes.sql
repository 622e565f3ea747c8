-- What the grade-item search reads when its conditions select a great many items, and the
-- scanner's and the lookups' codes as people type them.
--
-- The words of a grade item are read where they are kept (db/functions/136_nomes_grade.sql):
-- the per-item copy of them goes, and with it the work of rewriting it for every item of a
-- renamed colour, size or brand.
DROP TABLE IF EXISTS tt_gra_nomes;

-- The search walks the items in the order chosen until a page is full: by the product's name
-- and especificação (the division and subdivision sort within a product), and finds the items
-- of a colour, a size or a brand that holds a word.
CREATE INDEX IF NOT EXISTS ix_pro_desmat_espmat ON tt_pro (desmat, espmat);
CREATE INDEX IF NOT EXISTS ix_pro_marca ON tt_pro (filmar, codmar, itemar);
CREATE INDEX IF NOT EXISTS ix_gra_codcor ON tt_gra (codcor);
CREATE INDEX IF NOT EXISTS ix_gra_codtam ON tt_gra (codtam);
