// Stock balances, daily summaries and the stock routines against the real server.
#include "dbtest.h"
#include "support/outrasessao.h"

#include "platform/exception.h"

#include <gtest/gtest.h>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <thread>

using testdb::OutraSessao;

namespace {

class Estoque : public ::testing::Test {
protected:
    void SetUp() override
    {
        suite_ = std::make_unique<DatabaseSuite>(QStringLiteral("estoque"));
        suite_->Exec(QString::fromUtf8(dbtest::kLojaFixture));
    }
    void TearDown() override { suite_.reset(); }

    Connection &G() { return suite_->Geral(); }

    // A stock entry of branch/sub-stock for a grade item of product "  174" (or another code).
    void Lanca(const QString &codfil, const QString &codmat, int cor, int tam, int mul,
               const QString &quando, double qtd, const QVariant &vlr, int tiplan,
               const QString &docume = QStringLiteral("DOC"))
    {
        dbtest::Executa(G(),
                QStringLiteral("INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, "
                               "qtdmov, vlrmov, tipmov, sitmov, docume, tiplan) VALUES (:codfil::text, '001', "
                               ":codmat::text, :cor::int, :tam::int, :mul::int, "
                               "to_timestamp(:quando::text, 'YYYY-MM-DD HH24:MI')::timestamp, :qtd::numeric, "
                               ":vlr::numeric, 'A', 'N', :docume::text, :tiplan::int)"),
                {{QStringLiteral("codfil"), codfil}, {QStringLiteral("codmat"), codmat},
                 {QStringLiteral("cor"), cor}, {QStringLiteral("tam"), tam}, {QStringLiteral("mul"), mul},
                 {QStringLiteral("quando"), quando}, {QStringLiteral("qtd"), qtd},
                 {QStringLiteral("vlr"), vlr}, {QStringLiteral("docume"), docume},
                 {QStringLiteral("tiplan"), tiplan}});
    }

    // A purchase invoice of one item (codfil/sequen given) entered on the day and time given.
    void Compra(const QString &sequen, const QString &quando, const QString &codmat, int cor, int tam,
                double qtd, double vlrmov, const QVariant &vlrCm, const QVariant &vlrCmg,
                const QString &sitmov = QStringLiteral("N"), const QString &codfil = QStringLiteral("001"))
    {
        const dbtest::Binds b{{QStringLiteral("codfil"), codfil}, {QStringLiteral("sequen"), sequen},
                      {QStringLiteral("quando"), quando}};
        dbtest::Executa(G(),
                QStringLiteral("INSERT INTO tt_com (codfil, sequen, codser, numnot, datope) VALUES "
                               "(:codfil::text, lpad(:sequen::text, 10), '1', :sequen::text, "
                               "to_timestamp(:quando::text, 'YYYY-MM-DD HH24:MI')::timestamp)"),
                b);
        dbtest::Executa(G(),
                QStringLiteral("INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, "
                               "qtdmov, vlrmov, vlr_cm, vlrcmg, cusrep, cusfre, sitmov) VALUES "
                               "(:codfil::text, lpad(:sequen::text, 10), 1, '001', :codmat::text, :cor::int, "
                               ":tam::int, :qtd::numeric, :vlr::numeric, :cm::numeric, :cmg::numeric, "
                               "1.5, 0.25, :sit::text)"),
                {{QStringLiteral("codfil"), codfil}, {QStringLiteral("sequen"), sequen},
                 {QStringLiteral("codmat"), codmat}, {QStringLiteral("cor"), cor}, {QStringLiteral("tam"), tam},
                 {QStringLiteral("qtd"), qtd}, {QStringLiteral("vlr"), vlrmov}, {QStringLiteral("cm"), vlrCm},
                 {QStringLiteral("cmg"), vlrCmg}, {QStringLiteral("sit"), sitmov}});
    }

    // A purchase invoice of one item whose entry date was not filled in: only its purchase
    // date (or no date at all when quando is empty).
    void CompraSemEntrada(const QString &sequen, const QString &quando, const QString &codmat, int cor,
                          int tam, double qtd, double vlrmov)
    {
        dbtest::Executa(G(),
                QStringLiteral("INSERT INTO tt_com (codfil, sequen, codser, numnot, datcmp, datope) VALUES "
                               "('001', lpad(:sequen::text, 10), '1', :sequen::text, "
                               "to_timestamp(NULLIF(:quando::text, ''), 'YYYY-MM-DD HH24:MI')::timestamp, NULL)"),
                {{QStringLiteral("sequen"), sequen}, {QStringLiteral("quando"), quando}});
        dbtest::Executa(G(),
                QStringLiteral("INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, "
                               "qtdmov, vlrmov, vlr_cm, vlrcmg, cusrep, cusfre, sitmov) VALUES "
                               "('001', lpad(:sequen::text, 10), 1, '001', :codmat::text, :cor::int, :tam::int, "
                               ":qtd::numeric, :vlr::numeric, :vlr::numeric, :vlr::numeric, 1.5, 0.25, 'N')"),
                {{QStringLiteral("sequen"), sequen}, {QStringLiteral("codmat"), codmat},
                 {QStringLiteral("cor"), cor}, {QStringLiteral("tam"), tam}, {QStringLiteral("qtd"), qtd},
                 {QStringLiteral("vlr"), vlrmov}});
    }

    double Qtdest(const QString &codfil, const QString &codmat, int cor, int tam, int mul)
    {
        return dbtest::Numero(G(),
                      QStringLiteral("SELECT qtdest FROM tt_sal WHERE codfil = :f::text AND filmat = '001' "
                                     "AND codmat = :m::text AND codcor = :c::int AND codtam = :t::int "
                                     "AND codmul = :u::int"),
                      {{QStringLiteral("f"), codfil}, {QStringLiteral("m"), codmat}, {QStringLiteral("c"), cor},
                       {QStringLiteral("t"), tam}, {QStringLiteral("u"), mul}});
    }

    // The item's summary rows in a branch and sub-stock: "day|salant|qtdcom|qtdout|closing".
    QStringList Resumo(const QString &codfil, const QString &codmat, int cor, int tam, int mul)
    {
        return dbtest::Coluna(G(),
                      QStringLiteral("SELECT to_char(datmov, 'YYYY-MM-DD') || '|' || salant || '|' || qtdcom || '|' "
                                     "|| qtdout || '|' || (salant - qtdven + qtdcom + qtdout - venfis) "
                                     "FROM tr_mov WHERE codfil = :f::text AND filmat = '001' AND codmat = :m::text "
                                     "AND codcor = :c::int AND codtam = :t::int AND codmul = :u::int ORDER BY datmov"),
                      {{QStringLiteral("f"), codfil}, {QStringLiteral("m"), codmat}, {QStringLiteral("c"), cor},
                       {QStringLiteral("t"), tam}, {QStringLiteral("u"), mul}});
    }

    std::unique_ptr<DatabaseSuite> suite_;
};

const QString k174 = QStringLiteral("  174");
const QString k175 = QStringLiteral("  175");
const QString k177 = QStringLiteral("  177");
const QString kMatriz = QStringLiteral("001");

} // namespace

TEST_F(Estoque, EveryGradeItemHasABalanceRowPerBranchAndSubStock)
{
    // 8 grade items x 3 branches x 3 sub-stocks (0 from the base rows, 1 and 2 of the fixture)
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_sal")), 72.0);
    dbtest::Executa(G(), QStringLiteral("INSERT INTO td_mul (codtab, desmul) VALUES (-1, 'NEGATIVO')"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO td_fil (codfil, nomfil) VALUES ('004', 'NOVA')"));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_sal")), 8.0 * 4 * 4);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(DISTINCT sequen) FROM tt_sal")), 8.0 * 4 * 4);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_sal WHERE qtdest <> 0 OR reserv <> 0 "
                                         "OR movest <> 'T' OR fazcmp <> 'T' OR flgati <> 'T'")), 0.0);
}

TEST_F(Estoque, EntriesKeepBalanceAndDailySummaryIncludingBackDatedAndTransfers)
{
    Lanca(kMatriz, k174, 1, 11, 0, QStringLiteral("2026-03-10 10:00"), 10, 100, 3);
    Lanca(kMatriz, k174, 1, 11, 0, QStringLiteral("2026-03-12 09:00"), -3, -30, 4);
    EXPECT_EQ(Qtdest(kMatriz, k174, 1, 11, 0), 7.0);
    EXPECT_EQ(Resumo(kMatriz, k174, 1, 11, 0),
              (QStringList{"2026-03-10|0.0000|0.0000|10.0000|10.0000", "2026-03-12|10.0000|0.0000|-3.0000|7.0000"}));

    // back-dated entry: every later day's opening balance moves with it
    Lanca(kMatriz, k174, 1, 11, 0, QStringLiteral("2026-03-05 08:00"), 5, 50, 3);
    // a second entry on an existing day adds to that day's row
    Lanca(kMatriz, k174, 1, 11, 0, QStringLiteral("2026-03-10 15:00"), 1, 10, 3);
    EXPECT_EQ(Qtdest(kMatriz, k174, 1, 11, 0), 13.0);
    EXPECT_EQ(Resumo(kMatriz, k174, 1, 11, 0),
              (QStringList{"2026-03-05|0.0000|0.0000|5.0000|5.0000", "2026-03-10|5.0000|0.0000|11.0000|16.0000",
                           "2026-03-12|16.0000|0.0000|-3.0000|13.0000"}));

    // a transfer of 4 to the showroom is two rows; each sub-stock keeps its own balance, once
    Lanca(kMatriz, k174, 1, 11, 0, QStringLiteral("2026-03-11 11:00"), -4, -40, 2, QStringLiteral("TRF1"));
    Lanca(kMatriz, k174, 1, 11, 1, QStringLiteral("2026-03-11 11:00"), 4, 40, 2, QStringLiteral("TRF1"));
    EXPECT_EQ(Qtdest(kMatriz, k174, 1, 11, 0), 9.0);
    EXPECT_EQ(Qtdest(kMatriz, k174, 1, 11, 1), 4.0);
    EXPECT_EQ(Resumo(kMatriz, k174, 1, 11, 0),
              (QStringList{"2026-03-05|0.0000|0.0000|5.0000|5.0000", "2026-03-10|5.0000|0.0000|11.0000|16.0000",
                           "2026-03-11|16.0000|0.0000|-4.0000|12.0000", "2026-03-12|12.0000|0.0000|-3.0000|9.0000"}));
    EXPECT_EQ(Resumo(kMatriz, k174, 1, 11, 1), (QStringList{"2026-03-11|0.0000|0.0000|4.0000|4.0000"}));
    // other branches and items are untouched
    EXPECT_EQ(Qtdest(QStringLiteral("002"), k174, 1, 11, 0), 0.0);
    EXPECT_EQ(Qtdest(kMatriz, k174, 1, 12, 0), 0.0);
    EXPECT_TRUE(Resumo(QStringLiteral("002"), k174, 1, 11, 0).isEmpty());

    // cancelling the back-dated entry and deleting the exit rebuild the history
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_lan SET sitmov = 'C' WHERE datmov = '2026-03-05 08:00'"));
    dbtest::Executa(G(), QStringLiteral("DELETE FROM tt_lan WHERE qtdmov = -3"));
    EXPECT_EQ(Qtdest(kMatriz, k174, 1, 11, 0), 7.0);
    EXPECT_EQ(Resumo(kMatriz, k174, 1, 11, 0),
              (QStringList{"2026-03-10|0.0000|0.0000|11.0000|11.0000", "2026-03-11|11.0000|0.0000|-4.0000|7.0000"}));

    // an entry moved to another sub-stock leaves the first and reaches the second
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_lan SET codmul = 1 WHERE datmov = '2026-03-10 15:00'"));
    EXPECT_EQ(Qtdest(kMatriz, k174, 1, 11, 0), 6.0);
    EXPECT_EQ(Qtdest(kMatriz, k174, 1, 11, 1), 5.0);
}

TEST_F(Estoque, PurchasesEnterAsBoughtAndCarryTheirCostsButGoodsInTransitDoNot)
{
    Compra(QStringLiteral("1"), QStringLiteral("2026-03-01 09:00"), k174, 2, 12, 10, 100, 100, 90);
    Compra(QStringLiteral("2"), QStringLiteral("2026-03-04 09:00"), k174, 2, 12, 10, 140, 140, 130);
    Compra(QStringLiteral("3"), QStringLiteral("2026-03-05 09:00"), k174, 2, 12, 7, 70, 70, 70,
           QStringLiteral("T"));
    Lanca(kMatriz, k174, 2, 12, 0, QStringLiteral("2026-03-02 10:00"), -1, -10, 4);
    EXPECT_EQ(Qtdest(kMatriz, k174, 2, 12, 0), 19.0);
    EXPECT_EQ(Resumo(kMatriz, k174, 2, 12, 0),
              (QStringList{"2026-03-01|0.0000|10.0000|0.0000|10.0000", "2026-03-02|10.0000|0.0000|-1.0000|9.0000",
                           "2026-03-04|9.0000|10.0000|0.0000|19.0000"}));
    // each day points at the last purchase on or before it
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT trim(seqico) || '/' || numico || '/' || trim(seqfre) FROM tr_mov "
                                         "WHERE codmat = '  174' AND codcor = 2 AND codtam = 12 ORDER BY datmov")),
              (QStringList{"1/1/1", "1/1/1", "2/1/2"}));
    // the balance row carries the last purchase's unit, replacement and freight costs
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT precmp || '/' || repcmp || '/' || frecmp FROM tt_sal WHERE codfil = '001' "
                                        "AND codmat = '  174' AND codcor = 2 AND codtam = 12 AND codmul = 0")).toString(),
              QStringLiteral("14.0000/1.5000/0.2500"));
    // the goods on the road are in transit, in that branch and sub-stock only
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT SaldoEmTransito('001', '  174', 2, 12)")), 7.0);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT SaldoEmTransito('001', '  174', 2, 12, 0, '001')")), 7.0);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT SaldoEmTransito('001', '  174', 2, 12, 1, '001')")), 0.0);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT SaldoEmTransito('001', '  174', 2, 12, NULL, '002')")), 0.0);
    // when they arrive they enter the stock and leave the transit
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_ico SET sitmov = 'N' WHERE sequen = lpad('3', 10)"));
    EXPECT_EQ(Qtdest(kMatriz, k174, 2, 12, 0), 26.0);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT SaldoEmTransito('001', '  174', 2, 12)")), 0.0);
    // moving the invoice's date moves its items in the summary
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_com SET datope = '2026-02-20 09:00' WHERE sequen = lpad('3', 10)"));
    EXPECT_EQ(Resumo(kMatriz, k174, 2, 12, 0).first(), QStringLiteral("2026-02-20|0.0000|7.0000|0.0000|7.0000"));
    // the movement view lists both kinds of document
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT nature || ':' || qtdmov || ':' || lanest || ':' || sitmov FROM tv_mov "
                                         "WHERE codmat = '  174' AND codcor = 2 AND codtam = 12 ORDER BY datmov")),
              (QStringList{"COMPRA:7.0000:S:N", "COMPRA:10.0000:S:N", "SAÍDA:-1.0000:S:N", "COMPRA:10.0000:S:N"}));
}

TEST_F(Estoque, SaldoDaFilialIsTheClosingBalanceOfTheLastDayOnOrBeforeTheDate)
{
    Lanca(kMatriz, k174, 1, 12, 0, QStringLiteral("2026-03-10 10:00"), 10, 100, 3);
    Lanca(kMatriz, k174, 1, 12, 0, QStringLiteral("2026-03-12 23:30"), -4, -40, 4);
    Lanca(kMatriz, k174, 1, 12, 1, QStringLiteral("2026-03-11 10:00"), 3, 30, 3);
    Lanca(QStringLiteral("002"), k174, 1, 12, 0, QStringLiteral("2026-03-01 10:00"), 50, 500, 3);
    struct Caso { const char *chamada; double esperado; };
    const Caso casos[] = {
        {"SaldoDaFilial(to_date('09/03/2026','DD/MM/YYYY'), '001', '  174', 1, 12, '001')", 0},
        {"SaldoDaFilial(to_date('10/03/2026','DD/MM/YYYY'), '001', '  174', 1, 12, '001')", 10},
        {"SaldoDaFilial(to_date('11/03/2026','DD/MM/YYYY'), '001', '  174', 1, 12, '001')", 13},
        {"SaldoDaFilial(to_date('12/03/2026','DD/MM/YYYY'), '001', '  174', 1, 12, '001')", 9},
        {"SaldoDaFilial(to_date('30/12/2026','DD/MM/YYYY'), '001', '  174', 1, 12, '001')", 9},
        // the sub-stock as the movement history passes it (quoted) and as a number
        {"SaldoDaFilial(add_day(to_date('12/03/2026','DD/MM/YYYY'), -1), '001', '  174', 1, 12, '001', '0')", 10},
        {"SaldoDaFilial(to_date('12/03/2026','DD/MM/YYYY'), '001', '  174', 1, 12, '001', 1)", 3},
        {"SaldoDaFilial(to_date('12/03/2026','DD/MM/YYYY'), '001', '  174', 1, 12, '001', NULL)", 9},
        {"SaldoDaFilial(to_date('12/03/2026','DD/MM/YYYY'), '001', '  174', 1, 12, '002')", 50},
        // the key is compared as stored: "174" is not "  174"
        {"SaldoDaFilial(to_date('12/03/2026','DD/MM/YYYY'), '001', '174', 1, 12, '001')", 0},
        // a date with a time counts to the end of its day
        {"SaldoDaFilial(to_date('12/03/2026 08:00','DD/MM/YYYY HH24:MI'), '001', '  174', 1, 12, '001')", 9},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT ") + QString::fromUtf8(c.chamada)), c.esperado) << c.chamada;
}

TEST_F(Estoque, PackageSizesAreKeptUnderTheBalanceSize)
{
    // two boxes of 12 socks in, five single socks out: 19 units on the unit's row
    Lanca(kMatriz, k177, 100, 32, 0, QStringLiteral("2026-03-01 10:00"), 2, 48, 3);
    Lanca(kMatriz, k177, 100, 31, 0, QStringLiteral("2026-03-02 10:00"), -5, -10, 4);
    EXPECT_EQ(Qtdest(kMatriz, k177, 100, 31, 0), 19.0);
    EXPECT_EQ(Qtdest(kMatriz, k177, 100, 32, 0), 0.0);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT SaldoDaFilial(to_date('02/03/2026','DD/MM/YYYY'), '001', '  177', 100, 32, '001')")),
              1.5833);
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT tamori || ':' || codtam || ':' || salrea FROM tv_sle WHERE codfil = '001' "
                                         "AND codmul = 0 AND codmat = '  177' ORDER BY tamori")),
              (QStringList{"31:31:19.0000", "32:31:1.5833"}));
    // a grade item's real balance as the stock check reads it
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT SALREA FROM TV_SLE WHERE CODFIL = '001' AND FILMAT = '001' "
                                         "AND CODMAT = '  177' AND CODCOR = 100 AND CODMUL = 0 AND TAMORI = 32")),
              1.5833);
}

TEST_F(Estoque, AtualizaMovRebuildsACorruptedBalanceAndFollowsMovest)
{
    Lanca(kMatriz, k174, 2, 11, 0, QStringLiteral("2026-03-10 10:00"), 8, 80, 3);
    Lanca(kMatriz, k174, 2, 11, 0, QStringLiteral("2026-03-11 10:00"), -2, -20, 4);
    const QStringList certo = Resumo(kMatriz, k174, 2, 11, 0);
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_sal SET qtdest = 999 WHERE codmat = '  174' AND codcor = 2 AND codtam = 11"));
    dbtest::Executa(G(), QStringLiteral("UPDATE tr_mov SET salant = 77 WHERE codmat = '  174' AND codcor = 2 AND codtam = 11"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tr_mov (codfil, codmul, filmat, codmat, codcor, codtam, datmov, qtdout) "
                                "VALUES ('001', 0, '001', '  174', 2, 11, '2026-01-01', 5)"));
    // run as the balance screen runs it: a select of the expression
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT ATUALIZAMOV('001', '001', '  174', 2, 11, 0)")), 6.0);
    EXPECT_EQ(Qtdest(kMatriz, k174, 2, 11, 0), 6.0);
    EXPECT_EQ(Resumo(kMatriz, k174, 2, 11, 0), certo);
    // other sub-stocks' corrupted rows stay until asked for
    EXPECT_EQ(Qtdest(kMatriz, k174, 2, 11, 1), 999.0);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT ATUALIZAMOV('001', '001', '  174', 2, 11, 1)")), 0.0);

    // an item that stops moving stock in the branch keeps no balance there...
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_sal SET movest = 'F' WHERE codfil = '001' AND codmat = '  174' "
                                "AND codcor = 2 AND codtam = 11 AND codmul = 0"));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT ATUALIZAMOV('001', '001', '  174', 2, 11, 0)")), 0.0);
    EXPECT_TRUE(Resumo(kMatriz, k174, 2, 11, 0).isEmpty());
    Lanca(kMatriz, k174, 2, 11, 0, QStringLiteral("2026-03-12 10:00"), 1, 10, 3);
    EXPECT_EQ(Qtdest(kMatriz, k174, 2, 11, 0), 0.0);
    // ...and gets its whole history back when it moves stock again
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_sal SET movest = 'T' WHERE codfil = '001' AND codmat = '  174' "
                                "AND codcor = 2 AND codtam = 11 AND codmul = 0"));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT ATUALIZAMOV('001', '001', '  174', 2, 11, 0)")), 7.0);
    EXPECT_EQ(Resumo(kMatriz, k174, 2, 11, 0).size(), 3);
}

// Recalculating a package size repairs the size that keeps its stock, as posting to it does.
TEST_F(Estoque, AtualizaMovOnAPackageSizeRebuildsItsBalanceSizesRow)
{
    // socks are kept by the unit: two boxes of 12 in from batch 21, five single socks out
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot) "
                                "VALUES ('001', '        21', '001', '  177', 100, 32, 'L-MEIA')"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, "
                                "vlrmov, tiplan, docume, fillot, seqlot) VALUES ('001', '001', '  177', 100, 32, 0, "
                                "'2026-03-01 10:00', 2, 48, 3, 'CX', '001', '        21')"));
    Lanca(kMatriz, k177, 100, 31, 0, QStringLiteral("2026-03-02 10:00"), -5, -10, 4);
    const QStringList certo{"2026-03-01|0.0000|0.0000|24.0000|24.0000", "2026-03-02|24.0000|0.0000|-5.0000|19.0000"};
    ASSERT_EQ(Resumo(kMatriz, k177, 100, 31, 0), certo);
    const QString lote = QStringLiteral("SELECT qtdest FROM tt_slt WHERE fillot = '001' AND seqlot = '        21' "
                                        "AND codmul = 0");
    ASSERT_EQ(dbtest::Numero(G(), lote), 24.0);

    struct Caso { int codtam; double devolve; };
    const Caso casos[] = {
        {32, 1.5833},   // the box: 19 units are 1.5833 boxes
        {31, 19},       // the unit
    };
    for (const Caso &c : casos) {
        // a balance, a summary and a batch balance gone wrong
        G().ExecuteDirect(QStringLiteral(
            "UPDATE tt_sal SET qtdest = 999 WHERE codmat = '  177' AND codtam = 31 AND codmul = 0;"
            "UPDATE tr_mov SET salant = 77 WHERE codmat = '  177';"
            "UPDATE tt_slt SET qtdest = 999 WHERE seqlot = '        21'"));
        EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT ATUALIZAMOV('001', '001', '  177', 100, :t::int, 0)"),
                         {{QStringLiteral("t"), c.codtam}}),
                  c.devolve)
            << c.codtam;
        EXPECT_EQ(Qtdest(kMatriz, k177, 100, 31, 0), 19.0) << c.codtam;
        EXPECT_EQ(Resumo(kMatriz, k177, 100, 31, 0), certo) << c.codtam;
        EXPECT_EQ(dbtest::Numero(G(), lote), 24.0) << c.codtam;
        // the box keeps no stock of its own: it reads the unit's
        EXPECT_EQ(Qtdest(kMatriz, k177, 100, 32, 0), 0.0) << c.codtam;
        EXPECT_TRUE(Resumo(kMatriz, k177, 100, 32, 0).isEmpty()) << c.codtam;
        EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT SALREA FROM TV_SLE WHERE CODFIL = '001' AND CODMAT = '  177' "
                                             "AND CODMUL = 0 AND TAMORI = 32")),
                  1.5833)
            << c.codtam;
    }
}

// A purchase counts at one moment, the same for the balance row, the daily summaries and the
// average cost: its entry date, else its purchase date; with neither it counts nowhere yet.
TEST_F(Estoque, APurchaseWithoutEntryDateCountsAtItsPurchaseDateEverywhere)
{
    // 10 entered at 10.00 each on 01/03; 2 bought at 20.00 each on 05/03
    Lanca(kMatriz, k174, 1, 11, 0, QStringLiteral("2026-03-01 10:00"), 10, 100, 3);
    Compra(QStringLiteral("5"), QStringLiteral("2026-03-05 09:00"), k174, 1, 11, 2, 40, 40, 40);
    // balance row | closing balance of the summaries | quantity the average cost rests on
    auto contagens = [&] {
        return dbtest::Valor(G(), QStringLiteral(
                              "SELECT (SELECT qtdest FROM tt_sal WHERE codfil = '001' AND codmat = '  174' "
                              "AND codcor = 1 AND codtam = 11 AND codmul = 0)::numeric(12,2) || '|' || "
                              "SaldoDaFilial(to_date('31/12/2030','DD/MM/YYYY'), '001', '  174', 1, 11, '001')"
                              "::numeric(12,2) || '|' || CustoMedio('001', '001', '  174', 1, 11, 1)::numeric(12,2)"))
            .toString();
    };
    EXPECT_EQ(contagens(), QStringLiteral("12.00|12.00|12.00"));

    // 4 at 12.00 each on an invoice bought on 03/03 whose entry date was left empty
    CompraSemEntrada(QStringLiteral("6"), QStringLiteral("2026-03-03 00:00"), k174, 1, 11, 4, 48);
    EXPECT_EQ(contagens(), QStringLiteral("16.00|16.00|16.00"));
    EXPECT_EQ(Resumo(kMatriz, k174, 1, 11, 0),
              (QStringList{"2026-03-01|0.0000|0.0000|10.0000|10.0000", "2026-03-03|10.0000|4.0000|0.0000|14.0000",
                           "2026-03-05|14.0000|2.0000|0.0000|16.0000"}));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT SaldoDaFilial(to_date('02/03/2026','DD/MM/YYYY'), '001', '  174', 1, 11, '001')")),
              10.0);
    // the average cost counts it on its day: (100 + 48) / 14 on 04/03
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT CustoMedio('001', '001', '  174', 1, 11, 3, TO_DATE('04/03/2026', 'DD/MM/YYYY'))")),
              10.5714);
    // the day's summary points at it; the balance row keeps the costs of the last purchase, of 05/03
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT COALESCE(trim(seqico), '-') FROM tr_mov WHERE codmat = '  174' "
                                         "AND codcor = 1 AND codtam = 11 AND codmul = 0 ORDER BY datmov")),
              (QStringList{"-", "6", "5"}));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT precmp FROM tt_sal WHERE codfil = '001' AND codmat = '  174' "
                                         "AND codcor = 1 AND codtam = 11 AND codmul = 0")),
              20.0);

    // an invoice with no date at all counts nowhere...
    CompraSemEntrada(QStringLiteral("7"), QString(), k174, 1, 11, 3, 30);
    EXPECT_EQ(contagens(), QStringLiteral("16.00|16.00|16.00"));
    // ...until it gets its entry date
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_com SET datope = '2026-03-06 09:00' WHERE sequen = lpad('7', 10)"));
    EXPECT_EQ(contagens(), QStringLiteral("19.00|19.00|19.00"));
    // a new purchase date moves the invoice without entry date
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_com SET datcmp = '2026-03-02 08:00' WHERE sequen = lpad('6', 10)"));
    EXPECT_EQ(Resumo(kMatriz, k174, 1, 11, 0).mid(0, 2),
              (QStringList{"2026-03-01|0.0000|0.0000|10.0000|10.0000", "2026-03-02|10.0000|4.0000|0.0000|14.0000"}));
    EXPECT_EQ(contagens(), QStringLiteral("19.00|19.00|19.00"));
}

// Two workstations post to one item at once: the second waits for the first one's balance row
// and then counts both documents. A box and a single sock share the unit's row, and so does a
// recalculation asked for the box.
TEST_F(Estoque, TwoSessionsPostingToOneItemAtOnceBothCount)
{
    const QString banco = suite_->Name();
    // A posts a box of 12 socks and has not committed yet
    G().StartTransaction();
    Lanca(kMatriz, k177, 100, 32, 0, QStringLiteral("2026-03-01 10:00"), 1, 24, 3);
    // B posts 5 single socks out meanwhile
    OutraSessao saida(banco, [](Connection &c) {
        dbtest::Executa(c, QStringLiteral("INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, "
                                  "vlrmov, tipmov, sitmov, docume, tiplan) VALUES ('001', '001', '  177', 100, 31, 0, "
                                  "'2026-03-02 10:00', -5, -10, 'A', 'N', 'B', 4)"));
        return QStringLiteral("ok");
    });
    EXPECT_TRUE(saida.EsperaUmBloqueio(G())) << "B's entry did not wait for A's";
    G().Commit();
    EXPECT_EQ(saida.Resultado(), QStringLiteral("ok"));
    EXPECT_EQ(Qtdest(kMatriz, k177, 100, 31, 0), 7.0);
    EXPECT_EQ(Resumo(kMatriz, k177, 100, 31, 0),
              (QStringList{"2026-03-01|0.0000|0.0000|12.0000|12.0000", "2026-03-02|12.0000|0.0000|-5.0000|7.0000"}));

    // A posts 5 more; B asks for the box's recalculation before A commits
    G().StartTransaction();
    Lanca(kMatriz, k177, 100, 31, 0, QStringLiteral("2026-03-03 10:00"), 5, 10, 3);
    OutraSessao recalculo(banco, [](Connection &c) {
        return dbtest::Valor(c, QStringLiteral("SELECT ATUALIZAMOV('001', '001', '  177', 100, 32, 0)")).toString();
    });
    EXPECT_TRUE(recalculo.EsperaUmBloqueio(G())) << "the recalculation did not wait for A's entry";
    G().Commit();
    // it counted A's entry: 12 units, one box
    EXPECT_EQ(recalculo.Resultado(), QStringLiteral("1.0000"));
    EXPECT_EQ(Qtdest(kMatriz, k177, 100, 31, 0), 12.0);
    EXPECT_EQ(Resumo(kMatriz, k177, 100, 31, 0),
              (QStringList{"2026-03-01|0.0000|0.0000|12.0000|12.0000", "2026-03-02|12.0000|0.0000|-5.0000|7.0000",
                           "2026-03-03|7.0000|0.0000|5.0000|12.0000"}));
}

TEST_F(Estoque, BatchBalancesFollowTheEntriesThatNameTheBatch)
{
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot) "
                                "VALUES ('001', '        12', '001', '  174', 1, 11, 'L-2026-01')"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, "
                                "vlrmov, tiplan, docume, fillot, seqlot) VALUES "
                                "('001', '001', '  174', 1, 11, 0, '2026-03-01 10:00', 10, 10, 3, 'L', '001', '        12'), "
                                "('001', '001', '  174', 1, 11, 0, '2026-03-02 10:00', -4, -4, 2, 'T', '001', '        12'), "
                                "('001', '001', '  174', 1, 11, 1, '2026-03-02 10:00', 4, 4, 2, 'T', '001', '        12'), "
                                "('001', '001', '  174', 1, 11, 0, '2026-03-02 11:00', 2, 2, 3, 'X', NULL, NULL)"));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT codmul || ':' || qtdest FROM tv_slt WHERE fillot = '001' "
                                         "AND seqlot = '        12' ORDER BY codmul")),
              (QStringList{"0:6.0000", "1:4.0000"}));
    // the lot balance query of the stock check, and a lot without rows
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT COALESCE(SLT.QTDEST ,0) AS QTDEST FROM TV_SLT SLT WHERE CODFIL = '001' "
                                         "AND FILLOT = '001' AND SEQLOT = '        12' AND CODMUL = 1")), 4.0);
    EXPECT_TRUE(dbtest::Coluna(G(), QStringLiteral("SELECT QTDEST FROM TV_SLT WHERE FILLOT = '001' AND SEQLOT = '99'")).isEmpty());
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT qtdest FROM tt_lot WHERE sequen = '        12'")), 10.0);
    EXPECT_EQ(Qtdest(kMatriz, k174, 1, 11, 0), 8.0);
}

TEST_F(Estoque, KitBalanceIsTheSmallestNumberOfKitsItsComponentsMake)
{
    // kit "  176" = 2 black M T-shirts + 1 cap
    Lanca(kMatriz, k174, 1, 12, 0, QStringLiteral("2026-03-01 10:00"), 7, 70, 3);
    Lanca(kMatriz, k175, 100, 100, 0, QStringLiteral("2026-03-01 10:00"), 5, 50, 3);
    Lanca(kMatriz, k175, 100, 100, 0, QStringLiteral("2026-03-05 10:00"), -4, -40, 4);
    Lanca(kMatriz, k175, 100, 100, 1, QStringLiteral("2026-03-01 10:00"), 9, 90, 3);
    struct Caso { const char *chamada; double esperado; };
    const Caso casos[] = {
        {"SALDOKIT(to_date('02/03/2026','DD/MM/YYYY'), '001', '  176', 100, 100, '001', 0)", 3.5},
        {"SALDOKIT(to_date('05/03/2026','DD/MM/YYYY'), '001', '  176', 100, 100, '001', 0)", 1},
        {"SALDOKIT(to_date('28/02/2026','DD/MM/YYYY'), '001', '  176', 100, 100, '001', 0)", 0},
        {"SALDOKIT(TRUNC(Agora()), '001', '  176', 100, 100, '001', 1)", 0},
        {"SALDOKIT(TRUNC(Agora()), '001', '  176', 100, 100, '001', NULL)", 3.5},
        {"SALDOKIT(TRUNC(Agora()), '001', '  176', 100, 100, '002', 0)", 0},
        {"TRUNC(SALDOKIT(to_date('02/03/2026','DD/MM/YYYY'), '001', '  176', 100, 100, '001', 0))", 3},
        // an item without components is not a kit: its own balance
        {"SALDOKIT(TRUNC(Agora()), '001', '  175', 100, 100, '001', 1)", 9},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT ") + QString::fromUtf8(c.chamada)), c.esperado) << c.chamada;
}

// Average cost, worked by hand (legal / managerial):
//   01/03 buy 10 for 100 / 90            balance 10, unit 10 / 9
//   02/03 buy 10 for 140 / 130           balance 20, unit 12 / 11
//   03/03 exit 5                         balance 15, unit 12 / 11
//   04/03 transfer 3 to the showroom     no change (stays in the branch)
//   05/03 entry 5 without value          balance 20, unit 12 / 11 (enters at the average)
//   06/03 buy 5 for 80 / 70              balance 25, unit 320/25 = 12.8, 290/25 = 11.6
//   07/03 exit 25                        balance 0
//   08/03 buy 10 for 150 / 150           balance 10, unit 15 / 15 (restarts after zero)
class CustoMedio : public Estoque {
protected:
    void SetUp() override
    {
        Estoque::SetUp();
        Compra(QStringLiteral("1"), QStringLiteral("2026-03-01 09:00"), k174, 2, 12, 10, 100, 100, 90);
        Compra(QStringLiteral("2"), QStringLiteral("2026-03-02 09:00"), k174, 2, 12, 10, 140, 140, 130);
        Lanca(kMatriz, k174, 2, 12, 0, QStringLiteral("2026-03-03 09:00"), -5, -60, 4);
        Lanca(kMatriz, k174, 2, 12, 0, QStringLiteral("2026-03-04 09:00"), -3, -99, 2);
        Lanca(kMatriz, k174, 2, 12, 1, QStringLiteral("2026-03-04 09:00"), 3, 99, 2);
        Lanca(kMatriz, k174, 2, 12, 0, QStringLiteral("2026-03-05 09:00"), 5, QVariant(), 3);
        Compra(QStringLiteral("3"), QStringLiteral("2026-03-06 09:00"), k174, 2, 12, 5, 80, QVariant(), 70);
    }
};

TEST_F(CustoMedio, FiguresOfEveryKindAtTheEndOfADay)
{
    struct Caso { const char *data; double k1, k2, k3, k4, k5; };
    const Caso casos[] = {
        {"28/02/2026", 0, 0, 0, 0, 0},
        {"01/03/2026", 10, 100, 10, 90, 9},
        {"02/03/2026", 20, 240, 12, 220, 11},
        {"03/03/2026", 15, 180, 12, 165, 11},
        {"04/03/2026", 15, 180, 12, 165, 11},
        {"05/03/2026", 20, 240, 12, 220, 11},
        {"06/03/2026", 25, 320, 12.8, 290, 11.6},
    };
    for (const Caso &c : casos) {
        const double esperado[] = {c.k1, c.k2, c.k3, c.k4, c.k5};
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT CustoMedio('001', '001', '  174', 2, 12, %1, "
                                                 "TO_DATE('%2', 'DD/MM/YYYY'))").arg(k).arg(QString::fromUtf8(c.data))),
                      esperado[k - 1])
                << c.data << " kind " << k;
    }
    // without a date: after every movement; with the two flags of the movement query
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT CustoMedio('001', '001', '  174', 2, 12, 3)")), 12.8);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT CUSTOMEDIO('001','001','  174',2,12,5,add_day(TO_DATE('04/03/2026',"
                                         "'DD/MM/YYYY'),-1),'T','T')")), 11.0);
    // the balance the cost rests on is the branch's, all sub-stocks together
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT sum(qtdest) FROM tt_sal WHERE codfil = '001' AND codmat = '  174' "
                                         "AND codcor = 2 AND codtam = 12")), 25.0);
    // another branch has no cost
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT CustoMedio('002', '001', '  174', 2, 12, 5)")), 0.0);

    Lanca(kMatriz, k174, 2, 12, 0, QStringLiteral("2026-03-07 09:00"), -25, -320, 4);
    Compra(QStringLiteral("4"), QStringLiteral("2026-03-08 09:00"), k174, 2, 12, 10, 150, 150, 150);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT CustoMedio('001', '001', '  174', 2, 12, 1, TO_DATE('07/03/2026', 'DD/MM/YYYY'))")), 0.0);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT CustoMedio('001', '001', '  174', 2, 12, 3)")), 15.0);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT CustoMedio('001', '001', '  174', 2, 12, 5)")), 15.0);
    // the unit values a stock entry reason can ask for
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT ValoresProduto('M', '001', '  174', 2, 12, '001')")), 15.0);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT ValoresProduto('G', '001', '  174', 2, 12, '001')")), 15.0);
}

TEST_F(CustoMedio, CalculaCustoMedioStoresTheMovementsTheCostQueryReads)
{
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT CALCULACUSTOMEDIO('001', '001', '  174', '2', '12')")), 11.6);
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT ord_cm || '|' || qtdmov || '|' || fis_custo || '|' || ger_custo || '|' "
                                         "|| sal_cm || '|' || fis_financ || '|' || ger_financ FROM tv_cusmed "
                                         "WHERE codfil = '001' AND codmat = '  174' ORDER BY abs(ord_cm)")),
              (QStringList{"1|10.0000|100.0000|90.0000|10.0000|10.0000|9.0000",
                           "2|10.0000|140.0000|130.0000|20.0000|12.0000|11.0000",
                           "3|-5.0000|-60.0000|-55.0000|15.0000|12.0000|11.0000",
                           "4|5.0000|60.0000|55.0000|20.0000|12.0000|11.0000",
                           "5|5.0000|80.0000|70.0000|25.0000|12.8000|11.6000"}));
    // recalculating replaces the stored rows
    Lanca(kMatriz, k174, 2, 12, 0, QStringLiteral("2026-03-07 09:00"), -1, -10, 4);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT CALCULACUSTOMEDIO('001', '001', '  174', '2', '12')")), 11.6);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tv_cusmed WHERE codmat = '  174'")), 6.0);

    // the month summary: entries and exits of each nature, running figures after the last one
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT nature || '|' || qtdmov || '|' || fis_custo || '|' || sal_cm "
                                         "FROM tv_cusmedgru WHERE codmat = '  174' "
                                         "AND datini = TO_DATE('01/03/2026','DD/MM/YYYY') "
                                         "AND datfim = TO_DATE('31/03/2026','DD/MM/YYYY') ORDER BY abs(ord_cm)")),
              (QStringList{"AJUSTE|5.0000|60.0000|20.0000", "COMPRA|25.0000|320.0000|25.0000",
                           "SAÍDA|-6.0000|-72.8000|24.0000"}));
    // and one day
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT nature || '|' || qtdmov FROM tv_cusmedgru WHERE codmat = '  174' "
                                         "AND datini = TO_DATE('03/03/2026','DD/MM/YYYY') "
                                         "AND datfim = TO_DATE('03/03/2026','DD/MM/YYYY')")),
              (QStringList{"SAÍDA|-5.0000"}));
}

// The routines run on every document change and for every row of the balance lists, so each
// must reach its rows through the keys: a key compared in another type than its column's makes
// the server read the whole table. Two hundred more products with their balances, history,
// purchases, orders, sales, DAVs and kits, all of the same colour and size as the item looked
// at, make every stock table far larger than what one item's rows are. Sequential scans are priced
// out, so a routine that cannot use a key reads every row of a table, by a scan or along a
// whole index.
// A movement is marked (a negative position) only where the balance before it had gone below
// zero, exit or entry: the screens paint those rows as resting on an invalid stock.
TEST_F(CustoMedio, OnlyMovementsAfterTheStockWentNegativeAreMarked)
{
    // 25 in stock: 30 go out, 10 come in, 4 go out
    Lanca(kMatriz, k174, 2, 12, 0, QStringLiteral("2026-03-07 09:00"), -30, -330, 4);
    Lanca(kMatriz, k174, 2, 12, 0, QStringLiteral("2026-03-08 09:00"), 10, 120, 3);
    Lanca(kMatriz, k174, 2, 12, 0, QStringLiteral("2026-03-09 09:00"), -4, -48, 4);
    dbtest::Executa(G(), QStringLiteral("SELECT CALCULACUSTOMEDIO('001', '001', '  174', '2', '12')"));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT ord_cm || '|' || qtdmov::float8 || '|' || sal_cm::float8 FROM tv_cusmed "
                                                 "WHERE codfil = '001' AND codmat = '  174' ORDER BY abs(ord_cm)")),
              (QStringList{"1|10|10", "2|10|20", "3|-5|15", "4|5|20", "5|5|25", "6|-30|-5", "-7|10|5", "8|-4|1"}));
}

TEST_F(CustoMedio, RoutinesReadOnlyTheItemsRowsOfTheStockTables)
{
    dbtest::Executa(G(), QStringLiteral(
        "INSERT INTO tt_pro (filmat, codmat, desmat, refbas, codgra) "
        "  SELECT '001', lpad(n::text, 5), 'ENCHIMENTO', 'F' || n, 1 FROM generate_series(500, 699) n;"
        "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) "
        "  SELECT '001', lpad(n::text, 5), 2, 12, 'F' || n || '-UN' FROM generate_series(500, 699) n;"
        "INSERT INTO tt_kit (filmat, codmat, codcor, codtam, filite, codite, corite, tamite, qtdite) "
        "  SELECT '001', lpad(n::text, 5), 2, 12, '001', '  175', 100, 100, 1 FROM generate_series(500, 699) n;"
        "INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tipmov, sitmov, "
        "                    docume, tiplan) "
        "  SELECT '001', '001', lpad(n::text, 5), 2, 12, 0, timestamp '2026-02-01 10:00' + d * interval '1 day', "
        "         1, 10, 'A', 'N', 'DOC', 3 FROM generate_series(500, 699) n, generate_series(1, 5) d;"
        "INSERT INTO tt_com (codfil, sequen, codser, numnot, datope) "
        "  SELECT '001', lpad(n::text, 10), '1', n, timestamp '2026-02-01 09:00' FROM generate_series(500, 699) n;"
        "INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov) "
        "  SELECT '001', lpad(n::text, 10), 1, '001', lpad(n::text, 5), 2, 12, 5, 50, 'T' "
        "    FROM generate_series(500, 699) n;"
        "INSERT INTO tt_ped (codfil, numped, flgest) SELECT '001', lpad(n::text, 8), 'A' FROM generate_series(500, 699) n;"
        "INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite) "
        "  SELECT '001', lpad(n::text, 8), 1, '001', lpad(n::text, 5), 2, 12, 'A', 3 FROM generate_series(500, 699) n;"
        "INSERT INTO tt_ven (codfil, sequen, dathor, flgest) "
        "  SELECT '001', lpad(n::text, 10), timestamp '2026-02-02 10:00', 'A' FROM generate_series(500, 699) n;"
        "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, lanest, qtdpen, ven_dathor) "
        "  SELECT '001', lpad(n::text, 10), i, '001', lpad(n::text, 5), 2, 12, 1, CASE i WHEN 1 THEN 'S' ELSE 'R' END, 1, "
        "         timestamp '2026-02-02 10:00' FROM generate_series(500, 699) n, generate_series(1, 2) i;"
        "INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) "
        "  SELECT '001', 'O', lpad(n::text, 8, '0'), 'A', timestamp '2026-02-02 10:00' FROM generate_series(500, 699) n;"
        "INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest) "
        "  SELECT '001', 'O', lpad(n::text, 8, '0'), 1, '001', lpad(n::text, 5), 2, 12, 1, 'R' "
        "    FROM generate_series(500, 699) n;"));
    // the planner's figures of the tables as they are now, not of the nearly empty ones
    dbtest::Executa(G(), QStringLiteral("ANALYZE"));
    const QString lidas = QStringLiteral(
        "SELECT relname || ':' || (COALESCE(seq_tup_read, 0) + COALESCE(idx_tup_fetch, 0)) "
        "  FROM pg_stat_xact_user_tables WHERE relname IN "
        "('tt_sal', 'tr_mov', 'tt_lan', 'tt_ico', 'tt_com', 'tt_ipe', 'tt_ped', 'tt_kit', 'tt_gra', "
        "'tt_ive', 'tt_ven', 'tt_ior', 'tt_orc')");
    auto leitura = [&] {
        QMap<QString, double> m;
        for (const QString &linha : dbtest::Coluna(G(), lidas))
            m.insert(linha.section(QLatin1Char(':'), 0, 0), linha.section(QLatin1Char(':'), 1).toDouble());
        return m;
    };
    // every table holds at least 200 rows of other items; one item's rows are far fewer (the
    // history rebuild reads the item's purchases once per day of movement)
    const double kLimite = 100;
    struct Caso { const char *chamada; };
    const Caso casos[] = {
        {"SaldoDaFilial(to_date('06/03/2026','DD/MM/YYYY'), '001', '  174', 2, 12, '001')"},
        {"SaldoDaFilial(to_date('06/03/2026','DD/MM/YYYY'), '001', '  174', 2, 12, '001', '0')"},
        {"SaldoDaFilial(to_date('06/03/2026','DD/MM/YYYY'), '001', '  174', 2, 12, '001', 1)"},
        {"SALDOKIT(TRUNC(Agora()), '001', '  176', 100, 100, '001', 0)"},
        {"SaldoEmTransito('001', '  174', 2, 12, 0, '001')"},
        {"PedidoPendente('001', '001', '  174', 2, 12)"},
        {"CustoMedio('001', '001', '  174', 2, 12, 3, to_date('06/03/2026','DD/MM/YYYY'))"},
        {"CALCULACUSTOMEDIO('001', '001', '  174', '2', '12')"},
        {"BuscaLocalizacao('001', '  174', 2, 12, '001', 0, 'A1')"},
        {"ATUALIZAMOV('001', '001', '  174', 2, 12, 0)"},
        {"GiroEstoque(to_date('01/03/2026','DD/MM/YYYY'), to_date('06/03/2026','DD/MM/YYYY'), '001', '  174', 2, 12, '001')"},
        {"ValoresProduto('C', '001', '  174', 2, 12, '001')"},
    };
    G().StartTransaction();
    dbtest::Executa(G(), QStringLiteral("SET LOCAL enable_seqscan = off"));
    auto excessos = [&](const QMap<QString, double> &antes) {
        QStringList r;
        const auto depois = leitura();
        for (auto it = depois.cbegin(); it != depois.cend(); ++it)
            if (it.value() - antes.value(it.key()) > kLimite)
                r << it.key() + QLatin1Char(':') + QString::number(it.value() - antes.value(it.key()));
        return r;
    };
    // a new entry: its trigger rebuilds the item's balance and history
    auto antes = leitura();
    Lanca(kMatriz, k174, 2, 12, 0, QStringLiteral("2026-03-07 09:00"), -2, -24, 4);
    EXPECT_EQ(excessos(antes), QStringList{}) << "lançamento de estoque";
    // a sale of it and a DAV item reserving it: their triggers do the same
    antes = leitura();
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_ven (codfil, sequen, dathor, flgest) "
                                "VALUES ('001', lpad('9', 10), '2026-03-07 10:00', 'A')"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, "
                                "lanest, ven_dathor) VALUES ('001', lpad('9', 10), 1, '001', '  174', 2, 12, 1, 'S', "
                                "'2026-03-07 10:00')"));
    EXPECT_EQ(excessos(antes), QStringList{}) << "venda";
    antes = leitura();
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) "
                                "VALUES ('001', 'O', '00000009', 'A', '2026-03-07 10:00')"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, "
                                "qtdite, flgest) VALUES ('001', 'O', '00000009', 1, '001', '  174', 2, 12, 1, 'R')"));
    EXPECT_EQ(excessos(antes), QStringList{}) << "reserva de DAV";
    for (const Caso &c : casos) {
        antes = leitura();
        dbtest::Numero(G(), QStringLiteral("SELECT ") + QString::fromUtf8(c.chamada));
        EXPECT_EQ(excessos(antes), QStringList{}) << c.chamada;
    }
    G().Rollback();
}
