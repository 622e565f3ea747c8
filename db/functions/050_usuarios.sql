-- Server functions of users and permissions, tablespaces and barcodes.

-- The tablespaces of data and indexes, named after the schema owner (the names the
-- program expects; PostgreSQL keeps everything in the default tablespace).
CREATE OR REPLACE FUNCTION localdado() RETURNS text
LANGUAGE sql STABLE AS $$ SELECT qualdono() || '_DATA' $$;

CREATE OR REPLACE FUNCTION localindice() RETURNS text
LANGUAGE sql STABLE AS $$ SELECT qualdono() || '_INDEX' $$;

-- The permission text of a user: 1000 characters, character N is 'S' when the user holds
-- permission N, 'N' when not. The schema owner's user holds every permission. NULL when
-- there is no such user.
CREATE OR REPLACE FUNCTION permissoesusuario(p_filusu text, p_codusu text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_apeusu text;
BEGIN
  SELECT apeusu INTO v_apeusu FROM tt_usu WHERE filusu = p_filusu AND codusu = p_codusu;
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  IF upper(v_apeusu) = upper(qualdono()) THEN
    RETURN repeat('S', 1000);
  END IF;
  RETURN (SELECT string_agg(CASE WHEN p.numper IS NULL THEN 'N' ELSE 'S' END, '' ORDER BY n.i)
            FROM generate_series(1, 1000) AS n(i)
            LEFT JOIN user_permission p
              ON p.filusu = p_filusu AND p.codusu = p_codusu AND p.numper = n.i);
END
$$;

-- GTIN check digit of a code without it: weights 3 and 1 alternate from the rightmost
-- digit; the digit is what takes the weighted sum to a multiple of ten. NULL when the code
-- is empty or holds anything but digits.
CREATE OR REPLACE FUNCTION digito_gtin(p_codigo text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_soma int := 0;
  v_peso int := 3;
  i int;
BEGIN
  IF p_codigo IS NULL OR p_codigo !~ '^[0-9]+$' THEN
    RETURN NULL;
  END IF;
  FOR i IN REVERSE length(p_codigo) .. 1 LOOP
    v_soma := v_soma + substr(p_codigo, i, 1)::int * v_peso;
    v_peso := 4 - v_peso;
  END LOOP;
  RETURN ((10 - v_soma % 10) % 10)::text;
END
$$;

-- EAN-13: the first 12 digits followed by their check digit (NULL unless 12 digits).
CREATE OR REPLACE FUNCTION ean(p_codigo text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN length(p_codigo) = 12 THEN p_codigo || digito_gtin(p_codigo) END
$$;

-- EAN-8: the first 7 digits followed by their check digit (NULL unless 7 digits).
CREATE OR REPLACE FUNCTION ean8(p_codigo text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN length(p_codigo) = 7 THEN p_codigo || digito_gtin(p_codigo) END
$$;
