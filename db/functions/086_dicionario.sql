-- Functions the readable listings of the data dictionary call.

-- The origin of a sale item as users know it: the item points back (numori, iteori) at an
-- item of an earlier sale (the returned sale of a return line, the sale a remittance
-- delivers). getorigem(codfil, numori, iteori) reads that sale in the item's branch
-- (tt_ven.codfil = codfil, tt_ven.sequen = numori) and returns
--   branch "-" ECF "/" series "-" number " Item " iteori        e.g. "001-002/1-123 Item 2"
-- each part without its surrounding blanks and a missing one as empty; " Item ..." only when
-- iteori is given. With the columns' widths the text stays within the 30 characters the
-- item grids show.
-- * numori null or blank: NULL (the item has no origin);
-- * no sale under that key: the key itself, branch "/" numori " Item " iteori, so the link
--   is still shown.
-- Reads only; nothing is written.
CREATE OR REPLACE FUNCTION getorigem(p_codfil text, p_numori text, p_iteori numeric)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_documento text;
  v_item text := CASE WHEN p_iteori IS NULL THEN '' ELSE ' Item ' || p_iteori::text END;
BEGIN
  IF p_numori IS NULL OR trim(p_numori) = '' THEN
    RETURN NULL;
  END IF;
  SELECT COALESCE(trim(ven.codfil), '') || '-' || COALESCE(trim(ven.numecf), '') || '/'
         || COALESCE(trim(ven.codser), '') || '-' || COALESCE(trim(ven.numnot), '')
    INTO v_documento
    FROM tt_ven ven
   WHERE ven.codfil = p_codfil::bpchar AND ven.sequen = p_numori::bpchar;
  IF NOT FOUND THEN
    v_documento := COALESCE(trim(p_codfil), '') || '/' || trim(p_numori);
  END IF;
  RETURN v_documento || v_item;
END $$;
