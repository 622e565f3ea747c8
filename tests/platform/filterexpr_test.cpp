// The dataset filter's expression on hostile input: nesting and chain bounds, long chains.
#include "platform/data/filterexpr.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Row A = 7, B = 3 (both integers).
bool Avalia(const QString &filtro)
{
    const FilterExpression e(filtro);
    return e.Evaluate([](const QString &nome, FieldType *tipo) -> std::optional<QVariant> {
        *tipo = FieldType::Integer;
        if (nome.compare(u"A"_s, Qt::CaseInsensitive) == 0)
            return QVariant(7);
        if (nome.compare(u"B"_s, Qt::CaseInsensitive) == 0)
            return QVariant(3);
        return std::nullopt;
    });
}

QString Repete(const QString &parte, int vezes)
{
    QString s;
    s.reserve(parte.size() * vezes);
    for (int i = 0; i < vezes; ++i)
        s += parte;
    return s;
}

// The message of the exception the expression raises, or "" when it raises none.
QString Mensagem(const QString &filtro)
{
    try {
        Avalia(filtro);
    } catch (const EDatabaseError &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(FilterExpression, NestingPastTheBoundIsRefusedWithItsMessage)
{
    const QString longa = u"Expressão de filtro muito longa"_s;
    struct Case { const char *what; QString filtro; };
    const Case cases[] = {
        {"20,000 parentheses", Repete(u"("_s, 20000) + u"A = 7"_s + Repete(u")"_s, 20000)},
        {"20,000 NOTs", Repete(u"NOT "_s, 20000) + u"A = 7"_s},
        {"20,000 open parentheses never closed", Repete(u"("_s, 20000)},
        {"NOT and parentheses mixed", Repete(u"NOT (B = 3 OR "_s, 20000) + u"A = 7"_s + Repete(u")"_s, 20000)},
        {"101 levels", Repete(u"("_s, 101) + u"A = 7"_s + Repete(u")"_s, 101)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Mensagem(c.filtro), longa) << c.what;
}

TEST(FilterExpression, NestingWithinTheBoundEvaluates)
{
    EXPECT_TRUE(Avalia(Repete(u"("_s, 100) + u"A = 7"_s + Repete(u")"_s, 100)));
    EXPECT_FALSE(Avalia(Repete(u"NOT "_s, 99) + u"A = 7"_s));
    EXPECT_TRUE(Avalia(Repete(u"NOT "_s, 100) + u"A = 7"_s));
    EXPECT_TRUE(Avalia(Repete(u"(B = 1 OR "_s, 99) + u"A = 7"_s + Repete(u")"_s, 99)));
}

TEST(FilterExpression, LongChainsEvaluateAndTheTermBoundHolds)
{
    // 100,000 comparisons in one chain: the deciding one is the last.
    QStringList ou;
    QStringList e;
    for (int i = 0; i < 99999; ++i) {
        ou << u"A = %1"_s.arg(100 + i);
        e << u"B = 3"_s;
    }
    EXPECT_TRUE(Avalia(ou.join(u" OR "_s) + u" OR A = 7"_s));
    EXPECT_FALSE(Avalia(ou.join(u" OR "_s) + u" OR A = 8"_s));
    EXPECT_TRUE(Avalia(e.join(u" AND "_s) + u" AND A = 7"_s));
    EXPECT_FALSE(Avalia(e.join(u" AND "_s) + u" AND A = 8"_s));
    // AND still binds tighter than OR inside a chain, and NOT applies to its own term.
    EXPECT_TRUE(Avalia(u"A = 1 OR A = 7 AND B = 3 OR A = 2"_s));
    EXPECT_FALSE(Avalia(u"A = 1 OR A = 7 AND B = 4 OR A = 2"_s));
    EXPECT_TRUE(Avalia(u"NOT A = 1 AND NOT B = 4"_s));
    // One comparison more than the bound.
    EXPECT_EQ(Mensagem(ou.join(u" OR "_s) + u" OR A = 7 OR A = 9"_s), u"Expressão de filtro muito longa"_s);
}
