// Work queries on a given connection (a private connection or the session's own).
#pragma once
#include <QObject>

class QObject;
class Connection;
class Query;

class TFuncoesUniDAC {
public:
    // A new query on the connection, owned by the owner (or by the caller when the owner is
    // null), with cached updates off and its fields neither read-only nor required.
    static Query *CriaQuery(QObject *owner, Connection *connection);
};
