-- Data dictionary: the database describes its tables and columns for the user.

-- One row per described table: its code, the table or view to read it from, its user name.
CREATE TABLE tt_arq (
  codtab  varchar(4)   NOT NULL,
  path    varchar(40),
  nomtab  varchar(60),
  CONSTRAINT pk_arq PRIMARY KEY (codtab)
);

-- One row per described column.
CREATE TABLE tt_lay (
  codtab  varchar(4)    NOT NULL,
  nomcpo  varchar(30)   NOT NULL,
  nomusu  varchar(60),
  expres  varchar(400),
  tipfil  char(1),
  tipcpo  char(1),
  numdom  integer       NOT NULL DEFAULT 40,
  arqlis  varchar(4),
  codlis  varchar(400),
  deslis  varchar(400),
  oujoin  char(1)       NOT NULL DEFAULT 'F',
  tamcpo  integer,
  numdec  integer,
  codgru  integer       NOT NULL DEFAULT 0,
  sequen  integer       NOT NULL DEFAULT 0,
  CONSTRAINT pk_lay PRIMARY KEY (codtab, nomcpo)
);

-- Layout of the user-defined custom columns.
CREATE TABLE tp_lay (
  codtab  varchar(4)    NOT NULL,
  nomcpo  varchar(30)   NOT NULL,
  nomusu  varchar(60),
  descpo  varchar(200),
  tipcpo  char(1),
  tipfil  char(1),
  podnul  char(1)       NOT NULL DEFAULT 'T',
  CONSTRAINT pk_play PRIMARY KEY (codtab, nomcpo)
);

-- Generic domain texts of coded columns.
CREATE TABLE tt_dom (
  codtab  integer       NOT NULL,
  codarq  varchar(4)    NOT NULL,
  nomcpo  varchar(30)   NOT NULL,
  codchr  varchar(10),
  codint  integer,
  codstr  varchar(10),
  desdom  varchar(100),
  CONSTRAINT pk_dom PRIMARY KEY (codtab)
);
CREATE INDEX ix_dom_campo ON tt_dom (codarq, nomcpo);
