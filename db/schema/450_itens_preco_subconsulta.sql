-- The grade items' view reads an item's retail price in a subquery of its column rather than in
-- a lateral join: the same price of the same look-up by the item's key, now made only when a
-- statement reads the column. A lateral join with LIMIT cannot be left out, so a statement
-- that filters the items on a joined table (the purchase suggestion of one supplier) made the
-- look-up for every grade item of the store before its filter; the column is not read there.
-- The view is rebuilt from its own text, as it stands, with the same columns.
DO $$
DECLARE
  v_ipr     text := pg_get_viewdef('tv_ipr'::regclass);
  v_lateral text;
  v_preco   text;
BEGIN
  v_lateral := substring(v_ipr FROM '\s*LEFT JOIN LATERAL \( SELECT pre\.precov.*?\) var ON \(true\)\)');
  IF v_lateral IS NULL OR position('var.precov,' IN v_ipr) = 0 THEN
    RAISE EXCEPTION 'tv_ipr: the retail price is not the lateral look-up this file rewrites';
  END IF;
  v_preco := substring(v_lateral FROM 'LEFT JOIN LATERAL (\(.*\)) var ON \(true\)\)$');
  v_ipr := replace(v_ipr, v_lateral, '');
  -- the joins are nested one parenthesis a join: the one of the lateral join goes too
  v_ipr := regexp_replace(v_ipr, '(\n\s*FROM )\(', '\1');
  v_ipr := replace(v_ipr, 'var.precov,', v_preco || ' AS precov,');
  EXECUTE 'CREATE OR REPLACE VIEW tv_ipr AS ' || v_ipr;
END $$;
