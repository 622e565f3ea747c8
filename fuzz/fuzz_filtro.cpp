// Feeds arbitrary text to the dataset filter's expression and evaluates it against one row:
// any crash, any exception but EDatabaseError, or NOT (e) that does not negate e is a failure.
#include "platform/data/filterexpr.h"
#include "platform/exception.h"

#include <QDateTime>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

std::optional<QVariant> row(const QString &name, FieldType *type)
{
    const QString n = name.toUpper();
    if (n == QLatin1String("A")) { *type = FieldType::Integer; return QVariant(7); }
    if (n == QLatin1String("F")) { *type = FieldType::Float; return QVariant(2.5); }
    if (n == QLatin1String("T")) { *type = FieldType::String; return QVariant(QStringLiteral("Caneta azul")); }
    if (n == QLatin1String("D")) { *type = FieldType::Date; return QVariant(QDate(2024, 2, 29)); }
    if (n == QLatin1String("H")) { *type = FieldType::DateTime; return QVariant(QDateTime(QDate(2024, 2, 29), QTime(10, 30))); }
    if (n == QLatin1String("B")) { *type = FieldType::Boolean; return QVariant(true); }
    if (n == QLatin1String("N")) { *type = FieldType::String; return QVariant(QMetaType(QMetaType::QString)); }
    return std::nullopt;
}

// The value of the expression on the row, or -1 when it is refused or cannot be evaluated.
int evaluate(const QString &text, bool caseInsensitive)
{
    try {
        const FilterExpression e(text);
        return e.Evaluate(row, caseInsensitive) ? 1 : 0;
    } catch (const EDatabaseError &) {
        return -1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const bool ci : {false, true}) {
        const int v = evaluate(text, ci);
        if (v < 0)
            continue;
        const int negated = evaluate(QStringLiteral("NOT (") + text + QLatin1Char(')'), ci);
        if (negated >= 0 && negated == v) {
            std::fprintf(stderr, "fuzz_filtro: NOT (e) gives e\n");
            std::abort();
        }
    }
    return 0;
}
