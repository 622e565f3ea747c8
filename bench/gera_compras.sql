-- Purchasing in the large store of bench/gera_estoque.sql, which runs this file after its own
-- load (triggers still off, psql variables itens and npedidos set): the thousand suppliers
-- (partner codes 800001-801000, apart from the delivery generator's customers) as suppliers,
-- with two addresses each (the second deactivated) and their terms; a supplier row
-- and a reference for every grade item; the state taxes of every product; the open orders
-- spread over every state with supplier numbers, item identifiers, values and two instalments
-- each; a receipt for every tenth order; the payments of every purchase; and the order that
-- the order benchmarks open: branch 001, number 900001, 100 items of products last bought on a
-- purchase with payments.

SELECT greatest(:npedidos, 1) AS npedidos_compra \gset

UPDATE td_fil SET ufloja = 'SP', regesp = 0, limcom = 500000;
INSERT INTO td_med (codtab, unimed, desmed) VALUES ('UN', 'UN', 'UNIDADE'), ('CX', 'CX', 'CAIXA')
ON CONFLICT DO NOTHING;
INSERT INTO td_icm (codtab, resicm) VALUES (18, '18%') ON CONFLICT DO NOTHING;
INSERT INTO td_dop (codtab, desdop) VALUES (1, 'BOLETO'), (2, 'DUPLICATA') ON CONFLICT DO NOTHING;
INSERT INTO td_end (codtab, desend) VALUES (2, 'COMERCIAL') ON CONFLICT DO NOTHING;

-- Suppliers: relation, terms, two addresses.
INSERT INTO tt_rel (filpar, codpar, tippar, preent, atucus)
SELECT '001', (800000 + f)::text, 'F', f % 30, 'T' FROM generate_series(1, 1000) f;
UPDATE tt_cli SET codfre = 1, codfre_enc = 2, pedele = CASE WHEN btrim(codcli)::int % 10 = 0 THEN 'T' ELSE 'F' END
 WHERE filcli = '001' AND btrim(codcli) ~ '^[0-9]+$' AND btrim(codcli)::int BETWEEN 800001 AND 801000;
INSERT INTO tt_end (filcli, codcli, codfil, numend, tipend, endere, numero, bairro, nomcid, sigest, codddd, numfon,
                    numdoc, regiao, signat)
SELECT '001', (800000 + f)::text, '001', e, 2, 'RUA ' || f, (e * 10)::text, 'BAIRRO ' || f % 50, 'CIDADE ' || f % 20, 'SP',
       '11', '4000-' || f, lpad(f::text, 8, '0') || '/000' || e, 1 + f % 5, CASE WHEN e = 2 THEN -2 ELSE 2 END
  FROM generate_series(1, 1000) f CROSS JOIN generate_series(1, 2) e;

-- Every grade item: one supplier (item n: supplier n % 1000 + 1), its row and a reference.
INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, ordped, precom, pericm, peripi, basicm,
                    icmcus, ipicus)
SELECT to_char(1 + (n / 10) / 90000, 'FM000'), lpad(((n / 10) % 90000 + 1)::text, 5), (n % 10) / 2 + 1, 11 + n % 2,
       '001', (800000 + n % 1000 + 1)::text, 'F', 1, 10.5, 12, 5, 100, 12, 5
  FROM generate_series(0, :itens - 1) n;
INSERT INTO tt_ref (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, reffor)
SELECT to_char(1 + (n / 10) / 90000, 'FM000'), lpad(((n / 10) % 90000 + 1)::text, 5), (n % 10) / 2 + 1, 11 + n % 2,
       '001', (800000 + n % 1000 + 1)::text, 'F', 'F' || (n % 1000 + 1) || '-' || n
  FROM generate_series(0, :itens - 1) n;
SELECT setval('sq_ref', :itens + 1);
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm)
SELECT to_char(1 + p / 90000, 'FM000'), lpad((p % 90000 + 1)::text, 5), 'SP', 0, 18
  FROM generate_series(0, :itens / 10 - 1) p;

-- The orders of the stock generator, in every state: open, authorised, delivered, cancelled,
-- rejected; each from one supplier with its number, and two instalments.
UPDATE tt_ped SET filfor = '001', codfor = (800000 + btrim(numped)::int % 1000 + 1)::text, tipfor = 'F',
                  flgest = (ARRAY['A', 'A', 'A', 'A', '2', '2', 'E', 'E', 'C', '0'])[btrim(numped)::int % 10 + 1],
                  pedfor = 'PF-' || btrim(numped), filusu = '001', codusu = '     1', codmoe = 0, filend = '001',
                  numend = 1, coddop = 1 + btrim(numped)::int % 2, datent = datped + interval '15 days',
                  qtdtot = 120, vlrtot = 1260, vlrliq = 1260, descon = 0, outtax = 0, vlrbon = 0, vlrfre = 0,
                  freori = 'P', atuped = 'F', venent = 'F', signat = 2
 WHERE btrim(numped) ~ '^[0-9]+$';
UPDATE tt_ipe SET sequen = lpad(nextval('sqipe')::text, 10, ' '), ordite = numite, codbus = 'BUSCA', qtdped = qtdite,
                  valcon = 1, unicom = 'UN', univen = 'UN', vlruni = 10.5, vlrdes = 0, vlrite = qtdite * 10.5,
                  vlrfre = 0, ipiite = 5, icmite = 18, filent = codfil, codmul = 0, codmoe = 0
 WHERE sequen IS NULL;
INSERT INTO tt_cpe (codfil, numped, numpar, datven, vlrpar)
SELECT ped.codfil, ped.numped, lpad(p::text, 2), ped.datped + p * interval '30 days', 630
  FROM tt_ped ped CROSS JOIN generate_series(1, 2) p
 WHERE btrim(ped.numped) ~ '^[0-9]+$';

-- A receipt for every tenth order, with its items.
INSERT INTO tt_rcp (codfil, sequen, filfor, codfor, tipfor, codser, subser, numnot, datrcp, flgest, filusu, codusu, numvol)
SELECT ped.codfil, lpad(nextval('sq_rcp')::text, 10, ' '), ped.filfor, ped.codfor, 'F', '1',
       CASE WHEN btrim(ped.numped)::int % 20 = 0 THEN '  1' END, lpad(btrim(ped.numped), 9), ped.datped + interval '10 days',
       CASE WHEN btrim(ped.numped)::int % 3 = 0 THEN 'E' ELSE 'A' END, '001', '     1', 1
  FROM tt_ped ped
 WHERE btrim(ped.numped) ~ '^[0-9]+$' AND btrim(ped.numped)::int % 10 = 0;
INSERT INTO tt_irc (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdite, codbus)
SELECT rcp.codfil, rcp.sequen, ipe.numite, ipe.filmat, ipe.codmat, ipe.codcor, ipe.codtam, ipe.qtdite, ipe.codbus
  FROM tt_rcp rcp
  JOIN tt_ped ped ON ped.filfor = rcp.filfor AND ped.codfor = rcp.codfor AND lpad(btrim(ped.numped), 9) = rcp.numnot
  JOIN tt_ipe ipe ON ipe.codfil = ped.codfil AND ipe.numped = ped.numped;

-- The payments of every purchase: two instalments, the first settled by a document.
INSERT INTO tt_dop (codfil, sequen, datpgt, coddop)
SELECT com.codfil, com.sequen, com.datope + interval '30 days', 1 FROM tt_com com
ON CONFLICT DO NOTHING;
INSERT INTO tt_pag (codfil, sequen, numpar, vlrpar, datven, flgest, fildop, seqdop)
SELECT com.codfil, com.sequen, lpad(p::text, 2), 500, com.datope + p * interval '30 days',
       CASE WHEN p = 1 THEN 'P' ELSE 'A' END, CASE WHEN p = 1 THEN com.codfil END, CASE WHEN p = 1 THEN com.sequen END
  FROM tt_com com CROSS JOIN generate_series(1, 2) p;

-- The benchmarks' order: 100 grade items spread over the store, each last bought on one of the
-- first purchases of branch 001, a quarter of them on a lot.
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, datent, filend,
                    numend, coddop, pedfor, qtdtot, vlrtot, vlrliq, descon, outtax, vlrbon, vlrfre, freori, atuped,
                    venent, signat)
VALUES ('001', '  900001', 'A', 'F', '001', '800001', '001', '     1', 0, timestamp '2026-01-05 10:00',
        timestamp '2026-01-20 00:00', '001', 1, 1, 'PF-900001', 1200, 12600, 12600, 0, 0, 0, 0, 'P', 'F', 'F', 2);
CREATE TEMP TABLE gera_pedido_bench AS
SELECT g, (g * 9973 + 17) % :itens AS n FROM generate_series(1, 100) g;
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest, qtdped,
                    valcon, qtdite, unicom, univen, vlruni, vlrdes, vlrite, vlrfre, ipiite, icmite, filent, codmul,
                    codmoe, qtdcan, qtdent)
SELECT '001', '  900001', g, g, lpad(nextval('sqipe')::text, 10, ' '), to_char(1 + (n / 10) / 90000, 'FM000'),
       lpad(((n / 10) % 90000 + 1)::text, 5), (n % 10) / 2 + 1, 11 + n % 2, 'R' || n, 'A', 12, 1, 12, 'CX', 'UN',
       10.5, 0, 126, 0, 5, 18, '001', 0, 0, 0, 0
  FROM gera_pedido_bench;
UPDATE tt_gra gra SET filcom = com.codfil, seqcom = com.sequen, precom = 10.5, datcom = com.datope, qtdcom = 12
  FROM gera_pedido_bench b
  JOIN (SELECT codfil, sequen, datope, row_number() OVER (ORDER BY sequen) AS r
          FROM tt_com WHERE codfil = '001' ORDER BY sequen LIMIT 100) com ON com.r = b.g
 WHERE gra.filmat = to_char(1 + (b.n / 10) / 90000, 'FM000') AND gra.codmat = lpad(((b.n / 10) % 90000 + 1)::text, 5)
   AND gra.codcor = (b.n % 10) / 2 + 1 AND gra.codtam = 11 + b.n % 2;
INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot)
SELECT '001', lpad((900000 + g)::text, 10), to_char(1 + (n / 10) / 90000, 'FM000'), lpad(((n / 10) % 90000 + 1)::text, 5),
       (n % 10) / 2 + 1, 11 + n % 2, '001', '800001', 'L-' || g
  FROM gera_pedido_bench WHERE g % 4 = 0;
UPDATE tt_ipe ipe SET fillot = '001', seqlot = lpad((900000 + b.g)::text, 10)
  FROM gera_pedido_bench b
 WHERE ipe.codfil = '001' AND ipe.numped = '  900001' AND ipe.numite = b.g AND b.g % 4 = 0;
DROP TABLE gera_pedido_bench;
