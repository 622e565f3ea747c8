-- Helpers of the product label searches, written the way the program's Oracle-dialect SQL
-- calls them.

-- ISNULL(text): 'T' when the text is null or empty (''), otherwise 'F'. A text of blanks is
-- not empty, nor is a char(n) value of blanks (a blank-padded code), which the second form
-- keeps from losing its blanks on the way to text. One argument only: the two-argument
-- "replace null" form is NVL.
CREATE OR REPLACE FUNCTION isnull(p_texto text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN p_texto IS NULL OR p_texto = '' THEN 'T' ELSE 'F' END
$$;

CREATE OR REPLACE FUNCTION isnull(p_texto bpchar) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN p_texto IS NULL OR octet_length(p_texto) = 0 THEN 'T' ELSE 'F' END
$$;

-- GETMIN(a, b): the smaller of two numbers; when one of them is null, the other one; null
-- only when both are null (PostgreSQL's LEAST skips nulls, unlike Oracle's).
CREATE OR REPLACE FUNCTION getmin(p_a numeric, p_b numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT LEAST(p_a, p_b)
$$;

-- AGREGATXT(text), an aggregate: the group's texts joined by a line break (CR LF), in the
-- order the rows arrive (AGREGATXT(x ORDER BY y) fixes it). Null texts are skipped; a group
-- without any text gives null.
CREATE OR REPLACE FUNCTION agregatxt_junta(p_acumulado text, p_texto text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN p_texto IS NULL THEN p_acumulado
              WHEN p_acumulado IS NULL THEN p_texto
              ELSE p_acumulado || E'\r\n' || p_texto END
$$;

CREATE OR REPLACE AGGREGATE agregatxt(text) (
  SFUNC = agregatxt_junta,
  STYPE = text
);
