// Private connections for objects that need a database session of their own.
#pragma once
#include <QString>

class Connection;

class TFabricaConexaoUni {
public:
    // A new connection, not connected, owned by the caller. pServerType is "ORA" or "PG"
    // (exactly); the server may carry a port ("host:5433"), else 5432.
    static Connection *CriaConexao(const QString &server, const QString &database, const QString &pServerType,
                                   const QString &user, const QString &password);
};
