-- Branches: one row per branch, key CODFIL (three characters, as stored).
CREATE TABLE td_fil (
  codfil            char(3)      NOT NULL,
  nomfil            varchar(60),
  cgcfil            varchar(18),
  filati            char(1)      NOT NULL DEFAULT 'T',
  servid            varchar(100),
  datbas            varchar(60),
  digitacao_atacado char(1)      DEFAULT 'F',
  coddep            char(3),
  desipi            char(1)      DEFAULT 'F',
  imgfil            varchar(255),
  patnfe            varchar(255),
  patped            varchar(255),
  CONSTRAINT pk_td_fil PRIMARY KEY (codfil)
);
