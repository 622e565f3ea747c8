// GoogleTest printers for Qt values, so failures show readable text.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

// Lets GoogleTest show Qt values as text in failures. It finds these overloads by
// argument-dependent lookup, so they belong in the namespace of the Qt types. A list prints as
// {"a", "b"}.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l.at(i).toStdString() << '"';
    *os << '}';
}
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << "QVariant(" << v.typeName() << ", " << v.toString().toStdString() << ')';
}
