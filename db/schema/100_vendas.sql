-- Sale documents: operation natures (td_nat), the documents (tt_ven) and their items
-- (tt_ive). The documents are issued by the point-of-sale programs that share the database;
-- this program reads them and changes only the columns its maintenance screens name.
-- Codes follow the key conventions: branch char(3); sequence numbers char(10), right-aligned
-- with leading blanks; partner codes char(6), right-aligned with leading blanks; a user is
-- filxxx char(3) + codxxx varchar(6) as in tt_usu.

-- Operation natures (domain list 60). natden and natfor are the two fiscal operation codes
-- (CFOP) the document's ufloja chooses between ('T' natden, 'F' natfor); natfud is the nature
-- a future delivery of this nature is issued with (null for none); tipnat the kind ('D': the
-- items show their origin sale as the linked note; 'I': the product history counts the items
-- with the purchases).
CREATE TABLE td_nat (
  codtab integer     NOT NULL,
  nature varchar(60) NOT NULL,
  natati char(1)     NOT NULL DEFAULT 'T',
  natden varchar(6),
  natfor varchar(6),
  natfud integer,
  tipnat char(1),
  CONSTRAINT pk_dnat PRIMARY KEY (codtab),
  CONSTRAINT fk_dnat_natfud FOREIGN KEY (natfud) REFERENCES td_nat (codtab)
);

-- One row per sale document (sales note, ECF coupon, NF-e, SAT CF-e, NFS-e, billing of
-- current-account sales: series 'CC'). The visible identity is codfil + numecf + codser +
-- numnot + cnt_ro: documents of the same branch, ECF, series and number differ by the ECF's
-- reduction counter cnt_ro.
--   numecf   ECF number, digits with leading zeros ('001')
--   codser   series, upper case, left-aligned ('1 ')
--   numnot   document number, right-aligned with leading blanks
--   flgest   'A' open, 'C' cancelled, 'Q' settled
--   imprim   'T' available for printing
--   impest   reversal: 'P' reversed and not printed, 'I' reversed and printed
--   filven/codven the salesperson, filvdp/codvdp the main salesperson, filusu/codusu the
--            operator (tt_usu); filgui/codgui the indicator (a partner), cmsind its
--            commission in money
--   filent/endent, filfat/endfat, filcob/endcob: delivery, billing and collection addresses
--            (tt_end of the customer with codfil = filxxx and numend = endxxx)
--   filpgt/codpgt the payment plan (tt_pla)
--   codnat   the operation nature (td_nat); a number, as the stock routines take it
--   ufloja   'T' the nature's natden CFOP applies, 'F' its natfor
--   financ   financial flag ('T' while the indicator may still change)
--   emides   'T' freight charged to the issuer, otherwise to the recipient
--   descon   discount (negative) or surcharge percentage of the document
--   seqfat   the related billing document of the same branch
--   docnfp   the customer's document for the consumer-invoice programmes;
--            '00000000000000' = not to be exported
--   observ, obsfis  registry and fiscal observations (rich text; the editors take up to
--            3500 characters)
--   flgnfe   state at the tax authority ('1' authorised); chavea the access key
--   satser, satcfe  SAT series and CF-e number (compared as numbers); chvcan, satcan the
--            SAT cancellation's key and CF-e number
--   filtra/codtra the carrier; numvol, especi, marcas, numcon the transported volumes
--   flgext   'T' issued outside (imported XML), 'F' issued here
--   codavu   loose-title code; modnot the document model ('59' SAT)
CREATE TABLE tt_ven (
  codfil  char(3)       NOT NULL,
  sequen  char(10)      NOT NULL,
  numecf  char(3),
  codser  char(2),
  numnot  char(6),
  cnt_ro  integer,
  dathor  timestamp(0),
  datsai  timestamp(0),
  flgest  char(1)       NOT NULL DEFAULT 'A',
  imprim  char(1),
  impest  char(1),
  filusu  char(3),
  codusu  varchar(6),
  filven  char(3),
  codven  varchar(6),
  filvdp  char(3),
  codvdp  varchar(6),
  filgui  char(3),
  codgui  char(6),
  cmsind  numeric(15,2),
  filcli  char(3),
  codcli  char(6),
  filent  char(3),
  endent  integer,
  filfat  char(3),
  endfat  integer,
  filcob  char(3),
  endcob  integer,
  filpgt  char(3),
  codpgt  char(3),
  codnat  integer,
  ufloja  char(1),
  codctr  varchar(10),
  financ  char(1),
  emides  char(1),
  vlrnot  numeric(15,2),
  descon  numeric(9,4),
  vlrliq  numeric(15,2),
  vlrseg  numeric(15,2),
  vlrfre  numeric(15,2),
  outtax  numeric(15,2),
  basubs  numeric(15,2),
  substt  numeric(15,2),
  vlrsad  numeric(15,2),
  vlribp  numeric(15,2),
  vlradu  numeric(15,2),
  seqfat  char(10),
  docnfp  varchar(14),
  observ  text,
  obsfis  text,
  emailc  varchar(100),
  flgnfe  varchar(3),
  chavea  varchar(44),
  proaut  varchar(20),
  dataut  timestamp(0),
  procan  varchar(20),
  datcan  timestamp(0),
  numnfs  varchar(20),
  satser  integer,
  satcfe  integer,
  chvcan  varchar(44),
  satcan  varchar(6),
  filtra  char(3),
  codtra  char(6),
  numvol  varchar(15),
  especi  varchar(30),
  marcas  varchar(30),
  numcon  varchar(30),
  pesbru  numeric(15,4),
  pesliq  numeric(15,4),
  flgext  char(1)       DEFAULT 'F',
  codavu  varchar(30),
  modnot  varchar(2),
  signat  integer       DEFAULT 2,
  CONSTRAINT pk_ven PRIMARY KEY (codfil, sequen)
);
CREATE INDEX ix_ven_documento ON tt_ven (codfil, numecf, codser, numnot);
CREATE INDEX ix_ven_dathor ON tt_ven (dathor);
CREATE INDEX ix_ven_cli ON tt_ven (filcli, codcli);

-- Items of a sale document, key codfil + sequen (the sale) + numite (MAX + 1 of the sale).
--   dummy    internal control ('A' on rows rewritten by an item split)
--   numext   external number; filori/numori/iteori the origin document and item (a return
--            line, qtdmov < 0, points to the returned sale); filoip/seqoip the import
--            operation; ven_dathor the sale's date and time stamped on the item
--   embori/embqtd  the package size (tt_sub item) and quantity as sold; codmul the sub-stock
--   sitkit   '1' kit header, '2' ordinary item, '3' kit component; impkit 'T' when the kit's
--            components are the printed items
--   sitmov   'N' normal, 'C' cancelled; lanest the stock posting state ('S' posted,
--            'R' reserving); tippro, vincul, export, tip001 ('M' goods tax, 'S' service tax),
--            icmtip ('3' left out of the ICMS base): texts in tt_dom under 'IVE'
--   qtdfut   quantity still to deliver in the future (null read as 0), flgfut 'E' once the
--            future delivery was effected; qtdpen the quantity pending delivery
--   fillot/seqlot the batch (tt_lot); filres the reserving branch; filvdd/codvdd the item's
--            salesperson
--   vlr001 the ICMS value, tax002 the IPI value; the other value and tax columns are split in
--   proportion when part of an item moves to another delivery type, with the precisions
--   given here; rates and codes are copied unchanged into the new item.
CREATE TABLE tt_ive (
  codfil         char(3)       NOT NULL,
  sequen         char(10)      NOT NULL,
  numite         integer       NOT NULL,
  -- identity and links
  dummy          char(1),
  numext         varchar(20),
  filori         char(3),
  numori         char(10),
  iteori         integer,
  filoip         char(3),
  seqoip         char(10),
  ven_dathor     timestamp(0),
  -- product
  filmat         char(3)       NOT NULL,
  codmat         char(5)       NOT NULL,
  codcor         integer       NOT NULL,
  codtam         integer       NOT NULL,
  embori         integer,
  embqtd         numeric(12,4),
  codmul         integer       DEFAULT 0,
  fillot         char(3),
  seqlot         varchar(10),
  filres         char(3),
  filvdd         char(3),
  codvdd         varchar(6),
  -- states
  sitkit         char(1),
  impkit         char(1),
  sitmov         char(1)       NOT NULL DEFAULT 'N',
  lanest         char(1),
  tippro         char(1),
  vincul         char(1),
  export         char(1),
  tip001         char(1),
  icmtip         char(1),
  flgfut         char(1),
  -- quantities
  qtdmov         numeric(12,4),
  qtdfut         numeric(12,4),
  qtdpen         numeric(12,4),
  qtd_cm         numeric(12,4),
  qtdmpb         numeric(12,2),
  -- values split in proportion
  vlrmov         numeric(14,2),
  vlrdes         numeric(12,2),
  basicm         numeric(12,2),
  basipi         numeric(12,2),
  vlricm         numeric(12,2),
  vlripi         numeric(12,2),
  basiss         numeric(12,2),
  baspis         numeric(12,2),
  vlrpis         numeric(12,2),
  bascof         numeric(12,2),
  vlrcof         numeric(12,2),
  basubs         numeric(12,2),
  substt         numeric(12,2),
  outtax         numeric(12,2),
  vlrsim         numeric(12,2),
  vlrliqrat      numeric(12,2),
  vlribp         numeric(12,2),
  desrat         numeric(12,2),
  vlrfre         numeric(12,2),
  vlrseg         numeric(12,2),
  vlrsoc         numeric(12,2),
  vlrope         numeric(12,2),
  vlropefix      numeric(12,2),
  vlrluc         numeric(12,2),
  iseicm         numeric(12,2),
  outicm         numeric(12,2),
  desicm         numeric(12,2),
  vlrflx         numeric(12,2),
  vlraba         numeric(12,2),
  vlribpfed      numeric(12,2),
  vlribpest      numeric(12,2),
  vlribpmun      numeric(12,2),
  vlrcomsug      numeric(12,2),
  basipical      numeric(12,2),
  vlripical      numeric(12,2),
  vlricmfcp      numeric(12,2),
  vlricmdes      numeric(12,2),
  vlricmori      numeric(12,2),
  basicmdes      numeric(12,2),
  bas_ii         numeric(12,2),
  vlr_ii         numeric(12,2),
  vlradu         numeric(12,2),
  vlrpiscre      numeric(12,2),
  vlrcofcre      numeric(12,2),
  vlrant         numeric(12,2),
  vlrafr         numeric(12,2),
  vlrdif         numeric(12,2),
  vlrpisret      numeric(12,2),
  vlrcofret      numeric(12,2),
  vlrsocret      numeric(12,2),
  bascofret      numeric(12,2),
  basfcp         numeric(14,2),
  vlrfcp         numeric(14,2),
  basfcp_st      numeric(14,2),
  vlrfcp_st      numeric(14,2),
  basfcp_ret     numeric(14,2),
  vlrfcp_ret     numeric(14,2),
  vlricm_com     numeric(14,2),
  alicofvlr      numeric(16,2),
  alipisvlr      numeric(16,2),
  comiss         numeric(9,2),
  vlr001         numeric(9,2),
  vlr002         numeric(9,2),
  vlrirr         numeric(9,2),
  vlriss         numeric(9,2),
  comind         numeric(9,2),
  subfre         numeric(5,2),
  bas_st_com     numeric(14,4),
  vlr_st_com     numeric(14,4),
  cusrep_frefis  numeric(14,4),
  cusmed_fis     numeric(14,4),
  cussim         numeric(14,4),
  vlrfildes      numeric(12,4),
  redsub         numeric(7,4),
  icmint         numeric(6,4),
  -- values and costs kept as they are
  vlruni         numeric(15,4),
  vlrori         numeric(15,2),
  tax001         numeric(15,4),
  tax002         numeric(15,2),
  vlr_cm         numeric(15,4),
  vlrcmg         numeric(15,4),
  cuspro         numeric(15,4),
  cusmar         numeric(15,4),
  -- rates
  redite         numeric(9,4),
  taxicm         numeric(9,4),
  taxipi         numeric(9,4),
  taxiss         numeric(9,4),
  taxirr         numeric(9,4),
  perpis         numeric(9,4),
  percof         numeric(9,4),
  alisim         numeric(9,4),
  mvaven         numeric(9,4),
  perluc         numeric(9,4),
  perfcpdes      numeric(9,4),
  perparicm      numeric(9,4),
  icmintdes      numeric(9,4),
  taxicmdes      numeric(9,4),
  taxipical      numeric(9,4),
  perpiscre      numeric(9,4),
  percofcre      numeric(9,4),
  perdif         numeric(9,4),
  taxpisret      numeric(9,4),
  taxcofret      numeric(9,4),
  taxsocret      numeric(9,4),
  perfcp         numeric(9,4),
  percon_st      numeric(9,4),
  perfcp_st      numeric(9,4),
  perfcp_ret     numeric(9,4),
  -- fiscal codes
  natfis         varchar(6),
  sitipi         varchar(3),
  sitpis         varchar(3),
  sitcof         varchar(3),
  codcst         varchar(3),
  codenq         varchar(3),
  codces         varchar(7),
  traimp         varchar(2),
  codori         char(1),
  indrep         char(1),
  calsub         char(1),
  penatu         char(1),
  frmpre         char(1),
  ipitra         char(1),
  codean         varchar(20),
  itefis         integer,
  numadi         integer,
  seqmer         integer,
  codfci         varchar(36),
  signat         integer       DEFAULT 2,
  CONSTRAINT pk_ive PRIMARY KEY (codfil, sequen, numite),
  CONSTRAINT fk_ive_ven FOREIGN KEY (codfil, sequen) REFERENCES tt_ven (codfil, sequen),
  CONSTRAINT fk_ive_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
    REFERENCES tt_gra (filmat, codmat, codcor, codtam)
);
CREATE INDEX ix_ive_item ON tt_ive (filmat, codmat, codcor, codtam);
CREATE INDEX ix_ive_dathor ON tt_ive (ven_dathor);
CREATE INDEX ix_ive_origem ON tt_ive (filori, numori, iteori);
