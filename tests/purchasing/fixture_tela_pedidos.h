// The order screen's fixture on top of the demo store: branches as suppliers (one of the same
// company, one of another company, one whose formatted document begins like the company's),
// a supplier with a standing discount, orders in the states the screen shows differently
// (delivered, rejected, an unknown state, transmitted, exchanged electronically with and
// without its mark), an order whose items a receipt partly took, a branch and a buyer for the
// limits, and two supervisors.
#pragma once

inline const char *const kFixtureTelaPedidos = R"SQL(
INSERT INTO td_fil (codfil, nomfil, cgcfil, filati, ufloja) VALUES
  ('003', 'FRANQUIA NORTE', '98.765.432/0001-10', 'T', 'SP'),
  ('004', 'LOJA PARCEIRA', '12.345.699/0001-05', 'T', 'SP'),
  ('009', 'LOJA LIMITES', '12.345.678/0009-00', 'T', 'SP')
ON CONFLICT (codfil) DO NOTHING;
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, numdoc) VALUES
  ('002', '     0', 'LOJARA COMÉRCIO DE ROUPAS LTDA', 'LOJA CAMPINAS', '12.345.678/0002-71'),
  ('003', '     0', 'NORTE MODAS LTDA', 'FRANQUIA NORTE', '98.765.432/0001-10'),
  ('004', '     0', 'PARCEIRA MODAS LTDA', 'LOJA PARCEIRA', '12.345.699/0001-05')
ON CONFLICT DO NOTHING;
INSERT INTO tt_rel (filpar, codpar, tippar) VALUES
  ('001', '     0', 'F'), ('002', '     0', 'F'), ('003', '     0', 'F'), ('004', '     0', 'F')
ON CONFLICT DO NOTHING;
-- a supplier whose standing discount is a discount (the demo's jeans supplier has an increase)
UPDATE tt_cli SET descon = -5 WHERE filcli = '001' AND codcli = '   101';
UPDATE tt_rel SET tipdes = 1 WHERE filpar = '001' AND codpar = '   101' AND tippar = 'F';

INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, datent,
                    vlrtot, filend, numend, pedext, export, observ) VALUES
  ('001', '      18', 'E', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-03-01 10:00', NULL, 100, '001', 1, NULL, NULL, NULL),
  ('001', '      19', '0', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-03-02 10:00', NULL, 100, '001', 1, NULL, NULL, NULL),
  ('001', '      20', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-03-03 10:00', NULL, 100, '001', 1, NULL, 'T', NULL),
  ('001', '      21', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-03-04 10:00', NULL, 100, '001', 1, '4471', NULL, NULL),
  ('001', '      22', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-03-05 10:00', NULL, 100, '001', 1, '4472', NULL, NULL),
  ('001', '      23', 'X', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-03-06 10:00', NULL, 100, '001', 1, NULL, NULL, NULL),
  ('001', '      40', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-03-07 10:00', NULL, 248, '001', 1, NULL, NULL,
   '{\rtf1\ansi\deff0 {\fonttbl {\f0 Arial;}}\pard Entregar na doca 2\par Ligar antes\par}');
INSERT INTO ti_des (codfor, numped) VALUES ('001102', '000000004471');
-- order 40: an open item, an open item and a cancelled one a receipt took, a cancelled one it did not
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, vlruni, vlrite, filent, codmul, qtdcan, seqico, filico, numico) VALUES
  ('001', '      40', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 11, 'CAL200-AZ-P', 'A', 1, 1, 1, 62, 62, '001', 0, 0, NULL, NULL, NULL),
  ('001', '      40', 2, 2, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 12, 'CAL200-AZ-M', 'A', 1, 1, 1, 62, 62, '001', 0, 0, '       901', '001', 1),
  ('001', '      40', 3, 3, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 13, 'CAL200-AZ-G', 'C', 1, 1, 1, 62, 62, '001', 0, 1, '       901', '001', 2),
  ('001', '      40', 4, 4, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 11, 'CAL200-AZ-P', 'C', 1, 1, 1, 62, 62, '001', 0, 1, NULL, NULL, NULL);

-- the buyer of the limits and two people who may be asked to authorise
INSERT INTO tt_usu (filusu, codusu, apeusu, csenha) VALUES
  ('009', '    90', 'COMPRADORA', NULL),
  ('001', '    91', 'SUPERVISORA', upper(md5('senha91'))),
  ('001', '    92', 'ESTAGIARIO', upper(md5('senha92')));
INSERT INTO user_permission (filusu, codusu, numper) VALUES ('001', '    91', 73), ('001', '    91', 425);
)SQL";
