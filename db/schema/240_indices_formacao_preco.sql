-- The price formation's searches of the purchases' work rows: by the invoice's number (with its
-- branch, series and sub-series compared on the rows found) and by the purchase date.
CREATE INDEX ix_wfpv_nota ON tw_fpv (numnot, codfil);
CREATE INDEX ix_wfpv_compra ON tw_fpv (datcmp);
