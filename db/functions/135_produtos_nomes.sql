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
--   TT_SUB); each is read where it is kept (db/functions/136_nomes_grade.sql).
--   Returns one row per matching grade item: FILMAT, CODMAT, CODCOR, CODTAM. Deactivated
--   items and the configured auxiliary item are returned too; the callers filter them.
--   "%", "_", "\" and quotes in the words are plain characters.
--
-- How: the word expected in the fewest items leads (produtos_nomes_itens_palavras): its items
-- are found from each source that holds it (the products through their trigram index,
-- produtos_nomes_produtos in db/functions/136_nomes_grade.sql; the
-- grade items of the brands, colours and sizes); each of them is then checked for every other
-- word, and for the leading one too when the spelling counts (produtos_nomes_item): in its
-- colour and size, and in its product's texts and brand, these read once per product and only
-- where the colour and size do not hold the word.
--
-- produtos_nomes_estimativa(ignora_grafia, palavras): how many grade items the words are
-- expected to select, from the statistics the last ANALYZE left (NULL when there are none yet):
-- for each word, the share of the sampled product texts that hold it plus the items of the
-- brands, colours and sizes that hold it; the fewest of the words.
-- produtos_nomes_comuns(ignora_grafia, palavras, linhas): whether a search walking the items in
-- its order fills a page of that many rows sooner than one reading every matching item first.

-- A word as a LIKE pattern that finds it anywhere: "%", "_" and "\" lose their meaning.
CREATE OR REPLACE FUNCTION produtos_nomes_padrao(palavra text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT '%' || replace(replace(replace(palavra, '\', '\\'), '%', '\%'), '_', '\_') || '%'
$$;

DROP FUNCTION IF EXISTS produtos_nomes_frequencias(text[]);

-- The words typed, each once, as typed and folded (the same position in both lists).
CREATE OR REPLACE FUNCTION produtos_nomes_lista(palavras text, OUT lista text[], OUT dobradas text[])
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  lista := ARRAY(SELECT DISTINCT p FROM unnest(regexp_split_to_array(btrim(coalesce(palavras, '')), '\s+')) p
                  WHERE p <> '' ORDER BY p);
  dobradas := ARRAY(SELECT produtos_nomes_dobra(p) FROM unnest(lista) WITH ORDINALITY AS l(p, n) ORDER BY n);
END
$$;

DROP FUNCTION IF EXISTS produtos_nomes_parte(text, integer[]);

-- The share of the grade items whose column holds one of the values, by the column's statistics:
-- its most common values (comuns) with their frequencies, and its number of distinct values (a
-- value not among the most common takes an even share of the rest). NULL without statistics.
CREATE OR REPLACE FUNCTION produtos_nomes_parte(valores integer[], estatisticas boolean, comuns integer[],
                                                frequencias real[], distintos real)
RETURNS float8
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN cardinality(valores) = 0 THEN 0
              WHEN NOT estatisticas THEN NULL
              ELSE least(1, (SELECT sum(CASE WHEN array_position(comuns, v) IS NOT NULL THEN frequencias[array_position(comuns, v)]
                                             WHEN distintos <= coalesce(cardinality(comuns), 0) THEN 0
                                             ELSE (1 - coalesce((SELECT sum(f) FROM unnest(frequencias) f), 0))
                                                  / (distintos - coalesce(cardinality(comuns), 0)) END)
                               FROM unnest(valores) v)) END
$$;

-- The grade items expected to hold each folded word (in the same positions), from the statistics
-- the last ANALYZE left (NULL for a word when there are none): the share of the sampled product
-- texts that hold it, of the brands that hold it, and of the items whose colour or size holds it.
-- The statistics are read once for every word, by statements without values (planned once per
-- session), as the owner of the tables (the index's are not shown to the users).
CREATE OR REPLACE FUNCTION produtos_nomes_itens_palavras(dobradas text[]) RETURNS float8[]
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE
  itens float8;
  marcas float8;
  textos text[];          -- the products' texts as the index's sample holds them
  estatistica record;
  tem_cor boolean;        -- the statistics of the items' colour and size
  cor_comuns integer[];
  cor_frequencias real[];
  cor_distintos real;
  tem_tamanho boolean;
  tamanho_comuns integer[];
  tamanho_frequencias real[];
  tamanho_distintos real;
  padrao text;
  produtos float8;
  r float8[] := '{}';
BEGIN
  SELECT greatest(c.reltuples, 0) INTO itens FROM pg_class c WHERE c.oid = 'tt_gra'::regclass;
  SELECT count(*) INTO marcas FROM tt_mar;
  tem_cor := false;
  tem_tamanho := false;
  FOR estatistica IN
    SELECT s.tablename, s.attname, s.most_common_vals::text AS comuns, s.most_common_freqs AS frequencias,
           s.n_distinct AS distintos, s.histogram_bounds::text AS faixas
      FROM pg_stats s
     WHERE s.schemaname = current_schema()
       AND (s.tablename = 'ix_pro_palavras' OR s.tablename = 'tt_gra' AND s.attname IN ('codcor', 'codtam'))
  LOOP
    IF estatistica.tablename = 'ix_pro_palavras' THEN
      textos := coalesce(textos, '{}') || coalesce(estatistica.faixas::text[], '{}') || coalesce(estatistica.comuns::text[], '{}');
    ELSIF estatistica.attname = 'codcor' THEN
      tem_cor := true;
      cor_comuns := estatistica.comuns::integer[];
      cor_frequencias := estatistica.frequencias;
      cor_distintos := estatistica.distintos;
    ELSE
      tem_tamanho := true;
      tamanho_comuns := estatistica.comuns::integer[];
      tamanho_frequencias := estatistica.frequencias;
      tamanho_distintos := estatistica.distintos;
    END IF;
  END LOOP;
  FOR i IN 1 .. coalesce(cardinality(dobradas), 0) LOOP
    padrao := produtos_nomes_padrao(dobradas[i]);
    produtos := (SELECT count(*) FILTER (WHERE t LIKE padrao)::float8 / nullif(count(*), 0) FROM unnest(textos) t);
    IF itens IS NULL OR itens = 0 OR produtos IS NULL THEN
      r := r || NULL::float8;
    ELSE
      r := r || least(itens, itens * (produtos
                                      + CASE WHEN marcas = 0 THEN 0
                                             ELSE cardinality(produtos_nomes_marcas(padrao, dobradas[i], true)) / marcas END
                                      + coalesce(produtos_nomes_parte(produtos_nomes_cores(padrao, dobradas[i], true), tem_cor,
                                                                      cor_comuns, cor_frequencias, cor_distintos), 0)
                                      + coalesce(produtos_nomes_parte(produtos_nomes_tamanhos(padrao, dobradas[i], true),
                                                                      tem_tamanho, tamanho_comuns, tamanho_frequencias,
                                                                      tamanho_distintos), 0)));
    END IF;
  END LOOP;
  RETURN r;
END
$$;

-- The grade items expected to hold the word (folded), from the statistics; NULL without them.
CREATE OR REPLACE FUNCTION produtos_nomes_itens_palavra(dobrada text) RETURNS float8
LANGUAGE sql STABLE AS $$
  SELECT (produtos_nomes_itens_palavras(ARRAY[dobrada]))[1]
$$;

CREATE OR REPLACE FUNCTION produtos_nomes_estimativa(ignora_grafia integer, palavras text) RETURNS float8
LANGUAGE plpgsql STABLE AS $$
DECLARE
  l record;
  menor float8;
  p text;
  e float8;
BEGIN
  l := produtos_nomes_lista(palavras);
  IF cardinality(l.lista) = 0 THEN
    RETURN 0;
  END IF;
  FOREACH p IN ARRAY l.dobradas LOOP
    e := produtos_nomes_itens_palavra(p);
    IF e IS NULL THEN
      RETURN NULL;
    END IF;
    menor := least(coalesce(menor, e), e);
  END LOOP;
  RETURN menor;
END
$$;

-- True when the words are expected in so many grade items that walking the items in a search's
-- order fills a page of linhas rows sooner than reading every matching item first. A page
-- walks about linhas * itens / esperados items and reads every matching item otherwise; an item
-- walked costs about a twentieth of one read that way (the walk checks a product's texts once
-- for all its items), so the walk wins from the square root of the page's rows times all the
-- items over 20. The statistics' sample of the products' texts may miss a word that is in a
-- few percent of them: a word expected below that is counted in the products' word index, up to
-- the products that decide. False without statistics.
CREATE OR REPLACE FUNCTION produtos_nomes_comuns(ignora_grafia integer, palavras text, linhas integer)
RETURNS boolean
LANGUAGE plpgsql STABLE AS $$
DECLARE
  dobradas text[];
  esperados float8[];
  itens float8;
  produtos float8;
  limite float8;
  e float8;
  achados integer;
  varredura text := current_setting('enable_seqscan');
BEGIN
  SELECT greatest(g.reltuples, 0), greatest(p.reltuples, 1) INTO itens, produtos
    FROM pg_class g, pg_class p WHERE g.oid = 'tt_gra'::regclass AND p.oid = 'tt_pro'::regclass;
  limite := sqrt(greatest(linhas, 1) * itens / 20);
  dobradas := ARRAY(SELECT DISTINCT produtos_nomes_dobra(w)
                      FROM regexp_split_to_table(btrim(coalesce(palavras, '')), '\s+') w WHERE w <> '');
  IF cardinality(dobradas) = 0 THEN
    RETURN false;
  END IF;
  esperados := produtos_nomes_itens_palavras(dobradas);
  FOR i IN 1 .. cardinality(dobradas) LOOP
    e := esperados[i];
    IF e IS NULL THEN
      RETURN false;
    END IF;
    IF e < limite THEN
      -- through the index (the planner does not count what folding a text costs)
      PERFORM set_config('enable_seqscan', 'off', true);
      SELECT count(*) INTO achados
        FROM (SELECT 1 FROM tt_pro pr WHERE produtos_nomes_produto(pr.desmat, pr.espmat) LIKE produtos_nomes_padrao(dobradas[i])
               LIMIT ceil(limite * produtos / greatest(itens, 1))::integer) x;
      PERFORM set_config('enable_seqscan', varredura, true);
      e := greatest(e, achados * itens / produtos);
    END IF;
    IF e <= 0 OR e < limite THEN
      RETURN false;
    END IF;
  END LOOP;
  RETURN true;
END
$$;

CREATE OR REPLACE FUNCTION produtos_nomes(ignora_grafia integer, palavras text)
RETURNS TABLE (filmat char(3), codmat char(5), codcor integer, codtam integer)
LANGUAGE plpgsql STABLE ROWS 100 AS $$
DECLARE
  dobra boolean := coalesce(ignora_grafia, 0) = 1;
  l record;
  guia integer := 1;     -- the word that leads
  i integer;
  esperados float8[];    -- the items each word is expected in
  menor float8;
  e float8;
  padroes text[];
  cores text[];          -- per word, its colours, sizes and brands as array literals
  tamanhos text[];
  marcas text[];
  conferidas integer[] := '{}';   -- the words checked on the leading word's items
  sql text;
BEGIN
  l := produtos_nomes_lista(palavras);
  IF cardinality(l.lista) = 0 THEN
    RETURN;
  END IF;
  IF cardinality(l.dobradas) > 1 THEN
    esperados := produtos_nomes_itens_palavras(l.dobradas);
  END IF;
  FOR i IN 1 .. cardinality(l.dobradas) LOOP
    padroes[i] := produtos_nomes_padrao(l.dobradas[i]);
    cores[i] := produtos_nomes_cores(padroes[i], l.lista[i], dobra)::text;
    tamanhos[i] := produtos_nomes_tamanhos(padroes[i], l.lista[i], dobra)::text;
    marcas[i] := produtos_nomes_marcas(padroes[i], l.lista[i], dobra)::text;
    IF cardinality(l.dobradas) > 1 THEN
      -- without statistics the longest word leads
      e := coalesce(esperados[i], 1e12 - length(l.dobradas[i]));
      IF menor IS NULL OR e < menor THEN
        menor := e;
        guia := i;
      END IF;
    END IF;
  END LOOP;
  -- Every source of the leading word holds it as folded: with the spelling ignored its items
  -- need no check of it; as written, the products' texts (found folded) are checked.
  FOR i IN 1 .. cardinality(l.lista) LOOP
    IF i <> guia OR NOT dobra THEN
      conferidas := conferidas || i;
    END IF;
  END LOOP;

  -- the leading word's items from each source that holds it, then every word checked on them
  sql := format($q$SELECT g.filmat, g.codmat, g.codcor, g.codtam
                     FROM produtos_nomes_produtos($1[%1$s]) p JOIN tt_gra g ON g.filmat = p.filmat AND g.codmat = p.codmat$q$,
                guia);
  IF cardinality(marcas[guia]::text[]) > 0 THEN
    sql := sql || format($q$
                   UNION
                   SELECT g.filmat, g.codmat, g.codcor, g.codtam
                     FROM tt_pro p JOIN tt_gra g ON g.filmat = p.filmat AND g.codmat = p.codmat
                    WHERE produtos_nomes_chave_marca(p.filmar, p.codmar, p.itemar) = ANY ($6[%1$s]::text[])$q$, guia);
  END IF;
  IF cardinality(cores[guia]::integer[]) + cardinality(tamanhos[guia]::integer[]) > 0 THEN
    sql := sql || format($q$
                   UNION
                   SELECT g.filmat, g.codmat, g.codcor, g.codtam FROM tt_gra g
                    WHERE g.codcor = ANY ($4[%1$s]::integer[]) OR g.codtam = ANY ($5[%1$s]::integer[])$q$, guia);
  END IF;
  IF cardinality(conferidas) = 0 THEN
    RETURN QUERY EXECUTE sql USING padroes, l.lista, dobra, cores, tamanhos, marcas;
    RETURN;
  END IF;
  -- Each word is in an item's colour or size, or in its product's texts or brand; the product's
  -- part is read once per product, and only for the products of items whose colour and size do
  -- not hold every word.
  sql := $q$WITH itens AS MATERIALIZED ($q$ || sql || $q$),
            produtos AS MATERIALIZED (
              SELECT p.filmat, p.codmat$q$;
  FOREACH i IN ARRAY conferidas LOOP
    sql := sql || format($q$,
                     produtos_nomes_item($1[%1$s], $2[%1$s], $3, p.desmat, p.espmat, p.filmar, p.codmar, p.itemar,
                                         NULL, NULL, '{}', '{}', $6[%1$s]::text[]) AS tem%1$s$q$, i);
  END LOOP;
  sql := sql || $q$
                FROM tt_pro p
               WHERE (p.filmat, p.codmat) IN (SELECT c.filmat, c.codmat FROM itens c WHERE false$q$;
  FOREACH i IN ARRAY conferidas LOOP
    sql := sql || format($q$
                        OR NOT (c.codcor = ANY ($4[%1$s]::integer[]) OR c.codtam = ANY ($5[%1$s]::integer[]))$q$, i);
  END LOOP;
  sql := sql || $q$))
            SELECT c.filmat, c.codmat, c.codcor, c.codtam
              FROM itens c
              LEFT JOIN produtos p ON p.filmat = c.filmat AND p.codmat = c.codmat
             WHERE true$q$;
  FOREACH i IN ARRAY conferidas LOOP
    sql := sql || format($q$
               AND (c.codcor = ANY ($4[%1$s]::integer[]) OR c.codtam = ANY ($5[%1$s]::integer[]) OR p.tem%1$s)$q$, i);
  END LOOP;
  RETURN QUERY EXECUTE sql USING padroes, l.lista, dobra, cores, tamanhos, marcas;
END
$$;
