-- Programmed prices in the order they were written: seqpre numbers every row as it is
-- inserted (a program that does not name the column gets the next number too), so the latest
-- programming of a grade item in a price table is the row of the latest ultrea and, within
-- one second, the highest seqpre; ultrea stays the moment the price was programmed. The rows
-- already stored are numbered in the order of their ultrea.
CREATE SEQUENCE sqwpre;
ALTER TABLE tw_pre ADD COLUMN seqpre bigint;
UPDATE tw_pre p SET seqpre = o.n
  FROM (SELECT ctid, row_number() OVER (ORDER BY ultrea, ctid) AS n FROM tw_pre) o
 WHERE p.ctid = o.ctid;
SELECT setval('sqwpre', COALESCE((SELECT max(seqpre) FROM tw_pre), 0) + 1, false);
ALTER TABLE tw_pre ALTER COLUMN seqpre SET DEFAULT nextval('sqwpre'),
                   ALTER COLUMN seqpre SET NOT NULL;
ALTER SEQUENCE sqwpre OWNED BY tw_pre.seqpre;
DROP INDEX ix_wpre_item;
CREATE INDEX ix_wpre_item ON tw_pre (filmat, codmat, codcor, codtam, filpre, codpre, ultrea, seqpre);
