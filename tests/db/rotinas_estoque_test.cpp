// The smaller stock routines: pending orders, future-delivery commitments, locations, stock
// turn, week key, nvlz, product values, and the order-line procedure.
#include "dbtest.h"

#include "platform/exception.h"

#include <gtest/gtest.h>
#include <memory>
#include <QString>
#include <QStringList>
#include <QVariant>


namespace {

// Runs the stock routines on a database server and compares each result with a value worked out by
// hand. One DatabaseSuite, loaded with the shop fixture, serves the whole group of tests, so rows
// that one test writes are still there for the next. A new test must therefore pick an item,
// colour, size or table whose figures no other test reads, as the stock turn test does with colour
// 2, size 12. Most tests insert their rows first, then run a table of SQL calls through a loop
// that prints the failing call.
class RotinasEstoque : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite_ = new DatabaseSuite(QStringLiteral("rotinas_estoque"));
        suite_->Exec(QString::fromUtf8(dbtest::kLojaFixture));
    }
    static void TearDownTestSuite()
    {
        delete suite_;
        // GoogleTest calls SetUpTestSuite again when a run is repeated, so the pointer is cleared
        // rather than left dangling in between.
        suite_ = nullptr;
    }
    // Dereferences suite_, so it may be called only between SetUpTestSuite and TearDownTestSuite.
    static Connection &G() { return suite_->Geral(); }
    static DatabaseSuite *suite_;
};
DatabaseSuite *RotinasEstoque::suite_ = nullptr;

} // namespace

// What is left of a line is ordered minus cancelled minus delivered, never below zero, and it
// belongs to the line's filent or, when that is NULL, to the order's branch. Branch 001 gets 5 + 4
// + 0 = 9, branch 002 gets 6 + 1 = 7, and a NULL branch gets both, 16.
TEST_F(RotinasEstoque, PedidoPendenteCountsWhatIsLeftOfOpenItemsForTheBranch)
{
    // Orders flagged 'A' and '2' both count as open; the one flagged 'C' must drop out although
    // its line is still 'A'.
    dbtest::Executa(G(), QStringLiteral(
        "INSERT INTO tt_ped (codfil, numped, flgest) VALUES ('001', '       1', 'A'), ('001', '       2', '2'), "
        "('001', '       3', 'C'), ('002', '       4', 'A');"));
    // The NULL quantities of the second order have to be read as zero: 4 - NULL is NULL, which a
    // sum would skip, leaving branch 001 with 5 instead of 9. The over-delivered line works out at
    // 3 - 5 = -2 and would pull the total down to 7 if it were not held at zero.
    dbtest::Executa(G(), QStringLiteral(
        "INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite, qtdcan, qtdent, filent) VALUES "
        "('001', '       1', 1, '001', '  174', 1, 11, 'A', 10, 2, 3, '001'), "   // 5 left
        "('001', '       1', 2, '001', '  174', 1, 11, 'E', 10, 0, 0, '001'), "   // delivered
        "('001', '       2', 1, '001', '  174', 1, 11, 'A', 4, NULL, NULL, NULL), " // 4, the order's branch
        "('001', '       2', 2, '001', '  174', 1, 11, 'A', 6, 0, 0, '002'), "    // for branch 002
        "('001', '       2', 3, '001', '  174', 1, 11, 'A', 3, 0, 5, '001'), "    // over-delivered: 0
        "('001', '       3', 1, '001', '  174', 1, 11, 'A', 7, 0, 0, '001'), "    // cancelled order
        "('002', '       4', 1, '001', '  174', 1, 11, 'A', 1, 0, 0, NULL)"));
    struct Caso { const char *chamada; double esperado; };
    // Size 12 has no order lines and must give 0. The extra 'C' argument leaves the total of this
    // data at 9.
    const Caso casos[] = {
        {"PedidoPendente('001', '001', '  174', 1, 11)", 9},
        {"PedidoPendente('002', '001', '  174', 1, 11)", 7},
        {"PedidoPendente('001', '001', '  174', 1, 12)", 0},
        {"PedidoPendente('001', '001', '  174', 1, 11, 'C')", 9},
        {"PedidoPendente(NULL, '001', '  174', 1, 11)", 16},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all the wrong cases.
    for (const Caso &c : casos)
        EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT ") + QString::fromUtf8(c.chamada)), c.esperado) << c.chamada;
}

// A quantity counts while neither its sale nor its item is cancelled and the item is not yet
// effected. It counts for the branch in filres when there is one, otherwise for the branch of the
// sale. A NULL nature takes in every nature, and the sub-stock must match.
TEST_F(RotinasEstoque, SaldoVinculoFuturoSumsUndeliveredFutureQuantitiesOfTheNature)
{
    // until the sales tables are installed nothing is committed
    if (!dbtest::Valor(G(), QStringLiteral("SELECT to_regclass('tt_ive')::text")).isValid()) {
        // to_regclass gives NULL for a table that does not exist, so this check runs only before
        // the CREATE statements below. The routine has to answer 0 here instead of failing on the
        // absent table.
        EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT SaldoVinculoFuturo('001', NULL, '001', '  174', 1, 12, 0)")), 0.0);
    }
    // the columns the routine reads (the sales tables themselves come with the sales documents)
    dbtest::Executa(G(), QStringLiteral(
        "CREATE TABLE IF NOT EXISTS tt_ven (codfil char(3), sequen char(10), codnat integer, flgest char(1));"
        "CREATE TABLE IF NOT EXISTS tt_ive (codfil char(3), sequen char(10), numite integer, filmat char(3), codmat char(5), "
        "codcor integer, codtam integer, codmul integer, qtdfut numeric, flgfut char(1), sitmov char(1), filres char(3));"
        "INSERT INTO tt_ven (codfil, sequen, codnat, flgest) VALUES ('001', '1', 10, 'A'), ('001', '2', 20, 'A'), ('001', '3', 10, 'C'), ('002', '4', 10, 'A');"
        "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdfut, flgfut, sitmov, filres) VALUES "
        "('001', '1', 1, '001', '  174', 1, 12, 0, 3, NULL, 'N', NULL),"   // counts
        "('001', '1', 2, '001', '  174', 1, 12, 0, 2, 'E', 'N', NULL),"    // effected
        "('001', '1', 3, '001', '  174', 1, 12, 0, 4, NULL, 'C', NULL),"   // cancelled item
        "('001', '2', 1, '001', '  174', 1, 12, 0, 5, NULL, 'N', NULL),"   // nature 20
        "('001', '3', 1, '001', '  174', 1, 12, 0, 6, NULL, 'N', NULL),"   // cancelled sale
        "('001', '1', 4, '001', '  174', 1, 12, 1, 7, NULL, 'N', NULL),"   // sub-stock 1
        "('002', '4', 1, '001', '  174', 1, 12, 0, 8, NULL, 'N', '001'),"  // reserved in 001
        "('001', '1', 5, '001', '  174', 1, 12, 0, NULL, NULL, 'N', NULL)"));
    struct Caso { const char *chamada; double esperado; };
    // For branch 001 and sub-stock 0 the rows of 3, 5 and 8 count, 16 in all; the 8 was sold in
    // branch 002 but is reserved in 001, which is why 002 ends with 0. Nature 10 leaves out the 5
    // and gives 3 + 8 = 11. The row with a NULL quantity adds nothing.
    const Caso casos[] = {
        {"SaldoVinculoFuturo('001', NULL, '001', '  174', 1, 12, 0)", 16},
        {"SaldoVinculoFuturo('001', 10, '001', '  174', 1, 12, 0)", 11},
        {"SaldoVinculoFuturo('001', 20, '001', '  174', 1, 12, 0)", 5},
        {"SaldoVinculoFuturo('001', NULL, '001', '  174', 1, 12, 1)", 7},
        {"SaldoVinculoFuturo('002', NULL, '001', '  174', 1, 12, 0)", 0},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT ") + QString::fromUtf8(c.chamada)), c.esperado) << c.chamada;
}

TEST_F(RotinasEstoque, LocationsJoinTheBalanceRowsLocationsOrFallBackToTheGradeItems)
{
    // The spaces around P3 and the gap at the second place are deliberate: the expected "R1 / P3"
    // needs the text trimmed and no separator left for an empty place.
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_sal SET local1 = 'R1', local3 = ' P3 ' WHERE codfil = '001' AND codmul = 0 "
                                "AND codmat = '  174' AND codcor = 1 AND codtam = 11"));
    // An empty string has to count as no location, just as NULL does, so sub-stock 1 falls back to
    // the last argument.
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_sal SET local2 = '' WHERE codfil = '001' AND codmul = 1 "
                                "AND codmat = '  174' AND codcor = 1 AND codtam = 11"));
    struct Caso { const char *chamada; QVariant esperado; };
    // The last argument is used only when the balance row gives no location or, as for branch 009,
    // none is found. With no fallback either, the result is NULL, written here as an empty
    // QVariant. FormataLocalizacao follows the same rule on plain values, and a single space
    // counts as blank.
    const Caso casos[] = {
        {"BuscaLocalizacao('001', '  174', 1, 11, '001', 0, 'A1')", QStringLiteral("R1 / P3")},
        {"BuscaLocalizacao('001', '  174', 1, 11, '001', 1, 'A1')", QStringLiteral("A1")},
        {"BuscaLocalizacao('001', '  174', 1, 11, '009', 0, 'A1')", QStringLiteral("A1")},
        {"CAST(BuscaLocalizacao('001', '  174', 1, 11, '001', 0, NULL) AS VARCHAR(40))", QStringLiteral("R1 / P3")},
        {"BuscaLocalizacao('001', '  174', 1, 11, '001', 1, NULL)", QVariant()},
        {"FormataLocalizacao('X', NULL, 'Z', 'G')", QStringLiteral("X / Z")},
        {"FormataLocalizacao(NULL, ' ', NULL, 'G')", QStringLiteral("G")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT ") + QString::fromUtf8(c.chamada)), c.esperado) << c.chamada;
}

// Stock turn is the quantity sold in the period divided by the mean of the opening and closing
// balances. Sales are qtdven plus venfis, and both lower the balance: the day that opens with 20
// sells 6 + 2, so the next row opens with 12. The salant values written here must keep to that
// chain.
TEST_F(RotinasEstoque, GiroEstoqueIsSalesOverTheAverageBalance)
{
    // summaries of an item with sales (written here as the sales documents would leave them)
    dbtest::Executa(G(), QStringLiteral(
        "INSERT INTO tr_mov (codfil, codmul, filmat, codmat, codcor, codtam, datmov, salant, qtdven, qtdcom, qtdout, venfis) VALUES "
        "('001', 0, '001', '  174', 2, 12, '2026-04-01', 0, 0, 20, 0, 0),"
        "('001', 0, '001', '  174', 2, 12, '2026-04-10', 20, 6, 0, 0, 2),"
        "('001', 0, '001', '  174', 2, 12, '2026-04-20', 12, 2, 0, 0, 0),"
        "('002', 0, '001', '  174', 2, 12, '2026-04-05', 0, 0, 10, 0, 0),"
        "('002', 0, '001', '  174', 2, 12, '2026-04-15', 10, 5, 0, 0, 0)"));
    struct Caso { const char *chamada; double esperado; };
    // No row is dated 02/04, so the opening balance of branch 001 has to come from the close of
    // 01/04, 0 + 20. Branch 002 has nothing before 05/04 and opens at 0. The January case has a
    // mean balance of zero and must not end in a division by zero.
    const Caso casos[] = {
        // 001, 02..20/04: sold 8 + 2 = 10; balance 20 at the start, 10 at the end: 10 / 15
        {"GiroEstoque(TO_DATE('02/04/2026','DD/MM/YYYY'), TO_DATE('20/04/2026','DD/MM/YYYY'), '001', '  174', 2, 12, '001')", 0.6667},
        // every branch: sold 15; balances 20 + 0 and 10 + 5: 15 / 17.5
        {"GiroEstoque(TO_DATE('02/04/2026','DD/MM/YYYY'), TO_DATE('20/04/2026','DD/MM/YYYY'), '001', '  174', 2, 12, NULL)", 0.8571},
        // no stock at all: 0
        {"GiroEstoque(TO_DATE('01/01/2026','DD/MM/YYYY'), TO_DATE('31/01/2026','DD/MM/YYYY'), '001', '  174', 2, 12, NULL)", 0},
    };
    // The comparison is exact, so the quotient has to arrive rounded to four places: 10 / 15
    // matches 0.6667 only after rounding.
    for (const Caso &c : casos)
        EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT ") + QString::fromUtf8(c.chamada)), c.esperado) << c.chamada;
}

// The routine returns how many days 1 January of the date's year lies after a Sunday. The WW
// format counts blocks of seven days from 1 January, so adding this number to a date makes the
// blocks change on Sundays.
TEST_F(RotinasEstoque, PrimeiroDiaAnoGroupsTheDaysOfOneSundayToSaturdayWeek)
{
    // 01/01/2026 is a Thursday: the week of 1 January began 4 days before
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT PrimeiroDiaAno(TO_DATE('15/06/2026','DD/MM/YYYY'))")), 4.0);
    // 1 January 2025 is a Wednesday, three days after the Sunday.
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT PrimeiroDiaAno(TO_DATE('15/06/2025','DD/MM/YYYY'))")), 3.0);
    // Saturday 07/03 is day 66 of the year; 66 + 4 = 70 is the last day of block 10. Sunday 08/03
    // becomes day 71 and opens block 11, which lasts until Saturday 14/03, day 77 after the shift.
    const QString chave = QStringLiteral(
        "SELECT string_agg(TO_CHAR(ADD_DAY(d, PrimeiroDiaAno(d)), 'YYYYWW'), ',' ORDER BY d) "
        "FROM generate_series(TIMESTAMP '2026-03-07', TIMESTAMP '2026-03-15', interval '1 day') d");
    // Sat 07/03 | Sun 08 .. Sat 14 | Sun 15
    EXPECT_EQ(dbtest::Valor(G(), chave).toString(),
              QStringLiteral("202610,202611,202611,202611,202611,202611,202611,202611,202612"));
    // The short first week stays together: Thursday 1 and Saturday 3 January move to the 5th and
    // the 7th, both in block 01.
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT TO_CHAR(ADD_DAY(TO_DATE('01/01/2026','DD/MM/YYYY'), "
                                        "PrimeiroDiaAno(TO_DATE('01/01/2026','DD/MM/YYYY'))), 'YYYYWW') = "
                                        "TO_CHAR(ADD_DAY(TO_DATE('03/01/2026','DD/MM/YYYY'), "
                                        "PrimeiroDiaAno(TO_DATE('03/01/2026','DD/MM/YYYY'))), 'YYYYWW')")).toBool(),
              true);
}

TEST_F(RotinasEstoque, NvlzAndProductValues)
{
    // The two costs differ so that a mix-up of kinds 'C' and 'R' shows.
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_gra SET precom = 18.5, cusrep = 19.9 WHERE codmat = '  174' AND codcor = 1 AND codtam = 11"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_tpr (codfil, codpre, despre, varejo) VALUES ('001', 1, 'VAREJO', 1), ('001', 2, 'ATACADO', 0)"));
    // The wholesale price goes in first, so a lookup that took the first row instead of the table
    // marked varejo = 1 would return 40, not 49.9.
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) VALUES "
                                "('001', 2, '001', '  174', 1, 11, 40), ('001', 1, '001', '  174', 1, 11, 49.9)"));
    struct Caso { const char *chamada; QVariant esperado; };
    // nvlz replaces zero as well as NULL. An unknown kind such as 'X' gives NULL, while 'G' gives
    // 0 for this item. TV_VAR has to show the same retail price as kind 'V'.
    const Caso casos[] = {
        {"nvlz(0, 5)", QStringLiteral("5")},
        {"nvlz(NULL, 5)", QStringLiteral("5")},
        {"nvlz(3, 5)", QStringLiteral("3")},
        {"ValoresProduto('C', '001', '  174', 1, 11, '001')", QStringLiteral("18.5000")},
        {"ValoresProduto('R', '001', '  174', 1, 11, '001')", QStringLiteral("19.9000")},
        {"ValoresProduto('V', '001', '  174', 1, 11, '001')", QStringLiteral("49.9000")},
        {"ValoresProduto('G', '001', '  174', 1, 11, '001')", QStringLiteral("0")},
        {"ValoresProduto('X', '001', '  174', 1, 11, '001')", QVariant()},
        {"(SELECT PRECOV FROM TV_VAR WHERE CODMAT = '  174' AND CODCOR = 1 AND CODTAM = 11)", QStringLiteral("49.9000")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT ") + QString::fromUtf8(c.chamada)), c.esperado) << c.chamada;
}

// The steps build on one another: three waiting lines fill the order item exactly, one is split
// without changing the total, and then the lines are raised above the item's quantity to make the
// procedure refuse them.
TEST_F(RotinasEstoque, OrderLinesGetANumberAndTheSplitProcedureGuardsTheDavItem)
{
    // The cost of 90 is for the whole line of 9 units, hence the unit cost of 10.00 in the query
    // further down.
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, "
                                "qtdent, vlrcus, vlrpgt) VALUES ('001', 'O', '      77', 1, '001', '  174', 1, 11, 9, 0, 90, 180)"));
    // lines of 2, 3 and 4 units waiting, the insert names no sequen
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_ivexipe (codfil, filped, tipped, numped, numite, filmat, codmat, codcor, codtam, "
                                "qtdenc, flgest, datope) VALUES "
                                "('001', '001', 'O', '      77', 1, '001', '  174', 1, 11, 2, 'A', '2026-03-01'),"
                                "('001', '001', 'O', '      77', 1, '001', '  174', 1, 11, 3, 'A', '2026-03-01'),"
                                "('001', '001', 'O', '      77', 1, '001', '  174', 1, 11, 4, 'A', '2026-03-01')"));
    // count(DISTINCT) ignores NULL, so 3 proves both that the database filled in sequen and that
    // the numbers differ.
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(DISTINCT sequen) FROM tt_ivexipe")), 3.0);
    // the waiting lines as the matching of purchase items reads them
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral(
                  "SELECT ENC.QTDENC || '|' || COALESCE((SELECT SUM(INT.QTDENC) FROM TT_IVExIPE INT WHERE INT.CODFIL = '001' "
                  "AND INT.FILMAT = '001' AND INT.CODMAT = '  174' AND INT.CODCOR = 1 AND INT.CODTAM = 11 "
                  "AND INT.FLGEST = 'A'),0) || '|' || round(IOR.VLRCUS / IOR.QTDITE, 2) "
                  "FROM TT_IVEXIPE ENC LEFT JOIN TT_IOR IOR ON IOR.CODFIL = ENC.FILPED AND IOR.TIPPED = ENC.TIPPED "
                  "AND IOR.NUMPED = ENC.NUMPED AND IOR.NUMITE = ENC.NUMITE WHERE ENC.CODFIL = '001' AND ENC.FILMAT = '001' "
                  "AND ENC.CODMAT = '  174' AND ENC.CODCOR = 1 AND ENC.CODTAM = 11 AND ENC.FLGEST = 'A' "
                  "ORDER BY ENC.FILPED, ENC.TIPPED, ENC.NUMPED, ENC.NUMITE, ENC.FILIVE, ENC.SEQIVE, ENC.NUMIVE, ENC.QTDENC")),
              (QStringList{"2.0000|9.0000|10.00", "3.0000|9.0000|10.00", "4.0000|9.0000|10.00"}));
    // a split of the 4-unit line into 1 linked and a new waiting row of 3
    dbtest::Executa(G(), QStringLiteral("UPDATE TT_IVEXIPE SET FILIPE = '001', NUMIPE = '       5', ITEIPE = 1, FLGEST = 'E', "
                                "QTDENC = 1 WHERE CODFIL = '001' AND SEQUEN = (SELECT max(sequen) FROM tt_ivexipe)"));
    // The remainder keeps the total unchanged, 2 + 3 + 1 + 3 = 9, and its link columns are NULL
    // because it is waiting again.
    dbtest::Executa(G(), QStringLiteral("INSERT INTO TT_IVExIPE (CODFIL,FILIVE,SEQIVE,NUMIVE,FLGEST,QTDENC,FILMAT,CODMAT,CODCOR,CODTAM,"
                                "ATU_EM,DATINC,DATOPE,FILPED,TIPPED,NUMPED,NUMITE) VALUES ('001', null, null, null, 'A', 3, "
                                "'001', '  174', 1, 11, AGORA(), AGORA(), TO_DATE('01/03/2026','DD/MM/YYYY'), '001', 'O', "
                                "'      77', 1)"));
    // A total equal to the item's quantity must pass; only a larger one is refused.
    dbtest::Executa(G(), QStringLiteral("SELECT PROCESSA_ENCOMENDA('001','001','O','      77',1)"));
    EXPECT_TRUE(dbtest::Valor(G(), QStringLiteral("SELECT atu_em IS NOT NULL FROM tt_ior WHERE numped = '      77'")).toBool());
    // lines that add up to more than the DAV item are refused (2 + 5 + 1 + 5)
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_ivexipe SET qtdenc = 5 WHERE flgest = 'A' AND qtdenc = 3"));
    // Both waiting lines of 3 are now 5. The linked line of 1 still counts although its flag is
    // 'E'; without it the total would be 12, not 13. The exception is caught by hand because the
    // message has to be checked too.
    try {
        dbtest::Executa(G(), QStringLiteral("SELECT PROCESSA_ENCOMENDA('001','001','O','      77',1)"));
        ADD_FAILURE() << "lines above the DAV item were accepted";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("somam 13.0000 e o item tem 9.0000"))) << e.Message().toStdString();
    }
    // Order 99 has no item in tt_ior, and the procedure must raise an error instead of quietly
    // doing nothing.
    EXPECT_THROW(dbtest::Executa(G(), QStringLiteral("SELECT PROCESSA_ENCOMENDA('001','001','O','      99',1)")), EDatabaseError);
}
