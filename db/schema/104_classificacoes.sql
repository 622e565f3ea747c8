-- Product classification: the four class levels (td_cl1 to td_cl4, domain lists 0 to 3) and
-- the departments (td_dep, list 4), named by tt_pro.class1 to class4 and depart.

-- combus: the level-1 class is a fuel class (its products need the ANP code).
CREATE TABLE td_cl1 (
  codtab integer     NOT NULL,
  class1 varchar(40) NOT NULL,
  cl1ati char(1)     NOT NULL DEFAULT 'T',
  combus boolean     NOT NULL DEFAULT false,
  CONSTRAINT pk_dcl1 PRIMARY KEY (codtab)
);

CREATE TABLE td_cl2 (
  codtab integer     NOT NULL,
  class2 varchar(40) NOT NULL,
  cl2ati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dcl2 PRIMARY KEY (codtab)
);

CREATE TABLE td_cl3 (
  codtab integer     NOT NULL,
  class3 varchar(40) NOT NULL,
  cl3ati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dcl3 PRIMARY KEY (codtab)
);

CREATE TABLE td_cl4 (
  codtab integer     NOT NULL,
  class4 varchar(40) NOT NULL,
  cl4ati char(1)     NOT NULL DEFAULT 'T',
  CONSTRAINT pk_dcl4 PRIMARY KEY (codtab)
);

-- imgdep: the file name of the department's picture.
CREATE TABLE td_dep (
  codtab integer      NOT NULL,
  desdep varchar(40)  NOT NULL,
  depati char(1)      NOT NULL DEFAULT 'T',
  imgdep varchar(255),
  CONSTRAINT pk_ddep PRIMARY KEY (codtab)
);
