-- Users of the program, the partner contacts the password policy reads, the import/export
-- rights per table and the catalogue views the administration helpers read.

-- Users: the nickname (or the external numeric code) logs in; CSENHA holds the MD5 digest
-- of the password (32 upper-case hexadecimal characters), SENHA1/SENHA2 the legacy digests
-- of users that have not changed their password since.
CREATE TABLE IF NOT EXISTS tt_usu (
  filusu  char(3)      NOT NULL,
  codusu  varchar(6)   NOT NULL,
  apeusu  varchar(30)  NOT NULL,
  codext  varchar(10),
  nomusu  varchar(60),
  signat  integer,
  csenha  varchar(32),
  senha1  varchar(20),
  senha2  varchar(20),
  valsen  pg_catalog.date,
  filcli  char(3),
  codcli  char(6),
  filatv  char(3),
  patndb  varchar(255),
  e_mail  varchar(100),
  cfgini  char(1)      DEFAULT 'F',
  filini  char(3),
  codini  varchar(6),
  nivusu  integer,
  codctr  char(3),
  CONSTRAINT pk_tt_usu PRIMARY KEY (filusu, codusu)
);
CREATE INDEX ix_tt_usu_apeusu ON tt_usu (apeusu);
CREATE INDEX ix_tt_usu_codext ON tt_usu (codext);

-- The permissions a user holds, by number (1 to 1000); PERMISSOESUSUARIO turns them into
-- the permission text.
CREATE TABLE user_permission (
  filusu  char(3)     NOT NULL,
  codusu  varchar(6)  NOT NULL,
  numper  integer     NOT NULL CHECK (numper BETWEEN 1 AND 1000),
  CONSTRAINT pk_user_permission PRIMARY KEY (filusu, codusu, numper),
  CONSTRAINT fk_user_permission_usu FOREIGN KEY (filusu, codusu)
    REFERENCES tt_usu (filusu, codusu) ON DELETE CASCADE
);

-- Contacts of a partner.
CREATE TABLE IF NOT EXISTS tt_con (
  filcli  char(3)      NOT NULL,
  codcli  char(6)      NOT NULL,
  numcon  integer      NOT NULL,
  contat  varchar(60),
  datnas  pg_catalog.date,
  telcon  varchar(20),
  celcon  varchar(20),
  numfax  varchar(20),
  nomtra  varchar(60),
  e_mail  varchar(100),
  CONSTRAINT pk_tt_con PRIMARY KEY (filcli, codcli, numcon)
);

-- Import and export rights per table ('T' allowed); a table without a row is free.
CREATE TABLE IF NOT EXISTS tt_ied (
  tabela  varchar(30)  NOT NULL,
  import  char(1)      DEFAULT 'T',
  export  char(1)      DEFAULT 'T',
  inclui  char(1)      DEFAULT 'T',
  altera  char(1)      DEFAULT 'T',
  exclui  char(1)      DEFAULT 'T',
  mantem  char(1)      DEFAULT 'T',
  CONSTRAINT pk_tt_ied PRIMARY KEY (tabela)
);

-- The database's login users, named as stored (login roles are upper case).
CREATE VIEW all_users AS
  SELECT rolname::varchar(128) AS username
    FROM pg_catalog.pg_roles
   WHERE rolcanlogin;
