-- The catalogue's column list in the shape the program reads on both dialects: names in the
-- catalogue's case, numeric precision and scale of the current user's tables.
CREATE OR REPLACE VIEW user_tab_columns AS
SELECT c.table_name::varchar            AS table_name,
       c.column_name::varchar           AS column_name,
       c.data_type::varchar             AS data_type,
       c.numeric_precision::integer     AS data_precision,
       c.numeric_scale::integer         AS data_scale,
       c.ordinal_position::integer      AS column_id
  FROM information_schema.columns c
 WHERE c.table_schema = current_schema();
