-- What the detail tabs, the financial postings and the second copy of the sale-document
-- maintenance show for the demo's documents (db/demo/190_manutencao_notas.sql): the store's data
-- dictionary of the receivables and cheques, the branch as it prints, a carrier and the volumes
-- of the NF-e 3001, the IPI legal frameworks and CEST codes of its items, a correction letter,
-- an authorisation, a card operation and a second salesperson of it, a custom field of the
-- store's sales, the double-entry postings of its instalments with the chart of accounts, and a
-- billing document of current-account sales that invoiced the posting of the note 3002.

-- The store's data dictionary of the receivables of a sale (REC, the instalments tab) and of
-- the cheques (CHR, the cheque's detail), with the texts of the receivables' states; a
-- description or text already present is left as it is.
INSERT INTO tt_arq (codtab, path, nomtab) VALUES
  ('REC', 'TT_REC', 'Parcelas a Receber'),
  ('CHR', 'TT_CHR', 'Cheques')
ON CONFLICT DO NOTHING;

INSERT INTO tt_lay (codtab, nomcpo, nomusu, expres, tipfil, tipcpo, numdom, tamcpo, numdec, codgru, sequen) VALUES
  ('REC', 'NUMPAR', 'Parcela', 'NUMPAR', NULL, 'C', 40, 2, NULL, 1, 1),
  ('REC', 'SUBPAR', 'Sub-Parcela', 'SUBPAR', NULL, 'C', 40, 2, NULL, 1, 2),
  ('REC', 'DATVEN', 'Vencimento', 'DATVEN', NULL, 'D', 40, NULL, NULL, 1, 3),
  ('REC', 'VLRPAR', 'Vlr. Parcela', 'VLRPAR', NULL, 'F', 40, 12, 2, 1, 4),
  ('REC', 'FLGEST', 'Situação', 'FLGEST', 'D', 'C', 20, 1, NULL, 1, 5),
  ('CHR', 'CODFIL', 'Filial', 'CODFIL', NULL, 'C', 40, 3, NULL, 1, 1),
  ('CHR', 'SEQUEN', 'Código', 'SEQUEN', NULL, 'C', 40, 10, NULL, 1, 2),
  ('CHR', 'FLGEST', 'Situação', 'FLGEST', 'D', 'C', 20, 1, NULL, 1, 3),
  ('CHR', 'CODBAN', 'Banco', 'CODBAN', NULL, 'C', 40, 3, NULL, 1, 4),
  ('CHR', 'CODAGE', 'Agência', 'CODAGE', NULL, 'C', 40, 6, NULL, 1, 5),
  ('CHR', 'NUMCHE', 'Cheque', 'NUMCHE', NULL, 'C', 40, 10, NULL, 1, 6),
  ('CHR', 'NUMCON', 'Conta', 'NUMCON', NULL, 'C', 40, 15, NULL, 1, 7),
  ('CHR', 'SERCHE', 'Série do Cheque', 'SERCHE', NULL, 'C', 40, 5, NULL, 1, 8),
  ('CHR', 'NUMDOC', 'Documento', 'NUMDOC', NULL, 'C', 40, 20, NULL, 1, 9),
  ('CHR', 'DATVEN', 'Data Vencimento', 'DATVEN', NULL, 'D', 40, NULL, NULL, 1, 10),
  ('CHR', 'DATOPE', 'Data Operação', 'DATOPE', NULL, 'D', 40, NULL, NULL, 1, 11),
  ('CHR', 'PAGAME', 'Data Pagamento', 'PAGAME', NULL, 'D', 40, NULL, NULL, 1, 12),
  ('CHR', 'VLRCHE', 'Valor Cheque', 'VLRCHE', NULL, 'F', 40, 12, 2, 1, 13),
  ('CHR', 'VLRORI', 'Valor Origem', 'VLRORI', NULL, 'F', 40, 12, 2, 1, 14),
  ('CHR', 'PORTAD', 'Portador', 'PORTAD', NULL, 'S', 40, NULL, NULL, 1, 15),
  ('CHR', 'OBSERV', 'Observação', 'OBSERV', NULL, 'C', 40, 254, NULL, 1, 16)
ON CONFLICT DO NOTHING;

-- The states of an instalment receivable ('C' cancelled).
INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, desdom)
SELECT n, 'REC', 'FLGEST', v, d
  FROM (VALUES (919101, 'A', 'Em aberto'), (919102, 'B', 'Baixada'), (919103, 'C', 'Cancelada')) AS v(n, v, d)
 WHERE NOT EXISTS (SELECT 1 FROM tt_dom dom WHERE dom.codarq = 'REC' AND dom.nomcpo = 'FLGEST' AND dom.codchr = v.v)
   AND NOT EXISTS (SELECT 1 FROM tt_dom dom WHERE dom.codtab = v.n);

-- The branch's company data, its city and its own partner row with its address.
INSERT INTO tt_mun (codigo, nomcid, sigest, codibg) VALUES (3550308, 'SÃO PAULO', 'SP', '3550308')
ON CONFLICT DO NOTHING;
UPDATE td_fil SET razsoc = 'LOJARA COMÉRCIO DE ROUPAS LTDA', endere = 'RUA DA CONSOLAÇÃO', codcid = 3550308
 WHERE codfil = '001' AND razsoc IS NULL;
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, numdoc, signat, flgtip) VALUES
  ('001', '     0', 'LOJARA COMÉRCIO DE ROUPAS LTDA', 'LOJA CENTRO', '12.345.678/0001-90', 2, 5),
  ('001', '   304', 'TRANSPORTES RÁPIDO PAULISTA LTDA', 'RÁPIDO PAULISTA', '22.333.444/0001-55', 2, 1)
ON CONFLICT DO NOTHING;
INSERT INTO tt_rel (filpar, codpar, tippar) VALUES ('001', '   304', 'T') ON CONFLICT DO NOTHING;
INSERT INTO tt_end (filcli, codcli, codfil, numend, tipend, endere, numero, comple, bairro, nomcid, sigest,
                    codcep, codlog, codddd, numfon, numdoc, insest, signat) VALUES
  ('001', '     0', '001', 1, 2, 'RUA DA CONSOLAÇÃO', '1200', 'LOJA 1', 'CONSOLAÇÃO', 'SÃO PAULO', 'SP',
   '01302', '000', '11', '31234567', '12.345.678/0001-90', '110042490114', 2),
  ('001', '   304', '001', 1, 2, 'AVENIDA DO ESTADO', '3100', NULL, 'CAMBUCI', 'SÃO PAULO', 'SP',
   '01516', '100', '11', '32105544', '22.333.444/0001-55', '114455667118', 2)
ON CONFLICT DO NOTHING;
UPDATE tt_cli SET insest = '114455667118' WHERE filcli = '001' AND codcli = '   304' AND insest IS NULL;

-- The NF-e 3001 goes by the carrier in two boxes.
UPDATE tt_ven SET filtra = '001', codtra = '   304', numvol = '2', especi = 'CAIXA', marcas = 'LOJARA',
                  numcon = '1/2', pesbru = 3.4, pesliq = 3.1
 WHERE codfil = '001' AND sequen = '      3001' AND filtra IS NULL;

-- The IPI legal frameworks and CEST codes the items choose from; one CEST no longer in use.
INSERT INTO tt_enq (codenq, desenq) VALUES
  ('001', 'IMUNIDADE - LIVROS, JORNAIS E PERIÓDICOS'),
  ('101', 'SUSPENSÃO - PRODUTOS COM DESTINO À ZONA FRANCA'),
  ('350', 'ISENÇÃO - PRODUTOS DE VESTUÁRIO ADQUIRIDOS POR ENTIDADES'),
  ('999', 'TRIBUTAÇÃO NORMAL IPI; OUTROS')
ON CONFLICT DO NOTHING;
INSERT INTO tt_ces (codces, desces, cesati) VALUES
  ('2805700', 'ARTIGOS DE VESTUÁRIO DE MALHA', 'T'),
  ('2805800', 'ARTIGOS DE VESTUÁRIO DE MALHA (ANTIGO)', 'F'),
  ('2806100', 'CALÇAS E BERMUDAS DE TECIDO', 'T'),
  ('2899900', 'OUTROS PRODUTOS DE VESTUÁRIO', 'T')
ON CONFLICT DO NOTHING;
INSERT INTO tt_cesxncm (codces, codncm) VALUES
  ('2805700', '6109'), ('2805800', '6109'), ('2806100', '6203'), ('2899900', '*')
ON CONFLICT DO NOTHING;
UPDATE tt_ive SET sitipi = '99', codenq = '999', codces = '2805700'
 WHERE codfil = '001' AND sequen = '      3001' AND numite = 1 AND codenq IS NULL;
UPDATE tt_ive SET sitipi = '52', codenq = '350'
 WHERE codfil = '001' AND sequen = '      3001' AND numite = 2 AND codenq IS NULL;

-- A correction letter of the NF-e 3001, an authorisation of its discount, its card operation
-- and a second salesperson.
INSERT INTO tt_cee (codfil, sequen, datinc, indemi, textoc, datreg, protoc, filven, seqven) VALUES
  ('001', '       901', '2026-03-20 15:10:00', 'S', 'Correcao do complemento do endereco de entrega: CASA 2 FUNDOS',
   '2026-03-20 15:11:42', '135260000091201', '001', '      3001')
ON CONFLICT DO NOTHING;
INSERT INTO tt_aut (codfil, sequen, tipaut, filusu, codusu, datope, modulo, comple, seqven) VALUES
  ('001', '       801', 1, '001', '     2', '2026-03-20 10:12:00', 'PDV', 'DESCONTO DE 5% AUTORIZADO', '      3001')
ON CONFLICT DO NOTHING;
INSERT INTO tt_ope (codfil, sequen, numecf, trn_id, cupfis, numite, vlrope, datope, tipope, docume, filcli, codcli,
                    filrec, seqrec) VALUES
  ('001', '       701', '001', 'TRN0003001', '003001', 1, 302.50, '2026-03-20 10:14:00', 'CRÉDITO À VISTA',
   'CIELO - VISA CREDITO AUT 123456', '001', '   301', '001', '      3001')
ON CONFLICT DO NOTHING;
INSERT INTO tt_vdd (codfil, sequen, filven, seqven, filvdd, codvdd, tipvdd) VALUES
  ('001', '       601', '001', '      3001', '001', '     2', 'O')
ON CONFLICT DO NOTHING;

-- The store's custom field of the sales: the customer's purchase order.
ALTER TABLE tp_ven ADD COLUMN IF NOT EXISTS pedcli varchar(20);
INSERT INTO tp_lay (codtab, nomcpo, nomusu, descpo, tipcpo, tipfil) VALUES
  ('PVEN', 'PEDCLI', 'Pedido do Cliente', 'Pedido do Cliente', 'C', NULL)
ON CONFLICT DO NOTHING;
INSERT INTO tp_ven (codfil, sequen, pedcli) VALUES ('001', '      3001', '7781') ON CONFLICT DO NOTHING;

-- The chart of accounts of the receivables and the postings of the NF-e's instalments.
INSERT INTO tt_cta (codfil, sequen, tipcta, titcta, filsup, seqsup, tipsup) VALUES
  ('001', '      1000', 'G', 'ATIVO CIRCULANTE', NULL, NULL, NULL),
  ('001', '      1101', 'N', 'CAIXA', '001', '      1000', 'G'),
  ('001', '      1102', 'G', 'CLIENTES A RECEBER', '001', '      1000', 'G'),
  ('001', '      1103', 'G', 'CHEQUES A RECEBER', '001', '      1000', 'G'),
  ('001', '      3000', 'G', 'RECEITAS', NULL, NULL, NULL),
  ('001', '      3101', 'G', 'RECEITA DE VENDAS', '001', '      3000', 'G')
ON CONFLICT DO NOTHING;
INSERT INTO tr_fin (origem, codfil, sequen, numpar, subpar, seqlan, datlan, vlrlan, vlrcrt, filcta, seqcta, tipcta,
                    filcrt, seqcrt, tipcrt, filcli, codcli, flgflx, atu_em) VALUES
  ('REC', '001', '      3001', ' 1', ' ', 1, '2026-03-20 10:15:00', 302.50, 302.50, '001', '      1102', 'G',
   '001', '      3101', 'G', '001', '   301', 'R', '2026-03-20 10:15:00'),
  ('REC', '001', '      3001', ' 2', ' ', 1, '2026-03-20 10:15:00', 202.50, 202.50, '001', '      1103', 'G',
   '001', '      3101', 'G', '001', '   301', 'R', '2026-03-20 10:15:00')
ON CONFLICT DO NOTHING;

-- The billing document of current-account sales that invoiced the posting of the note 3002
-- (processed); a posting of the note 3003 it had invoiced was cancelled.
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, flgest, imprim, filusu, codusu,
                    filven, codven, filcli, codcli, filent, endent, filfat, endfat, filcob, endcob, filpgt, codpgt,
                    codnat, ufloja, codctr, financ, emides, vlrnot, descon, vlrliq, flgnfe, modnot) VALUES
  ('001', '      3010', '075', 'CC', '  3010', 1, '2026-03-31 18:00:00', 'A', 'T', '001', '     2',
   '001', '     3', '001', '   302', '001', 1, '001', 1, '001', 1, '001', '  4',
   5102, 'T', '1', 'T', 'F', 120.00, 0, 120.00, NULL, NULL)
ON CONFLICT DO NOTHING;
UPDATE tt_ccc SET filfat = '001', seqfat = '      3010'
 WHERE codfil = '001' AND sequen = '      4002' AND seqfat IS NULL;
INSERT INTO tt_ccc (codfil, sequen, codven, seqven, numpar, subpar, filcli, codcli, filusu, codusu, datope, tipccc,
                    vlrlan, numdoc, comple, placas, numecf, status, chkfat, filfat, seqfat) VALUES
  ('001', '      4003', '001', '      3003', ' 1', ' ', '001', '   302', '001', '     2', '2026-03-23 14:00:00', 1,
   89.90, 'CC-3003-1', NULL, NULL, '002', 'C', 'T', '001', '      3010')
ON CONFLICT DO NOTHING;
UPDATE tt_ven SET seqfat = '      3010' WHERE codfil = '001' AND sequen = '      3002' AND seqfat IS NULL;
