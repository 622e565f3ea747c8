-- Indexes the delivery routines (db/functions/151_rotinas_entrega.sql) need so that, called
-- at every opening of the load distribution, the DAV history and the load-content printing,
-- they read what may still need work and not the whole history.

-- CRIA_SEPARACAO starts from the DAV items of the delivered types (1, 2, 7) it can ever create
-- a row for: marked goods not cancelled (their own row) or invoiced (their sale item's row).
-- It merges their keys with the delivery items' DAV keys (ix_ivo_ior) and drops those whose
-- sale item has a row (ix_ivo_ive), all from index pages; what is left is what may still need
-- a row. Without this index it reads the whole of tt_ior and hashes every delivery item.
CREATE INDEX IF NOT EXISTS ix_ior_entrega ON tt_ior (codfil, tipped, numped, numite)
  INCLUDE (filive, seqive, numive)
  WHERE tipent IN ('1', '2', '7')
    AND (filive IS NOT NULL OR (flgivo = 'P' AND serite IS NULL AND flgest IS DISTINCT FROM 'C'));

-- VINCULA_ROMANEIO starts from the delivery items that may still need a load: those of a sale
-- or a DAV, not cancelled, on no load. They are few (the open ones and what never travels);
-- the rest of the history is on a load. Without it, every delivery item is read.
CREATE INDEX IF NOT EXISTS ix_ivo_sem_carga ON tt_ivo (filvol, sequen)
  WHERE flgest <> 'C' AND (filrom IS NULL OR seqrom IS NULL) AND (filive IS NOT NULL OR filped IS NOT NULL);
