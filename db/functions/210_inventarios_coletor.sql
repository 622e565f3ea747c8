-- What the database does for the inventories and the data-collector import: the creation time
-- of an inventory, and the grade reference a collector's code stands for (REFERENCIA and the
-- staging rows' refgra).

-- An inventory inserted without datcri gets the server's time of the insert.
CREATE OR REPLACE FUNCTION inv_datcri() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.datcri := COALESCE(NEW.datcri, agora());
  RETURN NEW;
END $$;
CREATE OR REPLACE TRIGGER tg_inv_datcri BEFORE INSERT ON tt_inv
  FOR EACH ROW EXECUTE FUNCTION inv_datcri();

-- A code of 8 or 13 digits (an EAN-8 or EAN-13 barcode) is compared as it stands: its leading
-- zeros are part of it. Any other code is compared without its leading zeros.
CREATE OR REPLACE FUNCTION codigo_sem_zeros(p_codigo text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN p_codigo ~ '^([0-9]{8}|[0-9]{13})$' THEN p_codigo ELSE ltrim(p_codigo, '0') END
$$;

-- referencia_grade(code) -> the grade reference (tt_gra.refpro) a code read by a collector
-- stands for, NULL when it stands for none.
-- Contract: the code is trimmed; an empty or NULL code stands for nothing. The code is looked
-- for, in this order, as
--   1. a grade reference,
--   2. a barcode (tt_ean.codean) of a grade item,
--   3. the base reference (tt_pro.refbas) of a product with exactly one grade item,
-- first as it stands, then, unless it is 8 or 13 digits long, with the leading zeros of both
-- sides left out (000123 finds 123 and 0123; 0000000000123 finds nothing but itself). The
-- first of these six looks that finds anything decides: one grade item found gives its
-- reference; several different ones (a barcode shared by two items, say) give NULL, as no
-- count can be told apart between them. Grade items without a reference are never found.
CREATE OR REPLACE FUNCTION referencia_grade(p_codigo text) RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_cod   text := btrim(p_codigo);
  v_sem   text;   -- the code without its leading zeros
  v_refs  varchar[];
  v_passo integer;
BEGIN
  IF v_cod IS NULL OR v_cod = '' THEN
    RETURN NULL;
  END IF;
  v_sem := codigo_sem_zeros(v_cod);
  FOR v_passo IN 1..6 LOOP
    IF v_passo > 3 AND (v_cod ~ '^([0-9]{8}|[0-9]{13})$' OR v_sem = '') THEN
      EXIT;
    END IF;
    IF v_passo = 1 THEN
      SELECT array_agg(gra.refpro) INTO v_refs FROM tt_gra gra WHERE gra.refpro = v_cod;
    ELSIF v_passo = 2 THEN
      SELECT array_agg(DISTINCT gra.refpro) INTO v_refs
        FROM tt_ean ean
        JOIN tt_gra gra ON gra.filmat = ean.filmat AND gra.codmat = ean.codmat
                       AND gra.codcor = ean.codcor AND gra.codtam = ean.codtam
       WHERE ean.codean = v_cod AND gra.refpro IS NOT NULL;
    ELSIF v_passo = 3 THEN
      SELECT array_agg(DISTINCT gra.refpro) INTO v_refs
        FROM tt_pro pro
        JOIN tt_gra gra ON gra.filmat = pro.filmat AND gra.codmat = pro.codmat
       WHERE pro.refbas = v_cod AND gra.refpro IS NOT NULL
         AND NOT EXISTS (SELECT 1 FROM tt_gra outro
                          WHERE outro.filmat = gra.filmat AND outro.codmat = gra.codmat
                            AND (outro.codcor, outro.codtam) <> (gra.codcor, gra.codtam));
    ELSIF v_passo = 4 THEN
      SELECT array_agg(DISTINCT gra.refpro) INTO v_refs
        FROM tt_gra gra WHERE ltrim(gra.refpro, '0') = v_sem AND gra.refpro IS NOT NULL;
    ELSIF v_passo = 5 THEN
      SELECT array_agg(DISTINCT gra.refpro) INTO v_refs
        FROM tt_ean ean
        JOIN tt_gra gra ON gra.filmat = ean.filmat AND gra.codmat = ean.codmat
                       AND gra.codcor = ean.codcor AND gra.codtam = ean.codtam
       WHERE ltrim(ean.codean, '0') = v_sem AND gra.refpro IS NOT NULL;
    ELSE
      SELECT array_agg(DISTINCT gra.refpro) INTO v_refs
        FROM tt_pro pro
        JOIN tt_gra gra ON gra.filmat = pro.filmat AND gra.codmat = pro.codmat
       WHERE ltrim(pro.refbas, '0') = v_sem AND pro.refbas IS NOT NULL AND gra.refpro IS NOT NULL
         AND NOT EXISTS (SELECT 1 FROM tt_gra outro
                          WHERE outro.filmat = gra.filmat AND outro.codmat = gra.codmat
                            AND (outro.codcor, outro.codtam) <> (gra.codcor, gra.codtam));
    END IF;
    IF cardinality(v_refs) = 1 THEN
      RETURN v_refs[1];
    ELSIF cardinality(v_refs) > 1 THEN
      RETURN NULL;
    END IF;
  END LOOP;
  RETURN NULL;
END $$;

-- REFERENCIA(code) -> text: the reference a collector's code is staged under when the layout
-- normalises codes (the caller has already taken a leading "00000" off).
-- Contract: the grade reference the code stands for (referencia_grade); for a code that stands
-- for none, the code trimmed and, unless it is 8 or 13 digits long, without its leading zeros
-- (a code of zeros only stays as it is). NULL gives NULL and a blank code the empty text.
CREATE OR REPLACE FUNCTION referencia(p_codigo text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_cod text := btrim(p_codigo);
BEGIN
  IF v_cod IS NULL OR v_cod = '' THEN
    RETURN v_cod;
  END IF;
  RETURN COALESCE(referencia_grade(v_cod), NULLIF(codigo_sem_zeros(v_cod), ''), v_cod);
END $$;

-- A staged collector reading gets the grade reference its code stands for (NULL: unknown),
-- whatever the insert gives.
CREATE OR REPLACE FUNCTION wiin_refgra() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.refgra := referencia_grade(NEW.refpro);
  RETURN NEW;
END $$;
CREATE OR REPLACE TRIGGER tg_wiin_refgra BEFORE INSERT OR UPDATE OF refpro, refgra ON tw_iin
  FOR EACH ROW EXECUTE FUNCTION wiin_refgra();
