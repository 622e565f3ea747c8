-- Numbers a correction letter and stamps its moment when the insert leaves them empty.
CREATE OR REPLACE FUNCTION tg_cee_numera() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.sequen IS NULL OR trim(NEW.sequen) = '' THEN
    NEW.sequen := lpad(nextval('sq_cee')::text, 10, ' ');
  END IF;
  IF NEW.datinc IS NULL THEN
    NEW.datinc := localtimestamp(0);
  END IF;
  RETURN NEW;
END;
$$;

DROP TRIGGER IF EXISTS tg_cee_numera ON tt_cee;
CREATE TRIGGER tg_cee_numera BEFORE INSERT ON tt_cee
  FOR EACH ROW EXECUTE FUNCTION tg_cee_numera();
