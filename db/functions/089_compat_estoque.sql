-- Oracle forms the stock and average-cost statements use: TO_CHAR of a text (the text
-- itself; TO_CHAR('S') is otherwise ambiguous among orafce's and PostgreSQL's forms).
CREATE OR REPLACE FUNCTION to_char(p_texto text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT p_texto $$;
