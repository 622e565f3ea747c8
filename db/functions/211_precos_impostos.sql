-- What the database does for the price formation and the supplier-tax recalculation: the
-- suggested psychological price, and the queue of changed rows (tm_ifc) that the
-- recalculation of the simulated supplier taxes (tt_ifc) works off.

-- PRECOPSICOLOGICO(price) -> the suggested psychological price.
-- Contract: the price comes as a number or as text with "." (or ",") as the decimal separator,
-- as the price formation passes it; the suggestion is the smallest price ending in 90 cents
-- that is not below it (12.35 and 12.90 give 12.90, 12.95 gives 13.90, 0.50 gives 0.90), so
-- it is never below the price. A price that is NULL, blank or not above 0 has no suggestion
-- (NULL); a text that is not a number is an error.
CREATE OR REPLACE FUNCTION precopsicologico(p_preco numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN p_preco > 0 THEN ceil(p_preco - 0.90) + 0.90 END
$$;

CREATE OR REPLACE FUNCTION precopsicologico(p_preco double precision) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT precopsicologico(p_preco::numeric) $$;

CREATE OR REPLACE FUNCTION precopsicologico(p_preco text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_texto text := replace(btrim(p_preco), ',', '.');
BEGIN
  IF v_texto IS NULL OR v_texto = '' THEN
    RETURN NULL;
  END IF;
  RETURN precopsicologico(v_texto::numeric);
EXCEPTION WHEN invalid_text_representation THEN
  RAISE EXCEPTION 'PRECOPSICOLOGICO: preço inválido: %', p_preco USING ERRCODE = '22P02';
END $$;

-- Queues one pending entry ('N') for a changed row of a table the supplier-tax recalculation
-- reads: TG_ARGV[0] is the entry's origem; the others build its regist, each either a column
-- of the row and a width ("codmat:5": the value right-padded with blanks to that width, so a
-- key keeps its leading blanks; width 0: the value as it is) or "=text" for that text. An insert or a delete queues the
-- row's key; an update queues the new key, and the old one too when the key changed. Which
-- updates count (a column the recalculation reads changed) is said by each trigger's WHEN.
CREATE OR REPLACE FUNCTION enfileira_ifc() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_linhas jsonb[];
  v_linha  jsonb;
  v_regist text;
  v_parte  text;
  v_chaves text[] := '{}';
  i        integer;
BEGIN
  IF TG_OP = 'INSERT' THEN
    v_linhas := ARRAY[to_jsonb(NEW)];
  ELSIF TG_OP = 'DELETE' THEN
    v_linhas := ARRAY[to_jsonb(OLD)];
  ELSE
    v_linhas := ARRAY[to_jsonb(NEW), to_jsonb(OLD)];
  END IF;
  FOREACH v_linha IN ARRAY v_linhas LOOP
    v_regist := '';
    FOR i IN 1 .. TG_NARGS - 1 LOOP
      v_parte := TG_ARGV[i];
      IF left(v_parte, 1) = '=' THEN
        v_regist := v_regist || substr(v_parte, 2);
      ELSIF split_part(v_parte, ':', 2) = '0' THEN
        v_regist := v_regist || COALESCE(v_linha ->> split_part(v_parte, ':', 1), '');
      ELSE
        v_regist := v_regist || rpad(COALESCE(v_linha ->> split_part(v_parte, ':', 1), ''),
                                     split_part(v_parte, ':', 2)::integer);
      END IF;
    END LOOP;
    IF btrim(v_regist) <> '' AND NOT v_regist = ANY (v_chaves) THEN
      v_chaves := v_chaves || v_regist;
      INSERT INTO tm_ifc (origem, regist, flgest) VALUES (TG_ARGV[0], v_regist, 'N');
    END IF;
  END LOOP;
  RETURN NULL;
END $$;

-- The nine source tables: origem, the key as regist lays it out, and the columns the
-- recalculation reads of them (besides the key). tt_ifc itself, which the recalculation
-- writes, queues nothing.
--   td_fil  DFIL  codfil                                  regtri ie_fil ufloja desipi trisim tipluc
--   tt_ifo  IFO   codfil sequen(10)                       the product, supplier and state, the
--                                                         rates and flags of the supplier's taxes
--   tt_pro  PRO   filmat codmat                           oripro tippro subfre desfre desmat signat codrgc
--   tt_pxf  PXF   filmat codmat codcor(5) codtam(5)       presim dacsim fresim tipfor
--                 filfor codfor
--   tt_cli  CLI   filcli codcli                           descon codfre codfre_enc nomcli ultnom
--   tt_cfg  CFG   "CFG" (any text selects every row)      filcmp
--   td_fre  DFRE  codtab                                  the freight figures (dfre_*, freati)
--   tt_gra  GRA   filmat codmat codcor(5) codtam(5)       pesbru
--   td_rgc  DRGC  codtab                                  flgenc
DO $$
DECLARE
  t record;
  v_cond text;
BEGIN
  FOR t IN SELECT * FROM (VALUES
      ('td_fil', 'DFIL', ARRAY['codfil:3'], ARRAY['codfil'],
       ARRAY['regtri', 'ie_fil', 'ufloja', 'desipi', 'trisim', 'tipluc']),
      ('tt_ifo', 'IFO', ARRAY['codfil:3', 'sequen:10'], ARRAY['codfil', 'sequen'],
       ARRAY['filmat', 'codmat', 'filfor', 'codfor', 'uf_ori', 'oripro', 'icmtip', 'flgsub', 'pericm_int_orig',
             'pericm_int_dest', 'pericm_for_dest', 'redicm', 'flgred_icm_p_st', 'permva', 'peripi']),
      ('tt_pro', 'PRO', ARRAY['filmat:3', 'codmat:5'], ARRAY['filmat', 'codmat'],
       ARRAY['oripro', 'tippro', 'subfre', 'desfre', 'desmat', 'signat', 'codrgc']),
      ('tt_pxf', 'PXF', ARRAY['filmat:3', 'codmat:5', 'codcor:5', 'codtam:5', 'filfor:3', 'codfor:6'],
       ARRAY['filmat', 'codmat', 'codcor', 'codtam', 'filfor', 'codfor'],
       ARRAY['presim', 'dacsim', 'fresim', 'tipfor']),
      ('tt_cli', 'CLI', ARRAY['filcli:3', 'codcli:6'], ARRAY['filcli', 'codcli'],
       ARRAY['descon', 'codfre', 'codfre_enc', 'nomcli', 'ultnom']),
      ('tt_cfg', 'CFG', ARRAY['=CFG'], ARRAY[]::text[], ARRAY['filcmp']),
      ('td_fre', 'DFRE', ARRAY['codtab:0'], ARRAY['codtab'],
       ARRAY['dfre_tipcob', 'dfre_valpes', 'dfre_mindes', 'dfre_valqtd', 'dfre_perven', 'dfre_valent',
             'dfre_perdes', 'dfre_fremin', 'freati']),
      ('tt_gra', 'GRA', ARRAY['filmat:3', 'codmat:5', 'codcor:5', 'codtam:5'],
       ARRAY['filmat', 'codmat', 'codcor', 'codtam'], ARRAY['pesbru']),
      ('td_rgc', 'DRGC', ARRAY['codtab:0'], ARRAY['codtab'], ARRAY['flgenc'])
    ) v(tabela, origem, regist, chave, lidas)
  LOOP
    SELECT string_agg(format('OLD.%1$I IS DISTINCT FROM NEW.%1$I', c), ' OR ')
      INTO v_cond FROM unnest(t.chave || t.lidas) c;
    EXECUTE format('CREATE OR REPLACE TRIGGER tg_%s_fila_ifc AFTER INSERT OR DELETE ON %I'
                   ' FOR EACH ROW EXECUTE FUNCTION enfileira_ifc(%s)',
                   t.tabela, t.tabela, (SELECT string_agg(quote_literal(a), ', ') FROM unnest(t.origem || t.regist) a));
    EXECUTE format('CREATE OR REPLACE TRIGGER tg_%s_fila_ifc_alt AFTER UPDATE ON %I'
                   ' FOR EACH ROW WHEN (%s) EXECUTE FUNCTION enfileira_ifc(%s)',
                   t.tabela, t.tabela, v_cond,
                   (SELECT string_agg(quote_literal(a), ', ') FROM unnest(t.origem || t.regist) a));
  END LOOP;
END $$;
