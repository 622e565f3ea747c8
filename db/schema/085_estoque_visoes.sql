-- Views over products and stock documents.

-- Retail selling price of a grade item: its active price in the retail price table
-- (tt_tpr.varejo = 1); with several retail tables, the first by branch and code.
CREATE VIEW tv_var AS
SELECT DISTINCT ON (pre.filmat, pre.codmat, pre.codcor, pre.codtam)
       pre.filmat, pre.codmat, pre.codcor, pre.codtam, pre.precov, pre.filpre, pre.codpre
  FROM tt_pre pre
  JOIN tt_tpr tpr ON tpr.codfil = pre.filpre AND tpr.codpre = pre.codpre
 WHERE tpr.varejo = 1 AND tpr.signat >= 0 AND COALESCE(pre.flgest, 'T') = 'T'
 ORDER BY pre.filmat, pre.codmat, pre.codcor, pre.codtam, pre.filpre, pre.codpre;

-- One row per grade item with its product, grade names and retail price.
CREATE VIEW tv_ipr AS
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
       CASE WHEN pro.signat < 0 OR gra.signat < 0 THEN -abs(pro.signat) ELSE pro.signat END AS signat
  FROM tt_gra gra
  JOIN tt_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat
  JOIN tt_div div ON div.codite = gra.codcor
  JOIN td_div ddiv ON ddiv.codtab = div.coddiv
  JOIN tt_sub sub ON sub.codite = gra.codtam
  JOIN td_sub dsub ON dsub.codtab = sub.codsub
  LEFT JOIN tv_var var ON var.filmat = gra.filmat AND var.codmat = gra.codmat
                      AND var.codcor = gra.codcor AND var.codtam = gra.codtam;

CREATE VIEW tv_ipr_fast AS SELECT * FROM tv_ipr;

-- Purchase items with their invoice.
CREATE VIEW tv_cmp AS
SELECT ico.*, com.datope AS com_datope, com.datcmp, com.filfor, com.codfor, com.finnfe,
       com.codser, com.subser, com.numnot,
       concat_ws('/', NULLIF(trim(com.codser), ''), NULLIF(trim(com.numnot), '')) AS docume
  FROM tt_ico ico
  JOIN tt_com com ON com.codfil = ico.codfil AND com.sequen = ico.sequen;

-- One row per stock movement of a grade item: the stock entries (tt_lan) and the purchase
-- items (tt_ico). lanest 'S' moves stock; 'T' (goods in transit) does not. sitmov 'C' is a
-- cancelled movement. origem/filori/seqori/numori identify the document row; sinlan is the
-- sign letter of the entry reason ('*' for both rows of a transfer).
CREATE VIEW tv_mov AS
SELECT lan.filmat, lan.codmat, lan.codcor, lan.codtam, lan.codfil, lan.codmul,
       lan.datmov, lan.qtdmov, lan.tipmov, lan.docume, dlan.deslan AS nature, lan.vlrmov,
       lan.filusu, lan.codusu, CAST(NULL AS char(3)) AS filcli, CAST(NULL AS char(6)) AS codcli,
       CAST('S' AS char(1)) AS lanest, lan.sitmov,
       CAST('LAN' AS char(3)) AS origem, lan.codfil AS filori, CAST(lan.sequen AS varchar(10)) AS seqori,
       CAST(0 AS integer) AS numori, dlan.sinlan, CAST(NULL AS char(2)) AS codser,
       CAST(NULL AS numeric) AS vlr_cm, CAST(NULL AS numeric) AS vlrcmg,
       lan.fillot, lan.seqlot
  FROM tt_lan lan
  LEFT JOIN td_lan dlan ON dlan.codtab = lan.tiplan
UNION ALL
SELECT ico.filmat, ico.codmat, ico.codcor, ico.codtam, ico.codfil, ico.codmul,
       com.datope, ico.qtdmov, CAST('C' AS char(1)), 
       CAST(concat_ws('/', NULLIF(trim(com.codser), ''), NULLIF(trim(com.numnot), '')) AS varchar(40)),
       CAST('COMPRA' AS varchar(40)), ico.vlrmov,
       com.filusu, com.codusu, com.filfor, com.codfor,
       CAST(CASE ico.sitmov WHEN 'T' THEN 'T' ELSE 'S' END AS char(1)),
       CAST(CASE ico.sitmov WHEN 'C' THEN 'C' ELSE 'N' END AS char(1)),
       CAST('ICO' AS char(3)), ico.codfil, CAST(ico.sequen AS varchar(10)), ico.numite,
       CAST(NULL AS char(1)), com.codser, ico.vlr_cm, ico.vlrcmg,
       ico.fillot, ico.seqlot
  FROM tt_ico ico
  JOIN tt_com com ON com.codfil = ico.codfil AND com.sequen = ico.sequen;

-- The movements that change balances, moved onto the balance row: a package size of a family
-- whose stock is kept under one size (td_sub.codsal) moves fatcon units of that size.
CREATE VIEW tv_movsal AS
SELECT mov.codfil, mov.codmul, mov.filmat, mov.codmat, mov.codcor,
       COALESCE(dsub.codsal, mov.codtam) AS codtam, mov.codtam AS tamori,
       mov.datmov,
       mov.qtdmov * CASE WHEN dsub.codsal IS NOT NULL AND dsub.codsal <> mov.codtam
                         THEN sub.fatcon ELSE 1 END AS qtdmov,
       mov.vlrmov, mov.vlr_cm, mov.vlrcmg, mov.origem, mov.filori, mov.seqori, mov.numori,
       mov.sinlan, mov.tipmov, mov.nature, mov.docume, mov.codser, mov.fillot, mov.seqlot
  FROM tv_mov mov
  JOIN tt_sub sub ON sub.codite = mov.codtam
  JOIN td_sub dsub ON dsub.codtab = sub.codsub
 WHERE mov.lanest IN ('S', 'C') AND mov.sitmov <> 'C';

-- Batch balances.
CREATE VIEW tv_slt AS
SELECT slt.codfil, slt.sequen, slt.codmul, slt.fillot, slt.seqlot, slt.qtdest, slt.reserv
  FROM tt_slt slt;

-- Real balance of every grade item per branch and sub-stock. A package size of a family whose
-- stock is kept under one size reads that size's balance row divided by its factor: codtam is
-- the balance size, tamori the size asked for. salrea = qtdest - reserv.
CREATE VIEW tv_sle AS
SELECT sal.sequen, sal.codfil, sal.codmul, gra.filmat, gra.codmat, gra.codcor,
       sal.codtam, gra.codtam AS tamori,
       round(sal.qtdest / fat.f, 4) AS qtdest,
       round(sal.reserv / fat.f, 4) AS reserv,
       round((sal.qtdest - sal.reserv) / fat.f, 4) AS salrea,
       pro.filmar, pro.codmar, pro.itemar, pro.depart, pro.class1, pro.class2, pro.class3,
       pro.class4, pro.signat
  FROM tt_gra gra
  JOIN tt_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat
  JOIN tt_sub sub ON sub.codite = gra.codtam
  JOIN td_sub dsub ON dsub.codtab = sub.codsub
  CROSS JOIN LATERAL (SELECT CASE WHEN dsub.codsal IS NOT NULL AND dsub.codsal <> gra.codtam
                                  THEN sub.fatcon ELSE 1 END AS f) fat
  JOIN tt_sal sal ON sal.filmat = gra.filmat AND sal.codmat = gra.codmat
                 AND sal.codcor = gra.codcor AND sal.codtam = COALESCE(dsub.codsal, gra.codtam);

-- Average-cost movements as CALCULACUSTOMEDIO stored them.
CREATE VIEW tv_cusmed AS
SELECT nature, docume, qtdmov, ger_custo, fis_custo, ger_custo_uni, fis_custo_uni, tipmov,
       codfil, filmat, codmat, codcor, codtam, datmov, ord_cm, vlrmov, sal_cm, ger_financ,
       fis_financ, codser, datfis
  FROM tt_cusmed;

-- The same, summed per item, nature and direction over a day (datini = datfim = the day) and
-- over a calendar month (datini its first day, datfim its last day). The running figures are
-- those after the group's last movement.
CREATE VIEW tv_cusmedgru AS
WITH base AS (
  SELECT cm.*, date_trunc('day', cm.datmov) AS dia, date_trunc('month', cm.datmov) AS mes,
         CASE WHEN cm.qtdmov < 0 THEN 'S' ELSE 'E' END AS sentido
    FROM tt_cusmed cm
), periodos AS (
  SELECT b.*, b.dia AS datini, b.dia AS datfim FROM base b
  UNION ALL
  SELECT b.*, b.mes, b.mes + interval '1 month' - interval '1 day' FROM base b
)
SELECT nature, CAST(NULL AS varchar(60)) AS docume, sum(qtdmov) AS qtdmov,
       sum(ger_custo) AS ger_custo, sum(fis_custo) AS fis_custo,
       CASE WHEN sum(qtdmov) = 0 THEN 0 ELSE round(abs(sum(ger_custo) / sum(qtdmov)), 4) END AS ger_custo_uni,
       CASE WHEN sum(qtdmov) = 0 THEN 0 ELSE round(abs(sum(fis_custo) / sum(qtdmov)), 4) END AS fis_custo_uni,
       max(tipmov) AS tipmov, codfil, filmat, codmat, codcor, codtam,
       max(datmov) AS datmov,
       (array_agg(ord_cm ORDER BY abs(ord_cm) DESC))[1] AS ord_cm,
       sum(vlrmov) AS vlrmov,
       (array_agg(sal_cm ORDER BY abs(ord_cm) DESC))[1] AS sal_cm,
       (array_agg(ger_financ ORDER BY abs(ord_cm) DESC))[1] AS ger_financ,
       (array_agg(fis_financ ORDER BY abs(ord_cm) DESC))[1] AS fis_financ,
       CAST(NULL AS char(2)) AS codser, date_trunc('day', max(datmov)) AS datfis,
       datini, datfim
  FROM periodos
 GROUP BY codfil, filmat, codmat, codcor, codtam, datini, datfim, sentido, nature;
