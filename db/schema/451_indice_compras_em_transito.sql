-- The purchase items still in transit (sitmov 'T': invoiced to a branch, not arrived) by grade
-- item. The quantity in transit is read per grade item (SALDOEMTRANSITO, the inventory's items);
-- the in-transit lines are a small share of the purchase history, so this index stays small and
-- each look-up reads only them.
CREATE INDEX IF NOT EXISTS ix_ico_em_transito ON tt_ico (filmat, codmat, codcor, codtam) WHERE sitmov = 'T';
