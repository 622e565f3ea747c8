-- The planner keeps no figures of an expression whose index is partial: a grade reference or a
-- base reference compared trimmed, or without its leading zeros, was estimated at the default
-- share of the table (5,000 of a million items), which made a one-row look-up cost as a scan
-- (a hash of the joined products, or the compilation of the statement at every execution).
-- The same expressions' figures kept as statistics of their own, gathered by ANALYZE.
CREATE STATISTICS IF NOT EXISTS st_gra_refpro_aparada ON (TRIM(refpro)) FROM tt_gra;
CREATE STATISTICS IF NOT EXISTS st_gra_refpro_sem_zeros ON (ltrim(refpro, '0')) FROM tt_gra;
CREATE STATISTICS IF NOT EXISTS st_pro_refbas_sem_zeros ON (ltrim(refbas, '0')) FROM tt_pro;

-- gathered at once on a store that already holds its items (an empty new database is left as
-- it was)
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM tt_gra) THEN
    ANALYZE tt_gra;
  END IF;
  IF EXISTS (SELECT 1 FROM tt_pro) THEN
    ANALYZE tt_pro;
  END IF;
END $$;
