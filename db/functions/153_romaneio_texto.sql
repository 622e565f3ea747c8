-- Manifests and loads (tt_rom), before an insert or a change of the observation: obstxt takes
-- the plain text of the rich-text observation (rtf2txt; a value that is not rich text is kept as
-- it is, an empty observation leaves it empty). Nothing else is written.
CREATE OR REPLACE FUNCTION ent_rom_texto() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.obstxt := rtf2txt(NEW.observ);
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS tg_rom_texto ON tt_rom;
CREATE TRIGGER tg_rom_texto BEFORE INSERT OR UPDATE OF observ ON tt_rom
  FOR EACH ROW EXECUTE FUNCTION ent_rom_texto();
