-- The words of the grade items as the word search reads them: each from the table that keeps
-- it, so that no copy of them is kept per item and renaming a colour, a size or a brand, or
-- changing a product's texts, changes no other row.
--
-- Contract: a grade item's words are its product's desmat and espmat, the brand's desmar (tt_mar
-- of the product's filmar, codmar, itemar), the division item's nomite and nomext and the
-- subdivision item's nomite and nomext, each left out when null. A typed word (which holds no
-- blank) is in the item's words when one of those texts holds it (produtos_nomes_item). The
-- products' two texts are found through the trigram index ix_pro_palavras on
-- produtos_nomes_produto(desmat, espmat); the brands, colours and sizes are few and read as
-- they are.
--
-- This file replaces the per-item copy of the words (tt_gra_nomes, dropped by
-- db/schema/275_pesquisas_grandes.sql) and the triggers that kept it.

DROP TRIGGER IF EXISTS tg_gra_nomes_insere ON tt_gra;
DROP TRIGGER IF EXISTS tg_gra_nomes_exclui ON tt_gra;
DROP TRIGGER IF EXISTS tg_gra_nomes_chave ON tt_gra;
DROP TRIGGER IF EXISTS tg_pro_nomes ON tt_pro;
DROP TRIGGER IF EXISTS tg_mar_nomes_insere ON tt_mar;
DROP TRIGGER IF EXISTS tg_mar_nomes_altera ON tt_mar;
DROP TRIGGER IF EXISTS tg_mar_nomes_exclui ON tt_mar;
DROP TRIGGER IF EXISTS tg_div_nomes ON tt_div;
DROP TRIGGER IF EXISTS tg_sub_nomes ON tt_sub;
DROP FUNCTION IF EXISTS recompoe_nomes_grade();
DROP FUNCTION IF EXISTS nomes_grade_gra_insere();
DROP FUNCTION IF EXISTS nomes_grade_gra_exclui();
DROP FUNCTION IF EXISTS nomes_grade_gra_chave();
DROP FUNCTION IF EXISTS nomes_grade_pro();
DROP FUNCTION IF EXISTS nomes_grade_mar();
DROP FUNCTION IF EXISTS nomes_grade_div();
DROP FUNCTION IF EXISTS nomes_grade_sub();
DROP FUNCTION IF EXISTS grava_nomes_grade(char(3)[], char(5)[], integer[], integer[]);
DROP VIEW IF EXISTS tv_gra_nomes;

-- The folding of the spelling-blind comparison, the one rule the texts and the typed words go
-- through: each accented Latin letter becomes its plain capital, a..z become A..Z, every other
-- character stays as it is. It does not depend on the database's collation.
CREATE OR REPLACE FUNCTION produtos_nomes_dobra(texto text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT translate(texto,
    'abcdefghijklmnopqrstuvwxyzáàâãäåéèêëíìîïóòôõöøúùûüçñýÿÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖØÚÙÛÜÇÑÝŸ',
    'ABCDEFGHIJKLMNOPQRSTUVWXYZAAAAAAEEEEIIIIOOOOOOUUUUCNYYAAAAAAEEEEIIIIOOOOOOUUUUCNYY')
$$;

-- A product's description and especificação as one folded text (what its trigram index holds).
-- It calls only built-in functions: an index expression is evaluated under any search path.
CREATE OR REPLACE FUNCTION produtos_nomes_produto(desmat text, espmat text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT translate(coalesce(desmat, '') || ' ' || coalesce(espmat, ''),
    'abcdefghijklmnopqrstuvwxyzáàâãäåéèêëíìîïóòôõöøúùûüçñýÿÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖØÚÙÛÜÇÑÝŸ',
    'ABCDEFGHIJKLMNOPQRSTUVWXYZAAAAAAEEEEIIIIOOOOOOUUUUCNYYAAAAAAEEEEIIIIOOOOOOUUUUCNYY')
$$;

-- The index of the products' texts, built again whenever this file (and so the folding) changes.
DROP INDEX IF EXISTS ix_pro_palavras;
CREATE INDEX ix_pro_palavras ON tt_pro USING gin (produtos_nomes_produto(desmat, espmat) public.gin_trgm_ops);
ANALYZE tt_pro;

-- The products whose folded texts hold the pattern, read through their trigram index
-- (ix_pro_palavras): the planner does not count what folding a text costs, and would fold the
-- text of every product instead once a word is in a few percent of them.
CREATE OR REPLACE FUNCTION produtos_nomes_produtos(padrao text)
RETURNS TABLE (filmat char(3), codmat char(5))
LANGUAGE sql STABLE ROWS 1000 SET enable_seqscan = off AS $$
  SELECT p.filmat, p.codmat FROM tt_pro p WHERE produtos_nomes_produto(p.desmat, p.espmat) LIKE padrao
$$;

-- The word's sources that are not the product's own texts: the division items (colours), the
-- subdivision items (sizes) and the brands whose names hold it. padrao: the folded word as a
-- LIKE pattern (produtos_nomes_padrao); palavra: the word as typed, which must also be there as
-- written unless dobra. A search reads each once (a subquery of its own) for all its items.
CREATE OR REPLACE FUNCTION produtos_nomes_cores(padrao text, palavra text, dobra boolean) RETURNS integer[]
LANGUAGE sql STABLE AS $$
  SELECT ARRAY(SELECT d.codite FROM tt_div d
                WHERE produtos_nomes_dobra(concat_ws(' ', d.nomite, d.nomext)) LIKE padrao
                  AND (dobra OR strpos(concat_ws(' ', d.nomite, d.nomext), palavra) > 0))
$$;

CREATE OR REPLACE FUNCTION produtos_nomes_tamanhos(padrao text, palavra text, dobra boolean) RETURNS integer[]
LANGUAGE sql STABLE AS $$
  SELECT ARRAY(SELECT s.codite FROM tt_sub s
                WHERE produtos_nomes_dobra(concat_ws(' ', s.nomite, s.nomext)) LIKE padrao
                  AND (dobra OR strpos(concat_ws(' ', s.nomite, s.nomext), palavra) > 0))
$$;

-- A brand's key as one text (how the brands holding a word are listed).
CREATE OR REPLACE FUNCTION produtos_nomes_chave_marca(filmar text, codmar text, itemar integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT filmar || '|' || codmar || '|' || itemar
$$;

CREATE OR REPLACE FUNCTION produtos_nomes_marcas(padrao text, palavra text, dobra boolean) RETURNS text[]
LANGUAGE sql STABLE AS $$
  SELECT ARRAY(SELECT produtos_nomes_chave_marca(m.filmar, m.codmar, m.itemar) FROM tt_mar m
                WHERE produtos_nomes_dobra(coalesce(m.desmar, '')) LIKE padrao
                  AND (dobra OR strpos(coalesce(m.desmar, ''), palavra) > 0))
$$;

-- Whether the word is in a grade item's words: in its product's description and especificação
-- (desmat, espmat), or its colour, size or brand is among those whose names hold it (cores,
-- tamanhos, marcas as the three functions above list them). Expanded into the statement that
-- calls it, so an item walked costs no further read.
CREATE OR REPLACE FUNCTION produtos_nomes_item(padrao text, palavra text, dobra boolean, desmat text, espmat text,
                                               filmar text, codmar text, itemar integer, codcor integer,
                                               codtam integer, cores integer[], tamanhos integer[], marcas text[])
RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
  SELECT codcor = ANY (cores) OR codtam = ANY (tamanhos)
      OR (produtos_nomes_produto(desmat, espmat) LIKE padrao
          AND (dobra OR strpos(coalesce(desmat, '') || ' ' || coalesce(espmat, ''), palavra) > 0))
      OR produtos_nomes_chave_marca(filmar, codmar, itemar) = ANY (marcas)
$$;
