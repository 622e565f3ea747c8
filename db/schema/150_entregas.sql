-- The delivery side: delivery items (tt_ivo), volumes (tt_vol), loads and load manifests
-- (tt_rom) with their note lines (tt_iro), assembly orders (tt_mon), their change logs
-- (tl_rom, tl_iro, tl_mon) and the users who assemble (tt_usu.fazmon). The rules the database
-- keeps on these tables (numbers, stamps, letters, logs) are in db/functions/150_entregas.sql.

-- Numbers the database hands out: delivery items, assembly orders, and the cancellation
-- numbers of manifest lines; loads and manifests take theirs from sqrom (the program reads it
-- and right-aligns the value in 10 characters).
CREATE SEQUENCE IF NOT EXISTS sq_ivo START 1 INCREMENT 1 MINVALUE 1;
CREATE SEQUENCE IF NOT EXISTS sq_mon START 1 INCREMENT 1 MINVALUE 1;
CREATE SEQUENCE IF NOT EXISTS sq_irocan START 1 INCREMENT 1 MINVALUE 1;
CREATE SEQUENCE IF NOT EXISTS sqrom START 1 INCREMENT 1 MINVALUE 1;

-- Delivery items: one line of goods that has to leave the store, key filvol (the branch that
-- handles it) + sequen (its number, right-aligned with blanks).
--   origin, exactly one group filled:
--     filped/tipped/numped/numite  a DAV item (tt_ior); numped zero-padded to 8
--     filive/seqive/numive         an item of a sales note (tt_ive)
--     filipe/numipe/iteipe         an item of a restock order (tt_ipe of a tt_ped whose codfor
--                                  is "     0")
--   contem     quantity picked (NULL: nothing picked); conferido the goods-checking count
--   qtdfal     quantity declared missing
--   flgest     'A' Aberto, 'P' Separado, 'E' Entregue, 'F' Em Falta, 'C' Cancelado,
--              'D' Devolver, 'N' Não Separar, 'O' Encomendado
--   seqvol     the volume (tt_vol filvol + sequen); filrom/seqrom the load (tt_rom)
--   filusu/codusu  who created the row or last packed it; signat the record signature
--   temrom     'T' on a load, 'F' not; origem 'O' DAV item, 'V' note item, 'R' restock item
--   filimp/seqimp/numimp  the manifest's fiscal note (tt_ven) carrying the item, its item number
--   datsep     when the item was picked; dathor the time of the row's last write
CREATE TABLE IF NOT EXISTS tt_ivo (
  filvol    char(3)        NOT NULL,
  sequen    char(10)       NOT NULL,
  filped    char(3),
  tipped    char(1),
  numped    char(8),
  numite    integer,
  filive    char(3),
  seqive    char(10),
  numive    integer,
  filipe    char(3),
  numipe    char(8),
  iteipe    integer,
  contem    numeric(12,4),
  conferido numeric(12,4),
  qtdfal    numeric(12,4),
  flgest    char(1)        NOT NULL DEFAULT 'A',
  seqvol    char(10),
  filrom    char(3),
  seqrom    char(10),
  filusu    char(3),
  codusu    varchar(6),
  signat    integer        NOT NULL DEFAULT 0,
  temrom    char(1)        NOT NULL DEFAULT 'F',
  origem    char(1),
  filimp    char(3),
  seqimp    char(10),
  numimp    integer,
  datsep    timestamp(0),
  dathor    timestamp(0),
  CONSTRAINT pk_ivo PRIMARY KEY (filvol, sequen),
  CONSTRAINT ck_ivo_flgest CHECK (flgest IN ('A', 'P', 'E', 'F', 'C', 'D', 'N', 'O')),
  CONSTRAINT ck_ivo_temrom CHECK (temrom IN ('T', 'F')),
  -- exactly one origin group, filled whole
  CONSTRAINT ck_ivo_origem CHECK (
       (num_nonnulls(filped, tipped, numped, numite) = 4
        AND num_nonnulls(filive, seqive, numive, filipe, numipe, iteipe) = 0)
    OR (num_nonnulls(filive, seqive, numive) = 3
        AND num_nonnulls(filped, tipped, numped, numite, filipe, numipe, iteipe) = 0)
    OR (num_nonnulls(filipe, numipe, iteipe) = 3
        AND num_nonnulls(filped, tipped, numped, numite, filive, seqive, numive) = 0))
);
CREATE INDEX IF NOT EXISTS ix_ivo_ior ON tt_ivo (filped, tipped, numped, numite);
CREATE INDEX IF NOT EXISTS ix_ivo_ive ON tt_ivo (filive, seqive, numive);
CREATE INDEX IF NOT EXISTS ix_ivo_ipe ON tt_ivo (filipe, numipe, iteipe);
CREATE INDEX IF NOT EXISTS ix_ivo_rom ON tt_ivo (filrom, seqrom);
CREATE INDEX IF NOT EXISTS ix_ivo_vol ON tt_ivo (filvol, seqvol);
CREATE INDEX IF NOT EXISTS ix_ivo_imp ON tt_ivo (filimp, seqimp);
CREATE INDEX IF NOT EXISTS ix_ivo_flgest ON tt_ivo (flgest);

-- Volumes, key filvol (the branch of the document's delivery items) + sequen (code "VOL" of
-- the branch in the code table, right-aligned). datvol: the day the volume was started;
-- filusu/codusu: the supervisor who confirmed the assembly; filcar/seqcar: the load the
-- volume is on (empty while on none).
CREATE TABLE IF NOT EXISTS tt_vol (
  filvol char(3)       NOT NULL,
  sequen char(10)      NOT NULL,
  datvol timestamp(0),
  filusu char(3),
  codusu varchar(6),
  filcar char(3),
  seqcar char(10),
  CONSTRAINT pk_vol PRIMARY KEY (filvol, sequen)
);
CREATE INDEX IF NOT EXISTS ix_vol_car ON tt_vol (filcar, seqcar);

-- Loads and load manifests, key codfil + sequen (from sqrom, right-aligned).
--   filmot/codmot the driver (tipmot 'O', its role in tt_rel); filtra/codtra the carrier
--   (tiptra 'T'); vlrfre the freight; placas the vehicle's plate; observ rich text
--   filusu/codusu the creator; datope the creation; atu_em the last save of the manifest screen
--   flgest 'A' Aberto, 'F' Fechado, 'E' Entregue, 'C' Cancelado; signat the record signature
--   the load distribution writes
CREATE TABLE IF NOT EXISTS tt_rom (
  codfil char(3)          NOT NULL,
  sequen char(10)         NOT NULL,
  filmot char(3),
  codmot char(6),
  tipmot char(1),
  filtra char(3),
  codtra char(6),
  tiptra char(1),
  vlrfre double precision,
  placas varchar(7),
  observ varchar(4000),
  filusu char(3),
  codusu varchar(6),
  datope timestamp(0),
  atu_em timestamp(0),
  flgest char(1)          NOT NULL DEFAULT 'A',
  signat integer          DEFAULT 0,
  CONSTRAINT pk_rom PRIMARY KEY (codfil, sequen),
  CONSTRAINT ck_rom_flgest CHECK (flgest IN ('A', 'F', 'E', 'C')),
  CONSTRAINT ck_rom_vlrfre CHECK (vlrfre IS NULL OR vlrfre >= 0)
);
CREATE INDEX IF NOT EXISTS ix_rom_mot ON tt_rom (filmot, codmot);
CREATE INDEX IF NOT EXISTS ix_rom_datope ON tt_rom (datope);

-- The notes (sales) of a manifest, key codfil + sequen (the manifest) + filven + seqven (the
-- sale, tt_ven) + seqcan: "0" right-aligned in 10 on an active line, the line's own
-- cancellation number on a cancelled one.
--   flgest 'N' active, 'C' cancelled; entreg 'E' delivered, 'A' or empty not; datent the
--   delivery day; filcli/codcli the sale's customer; filusu/codusu the manifest's creator;
--   filalt/codalt the supervisor who authorised un-delivering or cancelling the line;
--   datope/atu_em the line's creation and last change (empty atu_em: never stored)
CREATE TABLE IF NOT EXISTS tt_iro (
  codfil char(3)       NOT NULL,
  sequen char(10)      NOT NULL,
  filven char(3)       NOT NULL,
  seqven char(10)      NOT NULL,
  seqcan char(10)      NOT NULL,
  flgest char(1)       NOT NULL DEFAULT 'N',
  entreg char(1),
  datent timestamp(0),
  observ text,
  filcli char(3),
  codcli char(6),
  filusu char(3),
  codusu varchar(6),
  filalt char(3),
  codalt varchar(6),
  datope timestamp(0),
  atu_em timestamp(0),
  CONSTRAINT pk_iro PRIMARY KEY (codfil, sequen, filven, seqven, seqcan),
  CONSTRAINT ck_iro_flgest CHECK (flgest IN ('N', 'C'))
);
CREATE INDEX IF NOT EXISTS ix_iro_ven ON tt_iro (filven, seqven);

-- Change logs of manifests and their lines, written by the database (the program only reads
-- them). A manifest's state change is logged as "STATUS: DE x PARA y".
CREATE TABLE IF NOT EXISTS tl_rom (
  filrom char(3)      NOT NULL,
  seqrom char(10)     NOT NULL,
  datope timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  msglog text,
  filusu char(3),
  codusu varchar(6),
  coduid integer
);
CREATE INDEX IF NOT EXISTS ix_lrom ON tl_rom (filrom, seqrom, datope);

CREATE TABLE IF NOT EXISTS tl_iro (
  codfil char(3)      NOT NULL,
  sequen char(10)     NOT NULL,
  filven char(3)      NOT NULL,
  seqven char(10)     NOT NULL,
  seqcan char(10)     NOT NULL,
  datope timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  msglog text,
  filusu char(3),
  codusu varchar(6),
  coduid integer
);
CREATE INDEX IF NOT EXISTS ix_liro ON tl_iro (codfil, sequen, filven, seqven, seqcan);

-- Assembly orders, key codfil + sequen (numbered by the database).
--   locali 'I' Interurbana, 'U' Urbana, 'E' Dentro da Empresa; tipmon '1' Inicial,
--   'C' Corretiva; flgest 'A' Aberta, 'E' Executada, 'C' Cancelada
--   filres/codres the assembler (a user with fazmon 'T'); filcli/codcli the customer
--   filive/seqive/iteive the sale-note item served (empty for an order made by hand)
--   filmat/codmat/codcor/codtam the grade item; dathor the creation; filusu/codusu the user
--   who created the order; atu_em the last change; observ rich text
CREATE TABLE IF NOT EXISTS tt_mon (
  codfil char(3)       NOT NULL,
  sequen char(10)      NOT NULL,
  locali char(1)       NOT NULL DEFAULT 'U',
  tipmon char(1)       NOT NULL DEFAULT '1',
  flgest char(1)       NOT NULL DEFAULT 'A',
  filres char(3),
  codres varchar(6),
  filcli char(3),
  codcli char(6),
  filive char(3),
  seqive char(10),
  iteive integer,
  filmat char(3),
  codmat char(5),
  codcor integer,
  codtam integer,
  dathor timestamp(0),
  filusu char(3),
  codusu varchar(6),
  atu_em timestamp(0),
  observ text,
  CONSTRAINT pk_mon PRIMARY KEY (codfil, sequen)
);
CREATE INDEX IF NOT EXISTS ix_mon_ive ON tt_mon (filive, seqive, iteive);
CREATE INDEX IF NOT EXISTS ix_mon_cli ON tt_mon (filcli, codcli);

CREATE TABLE IF NOT EXISTS tl_mon (
  codfil char(3)      NOT NULL,
  sequen char(10)     NOT NULL,
  datope timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  msglog text,
  filusu char(3),
  codusu varchar(6),
  coduid integer
);
CREATE INDEX IF NOT EXISTS ix_lmon ON tl_mon (codfil, sequen);

-- Users who assemble sold goods at the customer's ('T'); the assembler lookups list them.
ALTER TABLE tt_usu ADD COLUMN IF NOT EXISTS fazmon char(1) DEFAULT 'F';
