-- What the product screens read besides the product tables of earlier files: the NCM levels,
-- the characterization groups and lists, service contracts and coverage items, deactivation
-- reasons, substitution margins, freight prices, the sales-suggestion summary (tr_cxg) and the
-- view that expands the suggestion rules (tv_cxg); and the foreign keys the product
-- duplication discovers the child tables by.
--
-- A removed grade item takes with it (ON DELETE CASCADE) what the removal says is lost and what
-- never stops a removal: its sales-suggestion rules and the rules that name it (tt_cxg), its
-- similar-item links either way (tt_sim), its supplier rows (tt_pxf, the suppliers' discounts
-- tt_dxg, the supplier references tt_ref: the removal refuses an item with a typed reference,
-- so only empty ones are left), its custom fields (tp_gra), its characteristic values
-- (tt_crtxgra), its simulated supplier taxes (tt_ifc) and its balance rows (tt_sal, earlier).
-- Everything else that names an item (barcodes, prices, kits, nutrition facts, production
-- indexes, stock entries and summaries, batches, purchases, sales, DAV items, inventories,
-- contracts) keeps the item from being removed.

-- NCM codes: the level is the number of digits of the code (2 chapter, 4, 6, 8 complete);
-- codext an external code. The model product (filmat, codmat) is a product.
-- (The rules of this file over rows an installation may already hold wait, each one some rows
-- break, for them to be resolved: db/regras.sql.)
ALTER TABLE tt_ncm
  ADD COLUMN nivncm integer,
  ADD COLUMN codext varchar(20);
CALL public.aplica_chave_estrangeira('fk_ncm_pro', 'tt_ncm', ARRAY['filmat', 'codmat'], 'tt_pro', ARRAY['filmat', 'codmat']);
CREATE INDEX ix_ncm_pro ON tt_ncm (filmat, codmat) WHERE filmat IS NOT NULL;

-- The configuration's auxiliary item names a product.
CALL public.aplica_chave_estrangeira('fk_cfg_pro', 'tt_cfg', ARRAY['filmat_aux', 'codmat_aux'], 'tt_pro',
                                     ARRAY['filmat', 'codmat']);

-- Characterization: groups of attributes in a tree (paidet the parent, NULL for a root) of
-- one kind usodet ('P' product, 'G' grade item, 'C' partner, 'E' partner address).
CREATE TABLE td_det (
  codtab integer     NOT NULL,
  paidet integer,
  desdet varchar(60) NOT NULL,
  usodet char(1)     NOT NULL,
  orddet integer     NOT NULL DEFAULT 0,
  CONSTRAINT pk_ddet PRIMARY KEY (codtab),
  CONSTRAINT ck_ddet_usodet CHECK (usodet IN ('P', 'G', 'C', 'E')),
  CONSTRAINT fk_ddet_pai FOREIGN KEY (paidet) REFERENCES td_det (codtab)
);

-- An attribute's group, type ('L' logical, 'N' number, 'C' choice of td_lcr, 'D' date, 'S'
-- text within limits, anything else free text), limits as text, decimals and 'T' mandatory.
ALTER TABLE td_crt
  ADD COLUMN coddet integer,
  ADD COLUMN tipcrt char(1),
  ADD COLUMN mincrt varchar(40),
  ADD COLUMN maxcrt varchar(40),
  ADD COLUMN deccrt integer,
  ADD COLUMN nn_crt char(1) DEFAULT 'F',
  ADD CONSTRAINT fk_dcrt_det FOREIGN KEY (coddet) REFERENCES td_det (codtab);
CREATE INDEX ix_dcrt_det ON td_crt (coddet);

-- The values a choice attribute offers, in ordlis order.
CREATE TABLE td_lcr (
  codcrt integer     NOT NULL,
  desles varchar(60) NOT NULL,
  ordlis integer     NOT NULL DEFAULT 0,
  CONSTRAINT pk_dlcr PRIMARY KEY (codcrt, desles),
  CONSTRAINT fk_dlcr_crt FOREIGN KEY (codcrt) REFERENCES td_crt (codtab)
);

-- The values repeat their attribute's type; each names what it characterizes.
ALTER TABLE tt_crtxpro ADD COLUMN tipcrt char(1);
CALL public.aplica_chave_estrangeira('fk_crtxpro_pro', 'tt_crtxpro', ARRAY['filmat', 'codmat'], 'tt_pro',
                                     ARRAY['filmat', 'codmat']);
ALTER TABLE tt_crtxgra ADD COLUMN tipcrt char(1);
CALL public.aplica_chave_estrangeira('fk_crtxgra_gra', 'tt_crtxgra', ARRAY['filmat', 'codmat', 'codcor', 'codtam'],
                                     'tt_gra', ARRAY['filmat', 'codmat', 'codcor', 'codtam'], 'ON DELETE CASCADE');
ALTER TABLE tt_crtxcli ADD COLUMN tipcrt char(1);
ALTER TABLE tt_crtxend ADD COLUMN tipcrt char(1);
CALL public.aplica_chave_estrangeira('fk_crtxend_end', 'tt_crtxend', ARRAY['filcli', 'codcli', 'filend', 'numend'],
                                       'tt_end', ARRAY['filcli', 'codcli', 'codfil', 'numend']);

-- Service contracts on a grade item, and the items a contract covers: a product with such rows
-- is in use as a contract or a coverage (the product save reads them).
CREATE TABLE tt_ctt (
  codfil char(3)  NOT NULL,
  sequen char(10) NOT NULL,
  filmat char(3)  NOT NULL,
  codmat char(5)  NOT NULL,
  codcor integer  NOT NULL,
  codtam integer  NOT NULL,
  CONSTRAINT pk_ctt PRIMARY KEY (codfil, sequen),
  CONSTRAINT fk_ctt_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES tt_gra (filmat, codmat, codcor, codtam)
);
CREATE INDEX ix_ctt_gra ON tt_ctt (filmat, codmat, codcor, codtam);
CREATE TABLE tt_ict (
  codfil char(3)  NOT NULL,
  sequen char(10) NOT NULL,
  numite integer  NOT NULL,
  filmat char(3)  NOT NULL,
  codmat char(5)  NOT NULL,
  codcor integer  NOT NULL,
  codtam integer  NOT NULL,
  CONSTRAINT pk_ict PRIMARY KEY (codfil, sequen, numite),
  CONSTRAINT fk_ict_ctt FOREIGN KEY (codfil, sequen) REFERENCES tt_ctt (codfil, sequen),
  CONSTRAINT fk_ict_gra FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES tt_gra (filmat, codmat, codcor, codtam)
);
CREATE INDEX ix_ict_gra ON tt_ict (filmat, codmat, codcor, codtam);

-- Deactivation reasons (tt_pro.codina): inaati 'T' in use; usoina 'Q' or 'P' offered by the
-- product screen.
CREATE TABLE td_ina (
  codtab integer     NOT NULL,
  desina varchar(60) NOT NULL,
  inaati char(1)     NOT NULL DEFAULT 'T',
  usoina char(1),
  CONSTRAINT pk_dina PRIMARY KEY (codtab)
);

-- Substitution margins per state (codmar 0, 1 ... the margin's code in tt_iuf.lucsub), and
-- the view the product screen reads them through.
CREATE TABLE tt_sbt (
  estado char(2)      NOT NULL,
  codmar integer      NOT NULL,
  margem numeric(9,4) NOT NULL,
  CONSTRAINT pk_sbt PRIMARY KEY (estado, codmar)
);
CREATE VIEW tv_sbt AS
SELECT sbt.estado, sbt.codmar, sbt.margem FROM tt_sbt sbt;

-- Sub-stocks the purchase suggestion counts ('T').
ALTER TABLE td_mul ADD COLUMN sugest char(1) DEFAULT 'F';

-- Freight prices of a freight table per region and weight range.
CREATE TABLE tt_frp (
  codfre integer       NOT NULL,
  codreg integer       NOT NULL,
  codpes integer       NOT NULL,
  vlrfre numeric(15,4) NOT NULL,
  CONSTRAINT pk_frp PRIMARY KEY (codfre, codreg, codpes),
  CONSTRAINT ck_frp_vlrfre CHECK (vlrfre > 0),
  CONSTRAINT fk_frp_dfre FOREIGN KEY (codfre) REFERENCES td_fre (codtab),
  CONSTRAINT fk_frp_dreg FOREIGN KEY (codreg) REFERENCES td_reg (codtab),
  CONSTRAINT fk_frp_dpes FOREIGN KEY (codpes) REFERENCES td_pes (codtab)
);

-- Sales suggestions: what goes with a removed grade item (see the top of this file), and the
-- grade item a rule suggests.
ALTER TABLE tt_cxg DROP CONSTRAINT fk_cxg_gra;
ALTER TABLE tt_cxg ADD CONSTRAINT fk_cxg_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
  REFERENCES tt_gra (filmat, codmat, codcor, codtam) ON DELETE CASCADE;
CALL public.aplica_chave_estrangeira('fk_cxg_gra_sugerido', 'tt_cxg', ARRAY['filcxg', 'codcxg', 'corcxg', 'tamcxg'],
                                     'tt_gra', ARRAY['filmat', 'codmat', 'codcor', 'codtam'], 'ON DELETE CASCADE');
CREATE INDEX ix_cxg_gra ON tt_cxg (filmat, codmat, codcor, codtam);
CREATE INDEX ix_cxg_sugerido ON tt_cxg (filcxg, codcxg, corcxg, tamcxg);
ALTER TABLE tt_sim DROP CONSTRAINT fk_sim_gra;
ALTER TABLE tt_sim ADD CONSTRAINT fk_sim_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
  REFERENCES tt_gra (filmat, codmat, codcor, codtam) ON DELETE CASCADE;
ALTER TABLE tt_sim DROP CONSTRAINT fk_sim_similar;
ALTER TABLE tt_sim ADD CONSTRAINT fk_sim_similar FOREIGN KEY (filsim, codsim, corsim, tamsim)
  REFERENCES tt_gra (filmat, codmat, codcor, codtam) ON DELETE CASCADE;
CREATE INDEX ix_sim_gra ON tt_sim (filmat, codmat, codcor, codtam);
CREATE INDEX ix_sim_similar ON tt_sim (filsim, codsim, corsim, tamsim);
ALTER TABLE tt_pxf DROP CONSTRAINT fk_pxf_gra;
ALTER TABLE tt_pxf ADD CONSTRAINT fk_pxf_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
  REFERENCES tt_gra (filmat, codmat, codcor, codtam) ON DELETE CASCADE;
ALTER TABLE tt_dxg DROP CONSTRAINT fk_dxg_gra;
ALTER TABLE tt_dxg ADD CONSTRAINT fk_dxg_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
  REFERENCES tt_gra (filmat, codmat, codcor, codtam) ON DELETE CASCADE;
CREATE INDEX ix_dxg_gra ON tt_dxg (filmat, codmat, codcor, codtam);
ALTER TABLE tt_ref DROP CONSTRAINT fk_ref_gra;
ALTER TABLE tt_ref ADD CONSTRAINT fk_ref_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
  REFERENCES tt_gra (filmat, codmat, codcor, codtam) ON DELETE CASCADE;
ALTER TABLE tp_gra DROP CONSTRAINT fk_pgra_gra;
ALTER TABLE tp_gra ADD CONSTRAINT fk_pgra_gra FOREIGN KEY (filmat, codmat, codcor, codtam)
  REFERENCES tt_gra (filmat, codmat, codcor, codtam) ON DELETE CASCADE;

-- The grade item of a DAV item, a purchase-order item and a daily stock summary.
CALL public.aplica_chave_estrangeira('fk_ior_gra', 'tt_ior', ARRAY['filmat', 'codmat', 'codcor', 'codtam'],
                                     'tt_gra', ARRAY['filmat', 'codmat', 'codcor', 'codtam']);
CALL public.aplica_chave_estrangeira('fk_ipe_gra', 'tt_ipe', ARRAY['filmat', 'codmat', 'codcor', 'codtam'],
                                     'tt_gra', ARRAY['filmat', 'codmat', 'codcor', 'codtam']);
CALL public.aplica_chave_estrangeira('fk_rmov_gra', 'tr_mov', ARRAY['filmat', 'codmat', 'codcor', 'codtam'],
                                     'tt_gra', ARRAY['filmat', 'codmat', 'codcor', 'codtam']);

-- Sales-suggestion summary: for every grade item sold (filmat .. codtam) every grade item to
-- suggest (filcxg .. tamcxg). Rebuilt whole from tv_cxg by the product screen; read by the
-- selling programs. No key of its own.
CREATE TABLE tr_cxg (
  filmat char(3) NOT NULL,
  codmat char(5) NOT NULL,
  codcor integer NOT NULL,
  codtam integer NOT NULL,
  filcxg char(3) NOT NULL,
  codcxg char(5) NOT NULL,
  corcxg integer NOT NULL,
  tamcxg integer NOT NULL
);
CREATE INDEX ix_rcxg_item ON tr_cxg (filmat, codmat, codcor, codtam);

-- The suggestion rules (tt_cxg) expanded into pairs of grade items, each pair once:
--   sold       the rule's grade item, or every grade item of its product when the rule holds
--              for the whole product (codcor, codtam NULL)
--   suggested  kind "one grade item" (corcxg set): that item; kind "one product" (filcxg set,
--              corcxg NULL): every grade item of that product; kind "rules" (no filcxg):
--              every grade item whose product matches the department, the class levels and
--              the brand (filmar, codmar) the rule sets, a level the rule leaves empty
--              matching any; a rule that sets none of them suggests nothing.
CREATE VIEW tv_cxg AS
SELECT DISTINCT vend.filmat, vend.codmat, vend.codcor, vend.codtam,
       sug.filmat AS filcxg, sug.codmat AS codcxg, sug.codcor AS corcxg, sug.codtam AS tamcxg
  FROM tt_cxg cxg
  JOIN tt_gra vend ON vend.filmat = cxg.filmat AND vend.codmat = cxg.codmat
                  AND (cxg.codcor IS NULL OR (vend.codcor = cxg.codcor AND vend.codtam = cxg.codtam))
  JOIN LATERAL (
    SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam
      FROM tt_gra gra
     WHERE cxg.corcxg IS NOT NULL
       AND gra.filmat = cxg.filcxg AND gra.codmat = cxg.codcxg
       AND gra.codcor = cxg.corcxg AND gra.codtam = cxg.tamcxg
    UNION ALL
    SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam
      FROM tt_gra gra
     WHERE cxg.filcxg IS NOT NULL AND cxg.corcxg IS NULL
       AND gra.filmat = cxg.filcxg AND gra.codmat = cxg.codcxg
    UNION ALL
    SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam
      FROM tt_pro pro
      JOIN tt_gra gra ON gra.filmat = pro.filmat AND gra.codmat = pro.codmat
     WHERE cxg.filcxg IS NULL
       AND num_nonnulls(cxg.depart, cxg.class1, cxg.class2, cxg.class3, cxg.class4, cxg.codmar) > 0
       AND (cxg.depart IS NULL OR pro.depart = cxg.depart)
       AND (cxg.class1 IS NULL OR pro.class1 = cxg.class1)
       AND (cxg.class2 IS NULL OR pro.class2 = cxg.class2)
       AND (cxg.class3 IS NULL OR pro.class3 = cxg.class3)
       AND (cxg.class4 IS NULL OR pro.class4 = cxg.class4)
       AND (cxg.codmar IS NULL OR (pro.codmar = cxg.codmar AND pro.filmar IS NOT DISTINCT FROM cxg.filmar))
  ) sug ON true;
