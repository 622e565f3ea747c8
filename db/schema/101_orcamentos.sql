-- DAVs (sales-order documents): currencies (td_moe), payment plans (tt_pla), the DAV headers
-- (tt_orc) and the remaining columns of the DAV items (tt_ior, created with the stock
-- documents). DAVs are created by the sales programs that share the database; this program
-- reads them and divides DAV items (partial separation, shortage split).

-- Currencies (domain list 21). The code is the one letter the prices carry (tt_pre.codmoe,
-- '0' on new prices).
CREATE TABLE td_moe (
  codtab char(1)     NOT NULL,
  desmoe varchar(30) NOT NULL,
  moeati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dmoe PRIMARY KEY (codtab)
);

-- Payment plans. The plan list (domain list 87) offers the plans with signat >= 0, aplica
-- 0 or 2, propor not 'T' and renego 'F'; vlrmin and vlrmax bound the net value of a sale on
-- the plan; codmoe is the plan's currency.
CREATE TABLE tt_pla (
  filpgt char(3)       NOT NULL,
  codpgt char(3)       NOT NULL,
  despgt varchar(35)   NOT NULL,
  apepgt varchar(10),
  aplica integer       NOT NULL DEFAULT 0,
  propor char(1),
  renego char(1)       NOT NULL DEFAULT 'F',
  vlrmin numeric(15,2),
  vlrmax numeric(15,2),
  codmoe char(1),
  signat integer       DEFAULT 2,
  CONSTRAINT pk_pla PRIMARY KEY (filpgt, codpgt)
);

-- One row per DAV, key codfil + tipped ('O' DAV, 'S' DAV with service order, 'P' pre-sale)
-- + numped (digits with leading zeros, 8 characters).
--   flgest   'A' open, 'C' given up, 'E' sold, 'O' concluded, 'R' reserving
--   filpre/codpre the price table the DAV was priced with (tt_tpr)
--   filent/nument, filfat/numfat, filcob/numcob: delivery, billing and collection addresses
--            (tt_end of the customer with codfil = filxxx and numend = numxxx)
--   filven/codven the salesperson, filusu/codusu the supervisor, filapr/codapr the approver
--   ped_em   issue moment; datapr the approval moment (the automatic printing prints the DAVs
--            approved since its last reading); datpri first instalment; datent delivery
--   sinal + qtdpar x vlrpar the instalments; filadi/seqadi/vlradi the advance payment
--   tipent   delivery type (texts in tt_dom 'ORC'/'TIPENT'; '6' no delivery)
--   aprcli   customer approval ('A' open, '1' approved, '2' rejected); aprova credit approval
--            ('A' approved, 'R' rejected, 'E' under approval) with its reason chvapr
--   predav   'D' DAV, 'P' pre-sale; numblo the block number (8 digits with leading zeros);
--            numres the reservation number; flgbon 'T' bonus document; comand 'F' for the
--            documents the DAV lookup lists; flgeco the e-commerce state (tt_dom 'ORC'/'FLGECO')
--   dddcli/telcli the customer's phone on the DAV; placas/qtd_km the vehicle; e_mail
--   obsorc   observation (rich text)
CREATE TABLE tt_orc (
  codfil  char(3)       NOT NULL,
  tipped  char(1)       NOT NULL,
  numped  char(8)       NOT NULL,
  flgest  char(1)       NOT NULL DEFAULT 'A',
  filpre  char(3),
  codpre  integer,
  filcli  char(3),
  codcli  char(6),
  filent  char(3),
  nument  integer,
  filfat  char(3),
  numfat  integer,
  filcob  char(3),
  numcob  integer,
  filven  char(3),
  codven  varchar(6),
  filusu  char(3),
  codusu  varchar(6),
  filapr  char(3),
  codapr  varchar(6),
  filpgt  char(3),
  codpgt  char(3),
  ped_em  timestamp(0),
  datapr  timestamp(0),
  datpri  timestamp(0),
  datent  timestamp(0),
  vlrtot  numeric(15,2),
  vlrfre  numeric(15,2),
  vlrdes  numeric(15,2),
  sinal   numeric(15,2),
  qtdpar  integer,
  vlrpar  numeric(15,2),
  filadi  char(3),
  seqadi  char(10),
  vlradi  numeric(15,2),
  docnfp  varchar(14),
  tipent  char(1),
  aprcli  char(1),
  aprova  char(1),
  chvapr  integer,
  predav  char(1),
  numblo  char(8),
  numres  varchar(20),
  flgbon  char(1),
  comand  char(1)       DEFAULT 'F',
  flgeco  char(1),
  dddcli  varchar(4),
  telcli  varchar(20),
  placas  varchar(7),
  qtd_km  integer,
  e_mail  varchar(100),
  obsorc  text,
  atu_em  timestamp(0)  DEFAULT localtimestamp(0),
  signat  integer       DEFAULT 2,
  CONSTRAINT pk_orc PRIMARY KEY (codfil, tipped, numped)
);
CREATE INDEX ix_orc_ped_em ON tt_orc (ped_em);
CREATE INDEX ix_orc_datapr ON tt_orc (codfil, datapr);
CREATE INDEX ix_orc_cli ON tt_orc (filcli, codcli);

-- The DAV items' remaining columns. A division of a DAV item (partial separation, shortage
-- split) writes its new item with an INSERT ... SELECT from the divided one, so every column
-- below is carried over.
--   perent   delivery period 'M', 'T', 'N'; flgivo the delivery-item mark ('A', then 'P' once
--            the load distribution may list it); flgenc 'T' customer order
--   qtdpre   pre-quantity; qtdori the quantity first ordered; conclu 'T' concluded
--   filori/tipori/numori/iteori the DAV item a division made this one from
--   vlrent   unit value without the discount or addition (vlrite with it)
--   the amounts below belong to the item's whole quantity and are divided in proportion;
--   serite   the service item this item is a service of (null for goods)
ALTER TABLE tt_ior
  ADD COLUMN IF NOT EXISTS perent     char(1),
  ADD COLUMN IF NOT EXISTS flgivo     char(1),
  ADD COLUMN IF NOT EXISTS flgenc     char(1),
  ADD COLUMN IF NOT EXISTS conclu     char(1),
  ADD COLUMN IF NOT EXISTS qtdpre     numeric(12,4),
  ADD COLUMN IF NOT EXISTS qtdori     numeric(12,4),
  ADD COLUMN IF NOT EXISTS filori     char(3),
  ADD COLUMN IF NOT EXISTS tipori     char(1),
  ADD COLUMN IF NOT EXISTS numori     char(8),
  ADD COLUMN IF NOT EXISTS iteori     integer,
  ADD COLUMN IF NOT EXISTS vlrent     numeric(12,2),
  ADD COLUMN IF NOT EXISTS preuni     numeric(15,4),
  -- amounts divided in proportion
  ADD COLUMN IF NOT EXISTS desicm     numeric(12,2),
  ADD COLUMN IF NOT EXISTS descon     numeric(12,2),
  ADD COLUMN IF NOT EXISTS basicm     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlricm     numeric(12,2),
  ADD COLUMN IF NOT EXISTS bassub     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlrsub     numeric(12,2),
  ADD COLUMN IF NOT EXISTS basstc     numeric(14,4),
  ADD COLUMN IF NOT EXISTS vlrstc     numeric(14,4),
  ADD COLUMN IF NOT EXISTS iseicm     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlrfre     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlrfreori  numeric(12,2),
  ADD COLUMN IF NOT EXISTS desrat     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlrseg     numeric(12,2),
  ADD COLUMN IF NOT EXISTS basipi     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlripi     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlripifre  numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlraba     numeric(12,2),
  ADD COLUMN IF NOT EXISTS baspis     numeric(12,2),
  ADD COLUMN IF NOT EXISTS bascof     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlrpis     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlrcof     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlrirr     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlrsoc     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlrcom     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlrope     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlropefix  numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlrluc     numeric(12,2),
  ADD COLUMN IF NOT EXISTS vlrmcp     numeric(14,4),
  ADD COLUMN IF NOT EXISTS vlrmco     numeric(14,4),
  ADD COLUMN IF NOT EXISTS permcp     numeric(12,4),
  ADD COLUMN IF NOT EXISTS permco     numeric(7,4),
  -- rates and fiscal data copied into a divided item
  ADD COLUMN IF NOT EXISTS peripi     numeric(9,4),
  ADD COLUMN IF NOT EXISTS mvaven     numeric(9,4),
  ADD COLUMN IF NOT EXISTS taxicm     numeric(9,4),
  ADD COLUMN IF NOT EXISTS taxsub     numeric(9,4),
  ADD COLUMN IF NOT EXISTS redicm     numeric(9,4),
  ADD COLUMN IF NOT EXISTS redsub     numeric(9,4),
  ADD COLUMN IF NOT EXISTS subfre     numeric(5,2),
  ADD COLUMN IF NOT EXISTS subtsf     numeric(12,2),
  ADD COLUMN IF NOT EXISTS icmtip     char(1),
  ADD COLUMN IF NOT EXISTS ecfven     char(3),
  ADD COLUMN IF NOT EXISTS cooven     integer,
  ADD COLUMN IF NOT EXISTS numite_paf integer,
  ADD COLUMN IF NOT EXISTS flgest_paf char(1),
  ADD COLUMN IF NOT EXISTS cuspro     numeric(15,4),
  ADD COLUMN IF NOT EXISTS perluc     numeric(9,4),
  ADD COLUMN IF NOT EXISTS cusmar     numeric(15,4),
  ADD COLUMN IF NOT EXISTS peropefix  numeric(9,4),
  -- supplier, partner, user and the sale's circumstances, copied
  ADD COLUMN IF NOT EXISTS filfor     char(3),
  ADD COLUMN IF NOT EXISTS codfor     char(6),
  ADD COLUMN IF NOT EXISTS numfor     varchar(30),
  ADD COLUMN IF NOT EXISTS result     integer,
  ADD COLUMN IF NOT EXISTS montar     char(1),
  ADD COLUMN IF NOT EXISTS phomar     varchar(40),
  ADD COLUMN IF NOT EXISTS photip     varchar(40),
  ADD COLUMN IF NOT EXISTS phoiso     varchar(40),
  ADD COLUMN IF NOT EXISTS phoout     varchar(40),
  ADD COLUMN IF NOT EXISTS promoc     char(1),
  ADD COLUMN IF NOT EXISTS filpar     char(3),
  ADD COLUMN IF NOT EXISTS codpar     char(6),
  ADD COLUMN IF NOT EXISTS tippar     char(1),
  ADD COLUMN IF NOT EXISTS filusu     char(3),
  ADD COLUMN IF NOT EXISTS codusu     varchar(6),
  ADD COLUMN IF NOT EXISTS aplica     char(1),
  ADD COLUMN IF NOT EXISTS repete     char(1),
  ADD COLUMN IF NOT EXISTS period     integer,
  ADD COLUMN IF NOT EXISTS diadur     integer,
  ADD COLUMN IF NOT EXISTS codamb     integer,
  ADD COLUMN IF NOT EXISTS fildou     char(3),
  ADD COLUMN IF NOT EXISTS seqdou     char(10),
  ADD COLUMN IF NOT EXISTS fileqp     char(3),
  ADD COLUMN IF NOT EXISTS seqeqp     char(10),
  ADD COLUMN IF NOT EXISTS tippgt     char(1),
  ADD COLUMN IF NOT EXISTS filrct     char(3),
  ADD COLUMN IF NOT EXISTS seqrct     char(10),
  ADD COLUMN IF NOT EXISTS filili     char(3),
  ADD COLUMN IF NOT EXISTS seqili     char(10),
  ADD COLUMN IF NOT EXISTS numili     integer,
  -- services
  ADD COLUMN IF NOT EXISTS serite     integer,
  ADD COLUMN IF NOT EXISTS perser     numeric(9,4),
  ADD COLUMN IF NOT EXISTS sugser     char(1),
  ADD COLUMN IF NOT EXISTS sereqp     char(1),
  ADD COLUMN IF NOT EXISTS prosug     char(1),
  ADD COLUMN IF NOT EXISTS tipdet     char(1),
  ADD COLUMN IF NOT EXISTS garant     integer,
  ADD COLUMN IF NOT EXISTS codter     varchar(10),
  ADD COLUMN IF NOT EXISTS observ     text;
CREATE INDEX IF NOT EXISTS ix_ior_item ON tt_ior (filmat, codmat, codcor, codtam);
CREATE INDEX IF NOT EXISTS ix_ior_ive ON tt_ior (filive, seqive, numive);
