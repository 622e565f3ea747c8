-- The save of a purchase order writes the items before their discounts (a new item's
-- discounts need the item) and the discounts of a deleted item after the item: the item
-- discount's link to its item is checked when the save asks for it, before it commits.
-- (db/schema/300 makes the link so where it is not yet there; one waiting for the items'
-- identifiers to be resolved is made so when they are.)
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_dxi_ipe' AND conrelid = 'tt_dxi'::regclass) THEN
    ALTER TABLE tt_dxi ALTER CONSTRAINT fk_dxi_ipe DEFERRABLE INITIALLY IMMEDIATE;
  END IF;
END $$;
