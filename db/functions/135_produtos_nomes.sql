-- produtos_nomes(ignora_grafia, palavras): the grade items whose words hold every word typed.
--
-- Contract
--   ignora_grafia  1: letter case and accents are ignored ("basica" finds "BÁSICA");
--                  any other value: each word must appear exactly as typed.
--   palavras       words separated by blanks; each must appear, in any order, inside the
--                  item's words (a word may be part of a longer one: "CAMIS" finds
--                  "CAMISETA"). Blank or NULL: no item.
--   The item's words are the product's description (DESMAT) and especificação (ESPMAT), the
--   brand (TT_MAR.DESMAR of the product's producer and brand item), and the names of the
--   division item and the subdivision item of the grade (short and long names of TT_DIV and
--   TT_SUB).
--   Returns one row per matching grade item: FILMAT, CODMAT, CODCOR, CODTAM. Deactivated
--   items and the configured auxiliary item are returned too; the callers filter them.
--   "%", "_" and quotes in the words are plain characters.

-- Folds a text for the spelling-blind comparison: accents removed, then upper case (the
-- folding is done in that order so that it does not depend on the database's collation).
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'unaccent') THEN
    EXECUTE $f$
      CREATE OR REPLACE FUNCTION produtos_nomes_dobra(texto text) RETURNS text
      LANGUAGE sql STABLE AS 'SELECT upper(public.unaccent(texto))'
    $f$;
  ELSE
    EXECUTE $f$
      CREATE OR REPLACE FUNCTION produtos_nomes_dobra(texto text) RETURNS text
      LANGUAGE sql IMMUTABLE AS $g$
        SELECT upper(translate(texto,
          'áàâãäåéèêëíìîïóòôõöúùûüçñýÿÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝ',
          'aaaaaaeeeeiiiiooooouuuucnyyAAAAAAEEEEIIIIOOOOOUUUUCNY'))
      $g$
    $f$;
  END IF;
END
$$;

CREATE OR REPLACE FUNCTION produtos_nomes(ignora_grafia integer, palavras text)
RETURNS TABLE (filmat char(3), codmat char(5), codcor integer, codtam integer)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
  dobra boolean := coalesce(ignora_grafia, 0) = 1;
  lista text[];
BEGIN
  lista := array_remove(regexp_split_to_array(btrim(coalesce(palavras, '')), '\s+'), '');
  IF lista IS NULL OR cardinality(lista) = 0 THEN
    RETURN;
  END IF;
  IF dobra THEN
    lista := ARRAY(SELECT produtos_nomes_dobra(p) FROM unnest(lista) p);
  END IF;
  RETURN QUERY
  SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam
    FROM tt_gra gra
    JOIN tt_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat
    LEFT JOIN tt_mar mar ON mar.filmar = pro.filmar AND mar.codmar = pro.codmar AND mar.itemar = pro.itemar
    LEFT JOIN tt_div div ON div.codite = gra.codcor
    LEFT JOIN tt_sub sub ON sub.codite = gra.codtam
   CROSS JOIN LATERAL (
         SELECT concat_ws(' ', pro.desmat, pro.espmat, mar.desmar,
                          div.nomite, div.nomext, sub.nomite, sub.nomext) AS bruto) t
   CROSS JOIN LATERAL (
         SELECT CASE WHEN dobra THEN produtos_nomes_dobra(t.bruto) ELSE t.bruto END AS texto) n
   WHERE NOT EXISTS (SELECT 1 FROM unnest(lista) p WHERE strpos(n.texto, p) = 0);
END
$$;
