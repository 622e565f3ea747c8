-- What the purchase suggestion reads, added to the store of bench/gera_estoque.sql so that
-- every join of its base level finds its rows and every routine works on the store's data:
-- branch 001 is every branch's depot and the installation's, the main sub-stock takes part in
-- suggestions, products have a purchase unit, a service level and a tax row in the branches'
-- state, grade items their ABC/XYZ classes and conversion factors, each a supplier (product p:
-- partner 800001 + p % 1000) with its delivery time, the stock exits of the daily summaries
-- are sales, with their sale lines, a customer order waits on every hundredth item and the
-- items of supplier 800001 have a closed month of statistics. Runs once: a store that already
-- has suppliers per item (statistics in tr_sug) is left as it is.
\set ON_ERROR_STOP on
SET search_path = "LOJARA", public, oracle, pg_catalog;
SET session_replication_role = replica;
SET work_mem = '512MB';
SET maintenance_work_mem = '1GB';
SET synchronous_commit = off;

SELECT EXISTS (SELECT 1 FROM tr_sug) AS gerado \gset
\if :gerado
  \q
\endif

UPDATE td_fil SET ufloja = 'SP', regesp = 0, coddep = '001';
UPDATE tt_idf SET coddep = '001';
UPDATE td_mul SET sugest = 'T' WHERE codtab = 0;
INSERT INTO td_med (codtab, unimed, desmed) VALUES ('UN', 'UN', 'UNIDADE') ON CONFLICT DO NOTHING;
INSERT INTO td_dep (codtab, desdep) SELECT d, 'DEPARTAMENTO ' || d FROM generate_series(0, 19) d
  ON CONFLICT DO NOTHING;
INSERT INTO td_cl1 (codtab, class1) SELECT c, 'CLASSE ' || c FROM generate_series(0, 199) c
  ON CONFLICT DO NOTHING;
INSERT INTO td_icm (codtab, resicm) VALUES (1, '18,00') ON CONFLICT DO NOTHING;
INSERT INTO td_niv (codtab, desniv, fatniv) VALUES (1, 'NIVEL 95', 1.65) ON CONFLICT DO NOTHING;

UPDATE tt_pro SET unifor = 'UN', codniv = 1;
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm)
SELECT filmat, codmat, 'SP', 0, 1 FROM tt_pro ON CONFLICT DO NOTHING;
UPDATE tt_gra SET graabc = chr(65 + sequen % 3), graxyz = chr(88 + (sequen / 3) % 3),
                  valcon = CASE WHEN sequen % 2 = 0 THEN 12 END, forlin = 'F';
-- (the purchasing generator's supplier rows, where one is the same, take the delivery time too)
INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, ordped, medent, dp_ent)
SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam, '001',
       lpad((800001 + (((btrim(gra.filmat)::integer - 1) * 90000 + btrim(gra.codmat)::integer - 1) % 1000))::text, 6),
       'F', 1 + gra.sequen % 5, 10, 2
  FROM tt_gra gra
ON CONFLICT (filmat, codmat, codcor, codtam, filfor, codfor)
DO UPDATE SET ordped = excluded.ordped, medent = excluded.medent, dp_ent = excluded.dp_ent;

-- the stock exits are sales: the same balance, now counted by TOTALVENDA and the order point
UPDATE tr_mov SET qtdven = -qtdout, vlrven = -vlrout, qtdout = 0, vlrout = 0 WHERE qtdout < 0;

-- and their sale lines (tt_ive, what NumeroVendas and the sold-since filters count): one line
-- per item, branch, sub-stock and day of the daily summaries' sales, four lines to a sale of
-- the branch and day (sales numbered from 800000001, apart from the other generators').
CREATE TEMP TABLE gera_vendas AS
SELECT codfil, codmul, filmat, codmat, codcor, codtam, datmov, qtdven, vlrven,
       row_number() OVER (PARTITION BY codfil, datmov ORDER BY filmat, codmat, codcor, codtam, codmul) - 1 AS r
  FROM tr_mov WHERE qtdven > 0;
CREATE TEMP TABLE gera_vendas_num AS
SELECT v.*, dense_rank() OVER (ORDER BY codfil, datmov, r / 4) AS s FROM gera_vendas v;
DROP TABLE gera_vendas;
INSERT INTO tt_ven (codfil, sequen, dathor, datsai, flgest, filusu, codusu, vlrnot, vlrliq)
SELECT codfil, lpad((800000000 + s)::text, 10), max(datmov) + interval '10 hours' + (s % 480) * interval '1 minute',
       max(datmov) + interval '10 hours', 'Q', '001', '     1', sum(vlrven), sum(vlrven)
  FROM gera_vendas_num GROUP BY codfil, s;
INSERT INTO tt_ive (codfil, sequen, numite, ven_dathor, filmat, codmat, codcor, codtam, codmul, sitmov, tippro,
                    qtdmov, vlrmov)
SELECT codfil, lpad((800000000 + s)::text, 10), 1 + r % 4, datmov + interval '10 hours' + (s % 480) * interval '1 minute',
       filmat, codmat, codcor, codtam, codmul, 'N', '0', qtdven, vlrven
  FROM gera_vendas_num;
DROP TABLE gera_vendas_num;

INSERT INTO tt_ivexipe (codfil, filmat, codmat, codcor, codtam, qtdenc, flgest)
SELECT '002', gra.filmat, gra.codmat, gra.codcor, gra.codtam, 1 + gra.sequen % 3, 'A'
  FROM tt_gra gra WHERE gra.sequen % 100 = 0;
INSERT INTO tr_sug (codfil, filmat, codmat, codcor, codtam, ano_mes, flgest, trasig)
SELECT '001', pxf.filmat, pxf.codmat, pxf.codcor, pxf.codtam, '2025/12', 'F', 1.5
  FROM tt_pxf pxf WHERE pxf.codfor = '800001';

ANALYZE td_fil;
ANALYZE tt_pro;
ANALYZE tt_gra;
ANALYZE tt_pxf;
ANALYZE tt_iuf;
ANALYZE tr_mov;
ANALYZE tt_ivexipe;
ANALYZE tr_sug;
ANALYZE tt_ven;
ANALYZE tt_ive;
