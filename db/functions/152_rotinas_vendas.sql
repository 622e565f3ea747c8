-- Routines the sale-document screens and reports call: a text choice, the direction of a
-- document, a partner's address in one text and the delivered, returned and pending
-- quantities of a sale item.
--
-- Documents that point back to a sale item (tt_ive.filori/numori/iteori = the item's
-- codfil/sequen/numite) are its remittances (qtdmov > 0: goods of the sale sent later) and
-- its returns (qtdmov < 0). Only live lines count: the line not cancelled (sitmov <> 'C')
-- in a document not cancelled (flgest <> 'C').

-- IIF_CHAR_CHAR(a, b, then, else) -> text
-- then when a equals b, else else. A NULL a or b equals nothing (else is returned), as in a
-- comparison of the server. Texts are compared without trailing blanks (char columns).
CREATE OR REPLACE FUNCTION iif_char_char(p_a text, p_b text, p_entao text, p_senao text)
RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF p_a = p_b THEN
    RETURN p_entao;
  END IF;
  RETURN p_senao;
END $$;

-- TipoVenda(codfil, sequen) -> '+' exit, '-' entry, '*' exchange; NULL when the document
-- does not exist.
--   exchange  the document's live lines hold both sold (qtdmov > 0) and returned
--             (qtdmov < 0) goods
--   entry     every live line is a return (qtdmov < 0), or the fiscal operation code of
--             the document's nature is an entry one: the code ufloja chooses (natden when
--             ufloja is 'T', else natfor) starts with 1, 2 or 3
--   exit      anything else (codes starting 5, 6 or 7, no nature, no lines)
CREATE OR REPLACE FUNCTION tipovenda(p_codfil bpchar, p_sequen bpchar)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_ufloja   bpchar;
  v_codnat   integer;
  v_cfop     text;
  v_saidas   integer;
  v_entradas integer;
BEGIN
  SELECT ven.ufloja, ven.codnat INTO v_ufloja, v_codnat
    FROM tt_ven ven
   WHERE ven.codfil = p_codfil AND ven.sequen = p_sequen;
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  SELECT count(*) FILTER (WHERE ive.qtdmov > 0), count(*) FILTER (WHERE ive.qtdmov < 0)
    INTO v_saidas, v_entradas
    FROM tt_ive ive
   WHERE ive.codfil = p_codfil AND ive.sequen = p_sequen AND ive.sitmov <> 'C';
  IF v_saidas > 0 AND v_entradas > 0 THEN
    RETURN '*';
  END IF;
  IF v_entradas > 0 THEN
    RETURN '-';
  END IF;
  SELECT CASE WHEN v_ufloja = 'T' THEN nat.natden ELSE nat.natfor END INTO v_cfop
    FROM td_nat nat
   WHERE nat.codtab = v_codnat;
  IF left(btrim(COALESCE(v_cfop, '')), 1) IN ('1', '2', '3') THEN
    RETURN '-';
  END IF;
  RETURN '+';
END $$;

-- The one-line text of an address (tt_end), at most 255 characters, from its columns.
-- A national address (flgnac other than 'F') is written
--   <endere>, <numero> - <comple> - <bairro> - <nomcid>/<sigest> - CEP <codcep>-<codlog>
-- each part trimmed; an empty part is left out with the separator before it ("/<sigest>"
-- without a city becomes "<sigest>"; "CEP" with only one part of the code shows that part);
-- a foreign address (flgnac 'F') is its text estran, trimmed. All columns NULL (no address)
-- give NULL. A plain expression: a query that joins tt_end gets the text without a function
-- call per row.
CREATE OR REPLACE FUNCTION endereco_texto(p_flgnac bpchar, p_estran text, p_endere text, p_numero text,
                                          p_comple text, p_bairro text, p_nomcid text, p_sigest text,
                                          p_codcep text, p_codlog text)
RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_flgnac = 'F' THEN left(NULLIF(btrim(p_estran), ''), 255)
              ELSE left(NULLIF(concat_ws(' - ',
                                         NULLIF(concat_ws(', ', NULLIF(btrim(p_endere), ''),
                                                          NULLIF(btrim(p_numero), '')), ''),
                                         NULLIF(btrim(p_comple), ''),
                                         NULLIF(btrim(p_bairro), ''),
                                         NULLIF(concat_ws('/', NULLIF(btrim(p_nomcid), ''),
                                                          NULLIF(btrim(p_sigest), '')), ''),
                                         'CEP ' || NULLIF(concat_ws('-', NULLIF(btrim(p_codcep), ''),
                                                                    NULLIF(btrim(p_codlog), '')), '')),
                               ''), 255)
         END
$$;

-- EnderecoCompleto(filcli, codcli, codfil, numend) -> the text of the partner's address;
-- NULL when the partner has no such address.
CREATE OR REPLACE FUNCTION enderecocompleto(p_filcli bpchar, p_codcli bpchar, p_codfil bpchar, p_numend integer)
RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT endereco_texto(e.flgnac, e.estran, e.endere, e.numero, e.comple, e.bairro, e.nomcid, e.sigest,
                        e.codcep, e.codlog)
    FROM tt_end e
   WHERE e.filcli = p_filcli AND e.codcli = p_codcli AND e.codfil = p_codfil AND e.numend = p_numend
$$;

-- The quantities of the sale item moved by its live remittances and returns, read in one pass
-- over the lines that point back to it: entregue the sum of their positive qtdmov, devolvida
-- minus the sum of their negative qtdmov (a positive figure); 0 when there are none.
CREATE OR REPLACE FUNCTION qtd_ligadas(p_codfil bpchar, p_sequen bpchar, p_numite integer)
RETURNS TABLE (entregue numeric, devolvida numeric)
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(sum(ive.qtdmov) FILTER (WHERE ive.qtdmov > 0), 0),
         COALESCE(-sum(ive.qtdmov) FILTER (WHERE ive.qtdmov < 0), 0)
    FROM tt_ive ive
    JOIN tt_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
   WHERE ive.filori = p_codfil AND ive.numori = p_sequen AND ive.iteori = p_numite
     AND ive.sitmov <> 'C' AND ven.flgest <> 'C'
$$;

-- QTDENTREGUE(codfil, sequen, numite) -> number
-- The quantity of the sale item sent by its live remittances (qtd_ligadas.entregue).
CREATE OR REPLACE FUNCTION qtdentregue(p_codfil bpchar, p_sequen bpchar, p_numite integer)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT l.entregue FROM qtd_ligadas(p_codfil, p_sequen, p_numite) l
$$;

-- QTDDEVOLVIDA(codfil, sequen, numite) -> number
-- The quantity of the sale item that came back by its live returns, as a positive figure
-- (qtd_ligadas.devolvida).
CREATE OR REPLACE FUNCTION qtddevolvida(p_codfil bpchar, p_sequen bpchar, p_numite integer)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT l.devolvida FROM qtd_ligadas(p_codfil, p_sequen, p_numite) l
$$;

-- QTDPENDENTE(codfil, sequen, numite, qtdmov) -> number
-- The quantity of the sale item still to be sent: only a sale for future delivery (its
-- nature names the nature of the remittances, td_nat.natfud) has one. It is the quantity
-- given, less what was sent (QTDENTREGUE) and what came back (QTDDEVOLVIDA), never below 0.
-- 0 for any other sale, for a cancelled sale or item, for a quantity that is not positive
-- or NULL, and for an unknown item.
CREATE OR REPLACE FUNCTION qtdpendente(p_codfil bpchar, p_sequen bpchar, p_numite integer, p_qtdmov numeric)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_futura   boolean;
  v_pendente numeric;
BEGIN
  IF p_qtdmov IS NULL OR p_qtdmov <= 0 THEN
    RETURN 0;
  END IF;
  SELECT nat.natfud IS NOT NULL INTO v_futura
    FROM tt_ive ive
    JOIN tt_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
    JOIN td_nat nat ON nat.codtab = ven.codnat
   WHERE ive.codfil = p_codfil AND ive.sequen = p_sequen AND ive.numite = p_numite
     AND ive.sitmov <> 'C' AND ven.flgest <> 'C';
  IF v_futura IS NOT TRUE THEN
    RETURN 0;
  END IF;
  SELECT greatest(p_qtdmov - l.entregue - l.devolvida, 0) INTO v_pendente
    FROM qtd_ligadas(p_codfil, p_sequen, p_numite) l;
  RETURN v_pendente;
END $$;
