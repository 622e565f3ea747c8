-- The sale documents (tt_ven, tt_ive) and the DAVs (tt_orc, tt_ior) in the stock: the movement
-- view with the sale items and the reservations; their triggers move the balances by the change
-- (465_estoque_vendas_deltas.sql). ATUALIZAMOV reads the same views, so a rebuild gives the
-- figures the triggers left.
--
-- A sale item (tt_ive) counts in the stock of its stock branch (filial_estoque: the reserving
-- branch filres, else the sale's branch) and sub-stock (codmul, 0 when empty), at the moment
-- stamped on the item (ven_dathor, else the sale's dathor), by its posting state lanest:
-- * 'S' and 'C' move the stock; 'R' reserves it; any other state neither (the movement list
--   shows the line, not moving);
-- * a cancelled line (sitmov 'C') or a line of a cancelled sale (tt_ven.flgest 'C') does
--   neither;
-- * direction: a line with a negative quantity brings goods back (a return), and so does every
--   line of a document TipoVenda classifies as an entry ('-'); every other line takes its
--   quantity out. Lines of sales and exchanges ('+', '*') are the daily summary's sales
--   (qtdven/vlrven, a return netted against them), lines of entry documents its fiscal
--   movements (venfis/venfin, negative as they come in);
-- * a reserving line ('R', sitmov 'N', sale not cancelled) reserves what is pending delivery
--   less its future-delivery quantity (qtdpen - qtdfut, when positive).
-- A DAV item (tt_ior) only reserves: in state 'R', of a DAV not given up (tt_orc.flgest not
-- 'C'), its quantity qtdite in its stock branch (filres, else the DAV's branch) and sub-stock,
-- unless it was invoiced into a sale item still live (filive/seqive/numive: the line not
-- cancelled in a sale not cancelled), which holds the goods from then on, so they are counted
-- once. Any other state ('A' open, 'E' sold, 'C' cancelled...) reserves nothing.
-- Reservations of documents made on or before the configuration's cut-off date
-- (tt_cfg.ignora_reserva: DAVs by ped_em, sale items by ven_dathor; none: 01/01/1980) are not
-- counted, as the reservation-origins list does not show them.
-- A line naming a branch, sub-stock or grade item this database does not hold moves and
-- reserves nothing (the points of sale that share the database are not stopped by it).

-- The sale items in the movement view: the stock entries and purchase items as before, then one
-- row per sale item (origem 'IVE'; tipmov 'V' sale or exchange, 'E' entry document), signed as
-- above, its value with the same sign.
CREATE OR REPLACE VIEW tv_mov AS
SELECT lan.filmat, lan.codmat, lan.codcor, lan.codtam, lan.codfil, lan.codmul,
       lan.datmov, lan.qtdmov, lan.tipmov, lan.docume, dlan.deslan AS nature, lan.vlrmov,
       lan.filusu, lan.codusu, CAST(NULL AS char(3)) AS filcli, CAST(NULL AS char(6)) AS codcli,
       CAST('S' AS char(1)) AS lanest, lan.sitmov,
       CAST('LAN' AS char(3)) AS origem, lan.codfil AS filori, CAST(lan.sequen AS varchar(10)) AS seqori,
       CAST(0 AS integer) AS numori, dlan.sinlan, CAST(NULL AS char(2)) AS codser,
       CAST(NULL AS numeric) AS vlr_cm, CAST(NULL AS numeric) AS vlrcmg,
       lan.fillot, lan.seqlot
  FROM tt_lan lan
  LEFT JOIN td_lan dlan ON dlan.codtab = lan.tiplan
UNION ALL
SELECT ico.filmat, ico.codmat, ico.codcor, ico.codtam, ico.codfil, ico.codmul,
       com.datope, ico.qtdmov, CAST('C' AS char(1)),
       CAST(concat_ws('/', NULLIF(trim(com.codser), ''), NULLIF(trim(com.numnot), '')) AS varchar(40)),
       CAST('COMPRA' AS varchar(40)), ico.vlrmov,
       com.filusu, com.codusu, com.filfor, com.codfor,
       CAST(CASE ico.sitmov WHEN 'T' THEN 'T' ELSE 'S' END AS char(1)),
       CAST(CASE ico.sitmov WHEN 'C' THEN 'C' ELSE 'N' END AS char(1)),
       CAST('ICO' AS char(3)), ico.codfil, CAST(ico.sequen AS varchar(10)), ico.numite,
       CAST(NULL AS char(1)), com.codser, ico.vlr_cm, ico.vlrcmg,
       ico.fillot, ico.seqlot
  FROM tt_ico ico
  JOIN tt_com com ON com.codfil = ico.codfil AND com.sequen = ico.sequen
UNION ALL
SELECT ive.filmat, ive.codmat, ive.codcor, ive.codtam,
       CAST(filial_estoque(ive.filres, ive.codfil) AS char(3)), COALESCE(ive.codmul, 0),
       CAST(COALESCE(ive.ven_dathor, ven.dathor) AS timestamp(0)),
       CAST(CASE WHEN dir.entra THEN abs(ive.qtdmov) ELSE -ive.qtdmov END AS numeric(15,4)),
       CAST(CASE WHEN dir.tipo = '-' THEN 'E' ELSE 'V' END AS char(1)),
       CAST(concat_ws('-', NULLIF(trim(ven.codser), ''), NULLIF(trim(ven.numecf), ''),
                      NULLIF(trim(ven.numnot), '')) AS varchar(40)),
       CAST(nat.nature AS varchar(40)),
       CAST(CASE WHEN dir.entra THEN abs(ive.vlrmov) ELSE -abs(ive.vlrmov) END AS numeric(15,2)),
       ven.filusu, ven.codusu, ven.filcli, ven.codcli,
       ive.lanest,
       CAST(CASE WHEN ive.sitmov = 'C' OR ven.flgest = 'C' THEN 'C' ELSE 'N' END AS char(1)),
       CAST('IVE' AS char(3)), ive.codfil, CAST(ive.sequen AS varchar(10)), ive.numite,
       CAST(NULL AS char(1)), ven.codser, CAST(NULL AS numeric), CAST(NULL AS numeric),
       ive.fillot, ive.seqlot
  FROM tt_ive ive
  JOIN tt_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
  LEFT JOIN td_nat nat ON nat.codtab = ven.codnat
  CROSS JOIN LATERAL (SELECT t.tipo, ive.qtdmov < 0 OR t.tipo = '-' AS entra
                        FROM (SELECT tipovenda(ive.codfil, ive.sequen) AS tipo) t) dir;

-- One row per document line that reserves stock now (rules above): the stock branch and
-- sub-stock, the grade item as on the document, the reserved quantity (positive), the
-- document line (origem 'IOR': filori/tipori/seqori/numori the DAV item; 'IVE': filori/seqori/
-- numori the sale item), its batch and the moment the reservation dates from.
CREATE OR REPLACE VIEW tv_reserva AS
SELECT CAST(filial_estoque(ior.filres, ior.codfil) AS char(3)) AS codfil,
       COALESCE(ior.codmul, 0) AS codmul,
       ior.filmat, ior.codmat, ior.codcor, ior.codtam,
       CAST(ior.qtdite AS numeric(15,4)) AS qtdres,
       CAST('IOR' AS char(3)) AS origem, ior.codfil AS filori, ior.tipped AS tipori,
       CAST(ior.numped AS varchar(10)) AS seqori, ior.numite AS numori,
       ior.fillot, ior.seqlot, orc.ped_em AS datres
  FROM tt_ior ior
  JOIN tt_orc orc ON orc.codfil = ior.codfil AND orc.tipped = ior.tipped AND orc.numped = ior.numped
 WHERE ior.flgest = 'R' AND orc.flgest <> 'C' AND ior.qtdite > 0
   AND orc.ped_em > corte_reservas()
   AND NOT EXISTS (SELECT 1 FROM tt_ive ive
                     JOIN tt_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
                    WHERE ive.codfil = ior.filive AND ive.sequen = ior.seqive
                      AND ive.numite = ior.numive AND ive.sitmov <> 'C' AND ven.flgest <> 'C')
UNION ALL
SELECT CAST(filial_estoque(ive.filres, ive.codfil) AS char(3)),
       COALESCE(ive.codmul, 0),
       ive.filmat, ive.codmat, ive.codcor, ive.codtam,
       CAST(COALESCE(ive.qtdpen, 0) - COALESCE(ive.qtdfut, 0) AS numeric(15,4)),
       CAST('IVE' AS char(3)), ive.codfil, CAST(NULL AS char(1)),
       CAST(ive.sequen AS varchar(10)), ive.numite,
       ive.fillot, ive.seqlot, ive.ven_dathor
  FROM tt_ive ive
  JOIN tt_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
 WHERE ive.lanest = 'R' AND ive.sitmov = 'N' AND ven.flgest <> 'C'
   AND COALESCE(ive.qtdpen, 0) - COALESCE(ive.qtdfut, 0) > 0
   AND ive.ven_dathor > corte_reservas();

-- The reservations of the grade items of one product and colour in a branch, moved onto the
-- balance row as the movements are (item_saldo: a package size reserves fatcon units of the
-- size that keeps its stock), per sub-stock, balance size and batch.
CREATE OR REPLACE FUNCTION reservas_saldo(p_codfil text, p_filmat text, p_codmat text,
                                          p_codcor integer)
RETURNS TABLE (codmul integer, codtam integer, fillot char(3), seqlot varchar, qtdres numeric)
LANGUAGE sql STABLE AS $$
  SELECT res.codmul, s.codtam, res.fillot, res.seqlot, sum(res.qtdres * s.fator)
    FROM tv_reserva res
   CROSS JOIN LATERAL item_saldo(res.codtam) s
   WHERE res.codfil = p_codfil::bpchar AND res.filmat = p_filmat::bpchar
     AND res.codmat = p_codmat::bpchar AND res.codcor = p_codcor
   GROUP BY res.codmul, s.codtam, res.fillot, res.seqlot
$$;

-- The balance row a sale item (p_tabela 'tt_ive') or DAV item ('tt_ior'), given as jsonb, falls
-- on, as recalcula_saldos_de takes it, with what identifies the line and every column that
-- decides how it moves or reserves stock: two rows that differ here move or reserve it
-- differently. codfil is the stock branch; fildoc/seqdoc the line's own branch and sale; a DAV
-- item only reserves ("reserva").
CREATE OR REPLACE FUNCTION linha_estoque(p_tabela text, r jsonb) RETURNS jsonb
LANGUAGE sql IMMUTABLE AS $$
  SELECT jsonb_build_object('codfil', filial_estoque((r->>'filres')::bpchar, (r->>'codfil')::bpchar),
                            'codmul', COALESCE((r->>'codmul')::integer, 0),
                            'fildoc', r->'codfil', 'seqdoc', r->'sequen', 'reserva', p_tabela = 'tt_ior')
         || COALESCE((SELECT jsonb_object_agg(e.key, e.value) FROM jsonb_each(r) e
                       WHERE e.key = ANY (CASE p_tabela
                         WHEN 'tt_ive' THEN ARRAY['numite', 'filmat', 'codmat', 'codcor', 'codtam', 'fillot',
                                                  'seqlot', 'sitmov', 'lanest', 'qtdmov', 'vlrmov', 'qtdpen',
                                                  'qtdfut', 'ven_dathor']
                         ELSE ARRAY['tipped', 'numped', 'numite', 'filmat', 'codmat', 'codcor', 'codtam',
                                    'fillot', 'seqlot', 'flgest', 'qtdite', 'filive', 'seqive', 'numive']
                       END)), '{}'::jsonb)
$$;

-- A new reservation cut-off changes the reservation of every item a reserving document names.
CREATE OR REPLACE FUNCTION cfg_reservas_mudou() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_linhas jsonb;
BEGIN
  SELECT jsonb_agg(l) INTO v_linhas
    FROM (SELECT linha_estoque('tt_ior', to_jsonb(ior)) l FROM tt_ior ior WHERE ior.flgest = 'R'
          UNION ALL
          SELECT linha_estoque('tt_ive', to_jsonb(ive)) || '{"reserva": true}' FROM tt_ive ive
           WHERE ive.lanest = 'R') t;
  IF v_linhas IS NOT NULL THEN
    PERFORM recalcula_saldos_de(v_linhas);
  END IF;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_cfg_reservas ON tt_cfg;
CREATE TRIGGER tg_cfg_reservas AFTER UPDATE OF ignora_reserva ON tt_cfg
  FOR EACH ROW WHEN (OLD.ignora_reserva IS DISTINCT FROM NEW.ignora_reserva)
  EXECUTE FUNCTION cfg_reservas_mudou();
