-- Sale documents move their balances by the change, as the stock entries do
-- (435_estoque_lancamentos.sql): a statement on the sale items, or a change of a sale's header,
-- gives the movements it takes away and those it leaves, and one routine (aplica_movimentos)
-- adds them per balance row and day in sets, whatever the items' past. Reservations likewise:
-- a change of sale items, DAV items, or of a sale's or DAV's header, gives the reservations it
-- takes away and those it leaves (aplica_reservas). The result is what recalcula_saldo and
-- recalcula_saldo_lote give (ATUALIZAMOV, "&Recalcula" and recalcula_saldos_de stay for
-- repairs, and for a new reservation cut-off). The rules of which sale line moves or reserves
-- what are those of 166_estoque_vendas.sql (tv_mov, tv_reserva, tipovenda).

-- One movement as far as stock goes: its balance row before item_saldo, the moment it counts,
-- its effect on the balance (qtdmov, positive coming in) and its value with the same sign (as
-- tv_mov gives them), whether it counts, its batch, +1 for a movement the statement left and -1
-- for one it took away, and the daily summary's columns it lands in (coluna): 'O' the stock
-- entries (qtdout/vlrout, as signed), 'V' the sales (qtdven/vlrven, a movement out adding to
-- them), 'F' the entry documents (venfis/venfin, likewise: coming in they go negative), 'C'
-- the purchases (qtdcom/vlrcom, as signed).
DO $$
BEGIN
  IF to_regtype('movimento_estoque') IS NULL THEN
    CREATE TYPE movimento_estoque AS (codfil char(3), codmul integer, filmat char(3), codmat char(5),
                                      codcor integer, codtam integer, datmov timestamp, qtdmov numeric,
                                      vlrmov numeric, conta boolean, fillot char(3), seqlot varchar(10),
                                      sinal integer, coluna char(1));
  END IF;
END $$;

-- The change of one balance row on one day (dia NULL: movements that do not count): its effect
-- on the balance (qtd) and on each column of the daily summary, whether movements came in or
-- went, with what the balance row is once locked: movest, the row version locked (linha), and
-- whether the statement created it (nova).
DO $$
BEGIN
  IF to_regtype('movimento_dia') IS NULL THEN
    CREATE TYPE movimento_dia AS (codfil char(3), codmul integer, filmat char(3), codmat char(5),
                                  codcor integer, codtam integer, dia timestamp, qtd numeric,
                                  qtdout numeric, vlrout numeric, qtdven numeric, vlrven numeric,
                                  venfis numeric, venfin numeric, entrou boolean, saiu boolean,
                                  movest char(1), linha tid, nova boolean);
  END IF;
END $$;

-- The daily summary's purchase columns beside the others (an attribute added to a composite
-- type keeps its values).
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_attribute a JOIN pg_type t ON t.typrelid = a.attrelid
                  WHERE t.oid = to_regtype('movimento_dia') AND a.attname = 'qtdcom') THEN
    ALTER TYPE movimento_dia ADD ATTRIBUTE qtdcom numeric, ADD ATTRIBUTE vlrcom numeric;
  END IF;
END $$;

-- The number of movements that count on the day beside the summary's columns (tr_mov.nummov).
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_attribute a JOIN pg_type t ON t.typrelid = a.attrelid
                  WHERE t.oid = to_regtype('movimento_dia') AND a.attname = 'nummov') THEN
    ALTER TYPE movimento_dia ADD ATTRIBUTE nummov integer;
  END IF;
END $$;

-- One reservation as tv_reserva gives it: its balance row (the size as on the document) and
-- batch, the quantity reserved (0: the line reserves nothing), +1 for one the change left, -1 for
-- one it took away.
DO $$
BEGIN
  IF to_regtype('reserva_mov') IS NULL THEN
    CREATE TYPE reserva_mov AS (codfil char(3), codmul integer, filmat char(3), codmat char(5),
                                codcor integer, codtam integer, fillot char(3), seqlot varchar(10),
                                qtdres numeric, sinal integer);
  END IF;
END $$;

-- The order in which the stock routines lock rows, the same everywhere so that two stations wait
-- for each other instead of crossing (a deadlock):
--   1. the documents' headers: DAVs (tt_orc), then sales (tt_ven), then purchases (tt_com), each
--      in key order, in a statement of their own, before anything is read of the documents (a
--      later statement then sees what the station waited for committed);
--   2. the balance rows (tt_sal) in key order: branch, product, colour, size, sub-stock;
--   3. the batches (tt_lot) in key order (branch, sequence), then their balances (tt_slt) in key
--      order (branch, sub-stock, batch).
-- A statement's triggers lock the headers of the documents whose lines they read (a DAV item's
-- also the sale it was invoiced into); a header changed by the statement itself is held by its
-- update. Nothing slow runs between the balance rows' lock and the end of the routine that
-- moves them. Saves that change several documents or lines (a posting, the future-delivery move,
-- the load distribution) take headers and balance rows in this order before their first write.
-- Every lock of balance rows goes through trava_chaves_saldo: the keys sorted and locked in that
-- order, so no plan (a hash join over a small table read whole locks in the table's order) can
-- change it; a row taken is kept while the next one is waited for, so a writer gets through
-- whatever stream of short writers comes after it.

-- Whether the transaction id a row's xmax holds (p_xid) is another transaction still under way,
-- this transaction's own id being p_eu (pg_current_xact_id): a row another transaction may hold.
-- An xmax left by a transaction that has ended (the key-share lock an update leaves on the new
-- version, a lock never followed by an update) holds nothing. An id that cannot be a transaction's
-- (a multixact's) counts as held. Only a guide: the lock itself is what waits.
CREATE OR REPLACE FUNCTION xmax_em_curso(p_xid xid, p_eu bigint) RETURNS boolean
LANGUAGE sql VOLATILE AS $$
  SELECT CASE WHEN p_xid::text::bigint = 0 OR p_xid::text::bigint = p_eu % 4294967296 THEN false
              WHEN p_xid::text::bigint > p_eu % 4294967296 AND p_eu < 4294967296 THEN true
              ELSE COALESCE(pg_xact_status((((p_eu >> 32)
                                             - CASE WHEN p_xid::text::bigint > p_eu % 4294967296 THEN 1 ELSE 0 END) << 32
                                            | p_xid::text::bigint)::text::xid8) = 'in progress', false)
         END
$$;

-- Locks the balance rows of a list of keys in its order (p_chaves: sorted, once each), each one
-- taken kept while the next one is waited for; with p_ms > 0 every wait ends by p_fim (the
-- session's lock_timeout set to what is left of it; the server's lock time-out names tt_sal).
CREATE OR REPLACE FUNCTION trava_saldos_em_ordem(p_chaves saldo_delta[], p_fim timestamptz, p_ms bigint)
RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  k saldo_delta;
BEGIN
  FOREACH k IN ARRAY p_chaves LOOP
    IF p_ms > 0 THEN
      PERFORM set_config('lock_timeout',
                         greatest(1, ceil(extract(epoch FROM p_fim - clock_timestamp()) * 1000))::bigint || 'ms', true);
    END IF;
    PERFORM 1 FROM tt_sal sal
     WHERE sal.codfil = k.codfil AND sal.filmat = k.filmat AND sal.codmat = k.codmat
       AND sal.codcor = k.codcor AND sal.codtam = k.codtam AND sal.codmul = k.codmul
       FOR UPDATE OF sal;
  END LOOP;
END $$;

-- Locks the balance rows of a set of keys (p_chaves: branch, sub-stock, grade item with its
-- balance size; the other columns unused), in key order:
-- * with p_cria, the missing ones naming a branch, sub-stock and grade item the database holds
--   are created first, in key order (one another session is creating is waited for, then left to
--   it);
-- * when no other transaction holds any of them (each row's last locker has ended: the common
--   case), the transaction locks them in key order in one statement;
-- * else they are taken in key order, each one taken kept while the next one is waited for (an
--   ordered wait is deadlock-free among writers that all lock in key order, and a writer that
--   keeps what it waited for gets through whatever writers come after it), inside a
--   subtransaction; once it holds them all, what it took is let go and the transaction takes them
--   again in the same order at once, so the rows are locked by the transaction that updates them
--   (no multixact for a moved row) and no subtransaction is left behind;
-- * another program's transaction that holds rows from an earlier statement (a sale written one
--   line a statement, a DAV changed with its sale) and comes back for one taken there while that
--   subtransaction waits for a row of its own is a deadlock the server finds: it ends the
--   subtransaction, what it took is let go, the row the other holds is waited for alone and let
--   go, and the set is taken again: that transaction goes on.
-- All the waits of one call last at most the session's lock limit (lock_timeout; none when 0):
-- past it the server's lock time-out ends the wait, naming tt_sal. Rows this transaction already
-- holds count as taken. Returns the keys it created (NULL when none): they have no balance yet,
-- and the caller builds them whole (recalcula_saldo) instead of moving them.
CREATE OR REPLACE FUNCTION trava_chaves_saldo(p_chaves saldo_delta[], p_cria boolean) RETURNS saldo_delta[]
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  v_chaves saldo_delta[];   -- the keys, once each, in key order
  v_novas saldo_delta[];
  v_ha bigint;              -- balance rows there
  v_ocupadas bigint;        -- of those, the ones another transaction may hold
  v_eu bigint := pg_current_xact_id()::text::bigint;
  v_limite text := current_setting('lock_timeout');
  v_ms bigint;
  v_fim timestamptz;
  v_livres boolean;
  v_tomadas saldo_delta[];
  v_espera saldo_delta;
BEGIN
  IF COALESCE(cardinality(p_chaves), 0) = 0 THEN
    RETURN NULL;
  END IF;
  SELECT array_agg(ROW(d.codfil, d.codmul, d.filmat, d.codmat, d.codcor, d.codtam, NULL, NULL, NULL, NULL,
                       NULL)::saldo_delta ORDER BY d.codfil, d.filmat, d.codmat, d.codcor, d.codtam, d.codmul)
    INTO v_chaves
    FROM (SELECT DISTINCT k.codfil, k.codmul, k.filmat, k.codmat, k.codcor, k.codtam FROM unnest(p_chaves) k) d;
  SELECT count(*), count(*) FILTER (WHERE xmax_em_curso(sal.xmax, v_eu))
    INTO v_ha, v_ocupadas
    FROM tt_sal sal
   WHERE (sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.codmul)
         IN (SELECT k.codfil, k.filmat, k.codmat, k.codcor, k.codtam, k.codmul FROM unnest(v_chaves) k);

  IF p_cria AND v_ha < cardinality(v_chaves) THEN
    WITH ins AS (
      INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul)
      SELECT k.codfil, k.filmat, k.codmat, k.codcor, k.codtam, k.codmul
        FROM unnest(v_chaves) k
       WHERE NOT EXISTS (SELECT 1 FROM tt_sal sal
                          WHERE sal.codfil = k.codfil AND sal.filmat = k.filmat AND sal.codmat = k.codmat
                            AND sal.codcor = k.codcor AND sal.codtam = k.codtam AND sal.codmul = k.codmul)
         AND EXISTS (SELECT 1 FROM td_fil fil WHERE fil.codfil = k.codfil)
         AND EXISTS (SELECT 1 FROM td_mul mul WHERE mul.codtab = k.codmul)
         AND EXISTS (SELECT 1 FROM tt_gra gra
                      WHERE gra.filmat = k.filmat AND gra.codmat = k.codmat AND gra.codcor = k.codcor
                        AND gra.codtam = k.codtam)
       ORDER BY k.codfil, k.filmat, k.codmat, k.codcor, k.codtam, k.codmul
      ON CONFLICT DO NOTHING
      RETURNING codfil, filmat, codmat, codcor, codtam, codmul)
    SELECT array_agg(ROW(ins.codfil, ins.codmul, ins.filmat, ins.codmat, ins.codcor, ins.codtam, NULL, NULL, NULL,
                         NULL, NULL)::saldo_delta)
      INTO v_novas FROM ins;
    -- those another session created meanwhile are there now
    SELECT count(*), count(*) FILTER (WHERE xmax_em_curso(sal.xmax, v_eu))
      INTO v_ha, v_ocupadas
      FROM tt_sal sal
     WHERE (sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.codmul)
           IN (SELECT k.codfil, k.filmat, k.codmat, k.codcor, k.codtam, k.codmul FROM unnest(v_chaves) k);
  END IF;

  IF v_ocupadas = 0 THEN
    IF v_ha > 0 THEN
      PERFORM count(*) FROM (
        SELECT 1 FROM tt_sal sal
         WHERE (sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.codmul)
               IN (SELECT k.codfil, k.filmat, k.codmat, k.codcor, k.codtam, k.codmul FROM unnest(v_chaves) k)
         ORDER BY sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.codmul
           FOR UPDATE OF sal) t;
    END IF;
    RETURN v_novas;
  END IF;

  v_ms := CASE WHEN v_limite IN ('', '0') THEN 0
               ELSE (extract(epoch FROM v_limite::interval) * 1000)::bigint END;
  v_fim := clock_timestamp() + v_ms * interval '1 millisecond';
  LOOP
    BEGIN
      PERFORM trava_saldos_em_ordem(v_chaves, v_fim, v_ms);
      RAISE EXCEPTION USING ERRCODE = 'LJ0T2';   -- all taken: let go, taken again by the transaction
    EXCEPTION
      WHEN SQLSTATE 'LJ0T2' THEN
        v_livres := true;
      WHEN deadlock_detected THEN
        v_livres := false;
    END;
    IF v_livres THEN
      PERFORM trava_saldos_em_ordem(v_chaves, v_fim, v_ms);
      IF v_ms > 0 THEN
        PERFORM set_config('lock_timeout', v_limite, true);
      END IF;
      RETURN v_novas;
    END IF;
    -- the first row another transaction holds: those free taken and let go again to find it
    v_espera := NULL;
    BEGIN
      SELECT array_agg(ROW(t.codfil, t.codmul, t.filmat, t.codmat, t.codcor, t.codtam, NULL, NULL, NULL, NULL,
                           NULL)::saldo_delta)
        INTO v_tomadas
        FROM (SELECT sal.codfil, sal.codmul, sal.filmat, sal.codmat, sal.codcor, sal.codtam
                FROM tt_sal sal
               WHERE (sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.codmul)
                     IN (SELECT k.codfil, k.filmat, k.codmat, k.codcor, k.codtam, k.codmul FROM unnest(v_chaves) k)
               ORDER BY sal.codfil, sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.codmul
                 FOR UPDATE OF sal SKIP LOCKED) t;
      SELECT k.codfil, k.codmul, k.filmat, k.codmat, k.codcor, k.codtam INTO v_espera
        FROM unnest(v_chaves) WITH ORDINALITY k
       WHERE EXISTS (SELECT 1 FROM tt_sal sal
                      WHERE sal.codfil = k.codfil AND sal.filmat = k.filmat AND sal.codmat = k.codmat
                        AND sal.codcor = k.codcor AND sal.codtam = k.codtam AND sal.codmul = k.codmul)
         AND NOT EXISTS (SELECT 1 FROM unnest(v_tomadas) t
                          WHERE t.codfil = k.codfil AND t.filmat = k.filmat AND t.codmat = k.codmat
                            AND t.codcor = k.codcor AND t.codtam = k.codtam AND t.codmul = k.codmul)
       ORDER BY k.ordinality
       LIMIT 1;
      RAISE EXCEPTION USING ERRCODE = 'LJ0T1';
    EXCEPTION WHEN SQLSTATE 'LJ0T1' THEN
      NULL;
    END;
    -- waited for alone, then let go (a deadlock here, holding nothing of this call, is this
    -- transaction's own: it ends it); when none was found held the set is simply taken again
    IF v_espera.codfil IS NOT NULL THEN
      BEGIN
        PERFORM trava_saldos_em_ordem(ARRAY[v_espera], v_fim, v_ms);
        RAISE EXCEPTION USING ERRCODE = 'LJ0T1';
      EXCEPTION WHEN SQLSTATE 'LJ0T1' THEN
        NULL;
      END;
    END IF;
  END LOOP;
END $$;

-- Builds whole (recalcula_saldo), in key order, the balance rows trava_chaves_saldo created (a
-- new row has no summaries to add a change to); returns them, so that the caller leaves them out
-- of what it moves.
CREATE OR REPLACE FUNCTION constroi_saldos(p_novas saldo_delta[]) RETURNS saldo_delta[]
LANGUAGE plpgsql AS $$
DECLARE
  r record;
BEGIN
  IF p_novas IS NULL THEN
    RETURN NULL;
  END IF;
  FOR r IN SELECT n.codfil, n.codmul, n.filmat, n.codmat, n.codcor, n.codtam FROM unnest(p_novas) n
            ORDER BY n.codfil, n.filmat, n.codmat, n.codcor, n.codtam, n.codmul
  LOOP
    PERFORM recalcula_saldo(r.codfil, r.filmat, r.codmat, r.codcor, r.codtam, r.codmul);
  END LOOP;
  RETURN p_novas;
END $$;

-- Applies a set of movements (movimento_estoque) to the balances (the kinds of column: 'O' stock
-- entries, 'V' sales, 'F' entry documents, 'C' purchases, qtdcom/vlrcom): their balance rows
-- locked in key order, the missing ones the database can hold created (trava_saldos_de), those
-- there moved with their daily summaries (aplica_movimentos_saldos), those created built whole
-- (recalcula_saldo), then the batch balances (aplica_lotes).
CREATE OR REPLACE FUNCTION aplica_movimentos(p_movs movimento_estoque[]) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  IF COALESCE(cardinality(p_movs), 0) = 0 THEN
    RETURN;
  END IF;
  PERFORM aplica_movimentos_saldos(p_movs, constroi_saldos(trava_saldos_de(p_movs, NULL)));
  PERFORM aplica_lotes(p_movs, NULL);
END $$;

-- The balance rows and daily summaries of a set of movements, their balance rows held by the
-- caller (trava_chaves_saldo), those it created (p_novas) built whole by it:
-- * the movements are kept under their balance size (as item_saldo gives it) and summed per
--   balance row; each row that was there moves qtdest by their change (a row that keeps no
--   balance, movest 'F', is left as it is);
-- * after the lock, the movements that count are summed per balance row and day: a day with a
--   summary gets the change of its columns and of its number of movements (nummov), a day
--   without one that got movements is inserted with its opening balance and the last purchase
--   pointers of that day (as ultima_compra gives them), every later day's opening balance moves
--   by the change of the touched days before it; a day that lost movements and is left without
--   any is removed: its number of movements tells, or, where the summary does not know it
--   (NULL), its movements;
-- * each balance row takes the costs of the last purchase (as grava_saldo leaves them).
-- A balance row and day costs a few index look-ups and one write whatever the item's past: a
-- day after the last summary and after the last purchase (the common case) reads the last
-- summary of its row once, and the last purchase of its grade item in the branch is read once
-- for all the item's sub-stocks (ix_ico_ultima_compra); a back-dated day is left to
-- aplica_dias_anteriores. The sets are joined to the tables by their keys, never to each other
-- (their sizes are not known when the statements are planned: once per session, a generic plan).
DROP FUNCTION IF EXISTS aplica_movimentos_saldos(movimento_estoque[]);
CREATE OR REPLACE FUNCTION aplica_movimentos_saldos(p_movs movimento_estoque[], p_novas saldo_delta[])
RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  v_chaves saldo_delta[];   -- each balance row the movements name, with its change (qtd)
  v_novas saldo_delta[];    -- the new ones, built whole by the caller: not moved by the change
  v_movidos bigint;         -- the balance rows moved by the change
  v_lentas movimento_dia[]; -- the days of the balance rows with a back-dated day
  v_saiu movimento_dia[];   -- the days that lost movements
  v_conferir boolean;       -- some were missing, new or keep no balance: the days' rows looked up again
BEGIN
  SELECT array_agg(ROW(k.codfil, k.codmul, k.filmat, k.codmat, k.codcor, k.codtam, NULL, k.qtd, NULL, NULL,
                       NULL)::saldo_delta)
    INTO v_chaves
    FROM (SELECT x.codfil, x.filmat, x.codmat, x.codcor, COALESCE(dsub.codsal, x.codtam) AS codtam, x.codmul,
                 COALESCE(sum(x.sinal * COALESCE(x.qtdmov, 0)
                              * CASE WHEN dsub.codsal IS NOT NULL AND dsub.codsal <> x.codtam THEN sub.fatcon ELSE 1 END)
                            FILTER (WHERE x.conta), 0) AS qtd
            FROM unnest(p_movs) x
            LEFT JOIN tt_sub sub ON sub.codite = x.codtam
            LEFT JOIN td_sub dsub ON dsub.codtab = sub.codsub
           GROUP BY 1, 2, 3, 4, 5, 6) k;
  IF v_chaves IS NULL THEN
    RETURN;
  END IF;

  -- those that were there moved by their change (a row that keeps no balance, movest 'F', kept as
  -- it is; the new ones are not moved: they were built whole)
  WITH s AS (
    UPDATE tt_sal sal
       SET qtdest = sal.qtdest + t.qtd
      FROM unnest(v_chaves) t
     WHERE sal.codfil = t.codfil AND sal.filmat = t.filmat AND sal.codmat = t.codmat
       AND sal.codcor = t.codcor AND sal.codtam = t.codtam AND sal.codmul = t.codmul
       AND sal.movest IS DISTINCT FROM 'F'
       AND NOT EXISTS (SELECT 1 FROM unnest(p_novas) n
                        WHERE n.codfil = t.codfil AND n.filmat = t.filmat AND n.codmat = t.codmat
                          AND n.codcor = t.codcor AND n.codtam = t.codtam AND n.codmul = t.codmul)
    RETURNING 1)
  SELECT count(*) INTO v_movidos FROM s;
  v_novas := p_novas;

  -- The days of the balance rows that keep a balance and were there before, summed from the
  -- movements again now that the rows are held, in one statement that reads each table by key:
  -- per day the last summary of its balance row and the last purchase of its grade item in the
  -- branch and its last one with a freight cost (the last purchase itself when it has one).
  -- atu: the day of the last summary gets the change of its columns;
  -- ins: a later day that got movements is inserted, its opening balance the last summary's
  --   closing balance moved by the touched days before it (antes), pointing at those purchases;
  -- custo: the balance row takes the last purchase's costs where it holds others.
  -- A balance row with a day before its last summary, or with a new day before the moment its
  -- last purchase counts, is left to aplica_dias_anteriores (lenta). When every balance row was
  -- there and keeps a balance (the common case) the days are those of the movements as they are;
  -- else (v_conferir) each is looked up again. The last purchase is read once per grade item and
  -- branch (ordem_item), whatever the number of its sub-stocks.
  v_conferir := v_movidos < cardinality(v_chaves);
  WITH g AS (
    SELECT x.codfil, x.filmat, x.codmat, x.codcor, COALESCE(dsub.codsal, x.codtam) AS codtam, x.codmul,
           CASE WHEN x.conta THEN date_trunc('day', x.datmov) END AS dia,
           sum(x.q * f.fator) FILTER (WHERE x.conta) AS qtd,
           COALESCE(sum(x.q * f.fator) FILTER (WHERE x.conta AND x.coluna = 'O'), 0) AS qtdout,
           COALESCE(sum(x.v) FILTER (WHERE x.conta AND x.coluna = 'O'), 0) AS vlrout,
           COALESCE(-sum(x.q * f.fator) FILTER (WHERE x.conta AND x.coluna = 'V'), 0) AS qtdven,
           COALESCE(-sum(x.v) FILTER (WHERE x.conta AND x.coluna = 'V'), 0) AS vlrven,
           COALESCE(-sum(x.q * f.fator) FILTER (WHERE x.conta AND x.coluna = 'F'), 0) AS venfis,
           COALESCE(-sum(x.v) FILTER (WHERE x.conta AND x.coluna = 'F'), 0) AS venfin,
           COALESCE(sum(x.q * f.fator) FILTER (WHERE x.conta AND x.coluna = 'C'), 0) AS qtdcom,
           COALESCE(sum(x.v) FILTER (WHERE x.conta AND x.coluna = 'C'), 0) AS vlrcom,
           bool_or(x.sinal > 0) AS entrou, bool_or(x.sinal < 0) AS saiu,
           COALESCE(sum(x.sinal) FILTER (WHERE x.conta), 0)::integer AS nummov
      FROM (SELECT y.*, y.sinal * COALESCE(y.qtdmov, 0) AS q, y.sinal * COALESCE(y.vlrmov, 0) AS v
              FROM unnest(p_movs) y) x
      LEFT JOIN tt_sub sub ON sub.codite = x.codtam
      LEFT JOIN td_sub dsub ON dsub.codtab = sub.codsub
     CROSS JOIN LATERAL (SELECT CASE WHEN dsub.codsal IS NOT NULL AND dsub.codsal <> x.codtam
                                     THEN sub.fatcon ELSE 1 END AS fator) f
     GROUP BY 1, 2, 3, 4, 5, 6, 7),
  x AS (
    SELECT g.*,
           COALESCE(sum(g.qtd) OVER (PARTITION BY g.codfil, g.filmat, g.codmat, g.codcor, g.codtam, g.codmul
                                     ORDER BY g.dia ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS antes,
           row_number() OVER (PARTITION BY g.codfil, g.filmat, g.codmat, g.codcor, g.codtam, g.codmul
                              ORDER BY g.dia) AS ordem,
           row_number() OVER (PARTITION BY g.codfil, g.filmat, g.codmat, g.codcor, g.codtam
                              ORDER BY g.codmul, g.dia) AS ordem_item
      FROM g
      LEFT JOIN LATERAL (
             SELECT true AS ha, sal.movest
               FROM tt_sal sal
              WHERE v_conferir
                AND sal.codfil = g.codfil AND sal.filmat = g.filmat AND sal.codmat = g.codmat
                AND sal.codcor = g.codcor AND sal.codtam = g.codtam AND sal.codmul = g.codmul) sal ON true
     WHERE NOT v_conferir
        OR (sal.ha AND sal.movest IS DISTINCT FROM 'F'
            AND (v_novas IS NULL
                 OR ROW(g.codfil, g.codmul, g.filmat, g.codmat, g.codcor, g.codtam)
                    NOT IN (SELECT n.codfil, n.codmul, n.filmat, n.codmat, n.codcor, n.codtam FROM unnest(v_novas) n)))),
  p AS (
    SELECT x.*, u.linha_u, u.ultimo, u.fecha, ico.filico AS filico_1, ico.seqico AS seqico_1,
           ico.numico AS numico_1, ico.quando_ico AS quando_ico_1, ico.precmp AS precmp_1, ico.cusrep AS cusrep_1,
           ico.cusfre AS cusfre_1, fre.filfre AS filfre_1, fre.seqfre AS seqfre_1, fre.numfre AS numfre_1
      FROM x
      LEFT JOIN LATERAL (
             SELECT p.ctid AS linha_u, p.datmov AS ultimo,
                    p.salant + p.qtdcom + p.qtdout - p.qtdven - p.venfis AS fecha
               FROM tr_mov p
              WHERE p.codfil = x.codfil AND p.codmul = x.codmul AND p.filmat = x.filmat
                AND p.codmat = x.codmat AND p.codcor = x.codcor AND p.codtam = x.codtam
              ORDER BY p.datmov DESC LIMIT 1) u ON true
      LEFT JOIN LATERAL (
             SELECT i.codfil AS filico, i.sequen AS seqico, i.numite AS numico,
                    data_compra(c.datope, c.datcmp) AS quando_ico, i.vlrmov / NULLIF(i.qtdmov, 0) AS precmp,
                    i.cusrep, i.cusfre
               FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
              WHERE x.ordem_item = 1
                AND i.codfil = x.codfil AND i.filmat = x.filmat AND i.codmat = x.codmat
                AND i.codcor = x.codcor AND i.codtam = x.codtam AND i.sitmov = 'N'
                AND data_compra(c.datope, c.datcmp) IS NOT NULL
              ORDER BY data_compra(c.datope, c.datcmp) DESC, i.sequen DESC, i.numite DESC LIMIT 1) ico ON true
      LEFT JOIN LATERAL (
             SELECT ico.filico AS filfre, ico.seqico AS seqfre, ico.numico AS numfre
              WHERE ico.cusfre IS NOT NULL
             UNION ALL
             (SELECT i.codfil, i.sequen, i.numite
                FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
               WHERE ico.filico IS NOT NULL AND ico.cusfre IS NULL
                 AND i.codfil = x.codfil AND i.filmat = x.filmat AND i.codmat = x.codmat
                 AND i.codcor = x.codcor AND i.codtam = x.codtam AND i.sitmov = 'N' AND i.cusfre IS NOT NULL
                 AND data_compra(c.datope, c.datcmp) IS NOT NULL
               ORDER BY data_compra(c.datope, c.datcmp) DESC, i.sequen DESC, i.numite DESC LIMIT 1)) fre ON true),
  -- the purchases, read on the first row of their grade item in the branch, on each of its rows
  q AS (
    SELECT p.*, max(p.filico_1) OVER i AS filico, max(p.seqico_1) OVER i AS seqico,
           max(p.numico_1) OVER i AS numico, max(p.quando_ico_1) OVER i AS quando_ico,
           max(p.precmp_1) OVER i AS precmp, max(p.cusrep_1) OVER i AS cusrep, max(p.cusfre_1) OVER i AS cusfre,
           max(p.filfre_1) OVER i AS filfre, max(p.seqfre_1) OVER i AS seqfre, max(p.numfre_1) OVER i AS numfre
      FROM p
    WINDOW i AS (PARTITION BY p.codfil, p.filmat, p.codmat, p.codcor, p.codtam)),
  d AS (
    SELECT q.*,
           COALESCE(bool_or(q.dia < q.ultimo
                            OR (q.entrou AND (q.ultimo IS NULL OR q.dia > q.ultimo)
                                AND q.quando_ico >= q.dia + interval '1 day'))
                      OVER (PARTITION BY q.codfil, q.filmat, q.codmat, q.codcor, q.codtam, q.codmul), false) AS lenta
      FROM q),
  atu AS (
    UPDATE tr_mov t
       SET qtdout = t.qtdout + d.qtdout, vlrout = t.vlrout + d.vlrout, qtdven = t.qtdven + d.qtdven,
           vlrven = t.vlrven + d.vlrven, venfis = t.venfis + d.venfis, venfin = t.venfin + d.venfin,
           qtdcom = t.qtdcom + d.qtdcom, vlrcom = t.vlrcom + d.vlrcom, nummov = t.nummov + d.nummov
      FROM d
     WHERE t.ctid = d.linha_u AND d.dia = d.ultimo AND NOT d.lenta
    RETURNING 1),
  custo AS (
    UPDATE tt_sal sal
       SET precmp = round(d.precmp, 4), repcmp = d.cusrep, frecmp = d.cusfre
      FROM d
     WHERE sal.codfil = d.codfil AND sal.filmat = d.filmat AND sal.codmat = d.codmat
       AND sal.codcor = d.codcor AND sal.codtam = d.codtam AND sal.codmul = d.codmul
       AND d.ordem = 1 AND d.filico IS NOT NULL
       AND NOT (d.precmp IS NULL AND d.cusrep IS NULL AND d.cusfre IS NULL)
       AND (sal.precmp, sal.repcmp, sal.frecmp) IS DISTINCT FROM (round(d.precmp, 4), d.cusrep, d.cusfre)
    RETURNING 1),
  ins AS (
    INSERT INTO tr_mov (codfil, codmul, filmat, codmat, codcor, codtam, datmov, salant, qtdout, vlrout,
                        qtdven, vlrven, venfis, venfin, qtdcom, vlrcom, nummov, filico, seqico, numico, filfre,
                        seqfre, numfre)
    SELECT d.codfil, d.codmul, d.filmat, d.codmat, d.codcor, d.codtam, d.dia, COALESCE(d.fecha, 0) + d.antes,
           d.qtdout, d.vlrout, d.qtdven, d.vlrven, d.venfis, d.venfin, d.qtdcom, d.vlrcom,
           CASE WHEN d.nummov > 0 THEN d.nummov END, d.filico, d.seqico, d.numico, d.filfre, d.seqfre, d.numfre
      FROM d
     WHERE d.entrou AND d.dia IS NOT NULL AND (d.ultimo IS NULL OR d.dia > d.ultimo) AND NOT d.lenta
     ORDER BY 1, 2, 3, 4, 5, 6, 7
    RETURNING 1)
  SELECT array_agg(ROW(d.codfil, d.codmul, d.filmat, d.codmat, d.codcor, d.codtam, d.dia, d.qtd, d.qtdout,
                       d.vlrout, d.qtdven, d.vlrven, d.venfis, d.venfin, d.entrou, d.saiu, NULL, NULL, false,
                       d.qtdcom, d.vlrcom, d.nummov)::movimento_dia) FILTER (WHERE d.lenta),
         array_agg(ROW(d.codfil, d.codmul, d.filmat, d.codmat, d.codcor, d.codtam, d.dia, NULL, NULL, NULL, NULL,
                       NULL, NULL, NULL, NULL, NULL, NULL, NULL, false, NULL, NULL, NULL)::movimento_dia)
           FILTER (WHERE d.saiu AND d.dia IS NOT NULL)
    INTO v_lentas, v_saiu
    FROM d;
  IF v_lentas IS NOT NULL THEN
    PERFORM aplica_dias_anteriores(v_lentas);
  END IF;

  -- a day that lost movements and sums to nothing may have no movement left: removed then (its
  -- number of movements tells; a summary that does not know it reads the item's movements)
  IF v_saiu IS NOT NULL THEN
    DELETE FROM tr_mov t
     USING unnest(v_saiu) d
     WHERE t.codfil = d.codfil AND t.codmul = d.codmul AND t.filmat = d.filmat
       AND t.codmat = d.codmat AND t.codcor = d.codcor AND t.codtam = d.codtam AND t.datmov = d.dia
       AND t.qtdven = 0 AND t.vlrven = 0 AND t.qtdcom = 0 AND t.vlrcom = 0 AND t.qtdout = 0
       AND t.vlrout = 0 AND t.venfis = 0 AND t.venfin = 0
       AND (t.nummov = 0
            OR (t.nummov IS NULL
                AND NOT EXISTS (
                      SELECT 1 FROM movimentos_saldo(t.codfil, t.filmat, t.codmat, t.codcor, t.codtam) mov
                       WHERE mov.codmul = t.codmul
                         AND mov.datmov >= t.datmov AND mov.datmov < t.datmov + interval '1 day')));
  END IF;
END $$;
-- The daily summaries of balance rows of which a day is before their last summary, or gets
-- movements before the moment a purchase counts (p_dias: every touched day of those rows, their
-- balance rows locked and moved, their costs taken by the caller), as aplica_movimentos_saldos
-- leaves them. One statement, every part reading the tables as they stood before it:
-- d, each touched day: the change of the touched days before it (antes), the last summary of
--   its balance row, and the item's purchases in the branch (the last one, the last one with a
--   freight cost, and when they count);
-- atu: the summaries on or after the first touched day of a balance row move by the change
--   (their own columns, and in their opening balance that of the touched days before them);
-- the insert: a touched day without a summary that got movements, its opening balance the
--   closing balance before it moved by the touched days before it, its purchase pointers those
--   of that day.
CREATE OR REPLACE FUNCTION aplica_dias_anteriores(p_dias movimento_dia[]) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
BEGIN
  WITH x AS (
    SELECT x.* FROM unnest(p_dias) x),
  d AS (
    SELECT x.*,
           COALESCE(sum(x.qtd) OVER (PARTITION BY x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, x.codtam
                                     ORDER BY x.dia ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0)
             AS antes,
           row_number() OVER (PARTITION BY x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, x.codtam
                              ORDER BY x.dia) AS ordem,
           u.datmov AS ultimo, u.fecha, pc.*
      FROM x
      LEFT JOIN LATERAL (
             SELECT p.datmov, p.salant + p.qtdcom + p.qtdout - p.qtdven - p.venfis AS fecha
               FROM tr_mov p
              WHERE p.codfil = x.codfil AND p.codmul = x.codmul AND p.filmat = x.filmat
                AND p.codmat = x.codmat AND p.codcor = x.codcor AND p.codtam = x.codtam
              ORDER BY p.datmov DESC LIMIT 1) u ON true
      LEFT JOIN LATERAL (
             SELECT (array_agg(c.codfil ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS filico,
                    (array_agg(c.sequen ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS seqico,
                    (array_agg(c.numite ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS numico,
                    max(c.quando) AS quando_ico,
                    (array_agg(c.codfil ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC)
                       FILTER (WHERE c.cusfre IS NOT NULL))[1] AS filfre,
                    (array_agg(c.sequen ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC)
                       FILTER (WHERE c.cusfre IS NOT NULL))[1] AS seqfre,
                    (array_agg(c.numite ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC)
                       FILTER (WHERE c.cusfre IS NOT NULL))[1] AS numfre,
                    max(c.quando) FILTER (WHERE c.cusfre IS NOT NULL) AS quando_fre
               FROM (SELECT i.codfil, i.sequen, i.numite, i.cusfre, data_compra(c.datope, c.datcmp) AS quando
                       FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
                      WHERE i.codfil = x.codfil AND i.filmat = x.filmat AND i.codmat = x.codmat
                        AND i.codcor = x.codcor AND i.codtam = x.codtam AND i.sitmov = 'N'
                        AND data_compra(c.datope, c.datcmp) IS NOT NULL) c) pc ON true
     WHERE x.dia IS NOT NULL),
  atu AS (
    UPDATE tr_mov t
       SET qtdout = t.qtdout + CASE WHEN y.mesmo_dia THEN y.qtdout ELSE 0 END,
           vlrout = t.vlrout + CASE WHEN y.mesmo_dia THEN y.vlrout ELSE 0 END,
           qtdven = t.qtdven + CASE WHEN y.mesmo_dia THEN y.qtdven ELSE 0 END,
           vlrven = t.vlrven + CASE WHEN y.mesmo_dia THEN y.vlrven ELSE 0 END,
           venfis = t.venfis + CASE WHEN y.mesmo_dia THEN y.venfis ELSE 0 END,
           venfin = t.venfin + CASE WHEN y.mesmo_dia THEN y.venfin ELSE 0 END,
           qtdcom = t.qtdcom + CASE WHEN y.mesmo_dia THEN y.qtdcom ELSE 0 END,
           vlrcom = t.vlrcom + CASE WHEN y.mesmo_dia THEN y.vlrcom ELSE 0 END,
           nummov = t.nummov + CASE WHEN y.mesmo_dia THEN y.nummov ELSE 0 END, salant = t.salant + y.antes
      FROM (-- the touched days and the summaries from the first touched day of each balance row on,
            -- in the order of the days (a touched day before the summary of that day): each summary
            -- takes the change of the touched days before it and that of its own day
            SELECT u.linha, u.tipo,
                   COALESCE(lag(u.tipo) OVER w = 0 AND lag(u.dia) OVER w = u.dia, false) AS mesmo_dia,
                   COALESCE(sum(u.qtd) OVER (w ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0)
                     - CASE WHEN lag(u.tipo) OVER w = 0 AND lag(u.dia) OVER w = u.dia
                            THEN COALESCE(lag(u.qtd) OVER w, 0) ELSE 0 END AS antes,
                   lag(u.qtdout) OVER w AS qtdout, lag(u.vlrout) OVER w AS vlrout,
                   lag(u.qtdven) OVER w AS qtdven, lag(u.vlrven) OVER w AS vlrven,
                   lag(u.venfis) OVER w AS venfis, lag(u.venfin) OVER w AS venfin,
                   lag(u.qtdcom) OVER w AS qtdcom, lag(u.vlrcom) OVER w AS vlrcom,
                   lag(u.nummov) OVER w AS nummov
              FROM (SELECT d.codfil, d.codmul, d.filmat, d.codmat, d.codcor, d.codtam, d.dia, 0 AS tipo, d.qtd,
                           d.qtdout, d.vlrout, d.qtdven, d.vlrven, d.venfis, d.venfin, d.qtdcom, d.vlrcom, d.nummov,
                           NULL::tid AS linha
                      FROM d
                    UNION ALL
                    SELECT m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.datmov, 1, NULL, NULL,
                           NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, m.ctid
                      FROM d f
                      JOIN tr_mov m ON m.codfil = f.codfil AND m.codmul = f.codmul AND m.filmat = f.filmat
                                   AND m.codmat = f.codmat AND m.codcor = f.codcor AND m.codtam = f.codtam
                                   AND m.datmov >= f.dia
                     WHERE f.ordem = 1 AND f.ultimo >= f.dia) u
            WINDOW w AS (PARTITION BY u.codfil, u.codmul, u.filmat, u.codmat, u.codcor, u.codtam ORDER BY u.dia, u.tipo)) y
     WHERE t.ctid = y.linha AND y.tipo = 1 AND (y.mesmo_dia OR y.antes <> 0)
    RETURNING 1)
  INSERT INTO tr_mov (codfil, codmul, filmat, codmat, codcor, codtam, datmov, salant, qtdout, vlrout,
                      qtdven, vlrven, venfis, venfin, qtdcom, vlrcom, nummov, filico, seqico, numico, filfre,
                      seqfre, numfre)
  SELECT d.codfil, d.codmul, d.filmat, d.codmat, d.codcor, d.codtam, d.dia,
         COALESCE(CASE WHEN d.ultimo < d.dia OR d.ultimo IS NULL THEN d.fecha ELSE b.fecha END, 0) + d.antes,
         d.qtdout, d.vlrout, d.qtdven, d.vlrven, d.venfis, d.venfin, d.qtdcom, d.vlrcom,
         CASE WHEN d.nummov > 0 THEN d.nummov END,
         CASE WHEN d.quando_ico < d.dia + interval '1 day' THEN d.filico ELSE a.filico END,
         CASE WHEN d.quando_ico < d.dia + interval '1 day' THEN d.seqico ELSE a.seqico END,
         CASE WHEN d.quando_ico < d.dia + interval '1 day' THEN d.numico ELSE a.numico END,
         CASE WHEN d.quando_fre < d.dia + interval '1 day' THEN d.filfre ELSE a.filfre END,
         CASE WHEN d.quando_fre < d.dia + interval '1 day' THEN d.seqfre ELSE a.seqfre END,
         CASE WHEN d.quando_fre < d.dia + interval '1 day' THEN d.numfre ELSE a.numfre END
    FROM d
    -- a day on or before the last summary: the summary on or before it
    LEFT JOIN LATERAL (
           SELECT p.datmov, p.salant + p.qtdcom + p.qtdout - p.qtdven - p.venfis AS fecha
             FROM tr_mov p
            WHERE p.codfil = d.codfil AND p.codmul = d.codmul AND p.filmat = d.filmat
              AND p.codmat = d.codmat AND p.codcor = d.codcor AND p.codtam = d.codtam
              AND p.datmov <= d.dia AND d.ultimo >= d.dia
            ORDER BY p.datmov DESC LIMIT 1) b ON true
    -- a day on or before a purchase: the purchases counting before its end
    LEFT JOIN LATERAL (
           SELECT (array_agg(c.codfil ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS filico,
                  (array_agg(c.sequen ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS seqico,
                  (array_agg(c.numite ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC))[1] AS numico,
                  (array_agg(c.codfil ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC)
                     FILTER (WHERE c.cusfre IS NOT NULL))[1] AS filfre,
                  (array_agg(c.sequen ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC)
                     FILTER (WHERE c.cusfre IS NOT NULL))[1] AS seqfre,
                  (array_agg(c.numite ORDER BY c.quando DESC, c.sequen DESC, c.numite DESC)
                     FILTER (WHERE c.cusfre IS NOT NULL))[1] AS numfre
             FROM (SELECT i.codfil, i.sequen, i.numite, i.cusfre, data_compra(c.datope, c.datcmp) AS quando
                     FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
                    WHERE i.codfil = d.codfil AND i.filmat = d.filmat AND i.codmat = d.codmat
                      AND i.codcor = d.codcor AND i.codtam = d.codtam AND i.sitmov = 'N'
                      AND data_compra(c.datope, c.datcmp) < d.dia + interval '1 day'
                      AND (d.quando_ico >= d.dia + interval '1 day'
                           OR d.quando_fre >= d.dia + interval '1 day')) c) a ON true
   WHERE d.entrou
     AND (d.ultimo IS NULL OR d.ultimo < d.dia OR b.datmov IS DISTINCT FROM d.dia)
   ORDER BY 1, 2, 3, 4, 5, 6, 7;
END $$;
-- The batch balances of a set of movements (p_movs) and reservations (p_res), either may be NULL:
-- the batches they name are locked in key order (branch, sequence) first, then each batch balance
-- (branch, sub-stock, batch) in key order: one there moves by the change of the movements that
-- count and of the reservations naming it (those of the batch's own product and colour), the
-- batch's total (tt_lot.qtdest) with it; one missing is rebuilt whole (recalcula_saldo_lote).
-- Rows naming a branch or sub-stock the database does not hold, or a blank batch, are left out.
CREATE OR REPLACE FUNCTION aplica_lotes(p_movs movimento_estoque[], p_res reserva_mov[]) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  r record;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM unnest(p_movs) x WHERE x.fillot IS NOT NULL AND x.seqlot IS NOT NULL)
     AND NOT EXISTS (SELECT 1 FROM unnest(p_res) x WHERE x.fillot IS NOT NULL AND x.seqlot IS NOT NULL) THEN
    RETURN;
  END IF;

  -- the batches first, in key order, in a statement of their own
  PERFORM count(*) FROM (
    SELECT 1 FROM tt_lot lot
     WHERE (lot.codfil, lot.sequen) IN (SELECT x.fillot, x.seqlot FROM unnest(p_movs) x
                                         UNION
                                        SELECT x.fillot, x.seqlot FROM unnest(p_res) x)
     ORDER BY lot.codfil, lot.sequen
       FOR NO KEY UPDATE OF lot) t;

  -- one batch balance at a time, in key order (the batches of a statement are few)
  FOR r IN
    SELECT k.codfil, k.codmul, k.fillot, k.seqlot, sum(k.qtd) AS qtd, sum(k.res) AS res, slt.sequen
      FROM (SELECT x.codfil, x.codmul, x.fillot, x.seqlot,
                   COALESCE(sum(x.sinal * COALESCE(x.qtdmov, 0) * m.fator)
                              FILTER (WHERE x.conta AND lot.codfil IS NOT NULL AND m.fator IS NOT NULL), 0) AS qtd,
                   0 AS res
              FROM unnest(p_movs) x
              LEFT JOIN tt_lot lot ON lot.codfil = x.fillot AND lot.sequen = x.seqlot
                                  AND lot.filmat = x.filmat AND lot.codmat = x.codmat AND lot.codcor = x.codcor
              LEFT JOIN tt_sub sub ON sub.codite = x.codtam
              LEFT JOIN td_sub dsub ON dsub.codtab = sub.codsub
              LEFT JOIN LATERAL (SELECT CASE WHEN dsub.codsal IS NOT NULL AND dsub.codsal <> x.codtam
                                             THEN sub.fatcon ELSE 1 END AS fator
                                  WHERE sub.codite IS NOT NULL AND dsub.codtab IS NOT NULL) m ON true
             WHERE x.fillot IS NOT NULL AND x.seqlot IS NOT NULL
             GROUP BY x.codfil, x.codmul, x.fillot, x.seqlot
            UNION ALL
            SELECT x.codfil, x.codmul, x.fillot, x.seqlot, 0,
                   COALESCE(sum(x.sinal * x.qtdres * s.fator) FILTER (WHERE lot.codfil IS NOT NULL), 0)
              FROM unnest(p_res) x
             CROSS JOIN LATERAL item_saldo(x.codtam) s
              LEFT JOIN tt_lot lot ON lot.codfil = x.fillot AND lot.sequen = x.seqlot
                                  AND lot.filmat = x.filmat AND lot.codmat = x.codmat AND lot.codcor = x.codcor
             WHERE x.fillot IS NOT NULL AND x.seqlot IS NOT NULL
             GROUP BY x.codfil, x.codmul, x.fillot, x.seqlot) k
      LEFT JOIN tt_slt slt ON slt.codfil = k.codfil AND slt.codmul = k.codmul
                          AND slt.fillot = k.fillot AND slt.seqlot = k.seqlot
     WHERE trim(k.fillot) <> '' AND trim(k.seqlot) <> ''
       AND EXISTS (SELECT 1 FROM td_fil fil WHERE fil.codfil = k.codfil)
       AND EXISTS (SELECT 1 FROM td_mul mul WHERE mul.codtab = k.codmul)
     GROUP BY k.codfil, k.codmul, k.fillot, k.seqlot, slt.sequen
     ORDER BY k.codfil, k.codmul, k.fillot, k.seqlot
  LOOP
    IF r.sequen IS NULL THEN
      PERFORM recalcula_saldo_lote(r.codfil, r.codmul, r.fillot, r.seqlot);
    ELSIF r.qtd <> 0 OR r.res <> 0 THEN
      UPDATE tt_slt SET qtdest = qtdest + r.qtd, reserv = reserv + r.res
       WHERE codfil = r.codfil AND sequen = r.sequen;
      IF r.qtd <> 0 THEN
        UPDATE tt_lot lot SET qtdest = (SELECT COALESCE(sum(slt.qtdest), 0) FROM tt_slt slt
                                         WHERE slt.fillot = lot.codfil AND slt.seqlot = lot.sequen)
         WHERE lot.codfil = r.fillot AND lot.sequen = r.seqlot;
      END IF;
    END IF;
  END LOOP;
END $$;

-- The stock entries' trigger routine of an earlier version, and its type: the trigger hands its
-- movements to aplica_movimentos itself.
DROP FUNCTION IF EXISTS aplica_movimentos_lancamento;
DROP TYPE IF EXISTS lancamento_mov;

-- A sale's direction as tipovenda gives it, from the number of its live lines going out
-- (p_saidas, positive quantity) and coming back (p_entradas) and its header's nature and
-- ufloja: '*' both, '-' only lines coming back or a nature whose fiscal operation code
-- starts 1, 2 or 3, else '+'.
CREATE OR REPLACE FUNCTION tipo_venda(p_saidas bigint, p_entradas bigint, p_ufloja bpchar, p_codnat integer)
RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_saidas > 0 AND p_entradas > 0 THEN '*'
              WHEN p_entradas > 0 THEN '-'
              WHEN left(btrim(COALESCE((SELECT CASE WHEN p_ufloja = 'T' THEN nat.natden ELSE nat.natfor END
                                          FROM td_nat nat WHERE nat.codtab = p_codnat), '')), 1)
                   IN ('1', '2', '3') THEN '-'
              ELSE '+' END
$$;

-- The movement of one sale line (tv_mov's rule) under a header (its cancellation flag p_flgest,
-- its moment p_dathor) and a direction (p_tipo, tipo_venda): in its stock branch and sub-stock,
-- at the line's moment else the sale's, counting when posted ('S', 'C') and neither the line nor
-- the sale is cancelled; coming in when its quantity is negative or the document is an entry
-- ('-'), else going out; the sales' columns, or the entry documents' for '-'.
CREATE OR REPLACE FUNCTION movimento_venda(i tt_ive, p_flgest bpchar, p_dathor timestamp, p_tipo text,
                                           p_sinal integer)
RETURNS movimento_estoque
LANGUAGE sql IMMUTABLE AS $$
  SELECT ROW(filial_estoque(i.filres, i.codfil), COALESCE(i.codmul, 0), i.filmat, i.codmat, i.codcor, i.codtam,
             CAST(COALESCE(i.ven_dathor, p_dathor) AS timestamp(0)),
             COALESCE(CASE WHEN i.qtdmov < 0 OR p_tipo = '-' THEN abs(i.qtdmov) ELSE -i.qtdmov END, 0),
             COALESCE(CASE WHEN i.qtdmov < 0 OR p_tipo = '-' THEN abs(i.vlrmov) ELSE -abs(i.vlrmov) END, 0),
             COALESCE(i.lanest IN ('S', 'C'), false) AND NOT COALESCE(i.sitmov = 'C' OR p_flgest = 'C', false)
               AND COALESCE(i.ven_dathor, p_dathor) IS NOT NULL,
             i.fillot, i.seqlot, p_sinal, CASE WHEN p_tipo = '-' THEN 'F' ELSE 'V' END)::movimento_estoque
$$;

-- The reservation of one sale line (tv_reserva's rule) under its sale's cancellation flag
-- (p_flgest): posted as reserving ('R'), live ('N') in a sale not cancelled, made after the
-- reservation cut-off (p_corte, corte_reservas), what is pending delivery less its
-- future-delivery quantity when positive; in its stock branch and sub-stock.
CREATE OR REPLACE FUNCTION reserva_venda(i tt_ive, p_flgest bpchar, p_corte timestamp, p_sinal integer)
RETURNS reserva_mov
LANGUAGE sql IMMUTABLE AS $$
  SELECT ROW(filial_estoque(i.filres, i.codfil), COALESCE(i.codmul, 0), i.filmat, i.codmat, i.codcor, i.codtam,
             i.fillot, i.seqlot,
             CASE WHEN i.lanest = 'R' AND i.sitmov = 'N' AND p_flgest <> 'C'
                       AND COALESCE(i.qtdpen, 0) - COALESCE(i.qtdfut, 0) > 0 AND i.ven_dathor > p_corte
                  THEN COALESCE(i.qtdpen, 0) - COALESCE(i.qtdfut, 0) ELSE 0 END,
             p_sinal)::reserva_mov
$$;

-- The reservation of one DAV item (tv_reserva's rule) under its DAV's state and issue moment
-- (p_flgest, p_ped_em) and whether the sale line it was invoiced into is live (p_vivo: the line
-- not cancelled in a sale not cancelled, which holds the goods then): reserving ('R'), of a DAV
-- not given up, issued after the cut-off, its quantity.
CREATE OR REPLACE FUNCTION reserva_dav(ior tt_ior, p_flgest bpchar, p_ped_em timestamp, p_vivo boolean,
                                       p_corte timestamp, p_sinal integer)
RETURNS reserva_mov
LANGUAGE sql IMMUTABLE AS $$
  SELECT ROW(filial_estoque(ior.filres, ior.codfil), COALESCE(ior.codmul, 0), ior.filmat, ior.codmat, ior.codcor,
             ior.codtam, ior.fillot, ior.seqlot,
             CASE WHEN ior.flgest = 'R' AND p_flgest <> 'C' AND ior.qtdite > 0 AND p_ped_em > p_corte
                       AND NOT p_vivo
                  THEN ior.qtdite ELSE 0 END,
             p_sinal)::reserva_mov
$$;

-- Whether the sale line with this key is live: there, not cancelled, in a sale not cancelled.
CREATE OR REPLACE FUNCTION linha_viva(p_codfil bpchar, p_sequen bpchar, p_numite integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT EXISTS (SELECT 1 FROM tt_ive ive JOIN tt_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
                  WHERE ive.codfil = p_codfil AND ive.sequen = p_sequen AND ive.numite = p_numite
                    AND ive.sitmov <> 'C' AND ven.flgest <> 'C')
$$;

-- Applies a set of reservations (reserva_mov) to the balance rows there, which the caller holds
-- (trava_saldos_de): summed per balance row (item_saldo: a package size reserves fatcon units of
-- the size that keeps its stock; rows of a branch, sub-stock or grade item the database does not
-- hold left out), reserv moved by the change (a row that keeps no balance, movest 'F', keeps 0).
-- p_novas, rows the caller created, are left out: it builds them whole. The batch balances are
-- aplica_lotes'.
DROP FUNCTION IF EXISTS aplica_reservas(reserva_mov[]);
CREATE OR REPLACE FUNCTION aplica_reservas(p_res reserva_mov[], p_novas saldo_delta[]) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
BEGIN
  UPDATE tt_sal sal SET reserv = sal.reserv + k.qtd
    FROM (SELECT x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, s.codtam,
                 sum(x.sinal * x.qtdres * s.fator) AS qtd
            FROM unnest(p_res) x
           CROSS JOIN LATERAL item_saldo(x.codtam) s
           GROUP BY 1, 2, 3, 4, 5, 6) k
   WHERE sal.codfil = k.codfil AND sal.filmat = k.filmat AND sal.codmat = k.codmat
     AND sal.codcor = k.codcor AND sal.codtam = k.codtam AND sal.codmul = k.codmul
     AND k.qtd <> 0 AND sal.movest IS DISTINCT FROM 'F'
     AND NOT EXISTS (SELECT 1 FROM unnest(p_novas) n
                      WHERE n.codfil = k.codfil AND n.filmat = k.filmat AND n.codmat = k.codmat
                        AND n.codcor = k.codcor AND n.codtam = k.codtam AND n.codmul = k.codmul);
END $$;

-- The balance rows of a set of movements (their size kept under its balance size as
-- aplica_movimentos_saldos keeps it) and reservations (as item_saldo gives it), once each.
CREATE OR REPLACE FUNCTION chaves_saldo(p_movs movimento_estoque[], p_res reserva_mov[]) RETURNS saldo_delta[]
LANGUAGE plpgsql STABLE SET plan_cache_mode = force_generic_plan AS $$
BEGIN
  RETURN (SELECT array_agg(ROW(k.codfil, k.codmul, k.filmat, k.codmat, k.codcor, k.codtam, NULL, NULL, NULL, NULL,
                       NULL)::saldo_delta)
    FROM (SELECT m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, COALESCE(dsub.codsal, m.codtam) AS codtam
            FROM unnest(p_movs) m
            LEFT JOIN tt_sub sub ON sub.codite = m.codtam
            LEFT JOIN td_sub dsub ON dsub.codtab = sub.codsub
          UNION
          SELECT c.codfil, c.codmul, c.filmat, c.codmat, c.codcor, s.codtam
            FROM unnest(p_res) c CROSS JOIN LATERAL item_saldo(c.codtam) s) k);
END $$;

-- Locks, in key order (trava_chaves_saldo), the balance rows of a set of movements and
-- reservations (chaves_saldo), so that a change that both moves and reserves takes all its rows
-- in one order; the missing ones the database can hold are created. Returns those created.
DROP FUNCTION IF EXISTS trava_saldos_de(movimento_estoque[], reserva_mov[]);
CREATE OR REPLACE FUNCTION trava_saldos_de(p_movs movimento_estoque[], p_res reserva_mov[]) RETURNS saldo_delta[]
LANGUAGE plpgsql AS $$
BEGIN
  RETURN trava_chaves_saldo(chaves_saldo(p_movs, p_res), true);
END $$;

-- What a change of sale or DAV documents does to the stock: the movements (p_movs) and
-- reservations (p_res) it adds (+1) and takes away (-1), two equal ones cancelling out. The
-- balance rows of both are locked in key order first, the missing ones created and built whole
-- (recalcula_saldo), the reservations applied to the others, then the movements
-- (aplica_movimentos_saldos); last the batch balances of both (aplica_lotes), after every balance
-- row.
CREATE OR REPLACE FUNCTION aplica_vendas(p_movs movimento_estoque[], p_res reserva_mov[]) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  v_movs movimento_estoque[];
  v_res reserva_mov[];
  v_novas saldo_delta[];
BEGIN
  -- a movement taken away and left again as it was moves nothing
  SELECT array_agg(ROW(y.codfil, y.codmul, y.filmat, y.codmat, y.codcor, y.codtam, y.datmov, y.qtdmov, y.vlrmov,
                       y.conta, y.fillot, y.seqlot, y.sinal, y.coluna)::movimento_estoque)
    INTO v_movs
    FROM (SELECT z.*, 1 AS sinal
            FROM (SELECT m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.datmov, m.qtdmov,
                         m.vlrmov, m.conta, m.fillot, m.seqlot, m.coluna
                    FROM unnest(p_movs) m WHERE m.sinal > 0
                  EXCEPT ALL
                  SELECT m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.datmov, m.qtdmov,
                         m.vlrmov, m.conta, m.fillot, m.seqlot, m.coluna
                    FROM unnest(p_movs) m WHERE m.sinal < 0) z
          UNION ALL
          SELECT z.*, -1
            FROM (SELECT m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.datmov, m.qtdmov,
                         m.vlrmov, m.conta, m.fillot, m.seqlot, m.coluna
                    FROM unnest(p_movs) m WHERE m.sinal < 0
                  EXCEPT ALL
                  SELECT m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.datmov, m.qtdmov,
                         m.vlrmov, m.conta, m.fillot, m.seqlot, m.coluna
                    FROM unnest(p_movs) m WHERE m.sinal > 0) z) y;
  -- likewise a reservation, and one of nothing counts nowhere
  SELECT array_agg(ROW(y.codfil, y.codmul, y.filmat, y.codmat, y.codcor, y.codtam, y.fillot, y.seqlot, y.qtdres,
                       y.sinal)::reserva_mov)
    INTO v_res
    FROM (SELECT z.*, 1 AS sinal
            FROM (SELECT m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.fillot, m.seqlot, m.qtdres
                    FROM unnest(p_res) m WHERE m.sinal > 0 AND m.qtdres <> 0
                  EXCEPT ALL
                  SELECT m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.fillot, m.seqlot, m.qtdres
                    FROM unnest(p_res) m WHERE m.sinal < 0 AND m.qtdres <> 0) z
          UNION ALL
          SELECT z.*, -1
            FROM (SELECT m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.fillot, m.seqlot, m.qtdres
                    FROM unnest(p_res) m WHERE m.sinal < 0 AND m.qtdres <> 0
                  EXCEPT ALL
                  SELECT m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.fillot, m.seqlot, m.qtdres
                    FROM unnest(p_res) m WHERE m.sinal > 0 AND m.qtdres <> 0) z) y;
  IF v_movs IS NULL AND v_res IS NULL THEN
    RETURN;
  END IF;
  v_novas := constroi_saldos(trava_saldos_de(v_movs, v_res));
  IF v_res IS NOT NULL THEN
    PERFORM aplica_reservas(v_res, v_novas);
  END IF;
  IF v_movs IS NOT NULL THEN
    PERFORM aplica_movimentos_saldos(v_movs, v_novas);
  END IF;
  PERFORM aplica_lotes(v_movs, v_res);
END $$;

-- Statement triggers of the sale items. The rows whose stock columns the statement changed (an
-- update that leaves them as they were moves nothing and locks nothing); their sales locked in
-- key order first, in a statement of their own, so that what follows reads each sale's header
-- and other lines as a station that was changing them committed them. Per sale the statement
-- touched, its direction before (the lines now, less the statement's new rows, plus its old
-- ones) and after; the old rows' movements are taken away at the direction before and the new
-- rows' added at the direction after; a sale whose direction changed also moves its other lines
-- from the one to the other. Reservations: the old rows' taken away, the new rows' added, and
-- for the DAV items invoiced into a line that was born, died, or was cancelled or taken back,
-- theirs while the line was live or not before against now (a station changing those DAV items
-- or their DAV locks this sale before it reads the line).
CREATE OR REPLACE FUNCTION venda_linhas_mudaram() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_novas tt_ive[] := '{}';
  v_antigas tt_ive[] := '{}';
  v_movs movimento_estoque[];
  v_res reserva_mov[];
  v_corte timestamp := corte_reservas();
BEGIN
  IF TG_OP = 'INSERT' THEN
    SELECT COALESCE(array_agg(n), '{}') INTO v_novas FROM novas n;
  ELSIF TG_OP = 'DELETE' THEN
    SELECT COALESCE(array_agg(o), '{}') INTO v_antigas FROM antigas o;
  ELSE
    SELECT COALESCE(array_agg(n), '{}') INTO v_novas
      FROM novas n
     WHERE NOT EXISTS (SELECT 1 FROM antigas o
                        WHERE o.codfil = n.codfil AND o.sequen = n.sequen AND o.numite = n.numite
                          AND (o.filres, o.codmul, o.filmat, o.codmat, o.codcor, o.codtam, o.ven_dathor, o.qtdmov,
                               o.vlrmov, o.lanest, o.sitmov, o.fillot, o.seqlot, o.qtdpen, o.qtdfut)
                              IS NOT DISTINCT FROM
                              (n.filres, n.codmul, n.filmat, n.codmat, n.codcor, n.codtam, n.ven_dathor, n.qtdmov,
                               n.vlrmov, n.lanest, n.sitmov, n.fillot, n.seqlot, n.qtdpen, n.qtdfut));
    SELECT COALESCE(array_agg(o), '{}') INTO v_antigas
      FROM antigas o
     WHERE NOT EXISTS (SELECT 1 FROM novas n
                        WHERE o.codfil = n.codfil AND o.sequen = n.sequen AND o.numite = n.numite
                          AND (o.filres, o.codmul, o.filmat, o.codmat, o.codcor, o.codtam, o.ven_dathor, o.qtdmov,
                               o.vlrmov, o.lanest, o.sitmov, o.fillot, o.seqlot, o.qtdpen, o.qtdfut)
                              IS NOT DISTINCT FROM
                              (n.filres, n.codmul, n.filmat, n.codmat, n.codcor, n.codtam, n.ven_dathor, n.qtdmov,
                               n.vlrmov, n.lanest, n.sitmov, n.fillot, n.seqlot, n.qtdpen, n.qtdfut));
  END IF;
  IF cardinality(v_novas) = 0 AND cardinality(v_antigas) = 0 THEN
    RETURN NULL;
  END IF;

  PERFORM count(*) FROM (
    SELECT 1 FROM tt_ven ven
     WHERE (ven.codfil, ven.sequen) IN (SELECT n.codfil, n.sequen FROM unnest(v_novas) n
                                         UNION
                                        SELECT o.codfil, o.sequen FROM unnest(v_antigas) o)
     ORDER BY ven.codfil, ven.sequen
       FOR NO KEY UPDATE OF ven) t;

  WITH linhas AS (
    SELECT n, 1 AS sinal FROM unnest(v_novas) n
    UNION ALL
    SELECT o, -1 FROM unnest(v_antigas) o),
  docs AS (
    SELECT (l.n).codfil, (l.n).sequen,
           sum(l.sinal) FILTER (WHERE (l.n).qtdmov > 0 AND (l.n).sitmov <> 'C') AS saidas,
           sum(l.sinal) FILTER (WHERE (l.n).qtdmov < 0 AND (l.n).sitmov <> 'C') AS entradas
      FROM linhas l GROUP BY 1, 2),
  dir AS (
    SELECT d.codfil, d.sequen, ven.flgest, ven.dathor,
           tipo_venda(a.saidas - COALESCE(d.saidas, 0), a.entradas - COALESCE(d.entradas, 0),
                      ven.ufloja, ven.codnat::integer) AS antes,
           tipo_venda(a.saidas, a.entradas, ven.ufloja, ven.codnat::integer) AS depois
      FROM docs d
      JOIN tt_ven ven ON ven.codfil = d.codfil AND ven.sequen = d.sequen
     CROSS JOIN LATERAL (SELECT count(*) FILTER (WHERE i.qtdmov > 0) AS saidas,
                                count(*) FILTER (WHERE i.qtdmov < 0) AS entradas
                           FROM tt_ive i
                          WHERE i.codfil = d.codfil AND i.sequen = d.sequen AND i.sitmov <> 'C') a),
  movs AS (
    SELECT movimento_venda(l.n, d.flgest, d.dathor, CASE WHEN l.sinal > 0 THEN d.depois ELSE d.antes END,
                           l.sinal) AS mov
      FROM linhas l JOIN dir d ON d.codfil = (l.n).codfil AND d.sequen = (l.n).sequen
    UNION ALL
    SELECT movimento_venda(i, d.flgest, d.dathor, CASE WHEN s.sinal > 0 THEN d.depois ELSE d.antes END, s.sinal)
      FROM dir d
      JOIN tt_ive i ON i.codfil = d.codfil AND i.sequen = d.sequen
     CROSS JOIN (VALUES (1), (-1)) s (sinal)
     WHERE (d.antes = '-') IS DISTINCT FROM (d.depois = '-')
       AND NOT EXISTS (SELECT 1 FROM unnest(v_novas) n
                        WHERE n.codfil = i.codfil AND n.sequen = i.sequen AND n.numite = i.numite)),
  -- each key the statement touched, whether its line was live before and is now
  vidas AS (
    SELECT (l.n).codfil, (l.n).sequen, (l.n).numite,
           COALESCE(bool_or((l.n).sitmov <> 'C') FILTER (WHERE l.sinal < 0), false) AS antes,
           COALESCE(bool_or((l.n).sitmov <> 'C') FILTER (WHERE l.sinal > 0), false) AS depois
      FROM linhas l GROUP BY 1, 2, 3),
  res AS (
    SELECT reserva_venda(l.n, d.flgest, v_corte, l.sinal) AS r
      FROM linhas l JOIN dir d ON d.codfil = (l.n).codfil AND d.sequen = (l.n).sequen
    UNION ALL
    SELECT reserva_dav(ior, orc.flgest, orc.ped_em, v.antes AND COALESCE(d.flgest <> 'C', false), v_corte, -1)
      FROM vidas v
      JOIN dir d ON d.codfil = v.codfil AND d.sequen = v.sequen
      JOIN tt_ior ior ON ior.filive = v.codfil AND ior.seqive = v.sequen AND ior.numive = v.numite
      JOIN tt_orc orc ON orc.codfil = ior.codfil AND orc.tipped = ior.tipped AND orc.numped = ior.numped
     WHERE v.antes <> v.depois
    UNION ALL
    SELECT reserva_dav(ior, orc.flgest, orc.ped_em, v.depois AND COALESCE(d.flgest <> 'C', false), v_corte, 1)
      FROM vidas v
      JOIN dir d ON d.codfil = v.codfil AND d.sequen = v.sequen
      JOIN tt_ior ior ON ior.filive = v.codfil AND ior.seqive = v.sequen AND ior.numive = v.numite
      JOIN tt_orc orc ON orc.codfil = ior.codfil AND orc.tipped = ior.tipped AND orc.numped = ior.numped
     WHERE v.antes <> v.depois)
  SELECT (SELECT array_agg(mov) FROM movs), (SELECT array_agg(r) FROM res) INTO v_movs, v_res;

  PERFORM aplica_vendas(v_movs, v_res);
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_ive_saldo_i ON tt_ive;
DROP TRIGGER IF EXISTS tg_ive_saldo_u ON tt_ive;
DROP TRIGGER IF EXISTS tg_ive_saldo_d ON tt_ive;
CREATE TRIGGER tg_ive_saldo_i AFTER INSERT ON tt_ive REFERENCING NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION venda_linhas_mudaram();
CREATE TRIGGER tg_ive_saldo_u AFTER UPDATE ON tt_ive REFERENCING OLD TABLE AS antigas NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION venda_linhas_mudaram();
CREATE TRIGGER tg_ive_saldo_d AFTER DELETE ON tt_ive REFERENCING OLD TABLE AS antigas
  FOR EACH STATEMENT EXECUTE FUNCTION venda_linhas_mudaram();

-- A sale cancelled or reopened, moved in time or given another nature: every line's movement
-- under the old header (and the direction it gave) taken away, under the new one added; its
-- lines' reservations, and those of the DAV items invoiced into them, likewise. The sale is held
-- by the update (a station changing its lines, or the DAV items invoiced into them, locks it
-- before reading it), so its lines are read as they stand.
CREATE OR REPLACE FUNCTION ven_estoque_mudou() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_movs movimento_estoque[];
  v_res reserva_mov[];
  v_corte timestamp;
BEGIN
  WITH a AS (
    SELECT count(*) FILTER (WHERE i.qtdmov > 0) AS saidas, count(*) FILTER (WHERE i.qtdmov < 0) AS entradas
      FROM tt_ive i
     WHERE i.codfil = NEW.codfil AND i.sequen = NEW.sequen AND i.sitmov <> 'C'),
  dir AS (
    SELECT tipo_venda(a.saidas, a.entradas, OLD.ufloja, OLD.codnat::integer) AS antes,
           tipo_venda(a.saidas, a.entradas, NEW.ufloja, NEW.codnat::integer) AS depois
      FROM a)
  SELECT array_agg(m.mov) INTO v_movs
    FROM dir
    JOIN tt_ive i ON i.codfil = NEW.codfil AND i.sequen = NEW.sequen
   CROSS JOIN LATERAL (VALUES (movimento_venda(i, OLD.flgest, OLD.dathor, dir.antes, -1)),
                              (movimento_venda(i, NEW.flgest, NEW.dathor, dir.depois, 1))) m (mov);

  IF OLD.flgest IS DISTINCT FROM NEW.flgest THEN
    v_corte := corte_reservas();
    SELECT array_agg(r.r) INTO v_res
      FROM (SELECT x.r
              FROM tt_ive i
             CROSS JOIN LATERAL (VALUES (reserva_venda(i, OLD.flgest, v_corte, -1)),
                                        (reserva_venda(i, NEW.flgest, v_corte, 1))) x (r)
             WHERE i.codfil = NEW.codfil AND i.sequen = NEW.sequen AND i.lanest = 'R'
            UNION ALL
            SELECT x.r
              FROM tt_ive i
              JOIN tt_ior ior ON ior.filive = i.codfil AND ior.seqive = i.sequen AND ior.numive = i.numite
              JOIN tt_orc orc ON orc.codfil = ior.codfil AND orc.tipped = ior.tipped AND orc.numped = ior.numped
             CROSS JOIN LATERAL (VALUES
                     (reserva_dav(ior, orc.flgest, orc.ped_em,
                                  COALESCE(i.sitmov <> 'C' AND OLD.flgest <> 'C', false), v_corte, -1)),
                     (reserva_dav(ior, orc.flgest, orc.ped_em,
                                  COALESCE(i.sitmov <> 'C' AND NEW.flgest <> 'C', false), v_corte, 1))) x (r)
             WHERE i.codfil = NEW.codfil AND i.sequen = NEW.sequen AND ior.flgest = 'R') r;
  END IF;

  PERFORM aplica_vendas(v_movs, v_res);
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_ven_saldo ON tt_ven;
CREATE TRIGGER tg_ven_saldo AFTER UPDATE OF flgest, dathor, codnat, ufloja ON tt_ven
  FOR EACH ROW
  WHEN (OLD.flgest IS DISTINCT FROM NEW.flgest OR OLD.dathor IS DISTINCT FROM NEW.dathor
        OR OLD.codnat IS DISTINCT FROM NEW.codnat OR OLD.ufloja IS DISTINCT FROM NEW.ufloja)
  EXECUTE FUNCTION ven_estoque_mudou();

-- Statement triggers of the DAV items: the reserving rows whose stock columns the statement
-- changed (an update that leaves them as they were reserves nothing new and locks nothing); their
-- DAVs, then the sales they were and are invoiced into, locked in key order first, in statements
-- of their own; then the old rows' reservations taken away, the new rows' added (under their
-- DAV's header and the sale line they were invoiced into, as they stand).
CREATE OR REPLACE FUNCTION dav_linhas_mudaram() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_novas tt_ior[] := '{}';
  v_antigas tt_ior[] := '{}';
  v_res reserva_mov[];
  v_corte timestamp := corte_reservas();
BEGIN
  IF TG_OP = 'INSERT' THEN
    SELECT COALESCE(array_agg(n), '{}') INTO v_novas FROM novas n WHERE n.flgest = 'R';
  ELSIF TG_OP = 'DELETE' THEN
    SELECT COALESCE(array_agg(o), '{}') INTO v_antigas FROM antigas o WHERE o.flgest = 'R';
  ELSE
    SELECT COALESCE(array_agg(n), '{}') INTO v_novas
      FROM novas n
     WHERE n.flgest = 'R'
       AND NOT EXISTS (SELECT 1 FROM antigas o
                        WHERE o.codfil = n.codfil AND o.tipped = n.tipped AND o.numped = n.numped
                          AND o.numite = n.numite
                          AND (o.filres, o.codmul, o.filmat, o.codmat, o.codcor, o.codtam, o.fillot, o.seqlot,
                               o.flgest, o.qtdite, o.filive, o.seqive, o.numive)
                              IS NOT DISTINCT FROM
                              (n.filres, n.codmul, n.filmat, n.codmat, n.codcor, n.codtam, n.fillot, n.seqlot,
                               n.flgest, n.qtdite, n.filive, n.seqive, n.numive));
    SELECT COALESCE(array_agg(o), '{}') INTO v_antigas
      FROM antigas o
     WHERE o.flgest = 'R'
       AND NOT EXISTS (SELECT 1 FROM novas n
                        WHERE o.codfil = n.codfil AND o.tipped = n.tipped AND o.numped = n.numped
                          AND o.numite = n.numite
                          AND (o.filres, o.codmul, o.filmat, o.codmat, o.codcor, o.codtam, o.fillot, o.seqlot,
                               o.flgest, o.qtdite, o.filive, o.seqive, o.numive)
                              IS NOT DISTINCT FROM
                              (n.filres, n.codmul, n.filmat, n.codmat, n.codcor, n.codtam, n.fillot, n.seqlot,
                               n.flgest, n.qtdite, n.filive, n.seqive, n.numive));
  END IF;
  IF cardinality(v_novas) = 0 AND cardinality(v_antigas) = 0 THEN
    RETURN NULL;
  END IF;

  PERFORM count(*) FROM (
    SELECT 1 FROM tt_orc orc
     WHERE (orc.codfil, orc.tipped, orc.numped) IN (SELECT n.codfil, n.tipped, n.numped FROM unnest(v_novas) n
                                                     UNION
                                                    SELECT o.codfil, o.tipped, o.numped FROM unnest(v_antigas) o)
     ORDER BY orc.codfil, orc.tipped, orc.numped
       FOR NO KEY UPDATE OF orc) t;
  PERFORM count(*) FROM (
    SELECT 1 FROM tt_ven ven
     WHERE (ven.codfil, ven.sequen) IN (SELECT n.filive, n.seqive FROM unnest(v_novas) n
                                         UNION
                                        SELECT o.filive, o.seqive FROM unnest(v_antigas) o)
     ORDER BY ven.codfil, ven.sequen
       FOR NO KEY UPDATE OF ven) t;

  SELECT array_agg(x.r) INTO v_res
    FROM (SELECT reserva_dav(n, orc.flgest, orc.ped_em, linha_viva(n.filive, n.seqive, n.numive), v_corte, 1) AS r
            FROM unnest(v_novas) n
            JOIN tt_orc orc ON orc.codfil = n.codfil AND orc.tipped = n.tipped AND orc.numped = n.numped
          UNION ALL
          SELECT reserva_dav(o, orc.flgest, orc.ped_em, linha_viva(o.filive, o.seqive, o.numive), v_corte, -1)
            FROM unnest(v_antigas) o
            JOIN tt_orc orc ON orc.codfil = o.codfil AND orc.tipped = o.tipped AND orc.numped = o.numped) x;
  PERFORM aplica_vendas(NULL, v_res);
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_ior_saldo_i ON tt_ior;
DROP TRIGGER IF EXISTS tg_ior_saldo_u ON tt_ior;
DROP TRIGGER IF EXISTS tg_ior_saldo_d ON tt_ior;
CREATE TRIGGER tg_ior_saldo_i AFTER INSERT ON tt_ior REFERENCING NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION dav_linhas_mudaram();
CREATE TRIGGER tg_ior_saldo_u AFTER UPDATE ON tt_ior REFERENCING OLD TABLE AS antigas NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION dav_linhas_mudaram();
CREATE TRIGGER tg_ior_saldo_d AFTER DELETE ON tt_ior REFERENCING OLD TABLE AS antigas
  FOR EACH STATEMENT EXECUTE FUNCTION dav_linhas_mudaram();

-- A DAV given up or taken back, or whose issue moment changes: its items' reservations under
-- the old header taken away, under the new one added. The DAV is held by the update; the sales
-- its items were invoiced into are locked in key order first, in a statement of their own, so
-- that whether those lines are live is read as a station changing them committed it, and so that
-- a transaction that goes on to change those sales waits here, before it holds any balance row.
CREATE OR REPLACE FUNCTION orc_estoque_mudou() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_res reserva_mov[];
  v_corte timestamp := corte_reservas();
BEGIN
  PERFORM count(*) FROM (
    SELECT 1 FROM tt_ven ven
     WHERE (ven.codfil, ven.sequen) IN (SELECT ior.filive, ior.seqive FROM tt_ior ior
                                         WHERE ior.codfil = NEW.codfil AND ior.tipped = NEW.tipped
                                           AND ior.numped = NEW.numped)
     ORDER BY ven.codfil, ven.sequen
       FOR NO KEY UPDATE OF ven) t;
  SELECT array_agg(x.r) INTO v_res
    FROM tt_ior ior
   CROSS JOIN LATERAL (SELECT linha_viva(ior.filive, ior.seqive, ior.numive) AS viva) v
   CROSS JOIN LATERAL (VALUES (reserva_dav(ior, OLD.flgest, OLD.ped_em, v.viva, v_corte, -1)),
                              (reserva_dav(ior, NEW.flgest, NEW.ped_em, v.viva, v_corte, 1))) x (r)
   WHERE ior.codfil = NEW.codfil AND ior.tipped = NEW.tipped AND ior.numped = NEW.numped AND ior.flgest = 'R';
  PERFORM aplica_vendas(NULL, v_res);
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_orc_saldo ON tt_orc;
CREATE TRIGGER tg_orc_saldo AFTER UPDATE OF flgest, ped_em ON tt_orc
  FOR EACH ROW
  WHEN (OLD.flgest IS DISTINCT FROM NEW.flgest OR OLD.ped_em IS DISTINCT FROM NEW.ped_em)
  EXECUTE FUNCTION orc_estoque_mudou();
