-- The products of an NCM (tt_pro.codncm): the NCM tax model's copy updates every other product
-- of its code and copies the model's state, city and supplier rows to each of them.
CREATE INDEX IF NOT EXISTS ix_pro_codncm ON tt_pro (codncm);
