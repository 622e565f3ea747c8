-- The purchase links of a sale item (tt_ivexipe by filive, seqive, numive): the future-delivery
-- save reads and releases the links of every item it moves, inside its locks, and a store keeps
-- hundreds of thousands of links; without it each moved item read the whole table.
CREATE INDEX IF NOT EXISTS ix_ivexipe_venda ON tt_ivexipe (filive, seqive, numive);
