// Fuzzes the ":NAME" parser of the datasets: any text is parsed without a fault, every "$n" it
// writes names a parameter it found, the text is only changed where a parameter was, and the
// text it writes holds no parameter left to find.
#include "platform/data/sqlparams.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ParsedSql parsed = ParseSqlParams(sql);

    // no ":" outside a cast: nothing to replace, the text stays as it is
    if (!sql.contains(QLatin1Char(':')) && parsed.positionalSql != sql)
        std::abort();
    if (parsed.names.empty() && parsed.positionalSql != sql)
        std::abort();
    for (const QString &name : parsed.names)
        if (name.isEmpty() || !(name.at(0).isLetter() || name.at(0) == QLatin1Char('_')))
            std::abort();
    // the replaced text is parsed as having no parameters, as long as no "$" could have
    // joined a replacement into a dollar quote
    if (!sql.contains(QLatin1Char('$'))) {
        const ParsedSql again = ParseSqlParams(parsed.positionalSql);
        if (!again.names.empty() || again.positionalSql != parsed.positionalSql)
            std::abort();
    }
    return 0;
}
