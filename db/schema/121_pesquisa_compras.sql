-- What the purchase search reads: the purchase's freight document, its cancelling document,
-- its document key and type letters; the freight documents (tt_fre); the purchase and freight
-- views tv_com and tv_fre.

--   filfre/seqfre  the freight document of the purchase (null when none)
--   seqcan         the document that returned the purchase
--   chavea         the electronic document key
--   tipnot/notesp  document type letters: notesp 'T' and tipnot 'N' an invoice ("NF"),
--                  notesp 'F' and tipnot 'F' a bill ("F"), notesp 'F' and tipnot 'A' an
--                  invoice-bill ("NFF")
--   docume         the document as shown and sorted: series, subseries and number
ALTER TABLE tt_com ADD COLUMN IF NOT EXISTS filfre char(3);
ALTER TABLE tt_com ADD COLUMN IF NOT EXISTS seqfre char(10);
ALTER TABLE tt_com ADD COLUMN IF NOT EXISTS seqcan char(10);
ALTER TABLE tt_com ADD COLUMN IF NOT EXISTS chavea varchar(44);
ALTER TABLE tt_com ADD COLUMN IF NOT EXISTS tipnot char(1);
ALTER TABLE tt_com ADD COLUMN IF NOT EXISTS notesp char(1);
ALTER TABLE tt_com ADD COLUMN IF NOT EXISTS docume varchar(20);

-- Freight documents (carrier's bills of lading), key codfil + sequen; filfor/codfor the carrier.
CREATE TABLE IF NOT EXISTS tt_fre (
  codfil char(3)   NOT NULL,
  sequen char(10)  NOT NULL,
  codser char(2),
  subser char(3),
  numnot char(9),
  filfor char(3),
  codfor char(6),
  datope timestamp(0),
  CONSTRAINT pk_fre PRIMARY KEY (codfil, sequen)
);

CREATE VIEW tv_com AS
SELECT com.codfil, com.sequen, com.flgest, com.filfor, com.codfor, com.codser, com.subser,
       com.numnot, com.datcmp, com.datope, com.filfre, com.seqfre, com.seqcan, com.chavea,
       com.tipnot, com.notesp, com.finnfe, com.docume
  FROM tt_com com;

CREATE VIEW tv_fre AS
SELECT fre.codfil, fre.sequen, fre.codser, fre.subser, fre.numnot, fre.filfor, fre.codfor
  FROM tt_fre fre;
