-- Price formation, simulated supplier taxes and what the product screens read, in the demo
-- store: the price formation with simulated prices and psychological prices switched on;
-- supplier taxes of the T-shirts (bought in São Paulo) and the jeans (from Rio de Janeiro) with
-- their simulated prices and taxes; the price-formation work rows of the branch-001 purchases
-- and of the registration; NCM codes of every level with their tax models and a CEST code;
-- product and grade characteristics of each type; sales-suggestion rules of each kind and the
-- summary generated from them; deactivation reasons and substitution margins. The changes
-- queue their supplier-tax recalculation (tm_ifc) as they are made.

UPDATE tt_cfg SET fpv_preco_simulado = 'T', filcmp = '001', pre_psi_utiliza = 'T';

-- Tax-regime class of the products the recalculation reaches.
INSERT INTO td_rgc (codtab, desrgc, rgcati, flgenc) VALUES (1, 'TRIBUTAÇÃO NORMAL', 'T', 'F');
UPDATE tt_pro SET codrgc = 1 WHERE filmat = '001' AND codmat IN ('    1', '    2', '   10');

-- The suppliers' taxes per state of origin, their simulated prices and the taxes simulated.
INSERT INTO tt_ifo (codfil, filmat, codmat, filfor, codfor, uf_ori, oripro, icmtip, flgsub, pericm_int_orig,
                    pericm_int_dest, pericm_for_dest, redicm, flgred_icm_p_st, permva, peripi) VALUES
  ('001', '001', '    1', '001', '   101', 'SP', '0', '0', 'F', 18, 18, 18, 0, 'F', 0, 0),
  ('001', '001', '    2', '001', '   102', 'RJ', '0', '0', 'F', 20, 18, 12, 0, 'F', 0, 0);
UPDATE tt_pxf SET presim = precom, dacsim = 0, fresim = CASE codmat WHEN '    2' THEN 1.50 ELSE 0 END
 WHERE filmat = '001' AND codmat IN ('    1', '    2') AND tipfor = 'F';
INSERT INTO tt_ifc (filmat, codmat, codcor, codtam, filfor, codfor, uf_ori, filcmp, outtax, vlrfre, vlrseg, basipi,
                    vlripi, vlripifre, basicm, vlricm, bas_st, vlr_st, pericm, lucmva, desrat, redicm)
SELECT pxf.filmat, pxf.codmat, pxf.codcor, pxf.codtam, pxf.filfor, pxf.codfor, ifo.uf_ori, '001', 0, pxf.fresim, 0,
       0, 0, 0, pxf.presim + pxf.fresim,
       round((pxf.presim + pxf.fresim) * CASE ifo.uf_ori WHEN 'SP' THEN ifo.pericm_int_orig ELSE ifo.pericm_for_dest END / 100, 2),
       0, 0, CASE ifo.uf_ori WHEN 'SP' THEN ifo.pericm_int_orig ELSE ifo.pericm_for_dest END, 0, 0, 0
  FROM tt_pxf pxf
  JOIN tt_ifo ifo ON ifo.filmat = pxf.filmat AND ifo.codmat = pxf.codmat AND ifo.filfor = pxf.filfor
                 AND ifo.codfor = pxf.codfor
 WHERE pxf.tipfor = 'F';

-- The profit and markup stored per price table, the items with psychological prices, the
-- items' last purchases and last price formation.
UPDATE tt_pre SET perluc = CASE codpre WHEN 1 THEN 30 ELSE 20 END, markup = CASE codpre WHEN 1 THEN 45 ELSE 35 END
 WHERE filpre = '001' AND filmat = '001' AND codmat IN ('    1', '    2');
UPDATE tt_gra SET prepsi = 'T' WHERE filmat = '001' AND codmat = '    1';
UPDATE tt_gra gra SET filcom = ult.codfil, seqcom = ult.sequen, itecom = ult.numite,
                      datfpv = date_trunc('day', localtimestamp(0)) - interval '40 days'
  FROM (SELECT DISTINCT ON (ico.filmat, ico.codmat, ico.codcor, ico.codtam)
               ico.codfil, ico.sequen, ico.numite, ico.filmat, ico.codmat, ico.codcor, ico.codtam
          FROM tt_ico ico JOIN tt_com com ON com.codfil = ico.codfil AND com.sequen = ico.sequen
         WHERE ico.codfil = '001'
         ORDER BY ico.filmat, ico.codmat, ico.codcor, ico.codtam, com.datope DESC, ico.numite DESC) ult
 WHERE gra.filmat = ult.filmat AND gra.codmat = ult.codmat AND gra.codcor = ult.codcor AND gra.codtam = ult.codtam
   AND gra.codmat IN ('    1', '    2');

-- Price-formation work rows: one per item of the branch-001 purchases of T-shirts and jeans,
-- and one per item of the T-shirts, jeans, caps and sunscreen for the formation from the
-- registration (simulated price, no document). Sale taxes and expenses: PIS 1.65 %, COFINS
-- 7.6 %, CSLL 2.88 %, IRPJ 1.2 %, ICMS 18 %, commission 3 %, variable 5 % and fixed 2 %
-- expenses; a profit of 30 % (the acquisition cost net of the ICMS credit, the price formed
-- from it, the markup over it).
INSERT INTO tw_fpv (codfil, sequen, codser, subser, numnot, numite, docume, datope, datcmp, atu_em, row_num, alterado,
                    filmat, codmat, codcor, codtam, refpro, desmat, espmat, itediv, itesub, orddiv, ordsub,
                    filfor, codfor, nomcli, ultnom, uf_for,
                    qtdmov, vlrmov, vlruni, vlrfre, vlrseg, ipicom, icmcom, vlrsub, vlrtot, descon, outtax, vlrliq,
                    desite, ipiite, icmite, subite, freite, segite, taxite, vlricm, vlripi, compis, comcof,
                    resicm, icmsre, aficus, acrfin, cusaqs, cusrep, perdif, pertot,
                    venpis, vencof, persoc, perive, percom, perope, peropefix, perenc, perire,
                    perluc, precal, preatu, edperluc, edprecal, markup, vlrmrk, acasug, prepsi, atucus, ultela, diaela,
                    subtri)
SELECT doc.codfil, doc.sequen, doc.codser, doc.subser, doc.numnot, doc.numite, doc.docume, doc.datope, doc.datcmp,
       doc.datope, row_number() OVER (ORDER BY doc.sequen NULLS LAST, doc.numite, gra.codcor, gra.codtam), ' ',
       gra.filmat, gra.codmat, gra.codcor, gra.codtam, gra.refpro, pro.desmat, pro.espmat, div.nomite, sub.nomite,
       div.orddiv, sub.ordsub, doc.filfor, doc.codfor, cli.nomcli, cli.ultnom, doc.uf,
       doc.qtdmov, doc.vlrmov, doc.vlruni, 0, 0, 0, doc.icm, 0, doc.vlrmov, 0, 0, doc.vlrmov,
       0, 0, doc.icm, 0, 0, 0, 0, round(doc.vlruni * doc.icm / 100, 4), 0, 0, 0,
       18, 0, 0, 0, round(doc.vlruni * (1 - doc.icm / 100), 4), gra.cusrep,
       round((doc.vlruni * (1 - doc.icm / 100) - gra.cusrep) / nullif(gra.cusrep, 0) * 100, 4), 0,
       1.65, 7.6, 2.88, 18, 3, 5, 2, 0, 1.2,
       30, round(doc.vlruni * (1 - doc.icm / 100) / (1 - 41.33 / 100 - 0.30), 4), NULL, 30,
       round(doc.vlruni * (1 - doc.icm / 100) / (1 - 41.33 / 100 - 0.30), 4), 45,
       round(doc.vlruni * (1 - doc.icm / 100), 4), 'F', gra.prepsi, 'T', 1, 30, '0'
  FROM (SELECT com.codfil, com.sequen, com.codser, com.subser, com.numnot, ico.numite,
               'NF ' || btrim(com.codser) || '/' || btrim(com.numnot) AS docume, com.datope, com.datcmp,
               com.filfor, com.codfor, ifo.uf_ori AS uf, ico.qtdmov, ico.vlrmov,
               round(ico.vlrmov / ico.qtdmov, 4) AS vlruni,
               CASE ifo.uf_ori WHEN 'SP' THEN ifo.pericm_int_orig ELSE ifo.pericm_for_dest END AS icm,
               ico.filmat, ico.codmat, ico.codcor, ico.codtam
          FROM tt_com com
          JOIN tt_ico ico ON ico.codfil = com.codfil AND ico.sequen = com.sequen
          JOIN tt_ifo ifo ON ifo.filmat = ico.filmat AND ifo.codmat = ico.codmat AND ifo.filfor = com.filfor
                         AND ifo.codfor = com.codfor
         WHERE com.codfil = '001'
        UNION ALL
        SELECT '001', NULL, NULL, NULL, NULL, NULL, 'CADASTRO', NULL, NULL, pxf.filfor, pxf.codfor,
               COALESCE(ifo.uf_ori, 'SP'), 1, COALESCE(pxf.presim, pxf.precom), COALESCE(pxf.presim, pxf.precom),
               COALESCE(CASE ifo.uf_ori WHEN 'SP' THEN ifo.pericm_int_orig ELSE ifo.pericm_for_dest END, 18),
               pxf.filmat, pxf.codmat, pxf.codcor, pxf.codtam
          FROM tt_pxf pxf
          LEFT JOIN tt_ifo ifo ON ifo.filmat = pxf.filmat AND ifo.codmat = pxf.codmat AND ifo.filfor = pxf.filfor
                              AND ifo.codfor = pxf.codfor
         WHERE pxf.tipfor = 'F' AND pxf.codmat IN ('    1', '    2', '    3', '   10')) doc
  JOIN tt_gra gra ON gra.filmat = doc.filmat AND gra.codmat = doc.codmat AND gra.codcor = doc.codcor
                 AND gra.codtam = doc.codtam
  JOIN tt_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat
  JOIN tt_div div ON div.codite = gra.codcor
  JOIN tt_sub sub ON sub.codite = gra.codtam
  JOIN tt_cli cli ON cli.filcli = doc.filfor AND cli.codcli = doc.codfor;

-- NCM codes of every level; the T-shirts and the jeans are their codes' tax models; an old
-- code deactivated.
INSERT INTO tt_ncm (codncm, nomncm, nivncm, flgati, codext, filmat, codmat) VALUES
  ('33', 'ÓLEOS ESSENCIAIS E RESINOIDES; PRODUTOS DE PERFUMARIA OU DE TOUCADOR', 2, 'T', NULL, NULL, NULL),
  ('33049910', 'CREMES DE BELEZA, CREMES NUTRITIVOS E LOÇÕES TÔNICAS; PROTETORES SOLARES', 8, 'T', NULL, NULL, NULL),
  ('61', 'VESTUÁRIO E SEUS ACESSÓRIOS, DE MALHA', 2, 'T', NULL, NULL, NULL),
  ('6109', 'CAMISETAS, INCLUINDO AS INTERIORES, DE MALHA', 4, 'T', NULL, NULL, NULL),
  ('610910', 'CAMISETAS DE MALHA, DE ALGODÃO', 6, 'T', NULL, NULL, NULL),
  ('61091000', 'CAMISETAS DE MALHA, DE ALGODÃO', 8, 'T', 'VM-6109', '001', '    1'),
  ('61091090', 'CAMISETAS DE MALHA, DE ALGODÃO (CÓDIGO ANTIGO)', 8, 'F', NULL, NULL, NULL),
  ('61159500', 'MEIAS DE MALHA, DE ALGODÃO', 8, 'T', NULL, NULL, NULL),
  ('62', 'VESTUÁRIO E SEUS ACESSÓRIOS, EXCETO DE MALHA', 2, 'T', NULL, NULL, NULL),
  ('62034200', 'CALÇAS E BERMUDAS DE ALGODÃO, DE USO MASCULINO', 8, 'T', 'VM-6203', '001', '    2'),
  ('62034300', 'CALÇAS E BERMUDAS DE FIBRAS SINTÉTICAS, DE USO MASCULINO', 8, 'T', NULL, NULL, NULL),
  ('64041900', 'CALÇADOS COM SOLA DE BORRACHA E PARTE SUPERIOR TÊXTIL', 8, 'T', NULL, NULL, NULL),
  ('65050090', 'CHAPÉUS E OUTROS ARTEFATOS DE USO SEMELHANTE', 8, 'T', NULL, NULL, NULL),
  ('70133700', 'COPOS DE VIDRO', 8, 'T', NULL, NULL, NULL)
ON CONFLICT (codncm) DO NOTHING;
INSERT INTO tt_ces (codces, desces, cesati) VALUES ('2002000', 'PROTETORES SOLARES E BRONZEADORES', 'T')
ON CONFLICT (codces) DO NOTHING;
INSERT INTO tt_cesxncm (codces, codncm) VALUES ('2002000', '3304') ON CONFLICT DO NOTHING;
UPDATE tt_pro SET codces = '2002000' WHERE filmat = '001' AND codmat = '   10';

-- Characterization: a product tree (fabric, with its care group) and a grade tree
-- (measures); attributes of every type: S text within limits, L logical, N number with limits
-- and decimals, C choice, D date, T free text.
INSERT INTO td_det (codtab, paidet, desdet, usodet, orddet) VALUES
  (1, NULL, 'TECIDO', 'P', 1),
  (2, 1, 'CUIDADOS', 'P', 1),
  (3, NULL, 'MEDIDAS', 'G', 1);
INSERT INTO td_crt (codtab, coddet, descrt, usodet, tipcrt, mincrt, maxcrt, deccrt, nn_crt, ordcrt) VALUES
  (11, 1, 'COMPOSIÇÃO', 'P', 'S', 'A', 'ZZZZ', NULL, 'T', 1),
  (12, 1, 'GRAMATURA (G/M²)', 'P', 'N', '100', '300', 0, 'F', 2),
  (13, 1, 'ESTAMPA', 'P', 'C', NULL, NULL, NULL, 'F', 3),
  (14, 2, 'LAVÁVEL À MÁQUINA', 'P', 'L', NULL, NULL, NULL, 'F', 1),
  (15, 1, 'LANÇAMENTO DA COLEÇÃO', 'P', 'D', '01/01/2020', NULL, NULL, 'F', 4),
  (16, 1, 'OBSERVAÇÃO', 'P', 'T', NULL, NULL, NULL, 'F', 5),
  (21, 3, 'COMPRIMENTO (CM)', 'G', 'N', '40', '120', 1, 'T', 1),
  (22, 3, 'LARGURA (CM)', 'G', 'N', '30', '80', 1, 'F', 2);
INSERT INTO td_lcr (codcrt, desles, ordlis) VALUES (13, 'LISA', 1), (13, 'LISTRADA', 2), (13, 'ESTAMPADA', 3);
INSERT INTO tt_crtxpro (filmat, codmat, codcrt, usodet, tipcrt, descrt) VALUES
  ('001', '    1', 11, 'P', 'S', 'ALGODÃO 100%'),
  ('001', '    1', 12, 'P', 'N', '160'),
  ('001', '    1', 13, 'P', 'C', 'LISA'),
  ('001', '    1', 14, 'P', 'L', 'T'),
  ('001', '    1', 15, 'P', 'D', '01/03/2026');
INSERT INTO tt_crtxgra (filmat, codmat, codcor, codtam, codcrt, usodet, tipcrt, descrt)
SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam, 21, 'G', 'N',
       CASE gra.codtam WHEN 11 THEN '68,0' WHEN 12 THEN '71,0' ELSE '74,0' END
  FROM tt_gra gra WHERE gra.filmat = '001' AND gra.codmat = '    1';

-- Sales suggestions of each kind and the summary the product screen generates from them:
--   the black M T-shirt suggests the cap (one grade item);
--   the jeans suggest the Bermudas (one product: every item of it);
--   the cap suggests the ARAPUÃ brand (rules: every item of the brand's products);
--   the running shoes suggest department 2, class 3 (rules).
INSERT INTO tt_cxg (codfil, filmat, codmat, codcor, codtam, filcxg, codcxg, corcxg, tamcxg, filmar, codmar, tipmar,
                    depart, class1) VALUES
  ('001', '001', '    1', 1, 12, '001', '    3', 100, 100, NULL, NULL, NULL, NULL, NULL),
  ('001', '001', '    2', NULL, NULL, '001', '    8', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', '001', '    3', NULL, NULL, NULL, NULL, NULL, NULL, '001', '   101', 'M', NULL, NULL),
  ('001', '001', '    6', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2, 3);
INSERT INTO tr_cxg (filmat, codmat, codcor, codtam, filcxg, codcxg, corcxg, tamcxg)
SELECT filmat, codmat, codcor, codtam, filcxg, codcxg, corcxg, tamcxg FROM tv_cxg;

-- Deactivation reasons (one not in use) and the substitution margins of São Paulo.
INSERT INTO td_ina (codtab, desina, inaati, usoina) VALUES
  (1, 'FORA DE LINHA', 'T', 'P'),
  (2, 'SUBSTITUÍDO POR OUTRO PRODUTO', 'T', 'Q'),
  (3, 'FORNECEDOR DESCONTINUADO', 'F', 'P');
INSERT INTO tt_sbt (estado, codmar, margem) VALUES ('SP', 0, 30), ('SP', 1, 40), ('SP', 2, 56.87), ('RJ', 0, 35);
