-- Something to assemble in the demo store: two pieces of furniture marked for assembly at the
-- customer's (MONTAR 'T', each with its assembly standard) and a sale of each, invoiced two
-- days before the demo was loaded, so that "Controle de Montagem" finds them ("Vendas") and
-- creates their assembly orders, to be given to the assembler MONTADOR.
--   note 2101, series 1, ECF 001: José da Silva (Centro), the TV rack
--   note 2102, series 1, ECF 001: Joana D'Avila (Zona Norte), the wardrobe

INSERT INTO td_mon (codtab, desmon) VALUES (1, 'MONTAGEM SIMPLES'), (2, 'MONTAGEM COMPLEXA')
ON CONFLICT DO NOTHING;

-- Their NCM codes, with the levels above them.
INSERT INTO tt_ncm (codncm, nomncm, nivncm, flgati) VALUES
  ('94', 'MÓVEIS; MOBILIÁRIO MÉDICO-CIRÚRGICO; COLCHÕES E SEMELHANTES', 2, 'T'),
  ('9403', 'OUTROS MÓVEIS E SUAS PARTES', 4, 'T'),
  ('940350', 'MÓVEIS DE MADEIRA DO TIPO UTILIZADO EM QUARTOS DE DORMIR', 6, 'T'),
  ('94035000', 'MÓVEIS DE MADEIRA DO TIPO UTILIZADO EM QUARTOS DE DORMIR', 8, 'T'),
  ('940360', 'OUTROS MÓVEIS DE MADEIRA', 6, 'T'),
  ('94036000', 'OUTROS MÓVEIS DE MADEIRA', 8, 'T')
ON CONFLICT DO NOTHING;

INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart,
                    unidad, unifor, valcon, codncm, oripro, valest, numite, montar, codmon, datcad) VALUES
  ('001', '   20', 'RACK PARA TV', 'MDF 1,80 M NOGUEIRA', 'RACK PARA TV', 'RAC1000', 2, '0', 1,
   'UN', 'UN', 1, '94036000', '0', 'T', 0, 'T', 1, date_trunc('day', localtimestamp) - interval '30 days'),
  ('001', '   21', 'GUARDA-ROUPA', 'CASAL 6 PORTAS BRANCO', 'GUARDA-ROUPA CASAL', 'GRD1100', 2, '0', 1,
   'UN', 'UN', 1, '94035000', '0', 'T', 0, 'T', 2, date_trunc('day', localtimestamp) - interval '30 days')
ON CONFLICT DO NOTHING;

INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, locali, precom, cusrep, qtdmul, pesliq, pesbru, volume) VALUES
  ('001', '   20', 100, 100, 'RAC1000', 'DEP-1', 310.00, 320.00, 1, 28.000, 31.000, 0.2500),
  ('001', '   21', 100, 100, 'GRD1100', 'DEP-2', 980.00, 1010.00, 1, 95.000, 102.000, 0.9000)
ON CONFLICT DO NOTHING;

INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, flgest, ultrea)
SELECT '001', tab.codpre, '001', p.codmat, 100, 100, p.preco * tab.fator, 'R', 'T', localtimestamp(0)
  FROM (VALUES ('   20', 699.90), ('   21', 1899.90)) p(codmat, preco)
 CROSS JOIN (VALUES (1, 1.0), (2, 0.85)) tab(codpre, fator)
ON CONFLICT DO NOTHING;

INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, flgest, imprim, filusu, codusu, filven, codven,
                    filcli, codcli, filent, endent, filfat, endfat, filcob, endcob, filpgt, codpgt, codnat, ufloja,
                    vlrnot, descon, vlrliq, flgnfe, modnot, observ, flgext)
SELECT '001', v.sequen, '001', '1 ', v.numnot, 0, date_trunc('day', localtimestamp(0)) - interval '2 days' + v.hora, 'Q',
       'T', '001', '     3', '001', '     3', '001', v.codcli, '001', 1, '001', 1, '001', 1, '001', '  1', 5102, 'F',
       v.vlrnot, 0, v.vlrnot, '1', '55', v.observ, 'F'
  FROM (VALUES ('      2101', '  2101', '   201', interval '15 hours', 699.90, 'MONTAR NA SALA, PAREDE DA JANELA'),
               ('      2102', '  2102', '   202', interval '16 hours 20 minutes', 1899.90, NULL)
       ) AS v(sequen, numnot, codcli, hora, vlrnot, observ)
ON CONFLICT DO NOTHING;

INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, filvdd, codvdd,
                    sitkit, sitmov, lanest, tippro, tip001, qtdmov, vlrmov, vlruni, ven_dathor)
SELECT '001', v.sequen, v.numite, '001', v.codmat, v.codcor, v.codtam, 0, '001', '     3',
       '2', 'N', 'S', '0', 'M', v.qtdmov, v.vlrmov, round(v.vlrmov / v.qtdmov, 4), ven.dathor
  FROM (VALUES ('      2101', 1, '   20', 100, 100, 1, 699.90),
               ('      2102', 1, '   21', 100, 100, 1, 1899.90)
       ) AS v(sequen, numite, codmat, codcor, codtam, qtdmov, vlrmov)
  JOIN tt_ven ven ON ven.codfil = '001' AND ven.sequen = v.sequen
ON CONFLICT DO NOTHING;
