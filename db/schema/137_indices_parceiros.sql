-- Indexes of the partner search by name on a large partner table. The search reads tv_pes,
-- whose three arms (the partner, its spouse, its contacts) each give busca1 from a column of
-- their own; the name condition is pushed into every arm, and each arm finds its rows through
-- its own index: "Inicia com" (busca1 LIKE 'TEXT%') through the upper-cased column with
-- text_pattern_ops, "Contém" (busca1 LIKE '%TEXT%') through the trigram index of the same
-- expression. The spouse and contact indexes hold only the rows their arm can give.

CREATE INDEX IF NOT EXISTS ix_cli_nome_inicia ON tt_cli (upper(nomcli) text_pattern_ops);
CREATE INDEX IF NOT EXISTS ix_cli_nome_contem ON tt_cli USING gin (upper(nomcli) public.gin_trgm_ops);

CREATE INDEX IF NOT EXISTS ix_cli_conjuge_inicia ON tt_cli (upper(conjug) text_pattern_ops)
  WHERE COALESCE(conjug, '') <> '';
CREATE INDEX IF NOT EXISTS ix_cli_conjuge_contem ON tt_cli USING gin (upper(conjug) public.gin_trgm_ops)
  WHERE COALESCE(conjug, '') <> '';

CREATE INDEX IF NOT EXISTS ix_con_contato_inicia ON tt_con (upper(contat) text_pattern_ops)
  WHERE COALESCE(contat, '') <> '';
CREATE INDEX IF NOT EXISTS ix_con_contato_contem ON tt_con USING gin (upper(contat) public.gin_trgm_ops)
  WHERE COALESCE(contat, '') <> '';
