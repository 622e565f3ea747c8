-- What the grade-item, reference and product searches read beyond the product tables:
-- the accent folding of the word search (extension unaccent, when the server has it; the
-- function produtos_nomes falls back to translate() otherwise) and the indexes of the
-- supplier-reference and supplier filters.

DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_available_extensions WHERE name = 'unaccent') THEN
    BEGIN
      CREATE EXTENSION IF NOT EXISTS unaccent SCHEMA public;
    EXCEPTION WHEN insufficient_privilege THEN
      RAISE NOTICE 'unaccent not created (%); the word search folds accents with translate()', SQLERRM;
    END;
  END IF;
END
$$;

-- The supplier's reference of an item (direct hit of the reference lookups, "Ref. Fornecedor").
CREATE INDEX IF NOT EXISTS ix_ref_reffor ON tt_ref (reffor, filfor, codfor);
CREATE INDEX IF NOT EXISTS ix_ref_item ON tt_ref (filmat, codmat, codcor, codtam);
-- The items of a supplier (supplier filter).
CREATE INDEX IF NOT EXISTS ix_pxf_fornecedor ON tt_pxf (filfor, codfor);
-- Basic-reference prefix ("CAM%") and grade-reference prefix searches.
CREATE INDEX IF NOT EXISTS ix_pro_refbas_prefixo ON tt_pro (refbas varchar_pattern_ops);
CREATE INDEX IF NOT EXISTS ix_gra_refpro_prefixo ON tt_gra (refpro varchar_pattern_ops);
CREATE INDEX IF NOT EXISTS ix_ean_codean_prefixo ON tt_ean (codean varchar_pattern_ops);
