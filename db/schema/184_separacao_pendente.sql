-- Whether a DAV item already has a delivery item (tt_ivo), of its own or of the sale item it was
-- invoiced into: 'T', else 'F'. The database keeps it (triggers of db/functions/151_rotinas_entrega.sql);
-- a row written with the triggers off keeps 'F', which only makes it a candidate again.
-- CRIA_SEPARACAO, at every opening of the load distribution, reads through the partial index
-- below only the DAV items that may still need a delivery item, not the whole history.
ALTER TABLE tt_ior ADD COLUMN IF NOT EXISTS temivo char(1) NOT NULL DEFAULT 'F';

-- The DAV items of a database that already has delivery items; the stock trigger of the DAV
-- items has nothing to do here (no stock column changes) and stays off meanwhile.
DO $$
DECLARE
  v_gatilho boolean := EXISTS (SELECT 1 FROM pg_trigger
                                WHERE tgrelid = 'tt_ior'::regclass AND tgname = 'tg_ior_saldo_u');
BEGIN
  IF v_gatilho THEN
    EXECUTE 'ALTER TABLE tt_ior DISABLE TRIGGER tg_ior_saldo_u';
  END IF;
  UPDATE tt_ior ior SET temivo = 'T'
   WHERE EXISTS (SELECT 1 FROM tt_ivo ivo
                  WHERE ivo.filped = ior.codfil AND ivo.tipped = ior.tipped
                    AND ivo.numped = ior.numped AND ivo.numite = ior.numite)
      OR (ior.filive IS NOT NULL
          AND EXISTS (SELECT 1 FROM tt_ivo ivo
                       WHERE ivo.filive = ior.filive AND ivo.seqive = ior.seqive AND ivo.numive = ior.numive));
  IF v_gatilho THEN
    EXECUTE 'ALTER TABLE tt_ior ENABLE TRIGGER tg_ior_saldo_u';
  END IF;
END
$$;

-- The DAV items CRIA_SEPARACAO may create a delivery item for (delivered types, marked goods not
-- cancelled or invoiced) that have none yet.
CREATE INDEX IF NOT EXISTS ix_ior_sem_entrega ON tt_ior (codfil, tipped, numped, numite)
  INCLUDE (filive, seqive, numive)
  WHERE temivo = 'F' AND tipent IN ('1', '2', '7')
    AND (filive IS NOT NULL OR (flgivo = 'P' AND serite IS NULL AND flgest IS DISTINCT FROM 'C'));
