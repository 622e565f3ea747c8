/*
 * Builds queries tied to the UniDAC access layer, on whatever connection the caller passes in.
 */
#include "foundation/ljufuncoesunidac.h"
#include "platform/data/query.h"
#include <QObject>

Query *TFuncoesUniDAC::CriaQuery(QObject *owner, Connection *connection)
{
    auto *q = new Query(connection, owner, AccessLayer::UniDAC);
    q->SetCachedUpdates(false);
    return q;
}
