-- Promotional prices (tt_cpm) and programmed prices (tw_pre) of the grade items' price rows.

CREATE SEQUENCE sq_cpm START 1;

-- Promotions of a price row (tt_pre filpre + sequen = filpre + seqpre): the price precop is
-- in force from datini (null: from any date) to datval, for one payment plan (filpgt/codpgt;
-- null: any plan) and in one branch (filpro; null: every branch). A price row may have
-- several promotions; sequen numbers them within the price's branch.
CREATE TABLE tt_cpm (
  filpre char(3)       NOT NULL,
  sequen integer       NOT NULL DEFAULT nextval('sq_cpm'),
  seqpre integer       NOT NULL,
  filpgt char(3),
  codpgt char(3),
  filpro char(3),
  precop numeric(15,4) NOT NULL,
  datini timestamp(0),
  datval timestamp(0)  NOT NULL,
  CONSTRAINT pk_cpm PRIMARY KEY (filpre, sequen),
  CONSTRAINT fk_cpm_pre FOREIGN KEY (filpre, seqpre) REFERENCES tt_pre (filpre, sequen),
  CONSTRAINT fk_cpm_pla FOREIGN KEY (filpgt, codpgt) REFERENCES tt_pla (filpgt, codpgt),
  CONSTRAINT fk_cpm_fil FOREIGN KEY (filpro) REFERENCES td_fil (codfil)
);
CREATE INDEX ix_cpm_pre ON tt_cpm (filpre, seqpre);

-- Programmed prices: a selling price formed for a grade item in a price table and not yet
-- written into its price row, with the figures it was formed from. Each programming adds a
-- row (ultrea: the moment, from Agora()); the latest row of an item and table is the one in
-- force. The rows have no number of their own: an item and table is reached by its columns
-- and ultrea. No foreign key names the grade item: product duplication copies the rows of
-- every table whose foreign key refers to the grade item, and programmed prices are not
-- copied to a new product.
--   filusu/codusu who programmed; codmoe the currency of the price table's price
--   cusrep the acquisition cost, cusven the sale taxes and expenses, desfix the fixed
--   operating expense, lucprj the projected profit (values); peropefix and perlucprj the
--   fixed operating expense and projected profit percentages
CREATE TABLE tw_pre (
  filpre    char(3)       NOT NULL,
  codpre    integer       NOT NULL,
  filmat    char(3)       NOT NULL,
  codmat    char(5)       NOT NULL,
  codcor    integer       NOT NULL,
  codtam    integer       NOT NULL,
  filusu    char(3),
  codusu    varchar(6),
  codmoe    char(1),
  precov    numeric(15,4) NOT NULL,
  ultrea    timestamp(0)  NOT NULL DEFAULT localtimestamp(0),
  cusrep    numeric(15,4),
  cusven    numeric(15,4),
  desfix    numeric(15,4),
  lucprj    numeric(15,4),
  peropefix numeric(15,4),
  perlucprj numeric(15,4),
  CONSTRAINT fk_wpre_tpr FOREIGN KEY (filpre, codpre) REFERENCES tt_tpr (codfil, codpre)
);
CREATE INDEX ix_wpre_tabela ON tw_pre (filpre, codpre, ultrea);
CREATE INDEX ix_wpre_item ON tw_pre (filmat, codmat, codcor, codtam, filpre, codpre, ultrea);
