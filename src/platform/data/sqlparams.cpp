#include "platform/data/sqlparams.h"

namespace {
bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool identChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }
} // namespace

ParsedSql ParseSqlParams(const QString &sql)
{
    ParsedSql out;
    QString &text = out.positionalSql;
    text.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // quoted text and quoted identifiers
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int start = i++;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            text += QStringView(sql).mid(start, i - start);
            continue;
        }
        // comments
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int start = i;
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            text += QStringView(sql).mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            text += QStringView(sql).mid(i, stop - i);
            i = stop;
            continue;
        }
        // dollar-quoted bodies: $$...$$ or $tag$...$tag$
        if (c == QLatin1Char('$') && (i == 0 || !identChar(sql.at(i - 1)))) {
            int j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            if (j < n && sql.at(j) == QLatin1Char('$') && !(j > i + 1 && sql.at(i + 1).isDigit())) {
                const QString tag = sql.mid(i, j - i + 1);
                const int end = sql.indexOf(tag, j + 1);
                const int stop = end < 0 ? n : end + tag.size();
                text += QStringView(sql).mid(i, stop - i);
                i = stop;
                continue;
            }
        }
        if (c == QLatin1Char(':')) {
            const bool cast = (i + 1 < n && sql.at(i + 1) == QLatin1Char(':'))
                              || (i > 0 && sql.at(i - 1) == QLatin1Char(':'));
            if (!cast && i + 1 < n && identStart(sql.at(i + 1))) {
                int j = i + 1;
                while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                int pos = -1;
                for (int k = 0; k < int(out.names.size()); ++k)
                    if (out.names[k].compare(name, Qt::CaseInsensitive) == 0)
                        pos = k;
                if (pos < 0) {
                    out.names.push_back(name);
                    pos = int(out.names.size()) - 1;
                }
                text += QLatin1Char('$') + QString::number(pos + 1);
                i = j;
                continue;
            }
            if (cast && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
                text += QLatin1String("::");
                i += 2;
                continue;
            }
        }
        text += c;
        ++i;
    }
    return out;
}
