-- What the load-content reports read besides the delivery tables: the series of a DAV, printed
-- in place of a note's series on the lines of DAV items (blank on DAVs without one).
ALTER TABLE tt_orc ADD COLUMN IF NOT EXISTS codser char(2);
