-- The e-mail queue: messages written by the program (one row per recipient) and their
-- attachments; an outside sender reads and sends them.
CREATE SEQUENCE IF NOT EXISTS sqmai START 1 INCREMENT 1 MINVALUE 1;
CREATE SEQUENCE IF NOT EXISTS sqanx START 1 INCREMENT 1 MINVALUE 1;

CREATE TABLE tt_mai (
  codfil char(3)      NOT NULL,
  sequen char(10)     NOT NULL,
  datsol timestamp,
  datenv timestamp,
  exclui char(1)      DEFAULT 'F',
  mai_to varchar(254),
  mai_fr varchar(254),
  mai_cc varchar(254),
  mai_cb varchar(254),
  assunt varchar(254),
  textos text,
  anexos text,
  filcli char(3),
  codcli char(6),
  filusu char(3),
  codusu varchar(6),
  tipmsg char(1),
  CONSTRAINT pk_mai PRIMARY KEY (codfil, sequen)
);

CREATE TABLE tt_anx (
  codfil char(3)      NOT NULL,
  sequen char(10)     NOT NULL,
  seqmai char(10)     NOT NULL,
  nomanx varchar(254),
  anexo  varchar(1000),
  CONSTRAINT pk_anx PRIMARY KEY (codfil, sequen),
  CONSTRAINT fk_anx_mai FOREIGN KEY (codfil, seqmai) REFERENCES tt_mai (codfil, sequen)
);

-- The program inserts attachments with SEQUEN null: the database numbers them, padded on the
-- left with blanks to 10 characters like every sequence key.
CREATE FUNCTION tg_anx_sequen() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.sequen IS NULL OR btrim(NEW.sequen) = '' THEN
    NEW.sequen := lpad(nextval('sqanx')::text, 10, ' ');
  END IF;
  RETURN NEW;
END;
$$;

CREATE TRIGGER tt_anx_sequen BEFORE INSERT ON tt_anx
  FOR EACH ROW EXECUTE FUNCTION tg_anx_sequen();
