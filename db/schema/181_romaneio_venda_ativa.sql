-- A sale travels on one manifest at a time: at most one active line ('N') per sale among all
-- manifests, while its cancelled lines ('C') may stay on any of them. When two stations save
-- the same sale onto two manifests at once, the second insert waits for the first station's
-- transaction and then fails on this index, so the losing save writes nothing.
-- (An installation whose manifests already hold a sale twice gets it once they are resolved:
-- db/regras.sql.)
CALL public.aplica_regra_unica(
  'ux_iro_venda_ativa', 'tt_iro',
  'CREATE UNIQUE INDEX IF NOT EXISTS ux_iro_venda_ativa ON tt_iro (filven, seqven) WHERE flgest = ''N''',
  'filven, seqven', 'flgest = ''N'' AND filven IS NOT NULL AND seqven IS NOT NULL',
  ARRAY['filven', 'seqven', 'flgest'],
  'uma venda tem no máximo uma linha ativa (FLGEST ''N'') entre todos os romaneios',
  'cancele (FLGEST ''C'') as linhas a mais de cada venda, deixando ativa só a do romaneio em que ela está');
