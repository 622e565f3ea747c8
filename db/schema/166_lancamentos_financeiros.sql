-- The double-entry financial postings of the documents (tr_fin), the log of what their last
-- update found wrong (tl_fin), where an account sits in the chart of accounts, and the
-- postings view of the sales' receivables (tv_rfin_rec). The postings are kept by the
-- database: AtualizaFinanceiro (db/functions/165_rotinas_financeiro.sql) brings those of one
-- document in line with it. Every statement can run again over a database that holds its
-- objects.

-- The account an account sits under in the chart (tt_cta codfil + sequen + tipcta); none for
-- the accounts at the top.
ALTER TABLE tt_cta ADD COLUMN IF NOT EXISTS filsup char(3);
ALTER TABLE tt_cta ADD COLUMN IF NOT EXISTS seqsup char(10);
ALTER TABLE tt_cta ADD COLUMN IF NOT EXISTS tipsup char(1);

-- One posting of a document, key origem + codfil + sequen (the document) + numpar + subpar
-- (its instalment; blank when the posting belongs to the document as a whole) + seqlan (the
-- posting's number within the instalment).
--   origem   the kind of document: 'REC' the receivables of a sale (codfil + sequen =
--            tt_ven), 'CCC' current account, 'CHR' cheques, 'FIN' financial, 'PTR' titles
--            receivable, 'COM' purchases, 'DOP' documents payable, 'PAG' payments, 'TEF' card
--   datlan   the posting's date; vlrlan its value; vlrcrt the counter value
--   filcta/seqcta/tipcta  the account (tt_cta); filcrt/seqcrt/tipcrt the counter-account
--   filcli/codcli         the partner
--   flgflx   'R' a live posting; 'C' a posting whose instalment was cancelled or is gone
--   atu_em   the posting's last update
CREATE TABLE IF NOT EXISTS tr_fin (
  origem char(3)       NOT NULL,
  codfil char(3)       NOT NULL,
  sequen char(10)      NOT NULL,
  numpar char(2)       NOT NULL DEFAULT ' ',
  subpar char(2)       NOT NULL DEFAULT ' ',
  seqlan integer       NOT NULL DEFAULT 1,
  datlan timestamp(0),
  vlrlan numeric(15,2) NOT NULL DEFAULT 0,
  vlrcrt numeric(15,2),
  filcta char(3),
  seqcta char(10),
  tipcta char(1),
  filcrt char(3),
  seqcrt char(10),
  tipcrt char(1),
  filcli char(3),
  codcli char(6),
  flgflx char(1)       NOT NULL DEFAULT 'R',
  atu_em timestamp(0)  DEFAULT localtimestamp(0),
  CONSTRAINT pk_rfin PRIMARY KEY (origem, codfil, sequen, numpar, subpar, seqlan)
);

-- What the last update of a document's postings found wrong: one row per fault, flgest 'I'
-- (an inconsistent posting), with the instalment it concerns (blank: the document) and a text.
CREATE TABLE IF NOT EXISTS tl_fin (
  origem char(3)      NOT NULL,
  filori char(3)      NOT NULL,
  seqori char(10)     NOT NULL,
  numpar char(2),
  subpar char(2),
  flgest char(1)      NOT NULL DEFAULT 'I',
  datope timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  msglog text
);
CREATE INDEX IF NOT EXISTS ix_lfin ON tl_fin (origem, filori, seqori, flgest);

-- The postings of the sales' receivables.
CREATE OR REPLACE VIEW tv_rfin_rec AS
SELECT fin.origem, fin.codfil, fin.sequen, fin.numpar, fin.subpar, fin.seqlan, fin.datlan,
       fin.vlrlan, fin.vlrcrt, fin.filcta, fin.seqcta, fin.tipcta, fin.filcrt, fin.seqcrt,
       fin.tipcrt, fin.filcli, fin.codcli, fin.flgflx, fin.atu_em
  FROM tr_fin fin
 WHERE fin.origem = 'REC';
