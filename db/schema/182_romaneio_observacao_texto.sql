-- The plain text of a manifest's rich-text observation (tt_rom.observ), kept beside it by the
-- database (trigger tg_rom_texto, db/functions/153_romaneio_texto.sql, through rtf2txt): the
-- manifest search looks for the words a user sees without reading every rich text again.
ALTER TABLE tt_rom ADD COLUMN IF NOT EXISTS obstxt text;

-- A database that already holds manifests has the reader: their texts are filled now.
DO $$
BEGIN
  IF to_regprocedure('rtf2txt(text)') IS NOT NULL THEN
    EXECUTE 'UPDATE tt_rom SET obstxt = rtf2txt(observ) WHERE observ IS NOT NULL';
  END IF;
END
$$;
