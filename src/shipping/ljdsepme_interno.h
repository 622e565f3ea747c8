// What the picking data module's source files share: creating its queries and running its
// statements with named values (bound, never pasted into the text).
#pragma once
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shipping/ljdsepme.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

namespace separacao_interno {

using namespace Qt::StringLiterals;

inline Query *NovaQuery(QObject *dono, const QString &nome, const QString &sql)
{
    auto *q = new Query(nullptr, dono);
    q->setObjectName(nome);
    q->SQL().SetText(sql);
    return q;
}

using ValoresChave = QList<QPair<QString, QString>>;

// Opens the query again with the named values.
inline void Reabre(Query *q, const ValoresChave &valores)
{
    q->Close();
    for (const auto &[nome, valor] : valores)
        q->ParamByName(nome).SetValue(valor);
    q->Open();
}

// Runs a statement with the named values and returns the rows it touched. Every value must
// be a parameter of the statement, unless soOsNomeados: then those it does not name are left out.
inline int Executa(Connection &c, const QString &sql, const ValoresChave &valores, bool soOsNomeados = false)
{
    Query q(&c);
    q.SQL().SetText(sql);
    for (const auto &[nome, valor] : valores) {
        if (!soOsNomeados)
            q.ParamByName(nome).SetValue(valor);
        else if (Param *p = q.FindParam(nome))
            p->SetValue(valor);
    }
    q.ExecSQL();
    return q.RowsAffected();
}

// The first column of the first row of a query that counts.
inline int ContaQuery(Query *q, const ValoresChave &valores)
{
    Reabre(q, valores);
    const int n = q->Fields(0).AsInteger();
    q->Close();
    return n;
}

inline int Conta(Connection &c, const QString &sql, const ValoresChave &valores)
{
    Query q(&c);
    q.SQL().SetText(sql);
    return ContaQuery(&q, valores);
}

inline bool TemLinha(Query *q, const ValoresChave &valores)
{
    Reabre(q, valores);
    const bool tem = !q->IsEmpty();
    q->Close();
    return tem;
}

inline ValoresChave Valores(const ChavePedido &c)
{
    return {{u"CODFIL"_s, c.codfil}, {u"TIPPED"_s, c.tipped}, {u"NUMPED"_s, c.numped}};
}

}  // namespace separacao_interno
