-- The dictionary view of the columns also tells, as Oracle's does, each column's default
-- (DATA_DEFAULT: the expression, "nextval(...)" for a column numbered by a sequence), whether
-- the database numbers it itself (IDENTITY_COLUMN 'YES') and whether it is computed from other
-- columns (VIRTUAL_COLUMN 'YES'). The copies of products and grade items leave such columns to
-- the database, so a store's own table with a serial key is copied with new keys.
CREATE OR REPLACE VIEW all_tab_columns AS
SELECT CAST(c.table_schema AS text) AS owner,
       CAST(c.table_name AS text) AS table_name,
       CAST(c.column_name AS text) AS column_name,
       CAST(c.data_type AS text) AS data_type,
       CAST(c.character_maximum_length AS integer) AS data_length,
       CAST(c.numeric_precision AS integer) AS data_precision,
       CAST(c.numeric_scale AS integer) AS data_scale,
       CAST(CASE c.is_nullable WHEN 'YES' THEN 'Y' ELSE 'N' END AS char(1)) AS nullable,
       CAST(c.ordinal_position AS integer) AS column_id,
       CAST(c.column_default AS text) AS data_default,
       CAST(CASE c.is_identity WHEN 'YES' THEN 'YES' ELSE 'NO' END AS varchar(3)) AS identity_column,
       CAST(CASE c.is_generated WHEN 'ALWAYS' THEN 'YES' ELSE 'NO' END AS varchar(3)) AS virtual_column
  FROM information_schema.columns c
 WHERE c.table_schema NOT IN ('pg_catalog', 'information_schema');
