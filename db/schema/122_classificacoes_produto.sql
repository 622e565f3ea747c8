-- Product classifications picked by the classification lookup and named by tt_pro.filcla and
-- seqcla. sequen: ten characters, right-aligned with blanks. signat < 0: deactivated.
CREATE TABLE tt_cla (
  codfil char(3)      NOT NULL,
  sequen char(10)     NOT NULL,
  descla varchar(60)  NOT NULL,
  codext varchar(20),
  signat integer      NOT NULL DEFAULT 0,
  CONSTRAINT pk_cla PRIMARY KEY (codfil, sequen)
);
