-- Purchases for the purchase search: the demo store's suppliers, purchases in each state
-- (settled, open, returned) with and without a freight document and of each document type.
INSERT INTO tt_rel (filpar, codpar, tippar) VALUES
  ('001', '   101', 'F'), ('001', '   102', 'F'), ('001', '   103', 'F')
ON CONFLICT DO NOTHING;

INSERT INTO tt_fre (codfil, sequen, codser, subser, numnot, filfor, codfor) VALUES
  ('001', '       501', '1', '  1', '     7001', '001', '   204')
ON CONFLICT DO NOTHING;

INSERT INTO tt_com (codfil, sequen, filfor, codfor, codser, subser, numnot, finnfe, datcmp, datope,
                    flgest, filfre, seqfre, chavea, tipnot, notesp, docume) VALUES
  ('001', '       901', '001', '   204', '1', '  1', '     4001', '1', '2026-03-02', '2026-03-03', 'Q',
   '001', '       501', '35260312345678000190550010000040011000040010', 'N', 'T', '1-1-4001'),
  ('001', '       902', '001', '   204', '1', '  1', '     4002', '1', '2026-03-10', '2026-03-11', 'A',
   NULL, NULL, NULL, 'A', 'F', '1-1-4002'),
  ('001', '       903', '001', '   207', '2', '   ', '     4003', '2', '2026-03-20', '2026-03-21', 'D',
   NULL, NULL, NULL, 'F', 'F', '2--4003'),
  ('002', '       904', '001', '   207', '1', '  1', '     4004', NULL, '2026-01-15', '2026-01-16', 'Q',
   NULL, NULL, NULL, 'N', 'T', '1-1-4004')
ON CONFLICT DO NOTHING;

-- The purposes of a purchase document.
INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, desdom)
SELECT n, 'COM', 'FINNFE', c, d
  FROM (VALUES (915501, '1', 'NORMAL'), (915502, '2', 'COMPLEMENTAR'), (915503, '3', 'AJUSTE'),
               (915504, '4', 'DEVOLUÇÃO')) AS v(n, c, d)
 WHERE NOT EXISTS (SELECT 1 FROM tt_dom WHERE codarq = 'COM' AND nomcpo = 'FINNFE' AND codchr = v.c);
