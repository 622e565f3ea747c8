-- The product code alone (without its branch), as the code lookups of the grade and order
-- screens compare it: one of the searches every typed code runs.
CREATE INDEX IF NOT EXISTS ix_pro_codmat ON tt_pro (codmat);
