-- Optional database features that are switched on: one row per feature name.
CREATE TABLE tt_fun (
  nomfun char(10) NOT NULL,
  CONSTRAINT pk_tt_fun PRIMARY KEY (nomfun)
);

-- The per-user copy of the settings file, one row per user and module.
CREATE TABLE tt_ini (
  filusu char(3)     NOT NULL,
  codusu varchar(6)  NOT NULL,
  modulo varchar(10) NOT NULL,
  regini text,
  CONSTRAINT pk_tt_ini PRIMARY KEY (filusu, codusu, modulo)
);

-- Code counters: the last code handed out per branch and table (the table's name without
-- its "TT_" prefix).
CREATE TABLE tt_cod (
  filcod char(3)     NOT NULL,
  codtab varchar(30) NOT NULL,
  ultcod numeric(15) NOT NULL DEFAULT 0,
  CONSTRAINT pk_tt_cod PRIMARY KEY (filcod, codtab)
);

-- Access register: one row per connection of the program to the database. TERMIN turns 'T'
-- once the row's server session is gone.
CREATE TABLE tt_uid (
  coduid     integer      NOT NULL,
  useros     varchar(60),
  datope     timestamp,
  nommaq     varchar(60),
  verbas     integer,
  versis     varchar(20),
  nomsis     varchar(40),
  session_id integer,
  assina     varchar(64),
  assins     char(1),
  termin     char(1)      NOT NULL DEFAULT 'F',
  CONSTRAINT pk_tt_uid PRIMARY KEY (coduid)
);
CREATE INDEX ix_uid_aberto ON tt_uid (termin, session_id);

-- Counters of the key function ProximoCodigo: the last key handed out per table name and
-- complement (empty text for none).
CREATE TABLE tt_prx (
  nomtab varchar(30) NOT NULL,
  comple varchar(30) NOT NULL DEFAULT '',
  ultcod bigint      NOT NULL,
  CONSTRAINT pk_tt_prx PRIMARY KEY (nomtab, comple)
);
