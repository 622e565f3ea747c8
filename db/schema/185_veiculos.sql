-- The vehicle lookup of the load distribution and the manifests' plate check find a vehicle
-- by its plate, among every partner's vehicles.
CREATE INDEX IF NOT EXISTS ix_vei_placas ON tt_vei (placas);
