-- The words of each grade item in tt_gra_nomes, kept current: the folding rule, the view of
-- the words as written, the triggers on every table they come from, and the rebuild of the
-- whole table, run at the end of this file (so a change of the folding rule, which changes
-- this file, folds every stored text again when the file is applied).
--
-- Contract of tt_gra_nomes: one row per grade item of tt_gra; texto holds, separated by
-- blanks, the product's desmat and espmat, the brand's desmar (tt_mar of the product's
-- filmar, codmar, itemar), the division item's nomite and nomext and the subdivision item's
-- nomite and nomext, each left out when null; dobrado is produtos_nomes_dobra(texto).
-- Inserts and deletes of grade items, a change of an item's key, of a product's description,
-- especificação or brand, of a brand's name (or the brand row appearing or going) and of a
-- division or subdivision item's names are followed in the same statement. Bulk loads that
-- switch triggers off (session_replication_role = replica) call recompoe_nomes_grade().

-- The folding of the spelling-blind comparison, the one rule the stored texts and the typed
-- words go through: each accented Latin letter becomes its plain capital, a..z become A..Z,
-- every other character stays as it is. It does not depend on the database's collation, so
-- the texts folded and stored once stay comparable with the words folded at each search.
CREATE OR REPLACE FUNCTION produtos_nomes_dobra(texto text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT translate(texto,
    'abcdefghijklmnopqrstuvwxyzáàâãäåéèêëíìîïóòôõöøúùûüçñýÿÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖØÚÙÛÜÇÑÝŸ',
    'ABCDEFGHIJKLMNOPQRSTUVWXYZAAAAAAEEEEIIIIOOOOOOUUUUCNYYAAAAAAEEEEIIIIOOOOOOUUUUCNYY')
$$;

-- The words of each grade item as written.
CREATE OR REPLACE VIEW tv_gra_nomes AS
SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam, pro.filmar, pro.codmar, pro.itemar,
       concat_ws(' ', pro.desmat, pro.espmat, mar.desmar, div.nomite, div.nomext, sub.nomite, sub.nomext) AS texto
  FROM tt_gra gra
  JOIN tt_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat
  LEFT JOIN tt_mar mar ON mar.filmar = pro.filmar AND mar.codmar = pro.codmar AND mar.itemar = pro.itemar
  LEFT JOIN tt_div div ON div.codite = gra.codcor
  LEFT JOIN tt_sub sub ON sub.codite = gra.codtam;

-- Writes the words of the grade items named by the four arrays (one item per position); an
-- item's row is rewritten only when its words changed.
CREATE OR REPLACE FUNCTION grava_nomes_grade(filmats char(3)[], codmats char(5)[], codcors integer[], codtams integer[])
RETURNS void
LANGUAGE sql AS $$
  INSERT INTO tt_gra_nomes (filmat, codmat, codcor, codtam, texto, dobrado)
  SELECT v.filmat, v.codmat, v.codcor, v.codtam, v.texto, produtos_nomes_dobra(v.texto)
    FROM (SELECT DISTINCT * FROM unnest(filmats, codmats, codcors, codtams) AS k (filmat, codmat, codcor, codtam)) k
    JOIN tv_gra_nomes v ON v.filmat = k.filmat AND v.codmat = k.codmat AND v.codcor = k.codcor AND v.codtam = k.codtam
  ON CONFLICT (filmat, codmat, codcor, codtam) DO UPDATE
     SET texto = EXCLUDED.texto, dobrado = EXCLUDED.dobrado
   WHERE (tt_gra_nomes.texto, tt_gra_nomes.dobrado) IS DISTINCT FROM (EXCLUDED.texto, EXCLUDED.dobrado)
$$;

-- Grade items inserted: their words.
CREATE OR REPLACE FUNCTION nomes_grade_gra_insere() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM grava_nomes_grade(array_agg(filmat), array_agg(codmat), array_agg(codcor), array_agg(codtam))
     FROM novos;
  RETURN NULL;
END
$$;

-- Grade items deleted: their words go.
CREATE OR REPLACE FUNCTION nomes_grade_gra_exclui() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM tt_gra_nomes n
   USING velhos o
   WHERE n.filmat = o.filmat AND n.codmat = o.codmat AND n.codcor = o.codcor AND n.codtam = o.codtam;
  RETURN NULL;
END
$$;

-- A grade item's key changed (its colour or size, or its product): the words of the old key
-- go, those of the new key are written.
CREATE OR REPLACE FUNCTION nomes_grade_gra_chave() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM tt_gra_nomes n
   WHERE n.filmat = OLD.filmat AND n.codmat = OLD.codmat AND n.codcor = OLD.codcor AND n.codtam = OLD.codtam;
  PERFORM grava_nomes_grade(ARRAY[NEW.filmat], ARRAY[NEW.codmat], ARRAY[NEW.codcor], ARRAY[NEW.codtam]);
  RETURN NULL;
END
$$;

-- Products whose description, especificação or brand changed: the words of their items.
CREATE OR REPLACE FUNCTION nomes_grade_pro() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM grava_nomes_grade(array_agg(g.filmat), array_agg(g.codmat), array_agg(g.codcor), array_agg(g.codtam))
     FROM novos n
     JOIN velhos o ON o.filmat = n.filmat AND o.codmat = n.codmat
     JOIN tt_gra g ON g.filmat = n.filmat AND g.codmat = n.codmat
    WHERE (n.desmat, n.espmat, n.filmar, n.codmar, n.itemar)
          IS DISTINCT FROM (o.desmat, o.espmat, o.filmar, o.codmar, o.itemar)
   HAVING count(*) > 0;
  RETURN NULL;
END
$$;

-- Brand lines inserted, renamed or deleted: the words of the items of their products.
CREATE OR REPLACE FUNCTION nomes_grade_mar() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM grava_nomes_grade(array_agg(g.filmat), array_agg(g.codmat), array_agg(g.codcor), array_agg(g.codtam))
       FROM tt_pro p JOIN tt_gra g ON g.filmat = p.filmat AND g.codmat = p.codmat
      WHERE (p.filmar, p.codmar, p.itemar) IN (SELECT filmar, codmar, itemar FROM novos)
     HAVING count(*) > 0;
  ELSIF TG_OP = 'DELETE' THEN
    PERFORM grava_nomes_grade(array_agg(g.filmat), array_agg(g.codmat), array_agg(g.codcor), array_agg(g.codtam))
       FROM tt_pro p JOIN tt_gra g ON g.filmat = p.filmat AND g.codmat = p.codmat
      WHERE (p.filmar, p.codmar, p.itemar) IN (SELECT filmar, codmar, itemar FROM velhos)
     HAVING count(*) > 0;
  ELSE
    PERFORM grava_nomes_grade(array_agg(g.filmat), array_agg(g.codmat), array_agg(g.codcor), array_agg(g.codtam))
       FROM tt_pro p JOIN tt_gra g ON g.filmat = p.filmat AND g.codmat = p.codmat
      WHERE (p.filmar, p.codmar, p.itemar) IN (SELECT filmar, codmar, itemar FROM novos
                                               UNION SELECT filmar, codmar, itemar FROM velhos)
     HAVING count(*) > 0;
  END IF;
  RETURN NULL;
END
$$;

-- Division items (colours) renamed: the words of their grade items.
CREATE OR REPLACE FUNCTION nomes_grade_div() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM grava_nomes_grade(array_agg(g.filmat), array_agg(g.codmat), array_agg(g.codcor), array_agg(g.codtam))
     FROM tt_gra g
    WHERE g.codcor IN (SELECT n.codite FROM novos n JOIN velhos o ON o.codite = n.codite
                        WHERE (n.nomite, n.nomext) IS DISTINCT FROM (o.nomite, o.nomext))
   HAVING count(*) > 0;
  RETURN NULL;
END
$$;

-- Subdivision items (sizes) renamed: the words of their grade items.
CREATE OR REPLACE FUNCTION nomes_grade_sub() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM grava_nomes_grade(array_agg(g.filmat), array_agg(g.codmat), array_agg(g.codcor), array_agg(g.codtam))
     FROM tt_gra g
    WHERE g.codtam IN (SELECT n.codite FROM novos n JOIN velhos o ON o.codite = n.codite
                        WHERE (n.nomite, n.nomext) IS DISTINCT FROM (o.nomite, o.nomext))
   HAVING count(*) > 0;
  RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER tg_gra_nomes_insere AFTER INSERT ON tt_gra
  REFERENCING NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION nomes_grade_gra_insere();
CREATE OR REPLACE TRIGGER tg_gra_nomes_exclui AFTER DELETE ON tt_gra
  REFERENCING OLD TABLE AS velhos FOR EACH STATEMENT EXECUTE FUNCTION nomes_grade_gra_exclui();
CREATE OR REPLACE TRIGGER tg_gra_nomes_chave AFTER UPDATE OF filmat, codmat, codcor, codtam ON tt_gra
  FOR EACH ROW WHEN ((OLD.filmat, OLD.codmat, OLD.codcor, OLD.codtam) IS DISTINCT FROM (NEW.filmat, NEW.codmat, NEW.codcor, NEW.codtam))
  EXECUTE FUNCTION nomes_grade_gra_chave();
CREATE OR REPLACE TRIGGER tg_pro_nomes AFTER UPDATE ON tt_pro
  REFERENCING OLD TABLE AS velhos NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION nomes_grade_pro();
CREATE OR REPLACE TRIGGER tg_mar_nomes_insere AFTER INSERT ON tt_mar
  REFERENCING NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION nomes_grade_mar();
CREATE OR REPLACE TRIGGER tg_mar_nomes_altera AFTER UPDATE ON tt_mar
  REFERENCING OLD TABLE AS velhos NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION nomes_grade_mar();
CREATE OR REPLACE TRIGGER tg_mar_nomes_exclui AFTER DELETE ON tt_mar
  REFERENCING OLD TABLE AS velhos FOR EACH STATEMENT EXECUTE FUNCTION nomes_grade_mar();
CREATE OR REPLACE TRIGGER tg_div_nomes AFTER UPDATE ON tt_div
  REFERENCING OLD TABLE AS velhos NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION nomes_grade_div();
CREATE OR REPLACE TRIGGER tg_sub_nomes AFTER UPDATE ON tt_sub
  REFERENCING OLD TABLE AS velhos NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION nomes_grade_sub();

-- The whole table written again from the items (after a bulk load with the triggers off, or
-- a change of the folding rule): rows that changed are rewritten, rows of items that are gone
-- deleted; then the sample the word search reads is taken again.
CREATE OR REPLACE FUNCTION recompoe_nomes_grade() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO tt_gra_nomes (filmat, codmat, codcor, codtam, texto, dobrado)
  SELECT v.filmat, v.codmat, v.codcor, v.codtam, v.texto, produtos_nomes_dobra(v.texto)
    FROM tv_gra_nomes v
  ON CONFLICT (filmat, codmat, codcor, codtam) DO UPDATE
     SET texto = EXCLUDED.texto, dobrado = EXCLUDED.dobrado
   WHERE (tt_gra_nomes.texto, tt_gra_nomes.dobrado) IS DISTINCT FROM (EXCLUDED.texto, EXCLUDED.dobrado);
  DELETE FROM tt_gra_nomes n
   WHERE NOT EXISTS (SELECT 1 FROM tt_gra g
                      WHERE g.filmat = n.filmat AND g.codmat = n.codmat AND g.codcor = n.codcor AND g.codtam = n.codtam);
  ANALYZE tt_gra_nomes;
END
$$;

SELECT recompoe_nomes_grade();
