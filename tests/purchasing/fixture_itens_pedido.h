// The order items' fixture on top of the demo store and the order screen's fixture: the jeans
// supplier's standing cost percentages (+10 on the blue P, -10 on the blue M) with its own taxes
// on the P, a simulated tax row from São Paulo for the blue M, purchase multiples, a deactivated
// grade item and one branch 001 does not buy, and order 9401 of the jeans supplier with an open
// item, a delivered one and another open one delivered to branch 002, each with its item discounts, the header's totals
// those of its items.
#pragma once

inline const char *const kFixtureItensPedido = R"SQL(
UPDATE tt_pxf SET daccus = 10, peripi = 5, pericm = 7, basicm = 90
 WHERE filfor = '001' AND codfor = '   102' AND filmat = '001' AND codmat = '    2' AND codcor = 3 AND codtam = 11;
UPDATE tt_pxf SET daccus = -10, basicm = NULL
 WHERE filfor = '001' AND codfor = '   102' AND filmat = '001' AND codmat = '    2' AND codcor = 3 AND codtam = 12;
UPDATE tt_gra SET qtdmul = 6 WHERE refpro = 'BER800-PT-M';
UPDATE tt_gra SET qtdmul = 0.5 WHERE refpro = 'TEN600-U';
UPDATE tt_gra SET qtdmul = 0.001 WHERE refpro = 'COP''700';
UPDATE tt_gra SET signat = -3 WHERE refpro = 'BER800-PT-P';
INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, fazcmp) VALUES
  ('001', '001', '    8', 2, 12, 0, 'F')
ON CONFLICT (codfil, filmat, codmat, codcor, codtam, codmul) DO UPDATE SET fazcmp = excluded.fazcmp;

INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, qtdtot, vlrtot,
                    vlrfre, descon, outtax, vlrbon, vlrliq, filend, numend) VALUES
  ('001', '    9401', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-04-01 10:00', 7, 448.20,
   6, 0, 0, 0, 454.20, '001', 1);
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, vlruni, vlrdes, vlrite, vlrfre, ipiite, icmite, basicm, vlricm, outicm,
                    iseicm, filent, codmul, codmoe, qtdcan, qtdent, vlrven) VALUES
  ('001', '    9401', 1, 1, '    940101', '001', '    2', 3, 11, 'CAL200-AZ-P', 'A',
   2, 1, 2, 62, 0, 124, 2, 5, 12, 124, 14.88, 0, 0, '001', 0, 0, 0, 0, 0),
  ('001', '    9401', 2, 2, '    940102', '001', '    2', 3, 12, 'CAL200-AZ-M', 'E',
   3, 1, 3, 62, 0, 186, 3, 0, 12, 186, 22.32, 0, 0, '001', 0, 0, 0, 3, 0),
  ('001', '    9401', 3, 3, '    940103', '001', '    2', 3, 13, 'CAL200-AZ-G', 'A',
   2, 1, 2, 66, 0, 132, 1, 0, 12, 132, 15.84, 0, 0, '002', 0, 0, 0, 0, 0);
INSERT INTO tt_dxi (codfil, numdes, seqipe, tipdes, descon) VALUES
  ('001', 1, '    940101', 1, 5), ('001', 2, '    940101', 1, 2),
  ('001', 1, '    940102', 1, 5), ('001', 1, '    940103', 1, 3);
)SQL";

// The simulated tax row, once the queued supplier-tax changes were worked off.
inline const char *const kFixtureSimuladoItens = R"SQL(
INSERT INTO tt_ifc (filmat, codmat, codcor, codtam, filfor, codfor, uf_ori, filcmp, outtax, vlrfre, vlrseg, basipi,
                    vlripi, vlripifre, basicm, vlricm, bas_st, vlr_st, pericm, lucmva, desrat, redicm)
VALUES ('001', '    2', 3, 12, '001', '   102', 'SP', '001', 0, 0, 0, 200, 10, 0, 50, 6, 0, 0, 12, 0, 0, 20);

)SQL";
