-- Characteristics (custom attributes) of products, grade items, partners and partner
-- addresses: their definitions (td_crt, usodet "P", "G", "C", "E") and one value table per
-- use. Created only when missing, so that a later schema file that brings them serves as the
-- real one. The value tables name their owner without a foreign key to the product master.
CREATE TABLE IF NOT EXISTS td_crt (
  codtab integer      NOT NULL,
  descrt varchar(40)  NOT NULL,
  usodet char(1)      NOT NULL,
  ordcrt integer      NOT NULL DEFAULT 0,
  CONSTRAINT pk_dcrt PRIMARY KEY (codtab),
  CONSTRAINT ck_dcrt_usodet CHECK (usodet IN ('P', 'G', 'C', 'E'))
);

CREATE TABLE IF NOT EXISTS tt_crtxpro (
  filmat char(3)      NOT NULL,
  codmat char(5)      NOT NULL,
  codcrt integer      NOT NULL,
  usodet char(1)      NOT NULL DEFAULT 'P',
  descrt varchar(254),
  CONSTRAINT pk_crtxpro PRIMARY KEY (filmat, codmat, codcrt),
  CONSTRAINT fk_crtxpro_crt FOREIGN KEY (codcrt) REFERENCES td_crt (codtab)
);

CREATE TABLE IF NOT EXISTS tt_crtxgra (
  filmat char(3)      NOT NULL,
  codmat char(5)      NOT NULL,
  codcor integer      NOT NULL,
  codtam integer      NOT NULL,
  codcrt integer      NOT NULL,
  usodet char(1)      NOT NULL DEFAULT 'G',
  descrt varchar(254),
  CONSTRAINT pk_crtxgra PRIMARY KEY (filmat, codmat, codcor, codtam, codcrt),
  CONSTRAINT fk_crtxgra_crt FOREIGN KEY (codcrt) REFERENCES td_crt (codtab)
);

CREATE TABLE IF NOT EXISTS tt_crtxcli (
  filcli char(3)      NOT NULL,
  codcli char(6)      NOT NULL,
  codcrt integer      NOT NULL,
  usodet char(1)      NOT NULL DEFAULT 'C',
  descrt varchar(254),
  CONSTRAINT pk_crtxcli PRIMARY KEY (filcli, codcli, codcrt),
  CONSTRAINT fk_crtxcli_crt FOREIGN KEY (codcrt) REFERENCES td_crt (codtab),
  CONSTRAINT fk_crtxcli_cli FOREIGN KEY (filcli, codcli) REFERENCES tt_cli (filcli, codcli)
);

CREATE TABLE IF NOT EXISTS tt_crtxend (
  filcli char(3)      NOT NULL,
  codcli char(6)      NOT NULL,
  filend char(3)      NOT NULL,
  numend integer      NOT NULL,
  codcrt integer      NOT NULL,
  usodet char(1)      NOT NULL DEFAULT 'E',
  descrt varchar(254),
  CONSTRAINT pk_crtxend PRIMARY KEY (filcli, codcli, filend, numend, codcrt),
  CONSTRAINT fk_crtxend_crt FOREIGN KEY (codcrt) REFERENCES td_crt (codtab)
);
