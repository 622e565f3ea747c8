-- The number of movements that count on a day of a daily summary (tr_mov): kept by the stock
-- routines with the other columns, so that a day losing its last movement is known to be empty
-- without reading the item's movements. NULL: not known (a summary written before the column, or
-- by hand); the routines then read the day's movements.
ALTER TABLE tr_mov ADD COLUMN IF NOT EXISTS nummov integer;
