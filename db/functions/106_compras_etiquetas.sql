-- The purchase item's copy of what the label searches read of it.
--   qtdcom      the purchased quantity: the quantity moved when none is given
--   lanest      'S' when the item moves stock, 'T' for goods in transit (sitmov 'T'), when
--               none is given
--   com_datope  its invoice's operation date (the entry date, else the purchase date, as the
--               stock counts it), when none is given
CREATE OR REPLACE FUNCTION ico_dados_compra() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.qtdcom := COALESCE(NEW.qtdcom, NEW.qtdmov);
  NEW.lanest := COALESCE(NEW.lanest, CASE NEW.sitmov WHEN 'T' THEN 'T' ELSE 'S' END);
  IF NEW.com_datope IS NULL THEN
    SELECT data_compra(com.datope, com.datcmp) INTO NEW.com_datope
      FROM tt_com com WHERE com.codfil = NEW.codfil AND com.sequen = NEW.sequen;
  END IF;
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS tg_ico_dados_compra ON tt_ico;
CREATE TRIGGER tg_ico_dados_compra BEFORE INSERT OR UPDATE ON tt_ico
  FOR EACH ROW EXECUTE FUNCTION ico_dados_compra();

-- Locks every line of an invoice in key order (the invoice held by the caller: the one lock order
-- of the stock routines, the invoice then its lines, 465_estoque_vendas_deltas.sql); returns how
-- many.
CREATE OR REPLACE FUNCTION com_linhas_travadas(p_codfil bpchar, p_sequen bpchar) RETURNS bigint
LANGUAGE sql AS $$
  SELECT count(*) FROM (SELECT 1 FROM tt_ico ico
                         WHERE ico.codfil = p_codfil AND ico.sequen = p_sequen
                         ORDER BY ico.numite
                           FOR NO KEY UPDATE OF ico) t
$$;

-- A change of an invoice's dates reaches its items' operation date: when its moment changes, its
-- lines locked in key order first (com_linhas_travadas), then written.
CREATE OR REPLACE FUNCTION com_data_itens() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF data_compra(OLD.datope, OLD.datcmp) IS DISTINCT FROM data_compra(NEW.datope, NEW.datcmp) THEN
    PERFORM com_linhas_travadas(NEW.codfil, NEW.sequen);
  END IF;
  UPDATE tt_ico SET com_datope = data_compra(NEW.datope, NEW.datcmp)
   WHERE codfil = NEW.codfil AND sequen = NEW.sequen
     AND com_datope IS DISTINCT FROM data_compra(NEW.datope, NEW.datcmp);
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS tg_com_data_itens ON tt_com;
CREATE TRIGGER tg_com_data_itens AFTER UPDATE OF datope, datcmp ON tt_com
  FOR EACH ROW EXECUTE FUNCTION com_data_itens();

-- Fills what ico_dados_compra keeps on purchase items stored without it (items stored before
-- these columns existed, or loaded with the triggers off); returns how many it filled.
CREATE OR REPLACE FUNCTION completa_itens_compra() RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
  n integer;
BEGIN
  UPDATE tt_ico ico
     SET qtdcom = COALESCE(ico.qtdcom, ico.qtdmov),
         lanest = COALESCE(ico.lanest, CASE ico.sitmov WHEN 'T' THEN 'T' ELSE 'S' END),
         com_datope = COALESCE(ico.com_datope, data_compra(com.datope, com.datcmp))
    FROM tt_com com
   WHERE com.codfil = ico.codfil AND com.sequen = ico.sequen
     AND (ico.qtdcom IS NULL OR ico.lanest IS NULL OR ico.com_datope IS NULL);
  GET DIAGNOSTICS n = ROW_COUNT;
  RETURN n;
END $$;

SELECT completa_itens_compra();
