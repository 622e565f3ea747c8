-- The tables that hang from a sale document (tt_ven, db/schema/100_vendas.sql): its salespeople
-- (tt_vdd), the current-account postings it generated (tt_ccc), its commissions (tt_cms), its
-- custom fields (tp_ven) and its change log (tl_ven). The documents and these rows are written
-- by the point-of-sale programs that share the database; the rules the database keeps on them
-- (numbers, defaults, the log) are in db/functions/160_documentos_venda.sql.
-- Keys follow the conventions of the sale documents: branch char(3); sequence numbers char(10),
-- right-aligned with leading blanks; partner codes char(6); a user filxxx char(3) + codxxx
-- varchar(6) as in tt_usu.

-- Numbers the database hands out to the salespeople rows (right-aligned in 10 characters).
CREATE SEQUENCE IF NOT EXISTS sq_vdd START 1 INCREMENT 1 MINVALUE 1;

-- Salespeople of a sale or of a DAV, key codfil + sequen (numbered by the database when an
-- insert leaves sequen out or sends it empty).
--   filped/tipped/numped  the DAV the row belongs to (tt_orc); none on rows added to a sale
--   filven/seqven         the sale (tt_ven codfil, sequen)
--   datinc                the inclusion date; none on rows added to a sale
--   filvdd/codvdd         the salesperson (tt_usu)
--   tipvdd                kind of row; 'O' when the insert does not say (the sale-document
--                         maintenance shows and edits the 'O' rows and never sends it)
CREATE TABLE IF NOT EXISTS tt_vdd (
  codfil char(3)      NOT NULL,
  sequen char(10)     NOT NULL,
  filped char(3),
  tipped char(1),
  numped char(8),
  filven char(3),
  seqven char(10),
  datinc date,
  filvdd char(3),
  codvdd varchar(6),
  tipvdd char(1)      NOT NULL DEFAULT 'O',
  CONSTRAINT pk_vdd PRIMARY KEY (codfil, sequen)
);
CREATE INDEX IF NOT EXISTS ix_vdd_ven ON tt_vdd (filven, seqven);
CREATE INDEX IF NOT EXISTS ix_vdd_ped ON tt_vdd (filped, tipped, numped);

-- Current-account postings, key codfil + sequen.
--   codven/seqven   the sale that generated the posting (tt_ven codfil, sequen: codven is a
--                   branch here)
--   numpar/subpar   the instalment and sub-instalment of the sale's receivables (tt_rec)
--   filcli/codcli   the account holder; filusu/codusu who made the posting; datope when
--   tipccc          the account type (td_ccc)
--   vlrlan          the posted value, negative for a debit
--   numdoc, comple  the posting's document number and a free complement
--   placas          the plate of a vehicle of the sale's customer (tt_vei), upper case
--   numecf          the ECF of the posting (none: its value cannot be changed)
--   status          the posting's state (texts in tt_dom 'CCC'/'STATUS'; 'P' closed)
--   chkfat          'T' to be invoiced; filfat/seqfat the billing document (tt_ven) that
--                   invoiced it, seqfat NULL while not invoiced
CREATE TABLE IF NOT EXISTS tt_ccc (
  codfil char(3)       NOT NULL,
  sequen char(10)      NOT NULL,
  codven char(3),
  seqven char(10),
  numpar char(2),
  subpar char(2),
  filcli char(3),
  codcli char(6),
  filusu char(3),
  codusu varchar(6),
  datope timestamp(0),
  tipccc integer,
  vlrlan numeric(15,2),
  numdoc varchar(20),
  comple varchar(60),
  placas varchar(7),
  numecf char(3),
  status char(1),
  chkfat char(1),
  filfat char(3),
  seqfat char(10),
  CONSTRAINT pk_ccc PRIMARY KEY (codfil, sequen)
);
CREATE INDEX IF NOT EXISTS ix_ccc_ven ON tt_ccc (codven, seqven);
CREATE INDEX IF NOT EXISTS ix_ccc_cli ON tt_ccc (filcli, codcli);
CREATE INDEX IF NOT EXISTS ix_ccc_fat ON tt_ccc (filfat, seqfat);

-- Commissions of a sale, key codfil + sequen.
--   filrec/seqrec   the sale (tt_ven codfil, sequen)
--   filvdd/codvdd   who earns it (a salesperson of the sale); vlrcms its value
--   flgest          'A' open, 'P' paid, '2' authorised, 'C' reopened (to be worked out again
--                   after the sale's salespeople or indicator changed)
CREATE TABLE IF NOT EXISTS tt_cms (
  codfil char(3)       NOT NULL,
  sequen char(10)      NOT NULL,
  filrec char(3)       NOT NULL,
  seqrec char(10)      NOT NULL,
  filvdd char(3),
  codvdd varchar(6),
  vlrcms numeric(15,2),
  flgest char(1)       NOT NULL DEFAULT 'A',
  CONSTRAINT pk_cms PRIMARY KEY (codfil, sequen)
);
CREATE INDEX IF NOT EXISTS ix_cms_rec ON tt_cms (filrec, seqrec, flgest);

-- Custom fields of a sale (one row per sale, key codfil + sequen as in tt_ven); the fields
-- themselves are added by each store and named by the custom-field layout "PVEN".
CREATE TABLE IF NOT EXISTS tp_ven (
  codfil char(3)  NOT NULL,
  sequen char(10) NOT NULL,
  CONSTRAINT pk_pven PRIMARY KEY (codfil, sequen)
);

-- Change log of the sale documents, written by the database on every insert and change of
-- tt_ven: the sale (filven, seqven), when (datope), what (msglog) and who (filusu, codusu and
-- the access row coduid of tt_uid).
CREATE TABLE IF NOT EXISTS tl_ven (
  filven char(3)      NOT NULL,
  seqven char(10)     NOT NULL,
  datope timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  msglog text,
  filusu char(3),
  codusu varchar(6),
  coduid integer
);
CREATE INDEX IF NOT EXISTS ix_lven ON tl_ven (filven, seqven, datope);
