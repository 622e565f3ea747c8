-- What the partner search reads besides the partner views: the vehicles of a partner (tt_vei),
-- the people view tv_pes (partners, their spouses and their contacts, with upper-case search
-- keys) and the supplier/provider view tv_pvd (one row per role of a partner).

-- Vehicles of a partner, by plate.
CREATE TABLE IF NOT EXISTS tt_vei (
  filcli char(3)     NOT NULL,
  codcli char(6)     NOT NULL,
  placas varchar(7)  NOT NULL,
  CONSTRAINT pk_vei PRIMARY KEY (filcli, codcli, placas),
  CONSTRAINT fk_vei_cli FOREIGN KEY (filcli, codcli) REFERENCES tt_cli (filcli, codcli)
);

-- One row per person: the partner itself, its spouse (nomcli marked "Conjuge de:") and each
-- contact (marked "Contato de:"); the spouse and contact rows carry the partner's key, so a
-- search joined to a partner view on the key also finds a partner by its spouse or contact.
-- busca1/busca2/busca3: the upper-case name, surname (fantasy name) and treatment name.
CREATE VIEW tv_pes AS
SELECT cli.filcli, cli.codcli, cli.nomcli, cli.ultnom, cli.nomtra, cli.numdoc, cli.datnas,
       cli.signat, upper(cli.nomcli) AS busca1, upper(cli.ultnom) AS busca2,
       upper(cli.nomtra) AS busca3
  FROM tt_cli cli
UNION ALL
SELECT cli.filcli, cli.codcli, cli.conjug || ' (Conjuge de: ' || cli.nomcli || ')', NULL, NULL,
       NULL, NULL, cli.signat, upper(cli.conjug), NULL, NULL
  FROM tt_cli cli
 WHERE COALESCE(cli.conjug, '') <> ''
UNION ALL
SELECT con.filcli, con.codcli, con.contat || ' (Contato de: ' || cli.nomcli || ')', NULL,
       con.nomtra, NULL, con.datnas::timestamp(0), cli.signat, upper(con.contat), NULL,
       upper(con.nomtra)
  FROM tt_con con
  JOIN tt_cli cli ON cli.filcli = con.filcli AND cli.codcli = con.codcli
 WHERE COALESCE(con.contat, '') <> '';

-- Suppliers and providers: one row per role of a partner, with its role letter tippar.
CREATE VIEW tv_pvd AS
SELECT cli.filcli, cli.codcli, cli.nomcli, cli.ultnom, cli.nomtra, cli.signat, cli.numdoc,
       cli.insest, cli.pp_flg, cli.categ1, cli.categ2, cli.categ3, cli.conjug, rel.tippar
  FROM tt_cli cli
  JOIN tt_rel rel ON rel.filpar = cli.filcli AND rel.codpar = cli.codcli;

-- The three partner category lists (tt_cli.categ1..3 hold their codes; tt_cfg.categ1..3 their
-- names). ctNati 'T' while the category is in use.
CREATE TABLE IF NOT EXISTS td_ct1 (
  codtab integer     NOT NULL,
  nomct1 varchar(40) NOT NULL,
  ct1ati char(1)     DEFAULT 'T',
  CONSTRAINT pk_ct1 PRIMARY KEY (codtab)
);
CREATE TABLE IF NOT EXISTS td_ct2 (
  codtab integer     NOT NULL,
  nomct2 varchar(40) NOT NULL,
  ct2ati char(1)     DEFAULT 'T',
  CONSTRAINT pk_ct2 PRIMARY KEY (codtab)
);
CREATE TABLE IF NOT EXISTS td_ct3 (
  codtab integer     NOT NULL,
  nomct3 varchar(40) NOT NULL,
  ct3ati char(1)     DEFAULT 'T',
  CONSTRAINT pk_ct3 PRIMARY KEY (codtab)
);
