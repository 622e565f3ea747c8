// The rows the assembly-control tests share, on top of the demo store (branches, users,
// partners, the grade types): four furniture products, two assemblers, regions, delivery
// addresses, six sale notes of March 2026 with their items and DAV items, a note delivered on
// two manifests (its line on the first cancelled, as a sale is active on one manifest at a
// time), and four assembly orders with their change log.
//
//   product  ref     MONTAR  standard        sale  branch/ser/ECF/note  day    customer (region)   items (product: setting)
//   001/60   GRD600  T       1                S1    001 1  001   7001   03-02  201 JOSE (CENTRO)   1 GRD600 (DAV T), 2 CAD620, 3 EST610, 4 MES630
//   001/61   EST610  I       2                S2    001 2  001   7002   03-05  202 JOANA (NORTE)   1 GRD600 (DAV F), 2 EST610 (DAV I)
//   001/62   CAD620  F       -                S3    002 1  002   7003   03-10  201 JOSE (CENTRO)   1 GRD600 (delivered, on manifests 81 and 82)
//   001/63   MES630  (none)  -                S4    001 1  001   7004   03-11  202 (cancelled)     1 GRD600
//                                             S5    001 (no document)  02-20  205               1 GRD600 (DAV I), invoiced as S6
//                                             S6    001 2  001   7006   03-01  205 CARLOS (NORTE)  1 GRD600 (the DAV item of S5 through it)
//
//   order   branch  place  kind  state  assembler  customer  sale item  creator    created  updated
//   1       001     U      1     A      MONTADOR1  201       S1/1       GERENTE    03-03    03-04
//   2       001     I      C     E      MONTADOR2  202       S2/2       MONTADOR2  03-06    03-07
//   3       002     E      1     C      MONTADOR1  203       (by hand, MES630)  GERENTE  03-12  03-13
//   4       001     U      1     A      MONTADOR2  205       S6/1       GERENTE    03-08    03-09
#pragma once
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shipping/consulta_teste.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QString>
#include <QStringList>

// Every row of a one-column statement, trimmed.
inline QStringList ListaMontagem(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.Open();
    QStringList valores;
    for (q.First(); !q.Eof(); q.Next())
        valores << q.Fields(0).AsString().trimmed();
    return valores;
}

// The four orders and their change log as another station left them (their times and
// creators as stored); new orders are numbered from 101. Run again, it puts them back.
inline QString FixtureOrdens()
{
    return QStringLiteral(R"SQL(
DELETE FROM tl_mon;
DELETE FROM tt_mon;
ALTER TABLE tt_mon DISABLE TRIGGER USER;
INSERT INTO tt_mon (codfil, sequen, locali, tipmon, flgest, filres, codres, filcli, codcli, filive, seqive, iteive,
                    filmat, codmat, codcor, codtam, dathor, filusu, codusu, atu_em, observ) VALUES
  ('001', '         1', 'U', '1', 'A', '001', '    20', '001', '   201', '001', '     70001', 1,
   '001', '   60', 100, 100, '2026-03-03 09:00:00', '001', '     2', '2026-03-04 10:00:00', '{\rtf1\ansi LEVAR A FURADEIRA\par}'),
  ('001', '         2', 'I', 'C', 'E', '001', '    21', '001', '   202', '001', '     70002', 2,
   '001', '   61', 100, 100, '2026-03-06 09:00:00', '001', '    21', '2026-03-07 10:00:00', NULL),
  ('002', '         3', 'E', '1', 'C', '001', '    20', '001', '   203', NULL, NULL, NULL,
   '001', '   63', 100, 100, '2026-03-12 09:00:00', '001', '     2', '2026-03-13 10:00:00', NULL),
  ('001', '         4', 'U', '1', 'A', '001', '    21', '001', '   205', '001', '     70006', 1,
   '001', '   60', 100, 100, '2026-03-08 09:00:00', '001', '     2', '2026-03-09 10:00:00', NULL);
ALTER TABLE tt_mon ENABLE TRIGGER USER;
INSERT INTO tl_mon (codfil, sequen, datope, msglog, filusu, codusu) VALUES
  ('001', '         1', '2026-03-03 09:00:00', 'Inclusão', '001', '     2'),
  ('001', '         1', '2026-03-04 10:00:00', 'LOCALI: I -> U', '001', '    20'),
  ('001', '         2', '2026-03-06 09:00:00', 'Inclusão', '001', '    21');
SELECT setval('sq_mon', 100);
)SQL");
}

inline QString FixtureMontagens()
{
    return QStringLiteral(R"SQL(
INSERT INTO td_reg (codtab, regiao, regati) VALUES (901, 'CENTRO', 'T'), (902, 'NORTE', 'T'), (903, 'LITORAL', 'F')
ON CONFLICT DO NOTHING;
INSERT INTO td_end (codtab, desend) VALUES (1, 'RESIDENCIAL'), (2, 'COMERCIAL') ON CONFLICT DO NOTHING;
INSERT INTO td_nat (codtab, nature) VALUES (1, 'VENDA DE MERCADORIA'), (2, 'VENDA ENTREGA FUTURA') ON CONFLICT DO NOTHING;
INSERT INTO td_ser (codser, desser) VALUES ('1 ', 'SERIE UM'), ('2 ', 'SERIE DOIS') ON CONFLICT DO NOTHING;
INSERT INTO td_mon (codtab, desmon) VALUES (1, 'PADRAO SIMPLES'), (2, 'PADRAO COMPLEXO') ON CONFLICT DO NOTHING;

INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, signat, fazmon) VALUES
  ('001', '    20', 'MONTADOR1', 'JOAO DA MONTAGEM', 2, 'T'),
  ('001', '    21', 'MONTADOR2', 'PAULO DA MONTAGEM', 2, 'T')
ON CONFLICT DO NOTHING;

INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, depart, unidad, montar, codmon) VALUES
  ('001', '   60', 'GUARDA-ROUPA', 'CASAL 6 PORTAS', 'GRD60', 2, '0', 1, 'UN', 'T', 1),
  ('001', '   61', 'ESTANTE', '5 PRATELEIRAS', 'EST61', 2, '0', 1, 'UN', 'I', 2),
  ('001', '   62', 'CADEIRA', 'ESTOFADA', 'CAD62', 2, '0', 1, 'UN', 'F', NULL),
  ('001', '   63', 'MESA', 'JANTAR 6 LUGARES', 'MES63', 2, '0', 1, 'UN', NULL, NULL);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES
  ('001', '   60', 100, 100, 'GRD600'), ('001', '   61', 100, 100, 'EST610'),
  ('001', '   62', 100, 100, 'CAD620'), ('001', '   63', 100, 100, 'MES630');

INSERT INTO tt_end (filcli, codcli, codfil, numend, tipend, endere, numero, comple, bairro, nomcid, sigest,
                    codcep, codlog, codddd, numfon, regiao) VALUES
  ('001', '   201', '001', 11, 1, 'RUA DAS PALMEIRAS', '10', 'APTO 12', 'JARDIM', 'SAO PAULO', 'SP', '01310', '100', '11', '33334444', 901),
  ('001', '   202', '001', 11, 2, 'AVENIDA BRASIL', '200', NULL, 'CENTRO', 'SAO PAULO', 'SP', '02020', '200', '11', '22223333', 902),
  ('001', '   205', '001', 11, 1, 'RUA DO NORTE', '50', NULL, 'SANTANA', 'SAO PAULO', 'SP', '02500', '000', '11', '44445555', 902);

INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, dathor, flgest, filcli, codcli, filent, endent, codnat,
                    vlrliq, observ, seqfat) VALUES
  ('001', '     70001', '001', '1 ', '  7001', '2026-03-02 10:00:00', 'Q', '001', '   201', '001', 11, 1, 1500.00, 'MONTAR NO QUARTO', NULL),
  ('001', '     70002', '001', '2 ', '  7002', '2026-03-05 11:00:00', 'Q', '001', '   202', '001', 11, 2, 900.00, NULL, NULL),
  ('002', '     70003', '002', '1 ', '  7003', '2026-03-10 12:00:00', 'Q', '001', '   201', '001', 11, 1, 1000.00, NULL, NULL),
  ('001', '     70004', '001', '1 ', '  7004', '2026-03-11 12:00:00', 'C', '001', '   202', '001', 11, 1, 1000.00, NULL, NULL),
  ('001', '     70006', '001', '2 ', '  7006', '2026-03-01 09:00:00', 'Q', '001', '   205', '001', 11, 1, 1000.00, NULL, NULL),
  ('001', '     70005', NULL, NULL, NULL, '2026-02-20 09:00:00', 'Q', '001', '   205', '001', 11, 1, 1000.00, NULL, '     70006');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, codmul) VALUES
  ('001', '     70001', 1, '001', '   60', 100, 100, 1, 1000.00, 0),
  ('001', '     70001', 2, '001', '   62', 100, 100, 4, 200.00, 0),
  ('001', '     70001', 3, '001', '   61', 100, 100, 1, 250.00, 0),
  ('001', '     70001', 4, '001', '   63', 100, 100, 1, 50.00, 0),
  ('001', '     70002', 1, '001', '   60', 100, 100, 1, 600.00, 0),
  ('001', '     70002', 2, '001', '   61', 100, 100, 1, 300.00, 0),
  ('002', '     70003', 1, '001', '   60', 100, 100, 1, 1000.00, 0),
  ('001', '     70004', 1, '001', '   60', 100, 100, 1, 1000.00, 0),
  ('001', '     70005', 1, '001', '   60', 100, 100, 1, 1000.00, 0),
  ('001', '     70006', 1, '001', '   60', 100, 100, 1, 1000.00, 0);
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, flgest, montar,
                    filive, seqive, numive) VALUES
  ('001', 'O', '00007001', 1, 1, '001', '   60', 100, 100, 1, 'E', 'T', '001', '     70001', 1),
  ('001', 'O', '00007002', 1, 1, '001', '   60', 100, 100, 1, 'E', 'F', '001', '     70002', 1),
  ('001', 'O', '00007002', 2, 2, '001', '   61', 100, 100, 1, 'E', 'I', '001', '     70002', 2),
  ('001', 'O', '00007005', 1, 1, '001', '   60', 100, 100, 1, 'E', 'I', '001', '     70005', 1);

INSERT INTO tt_rom (codfil, sequen, flgest) VALUES ('001', '        81', 'F'), ('001', '        82', 'F');
INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest, entreg, filcli, codcli) VALUES
  ('001', '        81', '002', '     70003', '         0', 'N', 'E', '001', '   201'),
  ('001', '        82', '002', '     70003', '         1', 'C', 'E', '001', '   201');
)SQL") + FixtureOrdens();
}

// A suite's database: the demo store's products, partners and users, then the rows above.
inline DatabaseSuite *SuiteMontagens(const QString &nome)
{
    auto *suite = new DatabaseSuite(nome);
    for (const char *arquivo : {"db/demo/070_loja_demo.sql", "db/demo/120_parceiros.sql",
                                "db/demo/120_usuarios_filiais.sql"})
        suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
    suite->Exec(FixtureMontagens());
    return suite;
}
