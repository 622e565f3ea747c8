// The label searches of every selection mode against a small store: which grade items each
// mode lists and how many labels (QTDETI) each asks for, the documents and partners the rows
// name, the orderings, the print buffer's statement, a reference typed into the list and its
// prices, and a list edited by hand that leaves the database as it was.
#include "foundation/ljcfiltrodata.h"
#include "foundation/ljcitemfiltrodata.h"
#include "foundation/ljusqlad.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "shipping/ljdetqpr.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Two branches with a main and a show-room stock each; four products, all of producer
// 001/100 ("MARCA OESTE") except the trousers:
//   "CAMISA D'AGUA" (basic reference CAMB, class 1, department 1, layout 7): CAM-P and CAM-M
//       (barcode 7890000000017, location A2);
//   "CALCA": the 13-character reference 7891234567895;
//   "BONE": BON, without a price in table 2;  "MEIA": MEIA, without a price in table 1.
// Price tables 001/1 VAREJO, 001/2 ATACADO, 001/3 OUTRA and an inactive 001/9.
// Purchases in March 2020: 001/11 from supplier 002/200 (CAM-M 3, CAM-P 10, BON 2), 002/12
// (CAM-M 4, CALCA 1), the complementary invoice 001/13 (CAM-P 7) and 001/14 of February
// (CAM-M 5). Stock: CAM-M 6+1 reserved in 001 and 2 in 002, CAM-P 8 and CALCA 5 in 001; CAM-M
// is kept at R1 in the main stock of 001 and at VITRINE in its show-room.
// Programmed prices of March: CAM-M in table 1 at 58 then 61, in table 2 at 57; CAM-P in
// table 1 at 52; CALCA in January; CAM-P twice in one second of February, in table 1 at 48
// then 47 and in table 2 at 46 then 45. Price changes logged in March: CAM-M and BON of table 1;
// CAM-P in January.
// Sales of March: 001/9 to ANA (CAM-M 2, nature 5), 002/5 to BIA (CAM-M 1), 001/10 cancelled
// (CAM-P 9), 001/11 on 20/03 at 10:30:45 (CAM-P 1), 001/12 on 20/03 at 10:31:00 (CALCA 1).
// DAVs of March: 001/O/00000123 to ANA priced with table 1 (CAM-M 2, CAM-P 1), 001/O/00000124
// priced with table 3 (CAM-M 5), 002/O/00000050 to BIA with table 1 (CAM-M 4).
// Promotions of table 1: CAM-M without branch in March 2020 (49.90) and now (44.90); CAM-P
// of branch 002 in January 2020 (39.90) and now (35.00).
const char *const kLoja = R"SQL(
INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('001', 'MATRIZ', 'T'), ('002', 'FILIAL', 'T');
INSERT INTO td_mul (codtab, desmul, mulati) VALUES (1, 'MOSTRUARIO', 'T');
INSERT INTO td_div (codtab, nomdiv) VALUES (1, 'COR');
INSERT INTO tt_div (codite, coddiv, nomite, orddiv) VALUES (1, 1, 'PRETO', 1), (2, 1, 'BRANCO', 2);
INSERT INTO td_sub (codtab, nomsub) VALUES (1, 'TAMANHO');
INSERT INTO tt_sub (codite, codsub, nomite, ordsub) VALUES (11, 1, 'P', 1), (12, 1, 'M', 2);
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (1, 'COR E TAMANHO', 1, 1);
INSERT INTO td_cl1 (codtab, class1) VALUES (1, 'CAMISARIA');
INSERT INTO td_dep (codtab, desdep) VALUES (1, 'VESTUARIO'), (2, 'ACESSORIOS');
INSERT INTO td_moe (codtab, desmoe) VALUES ('0', 'REAL');
UPDATE tt_cfg SET class1 = 'SEÇÃO', class2 = NULL, class3 = '', class4 = NULL, filpre = '001', codpre = '1';

INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu) VALUES ('001', 'VEND1', 'VENDEDOR', 'VENDEDOR UM'),
  ('001', 'COMP1', 'COMPRADOR', 'COMPRADOR UM');
INSERT INTO tt_cli (filcli, codcli, nomcli) VALUES ('001', '   100', 'FABRICA D''OESTE'),
  ('002', '   200', 'FORNECEDOR SUL'), ('001', '   300', 'CLIENTE ANA'), ('002', '   400', 'CLIENTE BIA');
INSERT INTO tt_rel (filpar, codpar, tippar, atucus) VALUES ('001', '   100', 'M', 'T'), ('002', '   200', 'F', 'F');
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere) VALUES
  ('001', '   100', '001', 1, 'RUA DA FABRICA'), ('002', '   200', '002', 1, 'RUA DO FORNECEDOR'),
  ('001', '   300', '001', 1, 'RUA DA ANA'), ('002', '   400', '002', 1, 'RUA DA BIA');
INSERT INTO tt_mar (filmar, codmar, itemar, desmar) VALUES ('001', '   100', 1, 'MARCA OESTE');

INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, depart, class1, filmar, codmar, itemar, etique) VALUES
  ('001', '  101', 'CAMISA D''AGUA', 'POLO', 'CAMB', 1, 1, 1, '001', '   100', 1, 7),
  ('001', '  102', 'CALCA', 'JEANS', 'CALB', 1, 1, NULL, NULL, NULL, NULL, NULL),
  ('001', '  103', 'BONE', 'ABA', 'BONB', 1, 2, NULL, '001', '   100', 1, NULL),
  ('001', '  104', 'MEIA', 'SOQUETE', 'MEIB', 1, 2, NULL, '001', '   100', 1, NULL);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, locali) VALUES
  ('001', '  101', 1, 11, 'CAM-P', 'A1'), ('001', '  101', 1, 12, 'CAM-M', 'A2'),
  ('001', '  102', 1, 12, '7891234567895', 'B1'), ('001', '  103', 2, 12, 'BON', 'C1'),
  ('001', '  104', 1, 11, 'MEIA', 'D1');
INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam) VALUES
  ('001', '7890000000017', '001', '  101', 1, 12);

INSERT INTO tt_tpr (codfil, codpre, despre, signat) VALUES
  ('001', 1, 'VAREJO', 2), ('001', 2, 'ATACADO', 2), ('001', 3, 'OUTRA', 2), ('001', 9, 'ANTIGA', -1);
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe) VALUES
  ('001', 1, '001', '  101', 1, 11, 50, '0'), ('001', 1, '001', '  101', 1, 12, 60, '0'),
  ('001', 1, '001', '  102', 1, 12, 120, '0'), ('001', 1, '001', '  103', 2, 12, 30, '0'),
  ('001', 2, '001', '  101', 1, 11, 45, '0'), ('001', 2, '001', '  101', 1, 12, 55, '0'),
  ('001', 2, '001', '  102', 1, 12, 110, '0'), ('001', 2, '001', '  104', 1, 11, 9, '0'),
  ('001', 3, '001', '  101', 1, 12, 70, '0');
INSERT INTO tt_cpm (filpre, seqpre, filpro, precop, datini, datval)
SELECT pre.filpre, pre.sequen, p.filpro, p.precop, p.datini, p.datval
  FROM (VALUES ('  101', 12, NULL, 49.90, timestamp '2020-03-01', timestamp '2020-03-31 23:59:59'),
               ('  101', 12, NULL, 44.90, localtimestamp(0) - interval '1 day', localtimestamp(0) + interval '1 day'),
               ('  101', 11, '002', 39.90, timestamp '2020-01-01', timestamp '2020-01-31 23:59:59'),
               ('  101', 11, '002', 35.00, localtimestamp(0) - interval '1 day', localtimestamp(0) + interval '1 day'))
       AS p(codmat, codtam, filpro, precop, datini, datval)
  JOIN tt_pre pre ON pre.filpre = '001' AND pre.codpre = 1 AND pre.codmat = p.codmat AND pre.codtam = p.codtam;

)SQL";

// The purchases (their stock is set below).
const char *const kCompras = R"SQL(
INSERT INTO tt_com (codfil, sequen, filfor, codfor, codser, numnot, finnfe, datope, flgest, numend, filusu, codusu) VALUES
  ('001', '        11', '002', '   200', '1', '     1001', NULL, '2020-03-10 09:00', 'A', 1, '001', 'COMP1'),
  ('002', '        12', '002', '   200', '1', '     1002', '1', '2020-03-11 09:00', 'A', 1, '001', 'COMP1'),
  ('001', '        13', '002', '   200', '1', '     1003', '2', '2020-03-12 09:00', 'A', 1, '001', 'COMP1'),
  ('001', '        14', '002', '   200', '1', '     1004', NULL, '2020-02-10 09:00', 'A', 1, '001', 'COMP1');
INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, qtdcom, lanest, com_datope)
SELECT i.codfil, i.sequen, i.numite, '001', i.codmat, i.codcor, i.codtam, i.qtd, i.qtd, 'S', com.datope
  FROM (VALUES ('001', '        11', 1, '  101', 1, 12, 3), ('001', '        11', 2, '  101', 1, 11, 10),
               ('001', '        11', 3, '  103', 2, 12, 2),
               ('002', '        12', 1, '  101', 1, 12, 4), ('002', '        12', 2, '  102', 1, 12, 1),
               ('001', '        13', 1, '  101', 1, 11, 7),
               ('001', '        14', 1, '  101', 1, 12, 5)) AS i(codfil, sequen, numite, codmat, codcor, codtam, qtd)
  JOIN tt_com com ON com.codfil = i.codfil AND com.sequen = i.sequen;
)SQL";

// Programmed and effected prices, sales and DAVs, then the stock (set last: the sales and DAVs
// rebuild the balances of their items from the documents).
const char *const kResto = R"SQL(
INSERT INTO tw_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, ultrea) VALUES
  ('001', 1, '001', '  101', 1, 12, 58, '0', '2020-03-05 10:00'),
  ('001', 1, '001', '  101', 1, 12, 61, '0', '2020-03-06 10:00'),
  ('001', 2, '001', '  101', 1, 12, 57, '0', '2020-03-06 10:00'),
  ('001', 1, '001', '  101', 1, 11, 52, '0', '2020-03-07 10:00'),
  ('001', 1, '001', '  102', 1, 12, 125, '0', '2020-01-05 10:00'),
  ('001', 1, '001', '  101', 1, 11, 48, '0', '2020-02-10 10:00'),
  ('001', 2, '001', '  101', 1, 11, 46, '0', '2020-02-10 10:00');
INSERT INTO tw_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, ultrea) VALUES
  ('001', 1, '001', '  101', 1, 11, 47, '0', '2020-02-10 10:00'),
  ('001', 2, '001', '  101', 1, 11, 45, '0', '2020-02-10 10:00');
INSERT INTO tl_pre (filpre, seqpre, datope)
SELECT pre.filpre, pre.sequen, l.datope
  FROM (VALUES ('  101', 12, timestamp '2020-03-08 10:00'), ('  101', 12, timestamp '2020-03-09 10:00'),
               ('  103', 12, timestamp '2020-03-08 10:00'), ('  101', 11, timestamp '2020-01-02 10:00'))
       AS l(codmat, codtam, datope)
  JOIN tt_pre pre ON pre.filpre = '001' AND pre.codpre = 1 AND pre.codmat = l.codmat AND pre.codtam = l.codtam;

INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, dathor, flgest, filcli, codcli, filfat, endfat,
                    filven, codven, codnat) VALUES
  ('001', '         9', '001', '1', '   501', '2020-03-15 10:00', 'A', '001', '   300', '001', 1, '001', 'VEND1', 5),
  ('002', '         5', '002', '1', '   502', '2020-03-16 10:00', 'A', '002', '   400', '002', 1, '001', 'VEND1', 6),
  ('001', '        10', '001', '1', '   503', '2020-03-17 10:00', 'C', '001', '   300', '001', 1, '001', 'VEND1', 5),
  ('001', '        11', '001', '1', '   504', '2020-03-20 10:30:45', 'A', '001', '   300', '001', 1, '001', 'VEND1', 5),
  ('001', '        12', '001', '1', '   505', '2020-03-20 10:31:00', 'A', '001', '   300', '001', 1, '001', 'VEND1', 5);
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, sitmov, lanest, ven_dathor) VALUES
  ('001', '         9', 1, '001', '  101', 1, 12, 2, 'N', 'S', '2020-03-15 10:00'),
  ('002', '         5', 1, '001', '  101', 1, 12, 1, 'N', 'S', '2020-03-16 10:00'),
  ('001', '        10', 1, '001', '  101', 1, 11, 9, 'N', 'S', '2020-03-17 10:00'),
  ('001', '        11', 1, '001', '  101', 1, 11, 1, 'N', 'S', '2020-03-20 10:30:45'),
  ('001', '        12', 1, '001', '  102', 1, 12, 1, 'N', 'S', '2020-03-20 10:31:00');

INSERT INTO tt_pla (filpgt, codpgt, despgt, codmoe) VALUES ('001', '001', 'A VISTA', '0');
INSERT INTO tt_orc (codfil, tipped, numped, filpre, codpre, filcli, codcli, filfat, numfat, filven, codven,
                    filpgt, codpgt, ped_em) VALUES
  ('001', 'O', '00000123', '001', 1, '001', '   300', '001', 1, '001', 'VEND1', '001', '001', '2020-03-10 11:00'),
  ('001', 'O', '00000124', '001', 3, '001', '   300', '001', 1, '001', 'VEND1', '001', '001', '2020-03-10 12:00'),
  ('002', 'O', '00000050', '001', 1, '002', '   400', '002', 1, '001', 'COMP1', '001', '001', '2020-03-11 11:00');
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite) VALUES
  ('001', 'O', '00000123', 1, '001', '  101', 1, 12, 2), ('001', 'O', '00000123', 2, '001', '  101', 1, 11, 1),
  ('001', 'O', '00000124', 1, '001', '  101', 1, 12, 5),
  ('002', 'O', '00000050', 1, '001', '  101', 1, 12, 4);
UPDATE tt_sal SET qtdest = 0, reserv = 0;
UPDATE tt_sal SET qtdest = 6, reserv = 1 WHERE codfil = '001' AND codmul = 0 AND codmat = '  101' AND codtam = 12;
UPDATE tt_sal SET qtdest = 2 WHERE codfil = '002' AND codmul = 0 AND codmat = '  101' AND codtam = 12;
UPDATE tt_sal SET local1 = CASE codmul WHEN 0 THEN 'R1' ELSE 'VITRINE' END
 WHERE codfil = '001' AND codmat = '  101' AND codtam = 12;
UPDATE tt_sal SET qtdest = 8 WHERE codfil = '001' AND codmul = 0 AND codmat = '  101' AND codtam = 11;
UPDATE tt_sal SET qtdest = 5 WHERE codfil = '001' AND codmul = 0 AND codmat = '  102';
)SQL";

// One database, loaded once, serves every test of the fixture, while each test gets a data module
// of its own. The tests therefore read the same rows, and the expected values below can be worked
// out from the three scripts above. A test that left a change in the tables would alter what the
// later ones find.
class EtiquetasTest : public ::testing::Test {
protected:
    // The scripts go in the order store, purchases, rest, because later ones refer to rows of
    // earlier ones and the last sets the stock after the documents have moved it. A failed store
    // script stops both others. A failed purchases script is noted apart, so the rest still loads
    // and the tests that don't assert purchasesError can run.
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"etiquetas"_s);
        fixtureError = run(kLoja);
        // The purchases have an error of their own: were it put in fixtureError, the next step
        // would be skipped and SetUp would fail every test of the fixture.
        if (fixtureError.isEmpty())
            purchasesError = run(kCompras);
        // The condition looks at the store script alone, since purchasesError doesn't count here.
        // The closing UPDATEs on tt_sal first zero every balance and then set the known ones, so
        // the stock figures are the same whatever the purchases added.
        if (fixtureError.isEmpty())
            fixtureError = run(kResto);
    }
    // Runs after the last test, when the data modules are already gone: each is owned by its test
    // object and destroyed with it. The pointer is cleared so that it doesn't outlive what it
    // pointed to.
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }

    // Runs the statements one at a time, so that the failure of any of them is seen; the
    // message of the first failure.
    static QString run(const char *sql)
    {
        // A statement ends where a semicolon closes a line. A semicolon followed by anything else
        // stays inside its statement, so a script may not put two statements on one line, and a
        // text value may not hold a semicolon at the end of a line.
        for (const QString &statement : QString::fromUtf8(sql).split(u";\n"_s, Qt::SkipEmptyParts)) {
            // SkipEmptyParts drops pieces of no length, but not those made of line breaks. The
            // store script ends with a blank line, which leaves a piece holding just "\n" that
            // would otherwise be sent as a statement.
            if (statement.trimmed().isEmpty())
                continue;
            try {
                suite->Exec(statement);
            } catch (const Exception &e) {
                // The rest of the script isn't run after a failure, so the message is that of the
                // first cause and not of a later statement that missed its rows.
                return e.Message();
            }
        }
        // Empty means that the whole script ran; SetUpTestSuite and the assertions on the two
        // error texts rely on that.
        return QString();
    }

    // Comparing with an empty text, rather than testing a flag, prints the server's message in the
    // failure. A fatal failure in SetUp makes the test framework skip the test body, so no body
    // runs with dm still null.
    void SetUp() override
    {
        ASSERT_EQ(fixtureError, QString());
        // A new module for each test means that no open query, parameter or row edited by hand is
        // carried from one test to the next.
        dm = std::make_unique<TdmEtiquetasProd>();   // on the session connection "Db"
    }

    // The filters every case starts from: March 2020, tables 001/1 and 001/2, work branch 001,
    // "Informada" with 0.
    static FiltrosEtiqueta base(int selecao)
    {
        // Fields not set here keep the defaults of FiltrosEtiqueta, among them the informed
        // quantity. That is why the cases that choose another way of counting turn
        // quantityInformed off as well as turning their own flag on.
        FiltrosEtiqueta f;
        f.selecao = selecao;
        f.dateFrom = QDate(2020, 3, 1);
        f.dateTo = QDate(2020, 3, 31);
        // Two different tables are chosen so that a mix-up of first and second price shows: CAM-M
        // costs 60 in table 1 and 55 in table 2. An item lacking a price in either table drops out
        // of most searches, which is what BON and MEIA are there to show.
        f.priceBranch = u"001"_s;
        f.priceTable = 1;
        f.secondPriceBranch = u"001"_s;
        f.secondPriceTable = 2;
        f.workBranch = u"001"_s;
        return f;
    }

    // The search's rows as "column|column|..." (numbers without trailing zeros, texts
    // trimmed), sorted.
    QStringList search(const FiltrosEtiqueta &f, const QStringList &columns)
    {
        // BuildSearch writes the statement and its parameters into DinProduto, and must come
        // before Open. The list is left open at the end, so in a run of cases the next BuildSearch
        // starts on a query that still holds the previous result.
        dm->BuildSearch(f);
        dm->DinProduto->Open();
        QStringList out;
        for (dm->DinProduto->First(); !dm->DinProduto->Eof(); dm->DinProduto->Next()) {
            QStringList values;
            for (const QString &c : columns) {
                const Field &field = dm->DinProduto->FieldByName(c);
                // A null becomes "-" so that it can't be taken for a zero: the trousers' PRECOP is
                // "-", while a missing programmed second price is "0". QString::number writes up
                // to six significant digits, giving "44.9" for 44.90; longer values would be
                // rounded. Trimming turns the padded number "     1001" into "1001".
                values << (field.IsNull() ? u"-"_s
                                          : field.IsNumeric() ? QString::number(field.AsFloat())
                                                              : field.AsString().trimmed());
            }
            out << values.join(u'|');
        }
        // Sorting makes the comparison independent of the server's order, so expected lists have
        // to be written in text order: digits come before letters, which puts 7891234567895 ahead
        // of CAM-M. A test about the order of the rows can't use this helper and reads DinProduto
        // itself.
        out.sort();
        return out;
    }

    // Created by SetUpTestSuite and deleted by TearDownTestSuite; the tests borrow its
    // connections.
    static DatabaseSuite *suite;
    // fixtureError stops every test in SetUp. purchasesError stops the tests that assert it as
    // their first step.
    static QString fixtureError, purchasesError;
    std::unique_ptr<TdmEtiquetasProd> dm;
};
DatabaseSuite *EtiquetasTest::suite = nullptr;
QString EtiquetasTest::fixtureError;
QString EtiquetasTest::purchasesError;

// One filter setting and the rows it must give. A null set leaves the base filters as they are,
// and expected follows the sorted, "|"-joined form that search returns.
struct Caso {
    const char *what;
    std::function<void(FiltrosEtiqueta &)> set;
    QStringList expected;
};

// Takes search and base as functions because it stands outside the fixture, where both are
// protected members. The mode is the same for all cases of a call, while the filters are built
// anew for each.
void runCases(int selecao, const QStringList &columns, const std::vector<Caso> &cases,
              const std::function<QStringList(const FiltrosEtiqueta &, const QStringList &)> &search,
              const std::function<FiltrosEtiqueta(int)> &base)
{
    for (const Caso &c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh filters for each case: a field set by one case, such as a branch or a purchase
        // number, must not narrow the next one.
        FiltrosEtiqueta f = base(selecao);
        // Cases without a change pass nullptr, which makes an empty std::function; calling that
        // would throw.
        if (c.set)
            c.set(f);
        // A non-fatal check, so one wrong case doesn't hide the results of those after it. The
        // trace set above adds the case's text to the failure.
        EXPECT_EQ(search(f, columns), c.expected);
    }
}

// A macro, because the lambda needs the this of the running test and &EtiquetasTest::base can be
// named only from within a class derived from the fixture, which each TEST_F body belongs to. It
// is undefined again after the last test of the fixture.
#define RUN_CASES(selecao, columns, cases)                                                                   \
    runCases(selecao, columns, cases, [this](const FiltrosEtiqueta &f, const QStringList &c) { return search(f, c); }, \
             &EtiquetasTest::base)

} // namespace

// March holds purchases 11 and 12; 13 is left out by its FINNFE of '2', while both null and '1'
// are kept. With "informed 0" each row takes the smaller of purchased and stock: CAM-M of purchase
// 11 gives min(3, 6 + 1) = 3, CAM-M of purchase 12 min(4, 2) = 2, CAM-P min(10, 8) = 8. CALCA has
// no stock in 002 and stays in the list with 0 labels.
TEST_F(EtiquetasTest, PurchasesGiveOneRowPerItemAndDocumentWithItsCount)
{
    // Without the purchases every case would fail with missing rows; stopping here shows the load
    // error instead.
    ASSERT_EQ(purchasesError, QString());
    const std::vector<Caso> cases = {
        {"purchased quantity of every branch; BON lacks table 2, the complementary invoice and February are left out",
         [](FiltrosEtiqueta &f) { f.quantityPurchased = true; f.quantityInformed = false; },
         {u"7891234567895|12|1"_s, u"CAM-M|11|3"_s, u"CAM-M|12|4"_s, u"CAM-P|11|10"_s}},
        {"purchased quantity of branch 001 only",
         [](FiltrosEtiqueta &f) { f.quantityPurchased = true; f.quantityInformed = false; f.onlyBranch = u"001"_s; },
         {u"CAM-M|11|3"_s, u"CAM-P|11|10"_s}},
        {"up to the stock of each purchase's own branch and main stock",
         [](FiltrosEtiqueta &f) { f.quantityUpToStock = true; f.quantityInformed = false; },
         {u"7891234567895|12|0"_s, u"CAM-M|11|7"_s, u"CAM-M|12|2"_s, u"CAM-P|11|8"_s}},
        {"up to the stock, branch 002 only",
         [](FiltrosEtiqueta &f) { f.quantityUpToStock = true; f.quantityInformed = false; f.onlyBranch = u"002"_s; },
         {u"7891234567895|12|0"_s, u"CAM-M|12|2"_s}},
        {"informed 5", [](FiltrosEtiqueta &f) { f.informedQuantity = 5; },
         {u"7891234567895|12|5"_s, u"CAM-M|11|5"_s, u"CAM-M|12|5"_s, u"CAM-P|11|5"_s}},
        {"smallest of 5 and the purchased quantity",
         [](FiltrosEtiqueta &f) { f.quantityInformed = false; f.quantitySmallest = true; f.informedQuantity = 5; },
         {u"7891234567895|12|1"_s, u"CAM-M|11|3"_s, u"CAM-M|12|4"_s, u"CAM-P|11|5"_s}},
        {"informed 0: the smaller of purchased and stock", nullptr,
         {u"7891234567895|12|0"_s, u"CAM-M|11|3"_s, u"CAM-M|12|2"_s, u"CAM-P|11|8"_s}},
        {"\"Comprada\" forces the informed value to 0",
         [](FiltrosEtiqueta &f) { f.quantityPurchased = true; f.quantityInformed = false; f.quantitySmallest = true; f.informedQuantity = 2; },
         {u"7891234567895|12|1"_s, u"CAM-M|11|3"_s, u"CAM-M|12|4"_s, u"CAM-P|11|10"_s}},
        {"purchase number", [](FiltrosEtiqueta &f) { f.purchaseNumber = u"     1002"_s; },
         {u"7891234567895|12|0"_s, u"CAM-M|12|2"_s}},
        {"purchase number of nothing", [](FiltrosEtiqueta &f) { f.purchaseNumber = u"     9999"_s; }, {}},
        {"supplier, series and branch",
         [](FiltrosEtiqueta &f) {
             // Partner codes are given with the leading blanks the tables store, six characters
             // wide. Series 1 of supplier 002/200 is on all four purchases, so it is the branch
             // that leaves out purchase 12, and the period and kind of invoice that leave out 14
             // and 13.
             f.purchaseSupplierBranch = u"002"_s; f.purchaseSupplier = u"   200"_s;
             f.purchaseSeries = u"1"_s; f.purchaseBranch = u"001"_s;
         },
         {u"CAM-M|11|3"_s, u"CAM-P|11|8"_s}},
        {"only EAN13", [](FiltrosEtiqueta &f) { f.referenceType = kSomenteEAN13; }, {u"7891234567895|12|0"_s}},
        {"except EAN13", [](FiltrosEtiqueta &f) { f.referenceType = kExcetoEAN13; },
         {u"CAM-M|11|3"_s, u"CAM-M|12|2"_s, u"CAM-P|11|8"_s}},
        {"producer, department, class level and layout",
         [](FiltrosEtiqueta &f) {
             // Conditions add up. The trousers are of department 1 too, but have no producer,
             // class level or layout, and a null in those columns doesn't match, so the shirt's
             // two grade items remain.
             f.producerBranch = u"001"_s; f.producerCode = u"   100"_s; f.department = u"1"_s;
             f.classLevels[0] = u"1"_s; f.layout = u"7"_s;
         },
         {u"CAM-M|11|3"_s, u"CAM-M|12|2"_s, u"CAM-P|11|8"_s}},
        {"a name with an apostrophe finds its product", [](FiltrosEtiqueta &f) { f.nameContains = u"D'AGUA"_s; },
         {u"CAM-M|11|3"_s, u"CAM-M|12|2"_s, u"CAM-P|11|8"_s}},
        {"names that start, ESPMAT and brand",
         [](FiltrosEtiqueta &f) {
             // The starts and contains conditions are applied together, each to its own column:
             // POLO starts with PO and holds OL, MARCA OESTE starts with MARCA and holds OESTE.
             // All of them describe the one shirt, so a condition put on the wrong column would
             // empty the list.
             f.nameStarts = u"CAMISA"_s; f.specStarts = u"PO"_s; f.specContains = u"OL"_s;
             f.brandStarts = u"MARCA"_s; f.brandContains = u"OESTE"_s; f.basicReference = u"CAMB"_s;
         },
         {u"CAM-M|11|3"_s, u"CAM-M|12|2"_s, u"CAM-P|11|8"_s}},
        {"a quote in a typed text is only text", [](FiltrosEtiqueta &f) { f.nameContains = u"' OR '1'='1"_s; }, {}},
    };
    // The column list stands in parentheses because the preprocessor splits macro arguments at
    // commas and doesn't treat braces as a group.
    RUN_CASES(kSelecaoCompra, (QStringList{u"REFPRO"_s, u"SEQCOM"_s, u"QTDETI"_s}), cases);
}

// Reads the descriptive columns that the labels and the list show beside the count, where a wrong
// join would bring another partner, user, price or location, or repeat the row.
TEST_F(EtiquetasTest, PurchaseRowsNameTheirDocumentSupplierAndUser)
{
    ASSERT_EQ(purchasesError, QString());
    // one row per item and document, its location that of the work branch's main stock
    FiltrosEtiqueta f = base(kSelecaoCompra);
    // Purchase number 1001 is sequence 11, with three items; BON drops out for its missing second
    // price, leaving items 1 and 2.
    f.purchaseNumber = u"     1001"_s;
    f.referenceType = kExcetoEAN13;
    // LOCALI shows both sources. CAM-M has R1 recorded in the main stock of branch 001, which goes
    // before the A2 of its grade item and isn't mixed with the show-room's VITRINE. CAM-P has no
    // location set in the stock by the scripts, so the A1 of its grade item appears. TAM is the
    // size code, 12 for M and 11 for P.
    EXPECT_EQ(search(f, {u"REFPRO"_s, u"CODFIL"_s, u"NUMNOT"_s, u"NUMITE"_s, u"NOMCLI"_s, u"FILCLI"_s, u"FILCLI_1"_s,
                         u"ENDERE"_s, u"NOMUSU"_s, u"PRECOV"_s, u"PRECOV2"_s, u"TAM"_s, u"DESMOE"_s, u"CLASS1"_s,
                         u"DESDEP"_s, u"DESMAR"_s, u"FATCON"_s, u"LOCALI"_s}),
              (QStringList{u"CAM-M|001|1001|1|FORNECEDOR SUL|002|002|RUA DO FORNECEDOR|COMPRADOR UM|60|55|12|REAL|CAMISARIA|VESTUARIO|MARCA OESTE|1|R1"_s,
                           u"CAM-P|001|1001|2|FORNECEDOR SUL|002|002|RUA DO FORNECEDOR|COMPRADOR UM|50|45|11|REAL|CAMISARIA|VESTUARIO|MARCA OESTE|1|A1"_s}));
}

// The prices come from the programming, not from the current tables: CAM-M shows 61, programmed on
// 6 March after the 58 of the 5th, though its price in table 1 is 60. The count is the stock with
// the reserved pieces, 6 + 1 in branch 001 and 2 in 002, so 9. An item without stock in the chosen
// branch is listed with 0.
TEST_F(EtiquetasTest, ProgrammedReadjustmentsCountTheStock)
{
    // NUMITE is 0 in every row, even with a purchase filter: the rows stand for programmed prices
    // and not for the items of a document.
    const QStringList columns{u"REFPRO"_s, u"PRECOV"_s, u"PRECOV2"_s, u"QTDETI"_s, u"NUMITE"_s};
    const std::vector<Caso> cases = {
        {"latest programming of March; CAM-P without a programmed second price gets 0; stock of every branch",
         nullptr, {u"CAM-M|61|57|9|0"_s, u"CAM-P|52|0|8|0"_s}},
        {"stock of branch 002", [](FiltrosEtiqueta &f) { f.onlyBranch = u"002"_s; },
         {u"CAM-M|61|57|2|0"_s, u"CAM-P|52|0|0|0"_s}},
        {"informed 5", [](FiltrosEtiqueta &f) { f.informedQuantity = 5; }, {u"CAM-M|61|57|5|0"_s, u"CAM-P|52|0|5|0"_s}},
        {"smallest of 9 and the stock",
         [](FiltrosEtiqueta &f) { f.quantityInformed = false; f.quantitySmallest = true; f.informedQuantity = 9; },
         {u"CAM-M|61|57|9|0"_s, u"CAM-P|52|0|8|0"_s}},
        {"with a purchase filter the purchased quantity is the count",
         [](FiltrosEtiqueta &f) { f.purchaseNumber = u"     1001"_s; }, {u"CAM-M|61|57|3|0"_s, u"CAM-P|52|0|10|0"_s}},
        {"a complementary invoice is left out", [](FiltrosEtiqueta &f) { f.purchaseNumber = u"     1003"_s; }, {}},
        {"January: CALCA's programming",
         [](FiltrosEtiqueta &f) { f.dateFrom = QDate(2020, 1, 1); f.dateTo = QDate(2020, 1, 31); },
         {u"7891234567895|125|0|5|0"_s}},
        {"February: of two programmings in one second, the one written last, in both tables",
         [](FiltrosEtiqueta &f) { f.dateFrom = QDate(2020, 2, 1); f.dateTo = QDate(2020, 2, 29); },
         {u"CAM-P|47|45|8|0"_s}},
    };
    RUN_CASES(kSelecaoReajusteProgramado, columns, cases);
}

// The log supplies the date and the price row, and the prices shown are the current ones. CAM-M,
// logged on 8 and 9 March, gives one row and its stock isn't doubled: 7 + 2 = 9. BON was logged in
// the same month but has no price in table 2, so it is left out.
TEST_F(EtiquetasTest, EffectedReadjustmentsListTheLoggedPriceRows)
{
    // NOMCLI is here the producer of the product, FABRICA D'OESTE, where the purchase rows name
    // the supplier of the document.
    const QStringList columns{u"REFPRO"_s, u"PRECOV"_s, u"PRECOV2"_s, u"QTDETI"_s, u"NOMCLI"_s};
    const std::vector<Caso> cases = {
        {"CAM-M logged twice in March; BON has no second price; CAM-P was logged in January", nullptr,
         {u"CAM-M|60|55|9|FABRICA D'OESTE"_s}},
        {"stock of branch 001", [](FiltrosEtiqueta &f) { f.onlyBranch = u"001"_s; }, {u"CAM-M|60|55|7|FABRICA D'OESTE"_s}},
        {"smallest of 4 and the stock",
         [](FiltrosEtiqueta &f) { f.quantityInformed = false; f.quantitySmallest = true; f.informedQuantity = 4; },
         {u"CAM-M|60|55|4|FABRICA D'OESTE"_s}},
        {"January", [](FiltrosEtiqueta &f) { f.dateFrom = QDate(2020, 1, 1); f.dateTo = QDate(2020, 1, 31); },
         {u"CAM-P|50|45|8|FABRICA D'OESTE"_s}},
    };
    RUN_CASES(kSelecaoReajusteEfetivado, columns, cases);
}

// Rows are grouped by item across notes: CAM-M sold 2 in 001/9 and 1 in 002/5 becomes a single row
// of 3, and the document columns then name just one of the two notes. With the smallest of 2 and
// the sold quantity the limit applies to that sum, min(2, 3) = 2, not to each note.
TEST_F(EtiquetasTest, SalesCountTheSoldQuantityOncePerItem)
{
    // The document columns are listed beside the count so that a filter is seen to change both:
    // with branch 001 chosen, CAM-M falls from 3 to 2 and its row names note 501 instead of 502.
    const QStringList columns{u"REFPRO"_s, u"QTDETI"_s, u"CODFIL"_s, u"SEQVEN"_s, u"NUMNOT"_s, u"NOMCLI"_s, u"NOMUSU"_s};
    const std::vector<Caso> cases = {
        {"every branch: CAM-M sold 3 in two notes; the cancelled note is left out", nullptr,
         {u"7891234567895|1|001|12|505|CLIENTE ANA|VENDEDOR UM"_s, u"CAM-M|3|002|5|502|CLIENTE BIA|VENDEDOR UM"_s,
          u"CAM-P|1|001|11|504|CLIENTE ANA|VENDEDOR UM"_s}},
        {"branch 001", [](FiltrosEtiqueta &f) { f.onlyBranch = u"001"_s; },
         {u"7891234567895|1|001|12|505|CLIENTE ANA|VENDEDOR UM"_s, u"CAM-M|2|001|9|501|CLIENTE ANA|VENDEDOR UM"_s,
          u"CAM-P|1|001|11|504|CLIENTE ANA|VENDEDOR UM"_s}},
        {"up to the stock of every branch", [](FiltrosEtiqueta &f) { f.quantityUpToStock = true; f.quantityInformed = false; },
         {u"7891234567895|5|001|12|505|CLIENTE ANA|VENDEDOR UM"_s, u"CAM-M|9|002|5|502|CLIENTE BIA|VENDEDOR UM"_s,
          u"CAM-P|8|001|11|504|CLIENTE ANA|VENDEDOR UM"_s}},
        {"smallest of 2 and the sold quantity",
         [](FiltrosEtiqueta &f) { f.quantityInformed = false; f.quantitySmallest = true; f.informedQuantity = 2; },
         {u"7891234567895|1|001|12|505|CLIENTE ANA|VENDEDOR UM"_s, u"CAM-M|2|002|5|502|CLIENTE BIA|VENDEDOR UM"_s,
          u"CAM-P|1|001|11|504|CLIENTE ANA|VENDEDOR UM"_s}},
        {"sale branch", [](FiltrosEtiqueta &f) { f.saleBranch = u"002"_s; }, {u"CAM-M|1|002|5|502|CLIENTE BIA|VENDEDOR UM"_s}},
        {"series, ECF, number", [](FiltrosEtiqueta &f) { f.saleSeries = u"1"_s; f.saleEcf = u"001"_s; f.saleNumber = u"   501"_s; },
         {u"CAM-M|2|001|9|501|CLIENTE ANA|VENDEDOR UM"_s}},
        {"nature", [](FiltrosEtiqueta &f) { f.nature = u"6"_s; }, {u"CAM-M|1|002|5|502|CLIENTE BIA|VENDEDOR UM"_s}},
        {"whole day 20/03", [](FiltrosEtiqueta &f) { f.dateFrom = f.dateTo = QDate(2020, 3, 20); },
         {u"7891234567895|1|001|12|505|CLIENTE ANA|VENDEDOR UM"_s, u"CAM-P|1|001|11|504|CLIENTE ANA|VENDEDOR UM"_s}},
        {"20/03 from 08:00 to 10:30 keeps 10:30:45 and drops 10:31:00",
         [](FiltrosEtiqueta &f) {
             // Hours are given in minutes, and the upper one takes in its whole minute. The sale
             // at 10:30:45 would be lost if the limit were read as 10:30:00, and the one at
             // 10:31:00 would be gained if it were rounded up.
             f.dateFrom = f.dateTo = QDate(2020, 3, 20);
             f.withHours = true; f.hourFrom = QTime(8, 0); f.hourTo = QTime(10, 30);
         },
         {u"CAM-P|1|001|11|504|CLIENTE ANA|VENDEDOR UM"_s}},
        {"20/03 from 10:31", [](FiltrosEtiqueta &f) {
             // The lower hour is inclusive: the sale at exactly 10:31:00 is found, and that of
             // 10:30:45, fifteen seconds earlier, is not.
             f.dateFrom = f.dateTo = QDate(2020, 3, 20);
             f.withHours = true; f.hourFrom = QTime(10, 31); f.hourTo = QTime(23, 59);
         },
         {u"7891234567895|1|001|12|505|CLIENTE ANA|VENDEDOR UM"_s}},
    };
    RUN_CASES(kSelecaoVenda, columns, cases);
}

// The DAV must be priced with the first table of the filters. That leaves out 001/O/00000124,
// priced with table 3, both when it is asked for by number and in the period, where its 5 pieces
// of CAM-M aren't added: 2 + 4 = 6. A number typed short is matched as if filled with zeros to
// eight digits, "123" finding 00000123.
TEST_F(EtiquetasTest, DavRowsCountTheItemsOfDavsOfTheChosenTable)
{
    // FILPED, NUMPED and TIPPED together identify the DAV. Where a row sums several DAVs, these
    // columns, the item number, the customer, the address and the seller all have to come from the
    // same one.
    const QStringList columns{u"REFPRO"_s, u"QTDETI"_s, u"NUMITE"_s, u"PRECOV"_s, u"PRECOV2"_s, u"FILPED"_s,
                              u"NUMPED"_s, u"TIPPED"_s, u"NOMCLI"_s, u"ENDERE"_s, u"NOMUSU"_s};
    const std::vector<Caso> cases = {
        {"a DAV typed with three digits", [](FiltrosEtiqueta &f) { f.davBranch = u"001"_s; f.davNumber = u"123"_s; },
         {u"CAM-M|2|1|60|55|001|00000123|O|CLIENTE ANA|RUA DA ANA|VENDEDOR UM"_s,
          u"CAM-P|1|2|50|45|001|00000123|O|CLIENTE ANA|RUA DA ANA|VENDEDOR UM"_s}},
        {"a DAV priced with another table", [](FiltrosEtiqueta &f) { f.davBranch = u"001"_s; f.davNumber = u"00000124"_s; }, {}},
        {"the period: CAM-M of two DAVs in one row that names one of them",
         nullptr,
         {u"CAM-M|6|1|60|55|002|00000050|O|CLIENTE BIA|RUA DA BIA|COMPRADOR UM"_s,
          u"CAM-P|1|2|50|45|001|00000123|O|CLIENTE ANA|RUA DA ANA|VENDEDOR UM"_s}},
    };
    RUN_CASES(kSelecaoDAV, columns, cases);
}

// No document or stock sets the count here, so informed 0 means one label for each item, and a
// number typed is taken as it is. An item needs a price in both tables, which is why department 2
// gives nothing: BON has the first alone, MEIA the second alone.
TEST_F(EtiquetasTest, CatalogueListsTheFilteredItemsWithPrices)
{
    // PRECOP is the promotion in force when the test runs, not in the period of the filters: CAM-M
    // shows 44.9 and not the 49.90 of March 2020. The script dates those promotions from one day
    // before to one day after loading, so the result doesn't depend on the calendar. An item
    // without a promotion keeps its row, with a null PRECOP.
    const QStringList columns{u"REFPRO"_s, u"QTDETI"_s, u"PRECOV"_s, u"PRECOV2"_s, u"PRECOP"_s};
    const std::vector<Caso> cases = {
        {"a name with an apostrophe", [](FiltrosEtiqueta &f) { f.nameContains = u"D'AGUA"_s; },
         {u"CAM-M|1|60|55|44.9"_s, u"CAM-P|1|50|45|35"_s}},
        {"informed 3", [](FiltrosEtiqueta &f) { f.nameStarts = u"CAMISA D'"_s; f.informedQuantity = 3; },
         {u"CAM-M|3|60|55|44.9"_s, u"CAM-P|3|50|45|35"_s}},
        {"department 1, only EAN13", [](FiltrosEtiqueta &f) { f.department = u"1"_s; f.referenceType = kSomenteEAN13; },
         {u"7891234567895|1|120|110|-"_s}},
        {"department 2: BON has no second price, MEIA no first", [](FiltrosEtiqueta &f) { f.department = u"2"_s; }, {}},
        {"product code", [](FiltrosEtiqueta &f) { f.productBranch = u"001"_s; f.productCode = u"  101"_s; },
         {u"CAM-M|1|60|55|44.9"_s, u"CAM-P|1|50|45|35"_s}},
        {"layout", [](FiltrosEtiqueta &f) { f.department = u"1"_s; f.layout = u"7"_s; },
         {u"CAM-M|1|60|55|44.9"_s, u"CAM-P|1|50|45|35"_s}},
        {"basic reference", [](FiltrosEtiqueta &f) { f.basicReference = u"CALB"_s; }, {u"7891234567895|1|120|110|-"_s}},
    };
    RUN_CASES(kSelecaoCadastro, columns, cases);
}

// The filter panel's two date rows are turned into a block of SQL, which the search then carries
// as it stands. The test goes through both steps, so it checks the text of the block as well as
// the items it leaves.
TEST_F(EtiquetasTest, PromotionValidityKeepsItemsWithAPromotionOfThePeriod)
{
    TljFiltroData filtro;
    auto *iniDe = new TljItemFiltroData(nullptr, u"IniDe"_s);
    auto *iniAte = new TljItemFiltroData(nullptr, u"IniAte"_s);
    auto *valDe = new TljItemFiltroData(nullptr, u"ValDe"_s);
    auto *valAte = new TljItemFiltroData(nullptr, u"ValAte"_s);
    // The expressions name columns by the alias CPM3, which has to be the one the search gives the
    // promotions, since the block becomes part of its statement.
    iniDe->SetExpressao(u"CPM3.DATINI"_s);
    iniAte->SetExpressao(u"CPM3.DATINI"_s);
    valDe->SetExpressao(u"CPM3.DATVAL"_s);
    valAte->SetExpressao(u"CPM3.DATVAL"_s);
    filtro.AddRow(u"Inicial"_s, iniDe, iniAte);
    filtro.AddRow(u"Final"_s, valDe, valAte);
    // The four filter items are shared by all calls, and each call overwrites the dates of the
    // previous one. That works because the result is a text of its own, finished before the next
    // call. The row of starting dates is never ticked here, so the period applies to the end of
    // the promotion.
    auto validity = [&](QDate from, QDate to, bool except) {
        valDe->SetChecked(true);
        valDe->SetDateTime(QDateTime(from, QTime(0, 0)));
        valAte->SetChecked(true);
        // The end is given as midnight of the last day yet counts as the whole day: the March
        // promotion of CAM-M ends on 31/03 at 23:59:59 and is still found with 31/03 as the limit.
        valAte->SetDateTime(QDateTime(to, QTime(0, 0)));
        QStringList conditions;
        filtro.MontaCondicoes(conditions);
        return ValidityBlock(conditions, except);
    };
    const QDate marDe(2020, 3, 1), marAte(2020, 3, 31), janDe(2020, 1, 1), janAte(2020, 1, 31);
    struct Case {
        const char *what;
        QString block;
        QString branch;
        bool withoutBranch;
        QStringList expected;
    };
    // A promotion without branch doesn't count as one of branch 002, and the reverse. "Except"
    // asks for some promotion ending outside the period and doesn't bar items that also have one
    // inside: CAM-M passes by its current promotion, CAM-P by both of its own, and CAM-P drops out
    // when only promotions without branch are looked at.
    const Case cases[] = {
        {"ending in March 2020", validity(marDe, marAte, false), {}, false, {u"CAM-M"_s}},
        {"ending in March 2020, without branch", validity(marDe, marAte, false), {}, true, {u"CAM-M"_s}},
        {"ending in March 2020, branch 002", validity(marDe, marAte, false), u"002"_s, false, {}},
        {"ending in January 2020, branch 002", validity(janDe, janAte, false), u"002"_s, false, {u"CAM-P"_s}},
        {"ending in January 2020, without branch", validity(janDe, janAte, false), {}, true, {}},
        {"except March 2020", validity(marDe, marAte, true), {}, false, {u"CAM-M"_s, u"CAM-P"_s}},
        {"except March 2020, without branch", validity(marDe, marAte, true), {}, true, {u"CAM-M"_s}},
    };
    // The block must open with AND, because it follows other conditions of the search, and close
    // as many brackets as it opens. These checks point to the text when a wrong block would
    // otherwise show up just as a server error further down.
    EXPECT_EQ(cases[0].block.left(7), u" AND (C"_s);
    EXPECT_TRUE(cases[5].block.startsWith(u" AND NOT ("_s));
    EXPECT_TRUE(cases[0].block.endsWith(u") )"_s));
    // The same block is tried in a search by document and in the one by catalogue, which build
    // their statements from different tables and must both accept it.
    for (int selecao : {kSelecaoCompra, kSelecaoCadastro}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(u"%1 em %2"_s.arg(QString::fromUtf8(c.what)).arg(selecao).toStdString());
            FiltrosEtiqueta f = base(selecao);
            f.nameStarts = u"CAMISA"_s;
            f.validityBlock = c.block;
            f.promotionBranch = c.branch;
            f.promotionWithoutBranch = c.withoutBranch;
            QStringList rows = search(f, {u"REFPRO"_s});
            // In the purchase mode CAM-M comes once for purchase 11 and once for 12. The question
            // here is which items remain, so the repeats are dropped.
            rows.removeDuplicates();
            EXPECT_EQ(rows, c.expected);
        }
    }
}

// Without a source or a product condition the mode gives an empty list, the starting point for
// typing references by hand, rather than the whole catalogue. Once a product or class is asked
// for, the usual rules hold: the socks lack a price in table 1, and the shirt has no reference of
// thirteen characters.
TEST_F(EtiquetasTest, NoSourceOpensAnEmptyListUnlessAProductIsAskedFor)
{
    const QStringList columns{u"REFPRO"_s, u"QTDETI"_s, u"PRECOV"_s, u"PRECOV2"_s};
    const std::vector<Caso> cases = {
        {"no filter: an empty list", nullptr, {}},
        {"a product", [](FiltrosEtiqueta &f) { f.productBranch = u"001"_s; f.productCode = u"  101"_s; },
         {u"CAM-M|1|60|55"_s, u"CAM-P|1|50|45"_s}},
        {"a product without a price in table 1", [](FiltrosEtiqueta &f) { f.productBranch = u"001"_s; f.productCode = u"  104"_s; }, {}},
        {"a class level", [](FiltrosEtiqueta &f) { f.classLevels[0] = u"1"_s; }, {u"CAM-M|1|60|55"_s, u"CAM-P|1|50|45"_s}},
        {"a product, only EAN13", [](FiltrosEtiqueta &f) {
             f.productBranch = u"001"_s; f.productCode = u"  101"_s; f.referenceType = kSomenteEAN13; }, {}},
    };
    RUN_CASES(kSelecaoNenhuma, columns, cases);
}

TEST_F(EtiquetasTest, EveryOrderingOfEveryModeRunsOnTheServer)
{
    // Counting from the first mode to the last relies on the kSelecao values being consecutive
    // whole numbers; a new mode placed outside that range wouldn't be covered.
    for (int selecao = kSelecaoCompra; selecao <= kSelecaoNenhuma; ++selecao) {
        for (int ordering = 0; ordering <= 6; ++ordering) {
            SCOPED_TRACE(u"seleção %1, ordenação %2"_s.arg(selecao).arg(ordering).toStdString());
            FiltrosEtiqueta f = base(selecao);
            f.ordering = ordering;
            // Product 101 is the one with rows in every mode in March, being purchased,
            // programmed, logged, sold and ordered. It is also needed for the mode without a
            // source, which lists nothing unless something is asked for.
            f.productBranch = u"001"_s;
            f.productCode = u"  101"_s;
            // Opening matters as much as building: an ordering that names a column the mode
            // doesn't select is refused only when the server reads the statement.
            EXPECT_NO_THROW(dm->BuildSearch(f); dm->DinProduto->Open());
            EXPECT_GT(dm->DinProduto->RecordCount(), 0);
            const QString order = OrderingClause(selecao, ordering);
            // Nothing may follow the ordering, and the print buffer's statement depends on being
            // able to leave it off.
            EXPECT_EQ(dm->DinProduto->SQL().Text().endsWith(order), true);
            dm->DinProduto->Close();
        }
    }
    // ordering 2 of the purchases is by item number
    FiltrosEtiqueta f = base(kSelecaoCompra);
    f.ordering = 2;
    f.purchaseNumber = u"     1001"_s;
    dm->BuildSearch(f);
    dm->DinProduto->Open();
    QStringList order;
    // A query just opened stands on its first row, so the loop needs no First. The rows are taken
    // as they come, without search, whose sorting would hide the very order being checked.
    for (; !dm->DinProduto->Eof(); dm->DinProduto->Next())
        order << dm->DinProduto->FieldByName(u"REFPRO"_s).AsString();
    EXPECT_EQ(order, (QStringList{u"CAM-M"_s, u"CAM-P"_s}));
}

// The buffer takes its columns from the search itself: the same statement, without its ordering
// and with a condition no row meets. It has to follow BuildSearch, since it describes the last
// search built, and it is tried in every mode because each selects different columns.
TEST_F(EtiquetasTest, PrintBufferStatementHasTheListsColumnsAndNoRow)
{
    for (int selecao = kSelecaoCompra; selecao <= kSelecaoNenhuma; ++selecao) {
        SCOPED_TRACE(selecao);
        FiltrosEtiqueta f = base(selecao);
        // An ordering is chosen so that there is an ORDER BY to leave out; the added condition
        // would be a syntax error behind it.
        f.ordering = 1;
        f.nameContains = u"D'AGUA"_s;
        f.productBranch = u"001"_s;
        f.productCode = u"  101"_s;
        dm->BuildSearch(f);
        dm->DinProduto->Open();
        EXPECT_GT(dm->DinProduto->RecordCount(), 0);
        EXPECT_TRUE(dm->PrintBufferStatement().endsWith(u" AND 1 = 0 "_s));
        EXPECT_FALSE(dm->PrintBufferStatement().contains(u"ORDER BY"_s));
        // A separate query on the other connection, so the statement is shown to work by itself,
        // without anything the module's own query holds.
        Query buffer(&suite->Geral());
        buffer.SQL().SetText(dm->PrintBufferStatement());
        // The buffer's statement keeps the named parameters of the search, such as the one for the
        // name with an apostrophe. Even with no row to return they need values before it can be
        // opened.
        for (auto it = dm->PrintBufferParams().cbegin(); it != dm->PrintBufferParams().cend(); ++it)
            buffer.ParamByName(it.key()).SetValue(it.value());
        buffer.Open();
        EXPECT_TRUE(buffer.IsEmpty());
        // Names are compared as a list, so their order counts too and the buffer has the shape of
        // the list it is to receive.
        EXPECT_EQ(buffer.FieldNames(), dm->DinProduto->FieldNames());
    }
}

TEST_F(EtiquetasTest, FixedQueriesReadConfigurationTablesAndPartners)
{
    dm->qrConfig->Open();
    EXPECT_EQ(dm->qrConfig->FieldByName(u"FILPRE"_s).AsString(), u"001"_s);
    EXPECT_EQ(dm->qrConfig->FieldByName(u"CODPRE"_s).AsString().trimmed(), u"1"_s);
    dm->qr_CFG->Open();
    // The configuration holds a name for the first level, null for the second and fourth and an
    // empty text for the third. Null and empty are treated alike and give the standard name.
    const QStringList names{u"SEÇÃO"_s, u"2ª CLASSE"_s, u"3ª CLASSE"_s, u"4ª CLASSE"_s};
    // The length is that of the configured name, so 0 marks a level showing the standard name. It
    // counts characters, not bytes: SEÇÃO has 5, though it takes 7 bytes in UTF-8.
    const int lengths[] = {5, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dm->qr_CFG->FieldByName(u"CLASS%1"_s.arg(i + 1)).AsString(), names[i]);
        EXPECT_EQ(dm->qr_CFG->FieldByName(u"TAMCL%1"_s.arg(i + 1)).AsInteger(), lengths[i]);
    }
    // Both lists offer the same tables, so either price can be taken from any active one.
    for (Query *q : {dm->qrTabelaPrecos, dm->qrTabelaSegundoPreco}) {
        q->Open();
        EXPECT_EQ(q->RecordCount(), 3);   // the inactive table is not offered
        // A table is identified by branch and number together; the values follow the order of the
        // field names in the key. Locate also moves to the row, which the next check reads.
        ASSERT_TRUE(q->Locate(u"CODFIL;CODPRE"_s, {u"001"_s, 2}));
        EXPECT_EQ(q->FieldByName(u"DESPRE"_s).AsString(), u"ATACADO"_s);
    }
    dm->qrCabecGrid->Open();
    EXPECT_EQ(dm->qrCabecGrid->FieldByName(u"CLASS1"_s).AsString(), u"SEÇÃO"_s);
    dm->qr_Produto->ParamByName(u"FILMAT"_s).SetAsString(u"001"_s);
    dm->qr_Produto->ParamByName(u"CODMAT"_s).SetAsString(u"  101"_s);
    dm->qr_Produto->Open();
    EXPECT_EQ(dm->qr_Produto->FieldByName(u"DESMAT"_s).AsString(), u"CAMISA D'AGUA"_s);
    dm->Marca->ParamByName(u"FILCLI"_s).SetAsString(u"001"_s);
    dm->Marca->ParamByName(u"CODCLI"_s).SetAsString(u"   100"_s);
    dm->Marca->Open();
    EXPECT_EQ(dm->Marca->FieldByName(u"NOMCLI"_s).AsString(), u"FABRICA D'OESTE"_s);
    dm->qrCliente->ParamByName(u"FILCLI"_s).SetAsString(u"002"_s);
    dm->qrCliente->ParamByName(u"CODCLI"_s).SetAsString(u"   200"_s);
    dm->qrCliente->Open();
    EXPECT_EQ(dm->qrCliente->FieldByName(u"NOMCLI"_s).AsString(), u"FORNECEDOR SUL"_s);
    EXPECT_EQ(dm->qrCliente->FieldByName(u"ATUCUS"_s).AsString(), u"F"_s);
    // a producer is not a supplier
    dm->qrCliente->Close();
    // The parameters are changed with the query closed, so the next Open runs with the new
    // partner. 001/100 exists in TT_CLI with the relation type 'M', where the supplier found above
    // has 'F'.
    dm->qrCliente->ParamByName(u"FILCLI"_s).SetAsString(u"001"_s);
    dm->qrCliente->ParamByName(u"CODCLI"_s).SetAsString(u"   100"_s);
    dm->qrCliente->Open();
    EXPECT_TRUE(dm->qrCliente->IsEmpty());
}

// One typed text may be any of three things, and the number of rows tells them apart: a barcode or
// a grade reference gives one item, a basic reference all items of its product. Blanks around the
// text are ignored.
TEST_F(EtiquetasTest, TypedReferenceResolvesAsGradeReferenceBasicReferenceOrBarcode)
{
    struct Case {
        const char *text;
        QStringList refs;
    };
    const Case cases[] = {
        {"7890000000017", {u"CAM-M"_s}},        // barcode
        {" CAMB ", {u"CAM-M"_s, u"CAM-P"_s}},    // basic reference: every grade item
        {"BON", {u"BON"_s}},                     // grade reference
        {"7891234567895", {u"7891234567895"_s}},
        {"NADA", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The result says whether anything was found. DinReferencia is open in either case, so the
        // loop below can also run for "NADA", where it finds no row.
        EXPECT_EQ(dm->AbreReferencia(QString::fromUtf8(c.text)), !c.refs.isEmpty());
        QStringList refs;
        for (dm->DinReferencia->First(); !dm->DinReferencia->Eof(); dm->DinReferencia->Next())
            refs << dm->DinReferencia->FieldByName(u"REFPRO"_s).AsString();
        // Compared without sorting, so the order in which a basic reference lists its items is
        // part of what is checked.
        EXPECT_EQ(refs, c.refs);
    }
    // The last case above found nothing, so the reference is opened again before its description
    // is read.
    ASSERT_TRUE(dm->AbreReferencia(u"7890000000017"_s));
    const Query &r = *dm->DinReferencia;
    EXPECT_EQ(r.FieldByName(u"DESMAT"_s).AsString(), u"CAMISA D'AGUA"_s);
    EXPECT_EQ(r.FieldByName(u"DESMAR"_s).AsString(), u"MARCA OESTE"_s);
    EXPECT_EQ(r.FieldByName(u"CLASS1"_s).AsString(), u"CAMISARIA"_s);
    EXPECT_EQ(r.FieldByName(u"DESDEP"_s).AsString(), u"VESTUARIO"_s);
    EXPECT_EQ(r.FieldByName(u"CODEAN"_s).AsString(), u"7890000000017"_s);
    EXPECT_EQ(r.FieldByName(u"DESMOE"_s).AsString(), u"REAL"_s);
    EXPECT_EQ(r.FieldByName(u"DIVISOES_DA_SUBDIVISAO"_s).AsString(), u"PRETO"_s);
    // The grade item's own location, A2, and not the R1 of the stock that the purchase rows give
    // for the same item.
    EXPECT_EQ(r.FieldByName(u"LOCALI"_s).AsString(), u"A2"_s);
}

TEST_F(EtiquetasTest, ListEditedByHandChangesNoTable)
{
    Connection &other = suite->Geral();
    // One digest over the contents of every table in the current schema, so a write to a table
    // nobody thought of is noticed too. Tables are joined in name order, which keeps the digest
    // the same while nothing changes. It reads through the other connection and thus sees
    // committed changes; the check for an open transaction at the end covers the rest.
    auto fingerprint = [&] {
        Query q(&other);
        q.SQL().SetText(uR"(SELECT md5(string_agg(tablename || ':' || md5(query_to_xml(
                                  format('SELECT * FROM %I.%I', schemaname, tablename), true, false, '')::text),
                                  ',' ORDER BY schemaname, tablename)) AS digest
                             FROM pg_tables WHERE schemaname = current_schema())"_s);
        q.Open();
        return q.FieldByName(u"digest"_s).AsString();
    };
    const QString before = fingerprint();

    // A search for product 101 gives the two rows the steps below need, one to change and one to
    // delete and type in again.
    FiltrosEtiqueta f = base(kSelecaoNenhuma);
    f.productBranch = u"001"_s;
    f.productCode = u"  101"_s;
    f.ordering = 1;
    dm->BuildSearch(f);
    Query &list = *dm->DinProduto;
    list.Open();
    ASSERT_EQ(list.RecordCount(), 2);
    ASSERT_TRUE(list.Locate(u"REFPRO"_s, u"CAM-P"_s));
    list.Edit();
    list.FieldByName(u"QTDETI"_s).SetAsInteger(7);
    list.Post();
    ASSERT_TRUE(list.Locate(u"REFPRO"_s, u"CAM-M"_s));
    list.Delete();
    list.Append();
    // The user types a barcode where the reference goes. The order then matters: AbreReferencia
    // looks the text up, CopyReferenceToRow copies what it found into the row still being
    // inserted, so REFPRO changes from 7890000000017 to CAM-M, and the prices follow. Post comes
    // last, when the row is complete.
    list.FieldByName(u"REFPRO"_s).SetAsString(u"7890000000017"_s);
    ASSERT_TRUE(dm->AbreReferencia(list.FieldByName(u"REFPRO"_s).AsString()));
    dm->CopyReferenceToRow();
    Query scratch(&other);
    // The prices are read with a query lent by the caller, so DinProduto, in the middle of an
    // insertion, and DinReferencia are left as they are.
    dm->FillRowPrices(scratch, f);
    list.FieldByName(u"QTDETI"_s).SetAsInteger(2);
    list.Post();

    // Two rows, less the one deleted, plus the one appended.
    EXPECT_EQ(list.RecordCount(), 2);
    ASSERT_TRUE(list.Locate(u"REFPRO"_s, u"CAM-M"_s));
    // CAM-M was in the list before, so the status proves that this is the row typed by hand and
    // not the deleted one come back.
    EXPECT_EQ(list.RowUpdateStatus(), UpdateStatus::Inserted);
    EXPECT_EQ(list.FieldByName(u"DESMAT"_s).AsString(), u"CAMISA D'AGUA"_s);
    EXPECT_EQ(list.FieldByName(u"LOCALI"_s).AsString(), u"A2"_s);   // the item's own location
    EXPECT_EQ(list.FieldByName(u"CLASS1"_s).AsString(), u"CAMISARIA"_s);
    EXPECT_DOUBLE_EQ(list.FieldByName(u"PRECOV"_s).AsFloat(), 60);
    EXPECT_DOUBLE_EQ(list.FieldByName(u"PRECOV2"_s).AsFloat(), 55);
    EXPECT_DOUBLE_EQ(list.FieldByName(u"PRECOP"_s).AsFloat(), 44.9);
    EXPECT_EQ(list.FieldByName(u"QTDETI"_s).AsInteger(), 2);
    ASSERT_TRUE(list.Locate(u"REFPRO"_s, u"CAM-P"_s));
    EXPECT_EQ(list.FieldByName(u"QTDETI"_s).AsInteger(), 7);
    // The changes are still held in the list, waiting, which is how it can be edited without
    // reaching the tables.
    EXPECT_TRUE(list.UpdatesPending());

    // Work left uncommitted on the module's connection couldn't be seen by the fingerprint, which
    // reads through another one, so it is ruled out first.
    EXPECT_FALSE(suite->Db().InTransaction());
    EXPECT_EQ(fingerprint(), before);
}

// Prices for a single reference follow the rules of the searches: both tables must have one, so
// BON shows nothing, not even its 30 of table 1. With no promotion branch given, a promotion of
// any branch counts; with one given, a promotion of another branch leaves PRECOP null.
TEST_F(EtiquetasTest, PricesOfAReferenceFollowTheTablesAndThePromotionBranch)
{
    Query scratch(&suite->Geral());
    FiltrosEtiqueta f = base(kSelecaoNenhuma);
    struct Case {
        const char *ref;
        QString promotionBranch;
        QString expected;
    };
    const Case cases[] = {
        {"CAM-M", {}, u"60|55|44.9"_s},
        {"CAM-P", {}, u"50|45|35"_s},
        {"CAM-P", u"001"_s, u"50|45|-"_s},   // the promotion in force is of branch 002
        {"CAM-P", u"002"_s, u"50|45|35"_s},
        {"BON", {}, u"-|-|-"_s},             // no price in table 2
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ref);
        // Set in every case, even to empty, because the filters are shared by the whole loop and
        // would keep the branch of the case before.
        f.promotionBranch = c.promotionBranch;
        // Called on the class, without a module: all it needs is the query, the reference and the
        // filters. The same query is opened again for each case.
        TdmEtiquetasProd::OpenReferencePrices(scratch, QString::fromUtf8(c.ref), f);
        QStringList values;
        for (const QString &n : {u"PRECOV"_s, u"PRECOV2"_s, u"PRECOP"_s}) {
            const Field &field = scratch.FieldByName(n);
            values << (field.IsNull() ? u"-"_s : QString::number(field.AsFloat()));
        }
        EXPECT_EQ(values.join(u'|'), c.expected);
    }
}

#undef RUN_CASES

// The labels a list row asks for: a number column's quantity as it holds it, a text column's
// quantity read as every typed number is read ("1.000" a thousand, "1e3" no number), rounded
// half to even, none for nothing or less.
TEST(EtiquetasDaLinha, TheQuantityReadAsTypedNumbersAreRead)
{
    // A data set in memory, with no connection: the columns are defined first and then created.
    // The appended row is never posted; it is there so that the fields have a row to hold their
    // values.
    Query lista;
    lista.AddFieldDef(u"NUMERO"_s, FieldType::BCD, 12);
    lista.AddFieldDef(u"TEXTO"_s, FieldType::String, 20);
    lista.CreateDataSet();
    lista.Append();
    const struct {
        const char *campo;
        // A variant, so that one case can hold no value at all. The texts show how the column
        // decides the reading: "1.234" in the number column is a little over one and gives 1,
        // while "1.000" in the text column is a thousand. "3.5" there is still three and a half,
        // as its point doesn't separate groups of three digits.
        QVariant quantidade;
        int etiquetas;
    } casos[] = {
        {"NUMERO", u"3"_s, 3},     {"NUMERO", u"2.5"_s, 2},     {"NUMERO", u"1.234"_s, 1},
        {"NUMERO", u"-2"_s, 0},    {"NUMERO", QVariant(), 0},   {"TEXTO", u"3"_s, 3},
        {"TEXTO", u"1.000"_s, 1000}, {"TEXTO", u"2,5"_s, 2},    {"TEXTO", u"3.5"_s, 4},
        {"TEXTO", u"1e3"_s, 0},    {"TEXTO", u"abc"_s, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.quantidade.toString().toStdString());
        Field &f = lista.FieldByName(QString::fromLatin1(c.campo));
        // Each case overwrites the field in the same row. The half values show the rounding to
        // even: 2.5 goes down to 2 and 3.5 up to 4.
        f.SetValue(c.quantidade);
        EXPECT_EQ(EtiquetasDaLinha(f), c.etiquetas);
    }
}
