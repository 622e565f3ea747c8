-- What the grade-item searches read to answer quickly on a large store: the words of each
-- grade item kept ready for the word search (tt_gra_nomes, with a trigram index), an index of
-- the product name's prefix, and the grade items as the search lists them (tv_ipr_busca).

-- One row per grade item: its words as written (the product's description and
-- especificação, its brand, the names of its division and subdivision items) and the same
-- folded by produtos_nomes_dobra. Kept current by the triggers of
-- db/functions/136_nomes_grade.sql, which also fill it.
CREATE TABLE IF NOT EXISTS tt_gra_nomes (
  filmat  char(3) NOT NULL,
  codmat  char(5) NOT NULL,
  codcor  integer NOT NULL,
  codtam  integer NOT NULL,
  texto   text    NOT NULL,
  dobrado text    NOT NULL,
  CONSTRAINT pk_gra_nomes PRIMARY KEY (filmat, codmat, codcor, codtam)
);
CREATE INDEX IF NOT EXISTS ix_gra_nomes_trgm ON tt_gra_nomes USING gin (dobrado public.gin_trgm_ops);

-- Name prefix ("Inicia com" of the product name, as typed).
CREATE INDEX IF NOT EXISTS ix_pro_desmat_prefixo ON tt_pro (desmat varchar_pattern_ops);

-- The grade items with the columns of tv_ipr_fast that the grade-item search filters, shows
-- and sorts by. Only the grade item and its product are joined; the names and orders of the
-- division and subdivision items are read for the rows that need them, so that a search
-- keeps few relations to plan and starts from the rows its condition selects.
CREATE VIEW tv_ipr_busca AS
SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam,
       gra.refpro, pro.refbas, pro.desmat, pro.espmat,
       (SELECT div.nomite FROM tt_div div WHERE div.codite = gra.codcor) AS itediv,
       (SELECT div.orddiv FROM tt_div div WHERE div.codite = gra.codcor) AS orddiv,
       (SELECT sub.nomite FROM tt_sub sub WHERE sub.codite = gra.codtam) AS itesub,
       (SELECT sub.ordsub FROM tt_sub sub WHERE sub.codite = gra.codtam) AS ordsub,
       pro.depart, pro.class1, pro.class2, pro.class3, pro.class4,
       pro.filmar, pro.codmar, pro.tipmar, pro.itemar, pro.tippro, pro.iiptpr, pro.flgser,
       gra.usabon, gra.qtdbon, gra.qtdmul,
       CASE WHEN pro.signat < 0 OR gra.signat < 0 THEN -abs(pro.signat) ELSE pro.signat END AS signat
  FROM tt_gra gra
  JOIN tt_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat;
