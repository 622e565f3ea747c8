-- Oracle-style helpers the program's SQL relies on. The program writes its SQL in the
-- Oracle dialect; orafce gives DUAL, NVL, DECODE, TO_DATE with time and the like, and
-- these functions give the rest of the names the program calls.

-- "Now" on the server, to the second, as Oracle's SYSDATE: the wall clock, not the start of
-- the transaction.
CREATE OR REPLACE FUNCTION agora() RETURNS timestamp
LANGUAGE sql VOLATILE AS $$ SELECT date_trunc('second', clock_timestamp())::timestamp $$;

-- A timestamp moved by a number of days (fractions allowed, negative goes back).
CREATE OR REPLACE FUNCTION add_day(p_data timestamp, p_dias numeric) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT p_data + (p_dias * interval '1 day') $$;

-- An identifier in the case the catalogue stores it: lower case here (upper on Oracle).
CREATE OR REPLACE FUNCTION capslock(p_nome text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT lower(p_nome) $$;

-- The schema owner: the name of the schema that holds the program's objects (this function
-- lives in it).
CREATE OR REPLACE FUNCTION qualdono() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT n.nspname::text
    FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
   WHERE p.proname = 'qualdono'
   ORDER BY n.nspname = current_schema() DESC
   LIMIT 1
$$;

-- Position (1-based) of an element in an array, as the key positions of pg_constraint.conkey;
-- NULL when absent.
CREATE OR REPLACE FUNCTION array_find(p_lista int2[], p_valor int2) RETURNS int
LANGUAGE sql IMMUTABLE AS $$ SELECT array_position(p_lista, p_valor) $$;

-- One-argument TO_CHAR of a text (Oracle returns the text itself); orafce gives the numeric
-- and date forms.
CREATE OR REPLACE FUNCTION to_char(p_texto text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT p_texto $$;
