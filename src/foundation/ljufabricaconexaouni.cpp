/*
 * Turns server, database, login and server type into connection parameters and returns a named
 * Connection holding them, which the caller still has to open.
 */
#include "foundation/ljufabricaconexaouni.h"
#include "foundation/ljulojaraexception.h"
#include "platform/data/connection.h"

#include <atomic>
#include <QString>

Connection *TFabricaConexaoUni::CriaConexao(const QString &server, const QString &database, const QString &pServerType,
                                            const QString &user, const QString &password)
{
    ConnectionParams p;
    p.database = database;
    p.user = user;
    p.password = password;
    if (pServerType == QLatin1String("ORA")) {
        p.provider = QStringLiteral("Oracle");
        p.host = server + QStringLiteral(":1521:") + database;
        p.port = 1521;
    } else if (pServerType == QLatin1String("PG")) {
        p.provider = QStringLiteral("PostgreSQL");
        p.host = server;
        p.port = 5432;
        const int colon = server.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        // "host:5433" gives host "host" and port 5433; "host" or "host:abc" keeps the whole text
        // as host and port 5432.
        const int port = colon > 0 ? server.mid(colon + 1).toInt(&ok) : 0;
        if (ok && port > 0) {
            p.host = server.left(colon);
            p.port = port;
        }
    } else {
        throw TLojaraException(QStringLiteral("Parâmetro pServerType=") + pServerType + QStringLiteral(" inválido!"));
    }
    // The atomic counter gives each connection its own name, "Uni-1", "Uni-2", even across
    // threads. An invalid type has thrown before anything is allocated.
    static std::atomic<int> counter{0};
    auto *c = new Connection(QStringLiteral("Uni-%1").arg(++counter));
    c->SetParams(p);
    return c;
}
