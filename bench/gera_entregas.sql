-- A year of a busy delivery store for the delivery benchmarks (load distribution, load-content
-- printing, DAV history), generated into a database that already holds the store of
-- bench/gera_estoque.sql (its three branches, products, grade items and balances):
--   psql -U postgres -d DB -v dias=365 -v davs=300 -v notas=150 -v cargas=20 -v clientes=20000 \
--        -f bench/gera_entregas.sql
-- The year ends on 2025-12-31, the store's "today"; day d (0 = the first) is 2025-12-31 minus
-- dias - 1 - d days. Six branches of DAVs in ten are of 001, two of 002, two of 003.
--   reference rows  regions 1-10, sellers (tt_usu 100-119), payment plans 1-3, clientes
--                   customers ('001', 1..clientes) with one delivery address each (region
--                   1 + customer % 10), the consumer partner 999999, 30 drivers (950001-950030,
--                   role 'O'), 5 carriers (960001-960005, role 'T') with 8 vehicles each
--   DAVs            davs a day, 'O', numbered 1, 2, ... over the year (zero-padded to 8) in
--                   their branch; 1 to 5 items of random grade items; delivery types: four in
--                   ten '1', a quarter '2', one in ten '7' (these marked for the distribution,
--                   flgivo 'P'), the rest '0', '5', '6'. DAVs of the last two days are open
--                   ('A'); older ones are invoiced ('E', one in 33 given up, 'C') into a sale
--                   (tt_ven sequen = the DAV's number) whose items carry the DAV's items
--   counter sales   notas a day, 1 to 3 items, numbered after the DAVs' sales; two in five
--                   are delivered: picked ('E'), packed into one volume
--   restock orders  three a day of branch 001 (supplier "     0", numbers 100001...), four items
--   loads           cargas a day (sqrom numbers d * cargas + slot + 1), of branch
--                   1 + slot % 3, with a driver, a carrier and its vehicle; a customer's
--                   goods of a day travel on the day's load of slot customer % cargas.
--                   Loads of the last day are open ('A'), of the day before closed ('F'),
--                   older ones delivered ('E', their closing and delivery logged); every tenth
--                   day one more load was cancelled ('C', empty)
--   delivery items  one per goods item to deliver: of the DAV items of types 1, 2, 7 not given
--                   up and of the delivered counter sales' items (origin 'V'), and of the
--                   restock orders' items (origin 'R'). Older days: closed ('E'), picked, on
--                   their load. The day before the last: three in five picked ('P') on their
--                   load, the rest open ('A'); the last day: one in five picked, the rest
--                   open. Restock items of the last two days are open.
--   manifest lines  every delivered sale of the older days on its load (active, delivered);
--                   one sale in a hundred was first on the next load of the day, a cancelled
--                   line with its own seqcan
-- Partner codes: customers 1..clientes (clientes below 800000), drivers 950001-950030, carriers
-- 960001-960005, the consumer 999999; 800001-801000 are gera_estoque.sql's suppliers.
-- So VINCULA_ROMANEIO and CRIA_SEPARACAO find nothing left to do (both are run at the end).
-- Rows are written with the triggers off (needs a superuser), their derived columns (numbers,
-- letters, stamps) computed here as the triggers would.
\set ON_ERROR_STOP on
\if :{?dias}
\else
  \set dias 365
\endif
\if :{?davs}
\else
  \set davs 300
\endif
\if :{?notas}
\else
  \set notas 150
\endif
\if :{?cargas}
\else
  \set cargas 20
\endif
\if :{?clientes}
\else
  \set clientes 20000
\endif
\timing on

SET search_path = "LOJARA", public, oracle, pg_catalog;
SET session_replication_role = replica;
SET work_mem = '256MB';
SET synchronous_commit = off;
SELECT setseed(0.19);
SELECT count(*) AS itens FROM tt_gra \gset

-- Reference rows.
INSERT INTO td_reg (codtab, regiao) SELECT r, 'REGIAO ' || r FROM generate_series(1, 10) r ON CONFLICT DO NOTHING;
INSERT INTO td_med (codtab, unimed) VALUES ('UN', 'UNIDADE') ON CONFLICT DO NOTHING;
INSERT INTO td_nat (codtab, nature) VALUES (5102, 'VENDA DE MERCADORIA') ON CONFLICT DO NOTHING;
INSERT INTO td_dep (codtab, desdep) SELECT d, 'DEPARTAMENTO ' || d FROM generate_series(0, 19) d ON CONFLICT DO NOTHING;
INSERT INTO tt_pla (filpgt, codpgt, despgt, apepgt, vlrmin, vlrmax) VALUES
  ('001', '  1', 'A VISTA', 'A VISTA', 0, NULL), ('001', '  2', 'CARTAO 3X', 'CARTAO 3X', 90, 5000),
  ('001', '  3', 'BOLETO 30 DIAS', 'BOLETO 30', 50, 3000)
ON CONFLICT DO NOTHING;
INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu)
SELECT '001', lpad((100 + u)::text, 6), 'VENDEDOR' || u, 'VENDEDOR ' || u FROM generate_series(0, 19) u
ON CONFLICT DO NOTHING;
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, numdoc, flgtip, filend, numend)
SELECT '001', lpad(c::text, 6), 'CLIENTE ' || c, 'SOBRENOME ' || (c % 997), lpad(c::text, 11, '0'), 0, '001', 1
  FROM generate_series(1, :clientes) c;
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere, numero, bairro, nomcid, sigest, codcep, codlog, regiao)
SELECT '001', lpad(c::text, 6), '001', 1, 'RUA ' || (c % 3001), (c % 2000)::text, 'BAIRRO ' || (c % 200),
       (ARRAY['SAO PAULO', 'CAMPINAS', 'SANTOS', 'OSASCO', 'GUARULHOS'])[1 + c % 5], 'SP',
       lpad((1000 + c % 90000)::text, 5, '0'), lpad((c % 1000)::text, 3, '0'), 1 + c % 10
  FROM generate_series(1, :clientes) c;
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, flgtip) VALUES ('001', '999999', 'CONSUMIDOR', 'DIVERSOS', 0);
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, flgtip)
SELECT '001', (950000 + m)::text, 'MOTORISTA ' || m, 'MOTORISTA', 0 FROM generate_series(1, 30) m
UNION ALL
SELECT '001', (960000 + t)::text, 'TRANSPORTADORA ' || t, 'TRANSPORTADORA', 1 FROM generate_series(1, 5) t;
INSERT INTO tt_rel (filpar, codpar, tippar)
SELECT '001', (950000 + m)::text, 'O' FROM generate_series(1, 30) m
UNION ALL
SELECT '001', (960000 + t)::text, 'T' FROM generate_series(1, 5) t;
INSERT INTO tt_vei (filcli, codcli, placas)
SELECT '001', (960000 + 1 + v % 5)::text, 'CAR' || lpad(v::text, 4, '0') FROM generate_series(0, 39) v;
UPDATE tt_cfg SET romaneio_filial = 'F', vc_filcli = '001', vc_codcli = '999999';
-- grade items: unit, unit weight and volume
UPDATE tt_gra SET unidad = 'UN', pesbru = 0.1 + (sequen % 50) / 10.0, volume = 0.001 * (1 + sequen % 20);

-- The grade item n of the stock store (0-based; its sequen is n + 1): ten per product, five
-- colours of two sizes, products numbered 1-90000 in each filmat.
-- (a table function, so that the planner puts it in place in the inserts)
CREATE FUNCTION pg_temp.item_gerado(n integer)
RETURNS TABLE (filmat text, codmat text, codcor integer, codtam integer)
LANGUAGE sql IMMUTABLE AS $$
  SELECT to_char(1 + (n / 10) / 90000, 'FM000'), lpad(((n / 10) % 90000 + 1)::text, 5), (n % 10) / 2 + 1, 11 + n % 2
$$;

-- DAVs and their items, of random grade items (n as above).
CREATE TEMP TABLE gera_dav AS
SELECT k, d, 1 + (k % 10 >= 6)::int + (k % 10 >= 8)::int AS fil, 1 + (k * 7919) % :clientes AS cli,
       timestamp '2025-12-31' - (:dias - 1 - d) * interval '1 day' + interval '8 hours'
         + ((k * 37) % 600) * interval '1 minute' AS ped_em,
       CASE WHEN d >= :dias - 2 THEN 'A' WHEN k % 33 = 0 THEN 'C' ELSE 'E' END AS flgest,
       1 + (k * 13) % 5 AS nitens
  FROM (SELECT k, (k - 1) / :davs AS d FROM generate_series(1, :dias * :davs) k) s;
CREATE TEMP TABLE gera_ior AS
SELECT v.k, v.d, v.fil, v.cli, v.ped_em, v.flgest AS orc_flgest, i AS numite, g.n,
       CASE WHEN h < 8 THEN '1' WHEN h < 13 THEN '2' WHEN h < 15 THEN '7' WHEN h < 18 THEN '0'
            WHEN h = 18 THEN '5' ELSE '6' END AS tipent,
       1 + (v.k + i) % 3 AS qtd, 10.90 + g.n % 90 AS vlrite
  FROM gera_dav v
 CROSS JOIN LATERAL generate_series(1, v.nitens) i
 CROSS JOIN LATERAL (SELECT (v.k * 31 + i * 7) % 20 AS h, (random() * (:itens - 1))::int AS n) g;
ALTER TABLE gera_ior ADD COLUMN entrega boolean;
UPDATE gera_ior SET entrega = tipent IN ('1', '2', '7') AND orc_flgest <> 'C';
-- what each DAV is worth, on its header and on its invoice
CREATE TEMP TABLE gera_total AS SELECT k, sum(qtd * vlrite) AS total FROM gera_ior GROUP BY k;
ANALYZE gera_dav;
ANALYZE gera_ior;
ANALYZE gera_total;

INSERT INTO tt_orc (codfil, tipped, numped, flgest, filpre, codpre, filcli, codcli, filent, nument, filfat, numfat,
                    filcob, numcob, filven, codven, filpgt, codpgt, ped_em, datapr, datent, vlrtot, tipent, aprcli,
                    aprova, predav, comand, atu_em)
SELECT to_char(v.fil, 'FM000'), 'O', lpad(v.k::text, 8, '0'), v.flgest, '001', 1, '001', lpad(v.cli::text, 6),
       '001', 1, '001', 1, '001', 1, '001', lpad((100 + v.k % 20)::text, 6), '001', lpad((1 + v.k % 3)::text, 3),
       v.ped_em, v.ped_em + interval '5 minutes', date_trunc('day', v.ped_em) + interval '2 days', t.total, '1',
       '1', 'A', 'D', 'F', v.ped_em
  FROM gera_dav v
  JOIN gera_total t ON t.k = v.k;

INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, filres, codmul,
                    qtdite, qtdent, vlrite, vlrent, vlrcus, vlrpgt, flgest, entreg, perent, flgivo, filive, seqive,
                    numive, atu_em)
SELECT to_char(i.fil, 'FM000'), 'O', lpad(i.k::text, 8, '0'), i.numite, i.numite,
       g.filmat, g.codmat, g.codcor, g.codtam, i.tipent, to_char(i.fil, 'FM000'), 0, i.qtd, 0, i.vlrite, i.vlrite,
       i.qtd * 4.5, i.qtd * i.vlrite,
       CASE i.orc_flgest WHEN 'C' THEN 'C' WHEN 'E' THEN 'E' ELSE 'A' END,
       date_trunc('day', i.ped_em) + interval '2 days', (ARRAY['M', 'T', 'N'])[1 + (i.k + i.numite) % 3],
       CASE WHEN i.tipent IN ('1', '2', '7') THEN 'P' END,
       CASE WHEN i.orc_flgest = 'E' THEN to_char(i.fil, 'FM000') END,
       CASE WHEN i.orc_flgest = 'E' THEN lpad(i.k::text, 10) END,
       CASE WHEN i.orc_flgest = 'E' THEN i.numite END, i.ped_em
  FROM gera_ior i CROSS JOIN LATERAL pg_temp.item_gerado(i.n) g;

-- Sales: the invoices of the DAVs (sequen = the DAV's number), then the counter sales.
CREATE TEMP TABLE gera_nota AS
SELECT j, d, 1 + (j % 10 >= 6)::int + (j % 10 >= 8)::int AS fil, 1 + (j * 4421) % :clientes AS cli,
       timestamp '2025-12-31' - (:dias - 1 - d) * interval '1 day' + interval '9 hours'
         + ((j * 17) % 540) * interval '1 minute' AS dathor,
       j % 5 < 2 AS entrega, 1 + j % 3 AS nitens, :dias * :davs + j AS numero
  FROM (SELECT j, (j - 1) / :notas AS d FROM generate_series(1, :dias * :notas) j) s;
CREATE TEMP TABLE gera_ivn AS
SELECT o.j, o.d, o.fil, o.cli, o.dathor, o.entrega, o.numero, i AS numite,
       (random() * (:itens - 1))::int AS n, 1 + (o.j + i) % 2 AS qtd
  FROM gera_nota o CROSS JOIN LATERAL generate_series(1, o.nitens) i;
ANALYZE gera_nota;
ANALYZE gera_ivn;

INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, flgest, imprim, filusu, codusu, filven,
                    codven, filcli, codcli, filent, endent, filfat, endfat, filcob, endcob, filpgt, codpgt, codnat,
                    ufloja, vlrnot, descon, vlrliq, flgnfe, modnot, flgext)
SELECT to_char(v.fil, 'FM000'), lpad(v.k::text, 10), '001', '1 ', lpad((v.k % 1000000)::text, 6), 0,
       v.ped_em + interval '1 hour', 'Q', 'T', '001', lpad((100 + v.k % 20)::text, 6), '001',
       lpad((100 + v.k % 20)::text, 6), '001', lpad(v.cli::text, 6), '001', 1, '001', 1, '001', 1, '001',
       lpad((1 + v.k % 3)::text, 3), 5102, 'F', t.total, 0, t.total, '1', '55', 'F'
  FROM gera_dav v
  JOIN gera_total t ON t.k = v.k
 WHERE v.flgest = 'E'
UNION ALL
SELECT to_char(o.fil, 'FM000'), lpad(o.numero::text, 10), '002', '1 ', lpad((o.numero % 1000000)::text, 6), 0,
       o.dathor, 'Q', 'T', '001', lpad((100 + o.j % 20)::text, 6), '001', lpad((100 + o.j % 20)::text, 6),
       '001', lpad(o.cli::text, 6), '001', 1, '001', 1, '001', 1, '001', '  1', 5102, 'F', t.total, 0, t.total,
       '1', '55', 'F'
  FROM gera_nota o
  JOIN (SELECT j, sum(qtd * (10.90 + n % 90)) AS total FROM gera_ivn GROUP BY j) t ON t.j = o.j;

INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, filvdd, codvdd, sitkit, sitmov,
                    lanest, tippro, tip001, qtdmov, vlrmov, vlruni, ven_dathor)
SELECT to_char(i.fil, 'FM000'), lpad(i.k::text, 10), i.numite, g.filmat, g.codmat, g.codcor, g.codtam, 0, '001',
       lpad((100 + i.k % 20)::text, 6), '2', 'N', 'S', '0', 'M', i.qtd, i.qtd * i.vlrite, i.vlrite,
       i.ped_em + interval '1 hour'
  FROM gera_ior i CROSS JOIN LATERAL pg_temp.item_gerado(i.n) g
 WHERE i.orc_flgest = 'E'
UNION ALL
SELECT to_char(i.fil, 'FM000'), lpad(i.numero::text, 10), i.numite, g.filmat, g.codmat, g.codcor, g.codtam, 0,
       '001', lpad((100 + i.j % 20)::text, 6), '2', 'N', 'S', '0', 'M', i.qtd, i.qtd * (10.90 + i.n % 90),
       10.90 + i.n % 90, i.dathor
  FROM gera_ivn i CROSS JOIN LATERAL pg_temp.item_gerado(i.n) g;

-- Restock orders of branch 001 to the other two.
CREATE TEMP TABLE gera_rep AS
SELECT r, (r - 1) / 3 AS d, lpad((100000 + r)::text, 8) AS numped,
       timestamp '2025-12-31' - (:dias - 1 - (r - 1) / 3) * interval '1 day' + interval '7 hours' AS datped
  FROM generate_series(1, :dias * 3) r;
INSERT INTO tt_ped (codfil, numped, flgest, filfor, codfor, datped, datent)
SELECT '001', numped, CASE WHEN d >= :dias - 2 THEN 'A' ELSE 'E' END, '001', '     0', datped, datped + interval '1 day'
  FROM gera_rep;
CREATE TEMP TABLE gera_ipe AS
SELECT p.r, p.d, p.numped, p.datped, i AS numite, (random() * (:itens - 1))::int AS n, 2 + (p.r + i) % 5 AS qtd
  FROM gera_rep p CROSS JOIN generate_series(1, 4) i;
INSERT INTO tt_ipe (codfil, numped, numite, ordite, filmat, codmat, codcor, codtam, flgest, qtdped, qtdite, vlruni,
                    vlrite, filent, codmul, qtdcan, qtdent)
SELECT '001', p.numped, p.numite, p.numite, g.filmat, g.codmat, g.codcor, g.codtam,
       CASE WHEN p.d >= :dias - 2 THEN 'A' ELSE 'E' END, p.qtd, p.qtd, 9.50, p.qtd * 9.50,
       to_char(2 + p.r % 2, 'FM000'), 0, 0, CASE WHEN p.d >= :dias - 2 THEN 0 ELSE p.qtd END
  FROM gera_ipe p CROSS JOIN LATERAL pg_temp.item_gerado(p.n) g;

-- Loads: cargas a day, plus a cancelled one every tenth day.
CREATE TEMP TABLE gera_rom AS
SELECT d * :cargas + s + 1 AS numero, d, s, to_char(1 + s % 3, 'FM000') AS codfil,
       timestamp '2025-12-31' - (:dias - 1 - d) * interval '1 day' + interval '7 hours'
         + s * interval '10 minutes' AS datope,
       CASE WHEN d = :dias - 1 THEN 'A' WHEN d = :dias - 2 THEN 'F' ELSE 'E' END AS flgest
  FROM generate_series(0, :dias - 1) d CROSS JOIN generate_series(0, :cargas - 1) s
UNION ALL
SELECT :dias * :cargas + d / 10 + 1, d, -1, '001',
       timestamp '2025-12-31' - (:dias - 1 - d) * interval '1 day' + interval '6 hours', 'C'
  FROM generate_series(0, :dias - 1, 10) d;
INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, filtra, codtra, tiptra, vlrfre, placas, filusu, codusu,
                    datope, atu_em, flgest, signat)
SELECT codfil, lpad(numero::text, 10), '001', (950001 + (d + greatest(s, 0)) % 30)::text, 'O',
       '001', (960001 + greatest(s, 0) % 5)::text, 'T', 50 + greatest(s, 0) * 5,
       'CAR' || lpad((greatest(s, 0) % 5 + 5 * ((d + greatest(s, 0)) % 8))::text, 4, '0'), '001', '     1',
       datope, datope, flgest, 0
  FROM gera_rom;
INSERT INTO tl_rom (filrom, seqrom, datope, msglog, filusu, codusu)
SELECT codfil, lpad(numero::text, 10), datope, 'Inclusão', '001', '     1' FROM gera_rom
UNION ALL
SELECT codfil, lpad(numero::text, 10), datope + interval '5 hours', 'STATUS: DE A PARA F', '001', '     1'
  FROM gera_rom WHERE flgest IN ('F', 'E')
UNION ALL
SELECT codfil, lpad(numero::text, 10), datope + interval '11 hours', 'STATUS: DE F PARA E', '001', '     1'
  FROM gera_rom WHERE flgest = 'E'
UNION ALL
SELECT codfil, lpad(numero::text, 10), datope + interval '1 hour', 'STATUS: DE A PARA C', '001', '     1'
  FROM gera_rom WHERE flgest = 'C';

-- Delivery items, numbered per branch in the order they were made.
CREATE TEMP TABLE gera_ivo AS
SELECT to_char(i.fil, 'FM000') AS filvol, i.ped_em + interval '1 minute' * i.numite AS feito,
       to_char(i.fil, 'FM000') AS filped, 'O' AS tipped, lpad(i.k::text, 8, '0') AS numped, i.numite,
       NULL::char(3) AS filive, NULL::char(10) AS seqive, NULL::integer AS numive,
       NULL::char(3) AS filipe, NULL::char(8) AS numipe, NULL::integer AS iteipe,
       e.flgest, CASE WHEN e.flgest IN ('P', 'E') THEN i.qtd END AS contem,
       CASE WHEN e.flgest IN ('P', 'E') THEN d * :cargas + i.cli % :cargas + 1 END AS carga,
       NULL::bigint AS volume, 'O' AS origem
  FROM gera_ior i
 CROSS JOIN LATERAL (SELECT CASE WHEN i.d < :dias - 2 THEN 'E'
                                 WHEN i.d = :dias - 2 AND (i.k + i.numite) % 5 < 3 THEN 'P'
                                 WHEN i.d = :dias - 1 AND (i.k + i.numite) % 5 = 0 THEN 'P'
                                 ELSE 'A' END AS flgest) e
 WHERE i.entrega
UNION ALL
SELECT to_char(i.fil, 'FM000'), i.dathor + interval '1 minute' * i.numite, NULL, NULL, NULL, NULL,
       to_char(i.fil, 'FM000'), lpad(i.numero::text, 10), i.numite, NULL, NULL, NULL,
       'E', i.qtd, CASE WHEN i.d < :dias - 2 THEN i.d * :cargas + i.cli % :cargas + 1 END, i.j, 'V'
  FROM gera_ivn i
 WHERE i.entrega
UNION ALL
SELECT '001', p.datped + interval '1 minute' * p.numite, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
       '001', p.numped, p.numite, CASE WHEN p.d >= :dias - 2 THEN 'A' ELSE 'E' END,
       CASE WHEN p.d < :dias - 2 THEN p.qtd END, NULL, NULL, 'R'
  FROM gera_ipe p;
INSERT INTO tt_ivo (filvol, sequen, filped, tipped, numped, numite, filive, seqive, numive, filipe, numipe, iteipe,
                    contem, flgest, seqvol, filrom, seqrom, filusu, codusu, signat, temrom, origem, datsep, dathor)
SELECT i.filvol, lpad(row_number() OVER (PARTITION BY i.filvol ORDER BY i.feito, i.origem, i.numped, i.seqive,
                                                            i.numipe, i.numite, i.iteipe, i.numive)::text, 10),
       i.filped, i.tipped, i.numped, i.numite, i.filive, i.seqive, i.numive, i.filipe, i.numipe, i.iteipe,
       i.contem, i.flgest, lpad(i.volume::text, 10), r.codfil, lpad(i.carga::text, 10), '001', '     1', 0,
       CASE WHEN i.carga IS NULL THEN 'F' ELSE 'T' END, i.origem,
       CASE WHEN i.flgest IN ('P', 'E') THEN i.feito + interval '2 hours' END,
       i.feito + interval '2 hours'
  FROM gera_ivo i
  LEFT JOIN gera_rom r ON r.numero = i.carga;

-- The volumes of the delivered counter sales (one each), on their load once it left.
INSERT INTO tt_vol (filvol, sequen, datvol, filusu, codusu, filcar, seqcar)
SELECT to_char(o.fil, 'FM000'), lpad(o.j::text, 10), o.dathor + interval '3 hours', '001', '     1', r.codfil,
       lpad(r.numero::text, 10)
  FROM gera_nota o
  LEFT JOIN gera_rom r ON o.d < :dias - 2 AND r.numero = o.d * :cargas + o.cli % :cargas + 1
 WHERE o.entrega;

-- Manifest lines: each delivered sale of the older days on its load; one in a hundred first
-- listed on the next load of the day and cancelled there.
CREATE TEMP TABLE gera_iro AS
SELECT to_char(v.fil, 'FM000') AS filven, lpad(v.k::text, 10) AS seqven, v.cli, v.d,
       v.ped_em + interval '4 hours' AS datope, v.k AS chave
  FROM gera_dav v
 WHERE v.flgest = 'E' AND v.d < :dias - 2 AND EXISTS (SELECT 1 FROM gera_ior i WHERE i.k = v.k AND i.entrega)
UNION ALL
SELECT to_char(o.fil, 'FM000'), lpad(o.numero::text, 10), o.cli, o.d, o.dathor + interval '4 hours', o.numero
  FROM gera_nota o
 WHERE o.entrega AND o.d < :dias - 2;
INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest, entreg, datent, filcli, codcli, filusu, codusu,
                    datope, atu_em)
SELECT r.codfil, lpad(r.numero::text, 10), l.filven, l.seqven, lpad('0', 10), 'N', 'E', l.datope + interval '6 hours',
       '001', lpad(l.cli::text, 6), '001', '     1', l.datope, l.datope + interval '6 hours'
  FROM gera_iro l JOIN gera_rom r ON r.numero = l.d * :cargas + l.cli % :cargas + 1
UNION ALL
SELECT r.codfil, lpad(r.numero::text, 10), l.filven, l.seqven,
       lpad((row_number() OVER (ORDER BY l.chave))::text, 10), 'C', 'A', NULL,
       '001', lpad(l.cli::text, 6), '001', '     1', l.datope - interval '1 hour', l.datope - interval '30 minutes'
  FROM gera_iro l JOIN gera_rom r ON r.numero = l.d * :cargas + (l.cli + 1) % :cargas + 1
 WHERE l.chave % 100 = 0;

SELECT setval('sq_ivo', (SELECT max(btrim(sequen)::bigint) FROM tt_ivo));
SELECT setval('sqrom', (SELECT max(numero) FROM gera_rom));
SELECT setval('sq_irocan', greatest((SELECT max(btrim(seqcan)::bigint) FROM tt_iro), 1));
INSERT INTO tt_cod (filcod, codtab, ultcod)
SELECT filvol, 'VOL', max(btrim(sequen)::bigint) FROM tt_vol GROUP BY filvol
ON CONFLICT (filcod, codtab) DO UPDATE SET ultcod = EXCLUDED.ultcod;

-- The DAV items that have a delivery item, of their own or of their sale item, marked as the
-- database's triggers mark them.
UPDATE tt_ior ior SET temivo = 'T'
 WHERE EXISTS (SELECT 1 FROM tt_ivo ivo
                WHERE ivo.filped = ior.codfil AND ivo.tipped = ior.tipped
                  AND ivo.numped = ior.numped AND ivo.numite = ior.numite)
    OR (ior.filive IS NOT NULL
        AND EXISTS (SELECT 1 FROM tt_ivo ivo
                     WHERE ivo.filive = ior.filive AND ivo.seqive = ior.seqive AND ivo.numive = ior.numive));

DROP TABLE gera_dav, gera_ior, gera_total, gera_nota, gera_ivn, gera_rep, gera_ipe, gera_rom, gera_ivo, gera_iro;
RESET session_replication_role;
ANALYZE;

-- Nothing is left for the routines to do: what they would still write, they write now.
SELECT count(*) AS itens_antes FROM tt_ivo \gset
SELECT cria_separacao('F');
SELECT vincula_romaneio();
SELECT count(*) - :itens_antes AS itens_criados_no_fim FROM tt_ivo;
