-- What the purchase suggestion reads besides the stock and order tables: the monthly
-- statistics of a grade item (tr_sug), the supplier's delivery time and its spread
-- (tt_pxf.medent, dp_ent), and the ABC and XYZ classes of a grade item as letters.

-- Suggestion statistics of a grade item in a branch, one row per month ('YYYY/MM'):
-- flgest 'F' marks the months whose figures were closed; trasig is the tracking signal of the
-- month's forecast. No foreign key names the grade item: product duplication copies the rows
-- of every table whose foreign key refers to the grade item, and a copy starts without
-- statistics.
CREATE TABLE tr_sug (
  codfil  char(3)       NOT NULL,
  filmat  char(3)       NOT NULL,
  codmat  char(5)       NOT NULL,
  codcor  integer       NOT NULL,
  codtam  integer       NOT NULL,
  ano_mes varchar(7)    NOT NULL,
  flgest  char(1)       NOT NULL DEFAULT 'A',
  trasig  numeric(12,2),
  CONSTRAINT pk_rsug PRIMARY KEY (codfil, filmat, codmat, codcor, codtam, ano_mes),
  CONSTRAINT ck_rsug_flgest CHECK (flgest IN ('A', 'F'))
);

-- The supplier's delivery time of the grade item in days (medent) and its standard
-- deviation (dp_ent); both 0 when unknown.
ALTER TABLE tt_pxf ADD COLUMN medent numeric(9,2) NOT NULL DEFAULT 0;
ALTER TABLE tt_pxf ADD COLUMN dp_ent numeric(9,2) NOT NULL DEFAULT 0;

-- The ABC and XYZ classes of a grade item are letters: 1-3 become A-C and X-Z, any other
-- number none. The grade items' views are rebuilt as they stood, over the new columns.
DO $$
DECLARE
  v_ipr  text := pg_get_viewdef('tv_ipr'::regclass);
  v_fast text := pg_get_viewdef('tv_ipr_fast'::regclass);
BEGIN
  DROP VIEW tv_ipr_fast;
  DROP VIEW tv_ipr;
  ALTER TABLE tt_gra
    ALTER COLUMN graabc TYPE char(1)
      USING CASE graabc WHEN 1 THEN 'A' WHEN 2 THEN 'B' WHEN 3 THEN 'C' END,
    ALTER COLUMN graxyz TYPE char(1)
      USING CASE graxyz WHEN 1 THEN 'X' WHEN 2 THEN 'Y' WHEN 3 THEN 'Z' END;
  ALTER TABLE tt_gra
    ADD CONSTRAINT ck_gra_graabc CHECK (graabc IN ('A', 'B', 'C')),
    ADD CONSTRAINT ck_gra_graxyz CHECK (graxyz IN ('X', 'Y', 'Z'));
  EXECUTE 'CREATE VIEW tv_ipr AS ' || v_ipr;
  EXECUTE 'CREATE VIEW tv_ipr_fast AS ' || v_fast;
END $$;
