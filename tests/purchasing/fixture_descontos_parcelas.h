// The order screen's discounts and instalments on top of the demo store: two discount kinds;
// the jeans supplier's standing discounts for two grade items and its payment terms (three
// instalments, the first 30 days after delivery, every 30 days); order 92001 with an item of
// 100.00 without discounts of its own and one with its own 20 %, totals of 1000.00 and 20.00
// of freight, a delivery date; order 92002 without delivery date and with one instalment;
// order 92003 of the supplier 101 with one grade item on two lines and one more.
#pragma once

inline const char *const kFixtureDescontosParcelas = R"SQL(
INSERT INTO td_des (codtab, tipdes) VALUES (901, 'COMERCIAL TESTE'), (902, 'PRAZO TESTE')
ON CONFLICT (codtab) DO NOTHING;
UPDATE tt_rel SET parped = 3, pripar = 30, period = 30
 WHERE filpar = '001' AND codpar = '   102' AND tippar = 'F';
INSERT INTO tt_dxg (codfil, filmat, codmat, codcor, codtam, filfor, codfor, numdes, descon, tipdes) VALUES
  ('001', '001', '    2', 3, 11, '001', '   102', 1, 10, '901'),
  ('001', '001', '    2', 3, 11, '001', '   102', 2, 5, '902'),
  ('001', '001', '    2', 3, 12, '001', '   102', 1, 3, '902');

INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, datent,
                    qtdtot, vlrtot, outtax, vlrbon, vlrfre, descon, vlrliq, filend, numend) VALUES
  ('001', '   92001', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2026-11-01 10:00',
   timestamp '2027-01-01 00:00', 2, 1000, 0, 0, 20, 0, 1020, '001', 1),
  ('001', '   92002', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2026-11-01 10:00',
   NULL, 1, 100, 0, 0, 0, 0, 100, '001', 1);
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, unicom, univen, vlruni, vlrdes, vlrite, vlrfre, vlrven, ipiite, icmite,
                    basicm, vlricm, outicm, iseicm, filent, codmul, codmoe, qtdcan, qtdent) VALUES
  ('001', '   92001', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 11, 'CAL200-AZ-P', 'A',
   1, 1, 1, 'UN', 'UN', 100, 0, 100, 0, 0, 0, 12, 100, 12, 0, 0, '001', 0, 0, 0, 0),
  ('001', '   92001', 2, 2, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 12, 'CAL200-AZ-M', 'A',
   1, 1, 1, 'UN', 'UN', 100, 0, 100, 0, 0, 0, 12, 100, 12, 0, 0, '001', 0, 0, 0, 0),
  ('001', '   92002', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 11, 'CAL200-AZ-P', 'A',
   1, 1, 1, 'UN', 'UN', 100, 0, 100, 0, 0, 0, 12, 100, 12, 0, 0, '001', 0, 0, 0, 0);
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped,
                    qtdtot, vlrtot, filend, numend) VALUES
  ('001', '   92003', 'A', 'F', '001', '   101', '001', '     2', 0, timestamp '2026-11-01 10:00', 3, 300, NULL, NULL);
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, vlruni, vlrdes, vlrite, filent, codmul, codmoe, qtdcan, qtdent) VALUES
  ('001', '   92003', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 11, 'CAL200-AZ-P', 'A',
   1, 1, 1, 100, 0, 100, '001', 0, 0, 0, 0),
  ('001', '   92003', 2, 2, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 13, 'CAL200-AZ-G', 'A',
   1, 1, 1, 100, 0, 100, '001', 0, 0, 0, 0),
  ('001', '   92003', 3, 3, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 11, 'CAL200-AZ-P', 'A',
   1, 1, 1, 100, 0, 100, '001', 0, 0, 0, 0);
INSERT INTO tt_dxi (codfil, numdes, seqipe, tipdes, descon)
SELECT '001', 1, sequen, 901, 20 FROM tt_ipe WHERE codfil = '001' AND numped = '   92001' AND numite = 2;
INSERT INTO tt_cpe (codfil, numped, numpar, datven, vlrpar) VALUES
  ('001', '   92002', ' 1', timestamp '2026-12-01 00:00', 100);
)SQL";
