// The session connection "Db" (the newer code's way to the database the shared database
// "Geral" also reaches) and its scratch query; the login opens it through ConectaBanco. The
// database aliases of the station (name -> host, port, database) are kept here too.
#pragma once
#include "platform/data/connection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class Query;

// A database alias of the station: where the alias's database lives.
struct AliasBanco {
    QString host;
    int port = 5432;
    QString banco;
};

// The aliases live in the program's configuration (ConfiguracaoPrograma), group "Aliases",
// one value per alias name in upper case: "host,porta,banco".
inline const QString kGrupoAliases = QStringLiteral("Aliases");
bool LocalizaAlias(const QString &nome, AliasBanco &alias);
void GravaAlias(const QString &nome, const AliasBanco &alias);
QStringList AliasesCadastrados();

// Where a server text of the login leads: an alias name (its host, port and database), else
// "host:port", else a host on port 5432. The database is the given one, or the alias's when
// none is given.
ConnectionParams ResolveServidor(const QString &servidor, const QString &banco);

class TdmGeral : public QObject {
    Q_OBJECT
public:
    explicit TdmGeral(QObject *parent = nullptr);
    ~TdmGeral() override;

    // The session connection "Db" (SessionConnection()): created here unless one exists.
    Connection &Db();
    Query &qrGeral();
    // Opens Db: kind 0 Oracle (refused with the installation's message: no Oracle client),
    // 1 PostgreSQL; other kinds raise "Parâmetro pTipoBanco inválido." before any attempt and
    // leave Db disconnected. Connection errors reach the caller.
    void ConectaBanco(quint8 pTipoBanco, const QString &servidor, const QString &banco,
                      const QString &usuario, const QString &senha);

private:
    std::unique_ptr<Connection> dbProprio_;
    Connection *db_ = nullptr;
    Query *qrGeral_ = nullptr;
};
extern TdmGeral *dmGeral;
