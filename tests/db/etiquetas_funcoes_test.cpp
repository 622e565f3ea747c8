// The helpers the label searches call: ISNULL (one argument), GETMIN and the aggregate
// AGREGATXT, called as the Oracle-dialect statements call them.
#include "dbtest.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <QVariant>


namespace {

class EtiquetasFuncoes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_ = new DatabaseSuite(QStringLiteral("etiquetas_funcoes")); }
    static void TearDownTestSuite()
    {
        delete suite_;
        suite_ = nullptr;
    }
    static Connection &G() { return suite_->Geral(); }
    static DatabaseSuite *suite_;
};
DatabaseSuite *EtiquetasFuncoes::suite_ = nullptr;

} // namespace

TEST_F(EtiquetasFuncoes, IsNullIsTrueOnlyForNullAndEmptyText)
{
    struct Caso { const char *expressao; const char *esperado; };
    const Caso casos[] = {
        {"ISNULL(NULL)", "T"},                       // untyped: one function answers, no ambiguity
        {"ISNULL('')", "T"},
        {"ISNULL(CAST(NULL AS VARCHAR(3)))", "T"},
        {"ISNULL(CAST(NULL AS CHAR(3)))", "T"},
        {"ISNULL('001')", "F"},
        {"ISNULL(' ')", "F"},                        // blanks are not empty
        {"ISNULL(CAST('   ' AS CHAR(3)))", "F"},     // nor is a blank-padded code
        {"ISNULL(CAST('  1' AS CHAR(3)))", "F"},
        {"ISNULL(TRIM('   '))", "T"},                // trimmed to nothing
    };
    for (const Caso &c : casos)
        EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT ") + QString::fromUtf8(c.expressao)).toString(),
                  QString::fromUtf8(c.esperado))
            << c.expressao;

    // a bound value, and the branch test of the label searches with and without a branch
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT ISNULL(CAST(:p AS VARCHAR(3)))"), {{QStringLiteral("p"), QString()}}).toString(),
              QStringLiteral("T"));
    const QString teste = QStringLiteral(
        "SELECT count(*) FROM (VALUES ('001'), ('002'), ('002')) ico(codfil) "
        " WHERE CASE WHEN ISNULL('%1') = 'T' THEN 'DUMMY' ELSE ico.codfil END "
        "     = CASE WHEN ISNULL('%1') = 'T' THEN 'DUMMY' ELSE '%1' END");
    EXPECT_EQ(dbtest::Numero(G(), teste.arg(QString())), 3.0);
    EXPECT_EQ(dbtest::Numero(G(), teste.arg(QStringLiteral("002"))), 2.0);
}

TEST_F(EtiquetasFuncoes, GetMinGivesTheSmallerNumberAndSkipsANull)
{
    struct Caso { const char *expressao; QVariant esperado; };
    const Caso casos[] = {
        {"GETMIN(1, 2)", QStringLiteral("1")},
        {"GETMIN(2, 1)", QStringLiteral("1")},
        {"GETMIN(5, 2.50)", QStringLiteral("2.50")},
        {"GETMIN(-1.5, 0)", QStringLiteral("-1.5")},
        {"GETMIN(0.1 + 0.2, 0.3)", QStringLiteral("0.3")},  // exact, not floating point
        {"GETMIN(NULL, 3)", QStringLiteral("3")},
        {"GETMIN(3, NULL)", QStringLiteral("3")},
        {"GETMIN(NULL, NULL)", QVariant()},
    };
    for (const Caso &c : casos) {
        const QVariant v = dbtest::Valor(G(), QStringLiteral("SELECT ") + QString::fromUtf8(c.expressao));
        if (c.esperado.isValid())
            EXPECT_EQ(v.toString(), c.esperado.toString()) << c.expressao;
        else
            EXPECT_TRUE(!v.isValid() || v.isNull()) << c.expressao;
    }

    // as the label count calls it: the informed quantity against a sum, and two sums of a
    // group whose stock rows are missing (null sums)
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral(
                  "SELECT item || ':' || COALESCE(CAST(GETMIN(SUM(COALESCE(qtdcom,0)), SUM(qtdest)) AS TEXT), 'null') "
                  "       || ':' || CAST(GETMIN(5, SUM(COALESCE(qtdcom,0))) AS TEXT) "
                  "  FROM (VALUES (1, 3.0, 10.0), (1, 4.0, NULL), (2, 9.0, NULL)) t(item, qtdcom, qtdest) "
                  " GROUP BY item ORDER BY item")),
              (QStringList{QStringLiteral("1:7.0:5"), QStringLiteral("2:9.0:5")}));
}

TEST_F(EtiquetasFuncoes, AgregaTxtJoinsTheGroupsTextsWithLineBreaks)
{
    // names of the colours of each size, in the order asked, a null name skipped
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral(
                  "SELECT tam || '=' || REPLACE(AGREGATXT(TRIM(nomite) ORDER BY ordem), CHR(13)||CHR(10), ', ') "
                  "  FROM (VALUES (11, 1, 'PRETO '), (11, 2, NULL), (11, 3, 'BRANCO'), (12, 1, 'AZUL')) t(tam, ordem, nomite) "
                  " GROUP BY tam ORDER BY tam")),
              (QStringList{QStringLiteral("11=PRETO, BRANCO"), QStringLiteral("12=AZUL")}));
    // the separator is exactly CR LF
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT AGREGATXT(x ORDER BY x) FROM (VALUES ('a'), ('b'), ('c')) t(x)")).toString(),
              QStringLiteral("a\r\nb\r\nc"));
    // one empty text stays empty; no text at all (only nulls, or no rows) gives null
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT AGREGATXT(x) IS NOT NULL AND AGREGATXT(x) = '' FROM (VALUES ('')) t(x)")).toBool(),
              true);
    EXPECT_TRUE(dbtest::Valor(G(), QStringLiteral("SELECT AGREGATXT(x) IS NULL FROM (VALUES (CAST(NULL AS TEXT))) t(x)")).toBool());
    EXPECT_TRUE(dbtest::Valor(G(), QStringLiteral("SELECT AGREGATXT(x) IS NULL FROM (VALUES ('a')) t(x) WHERE 1 = 0")).toBool());
}
