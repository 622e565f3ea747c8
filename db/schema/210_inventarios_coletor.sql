-- Inventories and the data-collector import, and what the stock and future-delivery screens
-- read of the users, sale items and batches besides the stock tables of earlier files.
-- The database's own work on these rows (the inventory's creation time, the grade reference
-- of a staged collector reading) is in db/functions/210_inventarios_coletor.sql.

-- Inventory header, key codfil + sequen: the next value of the sequence sqinv (earlier file)
-- written right-aligned, padded with blanks to 10 characters; numbers of generations rolled
-- back are lost.
--   filcri/codcri, datcri   who generated it and when (datcri: the server's time of the insert)
--   filenc/codenc, datenc   who applied it and when (the workstation's clock)
--   flgest                  'A' open, 'E' closed after application, 'C' cancelled
--   codmul                  the sub-stock counted; NULL: every sub-stock of the branch
CREATE TABLE tt_inv (
  codfil char(3)      NOT NULL,
  sequen char(10)     NOT NULL,
  titinv varchar(40),
  filcri char(3),
  codcri varchar(6),
  datcri timestamp(0),
  filenc char(3),
  codenc varchar(6),
  datenc timestamp(0),
  flgest char(1)      NOT NULL DEFAULT 'A',
  codmul integer,
  CONSTRAINT pk_inv PRIMARY KEY (codfil, sequen),
  CONSTRAINT ck_inv_flgest CHECK (flgest IN ('A', 'E', 'C')),
  CONSTRAINT fk_inv_fil FOREIGN KEY (codfil) REFERENCES td_fil (codfil),
  CONSTRAINT fk_inv_usu FOREIGN KEY (filcri, codcri) REFERENCES tt_usu (filusu, codusu),
  CONSTRAINT fk_inv_usuenc FOREIGN KEY (filenc, codenc) REFERENCES tt_usu (filusu, codusu),
  CONSTRAINT fk_inv_mul FOREIGN KEY (codmul) REFERENCES td_mul (codtab)
);
CREATE INDEX ix_inv_flgest ON tt_inv (codfil, flgest);

-- Inventory items: one per grade item of the inventory (numite 1, 2, 3 ... in generation
-- order), with the stock and reservation when it was generated and the counts; only conult
-- is typed or imported.
CREATE TABLE tt_iin (
  codfil char(3)        NOT NULL,
  sequen char(10)       NOT NULL,
  numite integer        NOT NULL,
  filmat char(3)        NOT NULL,
  codmat char(5)        NOT NULL,
  codcor integer        NOT NULL,
  codtam integer        NOT NULL,
  qtdest numeric(15,4),
  reserv numeric(15,4),
  conpri numeric(15,4),
  conseg numeric(15,4),
  conter numeric(15,4),
  conqua numeric(15,4),
  conult numeric(15,4),
  CONSTRAINT pk_iin PRIMARY KEY (codfil, sequen, numite),
  -- a grade item counted twice in one inventory would have its readings summed twice
  CONSTRAINT uk_iin_item UNIQUE (codfil, sequen, filmat, codmat, codcor, codtam),
  CONSTRAINT fk_iin_inv FOREIGN KEY (codfil, sequen) REFERENCES tt_inv (codfil, sequen),
  CONSTRAINT fk_iin_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES tt_gra (filmat, codmat, codcor, codtam)
);
-- an item's inventories (the open-inventory check, the item's removal)
CREATE INDEX ix_iin_gra ON tt_iin (filmat, codmat, codcor, codtam);

-- Collector layouts (one row per kind of collector), besides codtab, nomcol, colati:
--   delimi           character code of the field delimiter; NULL: fixed columns
--   iniref..fimqtd   fixed layout: first and last positions (1-based, included) of the code
--                    and of the quantity
--   colref, colqtd   delimited layout: field numbers (1-based) of the code and the quantity
--   header, footer   beginning with T, t, Y or y: the first (last) line is skipped
--   sepdec, qtddec   decimal separator of the quantity; implied decimals when it has none
--   zeresq           'T': codes go through REFERENCIA after losing a leading "00000"
ALTER TABLE td_col
  ADD COLUMN delimi integer,
  ADD COLUMN iniref integer,
  ADD COLUMN fimref integer,
  ADD COLUMN iniqtd integer,
  ADD COLUMN fimqtd integer,
  ADD COLUMN colref integer,
  ADD COLUMN colqtd integer,
  ADD COLUMN header varchar(10),
  ADD COLUMN footer varchar(10),
  ADD COLUMN sepdec varchar(1),
  ADD COLUMN qtddec integer,
  ADD COLUMN zeresq char(1) DEFAULT 'F';

-- Staging rows of a collector import, shared by every session: a session's rows carry its
-- USERENV('SESSIONID') and live only inside its import's transaction. refgra, the grade
-- reference the code read stands for, is filled by the database on insert (NULL for a code
-- it does not know). No key and no foreign key: work rows are never copied with a product.
CREATE TABLE tw_iin (
  userid integer     NOT NULL,
  refpro varchar(60),
  codfil char(3),
  conult numeric(15,4),
  zeresq char(1),
  refgra varchar(20)
);
CREATE INDEX ix_wiin_userid ON tw_iin (userid, refgra);

-- Export queries: sqlout is run as it stands; codtab 'REF' of the group tt_cfg.codexp_coletor
-- is the reference list written for the collectors.
CREATE TABLE tt_out (
  codexp varchar(10) NOT NULL,
  codtab varchar(10) NOT NULL,
  sqlout text,
  CONSTRAINT pk_out PRIMARY KEY (codexp, codtab)
);

-- Days before and after today within which a user may date a stock entry (NULL counts as 0).
ALTER TABLE tt_usu
  ADD COLUMN mindat integer,
  ADD COLUMN maxdat integer;

-- Sale items: the columns of the optional features "SUBSTT_FUT" (substt_fut) and "ICMSEFET"
-- (the effective ICMS: redefe, perefe, basefe, vlrefe). The program reads and writes them
-- only while tt_fun registers the feature.
ALTER TABLE tt_ive
  ADD COLUMN substt_fut numeric(12,2),
  ADD COLUMN redefe     numeric(9,4),
  ADD COLUMN perefe     numeric(9,4),
  ADD COLUMN basefe     numeric(12,2),
  ADD COLUMN vlrefe     numeric(12,2);

-- The purchase links of sale items may also be separated ('S').
ALTER TABLE tt_ivexipe DROP CONSTRAINT ck_ivexipe_flgest;
ALTER TABLE tt_ivexipe ADD CONSTRAINT ck_ivexipe_flgest CHECK (flgest IN ('A', 'C', 'E', 'R', 'S'));

-- The rules below are over rows an installation may already hold: each one some rows break
-- waits for them to be resolved (db/regras.sql).

-- Reasons of stock entries: the branch a reason belongs to (NULL: every branch).
CALL public.aplica_chave_estrangeira('fk_dlan_fil', 'td_lan', ARRAY['fillan'], 'td_fil', ARRAY['codfil']);

-- A batch is one supplier's number for one grade item, across branches: the identity is
-- unique, also for batches without supplier (NULLs count as equal).
CALL public.aplica_regra_unica(
  'ak_lot_numlot', 'tt_lot',
  'ALTER TABLE tt_lot ADD CONSTRAINT ak_lot_numlot
     UNIQUE NULLS NOT DISTINCT (filfor, codfor, filmat, codmat, codcor, codtam, numlot)',
  'filfor, codfor, filmat, codmat, codcor, codtam, numlot', 'true',
  ARRAY['filfor', 'codfor', 'filmat', 'codmat', 'codcor', 'codtam', 'numlot'],
  'um lote por número, fornecedor e item de grade (lotes sem fornecedor contam como de um mesmo fornecedor)',
  'junte em um só os lotes repetidos (passando para ele os lançamentos, vendas e itens de DAV dos outros) ou corrija o '
  'número dos que são de fato outros lotes');
CALL public.aplica_chave_estrangeira('fk_lot_cli', 'tt_lot', ARRAY['filfor', 'codfor'], 'tt_cli', ARRAY['filcli', 'codcli']);

-- The batch a stock entry, a sale item, a DAV item names; the import operation of a sale item.
CALL public.aplica_chave_estrangeira('fk_lan_lot', 'tt_lan', ARRAY['fillot', 'seqlot'], 'tt_lot', ARRAY['codfil', 'sequen']);
CALL public.aplica_chave_estrangeira('fk_ive_lot', 'tt_ive', ARRAY['fillot', 'seqlot'], 'tt_lot', ARRAY['codfil', 'sequen']);
CALL public.aplica_chave_estrangeira('fk_ive_oip', 'tt_ive', ARRAY['filoip', 'seqoip'], 'tt_oip', ARRAY['codfil', 'sequen']);
CALL public.aplica_chave_estrangeira('fk_ior_lot', 'tt_ior', ARRAY['fillot', 'seqlot'], 'tt_lot', ARRAY['codfil', 'sequen']);
CREATE INDEX ix_lan_lot ON tt_lan (fillot, seqlot) WHERE fillot IS NOT NULL;
CREATE INDEX ix_ive_lot ON tt_ive (fillot, seqlot) WHERE fillot IS NOT NULL;
CREATE INDEX ix_ior_lot ON tt_ior (fillot, seqlot) WHERE fillot IS NOT NULL;

-- A collector's code is also compared without its leading zeros (REFERENCIA and the staging
-- rows' grade reference): grade references, barcodes and base references read that way.
CREATE INDEX ix_gra_refpro_sem_zeros ON tt_gra (ltrim(refpro, '0')) WHERE refpro IS NOT NULL;
CREATE INDEX ix_ean_codean_sem_zeros ON tt_ean (ltrim(codean, '0'));
CREATE INDEX ix_pro_refbas_sem_zeros ON tt_pro (ltrim(refbas, '0')) WHERE refbas IS NOT NULL;
