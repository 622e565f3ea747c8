-- Partners' roles (tt_rel), addresses (tt_end), credit file (tt_spc), the custom-field
-- tables of partners and addresses (tp_cli, tp_end) and the partner views by role. Partners
-- are kept by the partner registration that shares the database; this program reads them.

-- A partner in prospection (not yet a customer).
ALTER TABLE tt_cli ADD COLUMN IF NOT EXISTS pp_flg char(1) DEFAULT 'F';

-- Roles of a partner, one row per role letter: 'M' producer (brand owner), 'F' supplier,
-- 'T' carrier, 'A' customer carrier, 'R' representative, 'I' sales indicator, 'O' driver,
-- 'N' own technician, 'X' outsourced technician, 'C' card administrator.
-- The supplier's terms belong to its 'F' row: atucus 'F' when its purchases do not update
-- the cost; obsfor an observation (rich text); preent not 0 when the instalments of an order
-- count from the delivery date (0: from the order date), pripar the days to the first
-- instalment, period the days between instalments, parped the number of instalments; tipdes
-- the kind of its discount.
CREATE TABLE tt_rel (
  filpar char(3)     NOT NULL,
  codpar char(6)     NOT NULL,
  tippar char(1)     NOT NULL,
  atucus char(1)     DEFAULT 'T',
  obsfor text,
  preent integer     DEFAULT 0,
  pripar integer,
  period integer,
  parped integer,
  tipdes varchar(40),
  CONSTRAINT pk_rel PRIMARY KEY (filpar, codpar, tippar),
  CONSTRAINT fk_rel_cli FOREIGN KEY (filpar, codpar) REFERENCES tt_cli (filcli, codcli),
  CONSTRAINT ck_rel_tippar CHECK (tippar IN ('M', 'F', 'T', 'A', 'R', 'I', 'O', 'N', 'X', 'C'))
);

-- Addresses of a partner, key filcli + codcli + codfil + numend (codfil: the branch that
-- registered the address). signat < 0: deactivated.
--   tipend   address type (td_end); regiao the delivery region (td_reg)
--   codcep/codlog the postal code's two parts (written codcep || '-' || codlog)
--   codddi/codddd/numfon the phone, dddfax/numfax the fax; loctra a reference point for
--            the delivery; contat the person to ask for
--   numdoc/insest the document and state registration of the address
--   endcob/endcor 'T' collection and correspondence address; flgnac 'T' national address,
--            estran the foreign address text; codarc/tiparc the address's archive
CREATE TABLE tt_end (
  filcli char(3)     NOT NULL,
  codcli char(6)     NOT NULL,
  codfil char(3)     NOT NULL,
  numend integer     NOT NULL,
  tipend integer,
  endere varchar(60),
  numero varchar(10),
  comple varchar(40),
  bairro varchar(40),
  nomcid varchar(40),
  sigest char(2),
  codcep varchar(5),
  codlog varchar(3),
  codddi varchar(4),
  codddd varchar(4),
  numfon varchar(20),
  dddfax varchar(4),
  numfax varchar(20),
  loctra varchar(60),
  contat varchar(40),
  regiao integer,
  numdoc varchar(20),
  insest varchar(20),
  endcob char(1)     DEFAULT 'F',
  endcor char(1)     DEFAULT 'F',
  flgnac char(1)     DEFAULT 'T',
  estran varchar(100),
  codarc integer,
  tiparc char(1),
  signat integer     DEFAULT 2,
  CONSTRAINT pk_end PRIMARY KEY (filcli, codcli, codfil, numend),
  CONSTRAINT fk_end_cli FOREIGN KEY (filcli, codcli) REFERENCES tt_cli (filcli, codcli)
);

-- Credit file of a partner (one row per partner).
CREATE TABLE tt_spc (
  filcli char(3)      NOT NULL,
  codcli char(6)      NOT NULL,
  e_mail varchar(100),
  telcon varchar(20),
  numcel varchar(20),
  numtel varchar(20),
  CONSTRAINT pk_spc PRIMARY KEY (filcli, codcli),
  CONSTRAINT fk_spc_cli FOREIGN KEY (filcli, codcli) REFERENCES tt_cli (filcli, codcli)
);

-- Custom fields: the customer adds columns beyond the key.
CREATE TABLE tp_cli (
  filcli char(3) NOT NULL,
  codcli char(6) NOT NULL,
  CONSTRAINT pk_pcli PRIMARY KEY (filcli, codcli),
  CONSTRAINT fk_pcli_cli FOREIGN KEY (filcli, codcli) REFERENCES tt_cli (filcli, codcli)
);

CREATE TABLE tp_end (
  filcli char(3) NOT NULL,
  codcli char(6) NOT NULL,
  codfil char(3) NOT NULL,
  numend integer NOT NULL,
  CONSTRAINT pk_pend PRIMARY KEY (filcli, codcli, codfil, numend),
  CONSTRAINT fk_pend_end FOREIGN KEY (filcli, codcli, codfil, numend)
    REFERENCES tt_end (filcli, codcli, codfil, numend)
);

-- The partner views: every partner (tv_par) and the partners of one role. Each offers the
-- same partner columns, so that one search serves them all.
CREATE VIEW tv_par AS
SELECT cli.filcli, cli.codcli, cli.nomcli, cli.ultnom, cli.nomtra, cli.signat, cli.numdoc,
       cli.insest, cli.pp_flg, cli.categ1, cli.categ2, cli.categ3
  FROM tt_cli cli;

-- Producers (brand owners).
CREATE VIEW tv_mar AS
SELECT cli.filcli, cli.codcli, cli.nomcli, cli.ultnom, cli.nomtra, cli.signat, cli.numdoc,
       cli.insest, cli.pp_flg, cli.categ1, cli.categ2, cli.categ3, rel.tippar
  FROM tt_cli cli
  JOIN tt_rel rel ON rel.filpar = cli.filcli AND rel.codpar = cli.codcli AND rel.tippar = 'M';

-- Suppliers, with their key also as filpar/codpar, their names also as nomfor/ultfor and
-- their terms.
CREATE VIEW tv_for AS
SELECT cli.filcli, cli.codcli, cli.nomcli, cli.ultnom, cli.nomtra, cli.signat, cli.numdoc,
       cli.insest, cli.pp_flg, cli.categ1, cli.categ2, cli.categ3,
       rel.filpar, rel.codpar, rel.tippar, rel.atucus, cli.nomcli AS nomfor,
       cli.ultnom AS ultfor, cli.pedele, cli.descon, rel.obsfor, rel.preent, rel.tipdes,
       rel.pripar, rel.period, rel.parped
  FROM tt_cli cli
  JOIN tt_rel rel ON rel.filpar = cli.filcli AND rel.codpar = cli.codcli AND rel.tippar = 'F';

-- Carriers.
CREATE VIEW tv_tra AS
SELECT cli.filcli, cli.codcli, cli.nomcli, cli.ultnom, cli.nomtra, cli.signat, cli.numdoc,
       cli.insest, cli.pp_flg, cli.categ1, cli.categ2, cli.categ3, rel.tippar
  FROM tt_cli cli
  JOIN tt_rel rel ON rel.filpar = cli.filcli AND rel.codpar = cli.codcli AND rel.tippar = 'T';

-- Sales indicators.
CREATE VIEW tv_ind AS
SELECT cli.filcli, cli.codcli, cli.nomcli, cli.ultnom, cli.nomtra, cli.signat, cli.numdoc,
       cli.insest, cli.pp_flg, cli.categ1, cli.categ2, cli.categ3, rel.tippar
  FROM tt_cli cli
  JOIN tt_rel rel ON rel.filpar = cli.filcli AND rel.codpar = cli.codcli AND rel.tippar = 'I';

-- Drivers.
CREATE VIEW tv_mot AS
SELECT cli.filcli, cli.codcli, cli.nomcli, cli.ultnom, cli.nomtra, cli.signat, cli.numdoc,
       cli.insest, cli.pp_flg, cli.categ1, cli.categ2, cli.categ3, rel.tippar
  FROM tt_cli cli
  JOIN tt_rel rel ON rel.filpar = cli.filcli AND rel.codpar = cli.codcli AND rel.tippar = 'O';
