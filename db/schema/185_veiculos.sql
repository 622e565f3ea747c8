-- What the vehicle lookup of the load distribution reads of a partner's vehicle (tt_vei):
--   modvei the model, marvei the make, anovei the year, sigest the state of its registration
--   (td_est), codtip its type (td_vtp), codcor its colour (td_vcr), veiati 'T' for a vehicle
--   in use (only those are offered).
ALTER TABLE tt_vei ADD COLUMN IF NOT EXISTS modvei varchar(30);
ALTER TABLE tt_vei ADD COLUMN IF NOT EXISTS marvei varchar(30);
ALTER TABLE tt_vei ADD COLUMN IF NOT EXISTS anovei integer;
ALTER TABLE tt_vei ADD COLUMN IF NOT EXISTS sigest char(2);
ALTER TABLE tt_vei ADD COLUMN IF NOT EXISTS codtip integer;
ALTER TABLE tt_vei ADD COLUMN IF NOT EXISTS codcor integer;
ALTER TABLE tt_vei ADD COLUMN IF NOT EXISTS veiati char(1) NOT NULL DEFAULT 'T';
CREATE INDEX IF NOT EXISTS ix_vei_placas ON tt_vei (placas);
