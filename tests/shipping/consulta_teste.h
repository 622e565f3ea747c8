// What the manifest and assembly-control tests read back from the database.
#pragma once
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QString>

// The first column of the statement's first row (empty when there is none or it is null).
inline QString Valor(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.Open();
    return q.IsEmpty() || q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString();
}
