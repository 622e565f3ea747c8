-- Sale documents to open in the sale-document maintenance ("Manutenção de Notas"): the series,
-- business units, address types, account types, bearers and payment plans they name; a customer
-- with addresses in two branches and a deactivated one, and an indicator; an NF-e with items,
-- an indicator's commission, a vehicle, current-account postings and a cheque, partly returned
-- by a return note; two notes differing only by the reduction counter (one with a posting
-- already processed, which freezes its customer); a reversed note; a SAT coupon; a paper note of
-- model 1 whose customer's document is not to be exported.
-- The earlier demo documents get the operator, payment plan and business unit the maintenance
-- needs to show them.

INSERT INTO td_ser (codser, desser, serati, modnot, serext) VALUES
  ('1 ', 'NOTA FISCAL ELETRÔNICA', 'T', '55', '1'),
  ('12', 'NOTA FISCAL ELETRÔNICA - SÉRIE 12', 'T', '55', '12'),
  ('2 ', 'NOTA FISCAL MODELO 1', 'T', '1', '2'),
  ('S ', 'CUPOM FISCAL ELETRÔNICO SAT', 'T', '59', 'S'),
  ('CC', 'FATURA DE CONTA CORRENTE', 'T', NULL, 'CC')
ON CONFLICT DO NOTHING;

INSERT INTO td_ctr (codtab, desctr, ctrati) VALUES
  (1, 'LOJA', 'T'), (2, 'VENDA EXTERNA', 'T'), (3, 'TELEVENDAS', 'F')
ON CONFLICT DO NOTHING;

INSERT INTO td_end (codtab, desend, endati) VALUES
  (1, 'RESIDENCIAL', 'T'), (2, 'COMERCIAL', 'T'), (3, 'ENTREGA', 'T')
ON CONFLICT DO NOTHING;

INSERT INTO td_ccc (codtab, desccc, cccati) VALUES
  (1, 'CONTA CORRENTE CLIENTE', 'T'), (2, 'CRÉDITO DE DEVOLUÇÃO', 'T'), (3, 'VALE FUNCIONÁRIO', 'F')
ON CONFLICT DO NOTHING;

INSERT INTO td_cob (codtab, descob, cobati) VALUES
  (1, 'CARTEIRA', 'T'), (2, 'BANCO DO BRASIL', 'T')
ON CONFLICT DO NOTHING;

INSERT INTO tt_pla (filpgt, codpgt, despgt, apepgt, aplica, renego, vlrmin, vlrmax, codmoe) VALUES
  ('001', '  1', 'À VISTA', 'A VISTA', 0, 'F', 0, NULL, 'R'),
  ('001', '  3', 'CHEQUE PARA 30 E 60 DIAS', 'CH 30/60', 0, 'F', 100, NULL, 'R'),
  ('001', '  4', 'CONTA CORRENTE DO CLIENTE', 'C/C', 0, 'F', 0, NULL, 'R')
ON CONFLICT DO NOTHING;

-- The fiscal operation codes of the natures: natden inside the state, natfor outside it.
UPDATE td_nat SET natden = '5102', natfor = '6102' WHERE codtab = 5102 AND natden IS NULL;
UPDATE td_nat SET natden = '5405', natfor = '6404' WHERE codtab = 5405 AND natden IS NULL;
UPDATE td_nat SET natden = '5929', natfor = '6929' WHERE codtab = 5929 AND natden IS NULL;
INSERT INTO td_nat (codtab, nature, natden, natfor, tipnat) VALUES
  (5102, 'VENDA DE MERCADORIA', '5102', '6102', NULL),
  (1202, 'DEVOLUÇÃO DE VENDA', '1202', '2202', 'D')
ON CONFLICT DO NOTHING;

INSERT INTO tt_fun (nomfun) VALUES ('CEE') ON CONFLICT DO NOTHING;

-- Customers: Ana has addresses registered by both branches and an old one deactivated; the
-- joinery indicates customers.
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, numdoc, signat, flgtip) VALUES
  ('001', '   301', 'ANA PAULA FERREIRA', 'FERREIRA', '123.456.789-09', 2, 0),
  ('001', '   302', 'ROBERTO CARLOS MENDES', 'MENDES', '987.654.321-00', 2, 0),
  ('001', '   303', 'MARCENARIA BOA VISTA LTDA', 'BOA VISTA', '11.222.333/0001-81', 2, 1)
ON CONFLICT DO NOTHING;
INSERT INTO tt_rel (filpar, codpar, tippar) VALUES ('001', '   303', 'I') ON CONFLICT DO NOTHING;
INSERT INTO tt_end (filcli, codcli, codfil, numend, tipend, endere, numero, comple, bairro, nomcid, sigest,
                    codcep, codlog, codddd, numfon, loctra, numdoc, signat) VALUES
  ('001', '   301', '001', 1, 1, 'RUA DOS ANDRADAS', '250', 'CASA 2', 'SANTA IFIGÊNIA', 'SÃO PAULO', 'SP',
   '01208', '000', '11', '33221100', 'AO LADO DA PADARIA', '123.456.789-09', 2),
  ('001', '   301', '001', 2, 3, 'RUA AUGUSTA', '1800', NULL, 'CONSOLAÇÃO', 'SÃO PAULO', 'SP',
   '01304', '001', '11', '33221100', 'PORTÃO AZUL', '123.456.789-09', 2),
  ('001', '   301', '001', 3, 1, 'RUA VERGUEIRO', '90', 'APTO 12', 'LIBERDADE', 'SÃO PAULO', 'SP',
   '01504', '000', '11', '33221100', NULL, '123.456.789-09', -2),
  ('001', '   301', '002', 1, 2, 'AVENIDA NORTE-SUL', '500', 'SALA 3', 'CAMBUÍ', 'CAMPINAS', 'SP',
   '13025', '320', '19', '32514400', NULL, '123.456.789-09', 2),
  ('001', '   302', '001', 1, 1, 'RUA DAS ACÁCIAS', '45', NULL, 'JARDIM PAULISTA', 'SÃO PAULO', 'SP',
   '01405', '010', '11', '38847766', NULL, '987.654.321-00', 2)
ON CONFLICT DO NOTHING;
INSERT INTO tt_vei (filcli, codcli, placas) VALUES ('001', '   301', 'FRT2B45') ON CONFLICT DO NOTHING;

INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, datsai, flgest, imprim, impest,
                    filusu, codusu, filven, codven, filvdp, codvdp, filgui, codgui, cmsind, filcli, codcli,
                    filent, endent, filfat, endfat, filcob, endcob, filpgt, codpgt, codnat, ufloja, codctr,
                    financ, emides, vlrnot, descon, vlrliq, vlrseg, vlrfre, outtax, basubs, substt, vlrsad,
                    vlribp, docnfp, observ, obsfis, emailc, flgnfe, chavea, proaut, dataut, satser, satcfe,
                    modnot) VALUES
  ('001', '      3001', '001', '1 ', '  3001', 21, '2026-03-20 10:15:00', '2026-03-21 08:00:00', 'Q', 'T', NULL,
   '001', '     2', '001', '     3', '001', '     2', '001', '   303', 15.00, '001', '   301',
   '001', 2, '001', 1, '002', 1, '001', '  3', 5102, 'T', '1',
   'T', 'T', 500.00, -5.0000, 505.00, NULL, 30.00, NULL, NULL, NULL, 0.00,
   85.40, '12345678909', 'ENTREGAR NO PERÍODO DA TARDE', 'PEDIDO DE COMPRA DO CLIENTE 7781',
   'ana.ferreira@example.com', '1', '35260312345678000190550010000030011000030011', '135260000030011',
   '2026-03-20 10:16:00', NULL, NULL, '55'),
  ('001', '      3002', '002', '1 ', '  3002', 30, '2026-03-22 09:30:00', NULL, 'Q', 'T', NULL,
   '001', '     2', '001', '     3', NULL, NULL, NULL, NULL, NULL, '001', '   302',
   '001', 1, '001', 1, '001', 1, '001', '  4', 5102, 'T', '1',
   'F', 'F', 120.00, 0, 120.00, NULL, NULL, NULL, NULL, NULL, NULL,
   20.50, NULL, NULL, NULL, NULL, '1', NULL, NULL, NULL, NULL, NULL, '55'),
  ('001', '      3003', '002', '1 ', '  3002', 31, '2026-03-23 14:00:00', NULL, 'A', 'F', NULL,
   '001', '     3', '001', '     3', NULL, NULL, NULL, NULL, NULL, '001', '   302',
   '001', 1, '001', 1, '001', 1, '001', '  1', 5102, 'F', '2',
   'T', 'F', 89.90, 0, 89.90, NULL, NULL, NULL, NULL, NULL, NULL,
   15.30, NULL, NULL, NULL, NULL, '0', NULL, NULL, NULL, NULL, NULL, '55'),
  ('001', '      3004', '001', '1 ', '  3004', 22, '2026-03-25 16:40:00', NULL, 'Q', 'T', NULL,
   '001', '     2', '001', '     3', NULL, NULL, NULL, NULL, NULL, '001', '   301',
   '001', 1, '001', 1, '001', 1, '001', '  1', 1202, 'T', '1',
   'T', 'F', 39.90, 0, 39.90, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, 'DEVOLUÇÃO PARCIAL DA NOTA 3001', NULL, NULL, '1', NULL, NULL, NULL, NULL, NULL, '55'),
  ('001', '      3005', '001', '1 ', '  3005', 22, '2026-03-26 11:05:00', NULL, 'C', 'F', 'P',
   '001', '     2', '001', '     3', NULL, NULL, NULL, NULL, NULL, '001', '   302',
   '001', 1, '001', 1, '001', 1, '001', '  1', 5102, 'T', '1',
   'T', 'F', 59.90, 0, 59.90, NULL, NULL, NULL, NULL, NULL, NULL,
   10.20, NULL, NULL, NULL, NULL, '2', NULL, NULL, NULL, NULL, NULL, '55'),
  ('001', '      3006', '003', 'S ', '  3006', 5, '2026-03-27 12:20:00', NULL, 'Q', 'T', NULL,
   '001', '     3', '001', '     3', NULL, NULL, NULL, NULL, NULL, '001', '   302',
   '001', 1, '001', 1, '001', 1, '001', '  1', 5929, 'T', '1',
   'T', 'F', 79.80, 0, 79.80, NULL, NULL, NULL, NULL, NULL, NULL,
   13.60, '98765432100', NULL, NULL, NULL, '1', NULL, NULL, NULL, 900123, 3006, '59'),
  ('001', '      3007', '001', '2 ', '  3007', 0, '2026-03-28 15:45:00', NULL, 'Q', 'T', NULL,
   '001', '     2', '001', '     2', NULL, NULL, NULL, NULL, NULL, '001', '   302',
   '001', 1, '001', 1, '001', 1, '001', '  1', 5102, 'T', '1',
   'T', 'F', 149.50, 0, 149.50, NULL, NULL, NULL, NULL, NULL, NULL,
   25.40, '00000000000000', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '1')
ON CONFLICT DO NOTHING;

-- Items: the NF-e sold four T-shirts and two jeans; the return note takes one T-shirt back.
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, filvdd, codvdd, sitkit, sitmov, lanest,
                    tippro, tip001, icmtip, qtdmov, vlrmov, vlruni, vlr001, tax002, taxicm, filori, numori, iteori,
                    ven_dathor)
SELECT '001', v.sequen, v.numite, '001', v.codmat, v.codcor, v.codtam, '001', '     3', '2', 'N', 'S', '0', 'M', '0',
       v.qtdmov, v.vlrmov, round(abs(v.vlrmov / v.qtdmov), 4), v.vlr001, v.tax002, 18, v.filori, v.numori, v.iteori,
       ven.dathor
  FROM (VALUES ('      3001', 1, '    1', 1, 12, 4, 159.60, 28.73, 0, NULL, NULL, NULL),
               ('      3001', 2, '    2', 3, 12, 2, 340.40, 61.27, 0, NULL, NULL, NULL),
               ('      3002', 1, '    2', 3, 11, 1, 120.00, 21.60, 0, NULL, NULL, NULL),
               ('      3003', 1, '    3', 100, 100, 1, 89.90, 16.18, 0, NULL, NULL, NULL),
               ('      3004', 1, '    1', 1, 12, -1, -39.90, 7.18, 0, '001', '      3001', 1),
               ('      3005', 1, '    1', 2, 11, 1, 59.90, 10.78, 0, NULL, NULL, NULL),
               ('      3006', 1, '    1', 2, 13, 2, 79.80, 14.36, 0, NULL, NULL, NULL),
               ('      3007', 1, '    2', 3, 13, 1, 149.50, 26.91, 0, NULL, NULL, NULL)
       ) AS v(sequen, numite, codmat, codcor, codtam, qtdmov, vlrmov, vlr001, tax002, filori, numori, iteori)
  JOIN tt_ven ven ON ven.codfil = '001' AND ven.sequen = v.sequen
ON CONFLICT DO NOTHING;

INSERT INTO tt_vxp (codfil, sequen, placas, qtd_km) VALUES ('001', '      3001', 'FRT2B45', 45210)
ON CONFLICT DO NOTHING;

-- The NF-e's instalments: the first on the customer's current account, the second paid by a
-- cheque; the note of the same number with counter 30 has a posting already processed.
INSERT INTO tt_rec (codfil, sequen, numpar, subpar, vlrpar, datven, flgest, filrec, seqche) VALUES
  ('001', '      3001', ' 1', ' ', 302.50, '2026-04-20 00:00:00', 'A', NULL, NULL),
  ('001', '      3001', ' 2', ' ', 202.50, '2026-05-20 00:00:00', 'A', '001', '      5001'),
  ('001', '      3002', ' 1', ' ', 120.00, '2026-04-22 00:00:00', 'A', NULL, NULL)
ON CONFLICT DO NOTHING;
INSERT INTO tt_chr (codfil, sequen, flgest, codban, codage, numche, numcon, numdoc, datven, datope, vlrche, vlrori,
                    filusu, codusu, portad, filcli, codcli) VALUES
  ('001', '      5001', 'A', '001', '1234', '000123', '45678-9', '123.456.789-09', '2026-05-20 00:00:00',
   '2026-03-20 10:15:00', 202.50, 202.50, '001', '     2', 1, '001', '   301')
ON CONFLICT DO NOTHING;
INSERT INTO tt_ccc (codfil, sequen, codven, seqven, numpar, subpar, filcli, codcli, filusu, codusu, datope, tipccc,
                    vlrlan, numdoc, comple, placas, numecf, status, chkfat, filfat, seqfat) VALUES
  ('001', '      4001', '001', '      3001', ' 1', ' ', '001', '   301', '001', '     2', '2026-03-20 10:15:00', 1,
   302.50, 'CC-3001-1', 'PRIMEIRA PARCELA', 'FRT2B45', '001', 'A', 'T', NULL, NULL),
  ('001', '      4002', '001', '      3002', ' 1', ' ', '001', '   302', '001', '     2', '2026-03-22 09:30:00', 1,
   120.00, 'CC-3002-1', NULL, NULL, NULL, 'P', 'T', NULL, NULL)
ON CONFLICT DO NOTHING;

-- The salesperson's commission of the NF-e, still open.
INSERT INTO tt_cms (codfil, sequen, filrec, seqrec, filvdd, codvdd, vlrcms, flgest) VALUES
  ('001', '      6001', '001', '      3001', '001', '     3', 25.25, 'A')
ON CONFLICT DO NOTHING;

-- The earlier demo documents of a key, without operator, payment plan or business unit.
UPDATE tt_ven
   SET filusu = COALESCE(filusu, '001'), codusu = COALESCE(codusu, '     2'),
       filpgt = COALESCE(filpgt, '001'), codpgt = COALESCE(codpgt, '  1'),
       codctr = COALESCE(codctr, '1')
 WHERE numnot IS NOT NULL
   AND (filusu IS NULL OR filpgt IS NULL OR codctr IS NULL);
