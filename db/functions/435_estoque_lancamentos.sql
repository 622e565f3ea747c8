-- Stock entries (tt_lan) move their balances by the change: each statement's changed rows go to
-- the set-based routine of all stock documents (aplica_movimentos, 465_estoque_vendas_deltas.sql),
-- so the cost follows the rows of the statement, not the items' past. The result is what
-- recalcula_saldo gives (ATUALIZAMOV and the "&Recalcula" of the balance screen stay for
-- repairs). Replaces the triggers' routine of 080_estoque.sql; and the posting's lock of its
-- balance rows (trava_saldos). The order in which the stock routines and the saves lock rows
-- (documents' headers, balance rows, batches) is written down beside aplica_movimentos.

-- The stock entries' statement triggers: the rows that changed as far as stock goes (an update
-- that leaves a row's balance, moment, quantity, value, cancellation and batch as they were
-- moves nothing), each as one movement of the stock entries' columns (movimento_estoque: its
-- balance row before item_saldo, the moment it counts, its quantity and value, whether it counts
-- (not cancelled), its batch, +1 for a row the statement left, -1 for one it took away), go to
-- the set-based routine of all stock documents (aplica_movimentos, 465_estoque_vendas_deltas.sql).
CREATE OR REPLACE FUNCTION lancamento_mudou() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM aplica_movimentos(ARRAY(
      SELECT ROW(n.codfil, n.codmul, n.filmat, n.codmat, n.codcor, n.codtam, n.datmov, n.qtdmov, n.vlrmov,
                 n.sitmov IS DISTINCT FROM 'C' AND n.datmov IS NOT NULL, n.fillot, n.seqlot, 1,
                 'O')::movimento_estoque
        FROM novas n));
  ELSIF TG_OP = 'DELETE' THEN
    PERFORM aplica_movimentos(ARRAY(
      SELECT ROW(o.codfil, o.codmul, o.filmat, o.codmat, o.codcor, o.codtam, o.datmov, o.qtdmov, o.vlrmov,
                 o.sitmov IS DISTINCT FROM 'C' AND o.datmov IS NOT NULL, o.fillot, o.seqlot, -1,
                 'O')::movimento_estoque
        FROM antigas o));
  ELSE
    PERFORM aplica_movimentos(ARRAY(
      WITH n AS (SELECT n.codfil, n.codmul, n.filmat, n.codmat, n.codcor, n.codtam, n.datmov, n.qtdmov, n.vlrmov,
                        n.sitmov IS DISTINCT FROM 'C' AND n.datmov IS NOT NULL AS conta, n.fillot, n.seqlot
                   FROM novas n),
           o AS (SELECT o.codfil, o.codmul, o.filmat, o.codmat, o.codcor, o.codtam, o.datmov, o.qtdmov, o.vlrmov,
                        o.sitmov IS DISTINCT FROM 'C' AND o.datmov IS NOT NULL AS conta, o.fillot, o.seqlot
                   FROM antigas o)
      SELECT ROW(x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, x.codtam, x.datmov, x.qtdmov, x.vlrmov,
                 x.conta, x.fillot, x.seqlot, x.sinal, 'O')::movimento_estoque
        FROM (SELECT y.*, 1 AS sinal FROM (SELECT * FROM n EXCEPT ALL SELECT * FROM o) y
              UNION ALL
              SELECT y.*, -1 FROM (SELECT * FROM o EXCEPT ALL SELECT * FROM n) y) x));
  END IF;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_lan_saldo_i ON tt_lan;
DROP TRIGGER IF EXISTS tg_lan_saldo_u ON tt_lan;
DROP TRIGGER IF EXISTS tg_lan_saldo_d ON tt_lan;
CREATE TRIGGER tg_lan_saldo_i AFTER INSERT ON tt_lan REFERENCING NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION lancamento_mudou();
CREATE TRIGGER tg_lan_saldo_u AFTER UPDATE ON tt_lan REFERENCING OLD TABLE AS antigas NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION lancamento_mudou();
CREATE TRIGGER tg_lan_saldo_d AFTER DELETE ON tt_lan REFERENCING OLD TABLE AS antigas
  FOR EACH STATEMENT EXECUTE FUNCTION lancamento_mudou();

-- Locks, in key order (that of the stock triggers: branch, product, colour, size, sub-stock), the
-- balance rows of a set of keys ([{codfil, filmat, codmat, codcor, codtam, codmul}, ...]; the
-- size as typed, kept under its balance size as item_saldo gives it), creating the missing ones
-- with the default parameters, as trava_saldo does for one key; keys naming a branch, sub-stock
-- or grade item the database does not hold are left out. The rows are taken as every stock
-- routine takes them (trava_chaves_saldo, 465_estoque_vendas_deltas.sql): in key order, each one
-- taken kept while the next is waited for, all the waits within the session's lock limit.
-- Returns the number of rows locked.
CREATE OR REPLACE FUNCTION trava_saldos(p_chaves jsonb) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
  v_chaves saldo_delta[];
BEGIN
  -- the balance size as item_saldo gives it, joined here rather than called once per key
  SELECT array_agg(DISTINCT ROW(x.codfil, x.codmul, x.filmat, x.codmat, x.codcor,
                                COALESCE(dsub.codsal, x.codtam), NULL, NULL, NULL, NULL, NULL)::saldo_delta)
    INTO v_chaves
    FROM jsonb_to_recordset(p_chaves)
         AS x(codfil char(3), filmat char(3), codmat char(5), codcor integer, codtam integer, codmul integer)
    LEFT JOIN tt_sub sub ON sub.codite = x.codtam
    LEFT JOIN td_sub dsub ON dsub.codtab = sub.codsub
   CROSS JOIN LATERAL (SELECT COALESCE(dsub.codsal, x.codtam) AS codtam) s
   WHERE (sub.codite IS NULL OR dsub.codtab IS NOT NULL)
     AND EXISTS (SELECT 1 FROM td_fil fil WHERE fil.codfil = x.codfil)
     AND EXISTS (SELECT 1 FROM td_mul mul WHERE mul.codtab = x.codmul)
     AND EXISTS (SELECT 1 FROM tt_gra gra
                  WHERE gra.filmat = x.filmat AND gra.codmat = x.codmat
                    AND gra.codcor = x.codcor AND gra.codtam = s.codtam);
  IF v_chaves IS NULL THEN
    RETURN 0;
  END IF;
  PERFORM trava_chaves_saldo(v_chaves, true);
  RETURN cardinality(v_chaves);
END $$;
