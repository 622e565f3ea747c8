// Named parameters (":NAME") in SQL text.
#pragma once
#include <QString>
#include <vector>

struct ParsedSql {
    QString positionalSql;          // the text with each ":NAME" replaced by "$n"
    std::vector<QString> names;     // distinct names in order of first use; names[n-1] is $n
};

// Finds the parameters of a statement: a colon followed by a letter or underscore, outside
// quoted text ('' doubled; E'' strings with backslash escapes), quoted identifiers, comments
// (block comments nest) and dollar-quoted bodies, and not part of a "::" cast or ":="
// assignment, read as PostgreSQL reads them with standard_conforming_strings on (which every
// connection sets). The same name used twice is one parameter. Everything else is kept as
// written.
ParsedSql ParseSqlParams(const QString &sql);
