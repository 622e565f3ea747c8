-- Purchase items move their balances by the change, as the stock entries and the sale documents
-- do (435_estoque_lancamentos.sql, 465_estoque_vendas_deltas.sql): a statement on the purchase
-- items, or an invoice whose moment changes, gives the lines it takes away and those it leaves,
-- and aplica_compras adds their movements to the daily summaries' purchase columns
-- (qtdcom/vlrcom), moves the days' purchase pointers and the balance rows' costs, whatever the
-- item's past. The result is what recalcula_saldo gives (ATUALIZAMOV, "&Recalcula" and
-- recalcula_saldos_de stay for repairs). Rows are locked in the stock routines' one order
-- (465_estoque_vendas_deltas.sql, beside aplica_movimentos): the invoices, then their lines, then
-- the balance rows. A statement on the lines holds the lines it changes before any trigger runs:
-- an invoice whose moment changes locks every line of it, in key order, before it reads them, so
-- a change of lines already there is ordered by those lines and never waits for the invoice;
-- only lines new to an invoice (inserted, or moved into it), which its change cannot see, wait for
-- the invoice.
--
-- A purchase line counts in the stock (qtdcom) when it is neither cancelled ('C') nor in transit
-- ('T') and its invoice has a moment (data_compra); it is a day's last purchase (the pointers
-- filico/seqico/numico, and filfre/seqfre/numfre for those with a freight cost) only when
-- entered ('N'), as ultima_compra gives it: in the branch, of the same grade item, in any
-- sub-stock, the latest by (moment, sequen, numite) counting on or before the day's end.

-- One purchase line as far as stock goes, at a given moment of its invoice (quando): +1 a line the
-- change left, -1 one it took away.
DO $$
BEGIN
  IF to_regtype('compra_linha') IS NULL THEN
    CREATE TYPE compra_linha AS (codfil char(3), sequen char(10), numite integer, filmat char(3),
                                 codmat char(5), codcor integer, codtam integer, codmul integer,
                                 quando timestamp, qtdmov numeric, vlrmov numeric, cusrep numeric,
                                 cusfre numeric, sitmov char(1), fillot char(3), seqlot varchar(10),
                                 sinal integer);
  END IF;
END $$;


-- A purchase line as compra_linha, its invoice's moment being p_quando.
CREATE OR REPLACE FUNCTION linha_compra(i tt_ico, p_quando timestamp, p_sinal integer)
RETURNS compra_linha
LANGUAGE sql IMMUTABLE AS $$
  SELECT ROW(i.codfil, i.sequen, i.numite, i.filmat, i.codmat, i.codcor, i.codtam, i.codmul, p_quando,
             i.qtdmov, i.vlrmov, i.cusrep, i.cusfre, i.sitmov, i.fillot, i.seqlot, p_sinal)::compra_linha
$$;

-- Sets the purchase pointers (p_frete false: filico/seqico/numico; true: filfre/seqfre/numfre) of
-- the daily summaries a set of purchase lines that started or stopped being a day's last purchase
-- candidate (p_linhas: entered, with a moment, with a freight cost for p_frete) may have moved.
-- For such a line L, the days from L's day up to the day before the first candidate later than L
-- (by moment, sequen, numite) all point at the same purchase: the latest candidate not later than L
-- (L itself when it is there). Those days are all it can have moved; every other day keeps its
-- pointer. Each line costs two look-ups of the item's purchases and the days it moved.
CREATE OR REPLACE FUNCTION move_ponteiros_compra(p_linhas compra_linha[], p_frete boolean) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
BEGIN
  WITH e AS (
    SELECT DISTINCT l.codfil, l.filmat, l.codmat, l.codcor, l.codtam, l.quando, l.sequen, l.numite
      FROM unnest(p_linhas) l),
  r AS (
    SELECT e.codfil, e.filmat, e.codmat, e.codcor, e.codtam, date_trunc('day', e.quando) AS de,
           date_trunc('day', n.quando) AS ate, v.codfil AS fil, v.sequen AS seq, v.numite AS num
      FROM e
      LEFT JOIN LATERAL (
             SELECT i.codfil, i.sequen, i.numite
               FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
              WHERE i.codfil = e.codfil AND i.filmat = e.filmat AND i.codmat = e.codmat
                AND i.codcor = e.codcor AND i.codtam = e.codtam AND i.sitmov = 'N'
                AND (NOT p_frete OR i.cusfre IS NOT NULL)
                AND (data_compra(c.datope, c.datcmp), i.sequen, i.numite) <= (e.quando, e.sequen, e.numite)
              ORDER BY data_compra(c.datope, c.datcmp) DESC, i.sequen DESC, i.numite DESC
              LIMIT 1) v ON true
      LEFT JOIN LATERAL (
             SELECT data_compra(c.datope, c.datcmp) AS quando
               FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
              WHERE i.codfil = e.codfil AND i.filmat = e.filmat AND i.codmat = e.codmat
                AND i.codcor = e.codcor AND i.codtam = e.codtam AND i.sitmov = 'N'
                AND (NOT p_frete OR i.cusfre IS NOT NULL)
                AND (data_compra(c.datope, c.datcmp), i.sequen, i.numite) > (e.quando, e.sequen, e.numite)
              ORDER BY data_compra(c.datope, c.datcmp), i.sequen, i.numite
              LIMIT 1) n ON true)
  UPDATE tr_mov t
     SET filico = CASE WHEN p_frete THEN t.filico ELSE y.fil END,
         seqico = CASE WHEN p_frete THEN t.seqico ELSE y.seq END,
         numico = CASE WHEN p_frete THEN t.numico ELSE y.num END,
         filfre = CASE WHEN p_frete THEN y.fil ELSE t.filfre END,
         seqfre = CASE WHEN p_frete THEN y.seq ELSE t.seqfre END,
         numfre = CASE WHEN p_frete THEN y.num ELSE t.numfre END
    FROM (SELECT DISTINCT ON (m.ctid) m.ctid AS linha, r.fil, r.seq, r.num
            FROM r
            JOIN tr_mov m ON m.filmat = r.filmat AND m.codmat = r.codmat AND m.codcor = r.codcor
                         AND m.codtam = r.codtam AND m.codfil = r.codfil
                         AND m.datmov >= r.de AND (r.ate IS NULL OR m.datmov < r.ate)
           ORDER BY m.ctid) y
   WHERE t.ctid = y.linha
     AND (CASE WHEN p_frete THEN (t.filfre, t.seqfre, t.numfre) ELSE (t.filico, t.seqico, t.numico) END)
         IS DISTINCT FROM (y.fil, y.seq, y.num);
END $$;

-- What a change of purchase lines does to the stock: the lines it leaves (+1) and takes away (-1),
-- each at its invoice's moment (two equal ones cancelling out).
-- * The balance rows their movements land in (item_saldo) and every balance row of their grade
--   items in their branches (any sub-stock: the pointers and costs of those follow the branch's
--   purchases) are locked in key order (trava_chaves_saldo), the missing ones of the movements
--   created and built whole;
-- * the movements of the lines that count move the others (aplica_movimentos_saldos, qtdcom/vlrcom),
--   then the batch balances (aplica_lotes);
-- * the lines that started or stopped being a last purchase candidate move the pointers of the
--   days between them and the next candidate (move_ponteiros_compra), the freight ones likewise;
-- * every balance row of their grade items in their branches takes the costs of the last purchase
--   (as grava_saldo leaves them: left as they are when there is none).
CREATE OR REPLACE FUNCTION aplica_compras(p_linhas compra_linha[]) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  v_linhas compra_linha[];
  v_movs movimento_estoque[];
  v_novas saldo_delta[];
  v_ico compra_linha[];
  v_fre compra_linha[];
BEGIN
  -- a line taken away and left again as it was changes nothing
  SELECT array_agg(ROW(l.codfil, l.sequen, l.numite, l.filmat, l.codmat, l.codcor, l.codtam, l.codmul,
                       l.quando, l.qtdmov, l.vlrmov, l.cusrep, l.cusfre, l.sitmov, l.fillot, l.seqlot,
                       sign(l.n)::integer)::compra_linha)
    INTO v_linhas
    FROM (SELECT m.codfil, m.sequen, m.numite, m.filmat, m.codmat, m.codcor, m.codtam, m.codmul, m.quando,
                 m.qtdmov, m.vlrmov, m.cusrep, m.cusfre, m.sitmov, m.fillot, m.seqlot, sum(m.sinal) AS n
            FROM unnest(p_linhas) m
           GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) l
   CROSS JOIN generate_series(1, abs(l.n)) g
   WHERE l.n <> 0;
  IF v_linhas IS NULL THEN
    RETURN;
  END IF;

  -- the movements, those that come and go alike cancelling out
  SELECT array_agg(ROW(m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.quando, m.qtdmov,
                       m.vlrmov, m.conta, m.fillot, m.seqlot, sign(m.n)::integer, 'C')::movimento_estoque)
    INTO v_movs
    FROM (SELECT l.codfil, l.codmul, l.filmat, l.codmat, l.codcor, l.codtam, l.quando, l.qtdmov, l.vlrmov,
                 COALESCE(l.sitmov NOT IN ('C', 'T'), false) AND l.quando IS NOT NULL AS conta,
                 l.fillot, l.seqlot, sum(l.sinal) AS n
            FROM unnest(v_linhas) l
           GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12) m
   CROSS JOIN generate_series(1, abs(m.n)) g
   WHERE m.n <> 0;

  -- the balance rows of the movements and every one there of their grade items in their branches,
  -- locked in key order, the missing ones of the movements created and built whole; the others
  -- moved by the movements that count
  v_novas := constroi_saldos(trava_chaves_saldo(
               COALESCE(chaves_saldo(v_movs, NULL), '{}')
               || ARRAY(SELECT ROW(sal.codfil, sal.codmul, sal.filmat, sal.codmat, sal.codcor, sal.codtam, NULL, NULL,
                                   NULL, NULL, NULL)::saldo_delta
                          FROM tt_sal sal
                          JOIN (SELECT DISTINCT l.codfil, l.filmat, l.codmat, l.codcor, l.codtam
                                  FROM unnest(v_linhas) l) k
                            ON sal.codfil = k.codfil AND sal.filmat = k.filmat AND sal.codmat = k.codmat
                           AND sal.codcor = k.codcor AND sal.codtam = k.codtam),
               true));
  IF v_movs IS NOT NULL THEN
    PERFORM aplica_movimentos_saldos(v_movs, v_novas);
    PERFORM aplica_lotes(v_movs, NULL);
  END IF;

  -- the last purchase candidates that came or went
  SELECT array_agg(c.l) FILTER (WHERE c.ico <> 0), array_agg(c.l) FILTER (WHERE c.fre <> 0)
    INTO v_ico, v_fre
    FROM (SELECT (array_agg(l))[1] AS l, sum(l.sinal) AS ico,
                 sum(l.sinal) FILTER (WHERE l.cusfre IS NOT NULL) AS fre
            FROM unnest(v_linhas) l
           WHERE l.sitmov = 'N' AND l.quando IS NOT NULL
           GROUP BY l.codfil, l.filmat, l.codmat, l.codcor, l.codtam, l.quando, l.sequen, l.numite,
                    l.cusfre IS NOT NULL) c;
  IF v_ico IS NOT NULL THEN
    PERFORM move_ponteiros_compra(v_ico, false);
  END IF;
  IF v_fre IS NOT NULL THEN
    PERFORM move_ponteiros_compra(v_fre, true);
  END IF;

  -- the costs of the last purchase
  UPDATE tt_sal sal
     SET precmp = round(u.precmp, 4), repcmp = u.cusrep, frecmp = u.cusfre
    FROM (SELECT DISTINCT l.codfil, l.filmat, l.codmat, l.codcor, l.codtam FROM unnest(v_linhas) l) k
   CROSS JOIN LATERAL (
          SELECT i.vlrmov / NULLIF(i.qtdmov, 0) AS precmp, i.cusrep, i.cusfre
            FROM tt_ico i JOIN tt_com c ON c.codfil = i.codfil AND c.sequen = i.sequen
           WHERE i.codfil = k.codfil AND i.filmat = k.filmat AND i.codmat = k.codmat
             AND i.codcor = k.codcor AND i.codtam = k.codtam AND i.sitmov = 'N'
             AND data_compra(c.datope, c.datcmp) IS NOT NULL
           ORDER BY data_compra(c.datope, c.datcmp) DESC, i.sequen DESC, i.numite DESC
           LIMIT 1) u
   WHERE sal.codfil = k.codfil AND sal.filmat = k.filmat AND sal.codmat = k.codmat
     AND sal.codcor = k.codcor AND sal.codtam = k.codtam
     AND NOT (u.precmp IS NULL AND u.cusrep IS NULL AND u.cusfre IS NULL)
     AND (sal.precmp, sal.repcmp, sal.frecmp) IS DISTINCT FROM (round(u.precmp, 4), u.cusrep, u.cusfre);
END $$;

-- Statement triggers of the purchase items: the rows whose stock columns the statement changed
-- (an update that leaves them as they were, such as the copy of the invoice's date the label
-- searches read, moves nothing and locks nothing); the invoices of new rows that hold none of the
-- statement's old rows (lines inserted, or moved into another invoice) locked in key order first,
-- in a statement of their own, so that their moment is read as a station changing it committed it;
-- then the old rows taken away and the new rows added, each at its invoice's moment. The other
-- invoices are not locked: the statement holds lines of theirs, and a station moving one of them
-- in time locks all its lines before it reads them (compra_momento_mudou), so it waits for this
-- statement and reads its lines after it, or this statement waits for it and reads its new moment.
CREATE OR REPLACE FUNCTION compra_linhas_mudaram() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_novas tt_ico[] := '{}';
  v_antigas tt_ico[] := '{}';
  v_linhas compra_linha[];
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
                          AND (o.filmat, o.codmat, o.codcor, o.codtam, o.codmul, o.qtdmov, o.vlrmov, o.cusrep,
                               o.cusfre, o.sitmov, o.fillot, o.seqlot)
                              IS NOT DISTINCT FROM
                              (n.filmat, n.codmat, n.codcor, n.codtam, n.codmul, n.qtdmov, n.vlrmov, n.cusrep,
                               n.cusfre, n.sitmov, n.fillot, n.seqlot));
    SELECT COALESCE(array_agg(o), '{}') INTO v_antigas
      FROM antigas o
     WHERE NOT EXISTS (SELECT 1 FROM novas n
                        WHERE o.codfil = n.codfil AND o.sequen = n.sequen AND o.numite = n.numite
                          AND (o.filmat, o.codmat, o.codcor, o.codtam, o.codmul, o.qtdmov, o.vlrmov, o.cusrep,
                               o.cusfre, o.sitmov, o.fillot, o.seqlot)
                              IS NOT DISTINCT FROM
                              (n.filmat, n.codmat, n.codcor, n.codtam, n.codmul, n.qtdmov, n.vlrmov, n.cusrep,
                               n.cusfre, n.sitmov, n.fillot, n.seqlot));
  END IF;
  IF cardinality(v_novas) = 0 AND cardinality(v_antigas) = 0 THEN
    RETURN NULL;
  END IF;

  IF TG_OP = 'INSERT' THEN
    PERFORM count(*) FROM (
      SELECT 1 FROM tt_com com
       WHERE (com.codfil, com.sequen) IN (SELECT n.codfil, n.sequen FROM unnest(v_novas) n)
       ORDER BY com.codfil, com.sequen
         FOR NO KEY UPDATE OF com) t;
  ELSIF TG_OP = 'UPDATE' THEN
    PERFORM count(*) FROM (
      SELECT 1 FROM tt_com com
       WHERE (com.codfil, com.sequen) IN (SELECT n.codfil, n.sequen FROM unnest(v_novas) n
                                           EXCEPT
                                          SELECT o.codfil, o.sequen FROM antigas o)
       ORDER BY com.codfil, com.sequen
         FOR NO KEY UPDATE OF com) t;
  END IF;

  SELECT array_agg(linha_compra(l.i, data_compra(c.datope, c.datcmp), l.sinal))
    INTO v_linhas
    FROM (SELECT n AS i, 1 AS sinal FROM unnest(v_novas) n
          UNION ALL
          SELECT o, -1 FROM unnest(v_antigas) o) l
    LEFT JOIN tt_com c ON c.codfil = (l.i).codfil AND c.sequen = (l.i).sequen;
  IF v_linhas IS NOT NULL THEN
    PERFORM aplica_compras(v_linhas);
  END IF;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_ico_saldo_i ON tt_ico;
DROP TRIGGER IF EXISTS tg_ico_saldo_u ON tt_ico;
DROP TRIGGER IF EXISTS tg_ico_saldo_d ON tt_ico;
CREATE TRIGGER tg_ico_saldo_i AFTER INSERT ON tt_ico REFERENCING NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION compra_linhas_mudaram();
CREATE TRIGGER tg_ico_saldo_u AFTER UPDATE ON tt_ico REFERENCING OLD TABLE AS antigas NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION compra_linhas_mudaram();
CREATE TRIGGER tg_ico_saldo_d AFTER DELETE ON tt_ico REFERENCING OLD TABLE AS antigas
  FOR EACH STATEMENT EXECUTE FUNCTION compra_linhas_mudaram();

-- An invoice whose moment changes (entry date, or purchase date while there is no entry date):
-- its lines taken away at the old moment and added at the new one. The invoice is held by the
-- update (a station adding lines to it locks it before reading its moment); every line of it is
-- locked in key order before they are read (com_linhas_travadas), so a station changing one of
-- them is waited for and its change read as it committed it.
CREATE OR REPLACE FUNCTION compra_momento_mudou() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_linhas compra_linha[];
BEGIN
  PERFORM com_linhas_travadas(NEW.codfil, NEW.sequen);
  SELECT array_agg(x.l) INTO v_linhas
    FROM tt_ico i
   CROSS JOIN LATERAL (VALUES (linha_compra(i, data_compra(OLD.datope, OLD.datcmp), -1)),
                              (linha_compra(i, data_compra(NEW.datope, NEW.datcmp), 1))) x (l)
   WHERE i.codfil = NEW.codfil AND i.sequen = NEW.sequen;
  IF v_linhas IS NOT NULL THEN
    PERFORM aplica_compras(v_linhas);
  END IF;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_com_saldo ON tt_com;
CREATE TRIGGER tg_com_saldo AFTER UPDATE OF datope, datcmp ON tt_com
  FOR EACH ROW WHEN (data_compra(OLD.datope, OLD.datcmp) IS DISTINCT FROM data_compra(NEW.datope, NEW.datcmp))
  EXECUTE FUNCTION compra_momento_mudou();
