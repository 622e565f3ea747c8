-- A large store for the stock and price-formation benchmarks, generated into an empty database
-- built from db/:
--   psql -U postgres -d DB -v itens=1000000 -v movimentos=10000000 -f bench/gera_estoque.sql
-- itens grade items (10 per product: 5 colours x 2 sizes, one barcode each), three active
-- branches with the main stock and a show-room stock, movimentos stock movements spread at
-- random over the items, branches and the years 2024-2025 (nine in ten stock entries and
-- exits, one in ten purchase items, one purchase in fifty still in transit), purchase orders,
-- and what the stock routines keep from them: every balance row (tt_sal) and the daily
-- summaries (tr_mov); a thousand suppliers (partner codes 800001-801000), prices in two tables and the price-formation work
-- rows (tw_fpv) of the purchases and of the registration. The routines' triggers would
-- rebuild one item at a time; here the same
-- figures are computed in bulk with the triggers off (needs a superuser for that), and the
-- indexes of the big tables are dropped during the load and built again after it.
\set ON_ERROR_STOP on
\if :{?itens}
\else
  \set itens 1000000
\endif
\if :{?movimentos}
\else
  \set movimentos 10000000
\endif
\timing on

SET search_path = "LOJARA", public, oracle, pg_catalog;
SET session_replication_role = replica;
SET work_mem = '512MB';
SET maintenance_work_mem = '1GB';
SET max_parallel_maintenance_workers = 4;
SET synchronous_commit = off;

SELECT :itens / 10 AS produtos, :movimentos * 9 / 10 AS nlan,
       :movimentos - :movimentos * 9 / 10 AS nico,
       (:movimentos - :movimentos * 9 / 10 + 9) / 10 AS ncom,
       greatest(:itens / 50, 1) AS npedidos \gset

-- The indexes and keys of the tables loaded here that no foreign key needs are dropped and
-- built again at the end, exactly as db/ defines them.
CREATE TEMP TABLE gera_indices (ordem serial, refaz text);
DO $$
DECLARE
  r record;
BEGIN
  FOR r IN
    SELECT c.conrelid::regclass AS tab, c.conname, pg_get_constraintdef(c.oid) AS def
      FROM pg_constraint c
     WHERE c.conrelid IN ('tt_lan'::regclass, 'tr_mov'::regclass, 'tt_sal'::regclass,
                          'tt_ean'::regclass, 'tt_ico'::regclass, 'tt_ipe'::regclass)
       AND c.contype IN ('p', 'u')
       AND NOT EXISTS (SELECT 1 FROM pg_constraint f WHERE f.contype = 'f' AND f.conindid = c.conindid)
  LOOP
    INSERT INTO gera_indices (refaz) VALUES (format('ALTER TABLE %s ADD CONSTRAINT %I %s', r.tab, r.conname, r.def));
    EXECUTE format('ALTER TABLE %s DROP CONSTRAINT %I', r.tab, r.conname);
  END LOOP;
  FOR r IN
    SELECT i.indexrelid::regclass AS idx, pg_get_indexdef(i.indexrelid) AS def
      FROM pg_index i
     WHERE i.indrelid IN ('tt_lan'::regclass, 'tr_mov'::regclass, 'tt_sal'::regclass,
                          'tt_ean'::regclass, 'tt_ico'::regclass, 'tt_ipe'::regclass)
       AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = i.indexrelid)
  LOOP
    INSERT INTO gera_indices (refaz) VALUES (r.def);
    EXECUTE format('DROP INDEX %s', r.idx);
  END LOOP;
END $$;

-- Branches, sub-stocks, grade.
INSERT INTO td_fil (codfil, nomfil, filati) VALUES
  ('001', 'MATRIZ', 'T'), ('002', 'FILIAL CENTRO', 'T'), ('003', 'FILIAL SUL', 'T');
INSERT INTO td_mul (codtab, desmul, mulati) VALUES (1, 'MOSTRUARIO', 'T');
INSERT INTO td_div (codtab, nomdiv) VALUES (1, 'COR');
INSERT INTO tt_div (codite, coddiv, nomite, orddiv) SELECT c, 1, 'COR ' || c, c FROM generate_series(1, 5) c;
INSERT INTO td_sub (codtab, nomsub) VALUES (1, 'TAMANHO');
INSERT INTO tt_sub (codite, codsub, nomite, ordsub) VALUES (11, 1, 'P', 1), (12, 1, 'M', 2);
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (1, 'COR E TAMANHO', 1, 1);

-- Products and grade items. Item number n (0-based): product n/10, colour (n%10)/2+1, size
-- 11+n%2; product p: filmat 001 for the first 90000, 002 for the next...; codmat p%90000+1.
INSERT INTO tt_pro (filmat, codmat, desmat, refbas, codgra, depart, class1, unidad)
SELECT to_char(1 + p / 90000, 'FM000'), lpad((p % 90000 + 1)::text, 5), 'PRODUTO ' || p, 'B' || p, 1,
       p % 20, p % 200, 'UN'
  FROM generate_series(0, :produtos - 1) p;

INSERT INTO tt_gra (filmat, codmat, codcor, codtam, sequen, refpro, locali)
SELECT to_char(1 + (n / 10) / 90000, 'FM000'), lpad(((n / 10) % 90000 + 1)::text, 5),
       (n % 10) / 2 + 1, 11 + n % 2, n + 1, 'R' || n, 'L' || n % 1000
  FROM generate_series(0, :itens - 1) n;
SELECT setval('sq_gra', :itens);

INSERT INTO tt_ean (codfil, sequen, codean, filmat, codmat, codcor, codtam)
SELECT '001', n + 1, (7890000000000 + n)::text, to_char(1 + (n / 10) / 90000, 'FM000'),
       lpad(((n / 10) % 90000 + 1)::text, 5), (n % 10) / 2 + 1, 11 + n % 2
  FROM generate_series(0, :itens - 1) n;
SELECT setval('sq_ean', :itens);

-- The movements are drawn first into work tables keyed by numbers (branch 1..3, item n),
-- then written to the documents and summed from there.
CREATE TEMP TABLE gera_lan AS
SELECT g, 1 + g % 3 AS fil, CASE WHEN g % 10 = 0 THEN 1 ELSE 0 END AS mul, n,
       timestamp '2024-01-01' + (random() * 730 * 86400)::int * interval '1 second' AS datmov, q
  FROM (SELECT g, (random() * (:itens - 1))::int AS n,
               CASE WHEN random() < 0.55 THEN 1 + (random() * 9)::int ELSE -(1 + (random() * 4)::int) END AS q
          FROM generate_series(1, :nlan) g) s;
CREATE TEMP TABLE gera_com AS
SELECT k, 1 + k % 3 AS fil, timestamp '2024-01-01' + (random() * 730 * 86400)::int * interval '1 second' AS datope
  FROM generate_series(1, :ncom) k;
CREATE TEMP TABLE gera_ico AS
SELECT g, (g - 1) / 10 + 1 AS k, (g - 1) % 10 + 1 AS numite, (random() * (:itens - 1))::int AS n,
       1 + (random() * 19)::int AS q, CASE WHEN g % 50 = 0 THEN 'T' ELSE 'N' END AS sitmov
  FROM generate_series(1, :nico) g;
ANALYZE gera_com;

-- Stock entries and exits.
INSERT INTO tt_lan (codfil, sequen, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov,
                    tiplan, docume, sitmov, tipmov)
SELECT to_char(fil, 'FM000'), g, to_char(1 + (n / 10) / 90000, 'FM000'),
       lpad(((n / 10) % 90000 + 1)::text, 5), (n % 10) / 2 + 1, 11 + n % 2, mul, datmov,
       q, q * 10, CASE WHEN q > 0 THEN 1 ELSE 4 END, 'LAN ' || g, 'N', 'A'
  FROM gera_lan;
SELECT setval('sq_lan', :nlan);

-- Purchases: ten items an invoice.
INSERT INTO tt_com (codfil, sequen, codser, numnot, datope)
SELECT to_char(fil, 'FM000'), lpad(k::text, 10), '1', k::text, datope FROM gera_com;
INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, vlrmov,
                    vlr_cm, vlrcmg, cusrep, cusfre, sitmov)
SELECT to_char(1 + i.k % 3, 'FM000'), lpad(i.k::text, 10), i.numite,
       to_char(1 + (i.n / 10) / 90000, 'FM000'), lpad(((i.n / 10) % 90000 + 1)::text, 5),
       (i.n % 10) / 2 + 1, 11 + i.n % 2, 0, i.q, i.q * 10.5, i.q * 10.5, i.q * 9.8, 12.5, 0.4, i.sitmov
  FROM gera_ico i;

-- Open purchase orders: ten lines an order.
INSERT INTO tt_ped (codfil, numped, flgest, datped)
SELECT to_char(1 + k % 3, 'FM000'), lpad(k::text, 8), 'A', timestamp '2025-12-01' + k * interval '1 minute'
  FROM generate_series(1, :npedidos) k;
INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite, qtdcan, qtdent)
SELECT to_char(1 + k % 3, 'FM000'), lpad(k::text, 8), (g - 1) % 10 + 1,
       to_char(1 + (n / 10) / 90000, 'FM000'), lpad(((n / 10) % 90000 + 1)::text, 5),
       (n % 10) / 2 + 1, 11 + n % 2, 'A', 12, 0, 2
  FROM (SELECT g, (g - 1) / 10 + 1 AS k, (random() * (:itens - 1))::int AS n
          FROM generate_series(1, :npedidos * 10) g) s;

-- What the stock routines keep. Movements that move stock: the entries and the purchases
-- that arrived.
CREATE TEMP TABLE gera_mov AS
SELECT fil, mul, n, date_trunc('day', datmov) AS dia, q AS qtd, false AS compra
  FROM gera_lan
UNION ALL
SELECT c.fil, 0, i.n, date_trunc('day', c.datope), i.q, true
  FROM gera_ico i JOIN gera_com c ON c.k = i.k
 WHERE i.sitmov = 'N';
ANALYZE gera_mov;

-- The last purchase of each item, branch and day.
CREATE TEMP TABLE gera_ultcompra AS
SELECT DISTINCT ON (c.fil, i.n, date_trunc('day', c.datope))
       c.fil, i.n, date_trunc('day', c.datope) AS dia, i.k, i.numite, c.datope
  FROM gera_ico i JOIN gera_com c ON c.k = i.k
 WHERE i.sitmov = 'N'
 ORDER BY c.fil, i.n, date_trunc('day', c.datope), c.datope DESC, i.k DESC, i.numite DESC;
ANALYZE gera_ultcompra;

-- Daily summaries: salant is the closing balance of the previous day with movements; the
-- purchase pointers name the last purchase on or before the day.
INSERT INTO tr_mov (codfil, codmul, filmat, codmat, codcor, codtam, datmov, salant, qtdcom, vlrcom,
                    qtdout, vlrout, nummov, filico, seqico, numico, filfre, seqfre, numfre)
SELECT to_char(fil, 'FM000'), mul, to_char(1 + (n / 10) / 90000, 'FM000'),
       lpad(((n / 10) % 90000 + 1)::text, 5), (n % 10) / 2 + 1, 11 + n % 2, dia,
       salant, qtdcom, qtdcom * 10.5, qtdout, qtdout * 10, nummov,
       CASE WHEN kico IS NOT NULL THEN to_char(fil, 'FM000') END, lpad(kico::text, 10), numico,
       CASE WHEN kico IS NOT NULL THEN to_char(fil, 'FM000') END, lpad(kico::text, 10), numico
  FROM (SELECT fil, mul, n, dia, qtdcom, qtdout, nummov,
               COALESCE(sum(qtdcom + qtdout) OVER anteriores, 0) AS salant,
               first_value(k) OVER ultima AS kico, first_value(numite) OVER ultima AS numico
          FROM (SELECT d.*, u.k, u.numite,
                       count(u.k) OVER (PARTITION BY d.fil, d.mul, d.n ORDER BY d.dia) AS grupo
                  FROM (SELECT fil, mul, n, dia,
                               COALESCE(sum(qtd) FILTER (WHERE compra), 0) AS qtdcom,
                               COALESCE(sum(qtd) FILTER (WHERE NOT compra), 0) AS qtdout,
                               count(*)::integer AS nummov
                          FROM gera_mov
                         GROUP BY fil, mul, n, dia) d
                  LEFT JOIN gera_ultcompra u ON u.fil = d.fil AND u.n = d.n AND u.dia = d.dia) j
        WINDOW anteriores AS (PARTITION BY fil, mul, n ORDER BY dia ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING),
               ultima AS (PARTITION BY fil, mul, n, grupo ORDER BY dia)) t;

-- Every balance row: each item in each branch and sub-stock, with the sum of its movements
-- and the costs of its last purchase in the branch.
INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, sequen, qtdest, precmp, repcmp, frecmp)
SELECT to_char(f.fil, 'FM000'), to_char(1 + (g.n / 10) / 90000, 'FM000'), lpad(((g.n / 10) % 90000 + 1)::text, 5),
       (g.n % 10) / 2 + 1, 11 + g.n % 2, mu.mul,
       row_number() OVER (), COALESCE(m.qtd, 0),
       CASE WHEN u.k IS NOT NULL THEN 10.5 END, CASE WHEN u.k IS NOT NULL THEN 12.5 END,
       CASE WHEN u.k IS NOT NULL THEN 0.4 END
  FROM generate_series(0, :itens - 1) g(n)
 CROSS JOIN generate_series(1, 3) f(fil)
 CROSS JOIN (VALUES (0), (1)) mu(mul)
  LEFT JOIN (SELECT fil, mul, n, sum(qtd) AS qtd FROM gera_mov GROUP BY fil, mul, n) m
         ON m.fil = f.fil AND m.mul = mu.mul AND m.n = g.n
  LEFT JOIN (SELECT DISTINCT fil, n, 1 AS k FROM gera_ultcompra) u ON u.fil = f.fil AND u.n = g.n;
SELECT setval('sq_sal', (SELECT max(sequen) FROM tt_sal));

DROP TABLE gera_mov, gera_ultcompra, gera_lan, gera_ico, gera_com;

-- Price formation: a thousand suppliers (each purchase from one of them), two price tables with
-- a price for every item, and the work rows of the price formation: one per purchase item
-- (figures formed from the purchase) and one per grade item for the formation from the
-- registration. The indexes of the two big tables are dropped and built again as above.
DO $$
DECLARE
  r record;
BEGIN
  FOR r IN
    SELECT i.indexrelid::regclass AS idx, pg_get_indexdef(i.indexrelid) AS def
      FROM pg_index i
     WHERE i.indrelid IN ('tt_pre'::regclass, 'tw_fpv'::regclass)
       AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = i.indexrelid)
  LOOP
    INSERT INTO gera_indices (refaz) VALUES (r.def);
    EXECUTE format('DROP INDEX %s', r.idx);
  END LOOP;
END $$;
-- The suppliers take the partner codes 800001-801000: the delivery generator (gera_entregas.sql),
-- run on the same database, keeps its customers, drivers and carriers out of that range.
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom)
SELECT '001', (800000 + f)::text, 'FORNECEDOR ' || f, 'F' || f FROM generate_series(1, 1000) f;
UPDATE tt_com SET filfor = '001', codfor = (800000 + btrim(sequen)::bigint % 1000 + 1)::text;
INSERT INTO tt_tpr (codfil, codpre, despre, varejo) VALUES ('001', 1, 'VAREJO', 1), ('001', 2, 'ATACADO', 0);
INSERT INTO tt_pre (filpre, sequen, codpre, filmat, codmat, codcor, codtam, precov, codmoe, flgest, perluc, markup)
SELECT '001', n * 2 + t, t, to_char(1 + (n / 10) / 90000, 'FM000'), lpad(((n / 10) % 90000 + 1)::text, 5),
       (n % 10) / 2 + 1, 11 + n % 2, 39.90 - 5 * (t - 1), 'R', 'T', 30 - 10 * (t - 1), 45 - 10 * (t - 1)
  FROM generate_series(0, :itens - 1) n CROSS JOIN generate_series(1, 2) t;
SELECT setval('sq_pre', :itens * 2 + 2);
INSERT INTO tw_fpv (codfil, sequen, codser, numnot, numite, docume, datope, datcmp, atu_em, filmat, codmat, codcor,
                    codtam, filfor, codfor, uf_for, qtdmov, vlrmov, vlruni, cusaqs, venpis, vencof, persoc, perive,
                    percom, perope, peropefix, perire, perluc, precal, vlrmrk, markup, acasug, atucus)
SELECT ico.codfil, ico.sequen, com.codser, com.numnot, ico.numite, 'NF ' || btrim(com.codser) || '/' || btrim(com.numnot),
       com.datope, com.datope, com.datope, ico.filmat, ico.codmat, ico.codcor, ico.codtam, com.filfor, com.codfor, 'SP',
       ico.qtdmov, ico.vlrmov, round(ico.vlrmov / ico.qtdmov, 4), round(ico.vlrmov / ico.qtdmov * 0.82, 4),
       1.65, 7.6, 2.88, 18, 3, 5, 2, 1.2, 30, round(ico.vlrmov / ico.qtdmov * 0.82 / 0.2867, 4),
       round(ico.vlrmov / ico.qtdmov * 0.82, 4), 45, 'F', 'T'
  FROM tt_ico ico JOIN tt_com com ON com.codfil = ico.codfil AND com.sequen = ico.sequen;
INSERT INTO tw_fpv (codfil, docume, filmat, codmat, codcor, codtam, filfor, codfor, uf_for, qtdmov, vlrmov, vlruni,
                    cusaqs, venpis, vencof, persoc, perive, percom, perope, peropefix, perire, perluc, precal, vlrmrk,
                    markup, acasug, atucus)
SELECT '001', 'CADASTRO', to_char(1 + (n / 10) / 90000, 'FM000'), lpad(((n / 10) % 90000 + 1)::text, 5),
       (n % 10) / 2 + 1, 11 + n % 2, '001', (800000 + n % 1000 + 1)::text, 'SP', 1, 12.50, 12.50, 10.25,
       1.65, 7.6, 2.88, 18, 3, 5, 2, 1.2, 30, 35.7517, 10.25, 45, 'F', 'T'
  FROM generate_series(0, :itens - 1) n;

-- The indexes back.
DO $$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT refaz FROM gera_indices ORDER BY ordem LOOP
    EXECUTE r.refaz;
  END LOOP;
END $$;

-- Purchasing: suppliers, their items, orders in every state, receipts, payments (a file of its own).
\ir gera_compras.sql

RESET session_replication_role;
ANALYZE;
