-- Identification row of the database: exactly one row (the unique index on a constant
-- refuses a second one).
CREATE TABLE tt_idf (
  codloj  char(3),
  usuadm  varchar(30)  NOT NULL,
  manut   char(1)      NOT NULL DEFAULT 'F',
  release integer,
  verbas  integer,
  verseg  varchar(10),
  verdet  varchar(10),
  verper  varchar(10),
  coddep  char(3)
);
CREATE UNIQUE INDEX ux_idf_unica ON tt_idf ((true));
