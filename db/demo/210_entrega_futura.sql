-- Sales for future delivery in branch 001, in each state the future-delivery confirmation
-- tells apart (dates relative to the day the demo is loaded), and a sunscreen kept by batch:
--   note 6101 (DAV 611)  listed: a white M T-shirt still to be ordered (purchase link 'A') and
--                        jeans already ordered on order 611 (link 'E')
--   note 6102 (DAV 612)  listed: 10 black M Bermudas, 2 sent by remittance 6109, 5 still in
--                        future delivery and 3 released and picked (delivery item of 3)
--   note 6103 (DAV 613)  listed: the sunscreen, one item on batch PS-2401, one without a batch
--   note 6104 (DAV 614)  not listed: its future delivery effected (flgfut 'E')
--   note 6105 (DAV 615)  not listed: the note cancelled
--   note 6106 (DAV 616)  not listed: the item cancelled
--   note 6107 (DAV 617)  not listed: the DAV's delivery address no longer exists
--   note 6108 (DAV 618)  not listed: all delivered by remittance 6109
--   note 6110 (DAV 619)  not listed: sold from a pre-sale (DAV type 'P')

-- The natures of a sale for future delivery and of its remittances.
INSERT INTO td_nat (codtab, nature, natden, natfor) VALUES
  (5117, 'REMESSA DE VENDA PARA ENTREGA FUTURA', '5117', '6117');
INSERT INTO td_nat (codtab, nature, natden, natfor, natfud) VALUES
  (5922, 'VENDA PARA ENTREGA FUTURA', '5922', '6922', 5117);

-- Customers who bought for later, one with two addresses.
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, numdoc, flgtip, filend, numend, signat) VALUES
  ('001', '   401', 'PATRÍCIA MENDES', 'MENDES', '321.654.987-00', 0, '001', 1, 2),
  ('001', '   402', 'ROBERTO ALVES', 'ALVES', '654.987.321-00', 0, '001', 1, 2);
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere, numero, bairro, nomcid, sigest, codcep) VALUES
  ('001', '   401', '001', 1, 'RUA TEODORO SAMPAIO', '1200', 'PINHEIROS', 'SÃO PAULO', 'SP', '05406'),
  ('001', '   401', '001', 2, 'RUA DOS PINHEIROS', '45', 'PINHEIROS', 'SÃO PAULO', 'SP', '05422'),
  ('001', '   402', '001', 1, 'AVENIDA BRASIL', '800', 'CENTRO', 'CAMPINAS', 'SP', '13010');

-- The sunscreen, kept by batch (usalot 'T'): one grade item, a barcode, prices and supplier.
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart, class1, unidad, unifor,
                    valcon, codncm, oripro, valest, usalot, numite, datcad)
VALUES ('001', '   10', 'PROTETOR SOLAR FPS 50', 'LOÇÃO 200 ML', 'PROTETOR SOLAR FPS50', 'PSF100', 2, '0', 2, 3,
        'UN', 'UN', 1, '33049910', '0', 'T', 'T', 0, date_trunc('day', localtimestamp) - interval '20 days');
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, locali, precom, cusrep, qtdmul, pesliq, pesbru)
VALUES ('001', '   10', 100, 100, 'PSF100-200', 'D4', 31.00, 32.40, 1, 0.200, 0.230);
INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean)
SELECT '001', '789123450100' || ((10 - (sum(substr('789123450100', i, 1)::integer
                                            * CASE WHEN i % 2 = 0 THEN 3 ELSE 1 END) % 10)) % 10)::text,
       '001', '   10', 100, 100, 1
  FROM generate_series(1, 12) i;
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, flgest, ultrea) VALUES
  ('001', 1, '001', '   10', 100, 100, 69.90, 'R', 'T', localtimestamp(0)),
  ('001', 2, '001', '   10', 100, 100, 59.40, 'R', 'T', localtimestamp(0));
INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, ordped, precom, oricus, pericm, peripi)
VALUES ('001', '   10', 100, 100, '001', '   103', 'F', 1, 31.00, 'C', 18, 0);

-- Its batches, with the balances their entries made (the database keeps tt_slt from them).
INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot, tonali, tamanh,
                    datval, flgpon, lotati) VALUES
  ('001', '      9201', '001', '   10', 100, 100, '001', '   103', 'PS-2401', NULL, '200 ML',
   date_trunc('day', localtimestamp(0)) + interval '14 months', 'F', 'T'),
  ('001', '      9202', '001', '   10', 100, 100, '001', '   103', 'PS-2402', NULL, '200 ML',
   date_trunc('day', localtimestamp(0)) + interval '20 months', 'F', 'T');
INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan, docume,
                    sitmov, tipmov, fillot, seqlot, filusu, codusu)
VALUES ('001', '001', '   10', 100, 100, 0, date_trunc('day', localtimestamp(0)) - interval '10 days' + interval '9 hours',
        12, 372.00, 1, 'NF 9911', 'N', 'A', '001', '      9201', '001', '     2'),
       ('001', '001', '   10', 100, 100, 0, date_trunc('day', localtimestamp(0)) - interval '3 days' + interval '9 hours',
        6, 186.00, 1, 'NF 9958', 'N', 'A', '001', '      9202', '001', '     2');

-- The order the jeans of note 6101 were ordered on.
INSERT INTO tt_ped (codfil, numped, flgest, filfor, codfor, filusu, codusu, datped, datent, qtdtot, vlrtot)
VALUES ('001', '     611', 'A', '001', '   102', '001', '     2', date_trunc('day', localtimestamp(0)) - interval '2 days',
        date_trunc('day', localtimestamp(0)) + interval '10 days', 1, 62.00);
INSERT INTO tt_ipe (codfil, numped, numite, ordite, filmat, codmat, codcor, codtam, flgest, qtdped, qtdite, vlruni,
                    vlrite, codmul, qtdcan, qtdent)
VALUES ('001', '     611', 1, 1, '001', '    2', 3, 13, 'A', 1, 1, 62.00, 62.00, 0, 0, 0);

-- The DAVs: sold ('E'), delivered to the customer's address 1 (DAV 612: address 2; DAV 617: an
-- address deleted since), forecast in 3 to 20 days.
INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, filent, nument, filfat, numfat, filcob, numcob,
                    filven, codven, ped_em, datapr, datent, vlrtot, tipent, aprcli, aprova, predav, flgbon, comand)
SELECT '001', v.tipped, v.numped, 'E', '001', v.codcli, '001', v.nument, '001', 1, '001', 1, '001', '     3',
       date_trunc('day', localtimestamp(0)) - v.dias * interval '1 day' + interval '10 hours',
       date_trunc('day', localtimestamp(0)) - v.dias * interval '1 day' + interval '10 hours 5 minutes',
       date_trunc('day', localtimestamp(0)) + v.prazo * interval '1 day', v.vlrtot, '5', 'A', 'A',
       CASE v.tipped WHEN 'P' THEN 'P' ELSE 'D' END, 'F', 'F'
  FROM (VALUES
    ('O', '00000611', '   401', 1, 5, 10, 309.60),
    ('O', '00000612', '   401', 2, 8, 3, 799.00),
    ('O', '00000613', '   402', 1, 4, 15, 209.70),
    ('O', '00000614', '   402', 1, 20, 3, 69.90),
    ('O', '00000615', '   402', 1, 6, 12, 49.90),
    ('O', '00000616', '   401', 1, 6, 12, 159.90),
    ('O', '00000617', '   402', 9, 7, 20, 49.90),
    ('O', '00000618', '   401', 1, 15, 3, 39.90),
    ('P', '00000619', '   402', 1, 2, 8, 49.90)
  ) AS v(tipped, numped, codcli, nument, dias, prazo, vlrtot);

-- The sales, made with their DAVs; note 6109 is the remittance that delivered part of them.
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, flgest, imprim, filusu, codusu, filven,
                    codven, filcli, codcli, filent, endent, filfat, endfat, filcob, endcob, codnat, ufloja, vlrnot,
                    descon, vlrliq, flgnfe, modnot, flgext)
SELECT '001', v.sequen, '001', '1 ', v.numnot, 0,
       date_trunc('day', localtimestamp(0)) - v.dias * interval '1 day' + interval '10 hours 30 minutes', v.flgest, 'T',
       '001', '     3', '001', '     3', '001', v.codcli, '001', 1, '001', 1, '001', 1, v.codnat, 'T', v.vlrnot, 0,
       v.vlrnot, '1', '55', 'F'
  FROM (VALUES
    ('      6101', '  6101', '   401', 5, 'Q', 5922, 309.60),
    ('      6102', '  6102', '   401', 8, 'Q', 5922, 799.00),
    ('      6103', '  6103', '   402', 4, 'Q', 5922, 209.70),
    ('      6104', '  6104', '   402', 20, 'Q', 5922, 69.90),
    ('      6105', '  6105', '   402', 6, 'C', 5922, 49.90),
    ('      6106', '  6106', '   401', 6, 'Q', 5922, 159.90),
    ('      6107', '  6107', '   402', 7, 'Q', 5922, 49.90),
    ('      6108', '  6108', '   401', 15, 'Q', 5922, 39.90),
    ('      6109', '  6109', '   401', 1, 'Q', 5117, 0.00),
    ('      6110', '  6110', '   402', 2, 'Q', 5922, 49.90)
  ) AS v(sequen, numnot, codcli, dias, flgest, codnat, vlrnot);

-- The sale items: qtdfut the quantity still in future delivery, qtdpen what is not delivered
-- yet (future and released), flgfut 'F' while in future delivery and 'E' once it was effected;
-- the sunscreen of note 6103 names its batch. The remittance's items point back to the items
-- they deliver.
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, filvdd, codvdd, sitkit, sitmov,
                    lanest, tippro, tip001, qtdmov, vlrmov, vlruni, vlrdes, qtdfut, qtdpen, qtd_cm, flgfut, fillot,
                    seqlot, filres, natfis, filori, numori, iteori, ven_dathor)
SELECT '001', v.sequen, v.numite, '001', v.codmat, v.codcor, v.codtam, 0, '001', '     3', '2', v.sitmov, v.lanest,
       '0', 'M', v.qtdmov, v.vlrmov, round(v.vlrmov / v.qtdmov, 4), 0, v.qtdfut, v.qtdpen, v.qtdmov, v.flgfut,
       v.fillot, v.seqlot, '001', v.natfis, v.filori, v.numori, v.iteori, ven.dathor
  FROM (VALUES
    ('      6101', 1, '    1', 2, 12, 'N', 'R', 3, 149.70, 3, 3, 'F', NULL, NULL, '5922', NULL, NULL, NULL),
    ('      6101', 2, '    2', 3, 13, 'N', 'R', 1, 159.90, 1, 1, 'F', NULL, NULL, '5922', NULL, NULL, NULL),
    ('      6102', 1, '    8', 1, 12, 'N', 'R', 10, 799.00, 5, 8, 'F', NULL, NULL, '5922', NULL, NULL, NULL),
    ('      6103', 1, '   10', 100, 100, 'N', 'R', 2, 139.80, 2, 2, 'F', '001', '      9201', '5922', NULL, NULL, NULL),
    ('      6103', 2, '   10', 100, 100, 'N', 'R', 1, 69.90, 1, 1, 'F', NULL, NULL, '5922', NULL, NULL, NULL),
    ('      6104', 1, '   10', 100, 100, 'N', 'R', 1, 69.90, 0, 1, 'E', '001', '      9201', '5922', NULL, NULL, NULL),
    ('      6105', 1, '    1', 1, 13, 'N', 'R', 1, 49.90, 1, 1, 'F', NULL, NULL, '5922', NULL, NULL, NULL),
    ('      6106', 1, '    2', 3, 11, 'C', 'R', 1, 159.90, 1, 1, 'F', NULL, NULL, '5922', NULL, NULL, NULL),
    ('      6107', 1, '    1', 1, 11, 'N', 'R', 1, 49.90, 1, 1, 'F', NULL, NULL, '5922', NULL, NULL, NULL),
    ('      6108', 1, '    3', 100, 100, 'N', 'R', 1, 39.90, 0, 0, 'F', NULL, NULL, '5922', NULL, NULL, NULL),
    ('      6109', 1, '    8', 1, 12, 'N', 'S', 2, 159.80, NULL, 0, NULL, NULL, NULL, '5117', '001', '      6102', 1),
    ('      6109', 2, '    3', 100, 100, 'N', 'S', 1, 39.90, NULL, 0, NULL, NULL, NULL, '5117', '001', '      6108', 1),
    ('      6110', 1, '    1', 2, 11, 'N', 'R', 1, 49.90, 1, 1, 'F', NULL, NULL, '5922', NULL, NULL, NULL)
  ) AS v(sequen, numite, codmat, codcor, codtam, sitmov, lanest, qtdmov, vlrmov, qtdfut, qtdpen, flgfut, fillot,
         seqlot, natfis, filori, numori, iteori)
  JOIN tt_ven ven ON ven.codfil = '001' AND ven.sequen = v.sequen;

-- The DAV items, future delivery (type 5) in the main stock, each pointing to its sale item.
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, filend, numend,
                    filres, codmul, qtdite, qtdent, vlrite, vlrent, vlrcus, vlrpgt, flgest, entreg, perent, flgivo,
                    fillot, seqlot, filive, seqive, numive)
SELECT '001', v.tipped, v.numped, v.numite, v.numite, '001', v.codmat, v.codcor, v.codtam, '5', '001', v.numend,
       '001', 0, v.qtdite, NULL, round(v.vlrite, 2), round(v.vlrite, 2), round(v.qtdite * v.custo, 2),
       round(v.qtdite * v.vlrite, 2), v.flgest, orc.datent, 'T', 'A', v.fillot, v.seqlot, '001', v.seqive, v.numite
  FROM (VALUES
    ('O', '00000611', 1, '    1', 2, 12, 1, 3, 49.90, 19.90, 'E', NULL, NULL, '      6101'),
    ('O', '00000611', 2, '    2', 3, 13, 1, 1, 159.90, 64.50, 'E', NULL, NULL, '      6101'),
    ('O', '00000612', 1, '    8', 1, 12, 1, 10, 79.90, 32.00, 'E', NULL, NULL, '      6102'),
    ('O', '00000613', 1, '   10', 100, 100, 1, 2, 69.90, 32.40, 'E', '001', '      9201', '      6103'),
    ('O', '00000613', 2, '   10', 100, 100, 1, 1, 69.90, 32.40, 'E', NULL, NULL, '      6103'),
    ('O', '00000614', 1, '   10', 100, 100, 1, 1, 69.90, 32.40, 'E', '001', '      9201', '      6104'),
    ('O', '00000615', 1, '    1', 1, 13, 1, 1, 49.90, 19.90, 'E', NULL, NULL, '      6105'),
    ('O', '00000616', 1, '    2', 3, 11, 1, 1, 159.90, 64.50, 'C', NULL, NULL, '      6106'),
    ('O', '00000617', 1, '    1', 1, 11, 1, 1, 49.90, 19.90, 'E', NULL, NULL, '      6107'),
    ('O', '00000618', 1, '    3', 100, 100, 1, 1, 39.90, 15.80, 'E', NULL, NULL, '      6108'),
    ('P', '00000619', 1, '    1', 2, 11, 1, 1, 49.90, 19.90, 'E', NULL, NULL, '      6110')
  ) AS v(tipped, numped, numite, codmat, codcor, codtam, numend, qtdite, vlrite, custo, flgest, fillot, seqlot, seqive)
  JOIN tt_orc orc ON orc.codfil = '001' AND orc.tipped = v.tipped AND orc.numped = v.numped;

-- Purchase links of note 6101: the T-shirt still to be ordered, the jeans ordered.
INSERT INTO tt_ivexipe (codfil, filive, seqive, numive, filmat, codmat, codcor, codtam, qtdenc, flgest,
                        filipe, numipe, iteipe, datope) VALUES
  ('001', '001', '      6101', 1, '001', '    1', 2, 12, 3, 'A', NULL, NULL, NULL, NULL),
  ('001', '001', '      6101', 2, '001', '    2', 3, 13, 1, 'E', '001', '     611', 1,
   date_trunc('day', localtimestamp(0)) - interval '2 days');

-- The 3 Bermudas of note 6102 released and picked, no note printed for them yet.
INSERT INTO tt_ivo (filvol, filive, seqive, numive, contem, flgest, filusu, codusu, signat, datsep)
VALUES ('001', '001', '      6102', 1, 3, 'E', '001', '     8', 0,
        date_trunc('day', localtimestamp(0)) - interval '1 day' + interval '15 hours');
