-- The grade items' view reads each item's retail price (the first retail table's, as tv_var
-- gives it) by the item's own key: joined to tv_var, the server sorted every price row of the
-- store to find the one item a search asked for.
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
       pro.observ, pro.desecf,
       div.coddiv,
       CAST(COALESCE(NULLIF(btrim(pro.nomimg), ''), NULLIF(btrim(img.nomimg), ''),
                     NULLIF(btrim(dep.imgdep), '')) AS varchar(255)) AS nomimg,
       pro.codncm,
       mar.desmar AS marca
  FROM tt_gra gra
  JOIN tt_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat
  JOIN tt_div div ON div.codite = gra.codcor
  JOIN td_div ddiv ON ddiv.codtab = div.coddiv
  JOIN tt_sub sub ON sub.codite = gra.codtam
  JOIN td_sub dsub ON dsub.codtab = sub.codsub
  LEFT JOIN LATERAL (SELECT pre.precov
                       FROM tt_pre pre
                       JOIN tt_tpr tpr ON tpr.codfil = pre.filpre AND tpr.codpre = pre.codpre
                      WHERE pre.filmat = gra.filmat AND pre.codmat = gra.codmat
                        AND pre.codcor = gra.codcor AND pre.codtam = gra.codtam
                        AND tpr.varejo = 1 AND tpr.signat >= 0 AND COALESCE(pre.flgest, 'T') = 'T'
                      ORDER BY pre.filpre, pre.codpre
                      LIMIT 1) var ON true
  LEFT JOIN td_img img ON img.codtab = pro.codimg
  LEFT JOIN td_dep dep ON dep.codtab = pro.depart
  LEFT JOIN tt_mar mar ON mar.filmar = pro.filmar AND mar.codmar = pro.codmar
                      AND mar.itemar = pro.itemar;
