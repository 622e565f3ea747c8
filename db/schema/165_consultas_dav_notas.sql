-- What the graphic DAV print, the sale-document maintenance and the manifest and assembly
-- searches read besides the DAVs, the sale documents and the delivery tables: address types,
-- environments, occupations, cities, authorisations, cheques, card operations, import
-- declarations, the vehicle and the additional services of a sale, equipment, doctors and
-- prescriptions of DAV items, box items, the columns of older tables these screens name, and
-- the views over them (tv_ven, tv_ind_cli, tv_ope, tv_sav, tv_ipr, tv_ipr_fast).
-- These rows are written by the other programs that share the database; this program reads
-- them. Keys follow the conventions of the sale documents: branch char(3); sequence numbers
-- char(10), right-aligned with leading blanks; partner codes char(6); a user filxxx char(3) +
-- codxxx varchar(6) as in tt_usu; a DAV codfil + tipped + numped (char(8), zero-padded).
-- Every statement can run again over a database that holds its objects.

-- Address types (tt_end.tipend).
CREATE TABLE IF NOT EXISTS td_end (
  codtab integer     NOT NULL,
  desend varchar(40) NOT NULL,
  endati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dend PRIMARY KEY (codtab)
);

-- Environments a DAV item is meant for (tt_ior.codamb).
CREATE TABLE IF NOT EXISTS td_amb (
  codtab integer     NOT NULL,
  desamb varchar(40) NOT NULL,
  ambati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_damb PRIMARY KEY (codtab)
);

-- Occupations of a customer and of the customer's spouse (tt_spc.codocu, tt_spc.ocucon).
CREATE TABLE IF NOT EXISTS td_ocu (
  codtab integer     NOT NULL,
  desocu varchar(40) NOT NULL,
  ocuati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_docu PRIMARY KEY (codtab)
);
ALTER TABLE tt_spc ADD COLUMN IF NOT EXISTS codocu integer;
ALTER TABLE tt_spc ADD COLUMN IF NOT EXISTS ocucon integer;

-- The relation of a contact to its partner (td_con: clacon 'F' family).
ALTER TABLE tt_con ADD COLUMN IF NOT EXISTS relcon integer;

-- Cities, by their code (td_fil.codcid, tt_imu.codcid); codibg the 7-digit IBGE code, whose
-- first two digits are the state's.
CREATE TABLE IF NOT EXISTS tt_mun (
  codigo integer     NOT NULL,
  nomcid varchar(60) NOT NULL,
  sigest char(2),
  codibg varchar(7),
  CONSTRAINT pk_mun PRIMARY KEY (codigo)
);

-- The branch as the documents print it and the financial postings check it:
--   razsoc   company name; endere its street; codcid its city (tt_mun)
--   ip_middle/porta_middle  the branch middleware's address
--   fil_ct/seq_ct/tip_ct    the branch's cheque-change account (tt_cta)
ALTER TABLE td_fil ADD COLUMN IF NOT EXISTS razsoc varchar(60);
ALTER TABLE td_fil ADD COLUMN IF NOT EXISTS endere varchar(60);
ALTER TABLE td_fil ADD COLUMN IF NOT EXISTS codcid integer;
ALTER TABLE td_fil ADD COLUMN IF NOT EXISTS ip_middle varchar(100);
ALTER TABLE td_fil ADD COLUMN IF NOT EXISTS porta_middle integer;
ALTER TABLE td_fil ADD COLUMN IF NOT EXISTS fil_ct char(3);
ALTER TABLE td_fil ADD COLUMN IF NOT EXISTS seq_ct char(10);
ALTER TABLE td_fil ADD COLUMN IF NOT EXISTS tip_ct char(1);

-- The business unit of a price table (td_ctr): a DAV of such a table exports its order file
-- to the unit's own folder.
ALTER TABLE tt_tpr ADD COLUMN IF NOT EXISTS codctr integer;

-- Restock and purchase order items: the item an order item was divided from
-- (filori/pedori/iteori) and the sale item it serves (filive/seqive/numive).
ALTER TABLE tt_ipe ADD COLUMN IF NOT EXISTS filori char(3);
ALTER TABLE tt_ipe ADD COLUMN IF NOT EXISTS pedori char(8);
ALTER TABLE tt_ipe ADD COLUMN IF NOT EXISTS iteori integer;
ALTER TABLE tt_ipe ADD COLUMN IF NOT EXISTS filive char(3);
ALTER TABLE tt_ipe ADD COLUMN IF NOT EXISTS seqive char(10);
ALTER TABLE tt_ipe ADD COLUMN IF NOT EXISTS numive integer;

-- Vehicles of a partner: model, make, year, state of registration, type (td_vtp), colour
-- (td_vcr); veiati 'T' while in use.
ALTER TABLE tt_vei ADD COLUMN IF NOT EXISTS modvei varchar(30);
ALTER TABLE tt_vei ADD COLUMN IF NOT EXISTS marvei varchar(30);
ALTER TABLE tt_vei ADD COLUMN IF NOT EXISTS anovei integer;
ALTER TABLE tt_vei ADD COLUMN IF NOT EXISTS sigest char(2);
ALTER TABLE tt_vei ADD COLUMN IF NOT EXISTS codtip integer;
ALTER TABLE tt_vei ADD COLUMN IF NOT EXISTS codcor integer;
ALTER TABLE tt_vei ADD COLUMN IF NOT EXISTS veiati char(1) DEFAULT 'T';

-- Situations of the work orders; flgsit the flag a situation stands for ('A' open,
-- 'C' cancelled, 'F' finished), which RETORNAFLAG looks up.
ALTER TABLE td_sit ADD COLUMN IF NOT EXISTS flgsit char(1);

-- Work orders of a DAV and of its items:
--   filped/tipped/numped/numite  the DAV and the item (numite NULL: the DAV as a whole)
--   codsit    the situation (td_sit)
--   filres/codres the responsible, filtes/codtes the tester, filusu/codusu who registered it
--   projet, modulo  the project and module worked on
--   tarpre, cobrar  the minutes foreseen and the minutes to charge
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS filped char(3);
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS tipped char(1);
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS numped char(8);
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS numite integer;
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS codsit integer;
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS filres char(3);
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS codres varchar(6);
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS filtes char(3);
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS codtes varchar(6);
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS filusu char(3);
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS codusu varchar(6);
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS projet varchar(60);
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS modulo varchar(30);
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS tarpre integer;
ALTER TABLE tt_wor ADD COLUMN IF NOT EXISTS cobrar integer;
CREATE INDEX IF NOT EXISTS ix_wor_ped ON tt_wor (filped, tipped, numped, numite);

-- Supervisor authorisations, key codfil + sequen: the kind (tipaut), who authorised
-- (filusu/codusu), when (datope), in which module, a complement and the message shown, and
-- the document concerned: a partner, a grade item, a DAV of the branch (tipped/numped), a sale
-- of the branch (seqven), a purchase (filcom/seqcom), an ECF.
CREATE TABLE IF NOT EXISTS tt_aut (
  codfil char(3)      NOT NULL,
  sequen char(10)     NOT NULL,
  tipaut integer,
  filusu char(3),
  codusu varchar(6),
  datope timestamp(0),
  modulo varchar(20),
  comple varchar(254),
  msgerr varchar(254),
  filcli char(3),
  codcli char(6),
  filmat char(3),
  codmat char(5),
  codcor integer,
  codtam integer,
  tipped char(1),
  numped char(8),
  seqven char(10),
  filcom char(3),
  seqcom char(10),
  numecf char(3),
  CONSTRAINT pk_aut PRIMARY KEY (codfil, sequen)
);
CREATE INDEX IF NOT EXISTS ix_aut_ven ON tt_aut (codfil, seqven);
CREATE INDEX IF NOT EXISTS ix_aut_ped ON tt_aut (codfil, tipped, numped);
CREATE INDEX IF NOT EXISTS ix_aut_gra ON tt_aut (filmat, codmat, codcor, codtam);

-- Cheques received, key codfil + sequen (tt_rec.filrec/seqche point to it).
--   flgest   the cheque's state (texts in tt_dom 'CHR'/'FLGEST'; 'B' and 'C' paid)
--   codban/codage/numche/numcon/serche  bank, agency, cheque number, account, series
--   numdoc   the issuer's document; filcli/codcli the holder
--   datven, datope, pagame  due date, operation date, payment date
--   numdep, alinea, numaut  deposit number, return reason, authorisation
--   codcmc   the CMC7 line; vlrche, vlrdif, vlrori the cheque's value, the difference
--            (change given) and the value of the debt it paid
--   portad   the bearer (td_cob); placas a vehicle plate; filusu/codusu who took it
CREATE TABLE IF NOT EXISTS tt_chr (
  codfil char(3)       NOT NULL,
  sequen char(10)      NOT NULL,
  flgest char(1)       NOT NULL DEFAULT 'A',
  codban varchar(3),
  codage varchar(6),
  numche varchar(10),
  numcon varchar(15),
  serche varchar(5),
  numdoc varchar(20),
  atu_em timestamp(0),
  datven timestamp(0),
  datope timestamp(0),
  pagame timestamp(0),
  numdep varchar(20),
  alinea varchar(3),
  numaut varchar(20),
  observ text,
  codcmc varchar(34),
  vlrche numeric(15,2),
  vlrdif numeric(15,2),
  vlrori numeric(15,2),
  placas varchar(7),
  filusu char(3),
  codusu varchar(6),
  portad integer,
  filcli char(3),
  codcli char(6),
  CONSTRAINT pk_chr PRIMARY KEY (codfil, sequen)
);
CREATE INDEX IF NOT EXISTS ix_chr_cli ON tt_chr (filcli, codcli);

-- Card operations of an ECF, key codfil + sequen: the transaction (trn_id) of the coupon
-- cupfis, its item, value, date, kind (tipope) and receipt text (docume, rich text), the
-- customer (filcli/codcli) and the sale it was received for (filrec/seqrec = tt_ven).
CREATE TABLE IF NOT EXISTS tt_ope (
  codfil char(3)       NOT NULL,
  sequen char(10)      NOT NULL,
  numecf char(3),
  trn_id varchar(40),
  cupfis char(6),
  numite integer,
  vlrope numeric(16,2),
  datope timestamp(0),
  tipope varchar(254),
  docume text,
  filcli char(3),
  codcli char(6),
  filrec char(3),
  seqrec char(10),
  CONSTRAINT pk_ope PRIMARY KEY (codfil, sequen)
);
CREATE INDEX IF NOT EXISTS ix_ope_rec ON tt_ope (filrec, seqrec);
CREATE INDEX IF NOT EXISTS ix_ope_trn ON tt_ope (codfil, numecf, trn_id);

-- Import declarations a sale item's goods came in with (tt_ive.filoip/seqoip): the
-- declaration's number, date and kind (texts in tt_dom 'OIP'/'TIPDOC').
CREATE TABLE IF NOT EXISTS tt_oip (
  codfil char(3)      NOT NULL,
  sequen char(10)     NOT NULL,
  docimp varchar(20),
  datope timestamp(0),
  tipdoc char(1),
  CONSTRAINT pk_oip PRIMARY KEY (codfil, sequen)
);

-- The vehicle of a sale (one row per tt_ven): its plate and kilometres.
CREATE TABLE IF NOT EXISTS tt_vxp (
  codfil char(3)      NOT NULL,
  sequen char(10)     NOT NULL,
  placas varchar(7),
  qtd_km integer,
  CONSTRAINT pk_vxp PRIMARY KEY (codfil, sequen)
);

-- Additional services (guarantees, insurance) sold with a DAV item, key codfil + sequen:
--   filped/tipped/numped/numite  the DAV item the service goes with
--   codsad    the service (td_sad); valsad its value; numser the serial number of the product
--   tipval/valida  the validity: 0 none, 1 days, 2 months, any other years; valida how many
--   somtot    'T' when the service adds to the DAV's total
CREATE TABLE IF NOT EXISTS tt_sav (
  codfil char(3)       NOT NULL,
  sequen char(10)      NOT NULL,
  filped char(3)       NOT NULL,
  tipped char(1)       NOT NULL,
  numped char(8)       NOT NULL,
  numite integer       NOT NULL,
  codsad integer       NOT NULL,
  valsad numeric(15,2),
  numser varchar(40),
  tipval integer       NOT NULL DEFAULT 0,
  valida integer,
  somtot char(1)       NOT NULL DEFAULT 'T',
  CONSTRAINT pk_sav PRIMARY KEY (codfil, sequen)
);
CREATE INDEX IF NOT EXISTS ix_sav_ped ON tt_sav (filped, tipped, numped, numite);

-- Equipment a service DAV item works on (tt_ior.fileqp/seqeqp): its description, the
-- technicians' team (codequ) and the technician (filtec/codtec, a user).
CREATE TABLE IF NOT EXISTS tt_eqp (
  codfil char(3)      NOT NULL,
  sequen char(10)     NOT NULL,
  deseqp varchar(60),
  codequ integer,
  filtec char(3),
  codtec varchar(6),
  CONSTRAINT pk_eqp PRIMARY KEY (codfil, sequen)
);

-- Doctors (tt_ior.fildou/seqdou): name, registration and the state of the registration.
CREATE TABLE IF NOT EXISTS tt_dou (
  codfil char(3)      NOT NULL,
  sequen char(10)     NOT NULL,
  nomdou varchar(60),
  numcrm varchar(20),
  estcrm char(2),
  CONSTRAINT pk_dou PRIMARY KEY (codfil, sequen)
);

-- Prescriptions (tt_ior.filrct/seqrct): the doctor who wrote it, the patient, its date.
CREATE TABLE IF NOT EXISTS tt_rct (
  codfil char(3)      NOT NULL,
  sequen char(10)     NOT NULL,
  fildou char(3),
  seqdou char(10),
  filcli char(3),
  codcli char(6),
  datrct timestamp(0),
  observ text,
  CONSTRAINT pk_rct PRIMARY KEY (codfil, sequen)
);

-- The rows of a box (tt_tin codfil + sequen), numbered numite: tipiti 'B' the row that stands
-- for the box as a whole, any other letter something it holds; flgati 'T' while in use.
CREATE TABLE IF NOT EXISTS tt_iti (
  codfil char(3)       NOT NULL,
  sequen char(10)      NOT NULL,
  numite integer       NOT NULL,
  tipiti char(1)       NOT NULL,
  flgati char(1)       NOT NULL DEFAULT 'T',
  qtdite numeric(12,4),
  CONSTRAINT pk_iti PRIMARY KEY (codfil, sequen, numite)
);

-- The grade item of a row of a box (filiti/seqiti/numiti = tt_iti): for the row 'B', the grade
-- item the box is registered as, whose weights and volume the box prints and loads with.
CREATE TABLE IF NOT EXISTS tt_graxsc (
  filiti char(3)      NOT NULL,
  seqiti char(10)     NOT NULL,
  numiti integer      NOT NULL,
  filmat char(3)      NOT NULL,
  codmat char(5)      NOT NULL,
  codcor integer      NOT NULL,
  codtam integer      NOT NULL,
  CONSTRAINT pk_graxsc PRIMARY KEY (filiti, seqiti, numiti)
);
CREATE INDEX IF NOT EXISTS ix_graxsc_gra ON tt_graxsc (filmat, codmat, codcor, codtam);

-- Sale documents as the screens read them: the columns of tt_ven and docume, the document as
-- users name it, ECF "/" series "-" number ("001/1-123"), each part trimmed, a missing one
-- empty (NULL when all three are missing). Written out column by column, so that a column added to tt_ven later is added here
-- at the end.
CREATE OR REPLACE VIEW tv_ven AS
SELECT ven.codfil, ven.sequen, ven.numecf, ven.codser, ven.numnot, ven.cnt_ro, ven.dathor,
       ven.datsai, ven.flgest, ven.imprim, ven.impest, ven.filusu, ven.codusu, ven.filven,
       ven.codven, ven.filvdp, ven.codvdp, ven.filgui, ven.codgui, ven.cmsind, ven.filcli,
       ven.codcli, ven.filent, ven.endent, ven.filfat, ven.endfat, ven.filcob, ven.endcob,
       ven.filpgt, ven.codpgt, ven.codnat, ven.ufloja, ven.codctr, ven.financ, ven.emides,
       ven.vlrnot, ven.descon, ven.vlrliq, ven.vlrseg, ven.vlrfre, ven.outtax, ven.basubs,
       ven.substt, ven.vlrsad, ven.vlribp, ven.vlradu, ven.seqfat, ven.docnfp, ven.observ,
       ven.obsfis, ven.emailc, ven.flgnfe, ven.chavea, ven.proaut, ven.dataut, ven.procan,
       ven.datcan, ven.numnfs, ven.satser, ven.satcfe, ven.chvcan, ven.satcan, ven.filtra,
       ven.codtra, ven.numvol, ven.especi, ven.marcas, ven.numcon, ven.pesbru, ven.pesliq,
       ven.flgext, ven.codavu, ven.modnot, ven.signat,
       CAST(CASE WHEN COALESCE(btrim(ven.numecf), '') || COALESCE(btrim(ven.codser), '')
                      || COALESCE(btrim(ven.numnot), '') <> ''
                 THEN COALESCE(btrim(ven.numecf), '') || '/' || COALESCE(btrim(ven.codser), '') || '-'
                      || COALESCE(btrim(ven.numnot), '') END AS varchar(20)) AS docume
  FROM tt_ven ven;

-- The indicators (filgui/codgui) who brought sales of a customer (filcli/codcli), with their
-- names and the date of the last such sale; cancelled sales do not count.
CREATE OR REPLACE VIEW tv_ind_cli AS
SELECT ven.filcli, ven.codcli, ven.filgui, ven.codgui, gui.nomcli AS nomgui,
       gui.ultnom AS ultgui, max(ven.dathor) AS datind, count(*) AS qtdind
  FROM tt_ven ven
  JOIN tt_cli gui ON gui.filcli = ven.filgui AND gui.codcli = ven.codgui
 WHERE ven.flgest <> 'C'
 GROUP BY ven.filcli, ven.codcli, ven.filgui, ven.codgui, gui.nomcli, gui.ultnom;

-- Card operations.
CREATE OR REPLACE VIEW tv_ope AS
SELECT ope.codfil, ope.sequen, ope.numecf, ope.trn_id, ope.cupfis, ope.numite, ope.vlrope,
       ope.datope, ope.tipope, ope.docume, ope.filcli, ope.codcli, ope.filrec, ope.seqrec
  FROM tt_ope ope;

-- Additional services sold: the services of DAV items that became sale items, with the sale
-- (ven_codfil, ven_sequen) and its item (ven_numite), and the service's description.
CREATE OR REPLACE VIEW tv_sav AS
SELECT sav.codfil, sav.sequen, sav.filped, sav.tipped, sav.numped, sav.numite, sav.codsad,
       dsad.dessad, sav.valsad, sav.numser, sav.tipval, sav.valida, sav.somtot,
       ven.codfil AS ven_codfil, ven.sequen AS ven_sequen, ior.numive AS ven_numite
  FROM tt_sav sav
  JOIN tt_ior ior ON ior.codfil = sav.filped AND ior.tipped = sav.tipped
                 AND ior.numped = sav.numped AND ior.numite = sav.numite
  JOIN tt_ven ven ON ven.codfil = ior.filive AND ven.sequen = ior.seqive
  LEFT JOIN td_sad dsad ON dsad.codtab = sav.codsad;

-- One row per grade item with its product, grade names and retail price; the columns are
-- those it had, then:
--   coddiv   the division the item's colour belongs to
--   nomimg   the picture file: the product's own, else its picture group's (td_img), else
--            its department's (td_dep), each when not blank
--   codncm   the product's NCM
--   marca    the product's brand line (tt_mar desmar)
CREATE OR REPLACE VIEW tv_ipr AS
SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam, gra.sequen,
       gra.refpro, pro.refbas, pro.desmat, pro.espmat,
       rtrim(pro.desmat || COALESCE(' ' || pro.espmat, '')) AS nompro,
       ddiv.nomdiv, div.nomite AS itediv, div.nomext AS nomitdiv, div.orddiv,
       dsub.nomsub, sub.nomite AS itesub, sub.nomext AS nomitsub, sub.ordsub, sub.codsub,
       dsub.codsal, sub.fatcon,
       pro.depart, pro.class1, pro.class2, pro.class3, pro.class4,
       COALESCE(gra.unidad, pro.unidad) AS unidad, gra.cusrep, gra.locali, gra.graati,
       pro.filmar, pro.codmar, pro.tipmar, pro.itemar, pro.tippro, pro.iiptpr, pro.flgser,
       pro.usalot, pro.valest, gra.usabon, gra.qtdbon, gra.qtdmul, pro.codgra,
       var.precov,
       CASE WHEN pro.signat < 0 OR gra.signat < 0 THEN -abs(pro.signat) ELSE pro.signat END AS signat,
       pro.etique, gra.pesliq, gra.pesbru, COALESCE(gra.unidad, pro.unidad) AS meduni,
       pro.observ, pro.desecf,
       div.coddiv,
       CAST(COALESCE(NULLIF(btrim(pro.nomimg), ''), NULLIF(btrim(img.nomimg), ''),
                     NULLIF(btrim(dep.imgdep), '')) AS varchar(255)) AS nomimg,
       pro.codncm,
       mar.desmar AS marca
  FROM tt_gra gra
  JOIN tt_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat
  JOIN tt_div div ON div.codite = gra.codcor
  JOIN td_div ddiv ON ddiv.codtab = div.coddiv
  JOIN tt_sub sub ON sub.codite = gra.codtam
  JOIN td_sub dsub ON dsub.codtab = sub.codsub
  LEFT JOIN tv_var var ON var.filmat = gra.filmat AND var.codmat = gra.codmat
                      AND var.codcor = gra.codcor AND var.codtam = gra.codtam
  LEFT JOIN td_img img ON img.codtab = pro.codimg
  LEFT JOIN td_dep dep ON dep.codtab = pro.depart
  LEFT JOIN tt_mar mar ON mar.filmar = pro.filmar AND mar.codmar = pro.codmar
                      AND mar.itemar = pro.itemar;

-- The grade items as the searches and labels read them: the same columns as tv_ipr.
CREATE OR REPLACE VIEW tv_ipr_fast AS
SELECT ipr.filmat, ipr.codmat, ipr.codcor, ipr.codtam, ipr.sequen,
       ipr.refpro, ipr.refbas, ipr.desmat, ipr.espmat, ipr.nompro,
       ipr.nomdiv, ipr.itediv, ipr.nomitdiv, ipr.orddiv,
       ipr.nomsub, ipr.itesub, ipr.nomitsub, ipr.ordsub, ipr.codsub, ipr.codsal, ipr.fatcon,
       ipr.depart, ipr.class1, ipr.class2, ipr.class3, ipr.class4,
       ipr.unidad, ipr.cusrep, ipr.locali, ipr.graati,
       ipr.filmar, ipr.codmar, ipr.tipmar, ipr.itemar, ipr.tippro, ipr.iiptpr, ipr.flgser,
       ipr.usalot, ipr.valest, ipr.usabon, ipr.qtdbon, ipr.qtdmul, ipr.codgra,
       ipr.precov, ipr.signat,
       ipr.etique, ipr.pesliq, ipr.pesbru, ipr.meduni, ipr.observ, ipr.desecf,
       ipr.coddiv, ipr.nomimg, ipr.codncm, ipr.marca
  FROM tv_ipr ipr;
