-- Supplier taxes of the purchase simulation and the queue of the changes that feed them, the
-- price-formation work rows and the views the price formation reads them through, and the
-- IT-goods tables. The triggers that queue the changes and PRECOPSICOLOGICO are in
-- db/functions/211_precos_impostos.sql.

-- Taxes a supplier's invoice would carry for one unit of a grade item, per supplier, state the
-- supplier ships from and buying branch (written by the supplier-tax recalculation, read by
-- the purchase orders' simulation). They go with their grade item.
CREATE TABLE tt_ifc (
  filmat    char(3)       NOT NULL,
  codmat    char(5)       NOT NULL,
  codcor    integer       NOT NULL,
  codtam    integer       NOT NULL,
  filfor    char(3)       NOT NULL,
  codfor    char(6)       NOT NULL,
  uf_ori    char(2)       NOT NULL,
  filcmp    char(3)       NOT NULL,
  outtax    numeric(15,4),
  vlrfre    numeric(15,4),
  vlrseg    numeric(15,4),
  basipi    numeric(15,4),
  vlripi    numeric(15,4),
  vlripifre numeric(15,4),
  basicm    numeric(15,4),
  vlricm    numeric(15,4),
  bas_st    numeric(15,4),
  vlr_st    numeric(15,4),
  pericm    numeric(9,4),
  lucmva    numeric(9,4),
  desrat    numeric(15,4),
  redicm    numeric(9,4),
  CONSTRAINT pk_ifc PRIMARY KEY (filmat, codmat, codcor, codtam, filfor, codfor, uf_ori, filcmp),
  CONSTRAINT fk_ifc_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam) ON DELETE CASCADE,
  CONSTRAINT fk_ifc_cli FOREIGN KEY (filfor, codfor) REFERENCES tt_cli (filcli, codcli),
  CONSTRAINT fk_ifc_fil FOREIGN KEY (filcmp) REFERENCES td_fil (codfil)
);
CREATE INDEX ix_ifc_filcmp ON tt_ifc (filcmp);
CREATE INDEX ix_ifc_fornecedor ON tt_ifc (filfor, codfor);

-- Queue of changed rows whose taxes the recalculation works off. origem names the source
-- table ("DFIL", "IFO", "PRO", "PXF", "CLI", "IFC", "CFG", "DFRE", "GRA", "DRGC") and regist
-- the changed row's key as fixed-width text; flgest 'N' pending, 'P' claimed by the session
-- userid (USERENV('SESSIONID')). The database queues 'N' entries (triggers); no foreign key:
-- queue rows are never copied with a product.
CREATE TABLE tm_ifc (
  origem varchar(4)  NOT NULL,
  regist varchar(40) NOT NULL,
  flgest char(1)     NOT NULL DEFAULT 'N',
  userid integer,
  CONSTRAINT ck_mifc_flgest CHECK (flgest IN ('N', 'P'))
);
CREATE INDEX ix_mifc_flgest ON tm_ifc (flgest, userid);

-- The grade item's last purchase as a cost origin names the invoice item too.
ALTER TABLE tt_gra ADD COLUMN itecom integer;

-- Price-formation work rows, one per grade item and purchase document item (rows with a
-- document, sequen set) or per grade item for the formation from the registration (no
-- document). The database fills them (with the purchases and the registration); the price
-- formation lists them, one row per price table of the item, through tv_fpv (rows with a
-- document) and tv_fpv_sim (the others), and never writes them. Figures are kept as they were
-- formed; atucus 'F' marks a purchase that does not update the cost. No foreign key: work rows
-- are never copied with a product.
CREATE TABLE tw_fpv (
  -- key and document
  codfil         char(3),
  sequen         char(10),
  codser         char(2),
  subser         char(3),
  numnot         char(9),
  numite         integer,
  docume         varchar(60),
  datope         timestamp(0),
  datcmp         timestamp(0),
  atu_em         timestamp(0),
  observ         text,
  row_num        integer,
  alterado       char(1),
  -- item
  filmat         char(3) NOT NULL,
  codmat         char(5) NOT NULL,
  codcor         integer NOT NULL,
  codtam         integer NOT NULL,
  refpro         varchar(20),
  desmat         varchar(60),
  espmat         varchar(60),
  itediv         varchar(10),
  itesub         varchar(10),
  orddiv         integer,
  ordsub         integer,
  -- supplier and the state the goods come from
  filfor         char(3),
  codfor         char(6),
  nomcli         varchar(60),
  ultnom         varchar(60),
  uf_for         char(2),
  -- purchase totals
  qtdmov         numeric(15,4),
  vlrmov         numeric(15,4),
  vlruni         numeric(15,4),
  vlrfre         numeric(15,4),
  vlrseg         numeric(15,4),
  ipicom         numeric(15,4),
  icmcom         numeric(15,4),
  vlrsub         numeric(15,4),
  vlrtot         numeric(15,4),
  descon         numeric(15,4),
  outtax         numeric(15,4),
  vlrliq         numeric(15,4),
  -- purchase item values
  desite         numeric(15,4),
  ipiite         numeric(15,4),
  icmite         numeric(15,4),
  subite         numeric(15,4),
  freite         numeric(15,4),
  segite         numeric(15,4),
  taxite         numeric(15,4),
  vlricm         numeric(15,4),
  vlripi         numeric(15,4),
  compis         numeric(15,4),
  comcof         numeric(15,4),
  vlr_compis     numeric(15,4),
  vlr_comcof     numeric(15,4),
  vlr_piscof     numeric(15,4),
  piscofins      numeric(15,4),
  icmfre         numeric(15,4),
  alifre         numeric(15,4),
  picfre         numeric(15,4),
  st_fre         numeric(15,4),
  icmsre         numeric(15,4),
  resicm         numeric(15,4),
  pautaf         numeric(15,4),
  aficus         numeric(15,4),
  acrfin         numeric(15,4),
  cusaqs         numeric(15,4),
  cusrep         numeric(15,4),
  perdif         numeric(15,4),
  pertot         numeric(15,4),
  -- sale percentages
  venpis         numeric(15,4),
  vencof         numeric(15,4),
  persoc         numeric(15,4),
  perive         numeric(15,4),
  percom         numeric(15,4),
  perope         numeric(15,4),
  peropefix      numeric(15,4),
  perenc         numeric(15,4),
  perire         numeric(15,4),
  -- sale values and shares
  vlr_venpis     numeric(15,4),
  vlr_vencof     numeric(15,4),
  vlrsoc         numeric(15,4),
  vlrive         numeric(15,4),
  vlrcom         numeric(15,4),
  vlrope         numeric(15,4),
  vlropefix      numeric(15,4),
  vlrenc         numeric(15,4),
  vlrire         numeric(15,4),
  cusfin         numeric(15,4),
  parvlr         numeric(15,4),
  paripi         numeric(15,4),
  paricm         numeric(15,4),
  parsub         numeric(15,4),
  parfre         numeric(15,4),
  partax         numeric(15,4),
  parseg         numeric(15,4),
  pardes         numeric(15,4),
  par_piscof     numeric(15,4),
  par_venpis     numeric(15,4),
  par_vencof     numeric(15,4),
  parcts         numeric(15,4),
  parive         numeric(15,4),
  parcom         numeric(15,4),
  parope         numeric(15,4),
  parire         numeric(15,4),
  paraqs         numeric(15,4),
  -- prices
  perluc         numeric(15,4),
  vlrluc         numeric(15,4),
  precal         numeric(15,4),
  preatu         numeric(15,4),
  difpre         numeric(15,4),
  lucatu         numeric(15,4),
  edperluc       numeric(15,4),
  edprecal       numeric(15,4),
  markup         numeric(15,4),
  markupcal      numeric(15,4),
  vlrmrk         numeric(15,4),
  presug         numeric(15,4),
  acasug         char(1),
  prepsi         char(1),
  -- further cost figures of the row
  margem         numeric(15,4),
  parmar         numeric(15,4),
  persoc_r       numeric(15,4),
  perire_r       numeric(15,4),
  aliint         numeric(15,4),
  parali         numeric(15,4),
  vlrpre         numeric(15,4),
  outdes         numeric(15,4),
  despar         numeric(15,4),
  outras         numeric(15,4),
  parout         numeric(15,4),
  vlrret_ite     numeric(15,4),
  vlrret_uni     numeric(15,4),
  vlrret_par     numeric(15,4),
  pardesesp      numeric(15,4),
  vlrdesesp      numeric(15,4),
  aliicmagr      numeric(15,4),
  vlricmagr      numeric(15,4),
  paricmagr      numeric(15,4),
  pisfre         numeric(15,4),
  pfrpis         numeric(15,4),
  pstfre         numeric(15,4),
  aprbon         numeric(15,4),
  paraprbon      numeric(15,4),
  par_compis     numeric(15,4),
  par_comcof     numeric(15,4),
  perive_pertot  numeric(15,4),
  ultela         numeric(15,4),
  diaela         integer,
  subtri         char(1),
  atucus         char(1) DEFAULT 'T'
);
CREATE INDEX ix_wfpv_item ON tw_fpv (filmat, codmat, codcor, codtam);
CREATE INDEX ix_wfpv_fornecedor ON tw_fpv (filfor, codfor);
CREATE INDEX ix_wfpv_documento ON tw_fpv (codfil, sequen, numite);

-- The prices of a grade item in every table (the price views, the item's removal).
CREATE INDEX ix_pre_grade ON tt_pre (filmat, codmat, codcor, codtam);

-- The work rows of the price formation, one per price table of the item (tt_pre), with what
-- the price formation reads of the product, the grade item, the price table and its branch:
--   perluc, markup   the profit and markup stored for the table (tt_pre), else the row's
--   preatu, precov   the table's current price (the price before the formation)
--   multip           the table's price multiplier, 1 when it has none
--   regtri, tipluc   the tax regime of the table's destination branch, or of the
--                    installation's branch (tt_idf.codloj) when it has none
--   descriptions     of the product, the grade item and the supplier as they are now
-- every other figure as the work row holds it.
CREATE VIEW tv_fpv_tabelas AS
SELECT fpv.codfil, fpv.sequen, fpv.codser, fpv.subser, fpv.numnot, fpv.numite, fpv.docume, fpv.datope,
       fpv.datcmp, fpv.atu_em, fpv.observ, fpv.row_num, fpv.alterado, fpv.filmat, fpv.codmat,
       fpv.codcor, fpv.codtam, gra.refpro AS refpro, pro.desmat AS desmat, pro.espmat AS espmat,
       COALESCE(div.nomite, fpv.itediv) AS itediv, COALESCE(sub.nomite, fpv.itesub) AS itesub,
       COALESCE(div.orddiv, fpv.orddiv) AS orddiv, COALESCE(sub.ordsub, fpv.ordsub) AS ordsub,
       fpv.filfor, fpv.codfor, COALESCE(cli.nomcli, fpv.nomcli) AS nomcli,
       COALESCE(cli.ultnom, fpv.ultnom) AS ultnom, fpv.uf_for, fpv.qtdmov, fpv.vlrmov, fpv.vlruni,
       fpv.vlrfre, fpv.vlrseg, fpv.ipicom, fpv.icmcom, fpv.vlrsub, fpv.vlrtot, fpv.descon,
       fpv.outtax, fpv.vlrliq, fpv.desite, fpv.ipiite, fpv.icmite, fpv.subite, fpv.freite,
       fpv.segite, fpv.taxite, fpv.vlricm, fpv.vlripi, fpv.compis, fpv.comcof, fpv.vlr_compis,
       fpv.vlr_comcof, fpv.vlr_piscof, fpv.piscofins, fpv.icmfre, fpv.alifre, fpv.picfre,
       fpv.st_fre, fpv.icmsre, fpv.resicm, fpv.pautaf, fpv.aficus, fpv.acrfin, fpv.cusaqs,
       fpv.cusrep, fpv.perdif, fpv.pertot, fpv.venpis, fpv.vencof, fpv.persoc, fpv.perive,
       fpv.percom, fpv.perope, fpv.peropefix, fpv.perenc, fpv.perire, fpv.vlr_venpis,
       fpv.vlr_vencof, fpv.vlrsoc, fpv.vlrive, fpv.vlrcom, fpv.vlrope, fpv.vlropefix, fpv.vlrenc,
       fpv.vlrire, fpv.cusfin, fpv.parvlr, fpv.paripi, fpv.paricm, fpv.parsub, fpv.parfre,
       fpv.partax, fpv.parseg, fpv.pardes, fpv.par_piscof, fpv.par_venpis, fpv.par_vencof,
       fpv.parcts, fpv.parive, fpv.parcom, fpv.parope, fpv.parire, fpv.paraqs,
       COALESCE(pre.perluc, fpv.perluc) AS perluc, fpv.vlrluc, fpv.precal, pre.precov AS preatu,
       fpv.difpre, fpv.lucatu, fpv.edperluc, fpv.edprecal,
       COALESCE(pre.markup, fpv.markup) AS markup, fpv.markupcal, fpv.vlrmrk, fpv.presug,
       fpv.acasug, gra.prepsi AS prepsi, fpv.margem, fpv.parmar, fpv.persoc_r, fpv.perire_r,
       fpv.aliint, fpv.parali, fpv.vlrpre, fpv.outdes, fpv.despar, fpv.outras, fpv.parout,
       fpv.vlrret_ite, fpv.vlrret_uni, fpv.vlrret_par, fpv.pardesesp, fpv.vlrdesesp, fpv.aliicmagr,
       fpv.vlricmagr, fpv.paricmagr, fpv.pisfre, fpv.pfrpis, fpv.pstfre, fpv.aprbon, fpv.paraprbon,
       fpv.par_compis, fpv.par_comcof, fpv.perive_pertot, fpv.ultela, fpv.diaela, fpv.subtri,
       fpv.atucus, pre.filpre, pre.codpre, pre.precov, COALESCE(pre.multip, 1) AS multip,
       pre.codmoe, tpr.despre, tpr.varejo, tpr.signat AS tpr_signat, pro.depart, pro.class1,
       pro.class2, pro.class3, pro.class4, pro.subfed, pro.codncm, pro.tipmpb, pro.oripro,
       gra.mvacom, gra.datfpv AS gra_datfpv, gra.filcom AS gra_filcom, gra.seqcom AS gra_seqcom,
       gra.itecom AS gra_itecom, dfil.regtri, dfil.tipluc
  FROM tw_fpv fpv
  JOIN tt_gra gra ON gra.filmat = fpv.filmat AND gra.codmat = fpv.codmat
                 AND gra.codcor = fpv.codcor AND gra.codtam = fpv.codtam
  JOIN tt_pro pro ON pro.filmat = fpv.filmat AND pro.codmat = fpv.codmat
  JOIN tt_pre pre ON pre.filmat = fpv.filmat AND pre.codmat = fpv.codmat
                 AND pre.codcor = fpv.codcor AND pre.codtam = fpv.codtam
  JOIN tt_tpr tpr ON tpr.codfil = pre.filpre AND tpr.codpre = pre.codpre
  LEFT JOIN tt_div div ON div.codite = fpv.codcor
  LEFT JOIN tt_sub sub ON sub.codite = fpv.codtam
  LEFT JOIN tt_cli cli ON cli.filcli = fpv.filfor AND cli.codcli = fpv.codfor
  LEFT JOIN td_fil dfil ON dfil.codfil = COALESCE(tpr.fildes, (SELECT idf.codloj FROM tt_idf idf LIMIT 1));

-- The price formation from the purchases: work rows with a purchase document.
CREATE VIEW tv_fpv AS
SELECT * FROM tv_fpv_tabelas WHERE sequen IS NOT NULL;

-- The price formation from the registration (the simulation): work rows without a document.
CREATE VIEW tv_fpv_sim AS
SELECT * FROM tv_fpv_tabelas WHERE sequen IS NULL;

-- Caps of the eight categories of the IT-goods zero rate (desmpb "Inciso I" ... "Inciso VIII",
-- vlrmax the value cap), read when tt_fun registers "TD_MPB".
CREATE TABLE td_mpb (
  codtab integer       NOT NULL,
  desmpb varchar(40)   NOT NULL,
  vlrmax numeric(15,2),
  mpbati char(1)       NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dmpb PRIMARY KEY (codtab)
);

-- The IT-goods evaluation of the price formation is on while this table holds a row; nothing
-- else of it is read.
CREATE TABLE tt_mpb (
  codtab integer NOT NULL,
  CONSTRAINT pk_mpb PRIMARY KEY (codtab)
);
