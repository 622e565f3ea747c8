-- What the product label searches read of purchases and grade items beyond what the stock
-- needs: the delivery address of an invoice, and on each purchase item the purchased
-- quantity, whether it moves stock and its invoice's operation date (kept by
-- ico_dados_compra, db/functions/106_compras_etiquetas.sql); the invoice view with its state,
-- address and user; the grade-item views with the label layout, weights, unit, remarks and
-- the ECF name.

ALTER TABLE tt_com ADD COLUMN IF NOT EXISTS numend integer;

ALTER TABLE tt_ico ADD COLUMN IF NOT EXISTS qtdcom numeric(15,4);
ALTER TABLE tt_ico ADD COLUMN IF NOT EXISTS lanest char(1);
ALTER TABLE tt_ico ADD COLUMN IF NOT EXISTS com_datope timestamp(0);

DROP VIEW IF EXISTS tv_cmp;
CREATE VIEW tv_cmp AS
SELECT ico.*, com.datcmp, com.filfor, com.codfor, com.finnfe,
       com.codser, com.subser, com.numnot,
       concat_ws('/', NULLIF(trim(com.codser), ''), NULLIF(trim(com.numnot), '')) AS docume,
       com.flgest, com.numend, com.filusu, com.codusu
  FROM tt_ico ico
  JOIN tt_com com ON com.codfil = ico.codfil AND com.sequen = ico.sequen;

CREATE OR REPLACE VIEW tv_ipr AS
SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam, gra.sequen,
       gra.refpro, pro.refbas, pro.desmat, pro.espmat,
       rtrim(pro.desmat || COALESCE(' ' || pro.espmat, '')) AS nompro,
       ddiv.nomdiv, div.nomite AS itediv, div.nomext AS nomitdiv, div.orddiv,
       dsub.nomsub, sub.nomite AS itesub, sub.nomext AS nomitsub, sub.ordsub, sub.codsub,
       dsub.codsal, sub.fatcon,
       pro.depart, pro.class1, pro.class2, pro.class3, pro.class4,
       COALESCE(gra.unidad, pro.unidad) AS unidad, gra.cusrep, gra.locali, gra.graati,
       pro.filmar, pro.codmar, pro.tipmar, pro.itemar, pro.tippro, pro.iiptpr, pro.flgser,
       pro.usalot, pro.valest, gra.usabon, gra.qtdbon, gra.qtdmul, pro.codgra,
       var.precov,
       CASE WHEN pro.signat < 0 OR gra.signat < 0 THEN -abs(pro.signat) ELSE pro.signat END AS signat,
       pro.etique, gra.pesliq, gra.pesbru, COALESCE(gra.unidad, pro.unidad) AS meduni,
       pro.observ, pro.desecf
  FROM tt_gra gra
  JOIN tt_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat
  JOIN tt_div div ON div.codite = gra.codcor
  JOIN td_div ddiv ON ddiv.codtab = div.coddiv
  JOIN tt_sub sub ON sub.codite = gra.codtam
  JOIN td_sub dsub ON dsub.codtab = sub.codsub
  LEFT JOIN tv_var var ON var.filmat = gra.filmat AND var.codmat = gra.codmat
                      AND var.codcor = gra.codcor AND var.codtam = gra.codtam;

CREATE OR REPLACE VIEW tv_ipr_fast AS SELECT * FROM tv_ipr;
