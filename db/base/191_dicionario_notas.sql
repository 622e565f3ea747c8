-- The data dictionary's description of the receivables of a sale (REC, the instalments tab of
-- the sale-document maintenance) and of the cheques (CHR, the cheque's detail), with the texts
-- of the receivables' states. A description or text already present is left as it is, so a
-- store's own dictionary keeps its titles.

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
