// The dataset filter's expression on hostile input: nesting and chain bounds, long chains.
#include "platform/data/filterexpr.h"
#include "platform/exception.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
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

// The expressions the load distribution applies to its rows: conditions between blanks joined
// by AND, quoted numbers with a decimal comma, dates, a trailing "*" for "begins with", an
// unquoted code, a doubled quote, fixed-width keys compared as the server compares them.
TEST(FilterExpression, TheLoadDistributionsExpressions)
{
    struct Campo {
        FieldType tipo;
        QVariant valor;
    };
    const QHash<QString, Campo> linha = {
        {u"FLGEST"_s, {FieldType::FixedChar, u"P"_s}},
        {u"VLRNOT"_s, {FieldType::BCD, u"1250.50"_s}},
        {u"TOTPES"_s, {FieldType::Float, 40.25}},
        {u"DATDOC"_s, {FieldType::DateTime, QDateTime(QDate(2024, 5, 2), QTime(10, 30))}},
        {u"DATOPE"_s, {FieldType::DateTime, QVariant()}},
        {u"NOMCID"_s, {FieldType::String, u"SANTA BARBARA D'OESTE"_s}},
        {u"CODREG"_s, {FieldType::Integer, 2}},
        {u"CODSER"_s, {FieldType::FixedChar, u"1 "_s}},
        {u"NUMNOT"_s, {FieldType::FixedChar, u"   123"_s}},
        {u"FILIVE"_s, {FieldType::FixedChar, QVariant()}},
        {u"VISIVEL"_s, {FieldType::FixedChar, u"T"_s}},
    };
    const auto avalia = [&](const QString &filtro) {
        return FilterExpression(filtro).Evaluate([&](const QString &nome, FieldType *tipo) -> std::optional<QVariant> {
            const auto it = linha.constFind(nome.toUpper());
            if (it == linha.cend())
                return std::nullopt;
            *tipo = it->tipo;
            return it->valor;
        });
    };
    struct Caso {
        const char *filtro;
        bool passa;
    };
    const Caso casos[] = {
        {" FILIVE IS NULL ", true},
        {"   FLGEST = 'P'   AND  FLGEST <> 'A'  ", true},
        {" VLRNOT >= '1250,50' AND VLRNOT <= '1300,00' ", true},
        {" VLRNOT >= '1250,51' ", false},
        {" TOTPES >= '40,25' AND TOTPES <= '40,25' AND VISIVEL = 'T' ", true},
        {" DATDOC > '01/05/2024' AND DATDOC < '03/05/2024' ", true},
        {" DATDOC > '02/05/2024' ", true},
        {" DATDOC < '02/05/2024' ", false},
        {" (DATOPE > '01/05/2024' OR DATOPE IS NULL) ", true},
        {" NOMCID = 'SANTA*' ", true},
        {" NOMCID = 'santa*' ", false},
        {" NOMCID = 'SANTA BARBARA D''OESTE*' ", true},
        {" NOMCID = 'SAO*' ", false},
        {" CODREG = 2 ", true},
        {" CODREG = 3 ", false},
        {" CODSER = '1' AND NUMNOT = '   123' ", true},
        {" CODSER = '1 ' ", true},
        {" NUMNOT = '123' ", false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(avalia(QString::fromUtf8(c.filtro)), c.passa) << c.filtro;
}
