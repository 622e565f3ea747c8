-- Numbers the temporary row-numbering sequences (SQROWNUMTEMP<n>) of the sessions.
CREATE SEQUENCE IF NOT EXISTS sqrownum START 1 INCREMENT 1 MINVALUE 1 CYCLE;
