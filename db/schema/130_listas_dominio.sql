-- The code tables the domain lists read (and the few master tables some lists read), with the
-- columns the lists need: each code table has its key (codtab, or the code the list carries),
-- a description and, where the list shows it, an active flag ('T' active, anything else
-- deactivated). They are maintained outside this program; later files add what other screens need.

-- Reasons of cash withdrawals and top-ups.
CREATE TABLE td_cai (
  codtab integer NOT NULL,
  cx_des varchar(40) NOT NULL,
  cx_ati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dcai PRIMARY KEY (codtab)
);

-- Cards.
CREATE TABLE td_car (
  codtab integer NOT NULL,
  desout varchar(40) NOT NULL,
  carati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dcar PRIMARY KEY (codtab)
);

-- Collection portfolios.
CREATE TABLE td_ccb (
  codtab integer NOT NULL,
  desccb varchar(40) NOT NULL,
  ccbati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dccb PRIMARY KEY (codtab)
);

-- Current-account types.
CREATE TABLE td_ccc (
  codtab integer NOT NULL,
  desccc varchar(40) NOT NULL,
  cccati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dccc PRIMARY KEY (codtab)
);

-- Fiscal operation codes.
CREATE TABLE td_cfo (
  codtab integer NOT NULL,
  descfo varchar(60) NOT NULL,
  cfoati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dcfo PRIMARY KEY (codtab)
);

-- Kinds of delay.
CREATE TABLE td_clt (
  codtab integer NOT NULL,
  desclt varchar(60) NOT NULL,
  CONSTRAINT pk_dclt PRIMARY KEY (codtab)
);

-- Bearers of receivables; gertit 'T': generates bills.
CREATE TABLE td_cob (
  codtab integer NOT NULL,
  descob varchar(40) NOT NULL,
  cobati char(1) NOT NULL DEFAULT 'T',
  tipcob char(1),
  gertit char(1) NOT NULL DEFAULT 'F',
  CONSTRAINT pk_dcob PRIMARY KEY (codtab)
);

-- Data collectors.
CREATE TABLE td_col (
  codtab integer NOT NULL,
  nomcol varchar(40) NOT NULL,
  colati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dcol PRIMARY KEY (codtab)
);

-- Contact relations; tipcon 'J': legal/financial degree; clacon 'F': family.
CREATE TABLE td_con (
  codtab integer NOT NULL,
  descon varchar(40) NOT NULL,
  conati char(1) NOT NULL DEFAULT 'T',
  tipcon char(1),
  clacon char(1),
  CONSTRAINT pk_dcon PRIMARY KEY (codtab)
);

-- Business units (result centres; also the receivable document kinds).
CREATE TABLE td_ctr (
  codtab integer NOT NULL,
  desctr varchar(40) NOT NULL,
  ctrati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dctr PRIMARY KEY (codtab)
);

-- Cost centres.
CREATE TABLE td_cus (
  codtab integer NOT NULL,
  cencus varchar(40) NOT NULL,
  cusati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dcus PRIMARY KEY (codtab)
);

-- Call and workflow classifications; tipcws 'A' both, 'S' calls, 'W' workflow.
CREATE TABLE td_cws (
  codtab integer NOT NULL,
  descws varchar(60) NOT NULL,
  cwsati char(1) NOT NULL DEFAULT 'T',
  tipcws char(1) NOT NULL DEFAULT 'A',
  CONSTRAINT pk_dcws PRIMARY KEY (codtab)
);

-- Kinds of discount.
CREATE TABLE td_des (
  codtab integer NOT NULL,
  tipdes varchar(40) NOT NULL,
  CONSTRAINT pk_ddes PRIMARY KEY (codtab)
);

-- Kinds of payable document.
CREATE TABLE td_dop (
  codtab integer NOT NULL,
  desdop varchar(40) NOT NULL,
  dopati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_ddop PRIMARY KEY (codtab)
);

-- Kinds of bill.
CREATE TABLE td_ecb (
  codtab integer NOT NULL,
  desecb varchar(40) NOT NULL,
  ecbati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_decb PRIMARY KEY (codtab)
);

-- Finance companies.
CREATE TABLE td_fin (
  codtab integer NOT NULL,
  desfin varchar(40) NOT NULL,
  finati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dfin PRIMARY KEY (codtab)
);

-- Fiscal classifications.
CREATE TABLE td_fis (
  codtab integer NOT NULL,
  codfis varchar(20) NOT NULL,
  fisati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dfis PRIMARY KEY (codtab)
);

-- Freight policies; dfre_tipcob: 'V','E','P','Q','R'.
CREATE TABLE td_fre (
  codtab      integer NOT NULL,
  desfre      varchar(60) NOT NULL,
  freati      char(1) NOT NULL DEFAULT 'T',
  dfre_tipcob char(1),
  dfre_valpes numeric(15,4),
  dfre_mindes numeric(15,2),
  dfre_valqtd numeric(15,4),
  dfre_perven numeric(7,4),
  dfre_valent numeric(15,2),
  dfre_perdes numeric(7,4),
  dfre_fremin numeric(15,2),
  CONSTRAINT pk_dfre PRIMARY KEY (codtab)
);

-- Functionalities.
CREATE TABLE td_fun (
  codtab integer NOT NULL,
  desfun varchar(60) NOT NULL,
  funati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dfun PRIMARY KEY (codtab)
);

-- Groups.
CREATE TABLE td_gru (
  codtab integer NOT NULL,
  desgru varchar(40) NOT NULL,
  gruati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dgru PRIMARY KEY (codtab)
);

-- ICMS rates (the rate as text).
CREATE TABLE td_icm (
  codtab integer NOT NULL,
  resicm varchar(20) NOT NULL,
  icmati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dicm PRIMARY KEY (codtab)
);

-- ICMS rates on entries from other states.
CREATE TABLE td_ies (
  codtab integer NOT NULL,
  icmses varchar(20) NOT NULL,
  es_ati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dies PRIMARY KEY (codtab)
);

-- ICMS rates of small companies.
CREATE TABLE td_ime (
  codtab integer NOT NULL,
  icmsme varchar(20) NOT NULL,
  me_ati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dime PRIMARY KEY (codtab)
);

-- Picture groups; nomimg: the group's picture file.
CREATE TABLE td_img (
  codtab integer NOT NULL,
  desimg varchar(40) NOT NULL,
  imgati char(1) NOT NULL DEFAULT 'T',
  nomimg varchar(254),
  CONSTRAINT pk_dimg PRIMARY KEY (codtab)
);

-- Collection instructions.
CREATE TABLE td_ins (
  codtab integer NOT NULL,
  desins varchar(60) NOT NULL,
  insati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dins PRIMARY KEY (codtab)
);

-- ICMS reductions to 7%.
CREATE TABLE td_ir1 (
  codtab integer NOT NULL,
  icmsr1 varchar(20) NOT NULL,
  r1_ati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dir1 PRIMARY KEY (codtab)
);

-- ICMS reductions to 12%.
CREATE TABLE td_ir2 (
  codtab integer NOT NULL,
  icmsr2 varchar(20) NOT NULL,
  r2_ati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dir2 PRIMARY KEY (codtab)
);

-- ICMS base reductions: resale and final-consumer texts; aplcon: 'T','D','O','F'.
CREATE TABLE td_ire (
  codtab integer NOT NULL,
  icmsre varchar(20) NOT NULL,
  re_ati char(1) NOT NULL DEFAULT 'T',
  redcon varchar(20),
  aplcon char(1),
  CONSTRAINT pk_dire PRIMARY KEY (codtab)
);

-- ISS rates.
CREATE TABLE td_iss (
  codtab integer NOT NULL,
  resiss varchar(20) NOT NULL,
  issati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_diss PRIMARY KEY (codtab)
);

-- Justifications of delays.
CREATE TABLE td_jus (
  codtab integer NOT NULL,
  desjus varchar(60) NOT NULL,
  CONSTRAINT pk_djus PRIMARY KEY (codtab)
);

-- Kinds of release.
CREATE TABLE td_lib (
  codtab integer NOT NULL,
  deslib varchar(60) NOT NULL,
  CONSTRAINT pk_dlib PRIMARY KEY (codtab)
);

-- Lists of controlled products.
CREATE TABLE td_lpc (
  codtab integer NOT NULL,
  deslpc varchar(40) NOT NULL,
  lpcati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dlpc PRIMARY KEY (codtab)
);

-- Units of measure (codtab is what tt_gra.unidad holds).
CREATE TABLE td_med (
  codtab varchar(6) NOT NULL,
  unimed varchar(20) NOT NULL,
  medati char(1) NOT NULL DEFAULT 'T',
  desmed varchar(60),
  CONSTRAINT pk_dmed PRIMARY KEY (codtab)
);

-- System modules.
CREATE TABLE td_mod (
  codtab integer NOT NULL,
  modulo varchar(40) NOT NULL,
  CONSTRAINT pk_dmod PRIMARY KEY (codtab)
);

-- Assembly standards (tt_pro.codmon).
CREATE TABLE td_mon (
  codtab integer NOT NULL,
  desmon varchar(40) NOT NULL,
  monati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dmon PRIMARY KEY (codtab)
);

-- Service levels; fatniv: the level's service factor.
CREATE TABLE td_niv (
  codtab integer NOT NULL,
  desniv varchar(40) NOT NULL,
  nivati char(1) NOT NULL DEFAULT 'T',
  fatniv numeric(15,4),
  CONSTRAINT pk_dniv PRIMARY KEY (codtab)
);

-- Other means of payment.
CREATE TABLE td_out (
  codtab integer NOT NULL,
  descar varchar(40) NOT NULL,
  outati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dout PRIMARY KEY (codtab)
);

-- Weight ranges (pesini to pesfim, inclusive).
CREATE TABLE td_pes (
  codtab integer NOT NULL,
  despes varchar(40) NOT NULL,
  pesati char(1) NOT NULL DEFAULT 'T',
  pesini numeric(15,3),
  pesfim numeric(15,3),
  CONSTRAINT pk_dpes PRIMARY KEY (codtab)
);

-- Severities.
CREATE TABLE td_pri (
  codtab integer NOT NULL,
  despri varchar(40) NOT NULL,
  priati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dpri PRIMARY KEY (codtab)
);

-- Delivery regions (tt_end.regiao).
CREATE TABLE td_reg (
  codtab integer NOT NULL,
  regiao varchar(40) NOT NULL,
  regati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dreg PRIMARY KEY (codtab)
);

-- Calculation rules (tt_pro.codrgc); flgenc: used by customer orders.
CREATE TABLE td_rgc (
  codtab integer NOT NULL,
  desrgc varchar(60) NOT NULL,
  rgcati char(1) NOT NULL DEFAULT 'T',
  flgenc char(1),
  CONSTRAINT pk_drgc PRIMARY KEY (codtab)
);

-- Results.
CREATE TABLE td_ros (
  codtab integer NOT NULL,
  result varchar(40) NOT NULL,
  rosati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dros PRIMARY KEY (codtab)
);

-- Result titles; tipcta_drtt 'G': general account.
CREATE TABLE td_rtt (
  codtab      integer NOT NULL,
  desrtt      varchar(60) NOT NULL,
  tipcta_drtt char(1),
  CONSTRAINT pk_drtt PRIMARY KEY (codtab)
);

-- Kinds of additional service.
CREATE TABLE td_sad (
  codtab integer NOT NULL,
  dessad varchar(40) NOT NULL,
  sadati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dsad PRIMARY KEY (codtab)
);

-- Product seasons.
CREATE TABLE td_saz (
  codtab integer NOT NULL,
  dessaz varchar(40) NOT NULL,
  sazati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dsaz PRIMARY KEY (codtab)
);

-- Sectors.
CREATE TABLE td_set (
  codtab integer NOT NULL,
  desset varchar(40) NOT NULL,
  setati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dset PRIMARY KEY (codtab)
);

-- Situations.
CREATE TABLE td_sit (
  codtab integer NOT NULL,
  dessit varchar(40) NOT NULL,
  sitati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dsit PRIMARY KEY (codtab)
);

-- Federal tax situations.
CREATE TABLE td_stf (
  codtab integer NOT NULL,
  desstf varchar(60) NOT NULL,
  stfati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dstf PRIMARY KEY (codtab)
);

-- Kinds of bank transfer.
CREATE TABLE td_ted (
  codtab integer NOT NULL,
  dested varchar(40) NOT NULL,
  tedati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dted PRIMARY KEY (codtab)
);

-- Tax codes.
CREATE TABLE td_tri (
  codtab integer NOT NULL,
  codtri varchar(10) NOT NULL,
  triati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dtri PRIMARY KEY (codtab)
);

-- Vehicle colours.
CREATE TABLE td_vcr (
  codtab integer NOT NULL,
  descor varchar(40) NOT NULL,
  corati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dvcr PRIMARY KEY (codtab)
);

-- Fleet vehicles by plate.
CREATE TABLE td_vei (
  codtab integer NOT NULL,
  placas varchar(8) NOT NULL,
  veiati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dvei PRIMARY KEY (codtab)
);

-- Reasons of lost sales.
CREATE TABLE td_vpe (
  codtab integer NOT NULL,
  motvpe varchar(60) NOT NULL,
  vpeati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dvpe PRIMARY KEY (codtab)
);

-- Vehicle types.
CREATE TABLE td_vtp (
  codtab integer NOT NULL,
  desvtp varchar(40) NOT NULL,
  vtpati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dvtp PRIMARY KEY (codtab)
);

-- Bank portfolios.
CREATE TABLE tt_crb (
  codtab integer NOT NULL,
  descrb varchar(60) NOT NULL,
  CONSTRAINT pk_crb PRIMARY KEY (codtab)
);

-- Branch series of fiscal documents: modnot the document model, serext the series as printed.
CREATE TABLE td_ser (
  codser char(2)     NOT NULL,
  desser varchar(40) NOT NULL,
  serati char(1)     NOT NULL DEFAULT 'T',
  modnot char(2),
  serext varchar(3),
  CONSTRAINT pk_dser PRIMARY KEY (codser)
);

-- Kinds of document.
CREATE TABLE td_doc (
  tipdoc char(1)     NOT NULL,
  desdoc varchar(40) NOT NULL,
  docatv char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_ddoc PRIMARY KEY (tipdoc)
);

-- States: perrep the share passed on to the state.
CREATE TABLE td_est (
  estado char(2)      NOT NULL,
  nomest varchar(40)  NOT NULL,
  estati char(1)      NOT NULL DEFAULT 'T',
  perrep numeric(7,4),
  CONSTRAINT pk_dest PRIMARY KEY (estado)
);

-- Certifications.
CREATE TABLE td_hom (
  codhom integer     NOT NULL,
  deshom varchar(60) NOT NULL,
  CONSTRAINT pk_dhom PRIMARY KEY (codhom)
);

-- Banks by their clearing number.
CREATE TABLE td_bco (
  cbanco char(3)     NOT NULL,
  nbanco varchar(60) NOT NULL,
  bcoati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dbco PRIMARY KEY (cbanco)
);

-- Delivery kinds, by the code tt_orc.tipent and tt_ior.tipent hold.
CREATE TABLE td_ent (
  tipent char(1)     NOT NULL,
  desent varchar(40) NOT NULL,
  entati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dent PRIMARY KEY (tipent)
);

-- Fiscal operation codes of purchases and sales (tt_iuf.codcfp).
CREATE TABLE td_cfp (
  codtab varchar(5)  NOT NULL,
  descfp varchar(60) NOT NULL,
  cfpati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dcfp PRIMARY KEY (codtab)
);

-- Fiscal printers of the branches.
CREATE TABLE td_ecf (
  codtab integer NOT NULL,
  numecf char(3) NOT NULL,
  ecfati char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_decf PRIMARY KEY (codtab)
);

-- Fuel pumps and their nozzles (filbic the branch, seqbom the nozzle's number on its pump).
CREATE TABLE td_bom (
  codtab integer     NOT NULL,
  numbom integer     NOT NULL,
  modelo varchar(40),
  bomati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dbom PRIMARY KEY (codtab)
);
CREATE TABLE td_bic (
  codtab integer NOT NULL,
  filbic char(3) NOT NULL,
  codbom integer NOT NULL,
  seqbom integer NOT NULL,
  bicatv char(1) NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dbic PRIMARY KEY (codtab),
  CONSTRAINT fk_dbic_bom FOREIGN KEY (codbom) REFERENCES td_bom (codtab)
);

-- Fiscal codes of the tax on services and goods of the municipal invoices.
CREATE TABLE td_fce (
  codfce integer      NOT NULL,
  desfce varchar(254) NOT NULL,
  CONSTRAINT pk_dfce PRIMARY KEY (codfce)
);
CREATE TABLE td_fps (
  codfps integer      NOT NULL,
  desfps varchar(254) NOT NULL,
  CONSTRAINT pk_dfps PRIMARY KEY (codfps)
);
CREATE TABLE td_mnf (
  codmnf integer      NOT NULL,
  desmnf varchar(254) NOT NULL,
  CONSTRAINT pk_dmnf PRIMARY KEY (codmnf)
);

-- Countries by their central-bank code.
CREATE TABLE td_pai (
  codpai integer     NOT NULL,
  despai varchar(60) NOT NULL,
  CONSTRAINT pk_dpai PRIMARY KEY (codpai)
);

-- Chart of accounts: tipcta 'N' cash accounts, 'G' general ones; usocta its use (tt_dom
-- CTA/USOCTA). tt_ctb: the bank data of an account.
CREATE TABLE tt_cta (
  codfil char(3)     NOT NULL,
  sequen char(10)    NOT NULL,
  tipcta char(1)     NOT NULL,
  titcta varchar(60) NOT NULL,
  usocta char(1),
  CONSTRAINT pk_cta PRIMARY KEY (codfil, sequen, tipcta)
);
CREATE TABLE tt_ctb (
  filcta char(3)  NOT NULL,
  seqcta char(10) NOT NULL,
  tipcta char(1)  NOT NULL,
  chetro char(1),
  CONSTRAINT pk_ctb PRIMARY KEY (filcta, seqcta, tipcta),
  CONSTRAINT fk_ctb_cta FOREIGN KEY (filcta, seqcta, tipcta) REFERENCES tt_cta (codfil, sequen, tipcta)
);

-- Economic activities (CNAE): secnae the row key the lists carry.
CREATE TABLE tt_nae (
  secnae integer      NOT NULL,
  codnae varchar(10)  NOT NULL,
  nomnae varchar(254) NOT NULL,
  CONSTRAINT pk_nae PRIMARY KEY (secnae)
);

-- Mercosur nomenclature: codncm of 2 digits (chapter) or 8; filmat, codmat the model
-- product of the code.
CREATE TABLE tt_ncm (
  codncm varchar(8)   NOT NULL,
  nomncm varchar(254) NOT NULL,
  flgati char(1)      NOT NULL DEFAULT 'T',
  filmat char(3),
  codmat char(5),
  CONSTRAINT pk_ncm PRIMARY KEY (codncm)
);

-- Tax-substitution codes (CEST) and the NCM codes each applies to ('*' every code, else a
-- prefix of it).
CREATE TABLE tt_ces (
  codces char(7)      NOT NULL,
  desces varchar(254) NOT NULL,
  cesati char(1)      NOT NULL DEFAULT 'T',
  CONSTRAINT pk_ces PRIMARY KEY (codces)
);
CREATE TABLE tt_cesxncm (
  codces char(7)    NOT NULL,
  codncm varchar(8) NOT NULL,
  CONSTRAINT pk_cesxncm PRIMARY KEY (codces, codncm),
  CONSTRAINT fk_cesxncm_ces FOREIGN KEY (codces) REFERENCES tt_ces (codces)
);

-- Service codes: nivsrv 1 the group rows, which are not chosen; srvati 'F' deactivated.
CREATE TABLE tt_srv (
  codsrv varchar(10)  NOT NULL,
  dessrv varchar(254) NOT NULL,
  srvati char(1)      NOT NULL DEFAULT 'T',
  nivsrv integer      NOT NULL DEFAULT 2,
  CONSTRAINT pk_srv PRIMARY KEY (codsrv)
);

-- Fuel product codes of the petroleum agency.
CREATE TABLE tt_anp (
  codanp varchar(10)  NOT NULL,
  nomanp varchar(254) NOT NULL,
  CONSTRAINT pk_anp PRIMARY KEY (codanp)
);

-- IPI legal frameworks.
CREATE TABLE tt_enq (
  codenq char(3)      NOT NULL,
  desenq varchar(254) NOT NULL,
  CONSTRAINT pk_enq PRIMARY KEY (codenq)
);

-- Work tasks; modelo 'T': a model the new tasks copy.
CREATE TABLE tt_wor (
  codfil char(3)      NOT NULL,
  sequen char(10)     NOT NULL,
  destar varchar(254) NOT NULL,
  modelo char(1)      NOT NULL DEFAULT 'F',
  CONSTRAINT pk_wor PRIMARY KEY (codfil, sequen)
);

-- IPI and IRRF rates, by the one-letter code tt_pro.resipi and tt_pro.resirr hold.
CREATE TABLE td_ipi (
  codtab char(1)     NOT NULL,
  resipi varchar(20) NOT NULL,
  ipiati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dipi PRIMARY KEY (codtab)
);
CREATE TABLE td_irr (
  codtab char(1)     NOT NULL,
  resirr varchar(20) NOT NULL,
  irrati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dirr PRIMARY KEY (codtab)
);
