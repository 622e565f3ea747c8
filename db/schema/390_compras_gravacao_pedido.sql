-- The save of a purchase order writes the items before their discounts (a new item's
-- discounts need the item) and the discounts of a deleted item after the item: the item
-- discount's link to its item is checked when the save asks for it, before it commits.
ALTER TABLE tt_dxi ALTER CONSTRAINT fk_dxi_ipe DEFERRABLE INITIALLY IMMEDIATE;
