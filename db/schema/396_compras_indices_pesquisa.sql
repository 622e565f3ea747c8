-- Look-ups of purchasing that went through whole tables.

-- The order search by the supplier's own order number.
CREATE INDEX IF NOT EXISTS ix_ped_pedfor ON tt_ped (pedfor) WHERE pedfor IS NOT NULL;

-- The receipt's check of a new reference compares the trimmed grade reference and the trimmed
-- barcode with the trimmed text typed: each by its own index.
CREATE INDEX IF NOT EXISTS ix_gra_refpro_aparada ON tt_gra ((TRIM(refpro))) WHERE refpro IS NOT NULL;
CREATE INDEX IF NOT EXISTS ix_ean_codean_aparado ON tt_ean ((TRIM(codean)));

-- the planner's figures of the new expressions, on a store that already holds its items (an
-- empty new database is left as it was)
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM tt_gra) THEN
    ANALYZE tt_gra;
  END IF;
  IF EXISTS (SELECT 1 FROM tt_ean) THEN
    ANALYZE tt_ean;
  END IF;
END $$;
