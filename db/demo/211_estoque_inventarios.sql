-- Stock entries and inventories of the demo store: the entry reasons of each sign (one only
-- for Campinas), stock entries allowed (tt_ied "MOV"), the days back and forward users may date
-- an entry, three inventories of branch 001 (open, applied, cancelled), the two collector
-- layouts with the export query of the collectors' reference list. The files
-- 210_coletor_posicoes.txt and 210_coletor_delimitado.txt beside this one are collector
-- readings of the open inventory's T-shirts, one for each layout.

-- Reasons: + 1 and 3, - 4 and 5, * 2 exist; an entry reason of Campinas only.
INSERT INTO td_lan (codtab, deslan, sinlan, lanati, lanedi, lanvlr, fillan) VALUES
  (6, 'BONIFICAÇÃO DE FORNECEDOR - CAMPINAS', '+', 'T', 'T', 'C', '002'),
  (7, 'CONSUMO INTERNO', '-', 'T', 'F', 'M', NULL);

INSERT INTO tt_ied (tabela, import, export, inclui, altera, exclui, mantem) VALUES
  ('MOV', 'T', 'T', 'T', 'F', 'F', 'T');

-- The manager may date entries a month back and one day ahead; the salesman two days back.
UPDATE tt_usu SET mindat = 30, maxdat = 1 WHERE filusu = '001' AND codusu = '     2';
UPDATE tt_usu SET mindat = 2 WHERE filusu = '001' AND codusu = '     3';

-- Inventories, numbered by sqinv.
--   1  open: the T-shirts in the main stock, generated today by the manager (the database
--      stamps datcri); counted in part
--   2  applied yesterday: the caps, one short, posted as an exit of reason 4
--   3  cancelled: the socks
INSERT INTO tt_inv (codfil, sequen, titinv, filcri, codcri, datcri, filenc, codenc, datenc, flgest, codmul) VALUES
  ('001', '         1', 'CAMISETAS - ESTOQUE PRINCIPAL', '001', '     2', NULL, NULL, NULL, NULL, 'A', 0),
  ('001', '         2', 'BONÉS - CONTAGEM SEMANAL', '001', '     2',
   date_trunc('day', localtimestamp(0)) - interval '1 day' + interval '8 hours', '001', '     2',
   date_trunc('day', localtimestamp(0)) - interval '1 day' + interval '18 hours', 'E', 0),
  ('001', '         3', 'MEIAS', '001', '     2',
   date_trunc('day', localtimestamp(0)) - interval '5 days' + interval '8 hours', NULL, NULL, NULL, 'C', NULL);
SELECT setval('sqinv', greatest(3, (SELECT last_value FROM sqinv)));

INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv, conpri, conult)
SELECT '001', '         1', row_number() OVER (ORDER BY sal.codcor, sal.codtam), sal.filmat, sal.codmat, sal.codcor,
       sal.codtam, sal.qtdest, sal.reserv,
       CASE sal.codtam WHEN 11 THEN sal.qtdest END,
       CASE WHEN sal.codcor = 1 AND sal.codtam = 12 THEN sal.qtdest - 1
            WHEN sal.codcor = 1 AND sal.codtam = 13 THEN sal.qtdest + 1 END
  FROM tt_sal sal
 WHERE sal.codfil = '001' AND sal.codmul = 0 AND sal.filmat = '001' AND sal.codmat = '    1';
INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv, conpri, conult)
SELECT '001', '         2', 1, sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.qtdest, sal.reserv, NULL,
       sal.qtdest - 1
  FROM tt_sal sal
 WHERE sal.codfil = '001' AND sal.codmul = 0 AND sal.filmat = '001' AND sal.codmat = '    3';
INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv)
SELECT '001', '         3', 1, sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.qtdest, sal.reserv
  FROM tt_sal sal
 WHERE sal.codfil = '001' AND sal.codmul = 0 AND sal.filmat = '001' AND sal.codmat = '    5' AND sal.codtam = 31;

-- The applied inventory's difference: one cap short, at its replacement cost.
INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, atu_em, qtdmov, vlrmov, filusu, codusu,
                    tipmov, sitmov, docume, tiplan)
SELECT '001', iin.filmat, iin.codmat, iin.codcor, iin.codtam, 0, inv.datenc, inv.datenc, iin.conult - iin.qtdest,
       abs(iin.conult - iin.qtdest) * gra.cusrep, '001', '     2', 'A', 'N', '001/         2', 4
  FROM tt_iin iin
  JOIN tt_inv inv ON inv.codfil = iin.codfil AND inv.sequen = iin.sequen
  JOIN tt_gra gra ON gra.filmat = iin.filmat AND gra.codmat = iin.codmat AND gra.codcor = iin.codcor
                 AND gra.codtam = iin.codtam
 WHERE iin.codfil = '001' AND iin.sequen = '         2' AND iin.conult <> iin.qtdest;

-- Collector layouts: fixed positions (code 1-13, quantity 14-19 with two implied decimals,
-- codes normalised) and fields separated by ";" (a title line, a decimal comma).
INSERT INTO td_col (codtab, nomcol, colati, delimi, iniref, fimref, iniqtd, fimqtd, colref, colqtd, header, footer,
                    sepdec, qtddec, zeresq) VALUES
  (1, 'COLETOR PADRÃO (POSIÇÕES FIXAS)', 'T', NULL, 1, 13, 14, 19, NULL, NULL, 'F', 'F', NULL, 2, 'T'),
  (2, 'COLETOR CSV (PONTO E VÍRGULA)', 'T', 59, NULL, NULL, NULL, NULL, 1, 2, 'T', 'F', ',', 0, 'F');

-- The reference list written for the collectors: every barcode.
INSERT INTO tt_out (codexp, codtab, sqlout) VALUES
  ('COLETOR', 'REF', 'SELECT EAN.CODEAN FROM TT_EAN EAN ORDER BY EAN.CODEAN');
UPDATE tt_cfg SET codexp_coletor = 'COLETOR';
