-- Rules the database keeps for the product master.

-- Numbers the sequen of a new row when the insert leaves it empty (the tables' default covers
-- inserts that omit it; this covers inserts that pass it as NULL). TG_ARGV[0]: the sequence.
CREATE OR REPLACE FUNCTION preenche_sequen() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.sequen IS NULL THEN
    NEW.sequen := nextval(TG_ARGV[0]);
  END IF;
  RETURN NEW;
END $$;

DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT * FROM (VALUES ('tt_gra', 'sq_gra'), ('tt_pre', 'sq_pre'), ('tt_ref', 'sq_ref'),
                                 ('tt_ean', 'sq_ean'), ('tt_sim', 'sq_sim'), ('tt_kit', 'sq_kit'),
                                 ('tt_itp', 'sq_itp'), ('tt_ifo', 'sq_ifo'), ('tt_cxg', 'sq_cxg'),
                                 ('tt_dxg', 'sq_dxg'), ('tt_sal', 'sq_sal'), ('tt_lan', 'sq_lan'),
                                 ('tt_slt', 'sq_slt'), ('tt_ivexipe', 'sq_ivexipe')) v(tabela, seq)
  LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS tg_%s_sequen ON %I', t.tabela, t.tabela);
    EXECUTE format('CREATE TRIGGER tg_%s_sequen BEFORE INSERT ON %I FOR EACH ROW
                    EXECUTE FUNCTION preenche_sequen(%L)', t.tabela, t.tabela, t.seq);
  END LOOP;
END $$;

-- A grade item uses a division item of the division family and a subdivision item of the
-- subdivision family of its product's grade type.
CREATE OR REPLACE FUNCTION confere_grade_item() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_codgra integer;
  v_ok boolean;
BEGIN
  SELECT pro.codgra INTO v_codgra
    FROM tt_pro pro WHERE pro.filmat = NEW.filmat AND pro.codmat = NEW.codmat;
  IF NOT FOUND THEN
    RETURN NEW;  -- the foreign key reports the missing product
  END IF;
  IF v_codgra IS NULL THEN
    RAISE EXCEPTION 'O produto %/% não tem tipo de grade: não pode ter itens de grade.',
      NEW.filmat, NEW.codmat USING ERRCODE = 'check_violation';
  END IF;
  SELECT EXISTS (SELECT 1 FROM td_gra dgra
                   JOIN tt_div div ON div.coddiv = dgra.coddiv AND div.codite = NEW.codcor
                   JOIN tt_sub sub ON sub.codsub = dgra.codsub AND sub.codite = NEW.codtam
                  WHERE dgra.codtab = v_codgra) INTO v_ok;
  IF NOT v_ok THEN
    RAISE EXCEPTION 'Divisão % ou subdivisão % não pertence ao tipo de grade % do produto %/%.',
      NEW.codcor, NEW.codtam, v_codgra, NEW.filmat, NEW.codmat USING ERRCODE = 'check_violation';
  END IF;
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS tg_gra_confere ON tt_gra;
CREATE TRIGGER tg_gra_confere BEFORE INSERT OR UPDATE OF filmat, codmat, codcor, codtam ON tt_gra
  FOR EACH ROW EXECUTE FUNCTION confere_grade_item();

-- A product's grade type may change only while the product has no grade item; a new basic
-- reference may not be the reference of any grade item.
CREATE OR REPLACE FUNCTION confere_produto() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'UPDATE' AND NEW.codgra IS DISTINCT FROM OLD.codgra
     AND EXISTS (SELECT 1 FROM tt_gra gra WHERE gra.filmat = OLD.filmat AND gra.codmat = OLD.codmat) THEN
    RAISE EXCEPTION 'O tipo de grade do produto %/% não pode mudar: o produto já tem itens de grade.',
      OLD.filmat, OLD.codmat USING ERRCODE = 'check_violation';
  END IF;
  IF NEW.refbas IS NOT NULL AND (TG_OP = 'INSERT' OR NEW.refbas IS DISTINCT FROM OLD.refbas)
     AND EXISTS (SELECT 1 FROM tt_gra gra WHERE gra.refpro = NEW.refbas) THEN
    RAISE EXCEPTION 'A referência básica % já é a referência de um item de grade.',
      NEW.refbas USING ERRCODE = 'unique_violation';
  END IF;
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS tg_pro_confere ON tt_pro;
CREATE TRIGGER tg_pro_confere BEFORE INSERT OR UPDATE OF codgra, refbas ON tt_pro
  FOR EACH ROW EXECUTE FUNCTION confere_produto();

-- Every grade item has a balance row in every branch and sub-stock, so that the product
-- registration (which only updates them) can keep the stock parameters.
CREATE OR REPLACE FUNCTION cria_saldos_item() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul)
  SELECT fil.codfil, NEW.filmat, NEW.codmat, NEW.codcor, NEW.codtam, mul.codtab
    FROM td_fil fil CROSS JOIN td_mul mul
  ON CONFLICT DO NOTHING;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_gra_saldos ON tt_gra;
CREATE TRIGGER tg_gra_saldos AFTER INSERT ON tt_gra
  FOR EACH ROW EXECUTE FUNCTION cria_saldos_item();

CREATE OR REPLACE FUNCTION cria_saldos_filial() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul)
  SELECT NEW.codfil, gra.filmat, gra.codmat, gra.codcor, gra.codtam, mul.codtab
    FROM tt_gra gra CROSS JOIN td_mul mul
  ON CONFLICT DO NOTHING;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_fil_saldos ON td_fil;
CREATE TRIGGER tg_fil_saldos AFTER INSERT ON td_fil
  FOR EACH ROW EXECUTE FUNCTION cria_saldos_filial();

CREATE OR REPLACE FUNCTION cria_saldos_subestoque() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul)
  SELECT fil.codfil, gra.filmat, gra.codmat, gra.codcor, gra.codtam, NEW.codtab
    FROM tt_gra gra CROSS JOIN td_fil fil
  ON CONFLICT DO NOTHING;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_mul_saldos ON td_mul;
CREATE TRIGGER tg_mul_saldos AFTER INSERT ON td_mul
  FOR EACH ROW EXECUTE FUNCTION cria_saldos_subestoque();

-- Plain text of a rich-text (RTF) value: control words, groups of destinations such as font
-- and colour tables, and braces are dropped; \par and \line become line breaks; \'hh is the
-- Windows-1252 character hh; \\, \{ and \} are the characters themselves. A value that does
-- not start with "{\rtf" is returned as it is.
CREATE OR REPLACE FUNCTION rtf2txt(p_rtf text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  i integer := 1;
  n integer;
  c text;
  out text := '';
  word text;
  depth integer := 0;
  skip_depth integer := 0;
  hex text;
BEGIN
  IF p_rtf IS NULL OR left(ltrim(p_rtf), 5) <> '{\rtf' THEN
    RETURN p_rtf;
  END IF;
  n := length(p_rtf);
  WHILE i <= n LOOP
    c := substr(p_rtf, i, 1);
    IF c = '{' THEN
      depth := depth + 1;
      i := i + 1;
      IF substr(p_rtf, i, 2) = '\*' OR substr(p_rtf, i, 9) IN ('\fonttbl ', '\fonttbl{')
         OR substr(p_rtf, i, 9) = '\colortbl' OR substr(p_rtf, i, 11) = '\stylesheet'
         OR substr(p_rtf, i, 5) = '\info' THEN
        IF skip_depth = 0 THEN skip_depth := depth; END IF;
      END IF;
    ELSIF c = '}' THEN
      IF skip_depth = depth THEN skip_depth := 0; END IF;
      depth := depth - 1;
      i := i + 1;
    ELSIF c = '\' THEN
      c := substr(p_rtf, i + 1, 1);
      IF c IN ('\', '{', '}') THEN
        IF skip_depth = 0 THEN out := out || c; END IF;
        i := i + 2;
      ELSIF c = '''' THEN
        hex := substr(p_rtf, i + 2, 2);
        IF skip_depth = 0 THEN
          out := out || convert_from(decode(hex, 'hex'), 'WIN1252');
        END IF;
        i := i + 4;
      ELSE
        word := substring(substr(p_rtf, i + 1) FROM '^[a-zA-Z]+-?[0-9]*');
        IF word IS NULL THEN
          i := i + 2;
        ELSE
          i := i + 1 + length(word);
          IF substr(p_rtf, i, 1) = ' ' THEN i := i + 1; END IF;
          IF skip_depth = 0 AND regexp_replace(word, '-?[0-9]+$', '') IN ('par', 'line') THEN
            out := out || chr(10);
          ELSIF skip_depth = 0 AND regexp_replace(word, '-?[0-9]+$', '') = 'tab' THEN
            out := out || chr(9);
          END IF;
        END IF;
      END IF;
    ELSE
      IF skip_depth = 0 AND c NOT IN (chr(10), chr(13)) THEN out := out || c; END IF;
      i := i + 1;
    END IF;
  END LOOP;
  RETURN rtrim(out, chr(10));
END $$;
