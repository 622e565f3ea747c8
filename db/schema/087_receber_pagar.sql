-- Instalments receivable of the sales (tt_rec), instalments payable (tt_pag) and the
-- documents payable they are settled with (tt_dop). The financial programs that share the
-- database write them; this program lists them. Keys follow the usual conventions: branch
-- char(3), sequence numbers char(10) right-aligned with leading blanks; instalment numbers
-- char(2) right-aligned with leading blanks, so that they sort in their numeric order.
-- Created only when missing, so that whichever file of the installation brings them first
-- serves as the real one.

-- Instalments receivable of a sale document (codfil + sequen = tt_ven's key).
--   numpar, subpar  instalment and sub-instalment (subpar blank for none)
--   flgest          'C' cancelled
--   filrec, seqche  the cheque the instalment was paid with (tt_chr's key), null otherwise
CREATE TABLE IF NOT EXISTS tt_rec (
  codfil  char(3)       NOT NULL,
  sequen  char(10)      NOT NULL,
  numpar  char(2)       NOT NULL,
  subpar  char(2)       NOT NULL DEFAULT ' ',
  vlrpar  numeric(15,2),
  datven  timestamp(0),
  flgest  char(1)       NOT NULL DEFAULT 'A',
  filrec  char(3),
  seqche  char(10),
  CONSTRAINT pk_rec PRIMARY KEY (codfil, sequen, numpar, subpar)
);

-- Documents payable (bills, slips) the payable instalments are settled with.
--   datpgt  the document's date
CREATE TABLE IF NOT EXISTS tt_dop (
  codfil  char(3)       NOT NULL,
  sequen  char(10)      NOT NULL,
  datpgt  timestamp(0),
  CONSTRAINT pk_dop PRIMARY KEY (codfil, sequen)
);

-- Instalments payable of a purchase (codfil + sequen = tt_com's key).
--   flgest          '2' and 'A' open
--   fildop, seqdop  the document payable (tt_dop) that settles it, null while none does
CREATE TABLE IF NOT EXISTS tt_pag (
  codfil  char(3)       NOT NULL,
  sequen  char(10)      NOT NULL,
  numpar  char(2)       NOT NULL,
  vlrpar  numeric(15,2),
  datven  timestamp(0),
  flgest  char(1)       NOT NULL DEFAULT 'A',
  fildop  char(3),
  seqdop  char(10),
  CONSTRAINT pk_pag PRIMARY KEY (codfil, sequen, numpar)
);
