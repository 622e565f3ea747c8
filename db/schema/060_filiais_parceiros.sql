-- Branches, partners and brand lines: the tables the product and stock tables point to.
-- Created only when missing, so that whichever file of the installation brings them first
-- serves as the real one.

-- One row per branch of the company.
CREATE TABLE IF NOT EXISTS td_fil (
  codfil            char(3)      NOT NULL,
  nomfil            varchar(60),
  cgcfil            varchar(18),
  filati            char(1)      NOT NULL DEFAULT 'T',
  servid            varchar(100),
  datbas            varchar(100),
  digitacao_atacado char(1)      DEFAULT 'F',
  coddep            char(3),
  desipi            char(1)      DEFAULT 'F',
  imgfil            varchar(255),
  patnfe            varchar(255),
  patped            varchar(255),
  ufloja            char(2),
  ie_fil            varchar(20),
  regtri            char(1),
  trisim            char(1),
  tipluc            char(1),
  regesp            integer      NOT NULL DEFAULT 0,
  mul_tipent0       integer,
  mul_tipent1       integer,
  mul_tipent2       integer,
  mul_tipent3       integer,
  mul_tipent4       integer,
  mul_tipent5       integer,
  mul_tipent6       integer,
  mul_tipent7       integer,
  signat            integer      DEFAULT 2,
  CONSTRAINT pk_fil PRIMARY KEY (codfil)
);

-- Partners (customers, suppliers, producers...), kept by the partner registration.
CREATE TABLE IF NOT EXISTS tt_cli (
  filcli     char(3)       NOT NULL,
  codcli     char(6)       NOT NULL,
  nomcli     varchar(60),
  ultnom     varchar(60),
  nomtra     varchar(60),
  codext     varchar(20),
  numdoc     varchar(20),
  insest     varchar(20),
  datnas     timestamp(0),
  signat     integer       DEFAULT 2,
  conjug     varchar(60),
  observ     text,
  obsout     text,
  flgtip     integer       DEFAULT 0,
  categ1     integer,
  categ2     integer,
  categ3     integer,
  filend     char(3),
  numend     integer,
  codfre     integer,
  codfre_enc integer,
  descon     numeric(9,4),
  pedele     char(1),
  e_mail     varchar(100),
  e_mcon     varchar(100),
  ddtcon     varchar(4),
  telcon     varchar(20),
  celcon     varchar(20),
  estciv     integer,
  codsex     char(1),
  filvin     char(3),
  codvin     char(6),
  id_dat     timestamp(0),
  id_est     char(2),
  id_org     varchar(20),
  limpar     numeric(15,2),
  simple     char(1),
  totatr     numeric(15,2),
  valor1     numeric(15,2),
  atu_em     timestamp(0),
  datope     timestamp(0),
  ultcom     timestamp(0),
  nascon     timestamp(0),
  CONSTRAINT pk_cli PRIMARY KEY (filcli, codcli)
);

-- Brand lines of a producer.
CREATE TABLE IF NOT EXISTS tt_mar (
  filmar char(3)     NOT NULL,
  codmar char(6)     NOT NULL,
  itemar integer     NOT NULL,
  desmar varchar(60),
  CONSTRAINT pk_mar PRIMARY KEY (filmar, codmar, itemar)
);
