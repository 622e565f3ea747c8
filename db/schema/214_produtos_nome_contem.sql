-- The name search of the grade replication: description and technical details, each trimmed,
-- joined, compared with LIKE 'text%' or '%text%'. A trigram index on that very expression
-- serves both without reading every product.
CREATE INDEX IF NOT EXISTS ix_pro_nome_contem ON tt_pro
  USING gin ((rtrim(ltrim(COALESCE(desmat, ''))) || rtrim(ltrim(COALESCE(espmat, '')))) public.gin_trgm_ops);
