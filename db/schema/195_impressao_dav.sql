-- What the graphic DAV print reads of the branch and of the customer's credit file besides the
-- columns the other screens gave those tables. Both are written by the programs that keep the
-- branches and the customers; this program only reads them.

-- The branch's address and phone as the DAV heading prints them:
--   numero, comple, bairro  the number, complement and district of its street (endere)
--   codddd, numfon          the area code and the phone number
ALTER TABLE td_fil ADD COLUMN IF NOT EXISTS numero varchar(10);
ALTER TABLE td_fil ADD COLUMN IF NOT EXISTS comple varchar(40);
ALTER TABLE td_fil ADD COLUMN IF NOT EXISTS bairro varchar(40);
ALTER TABLE td_fil ADD COLUMN IF NOT EXISTS codddd varchar(4);
ALTER TABLE td_fil ADD COLUMN IF NOT EXISTS numfon varchar(20);

-- The customer's credit file:
--   tipres   the kind of residence: 0 rented, 1 financed, 2 owned, 3 lives with relatives,
--            4 lives at work, 5 not told
--   onures   the charge on the residence: 0 rent, 1 financing
--   cheque, carcre, carloj, temaut  'T' when the customer has a cheque book, a credit card,
--            the store's card, a car
ALTER TABLE tt_spc ADD COLUMN IF NOT EXISTS tipres integer;
ALTER TABLE tt_spc ADD COLUMN IF NOT EXISTS onures integer;
ALTER TABLE tt_spc ADD COLUMN IF NOT EXISTS cheque char(1);
ALTER TABLE tt_spc ADD COLUMN IF NOT EXISTS carcre char(1);
ALTER TABLE tt_spc ADD COLUMN IF NOT EXISTS carloj char(1);
ALTER TABLE tt_spc ADD COLUMN IF NOT EXISTS temaut char(1);
