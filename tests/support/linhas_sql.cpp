/*
 * Runs a statement and flattens its rows to strings, giving an empty list when there are none.
 */
#include "support/linhas_sql.h"

#include "platform/data/field.h"
#include "platform/data/query.h"
#include <QString>
#include <QStringList>

QStringList LinhasSql(Connection &conexao, const QString &sql)
{
    Query q(&conexao);
    q.SQL().SetText(sql);
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList v;
        for (int i = 0; i < q.FieldCount(); ++i)
            v << q.Fields(i).AsString();
        // The separator is not escaped within values.
        linhas << v.join(u'|');
    }
    return linhas;
}
