// Private connections: the factory's checks and the helper's messages against the real server.
#include "foundation/ljulojaraexception.h"
#include "foundation/ljufabricaconexaouni.h"
#include "foundation/ljuhelperconexaouni.h"
#include "platform/data/connection.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <memory>
#include <QString>

namespace {
QString server() { return QStringLiteral("127.0.0.1:%1").arg(testdb::cluster().port); }

// An empty result means the connection opened; otherwise only the message's first line comes back,
// cut at the first CRLF. The unique_ptr owns the connection, so it is deleted on both ways out.
QString openError(const QString &srv, const QString &db, const QString &user, const QString &password)
{
    std::unique_ptr<Connection> c(TFabricaConexaoUni::CriaConexao(srv, db, QStringLiteral("PG"), user, password));
    Connection *raw = c.get();
    try {
        THelperConexaoUni::AbreConexao(raw);
    } catch (const TLojaraException &e) {
        // Every failure must carry the error's type and text after the first CRLF, whatever the
        // first line says.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\r\nTipo: EDatabaseError\r\nMensagem: "))) << e.what();
        return e.Message().section(QStringLiteral("\r\n"), 0, 0);
    }
    return QString();
}
} // namespace

TEST(ConexaoUni, ServerTypeIsCheckedExactly)
{
    // Lower case, another known server name and an empty text are all refused: the code must match
    // exactly, so "pg" is not "PG".
    for (const char *tipo : {"pg", "ora", "MSSQL", ""}) {
        try {
            // Should the factory return an object after all, the delete frees it before the
            // failure is recorded.
            delete TFabricaConexaoUni::CriaConexao(server(), QStringLiteral("x"), QString::fromUtf8(tipo),
                                                   QStringLiteral("u"), QStringLiteral("p"));
            ADD_FAILURE() << tipo;
        } catch (const TLojaraException &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Parâmetro pServerType=%1 inválido!").arg(QString::fromUtf8(tipo)));
        }
    }
}

TEST(ConexaoUni, MessagesForTheWaysAConnectionFails)
{
    const QString db = testdb::createDatabase(QStringLiteral("conexao"));
    EXPECT_EQ(openError(server(), db, testdb::kOwner, testdb::kOwnerPassword), QString());   // connects
    // The server is reached but nothing is expected to listen on port 1, and the name below cannot
    // resolve because ".invalid" is a reserved domain. Both ways lead to the same message.
    EXPECT_EQ(openError(QStringLiteral("127.0.0.1:1"), db, testdb::kOwner, testdb::kOwnerPassword),
              QStringLiteral("Não foi possível conectar-se ao servidor!"));
    EXPECT_EQ(openError(QStringLiteral("host-inexistente.invalid"), db, testdb::kOwner, testdb::kOwnerPassword),
              QStringLiteral("Não foi possível conectar-se ao servidor!"));
    EXPECT_EQ(openError(server(), QStringLiteral("banco_que_nao_existe"), testdb::kOwner, testdb::kOwnerPassword),
              QStringLiteral("Base de dados banco_que_nao_existe não existe!"));
    // The server's own reason must stand in the first line, since openError cuts off the rest.
    const QString wrong = openError(server(), db, testdb::kOwner, QStringLiteral("senha errada"));
    EXPECT_TRUE(wrong.startsWith(QStringLiteral("Erro de conexão com o banco de dados!"))) << wrong.toStdString();
    EXPECT_TRUE(wrong.contains(QStringLiteral("password authentication failed"))) << wrong.toStdString();
    // Each openError call has already deleted its connection; a plain DROP DATABASE is refused
    // while sessions remain.
    testdb::dropDatabase(db);
}

TEST(ConexaoUni, OracleIsRefusedAndClosingIsSafe)
{
    // The factory accepts "ORA" and only opening refuses it. The host is put together from server,
    // port and database: "srv" and "ORCL" give "srv:1521:ORCL".
    std::unique_ptr<Connection> c(TFabricaConexaoUni::CriaConexao(QStringLiteral("srv"), QStringLiteral("ORCL"),
                                                                  QStringLiteral("ORA"), QStringLiteral("u"), QStringLiteral("p")));
    EXPECT_EQ(c->Params().host, QStringLiteral("srv:1521:ORCL"));
    Connection *raw = c.get();
    try {
        THelperConexaoUni::AbreConexao(raw);
        ADD_FAILURE();
    } catch (const TLojaraException &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro de conexão com o banco de dados!")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Oracle")));
    }
    // A null pointer must be accepted as well as a connection that never opened.
    THelperConexaoUni::FechaConexao(nullptr);
    THelperConexaoUni::FechaConexao(raw);   // not connected: nothing
    EXPECT_FALSE(raw->Connected());
}
