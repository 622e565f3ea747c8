-- The configuration row of the installation and the features every database has.
INSERT INTO tt_cfg (nomemp, rbpath, path_arquivos, singulint, pluralint, singuldec, pluraldec)
SELECT 'LOJARA', NULL, NULL, 'real', 'reais', 'centavo', 'centavos'
 WHERE NOT EXISTS (SELECT 1 FROM tt_cfg);

INSERT INTO tt_fun (nomfun) VALUES ('SEM_BDE') ON CONFLICT DO NOTHING;
