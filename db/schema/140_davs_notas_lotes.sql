-- What the DAV and issued-note searches read besides the DAVs (tt_orc, tt_ior), the sale
-- documents (tt_ven) and the lots (tt_lot), which earlier files define whole: the approval
-- reasons of a DAV, the box-sale links of DAV items with the box items, and the electronic
-- correction letters of sale documents.

-- Approval reasons (tt_orc.chvapr) of one approval kind aprova ('A' approved, 'R' rejected).
CREATE TABLE td_apr (
  codtab integer     NOT NULL,
  desapr varchar(60) NOT NULL,
  aprova char(1)     NOT NULL,
  apeati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dapr PRIMARY KEY (codtab),
  CONSTRAINT ck_dapr_aprova CHECK (aprova IN ('A', 'R', 'E'))
);
CREATE INDEX ix_dapr_aprova ON td_apr (aprova, desapr);

-- Box items: what a box sold as one DAV item holds, key codfil + sequen (10 characters,
-- right-aligned).
CREATE TABLE tt_tin (
  codfil char(3)     NOT NULL,
  sequen char(10)    NOT NULL,
  filmat char(3),
  codmat char(5),
  codcor integer,
  codtam integer,
  desmat varchar(60),
  espmat varchar(60),
  qtdite numeric(12,4),
  CONSTRAINT pk_tin PRIMARY KEY (codfil, sequen)
);

-- The box-sale link of a DAV item (filped, tipped, numped, iteped = tt_ior codfil, tipped,
-- numped, numite) to its box item (filtin, seqtin); flgest 'C' is a link given up.
CREATE TABLE tt_bsc (
  filped char(3)     NOT NULL,
  tipped char(1)     NOT NULL,
  numped char(8)     NOT NULL,
  iteped integer     NOT NULL,
  filtin char(3)     NOT NULL,
  seqtin char(10)    NOT NULL,
  flgest char(1)     NOT NULL DEFAULT 'A',
  CONSTRAINT pk_bsc PRIMARY KEY (filped, tipped, numped, iteped, filtin, seqtin),
  CONSTRAINT fk_bsc_tin FOREIGN KEY (filtin, seqtin) REFERENCES tt_tin (codfil, sequen)
);

-- Electronic correction letters of a sale document (filven, seqven = tt_ven codfil, sequen).
-- The database numbers sequen (right-aligned, 10 characters, from sq_cee) and stamps datinc
-- when the insert leaves them empty (trigger in functions/140_cartas_correcao.sql).
--   indemi   'S' sent to SEFAZ, 'R' to the Receita Federal
--   datreg/protoc  the event's date and protocol as returned
CREATE SEQUENCE sq_cee START 1;
CREATE TABLE tt_cee (
  codfil char(3)       NOT NULL,
  sequen char(10)      NOT NULL,
  datinc timestamp(0),
  indemi char(1),
  textoc varchar(1000),
  datreg timestamp(0),
  protoc varchar(30),
  filven char(3)       NOT NULL,
  seqven char(10)      NOT NULL,
  CONSTRAINT pk_cee PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_cee_ven ON tt_cee (filven, seqven);

-- The searches by DAV state, block and SAT coupon.
CREATE INDEX ix_orc_numblo ON tt_orc (numblo);
CREATE INDEX ix_ven_sat ON tt_ven (satser, satcfe);
CREATE INDEX ix_lot_numlot ON tt_lot (numlot);
