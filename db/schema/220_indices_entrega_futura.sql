-- The sale documents found by their number without the branch (the future-delivery screen's
-- document filter leaves the branch blank unless chosen): the document index starts with the
-- branch, so a search by number alone read the whole index.
CREATE INDEX IF NOT EXISTS ix_ven_numero ON tt_ven (numnot, codser, numecf);
