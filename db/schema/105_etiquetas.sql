-- Label layouts: the layouts a product label is printed with. A product names its layout by
-- TT_PRO.ETIQUE; RBFILE is the layout's template file, relative to the report folder, and code 0
-- is the layout built into the program.
CREATE TABLE IF NOT EXISTS td_eti (
  codtab  integer       NOT NULL,
  deseti  varchar(40)   NOT NULL,
  etiati  char(1)       NOT NULL DEFAULT 'T',
  rbfile  varchar(255),
  CONSTRAINT pk_td_eti PRIMARY KEY (codtab),
  CONSTRAINT ck_td_eti_etiati CHECK (etiati IN ('T', 'F'))
);
