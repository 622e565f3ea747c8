-- Users of the program, key (FILUSU, CODUSU).
CREATE TABLE tt_usu (
  filusu  char(3)      NOT NULL,
  codusu  varchar(6)   NOT NULL,
  apeusu  varchar(20)  NOT NULL,
  codext  varchar(10),
  nomusu  varchar(60),
  signat  integer      NOT NULL DEFAULT 2,
  csenha  varchar(32),
  senha1  varchar(10),
  senha2  varchar(10),
  valsen  timestamp,
  filcli  char(3),
  codcli  char(6),
  filatv  char(3),
  patndb  varchar(255),
  e_mail  varchar(100),
  cfgini  char(1)      DEFAULT 'F',
  filini  char(3),
  codini  varchar(6),
  nivusu  integer,
  codctr  varchar(10),
  CONSTRAINT pk_tt_usu PRIMARY KEY (filusu, codusu)
);
