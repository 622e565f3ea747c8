-- The documents of the delivery day in branch 001, at each stage of the two ways goods leave
-- the store (times of the day the demo is loaded):
--   store shipping: picking, packing, manifest
--     DAV 001-O/123   open, to pick: goods for direct and store delivery (types 1 and 2) and
--                     the hem adjustment of the jeans, a service, not picked
--     restock 501     to pick: goods the head office sends to Campinas (supplier "     0")
--     note 1/001-2001 picked: socks sold by the box of 12 (its packaging), a cap
--     DAV 001-O/124   picked and packed: the shirts of one item spread over volumes 1 and 2
--     DAV 001-O/125   picked, packed (volume 3), invoiced into note 1/001-2002, which is on
--                     the open manifest of Transportes Rápido (driver Carlos, RPD4521)
--   load distribution (DAV items marked for it, flgivo 'P')
--     DAV 001-O/126   made to order (type 7), one item to deliver 2 of 3: no delivery items
--                     yet, the distribution creates them when it opens
--     DAV 001-O/127   store delivery (type 2): one item picked on the open load of Paulo
--                     (RPD7830), the other, to the customer's office, still without load
-- Delivery items, volumes and the manifest follow the rules the database keeps on them
-- (numbers, letters and logs by db/functions/150_entregas.sql); the manifest's delivery
-- items are linked to it by VINCULA_ROMANEIO, as the screens that read loads do.

INSERT INTO tt_orc (codfil, tipped, numped, flgest, filpre, codpre, filcli, codcli, filent, nument, filfat, numfat,
                    filcob, numcob, filven, codven, filpgt, codpgt, ped_em, datapr, datent, vlrtot, tipent,
                    aprcli, aprova, predav, flgbon, comand, dddcli, telcli, e_mail, obsorc)
SELECT '001', 'O', v.numped, v.flgest, '001', 1, '001', v.codcli, '001', 1, '001', 1, '001', 1, '001', '     3',
       '001', v.codpgt,
       date_trunc('day', localtimestamp(0)) + v.hora, date_trunc('day', localtimestamp(0)) + v.hora + interval '5 minutes',
       date_trunc('day', localtimestamp(0)) + v.dias * interval '1 day', v.vlrtot, v.tipent,
       'A', 'A', 'D', 'F', 'F', v.ddd, v.tel, v.e_mail, v.obsorc
  FROM (VALUES
    ('00000123', 'A', '   201', '  2', interval '9 hours 10 minutes', 1, 284.70, '1', '11', '33334444', NULL,
     'ENTREGAR APÓS AS 14H; A CALÇA VAI COM A BAINHA AJUSTADA.'),
    ('00000124', 'A', '   208', '  1', interval '8 hours 40 minutes', 1, 309.60, '1', '11', '50501234',
     'fernanda.lima@example.com', NULL),
    ('00000125', 'E', '   209', '  1', interval '8 hours 5 minutes', 0, 259.70, '1', NULL, NULL, NULL, 'TOCAR O INTERFONE 44.'),
    ('00000126', 'A', '   210', '  2', interval '9 hours 45 minutes', 3, 229.50, '7', '19', '32323232',
     'luciana.pereira@example.com', 'ENCOMENDA: ENTREGAR 2 DAS 3 CAMISETAS AGORA, A TERCEIRA NA PRÓXIMA REMESSA.'),
    ('00000127', 'A', '   201', '  1', interval '10 hours 15 minutes', 1, 369.70, '2', '11', '33334444', NULL, NULL)
  ) AS v(numped, flgest, codcli, codpgt, hora, dias, vlrtot, tipent, ddd, tel, e_mail, obsorc)
ON CONFLICT DO NOTHING;

INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, filend, numend,
                    filres, codmul, qtdite, qtdent, vlrite, vlrent, vlrcus, vlrpgt, flgest, entreg, perent, flgivo,
                    flgenc, serite, filive, seqive, numive)
SELECT '001', 'O', v.numped, v.numite, v.numite, '001', v.codmat, v.codcor, v.codtam, v.tipent, v.filend, v.numend,
       '001', 0, v.qtdite, v.qtdent, v.vlrite, v.vlrite, round(v.qtdite * v.custo, 2), round(v.qtdite * v.vlrite, 2),
       v.flgest, date_trunc('day', localtimestamp(0)) + v.dias * interval '1 day', v.perent, v.flgivo, v.flgenc,
       v.serite, v.filive, v.seqive, v.numive
  FROM (VALUES
    -- to pick: a black M T-shirt pair delivered directly, the jeans by the store, the jeans' hem
    ('00000123', 1, '    1', 1, 12, '1', NULL, NULL, 2, NULL, 49.90, 19.90, 'A', 1, 'T', 'A', NULL, NULL, NULL, NULL, NULL),
    ('00000123', 2, '    2', 3, 13, '2', NULL, NULL, 1, NULL, 159.90, 64.50, 'A', 1, 'T', 'A', NULL, NULL, NULL, NULL, NULL),
    ('00000123', 3, '    9', 100, 100, '2', NULL, NULL, 1, NULL, 25.00, 0, 'A', 1, 'T', 'A', NULL, 2, NULL, NULL, NULL),
    -- picked and packed
    ('00000124', 1, '    1', 2, 12, '1', NULL, NULL, 3, NULL, 49.90, 19.90, 'A', 1, 'M', 'A', NULL, NULL, NULL, NULL, NULL),
    ('00000124', 2, '    2', 3, 12, '1', NULL, NULL, 1, NULL, 159.90, 64.50, 'A', 1, 'M', 'A', NULL, NULL, NULL, NULL, NULL),
    -- invoiced into note 2002
    ('00000125', 1, '    2', 3, 11, '1', NULL, NULL, 1, NULL, 159.90, 64.50, 'E', 0, 'T', 'A', NULL, NULL, '001', '      2002', 1),
    ('00000125', 2, '    1', 1, 11, '1', NULL, NULL, 2, NULL, 49.90, 19.90, 'E', 0, 'T', 'A', NULL, NULL, '001', '      2002', 2),
    -- made to order: two caps, and of three black G T-shirts two are delivered now
    ('00000126', 1, '    3', 100, 100, '7', NULL, NULL, 2, NULL, 39.90, 15.80, 'A', 3, 'M', 'P', 'T', NULL, NULL, NULL, NULL),
    ('00000126', 2, '    1', 1, 13, '7', NULL, NULL, 3, 2, 49.90, 19.90, 'A', 3, 'M', 'P', 'T', NULL, NULL, NULL, NULL),
    -- for the distribution; the jeans go to the customer's office (address 2)
    ('00000127', 1, '    1', 1, 11, '2', NULL, NULL, 1, NULL, 49.90, 19.90, 'A', 1, 'T', 'P', NULL, NULL, NULL, NULL, NULL),
    ('00000127', 2, '    2', 3, 12, '2', '001', 2, 2, NULL, 159.90, 64.50, 'A', 1, 'T', 'P', NULL, NULL, NULL, NULL, NULL)
  ) AS v(numped, numite, codmat, codcor, codtam, tipent, filend, numend, qtdite, qtdent, vlrite, custo, flgest, dias,
         perent, flgivo, flgenc, serite, filive, seqive, numive)
ON CONFLICT DO NOTHING;

-- The restock order Campinas asked the head office for.
INSERT INTO tt_ped (codfil, numped, flgest, filfor, codfor, filusu, codusu, datped, datent, qtdtot, vlrtot, observ)
VALUES ('001', '     501', 'A', '001', '     0', '001', '     2', date_trunc('day', localtimestamp(0)) + interval '7 hours 30 minutes',
        date_trunc('day', localtimestamp(0)) + interval '1 day', 10, 171.00, 'REPOSIÇÃO DA LOJA CAMPINAS')
ON CONFLICT DO NOTHING;
INSERT INTO tt_ipe (codfil, numped, numite, ordite, filmat, codmat, codcor, codtam, flgest, qtdped, qtdite, vlruni,
                    vlrite, filent, codmul, qtdcan, qtdent) VALUES
  ('001', '     501', 1, 1, '001', '    1', 2, 11, 'A', 6, 6, 18.50, 111.00, '002', 0, 0, 0),
  ('001', '     501', 2, 2, '001', '    3', 100, 100, 'A', 4, 4, 15.00, 60.00, '002', 0, 0, 0)
ON CONFLICT DO NOTHING;

-- Sale documents: the note sold at the counter for delivery, and the invoice of DAV 125.
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, flgest, imprim, filusu, codusu, filven, codven,
                    filcli, codcli, filent, endent, filfat, endfat, filcob, endcob, filpgt, codpgt, codnat, ufloja,
                    vlrnot, descon, vlrliq, flgnfe, modnot, filtra, codtra, flgext)
SELECT '001', v.sequen, '001', '1 ', v.numnot, 0, date_trunc('day', localtimestamp(0)) + v.hora, 'Q', 'T',
       '001', '     3', '001', '     3', '001', v.codcli, '001', 1, '001', 1, '001', 1, '001', '  1', 5102, 'F',
       v.vlrnot, 0, v.vlrnot, '1', '55', v.filtra, v.codtra, 'F'
  FROM (VALUES ('      2001', '  2001', '   202', interval '10 hours 5 minutes', 239.70, NULL, NULL),
               ('      2002', '  2002', '   209', interval '10 hours 30 minutes', 259.70, '001', '   204')
       ) AS v(sequen, numnot, codcli, hora, vlrnot, filtra, codtra)
ON CONFLICT DO NOTHING;

-- Items: the socks are kept by the unit (size 31) and were sold as 2 boxes of 12 (size 32).
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, embori, embqtd, codmul, filvdd, codvdd,
                    sitkit, sitmov, lanest, tippro, tip001, qtdmov, vlrmov, vlruni, ven_dathor)
SELECT '001', v.sequen, v.numite, '001', v.codmat, v.codcor, v.codtam, v.embori, v.embqtd, 0, '001', '     3',
       '2', 'N', 'S', '0', 'M', v.qtdmov, v.vlrmov, round(v.vlrmov / v.qtdmov, 4), ven.dathor
  FROM (VALUES ('      2001', 1, '    5', 100, 31, 32, 2, 24, 199.80),
               ('      2001', 2, '    3', 100, 100, NULL, NULL, 1, 39.90),
               ('      2002', 1, '    2', 3, 11, NULL, NULL, 1, 159.90),
               ('      2002', 2, '    1', 1, 11, NULL, NULL, 2, 99.80)
       ) AS v(sequen, numite, codmat, codcor, codtam, embori, embqtd, qtdmov, vlrmov)
  JOIN tt_ven ven ON ven.codfil = '001' AND ven.sequen = v.sequen
ON CONFLICT DO NOTHING;

-- Volumes of the head office, numbered by its code counter "VOL", confirmed by the supervisor;
-- volume 3 travels on the manifest (below).
INSERT INTO tt_vol (filvol, sequen, datvol, filusu, codusu) VALUES
  ('001', '         1', date_trunc('day', localtimestamp(0)) + interval '9 hours 40 minutes', '001', '    11'),
  ('001', '         2', date_trunc('day', localtimestamp(0)) + interval '9 hours 40 minutes', '001', '    11'),
  ('001', '         3', date_trunc('day', localtimestamp(0)) + interval '9 hours 5 minutes', '001', '    11')
ON CONFLICT DO NOTHING;
INSERT INTO tt_cod (filcod, codtab, ultcod) VALUES ('001', 'VOL', 3)
ON CONFLICT (filcod, codtab) DO UPDATE SET ultcod = greatest(tt_cod.ultcod, EXCLUDED.ultcod);

-- The manifest of Transportes Rápido and the load Paulo takes out, numbered by sqrom.
INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, filtra, codtra, tiptra, vlrfre, placas, observ,
                    filusu, codusu, datope, atu_em, signat)
SELECT '001', lpad(nextval('sqrom')::text, 10), '001', '   205', 'O', '001', '   204', 'T', 45.00, 'RPD4521',
       'SAÍDA ÀS 14H PELA DOCA 2.', '001', '    12',
       date_trunc('day', localtimestamp(0)) + interval '11 hours', date_trunc('day', localtimestamp(0)) + interval '11 hours', 0
 WHERE NOT EXISTS (SELECT 1 FROM tt_rom WHERE codfil = '001' AND placas = 'RPD4521');
INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, placas, signat)
SELECT '001', lpad(nextval('sqrom')::text, 10), '001', '   211', 'O', 'RPD7830', 0
 WHERE NOT EXISTS (SELECT 1 FROM tt_rom WHERE codfil = '001' AND placas = 'RPD7830');

-- Note 2002 on the manifest: an active line (its seqcan and last change given by the database).
INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest, entreg, filcli, codcli, filusu, codusu, datope)
SELECT rom.codfil, rom.sequen, '001', '      2002', '', 'N', 'A', '001', '   209', '001', '    12', rom.datope
  FROM tt_rom rom
 WHERE rom.codfil = '001' AND rom.placas = 'RPD4521'
ON CONFLICT DO NOTHING;
UPDATE tt_vol vol SET filcar = rom.codfil, seqcar = rom.sequen
  FROM tt_rom rom
 WHERE rom.codfil = '001' AND rom.placas = 'RPD4521' AND vol.filvol = '001' AND vol.sequen = '         3';

-- Delivery items (numbered by the database). Picked ones are closed ('E'), by the picker;
-- packed ones name their volume and the supervisor who confirmed it.
INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, filive, seqive, numive, contem, flgest, seqvol,
                    filusu, codusu, signat, datsep)
SELECT '001', v.filped, v.tipped, v.numped, v.numite, v.filive, v.seqive, v.numive, v.contem, v.flgest, v.seqvol,
       '001', v.codusu, 0, date_trunc('day', localtimestamp(0)) + v.hora
  FROM (VALUES
    -- note 2001, picked
    (NULL, NULL, NULL, NULL, '001', '      2001', 1, 2, 'E', NULL, '     8', interval '10 hours 20 minutes'),
    (NULL, NULL, NULL, NULL, '001', '      2001', 2, 1, 'E', NULL, '     8', interval '10 hours 20 minutes'),
    -- DAV 124, picked and packed: item 1 (3 shirts) in volumes 1 and 2
    ('001', 'O', '00000124', 1, NULL, NULL, NULL, 2, 'E', '         1', '    11', interval '9 hours 30 minutes'),
    ('001', 'O', '00000124', 1, NULL, NULL, NULL, 1, 'E', '         2', '    11', interval '9 hours 30 minutes'),
    ('001', 'O', '00000124', 2, NULL, NULL, NULL, 1, 'E', '         2', '    11', interval '9 hours 30 minutes'),
    -- DAV 125, picked and packed, invoiced, on the manifest
    ('001', 'O', '00000125', 1, NULL, NULL, NULL, 1, 'E', '         3', '    11', interval '8 hours 50 minutes'),
    ('001', 'O', '00000125', 2, NULL, NULL, NULL, 2, 'E', '         3', '    11', interval '8 hours 50 minutes')
  ) AS v(filped, tipped, numped, numite, filive, seqive, numive, contem, flgest, seqvol, codusu, hora)
 WHERE NOT EXISTS (SELECT 1 FROM tt_ivo);

-- DAV 127 in the distribution: its T-shirt picked ('P') on Paulo's load, the jeans pending.
INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, contem, flgest, filrom, seqrom, filusu, codusu, signat,
                    datsep)
SELECT '001', '001', 'O', '00000127', v.numite, v.contem, v.flgest,
       CASE WHEN v.carregado THEN rom.codfil END, CASE WHEN v.carregado THEN rom.sequen END, '001', '    12', 0,
       CASE WHEN v.carregado THEN date_trunc('day', localtimestamp(0)) + interval '10 hours 40 minutes' END
  FROM (VALUES (1, 1, 'P', true), (2, NULL, 'A', false)) AS v(numite, contem, flgest, carregado)
  JOIN tt_rom rom ON rom.codfil = '001' AND rom.placas = 'RPD7830'
 WHERE NOT EXISTS (SELECT 1 FROM tt_ivo WHERE filped = '001' AND tipped = 'O' AND numped = '00000127');

SELECT vincula_romaneio();

-- The change logs of the manifest and the load name the dispatcher who made them, at the
-- manifest's time (this script runs as no user of the program).
UPDATE tl_rom l SET filusu = '001', codusu = '    12', datope = rom.datope
  FROM tt_rom rom
 WHERE l.filrom = rom.codfil AND l.seqrom = rom.sequen AND rom.codfil = '001'
   AND rom.placas IN ('RPD4521', 'RPD7830') AND l.filusu IS NULL;
UPDATE tl_iro l SET filusu = '001', codusu = '    12', datope = rom.datope
  FROM tt_rom rom
 WHERE l.codfil = rom.codfil AND l.sequen = rom.sequen AND rom.codfil = '001' AND rom.placas = 'RPD4521'
   AND l.filusu IS NULL;
