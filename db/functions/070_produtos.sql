-- Rules the database keeps for the product master.

-- Numbers the sequen of a new row when the insert leaves it empty (the tables' default covers
-- inserts that omit it; this covers inserts that pass it as NULL, the only rows its trigger is
-- called for). TG_ARGV[0]: the sequence.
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
    EXECUTE format('CREATE TRIGGER tg_%s_sequen BEFORE INSERT ON %I FOR EACH ROW WHEN (NEW.sequen IS NULL)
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

-- Plain text of a rich-text (RTF) value, read as ConverteRTFTexto reads it: braces,
-- control words and the groups of destinations (font, colour and style tables, document
-- information, pictures, headers and footers, fields' instructions, every "\*" group) are
-- dropped; \par, \line, \sect and \page become line breaks and \tab a tab; \'hh is the
-- Windows-1252 character hh, and a "\'" without two hexadecimal digits is kept as text;
-- \uN is the UTF-16 unit N (a negative N counts from 65536; two halves of a pair make one
-- character), after which the \ucN characters that stand in for it (1 unless the group
-- says otherwise) are dropped; \\, \{ and \} are the characters themselves. Trailing line
-- breaks are dropped. A value that does not start with "{\rtf" is returned as it is.
CREATE OR REPLACE FUNCTION rtf2txt(p_rtf text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  -- characters 0x80..0x9F of Windows-1252 (the rest of the page is Latin-1)
  cp1252 CONSTANT integer[] := ARRAY[
    8364, 129, 8218, 402, 8222, 8230, 8224, 8225, 710, 8240, 352, 8249, 338, 141, 381, 143,
    144, 8216, 8217, 8220, 8221, 8226, 8211, 8212, 732, 8482, 353, 8250, 339, 157, 382, 376];
  destinations CONSTANT text[] := ARRAY[
    'fonttbl', 'colortbl', 'stylesheet', 'info', 'pict', 'header', 'headerl', 'headerr',
    'headerf', 'footer', 'footerl', 'footerr', 'footerf', 'listtable', 'listoverridetable',
    'rsidtbl', 'generator', 'xmlnstbl', 'themedata', 'colorschememapping', 'datastore',
    'latentstyles', 'object', 'fldinst', 'filetbl', 'revtbl', 'pgdsctbl', 'field',
    'bkmkstart', 'bkmkend'];
  chars text[];                      -- the value, one character per element
  i integer := 1;
  n integer;
  c text;
  d text;
  out text[] := '{}';                -- the text, piece by piece
  word text;
  digits text;
  param integer;
  code integer;
  depth integer := 1;
  skips boolean[] := ARRAY[false];   -- per open group: its text is dropped
  ucs integer[] := ARRAY[1];         -- per open group: fallback characters after \u
  pending integer := 0;              -- fallback characters still to drop
  high integer;                      -- first half of a UTF-16 pair waiting for the second
  ch text;                           -- the character of this step, when there is one
BEGIN
  IF p_rtf IS NULL OR left(ltrim(p_rtf), 5) <> '{\rtf' THEN
    RETURN p_rtf;
  END IF;
  chars := regexp_split_to_array(p_rtf, '');
  n := cardinality(chars);
  WHILE i <= n LOOP
    c := chars[i];
    ch := NULL;
    IF c = '{' THEN
      depth := depth + 1;
      skips[depth] := skips[depth - 1];
      ucs[depth] := ucs[depth - 1];
      pending := 0;
      i := i + 1;
    ELSIF c = '}' THEN
      IF depth > 1 THEN depth := depth - 1; END IF;
      pending := 0;
      i := i + 1;
    ELSIF c IN (chr(10), chr(13)) THEN
      i := i + 1;   -- line ends of the value are not text
    ELSIF c <> '\' THEN
      ch := c;
      i := i + 1;
    ELSE
      d := coalesce(chars[i + 1], '');
      IF d ~ '^[a-zA-Z]$' THEN
        -- a control word: letters, an optional parameter (digits, with a minus sign only
        -- when digits follow it), an optional blank delimiter
        i := i + 1;
        word := '';
        WHILE i <= n AND chars[i] ~ '^[a-zA-Z]$' LOOP
          word := word || chars[i];
          i := i + 1;
        END LOOP;
        digits := '';
        IF chars[i] = '-' AND coalesce(chars[i + 1], '') ~ '^[0-9]$' THEN
          digits := '-';
          i := i + 1;
        END IF;
        WHILE i <= n AND chars[i] ~ '^[0-9]$' LOOP
          digits := digits || chars[i];
          i := i + 1;
        END LOOP;
        IF chars[i] = ' ' THEN i := i + 1; END IF;
        param := CASE WHEN digits = '' OR length(ltrim(digits, '-')) > 9 THEN NULL ELSE digits::integer END;
        IF word IN ('par', 'line', 'sect', 'page') THEN
          IF NOT skips[depth] THEN out := array_append(out, chr(10)); END IF;
        ELSIF word = 'tab' THEN
          ch := chr(9);
        ELSIF word = 'uc' THEN
          ucs[depth] := greatest(coalesce(param, 0), 0);
        ELSIF word = 'u' AND digits <> '' THEN
          -- a value outside the 16 bits has no character: its fallback is the text
          pending := 0;
          IF param BETWEEN -32768 AND 65535 THEN
            code := CASE WHEN param < 0 THEN param + 65536 ELSE param END;
            IF code BETWEEN 56320 AND 57343 AND high IS NOT NULL THEN
              ch := chr(65536 + (high - 55296) * 1024 + (code - 56320));
              high := NULL;
            ELSE
              IF high IS NOT NULL AND NOT skips[depth] THEN
                out := array_append(out, chr(65533));   -- a first half without its second
              END IF;
              high := NULL;
              IF code BETWEEN 55296 AND 56319 THEN
                high := code;
              ELSIF code BETWEEN 56320 AND 57343 THEN
                ch := chr(65533);           -- a second half without its first
              ELSIF code <> 0 THEN
                ch := chr(code);
              END IF;
            END IF;
            IF ch IS NOT NULL AND NOT skips[depth] THEN out := array_append(out, ch); END IF;
            ch := NULL;
            pending := ucs[depth];
          END IF;
        ELSIF word = 'emdash' THEN ch := chr(8212);
        ELSIF word = 'endash' THEN ch := chr(8211);
        ELSIF word = 'bullet' THEN ch := chr(8226);
        ELSIF word = 'lquote' THEN ch := chr(8216);
        ELSIF word = 'rquote' THEN ch := chr(8217);
        ELSIF word = 'ldblquote' THEN ch := chr(8220);
        ELSIF word = 'rdblquote' THEN ch := chr(8221);
        ELSIF word = ANY (destinations) THEN
          skips[depth] := true;
        END IF;
      ELSIF d = '''' THEN
        IF coalesce(chars[i + 2] || chars[i + 3], '') ~ '^[0-9a-fA-F]{2}$' THEN
          code := ('x' || lpad(chars[i + 2] || chars[i + 3], 8, '0'))::bit(32)::integer;
          i := i + 4;
          IF code BETWEEN 128 AND 159 THEN
            ch := chr(cp1252[code - 127]);
          ELSIF code <> 0 THEN   -- a NUL byte is no text
            ch := chr(code);
          END IF;
        ELSE
          -- not an escape after all: the two characters are text
          IF pending > 0 THEN
            pending := pending - 1;
          ELSIF NOT skips[depth] THEN
            out := array_append(out, '\'::text);
          END IF;
          ch := '''';
          i := i + 2;
        END IF;
      ELSIF d = '*' THEN
        skips[depth] := true;
        i := i + 2;
      ELSIF d = '~' THEN
        ch := chr(160);
        i := i + 2;
      ELSIF d = '_' THEN
        ch := '-';
        i := i + 2;
      ELSIF d IN (chr(10), chr(13)) THEN
        IF NOT skips[depth] THEN out := array_append(out, chr(10)); END IF;
        i := i + 2;
      ELSIF d IN ('\', '{', '}') THEN
        ch := d;
        i := i + 2;
      ELSE
        i := i + 2;   -- other control symbols (\- optional hyphen, \| ...) carry no text
      END IF;
    END IF;
    IF ch IS NOT NULL THEN
      IF pending > 0 THEN
        pending := pending - 1;
      ELSIF NOT skips[depth] THEN
        IF high IS NOT NULL THEN
          out := array_append(out, chr(65533));
          high := NULL;
        END IF;
        out := array_append(out, ch);
      END IF;
    END IF;
  END LOOP;
  IF high IS NOT NULL THEN out := array_append(out, chr(65533)); END IF;
  RETURN rtrim(array_to_string(out, ''), chr(10));
END $$;
