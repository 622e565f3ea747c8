// The rows the load manifest tests share, on top of the demo store (products and grades,
// partners with a driver and a carrier, users): two more partners, vehicles, regions and
// addresses, four sales with their items, and four manifests in each state with lines in
// each situation.
//
//   manifest   driver    carrier   plate     user      created     updated     state  lines (sale: situation)
//   001/1      001/205   001/204   ABC1234   GERENTE   2026-02-10  2026-02-10  A      V1 open (ENTREG empty), V2 delivered
//   001/2      001/211   001/210   XYZ9876   VENDEDOR  2026-02-15  2026-02-16  F      V3 open ('A'), V2 cancelled
//   002/3      -         001/204   -         GERENTE   2026-02-20  -           E      V4 delivered
//   001/4      001/205   -         -         VENDEDOR  2026-02-25  -           C      V4 cancelled
//
//   sale  key            branch/series/ECF/number  day         customer (region)  product (grade item)
//   V1    001/50001      001 1  001   5001         2026-02-10  001/201 (CENTRO)   001/1 (CAM100-PT-P)
//   V2    001/50002      001 1  001   5002         2026-02-11  001/202 (NORTE)    001/2 (CAL200-AZ-M)
//   V3    002/50003      002 2  002   123456       2026-02-12  001/101 (NORTE)    001/3 (BON300)
//   V4    001/50004      001 1  001   5004         2026-02-20  001/201 (CENTRO)   001/1 (CAM100-BR-G)
#pragma once
#include "shipping/consulta_teste.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QString>

inline QString FixtureRomaneios()
{
    return QStringLiteral(R"SQL(
SELECT setval('sqrom', 1000);

INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, nomtra, signat) VALUES
  ('001', '   210', 'LOGISTICA VELOZ LTDA', 'VELOZ', NULL, 2),
  ('001', '   211', 'PAULO CONDUTOR', 'ALVES', 'PAULINHO', 2)
ON CONFLICT DO NOTHING;
INSERT INTO tt_rel (filpar, codpar, tippar) VALUES ('001', '   210', 'T'), ('001', '   211', 'O')
ON CONFLICT DO NOTHING;
INSERT INTO tt_vei (filcli, codcli, placas) VALUES ('001', '   204', 'ABC1234'), ('001', '   210', 'XYZ9876')
ON CONFLICT DO NOTHING;

INSERT INTO td_reg (codtab, regiao) VALUES (901, 'CENTRO'), (902, 'NORTE') ON CONFLICT DO NOTHING;
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere, numero, bairro, nomcid, sigest, codcep, regiao) VALUES
  ('001', '   201', '001', 1, 'RUA DAS PALMEIRAS', '10', 'JARDIM', 'SAO PAULO', 'SP', '01310', 901),
  ('001', '   202', '001', 1, 'AVENIDA BRASIL', '200', 'CENTRO', 'SAO PAULO', 'SP', '01020', 902),
  ('001', '   101', '001', 1, 'RUA DO COMERCIO', '5', 'CENTRO', 'CAMPINAS', 'SP', '13010', 902)
ON CONFLICT DO NOTHING;

INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, dathor, flgest, filcli, codcli, vlrnot, vlrliq) VALUES
  ('001', '     50001', '001', '1 ', '  5001', '2026-02-10 10:00:00', 'Q', '001', '   201', 100.00, 100.00),
  ('001', '     50002', '001', '1 ', '  5002', '2026-02-11 11:00:00', 'Q', '001', '   202', 200.00, 200.00),
  ('002', '     50003', '002', '2 ', '123456', '2026-02-12 12:00:00', 'Q', '001', '   101', 300.00, 300.00),
  ('001', '     50004', '001', '1 ', '  5004', '2026-02-20 13:00:00', 'Q', '001', '   201', 400.00, 400.00);
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov) VALUES
  ('001', '     50001', 1, '001', '    1', 1, 11, 1, 100.00),
  ('001', '     50002', 1, '001', '    2', 3, 12, 1, 200.00),
  ('002', '     50003', 1, '001', '    3', 100, 100, 1, 300.00),
  ('001', '     50004', 1, '001', '    1', 2, 13, 1, 400.00);

INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, filtra, codtra, tiptra, vlrfre, placas, observ,
                    filusu, codusu, datope, atu_em, flgest) VALUES
  ('001', '         1', '001', '   205', 'O', '001', '   204', 'T', 150.5, 'ABC1234',
   '{\rtf1\ansi ENTREGA NA RUA D''AVILA\par}', '001', '     2', '2026-02-10 08:00:00', '2026-02-10 09:00:00', 'A'),
  ('001', '         2', '001', '   211', 'O', '001', '   210', 'T', 80, 'XYZ9876', 'CARGA FRAGIL',
   '001', '     3', '2026-02-15 08:00:00', '2026-02-16 09:00:00', 'F'),
  ('002', '         3', NULL, NULL, NULL, '001', '   204', 'T', NULL, NULL, NULL,
   '001', '     2', '2026-02-20 08:00:00', NULL, 'E'),
  ('001', '         4', '001', '   205', 'O', NULL, NULL, NULL, NULL, NULL, NULL,
   '001', '     3', '2026-02-25 08:00:00', NULL, 'C');

INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest, entreg, observ, filcli, codcli, filusu, codusu) VALUES
  ('001', '         1', '001', '     50001', '         0', 'N', NULL, 'CLIENTE PEDE LIGAR ANTES', '001', '   201', '001', '     2'),
  ('001', '         1', '001', '     50002', '         0', 'N', 'E', 'DEIXAR COM O PORTEIRO D''AGUA', '001', '   202', '001', '     2'),
  ('001', '         2', '002', '     50003', '         0', 'N', 'A', NULL, '001', '   101', '001', '     3'),
  ('001', '         2', '001', '     50002', '         0', 'C', 'A', NULL, '001', '   202', '001', '     3'),
  ('002', '         3', '001', '     50004', '         0', 'N', 'E', NULL, '001', '   201', '001', '     2'),
  ('001', '         4', '001', '     50004', '         0', 'C', 'A', NULL, '001', '   201', '001', '     3');
)SQL");
}

// Notes of April 2026 delivered to a second address of their customers, for typing, the NF
// group search, the save and the printout; series, natures and the shipping floor's users
// (SUPERVISOR holds permission 163).
//
//   sale  key            series/ECF/number  customer (delivery address: postal code, suffix)  lines
//   V5    001/50005      1  001   123       001/201 JOSE    (01310 100, CENTRO)             none
//   V6    001/50006      1  001   5006      001/202 JOANA   (01310 without suffix, NORTE)   cancelled on 001/50
//   V7    001/50007      1  001   5007      001/101 CONFEC. (01311 000, NORTE)              cancelled on 001/50 and 001/51
//   V8    001/50008      1  001   5008      001/201 JOSE    (01310 100)                     active on 001/51
//   V9    002/50005      2  002   777       001/202 JOANA   (01310 without suffix)          active on 001/51
inline QString FixtureNotasAvulsas()
{
    return QStringLiteral(R"SQL(
INSERT INTO td_ser (codser, desser) VALUES ('1 ', 'SERIE UM'), ('2 ', 'SERIE DOIS') ON CONFLICT DO NOTHING;
INSERT INTO td_nat (codtab, nature) VALUES (951, 'VENDA DE MERCADORIA'), (952, 'REMESSA PARA ENTREGA')
ON CONFLICT DO NOTHING;
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere, numero, comple, bairro, nomcid, sigest, codcep, codlog,
                    codddd, numfon, regiao) VALUES
  ('001', '   201', '001', 2, 'RUA AUGUSTA', '500', 'APTO 12', 'CONSOLACAO', 'SAO PAULO', 'SP', '01310', '100',
   '11', '3333-4444', 901),
  ('001', '   202', '001', 2, 'RUA DA CONSOLACAO', '20', NULL, 'CENTRO', 'SAO PAULO', 'SP', '01310', NULL,
   '11', '5555-6666', 902),
  ('001', '   101', '001', 2, 'AVENIDA PAULISTA', '1000', NULL, 'BELA VISTA', 'SAO PAULO', 'SP', '01311', '000',
   NULL, NULL, 902)
ON CONFLICT DO NOTHING;
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, dathor, flgest, filcli, codcli, filent, endent, codnat,
                    vlrnot, vlrliq) VALUES
  ('001', '     50005', '001', '1 ', '   123', '2026-04-01 10:00:00', 'Q', '001', '   201', '001', 2, 951, 123.45, 123.45),
  ('001', '     50006', '001', '1 ', '  5006', '2026-04-02 10:00:00', 'Q', '001', '   202', '001', 2, 952, 60.00, 60.00),
  ('001', '     50007', '001', '1 ', '  5007', '2026-04-03 10:00:00', 'Q', '001', '   101', '001', 2, 951, 70.00, 70.00),
  ('001', '     50008', '001', '1 ', '  5008', '2026-04-04 10:00:00', 'Q', '001', '   201', '001', 2, 951, 80.00, 80.00),
  ('002', '     50005', '002', '2 ', '   777', '2026-04-05 10:00:00', 'Q', '001', '   202', '001', 2, 951, 90.00, 90.00);
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov) VALUES
  ('001', '     50005', 1, '001', '    1', 1, 11, 2, 123.45),
  ('001', '     50006', 1, '001', '    1', 1, 11, 1, 60.00),
  ('001', '     50007', 1, '001', '    1', 1, 11, 1, 70.00),
  ('001', '     50008', 1, '001', '    1', 1, 11, 1, 80.00),
  ('002', '     50005', 1, '001', '    1', 1, 11, 1, 90.00);
INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, filtra, codtra, tiptra, placas, filusu, codusu, datope,
                    flgest) VALUES
  ('001', '        50', '001', '   205', 'O', NULL, NULL, NULL, NULL, '001', '     2', '2026-04-06 08:00:00', 'A'),
  ('001', '        51', '001', '   205', 'O', '001', '   204', 'T', 'ABC1234', '001', '     2', '2026-04-07 08:00:00', 'A');
INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest, entreg, filcli, codcli, filusu, codusu) VALUES
  ('001', '        50', '001', '     50006', '         0', 'C', 'A', '001', '   202', '001', '     2'),
  ('001', '        50', '001', '     50007', '         0', 'C', 'A', '001', '   101', '001', '     2'),
  ('001', '        51', '001', '     50007', '         0', 'C', 'A', '001', '   101', '001', '     2'),
  ('001', '        51', '001', '     50008', '         0', 'N', 'E', '001', '   201', '001', '     2'),
  ('001', '        51', '002', '     50005', '         0', 'N', 'A', '001', '   202', '001', '     2');
)SQL");
}

// A suite's database: the demo store's products, partners and users, then the rows above.
inline DatabaseSuite *SuiteRomaneios(const QString &nome)
{
    auto *suite = new DatabaseSuite(nome);
    for (const char *arquivo : {"db/demo/070_loja_demo.sql", "db/demo/120_parceiros.sql",
                                "db/demo/120_usuarios_filiais.sql"})
        suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
    suite->Exec(FixtureRomaneios());
    return suite;
}

// The same with the notes of April and the shipping floor's users.
inline DatabaseSuite *SuiteNotasRomaneio(const QString &nome)
{
    DatabaseSuite *suite = SuiteRomaneios(nome);
    suite->Exec(LeArquivoProjeto(QStringLiteral("db/demo/151_entregas_usuarios.sql")));
    suite->Exec(FixtureNotasAvulsas());
    return suite;
}
