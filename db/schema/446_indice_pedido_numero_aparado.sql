-- A purchase order by its branch and its number without the blanks around it: the product's
-- grade items name the order their cost came from in a number that may be aligned otherwise
-- than the order's own, and the product screen looks each one up by the trimmed number. Without
-- this index every load of a product read the whole order table.
CREATE INDEX IF NOT EXISTS ix_ped_numero_aparado ON tt_ped (codfil, TRIM(numped));
