-- The open and authorised payables of a branch (flgest '2' or 'A'), whose values the purchase
-- order's check of the branch's purchase limit adds up on every save: read from this index
-- alone rather than from the whole table.
CREATE INDEX IF NOT EXISTS ix_pag_abertas ON tt_pag (codfil) INCLUDE (vlrpar) WHERE flgest IN ('2', 'A');
