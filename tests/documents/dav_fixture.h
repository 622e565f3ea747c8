// The DAVs the print tests print, on top of the demo store: DAV 001-O/00000900 of Mariana Costa
// (whose document number is her linked partner's) with items in several states, a service and
// additional services under an item, a zero-priced item, an item without a price in the DAV's
// table, two linked sale documents and a box sale; DAV 001-S/00000901 holding only a service.
#pragma once
#include "support/paths.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QDir>
#include <QString>

using namespace Qt::StringLiterals;

// Every file of the demo store, in the installer's order.
inline void CarregaLojaDemo(DatabaseSuite &suite)
{
    // The folder is listed through its full path under the source tree, while each file is read
    // through LeArquivoProjeto by a path relative to the project, so "db/demo" here and in the
    // loop below must name the same folder.
    const QDir pasta(testpaths::SourceDir() + QStringLiteral("/db/demo"));
    // the demo's logins belong to the whole cluster: other suites installing it take turns
    const auto papeis = testdb::lockClusterRoles();
    // entryList returns bare names sorted by name, so the number at the start of a name decides
    // when it runs: 070_loja_demo.sql goes before 120_parceiros.sql, and that before
    // 190_manutencao_notas.sql. A file dropped into the folder is picked up without a change here,
    // and one that needs rows of another must sort after it. The role lock above is held in a
    // local until the function returns, which covers the whole loop.
    for (const QString &arquivo : pasta.entryList({u"*.sql"_s}, QDir::Files, QDir::Name))
        suite.Exec(LeArquivoProjeto(u"db/demo/"_s + arquivo));
}

// Codes are stored right-aligned with blanks, six characters for a partner ('   901') and ten for
// a sequence, and a literal with other padding is another key. The amounts of DAV 900 agree with
// each other: a deposit of 100.00 and 2 instalments of 114.80 make the 329.60 of the total. The
// order dates are always two days before the current time, so a test can't expect a fixed date
// there. In the RTF note the doubled quote is SQL escaping: the stored text has \'c3, which reads
// as Ã and gives PORTÃO.
inline const QString kDavFixture = uR"SQL(
UPDATE td_fil SET razsoc = 'LOJAS LOJARA COMERCIO LTDA', endere = 'RUA DIREITA', numero = '100',
       comple = 'LOJA 2', bairro = 'CENTRO', codddd = '11', numfon = '3222-1000', codcid = 3550308
 WHERE codfil = '001';
INSERT INTO tt_mun (codigo, nomcid, sigest, codibg) VALUES (3550308, 'SÃO PAULO', 'SP', '3550308')
ON CONFLICT DO NOTHING;

INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, flgtip, filvin, codvin, codsex, estciv, signat)
VALUES ('001', '   901', 'MARIANA', 'COSTA', 0, '001', '   201', '2', 2, 2);
INSERT INTO tt_end (filcli, codcli, codfil, numend, tipend, endere, numero, comple, bairro, nomcid, sigest,
                    codcep, codlog, codddd, numfon, loctra, flgnac, signat)
VALUES ('001', '   901', '001', 1, NULL, 'AVENIDA PAULISTA', '900', 'CONJ 41', 'BELA VISTA', 'SÃO PAULO', 'SP',
        '01310', '100', '11', '98888-7777', 'PERTO DO MASP', 'T', 2);
INSERT INTO tt_spc (filcli, codcli, tipres, onures, cheque, carcre, carloj, temaut)
VALUES ('001', '   901', 2, 1, 'T', 'F', 'T', 'F');

-- the glass at price 0 in the retail table; the bermuda has no price there
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) VALUES ('001', 1, '001', '    7', 100, 100, 0)
ON CONFLICT (filpre, codpre, filmat, codmat, codcor, codtam) DO UPDATE SET precov = 0;
DELETE FROM tt_pre WHERE filpre = '001' AND codpre = 1 AND codmat = '    8';
UPDATE tt_sal SET local2 = 'PRAT 3'
 WHERE codfil = '001' AND filmat = '001' AND codmat = '    1' AND codcor = 1 AND codtam = 12 AND codmul = 0;
INSERT INTO td_sad (codtab, dessad, sadati) VALUES (1, 'GARANTIA ESTENDIDA', 'T'), (2, 'SEGURO ROUBO', 'T');

INSERT INTO tt_orc (codfil, tipped, numped, flgest, filpre, codpre, filcli, codcli, filent, nument, filfat, numfat,
                    filcob, numcob, filven, codven, filusu, codusu, filpgt, codpgt, ped_em, datapr, datpri,
                    vlrtot, vlrfre, vlrdes, sinal, qtdpar, vlrpar, tipent, aprova, predav, placas, qtd_km, e_mail,
                    obsorc)
VALUES ('001', 'O', '00000900', 'R', '001', 1, '001', '   901', '001', 1, '001', 1, '001', 1, '001', '     3',
        '001', '    11', '001', '  2', localtimestamp(0) - interval '2 days', localtimestamp(0) - interval '2 days',
        TIMESTAMP '2030-03-15 00:00:00', 329.60, 15.00, 0, 100.00, 2, 114.80, '1', 'R', 'D', 'ABC1D23', 12345,
        'mariana@example.com', '{\rtf1\ansi ENTREGAR NO PORT\''c3O LATERAL.\par}'),
       ('001', 'S', '00000901', 'A', '001', 1, '001', '   201', '001', 1, '001', 1, '001', 1, '001', '     3',
        NULL, NULL, '001', '  1', localtimestamp(0) - interval '2 days', localtimestamp(0) - interval '2 days', NULL,
        25.00, 0, 0, 25.00, 0, 0, '0', 'A', 'D', NULL, NULL, NULL, NULL);

INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, codmul, qtdite,
                    qtdent, vlrite, vlrent, vlrcus, vlrpgt, flgest, flgenc, serite, filive, seqive, numive)
VALUES ('001', 'O', '00000900', 1, 1, '001', '    1', 1, 12, '1', 0, 2, 0, 49.90, 49.90, 99.80, 99.80, 'A', 'F',
        NULL, NULL, NULL, NULL),
       ('001', 'O', '00000900', 2, 2, '001', '    2', 3, 12, '2', 0, 1, 0, 150.00, 159.90, 150.00, 150.00, 'E', 'F',
        NULL, '001', '      2001', 1),
       ('001', 'O', '00000900', 3, 3, '001', '    3', 100, 100, '0', 0, 1, 0, 39.90, 39.90, 39.90, 39.90, 'E', 'F',
        NULL, '001', '      2002', 1),
       ('001', 'O', '00000900', 4, 4, '001', '    8', 1, 12, '1', 0, 1, 0, 79.90, 79.90, 79.90, 79.90, 'C', 'F',
        NULL, NULL, NULL, NULL),
       ('001', 'O', '00000900', 5, 5, '001', '    7', 100, 100, '1', 0, 3, 0, 0, 0, 0, 0, 'R', 'F',
        NULL, NULL, NULL, NULL),
       ('001', 'O', '00000900', 6, 6, '001', '    9', 100, 100, '1', 0, 1, 0, 25.00, 25.00, 25.00, 25.00, 'A', 'F',
        1, NULL, NULL, NULL),
       ('001', 'S', '00000901', 1, 1, '001', '    9', 100, 100, '0', 0, 1, 0, 25.00, 25.00, 25.00, 25.00, 'A', 'F',
        1, NULL, NULL, NULL);

INSERT INTO tt_sav (codfil, sequen, filped, tipped, numped, numite, codsad, valsad, numser, tipval, valida, somtot)
VALUES ('001', '       901', '001', 'O', '00000900', 1, 1, 59.90, 'SN-7788', 2, 12, 'T'),
       ('001', '       902', '001', 'O', '00000900', 1, 2, 10.00, 'SN-7788', 1, 30, 'F'),
       ('001', '       903', '001', 'O', '00000900', 4, 1, 20.00, 'SN-4455', 0, NULL, 'T');

-- item 1 was sold in a box registered as the socks' box of 12
INSERT INTO tt_tin (codfil, sequen, filmat, codmat, codcor, codtam, desmat, qtdite)
VALUES ('001', '        77', '001', '    5', 100, 32, 'CAIXA PRESENTE', 1);
INSERT INTO tt_bsc (filped, tipped, numped, iteped, filtin, seqtin, flgest)
VALUES ('001', 'O', '00000900', 1, '001', '        77', 'A');
INSERT INTO tt_iti (codfil, sequen, numite, tipiti, flgati, qtdite) VALUES ('001', '        77', 1, 'B', 'T', 1);
INSERT INTO tt_graxsc (filiti, seqiti, numiti, filmat, codmat, codcor, codtam)
VALUES ('001', '        77', 1, '001', '    5', 100, 32);
)SQL"_s;

// A suite's database with the demo store and the DAVs above.
inline DatabaseSuite *AbreBancoDav(const QString &hint)
{
    // The suite is handed back as a bare pointer that the caller owns and must delete, as
    // TelaHistoricoTest does in its TearDownTestSuite. It is created on the heap because it has to
    // outlive this function and serve a whole test suite.
    auto *suite = new DatabaseSuite(hint);
    CarregaLojaDemo(*suite);
    // The demo store has to be loaded first: the fixture opens with UPDATEs of branch 001 and of a
    // stock row, and an UPDATE that finds no row changes nothing and raises no error, so in the
    // other order the company name or the shelf would be missing without a sign.
    suite->Exec(kDavFixture);
    return suite;
}
