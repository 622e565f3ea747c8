/*
 * Rewrites SQL text with :name parameters into text with $1, $2 markers, and lists the names in
 * marker order. One scan from left to right copies quoted texts, comments and dollar-quoted bodies
 * unchanged, so a colon inside them never becomes a parameter. The helpers find where such a
 * stretch ends; one left unclosed runs to the end of the text.
 */
#include "platform/data/sqlparams.h"
#include <QString>

using namespace Qt::StringLiterals;

namespace {
bool identStart(QChar c) { return c.isLetter() || c == u'_'; }
bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// End (one past) of a quoted text or quoted identifier opened at `start`: the quote is doubled
// to stand for itself; with `backslash` (an E'' string) a backslash escapes the next character.
int quotedEnd(const QString &sql, int start, bool backslash)
{
    const int n = sql.size();
    const QChar quote = sql.at(start);
    int i = start + 1;
    while (i < n) {
        const QChar c = sql.at(i);
        // A backslash as the last character moves i past n; the loop then ends and n is returned,
        // so the result stays within the text.
        if (backslash && c == u'\\') {
            i += 2;
            continue;
        }
        if (c == quote) {
            if (i + 1 < n && sql.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

// End (one past) of a block comment opened at `start`; block comments nest.
int blockCommentEnd(const QString &sql, int start)
{
    const int n = sql.size();
    int depth = 0;
    int i = start;
    while (i < n) {
        if (sql.at(i) == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            ++depth;
            i += 2;
        } else if (sql.at(i) == u'*' && i + 1 < n && sql.at(i + 1) == u'/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return n;
}
} // namespace

ParsedSql ParseSqlParams(const QString &sql)
{
    ParsedSql out;
    QString &text = out.positionalSql;
    text.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    // Copies from i up to stop and moves i there, so the skipped stretch is not scanned again.
    auto copyTo = [&](int stop) {
        text += QStringView(sql).mid(i, stop - i);
        i = stop;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        // Inside a word, an E before a quote or a $ opens nothing: the $ signs of a$b$c belong to
        // the identifier.
        const bool afterIdent = i > 0 && identChar(sql.at(i - 1));
        // escape strings: E'...' (a backslash escapes the next character)
        if ((c == u'E' || c == u'e') && !afterIdent && i + 1 < n && sql.at(i + 1) == u'\'') {
            const int start = i;
            const int stop = quotedEnd(sql, i + 1, true);
            i = start;
            copyTo(stop);
            continue;
        }
        // quoted text and quoted identifiers
        if (c == u'\'' || c == u'"') {
            copyTo(quotedEnd(sql, i, false));
            continue;
        }
        // comments
        if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            int stop = i;
            while (stop < n && sql.at(stop) != u'\n')
                ++stop;
            copyTo(stop);
            continue;
        }
        if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            copyTo(blockCommentEnd(sql, i));
            continue;
        }
        // dollar-quoted bodies: $$...$$ or $tag$...$tag$
        if (c == u'$' && !afterIdent) {
            int j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            // A tag may be empty but not start with a digit, so $1$ is not taken as an opening
            // tag.
            if (j < n && sql.at(j) == u'$' && !(j > i + 1 && sql.at(i + 1).isDigit())) {
                const QString tag = sql.mid(i, j - i + 1);
                const int end = sql.indexOf(tag, j + 1);
                copyTo(end < 0 ? n : end + int(tag.size()));
                continue;
            }
        }
        if (c == u':') {
            // A colon with another on either side belongs to a cast, as in x::int, and starts no
            // parameter.
            const bool cast = (i + 1 < n && sql.at(i + 1) == u':') || (i > 0 && sql.at(i - 1) == u':');
            if (!cast && i + 1 < n && identStart(sql.at(i + 1))) {
                int j = i + 1;
                while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                int pos = -1;
                // A repeated name, in whatever case, reuses its number: ":A + :b + :a" becomes "$1
                // + $2 + $1" with the names A and b, the first spelling being kept.
                for (int k = 0; k < int(out.names.size()); ++k)
                    if (out.names[k].compare(name, Qt::CaseInsensitive) == 0)
                        pos = k;
                if (pos < 0) {
                    out.names.push_back(name);
                    pos = int(out.names.size()) - 1;
                }
                text += u'$' + QString::number(pos + 1);
                i = j;
                continue;
            }
            if (cast && i + 1 < n && sql.at(i + 1) == u':') {
                text += "::"_L1;
                i += 2;
                continue;
            }
        }
        // Everything else is copied as it stands, including a colon with no name after it, as in
        // ":=".
        text += c;
        ++i;
    }
    return out;
}
