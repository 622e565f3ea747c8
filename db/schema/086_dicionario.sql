-- The columns of the tables and views, as Oracle's dictionary view lists them: names in the
-- case the catalogue stores them (lower case here) and the owner as the schema's name, so that
-- "TABLE_NAME = CapsLock(...) AND OWNER = QualDono()" finds the program's tables.
CREATE OR REPLACE VIEW all_tab_columns AS
SELECT CAST(c.table_schema AS text) AS owner,
       CAST(c.table_name AS text) AS table_name,
       CAST(c.column_name AS text) AS column_name,
       CAST(c.data_type AS text) AS data_type,
       CAST(c.character_maximum_length AS integer) AS data_length,
       CAST(c.numeric_precision AS integer) AS data_precision,
       CAST(c.numeric_scale AS integer) AS data_scale,
       CAST(CASE c.is_nullable WHEN 'YES' THEN 'Y' ELSE 'N' END AS char(1)) AS nullable,
       CAST(c.ordinal_position AS integer) AS column_id
  FROM information_schema.columns c
 WHERE c.table_schema NOT IN ('pg_catalog', 'information_schema');
