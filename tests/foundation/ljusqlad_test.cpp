/*
 * Covers two helpers: TSqlAdd, which writes SQL into a query line by line, and functions that keep
 * rows as nested lists in a QVariant. TSqlAdd empties the query when it is built; unbuffered lines
 * arrive at once, buffered ones at Flush.
 */
#include "foundation/ljufuncoesunidac.h"
#include "foundation/ljusqlad.h"
#include "foundation/ulvariant.h"
#include "platform/data/query.h"
#include "platform/exception.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

TEST(TSqlAdd, LinesAndConditions)
{
    Query q;
    q.SQL().Add(QStringLiteral("SELECT 'texto antigo'"));
    {
        TSqlAdd sql(q);
        EXPECT_EQ(q.SQL().Count(), 0);   // the old text is gone even before any line
        sql.Add(QStringLiteral("SELECT CODCLI"));
        sql.Add(QStringLiteral("  FROM TT_END"));
        sql.AddIf(QStringLiteral(" WHERE 1 = 0"), false);
        sql.AddFmt(QStringLiteral("WHERE FILCLI = '%s' AND CODCLI = '%s' "), true,
                   {QStringLiteral("001"), QStringLiteral("  1234")});
        // The text would fail to convert for %d, so this passes only if a false condition skips
        // the formatting.
        sql.AddFmt(QStringLiteral("AND X = %d"), false, {QStringLiteral("não é número")});   // not formatted
        sql.AddIf(QStringLiteral("ORDER BY 1"), true);
        EXPECT_THROW(sql.AddFmt(QStringLiteral("AND X = %d"), true, {QStringLiteral("não é número")}), EConvertError);
        sql.Flush();   // nothing to do unbuffered
    }
    // The line that threw left nothing behind, and leading and trailing blanks are kept.
    EXPECT_EQ(q.SQL().Lines(), QStringList({"SELECT CODCLI", "  FROM TT_END",
                                            "WHERE FILCLI = '001' AND CODCLI = '  1234' ", "ORDER BY 1"}));
}

TEST(TSqlAdd, BufferedLinesReachTheQueryOnlyAtFlush)
{
    Query *q = TFuncoesUniDAC::CriaQuery(nullptr, nullptr);
    // CriaQuery returns a plain pointer, and the test takes ownership of it.
    std::unique_ptr<Query> owned(q);
    EXPECT_EQ(q->Layer(), AccessLayer::UniDAC);
    EXPECT_FALSE(q->CachedUpdates());
    q->SQL().Add(QStringLiteral("SELECT 1"));
    {
        TSqlAdd sql = TSqlAdd::CreateUni(*q, true);
        EXPECT_EQ(q->SQL().Count(), 0);
        sql.Add(QStringLiteral("SELECT 2"));
        sql.Add(QStringLiteral("  FROM dual"));
        EXPECT_EQ(q->SQL().Count(), 0);
        sql.Flush();
        EXPECT_EQ(q->SQL().Text(), QStringLiteral("SELECT 2\n  FROM dual"));
        // Flush replaces the query's text rather than appending, so the count stays 2.
        sql.Flush();   // flushing twice assigns the same text again
        EXPECT_EQ(q->SQL().Count(), 2);
    }
    {
        TSqlAdd sql = TSqlAdd::CreateUni(*q, true);
        sql.Add(QStringLiteral("SELECT 3"));
    }   // freed without Flush: the query is left empty
    EXPECT_EQ(q->SQL().Count(), 0);
}

TEST(ULVariant, RowsFromTextAndAppend)
{
    // An invalid variant serves as the empty start; each call returns the index of its new row,
    // and rows may differ in length.
    QVariant m;
    EXPECT_EQ(AdicionaLinhaArrayVariant(m, {1, QStringLiteral("a")}), 0);
    EXPECT_EQ(AdicionaLinhaArrayVariant(m, {2}), 1);
    EXPECT_EQ(AdicionaLinhaArrayVariant(m, {3}), 2);
    EXPECT_EQ(AdicionaLinhaArrayVariant(m, {4}), 3);
    EXPECT_EQ(m.toList().at(0).toList().at(1).toString(), QStringLiteral("a"));

    struct Case { const char *text; QStringList rows; };
    // Leading blanks of a part are dropped and trailing ones kept. A separator at the end adds no
    // row, but one at the start or two together give an empty row.
    const Case cases[] = {
        {"", {}},
        {"a;b", {"a", "b"}},
        {"a;", {"a"}},
        {";a", {"", "a"}},
        {"  a  ;  b ", {"a  ", "b "}},
        {"a;;b", {"a", "", "b"}},
    };
    for (const Case &c : cases) {
        QVariant rows = QVariantList{QVariantList{9}};   // cleared first
        TextoParaArrayVariant(QString::fromUtf8(c.text), QLatin1Char(';'), rows);
        QStringList got;
        for (const QVariant &row : rows.toList())
            got << row.toList().at(0).toString();
        EXPECT_EQ(got, c.rows) << c.text;
        if (c.rows.isEmpty()) {
            // Empty text leaves the variant invalid instead of holding an empty list.
            EXPECT_FALSE(rows.isValid()) << c.text;
        }
    }
}
