-- The users' permissions, the partner contacts the password policy reads, the import/export
-- rights per table and the catalogue view of the database's login users.

-- TT_USU itself is created with the configuration tables; the logins look users up by
-- nickname and by external code.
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
