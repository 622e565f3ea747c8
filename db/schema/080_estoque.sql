-- Stock: sub-stocks, stock-entry reasons, balances (tt_sal), daily summaries (tr_mov), stock
-- entries (tt_lan), batches and their balances, the stored average-cost movements, and the
-- change logs the product history reads. Balances and summaries are kept by the routines of
-- db/functions from the documents; the program never writes a quantity.

CREATE SEQUENCE sq_sal START 1;
CREATE SEQUENCE sq_lan START 1;
CREATE SEQUENCE sq_slt START 1;
CREATE SEQUENCE sqinv START 1;

-- Sub-stocks of a branch: 0 is the main stock; negative codes are possible.
CREATE TABLE td_mul (
  codtab integer     NOT NULL,
  desmul varchar(30) NOT NULL,
  mulati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dmul PRIMARY KEY (codtab)
);

-- Stock-entry reasons: sinlan "+" entry, "-" exit, "*" transfer between two sub-stocks.
CREATE TABLE td_lan (
  codtab integer     NOT NULL,
  deslan varchar(40) NOT NULL,
  sinlan char(1)     NOT NULL,
  lanati char(1)     NOT NULL DEFAULT 'T',
  lanedi char(1)     NOT NULL DEFAULT 'F',
  lanvlr char(1),
  fillan char(3),
  CONSTRAINT pk_dlan PRIMARY KEY (codtab),
  CONSTRAINT ck_dlan_sinlan CHECK (sinlan IN ('+', '-', '*'))
);

-- Balance and stock parameters of a grade item in a branch and sub-stock.
CREATE TABLE tt_sal (
  codfil char(3)       NOT NULL,
  filmat char(3)       NOT NULL,
  codmat char(5)       NOT NULL,
  codcor integer       NOT NULL,
  codtam integer       NOT NULL,
  codmul integer       NOT NULL DEFAULT 0,
  sequen integer       NOT NULL DEFAULT nextval('sq_sal'),
  qtdest numeric(15,4) NOT NULL DEFAULT 0,
  reserv numeric(15,4) NOT NULL DEFAULT 0,
  ptoped numeric(15,4),
  qtdmin numeric(15,4),
  qtdmax numeric(15,4),
  qtdrep numeric(15,4),
  local1 varchar(40),
  local2 varchar(40),
  local3 varchar(40),
  movest char(1)       NOT NULL DEFAULT 'T',
  fazcmp char(1)       NOT NULL DEFAULT 'T',
  flgati char(1)       NOT NULL DEFAULT 'T',
  precmp numeric(15,4),
  repcmp numeric(15,4),
  frecmp numeric(15,4),
  signat integer       DEFAULT 2,
  CONSTRAINT pk_sal PRIMARY KEY (codfil, filmat, codmat, codcor, codtam, codmul),
  CONSTRAINT uk_sal_sequen UNIQUE (sequen),
  CONSTRAINT fk_sal_fil FOREIGN KEY (codfil) REFERENCES td_fil (codfil),
  CONSTRAINT fk_sal_mul FOREIGN KEY (codmul) REFERENCES td_mul (codtab),
  CONSTRAINT fk_sal_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam) ON DELETE CASCADE
);

-- Daily summary of a grade item in a branch and sub-stock. Closing balance of a day:
-- salant - qtdven + qtdcom + qtdout - venfis; salant is the closing balance of the item's
-- previous summary row.
CREATE TABLE tr_mov (
  codfil char(3)       NOT NULL,
  codmul integer       NOT NULL DEFAULT 0,
  filmat char(3)       NOT NULL,
  codmat char(5)       NOT NULL,
  codcor integer       NOT NULL,
  codtam integer       NOT NULL,
  datmov timestamp(0)  NOT NULL,
  salant numeric(15,4) NOT NULL DEFAULT 0,
  qtdven numeric(15,4) NOT NULL DEFAULT 0,
  vlrven numeric(15,2) NOT NULL DEFAULT 0,
  qtdcom numeric(15,4) NOT NULL DEFAULT 0,
  vlrcom numeric(15,2) NOT NULL DEFAULT 0,
  qtdout numeric(15,4) NOT NULL DEFAULT 0,
  vlrout numeric(15,2) NOT NULL DEFAULT 0,
  venfis numeric(15,4) NOT NULL DEFAULT 0,
  venfin numeric(15,2) NOT NULL DEFAULT 0,
  filico char(3),
  seqico char(10),
  numico integer,
  filfre char(3),
  seqfre char(10),
  numfre integer,
  CONSTRAINT pk_rmov PRIMARY KEY (codfil, codmul, filmat, codmat, codcor, codtam, datmov),
  CONSTRAINT ck_rmov_dia CHECK (datmov = date_trunc('day', datmov))
);
CREATE INDEX ix_rmov_item ON tr_mov (filmat, codmat, codcor, codtam, codfil, datmov);

-- Stock entries: manual entries and exits, both rows of a transfer, inventory differences.
CREATE TABLE tt_lan (
  codfil char(3)       NOT NULL,
  sequen integer       NOT NULL DEFAULT nextval('sq_lan'),
  filmat char(3)       NOT NULL,
  codmat char(5)       NOT NULL,
  codcor integer       NOT NULL,
  codtam integer       NOT NULL,
  codmul integer       NOT NULL DEFAULT 0,
  datmov timestamp(0)  NOT NULL,
  atu_em timestamp(0)  DEFAULT localtimestamp(0),
  qtdmov numeric(15,4) NOT NULL,
  vlrmov numeric(15,2),
  filusu char(3),
  codusu varchar(6),
  tipmov char(1)       DEFAULT 'A',
  sitmov char(1)       NOT NULL DEFAULT 'N',
  numext varchar(20),
  docume varchar(40),
  tiplan integer,
  observ text,
  filori char(3),
  codori varchar(6),
  fildes char(3),
  coddes varchar(6),
  fillot char(3),
  seqlot varchar(10),
  CONSTRAINT pk_lan PRIMARY KEY (codfil, sequen),
  CONSTRAINT fk_lan_fil FOREIGN KEY (codfil) REFERENCES td_fil (codfil),
  CONSTRAINT fk_lan_mul FOREIGN KEY (codmul) REFERENCES td_mul (codtab),
  CONSTRAINT fk_lan_dlan FOREIGN KEY (tiplan) REFERENCES td_lan (codtab),
  CONSTRAINT fk_lan_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam)
);
CREATE INDEX ix_lan_item ON tt_lan (filmat, codmat, codcor, codtam, codfil);

-- Batches: a quantity of one grade item received from one supplier.
CREATE TABLE tt_lot (
  codfil char(3)       NOT NULL,
  sequen varchar(10)   NOT NULL,
  filmat char(3)       NOT NULL,
  codmat char(5)       NOT NULL,
  codcor integer       NOT NULL,
  codtam integer       NOT NULL,
  filfor char(3),
  codfor char(6),
  numlot varchar(40)   NOT NULL,
  tonali varchar(20),
  tamanh varchar(20),
  datval timestamp(0),
  qtdini numeric(15,4) NOT NULL DEFAULT 0,
  qtdest numeric(15,4) NOT NULL DEFAULT 0,
  flgpon char(1)       NOT NULL DEFAULT 'F',
  peraba numeric(5,2),
  lotati char(1)       NOT NULL DEFAULT 'T',
  datinc timestamp(0)  DEFAULT localtimestamp(0),
  atu_em timestamp(0)  DEFAULT localtimestamp(0),
  CONSTRAINT pk_lot PRIMARY KEY (codfil, sequen),
  CONSTRAINT fk_lot_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam),
  CONSTRAINT ck_lot_peraba CHECK (peraba IS NULL OR peraba BETWEEN 0 AND 100)
);

-- Batch balances per branch and sub-stock.
CREATE TABLE tt_slt (
  codfil char(3)       NOT NULL,
  sequen integer       NOT NULL DEFAULT nextval('sq_slt'),
  codmul integer       NOT NULL DEFAULT 0,
  fillot char(3)       NOT NULL,
  seqlot varchar(10)   NOT NULL,
  qtdest numeric(15,4) NOT NULL DEFAULT 0,
  reserv numeric(15,4) NOT NULL DEFAULT 0,
  CONSTRAINT pk_slt PRIMARY KEY (codfil, sequen),
  CONSTRAINT uk_slt_lote UNIQUE (codfil, codmul, fillot, seqlot),
  CONSTRAINT fk_slt_lot FOREIGN KEY (fillot, seqlot) REFERENCES tt_lot (codfil, sequen)
);

CREATE TABLE tl_lot (
  fillot char(3)      NOT NULL,
  seqlot varchar(10)  NOT NULL,
  filusu char(3),
  codusu varchar(6),
  coduid integer,
  datope timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  msglog text
);

-- Change logs read by the product history.
CREATE TABLE tl_pre (
  filpre char(3)      NOT NULL,
  seqpre integer      NOT NULL,
  datope timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  msglog text,
  filusu char(3),
  codusu varchar(6)
);
CREATE TABLE tl_gra (
  filmat char(3)      NOT NULL,
  codmat char(5)      NOT NULL,
  codcor integer      NOT NULL,
  codtam integer      NOT NULL,
  datope timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  msglog text,
  filusu char(3),
  codusu varchar(6),
  coduid integer
);
CREATE TABLE tl_pro (
  filmat char(3)      NOT NULL,
  codmat char(5)      NOT NULL,
  datope timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  msglog text,
  filusu char(3),
  codusu varchar(6),
  coduid integer
);

-- Competitors and their collected prices.
CREATE TABLE td_cnc (
  codtab integer     NOT NULL,
  nomcnc varchar(40) NOT NULL,
  cncati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dcnc PRIMARY KEY (codtab)
);
CREATE TABLE tt_cnc (
  codfil char(3)       NOT NULL,
  sequen integer       NOT NULL,
  codcnc integer       NOT NULL,
  preatu numeric(15,4),
  datatu timestamp(0),
  preant numeric(15,4),
  datant timestamp(0),
  CONSTRAINT pk_cnc PRIMARY KEY (codfil, sequen, codcnc),
  CONSTRAINT fk_cnc_pre FOREIGN KEY (codfil, sequen) REFERENCES tt_pre (filpre, sequen),
  CONSTRAINT fk_cnc_dcnc FOREIGN KEY (codcnc) REFERENCES td_cnc (codtab)
);

-- Average-cost movements of a grade item in a branch, stored by CALCULACUSTOMEDIO: one row per
-- movement that counts for the cost, in cost order, with the running figures after it.
CREATE TABLE tt_cusmed (
  codfil        char(3)       NOT NULL,
  filmat        char(3)       NOT NULL,
  codmat        char(5)       NOT NULL,
  codcor        integer       NOT NULL,
  codtam        integer       NOT NULL,
  ord_cm        integer       NOT NULL,
  datmov        timestamp(0),
  datfis        timestamp(0),
  tipmov        char(1),
  nature        varchar(60),
  docume        varchar(60),
  codser        char(2),
  qtdmov        numeric(15,4) NOT NULL,
  vlrmov        numeric(15,2),
  ger_custo     numeric(15,4) NOT NULL,
  fis_custo     numeric(15,4) NOT NULL,
  ger_custo_uni numeric(15,4) NOT NULL,
  fis_custo_uni numeric(15,4) NOT NULL,
  sal_cm        numeric(15,4) NOT NULL,
  ger_financ    numeric(15,4) NOT NULL,
  fis_financ    numeric(15,4) NOT NULL,
  CONSTRAINT pk_cusmed PRIMARY KEY (codfil, filmat, codmat, codcor, codtam, ord_cm)
);
