-- The grade model: families of division items (colours...) and of subdivision items
-- (sizes...), and the grade types that pair one family of each.

CREATE TABLE td_div (
  codtab integer     NOT NULL,
  nomdiv varchar(30) NOT NULL,
  divati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_ddiv PRIMARY KEY (codtab)
);

-- codsal, when set, is the subdivision item that holds the stock of the family: the other
-- items are packages of fatcon units of it.
CREATE TABLE td_sub (
  codtab integer     NOT NULL,
  nomsub varchar(30) NOT NULL,
  subati char(1)     NOT NULL DEFAULT 'T',
  codsal integer,
  CONSTRAINT pk_dsub PRIMARY KEY (codtab)
);

CREATE TABLE tt_div (
  codite integer     NOT NULL,
  coddiv integer     NOT NULL,
  nomite varchar(10) NOT NULL,
  nomext varchar(40),
  orddiv integer     NOT NULL DEFAULT 0,
  CONSTRAINT pk_div PRIMARY KEY (codite),
  CONSTRAINT fk_div_ddiv FOREIGN KEY (coddiv) REFERENCES td_div (codtab)
);

CREATE TABLE tt_sub (
  codite integer       NOT NULL,
  codsub integer       NOT NULL,
  nomite varchar(10)   NOT NULL,
  nomext varchar(40),
  ordsub integer       NOT NULL DEFAULT 0,
  fatcon numeric(15,4) NOT NULL DEFAULT 1,
  CONSTRAINT pk_sub PRIMARY KEY (codite),
  CONSTRAINT fk_sub_dsub FOREIGN KEY (codsub) REFERENCES td_sub (codtab),
  CONSTRAINT ck_sub_fatcon CHECK (fatcon > 0)
);

ALTER TABLE td_sub ADD CONSTRAINT fk_dsub_sal FOREIGN KEY (codsal) REFERENCES tt_sub (codite);

CREATE TABLE td_gra (
  codtab integer     NOT NULL,
  nomgra varchar(30) NOT NULL,
  graati char(1)     NOT NULL DEFAULT 'T',
  coddiv integer     NOT NULL,
  codsub integer     NOT NULL,
  CONSTRAINT pk_dgra PRIMARY KEY (codtab),
  CONSTRAINT fk_dgra_ddiv FOREIGN KEY (coddiv) REFERENCES td_div (codtab),
  CONSTRAINT fk_dgra_dsub FOREIGN KEY (codsub) REFERENCES td_sub (codtab)
);
