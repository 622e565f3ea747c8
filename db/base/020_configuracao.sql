-- The configuration row of the installation, its branch and the features every database has.
INSERT INTO tt_cfg (nomemp, rbpath, path_arquivos, singulint, pluralint, singuldec, pluraldec)
SELECT 'LOJARA', NULL, NULL, 'real', 'reais', 'centavo', 'centavos'
 WHERE NOT EXISTS (SELECT 1 FROM tt_cfg);

INSERT INTO td_fil (codfil, nomfil, filati)
SELECT codloj, 'MATRIZ', 'T' FROM tt_idf
 WHERE codloj IS NOT NULL AND NOT EXISTS (SELECT 1 FROM td_fil WHERE codfil = tt_idf.codloj);

INSERT INTO tt_fun (nomfun) VALUES ('SEM_BDE') ON CONFLICT DO NOTHING;
