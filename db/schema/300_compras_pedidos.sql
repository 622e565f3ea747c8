-- Purchasing: purchase orders with their instalments and discounts, goods receipts, and what
-- the order screens read of other owners' tables.
--
-- Keys are text of fixed width, right-aligned with leading blanks (numped char(8), an item's
-- sequen char(10) from the sequence sqipe, numpar char(2)); char(n) keeps the blanks.
--
-- No per-row trigger on tt_ipe or tt_irc: their rows move no stock, and a trigger there would
-- cost every save of a long order one call per item.

-- ---------------------------------------------------------------- purchase orders

-- versao: the header's row version, raised by the database at every update of the row
-- (tg_ped_versao); the order screen's update compares the version it read, so a header saved
-- by another station since touches no row and the save fails.
-- (The states stay unchecked: the replenishment orders other programs write here have states
-- of their own.)
ALTER TABLE tt_ped ADD COLUMN versao integer NOT NULL DEFAULT 1;

-- qtdite = qtdped x valcon, valcon with 4 decimals: the stock quantity keeps them.
ALTER TABLE tt_ipe
  ALTER COLUMN qtdite TYPE numeric(15,4);
-- An item's identifier is unique across orders (tt_dxi.seqipe names it). (An installation whose
-- orders, some written by other programs, already repeat one gets the rule, and the discounts'
-- link to their items below, once they are resolved: db/regras.sql.)
CALL public.aplica_regra_unica(
  'ak_ipe_sequen', 'tt_ipe', 'ALTER TABLE tt_ipe ADD CONSTRAINT ak_ipe_sequen UNIQUE (sequen)',
  'sequen', 'sequen IS NOT NULL', ARRAY['sequen'],
  'cada item de pedido de compra tem um identificador (SEQUEN) só seu',
  'dê aos itens repetidos identificadores novos, tirados da sequência SQIPE e alinhados à direita em 10 caracteres');
-- The order items a purchase received (the item query's "orders of the last purchase").
CREATE INDEX ix_ipe_compra ON tt_ipe (filico, seqico) WHERE seqico IS NOT NULL;

-- Identifiers of order items: the program reads the next value and stores it right-aligned
-- in 10 characters.
CREATE SEQUENCE sqipe START 1;

-- Instalments of an order.
CREATE TABLE tt_cpe (
  codfil char(3)       NOT NULL,
  numped char(8)       NOT NULL,
  numpar char(2)       NOT NULL,
  datven timestamp(0),
  vlrpar numeric(12,2),
  CONSTRAINT pk_cpe PRIMARY KEY (codfil, numped, numpar),
  CONSTRAINT fk_cpe_ped FOREIGN KEY (codfil, numped) REFERENCES tt_ped (codfil, numped)
);

-- Discounts (positive percentage) and increases (negative) of a whole order; tipdes a
-- td_des code.
CREATE TABLE tt_pedxddes (
  codfil char(3)       NOT NULL,
  numdes integer       NOT NULL,
  numped char(8)       NOT NULL,
  tipdes integer,
  descon numeric(9,4),
  CONSTRAINT pk_pedxddes PRIMARY KEY (codfil, numdes, numped),
  CONSTRAINT fk_pedxddes_ped FOREIGN KEY (codfil, numped) REFERENCES tt_ped (codfil, numped)
);
CREATE INDEX ix_pedxddes_ped ON tt_pedxddes (codfil, numped);

-- Discounts and increases of one order item (seqipe = tt_ipe.sequen), same signs.
CREATE TABLE tt_dxi (
  codfil char(3)       NOT NULL,
  numdes integer       NOT NULL,
  seqipe char(10)      NOT NULL,
  tipdes integer,
  descon numeric(9,4),
  CONSTRAINT pk_dxi PRIMARY KEY (codfil, numdes, seqipe)
);
CALL public.aplica_chave_estrangeira('fk_dxi_ipe', 'tt_dxi', ARRAY['seqipe'], 'tt_ipe', ARRAY['sequen'],
                                     'DEFERRABLE INITIALLY IMMEDIATE', 'ak_ipe_sequen');
CREATE INDEX ix_dxi_item ON tt_dxi (seqipe);

-- Orders exchanged electronically with suppliers: codfor = the supplier's branch followed by
-- its trimmed code, numped = the order's external number zero-filled to 12 digits. A row
-- locks the supplier of the order on the screen.
CREATE TABLE ti_des (
  codfor varchar(12)   NOT NULL,
  numped varchar(12)   NOT NULL,
  datinc timestamp(0)  DEFAULT localtimestamp(0),
  CONSTRAINT pk_ides PRIMARY KEY (codfor, numped)
);

-- ---------------------------------------------------------------- limits, terms, taxes

-- Purchase limit of a branch (NULL or 0: none).
ALTER TABLE td_fil ADD COLUMN limcom numeric(15,2);
-- A user's average payment term window in days and purchase limit (0 or NULL: none).
ALTER TABLE tt_usu
  ADD COLUMN przpag_min integer,
  ADD COLUMN przpag_max integer,
  ADD COLUMN limcom     numeric(15,2);
-- The ICMS base of a supplier's items, as a percentage of the item value.
ALTER TABLE tt_pxf ADD COLUMN basicm numeric(9,4);
-- What the order screen shows of a price table: the total quantity flag and its categories.
ALTER TABLE tt_tpr
  ADD COLUMN totqtd char(1) DEFAULT 'F',
  ADD COLUMN categ1 integer,
  ADD COLUMN categ2 integer,
  ADD COLUMN categ3 integer;
-- The kind of a document payable (td_dop), which the order items show for a purchase's
-- payments.
ALTER TABLE tt_dop ADD COLUMN coddop integer;
-- An external code of a grade item (a supplier's or an integration's).
ALTER TABLE tt_gra ADD COLUMN codext varchar(20);

-- Barcodes added without a branch (the receipt's save keeps a replaced reference as one)
-- belong to the installation's branch.
CREATE FUNCTION filial_instalacao() RETURNS char(3)
LANGUAGE sql STABLE AS $$ SELECT idf.codloj FROM tt_idf idf LIMIT 1 $$;
ALTER TABLE tt_ean ALTER COLUMN codfil SET DEFAULT filial_instalacao();

-- The grade reference is unique: a constraint, named as the receipt's save expects it in the
-- error, which the lookups by reference read as before.
ALTER TABLE tt_gra ADD CONSTRAINT ak_gra_refpro UNIQUE (refpro);
DROP INDEX ux_gra_refpro;

-- ---------------------------------------------------------------- goods receipts

-- Receipt numbers, distinct in every branch; sq_rcp gives them (tg_rcp_numera).
CREATE SEQUENCE sq_rcp START 1;

-- One receipt per supplier invoice: the natural key (supplier, series, subseries, number) is
-- unique with a receipt without subseries (subser NULL) counted as one value.
CREATE TABLE tt_rcp (
  codfil char(3)       NOT NULL,
  sequen char(10)      NOT NULL,
  filfor char(3)       NOT NULL,
  codfor char(6)       NOT NULL,
  tipfor char(1),
  codser varchar(2)    NOT NULL,
  subser char(3),
  numnot char(9)       NOT NULL,
  datrcp timestamp(0),
  atu_em timestamp(0)  DEFAULT localtimestamp(0),
  flgest char(1)       NOT NULL DEFAULT 'A',
  filusu char(3),
  codusu varchar(6),
  filsup char(3),
  codsup varchar(6),
  observ text,
  numvol integer,
  CONSTRAINT pk_rcp PRIMARY KEY (codfil, sequen),
  CONSTRAINT ak_rcp_nota UNIQUE NULLS NOT DISTINCT (filfor, codfor, codser, subser, numnot),
  CONSTRAINT fk_rcp_cli FOREIGN KEY (filfor, codfor) REFERENCES tt_cli (filcli, codcli),
  CONSTRAINT ck_rcp_flgest CHECK (flgest IN ('A', 'E'))
);

-- The items counted (quantity in the product's sale unit).
CREATE TABLE tt_irc (
  codfil char(3)       NOT NULL,
  sequen char(10)      NOT NULL,
  numite integer       NOT NULL,
  filmat char(3)       NOT NULL,
  codmat char(5)       NOT NULL,
  codcor integer       NOT NULL,
  codtam integer       NOT NULL,
  qtdite numeric(15,4) NOT NULL DEFAULT 0,
  codbus varchar(20),
  CONSTRAINT pk_irc PRIMARY KEY (codfil, sequen, numite),
  CONSTRAINT fk_irc_rcp FOREIGN KEY (codfil, sequen) REFERENCES tt_rcp (codfil, sequen),
  CONSTRAINT fk_irc_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam)
);
CREATE INDEX ix_irc_item ON tt_irc (filmat, codmat, codcor, codtam);

-- ---------------------------------------------------------------- views

-- The grade items' view gains, at the end, what the purchase order reads of a grade item and
-- its product (the retail price stays a look-up by the item's key).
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
       mar.desmar AS marca,
       pro.decima, gra.precom, gra.datcom, gra.qtdcom, gra.icmcom, gra.ipicom, gra.filcom,
       gra.seqcom, gra.volume, pro.subfre, pro.desfre, gra.prefis, gra.qtdrep, gra.ptoqtd,
       gra.minqtd, gra.valcon, COALESCE(gra.unifor, pro.unifor) AS unifor, gra.qtdemb,
       gra.graabc, gra.graxyz, pro.codniv, pro.resipi, pro.filcla, pro.seqcla, gra.forlin,
       pro.codsaz, gra.codext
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

CREATE OR REPLACE VIEW tv_ipr_fast AS
SELECT ipr.filmat, ipr.codmat, ipr.codcor, ipr.codtam, ipr.sequen,
       ipr.refpro, ipr.refbas, ipr.desmat, ipr.espmat, ipr.nompro,
       ipr.nomdiv, ipr.itediv, ipr.nomitdiv, ipr.orddiv,
       ipr.nomsub, ipr.itesub, ipr.nomitsub, ipr.ordsub, ipr.codsub, ipr.codsal, ipr.fatcon,
       ipr.depart, ipr.class1, ipr.class2, ipr.class3, ipr.class4,
       ipr.unidad, ipr.cusrep, ipr.locali, ipr.graati,
       ipr.filmar, ipr.codmar, ipr.tipmar, ipr.itemar, ipr.tippro, ipr.iiptpr, ipr.flgser,
       ipr.usalot, ipr.valest, ipr.usabon, ipr.qtdbon, ipr.qtdmul, ipr.codgra,
       ipr.precov, ipr.signat,
       ipr.etique, ipr.pesliq, ipr.pesbru, ipr.meduni, ipr.observ, ipr.desecf,
       ipr.coddiv, ipr.nomimg, ipr.codncm, ipr.marca,
       ipr.decima, ipr.precom, ipr.datcom, ipr.qtdcom, ipr.icmcom, ipr.ipicom, ipr.filcom,
       ipr.seqcom, ipr.volume, ipr.subfre, ipr.desfre, ipr.prefis, ipr.qtdrep, ipr.ptoqtd,
       ipr.minqtd, ipr.valcon, ipr.unifor, ipr.qtdemb, ipr.graabc, ipr.graxyz, ipr.codniv,
       ipr.resipi, ipr.filcla, ipr.seqcla, ipr.forlin, ipr.codsaz, ipr.codext
  FROM tv_ipr ipr;

-- The instalments payable of a purchase (codfil, sequen = tt_com's key): due date and value,
-- and, once a document payable settles one, the document (fildop, seqdop), its date and kind.
CREATE VIEW tv_pgt AS
SELECT pag.codfil, pag.sequen, pag.numpar, pag.datven, pag.vlrpar, pag.flgest,
       pag.fildop, pag.seqdop, dop.datpgt, dop.coddop
  FROM tt_pag pag
  LEFT JOIN tt_dop dop ON dop.codfil = pag.fildop AND dop.sequen = pag.seqdop;

-- The kinds of document (td_dop) a purchase's instalments are settled with, one row per kind.
CREATE VIEW tv_dpg AS
SELECT DISTINCT pgt.codfil, pgt.sequen, pgt.coddop
  FROM tv_pgt pgt
 WHERE pgt.coddop IS NOT NULL;

-- A grade item in a branch: its stock in the main sub-stock (0) with the order points and
-- locations, and its last purchase (the invoice, the supplier and the date).
CREATE VIEW tv_gra_det AS
SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam, fil.codfil,
       COALESCE(sal.qtdest, 0) AS qtdest, COALESCE(sal.reserv, 0) AS reserv,
       COALESCE(sal.qtdest, 0) - COALESCE(sal.reserv, 0) AS salrea,
       sal.ptoped, sal.qtdmin, sal.qtdmax, COALESCE(sal.qtdrep, gra.qtdrep) AS qtdrep,
       sal.local1, sal.local2, sal.local3, sal.fazcmp,
       gra.precom, gra.datcom, gra.qtdcom, gra.icmcom, gra.ipicom, gra.filcom, gra.seqcom,
       com.filfor AS com_filfor, com.codfor AS com_codfor, cli.nomcli AS com_nomfor,
       com.codser AS com_codser, com.subser AS com_subser, com.numnot AS com_numnot
  FROM tt_gra gra
  CROSS JOIN td_fil fil
  LEFT JOIN tt_sal sal ON sal.codfil = fil.codfil AND sal.filmat = gra.filmat
                      AND sal.codmat = gra.codmat AND sal.codcor = gra.codcor
                      AND sal.codtam = gra.codtam AND sal.codmul = 0
  LEFT JOIN tt_com com ON com.codfil = gra.filcom AND com.sequen = gra.seqcom
  LEFT JOIN tt_cli cli ON cli.filcli = com.filfor AND cli.codcli = com.codfor;
