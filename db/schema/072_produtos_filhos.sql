-- Tables below a product (filmat + codmat) or a grade item (+ codcor + codtam): prices,
-- suppliers, purchase and sales references, similar items, kits, nutrition, production
-- indexes, taxes per state, supplier and city, sales suggestions and supplier discounts.
-- Where a row is identified by a branch + sequen pair, sequen is numbered by the database
-- (default here, and a trigger of db/functions when an insert passes it empty).

CREATE SEQUENCE sq_pre START 1;
CREATE SEQUENCE sq_ref START 1;
CREATE SEQUENCE sq_ean START 1;
CREATE SEQUENCE sq_sim START 1;
CREATE SEQUENCE sq_kit START 1;
CREATE SEQUENCE sq_itp START 1;
CREATE SEQUENCE sq_ifo START 1;
CREATE SEQUENCE sq_cxg START 1;
CREATE SEQUENCE sq_dxg START 1;

-- Price tables.
CREATE TABLE tt_tpr (
  codfil  char(3)     NOT NULL,
  codpre  integer     NOT NULL,
  despre  varchar(40) NOT NULL,
  fildes  char(3),
  codmoe  char(1),
  varejo  integer     DEFAULT 0,
  signat  integer     NOT NULL DEFAULT 2,
  CONSTRAINT pk_tpr PRIMARY KEY (codfil, codpre),
  CONSTRAINT fk_tpr_fil FOREIGN KEY (codfil) REFERENCES td_fil (codfil)
);

CREATE TABLE tt_pre (
  filpre  char(3)       NOT NULL,
  sequen  integer       NOT NULL DEFAULT nextval('sq_pre'),
  codpre  integer       NOT NULL,
  filmat  char(3)       NOT NULL,
  codmat  char(5)       NOT NULL,
  codcor  integer       NOT NULL,
  codtam  integer       NOT NULL,
  precov  numeric(15,4),
  codmoe  char(1),
  flgest  char(1)       DEFAULT 'T',
  multip  numeric(15,4),
  desmax  numeric(9,4),
  deside  numeric(9,4),
  markup  numeric(9,4),
  perluc  numeric(9,4),
  ultrea  timestamp(0),
  atu_em  timestamp(0)  DEFAULT localtimestamp(0),
  signat  integer       DEFAULT 2,
  CONSTRAINT pk_pre PRIMARY KEY (filpre, sequen),
  CONSTRAINT uk_pre_item UNIQUE (filpre, codpre, filmat, codmat, codcor, codtam),
  CONSTRAINT fk_pre_tpr FOREIGN KEY (filpre, codpre) REFERENCES tt_tpr (codfil, codpre),
  CONSTRAINT fk_pre_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam)
);

CREATE TABLE tt_pxf (
  filmat  char(3)       NOT NULL,
  codmat  char(5)       NOT NULL,
  codcor  integer       NOT NULL,
  codtam  integer       NOT NULL,
  filfor  char(3)       NOT NULL,
  codfor  char(6)       NOT NULL,
  tipfor  char(1)       DEFAULT 'F',
  ordped  integer,
  repase  char(1)       DEFAULT 'F',
  peripi  numeric(9,4),
  pericm  numeric(9,4),
  ultbas  numeric(9,4),
  oricus  char(1)       DEFAULT 'M',
  precom  numeric(15,4) DEFAULT 0,
  icmcus  numeric(9,4)  DEFAULT 0,
  ipicus  numeric(9,4)  DEFAULT 0,
  outcus  numeric(9,4)  DEFAULT 0,
  perfre  numeric(9,4)  DEFAULT 0,
  alifre  numeric(9,4)  DEFAULT 0,
  icmtip  char(1),
  daccus  numeric(9,4)  DEFAULT 0,
  aficus  numeric(9,4)  DEFAULT 0,
  mvacom  numeric(9,4),
  presim  numeric(15,4),
  dacsim  numeric(9,4),
  fresim  numeric(15,4),
  atu_em  timestamp(0)  DEFAULT localtimestamp(0),
  CONSTRAINT pk_pxf PRIMARY KEY (filmat, codmat, codcor, codtam, filfor, codfor),
  CONSTRAINT fk_pxf_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam),
  CONSTRAINT fk_pxf_cli FOREIGN KEY (filfor, codfor) REFERENCES tt_cli (filcli, codcli)
);

CREATE TABLE tt_ref (
  filmat  char(3)     NOT NULL,
  codmat  char(5)     NOT NULL,
  codcor  integer     NOT NULL,
  codtam  integer     NOT NULL,
  sequen  integer     NOT NULL DEFAULT nextval('sq_ref'),
  filfor  char(3)     NOT NULL,
  codfor  char(6)     NOT NULL,
  tipfor  char(1)     DEFAULT 'F',
  reffor  varchar(30) NOT NULL,
  CONSTRAINT pk_ref PRIMARY KEY (filmat, sequen, filfor, codfor, reffor),
  CONSTRAINT fk_ref_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam),
  CONSTRAINT fk_ref_cli FOREIGN KEY (filfor, codfor) REFERENCES tt_cli (filcli, codcli)
);

-- Barcode classes.
CREATE TABLE td_ean (
  codtab integer     NOT NULL,
  desean varchar(30) NOT NULL,
  eanati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dean PRIMARY KEY (codtab)
);

CREATE TABLE tt_ean (
  codfil  char(3)     NOT NULL,
  sequen  integer     NOT NULL DEFAULT nextval('sq_ean'),
  codean  varchar(20) NOT NULL,
  filmat  char(3)     NOT NULL,
  codmat  char(5)     NOT NULL,
  codcor  integer     NOT NULL,
  codtam  integer     NOT NULL,
  usoean  integer,
  CONSTRAINT pk_ean PRIMARY KEY (codfil, sequen),
  CONSTRAINT uk_ean_item UNIQUE (codean, filmat, codmat, codcor, codtam),
  CONSTRAINT fk_ean_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam),
  CONSTRAINT fk_ean_dean FOREIGN KEY (usoean) REFERENCES td_ean (codtab)
);
CREATE INDEX ix_ean_codean ON tt_ean (codean);

CREATE TABLE tt_sim (
  codfil  char(3)  NOT NULL,
  sequen  integer  NOT NULL DEFAULT nextval('sq_sim'),
  filmat  char(3)  NOT NULL,
  codmat  char(5)  NOT NULL,
  codcor  integer  NOT NULL,
  codtam  integer  NOT NULL,
  filsim  char(3)  NOT NULL,
  codsim  char(5)  NOT NULL,
  corsim  integer  NOT NULL,
  tamsim  integer  NOT NULL,
  CONSTRAINT pk_sim PRIMARY KEY (codfil, sequen),
  CONSTRAINT fk_sim_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam),
  CONSTRAINT fk_sim_similar FOREIGN KEY (filsim, codsim, corsim, tamsim)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam)
);

CREATE TABLE tt_kit (
  filmat  char(3)       NOT NULL,
  codmat  char(5)       NOT NULL,
  codcor  integer       NOT NULL,
  codtam  integer       NOT NULL,
  filite  char(3)       NOT NULL,
  codite  char(5)       NOT NULL,
  corite  integer       NOT NULL,
  tamite  integer       NOT NULL,
  qtdite  numeric(15,4) NOT NULL DEFAULT 1,
  flgimp  char(1)       DEFAULT 'F',
  brinde  char(1)       DEFAULT 'F',
  sequen  integer       NOT NULL DEFAULT nextval('sq_kit'),
  CONSTRAINT pk_kit PRIMARY KEY (filmat, codmat, codcor, codtam, filite, codite, corite, tamite),
  CONSTRAINT fk_kit_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam),
  CONSTRAINT fk_kit_componente FOREIGN KEY (filite, codite, corite, tamite)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam),
  CONSTRAINT ck_kit_qtdite CHECK (qtdite > 0)
);

CREATE TABLE tt_nut (
  filmat  char(3)      NOT NULL,
  codmat  char(5)      NOT NULL,
  codcor  integer      NOT NULL,
  codtam  integer      NOT NULL,
  receit  text,
  porcao  varchar(60),
  valcal  numeric(5,2),
  percal  numeric(4,2),
  valcar  numeric(5,2),
  percar  numeric(4,2),
  valpro  numeric(5,2),
  perpro  numeric(4,2),
  valgor  numeric(5,2),
  pergor  numeric(4,2),
  valsat  numeric(5,2),
  persat  numeric(4,2),
  valcol  numeric(5,2),
  percol  numeric(4,2),
  valfib  numeric(5,2),
  perfib  numeric(4,2),
  valcio  numeric(5,2),
  percio  numeric(4,2),
  valfer  numeric(5,1),
  perfer  numeric(4,2),
  valsod  numeric(5,2),
  persod  numeric(4,2),
  figura  integer,
  CONSTRAINT pk_nut PRIMARY KEY (filmat, codmat, codcor, codtam),
  CONSTRAINT fk_nut_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam)
);

CREATE TABLE tt_itp (
  codfil  char(3)       NOT NULL,
  sequen  integer       NOT NULL DEFAULT nextval('sq_itp'),
  filmat  char(3)       NOT NULL,
  codmat  char(5)       NOT NULL,
  codcor  integer       NOT NULL,
  codtam  integer       NOT NULL,
  filins  char(3)       NOT NULL,
  codins  char(5)       NOT NULL,
  corins  integer       NOT NULL,
  tamins  integer       NOT NULL,
  qtdins  numeric(15,4) NOT NULL DEFAULT 1,
  CONSTRAINT pk_itp PRIMARY KEY (codfil, sequen),
  CONSTRAINT fk_itp_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam),
  CONSTRAINT fk_itp_insumo FOREIGN KEY (filins, codins, corins, tamins)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam)
);

CREATE TABLE tt_iuf (
  filmat    char(3)      NOT NULL,
  codmat    char(5)      NOT NULL,
  estado    char(2)      NOT NULL,
  regesp    integer      NOT NULL DEFAULT 0,
  resicm    integer,
  subtri    char(1),
  calsub    char(1),
  redesp    integer,
  redali    integer,
  reduc1    integer,
  reduc2    integer,
  redsim    numeric(9,4),
  flgred    char(1),
  redint    numeric(9,4),
  mvaven    numeric(9,4),
  mvac04    numeric(9,4),
  mvac07    numeric(9,4),
  mvac12    numeric(9,4),
  codcfp    varchar(5),
  redume    numeric(9,4),
  persrv    numeric(9,4),
  insagr    char(1)      DEFAULT 'F',
  icmise    char(1)      DEFAULT 'F',
  regespimp char(1)      DEFAULT 'F',
  redicm    char(1)      DEFAULT 'F',
  perfcp    numeric(9,4),
  lucsub    char(1),
  signat    integer      DEFAULT 2,
  CONSTRAINT pk_iuf PRIMARY KEY (filmat, codmat, estado, regesp),
  CONSTRAINT fk_iuf_pro FOREIGN KEY (filmat, codmat) REFERENCES tt_pro (filmat, codmat)
);

CREATE TABLE tt_ifo (
  codfil           char(3)      NOT NULL,
  sequen           integer      NOT NULL DEFAULT nextval('sq_ifo'),
  filmat           char(3)      NOT NULL,
  codmat           char(5)      NOT NULL,
  filfor           char(3)      NOT NULL,
  codfor           char(6)      NOT NULL,
  uf_ori           char(2)      NOT NULL,
  oripro           char(1),
  icmtip           char(1),
  flgsub           char(1)      DEFAULT 'F',
  pericm_int_orig  numeric(9,4),
  pericm_int_dest  numeric(9,4),
  pericm_for_dest  numeric(9,4),
  redicm           numeric(9,4),
  flgred_icm_p_st  char(1)      DEFAULT 'F',
  permva           numeric(9,4),
  peripi           numeric(9,4),
  CONSTRAINT pk_ifo PRIMARY KEY (codfil, sequen),
  CONSTRAINT fk_ifo_pro FOREIGN KEY (filmat, codmat) REFERENCES tt_pro (filmat, codmat),
  CONSTRAINT fk_ifo_cli FOREIGN KEY (filfor, codfor) REFERENCES tt_cli (filcli, codcli)
);

CREATE TABLE tt_imu (
  filmat  char(3)      NOT NULL,
  codmat  char(5)      NOT NULL,
  codcid  integer      NOT NULL,
  resiss  integer,
  sittri  char(1),
  exiiss  char(1),
  natnfs  char(1),
  trinfs  char(1),
  desrps  text,
  atu_em  timestamp(0) DEFAULT localtimestamp(0),
  assina  varchar(32),
  coduid  integer,
  codibg  varchar(7),
  signat  integer      DEFAULT 2,
  CONSTRAINT pk_imu PRIMARY KEY (filmat, codmat, codcid),
  CONSTRAINT fk_imu_pro FOREIGN KEY (filmat, codmat) REFERENCES tt_pro (filmat, codmat)
);

-- Sales suggestions: codcor and codtam both null for a suggestion of the whole product.
-- Their kind is derived: 0 rule (filcxg null), 1 single product (corcxg null), 2 single item.
CREATE TABLE tt_cxg (
  codfil  char(3)  NOT NULL,
  sequen  integer  NOT NULL DEFAULT nextval('sq_cxg'),
  filmat  char(3)  NOT NULL,
  codmat  char(5)  NOT NULL,
  codcor  integer,
  codtam  integer,
  filcxg  char(3),
  codcxg  char(5),
  corcxg  integer,
  tamcxg  integer,
  filmar  char(3),
  codmar  char(6),
  tipmar  char(1),
  depart  integer,
  class1  integer,
  class2  integer,
  class3  integer,
  class4  integer,
  CONSTRAINT pk_cxg PRIMARY KEY (codfil, sequen),
  CONSTRAINT fk_cxg_pro FOREIGN KEY (filmat, codmat) REFERENCES tt_pro (filmat, codmat),
  CONSTRAINT fk_cxg_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam),
  CONSTRAINT fk_cxg_sugerido FOREIGN KEY (filcxg, codcxg) REFERENCES tt_pro (filmat, codmat),
  CONSTRAINT ck_cxg_item CHECK ((codcor IS NULL) = (codtam IS NULL))
);

CREATE TABLE tt_dxg (
  codfil  char(3)      NOT NULL,
  sequen  integer      NOT NULL DEFAULT nextval('sq_dxg'),
  filmat  char(3)      NOT NULL,
  codmat  char(5)      NOT NULL,
  codcor  integer      NOT NULL,
  codtam  integer      NOT NULL,
  filfor  char(3)      NOT NULL,
  codfor  char(6)      NOT NULL,
  numdes  integer      NOT NULL,
  descon  numeric(9,4),
  tipdes  varchar(40),
  CONSTRAINT pk_dxg PRIMARY KEY (codfil, sequen),
  CONSTRAINT fk_dxg_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam),
  CONSTRAINT fk_dxg_cli FOREIGN KEY (filfor, codfor) REFERENCES tt_cli (filcli, codcli)
);
