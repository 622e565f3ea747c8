// What the load-content printing tests share: a suite database with the store of
// loja_logistica.h and the loads of loja_impcar.h, and the search filters of a few loads.
#pragma once
#include "logistica_teste.h"
#include "loja_impcar.h"

#include "logistics/ljdimpcar.h"
#include <QString>
#include <QStringList>

namespace impcar {

inline DatabaseSuite *NovaLojaCargas(const QString &nome)
{
    DatabaseSuite *suite = logistica::NovaLoja(nome);
    suite->Exec(QString::fromUtf8(kCargasImpressao));
    return suite;
}

// The keys as stored.
inline const QString kCarga1 = QStringLiteral("         1");
inline const QString kCarga2 = QStringLiteral("         2");
inline const QString kCarga7 = QStringLiteral("         7");
inline const QString kCarga8 = QStringLiteral("         8");

// The short codes of the loads the list holds (it has no order of its own), sorted.
inline QStringList Cargas(Query &q)
{
    QStringList out;
    const int atual = q.RecNo();
    for (q.First(); !q.Eof(); q.Next())
        out << q.FieldByName(QStringLiteral("NUMCAR")).AsString().trimmed();
    q.SetRecNo(atual);
    out.sort();
    return out;
}

} // namespace impcar
