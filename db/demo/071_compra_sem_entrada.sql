-- The demo store, continued: 4 jeans received in Campinas on an invoice whose entry date was
-- not filled in (only its purchase date, 6 days before the demo is loaded). The stock counts
-- such a purchase at its purchase date.

INSERT INTO tt_com (codfil, sequen, filfor, codfor, codser, subser, numnot, finnfe, datcmp, datope, flgest) VALUES
  ('002', '         2', '001', '   102', '1', '', '    8902', '1',
   date_trunc('day', localtimestamp) - interval '6 days', NULL, 'A')
ON CONFLICT DO NOTHING;

INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, vlr_cm, vlrcmg, qtd_cm, cusrep, cusfre, sitmov) VALUES
  ('002', '         2', 1, '001', '    2', 3, 12, 4, 248.00, 248.00, 236.00, 4, 64.50, 1.20, 'N')
ON CONFLICT DO NOTHING;
