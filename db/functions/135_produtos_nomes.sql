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
--   "%", "_", "\" and quotes in the words are plain characters.
--
-- How: the item's words are kept, as written and folded, in TT_GRA_NOMES (one row per grade
-- item, kept current by the triggers of db/functions/136_nomes_grade.sql) with a trigram
-- index on the folded text. The index condition takes the words that the column's sample
-- (pg_stats, as the last ANALYZE left it) shows to be rare; the other words are checked on
-- the rows the index found. Without a sample, or when every word is common, every word of
-- three letters or more goes to the index condition (shorter ones carry no trigram). The
-- typed words are folded by produtos_nomes_dobra, the rule the stored texts were folded by
-- (db/functions/136_nomes_grade.sql).

-- A word as a LIKE pattern that finds it anywhere: "%", "_" and "\" lose their meaning.
CREATE OR REPLACE FUNCTION produtos_nomes_padrao(palavra text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT '%' || replace(replace(replace(palavra, '\', '\\'), '%', '\%'), '_', '\_') || '%'
$$;

-- The share (0 to 1) of the sampled folded texts of TT_GRA_NOMES that hold each word, or NULL
-- when the table has no sample yet.
CREATE OR REPLACE FUNCTION produtos_nomes_frequencias(palavras text[]) RETURNS TABLE (palavra text, frequencia float8)
LANGUAGE sql STABLE AS $$
  WITH amostra AS (
    SELECT t.texto
      FROM pg_stats s
     CROSS JOIN LATERAL (SELECT unnest(s.histogram_bounds::text::text[]) AS texto
                         UNION ALL
                         SELECT unnest(s.most_common_vals::text::text[])) t
     WHERE s.schemaname = current_schema() AND s.tablename = 'tt_gra_nomes' AND s.attname = 'dobrado'
  ), total AS (SELECT count(*) AS n FROM amostra)
  SELECT p, CASE WHEN total.n = 0 THEN NULL
                 ELSE (SELECT count(*) FROM amostra WHERE strpos(amostra.texto, p) > 0)::float8 / total.n END
    FROM unnest(palavras) p CROSS JOIN total
$$;

CREATE OR REPLACE FUNCTION produtos_nomes(ignora_grafia integer, palavras text)
RETURNS TABLE (filmat char(3), codmat char(5), codcor integer, codtam integer)
LANGUAGE plpgsql STABLE ROWS 100 AS $$
DECLARE
  -- a word found in at most this share of the sample goes to the index condition
  raro constant float8 := 0.02;
  dobra boolean := coalesce(ignora_grafia, 0) = 1;
  lista text[];        -- the words as typed
  dobradas text[];     -- the same words folded
  indice text[] := '{}';
  resto text[] := '{}';
  minimo float8;
  r record;
  sql text;
BEGIN
  lista := ARRAY(SELECT DISTINCT p FROM unnest(regexp_split_to_array(btrim(coalesce(palavras, '')), '\s+')) p
                  WHERE p <> '');
  IF cardinality(lista) = 0 THEN
    RETURN;
  END IF;
  dobradas := ARRAY(SELECT DISTINCT produtos_nomes_dobra(p) FROM unnest(lista) p);

  -- the words with trigrams, the rarest first
  SELECT min(f.frequencia) INTO minimo
    FROM produtos_nomes_frequencias(dobradas) f WHERE length(f.palavra) >= 3;
  FOR r IN SELECT f.palavra, f.frequencia FROM produtos_nomes_frequencias(dobradas) f LOOP
    IF length(r.palavra) >= 3 AND (minimo IS NULL OR minimo > raro OR r.frequencia <= raro) THEN
      indice := indice || r.palavra;
    ELSE
      resto := resto || r.palavra;
    END IF;
  END LOOP;

  sql := 'SELECT n.filmat, n.codmat, n.codcor, n.codtam FROM tt_gra_nomes n WHERE true';
  FOR i IN 1 .. cardinality(indice) LOOP
    sql := sql || format(' AND n.dobrado LIKE produtos_nomes_padrao($1[%s])', i);
  END LOOP;
  FOR i IN 1 .. cardinality(resto) LOOP
    sql := sql || format(' AND strpos(n.dobrado, $2[%s]) > 0', i);
  END LOOP;
  IF NOT dobra THEN
    -- as written: the folded words found the candidates, the words as typed decide
    FOR i IN 1 .. cardinality(lista) LOOP
      sql := sql || format(' AND strpos(n.texto, $3[%s]) > 0', i);
    END LOOP;
  END IF;
  RETURN QUERY EXECUTE sql USING indice, resto, lista;
END
$$;
