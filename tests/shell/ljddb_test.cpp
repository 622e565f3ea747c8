// The session connection: ConectaBanco by database kind, the server text of the login (alias,
// "host:port" or a host on the default port) and the scratch query.
#include "shell/ljddb.h"

#include "ambiente_shell.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

TEST(ServidorDoLogin, AliasHostEPortaOuPortaPadrao)
{
    AmbienteShell ambiente;
    GravaAlias(u"lojara_postgresql"_s, {u"banco.loja"_s, 6543, u"lojara"_s});
    struct Caso {
        QString servidor, banco;
        QString host;
        int porta;
        QString bancoEsperado;
    };
    const Caso casos[] = {
        // an alias, in any letter case: its host, port and database
        {u"LOJARA_POSTGRESQL"_s, QString(), u"banco.loja"_s, 6543, u"lojara"_s},
        {u"Lojara_PostgreSQL"_s, QString(), u"banco.loja"_s, 6543, u"lojara"_s},
        // a database given with the alias wins over the alias's
        {u"LOJARA_POSTGRESQL"_s, u"outra"_s, u"banco.loja"_s, 6543, u"outra"_s},
        // "host:port"
        {u"10.0.0.5:54320"_s, u"lojara"_s, u"10.0.0.5"_s, 54320, u"lojara"_s},
        // a plain host: 5432 only then
        {u"servidor"_s, u"lojara"_s, u"servidor"_s, 5432, u"lojara"_s},
        {u"servidor:porta"_s, u"lojara"_s, u"servidor:porta"_s, 5432, u"lojara"_s},
    };
    for (const Caso &c : casos) {
        const ConnectionParams p = ResolveServidor(c.servidor, c.banco);
        EXPECT_EQ(p.host, c.host) << qPrintable(c.servidor);
        EXPECT_EQ(p.port, c.porta) << qPrintable(c.servidor);
        EXPECT_EQ(p.database, c.bancoEsperado) << qPrintable(c.servidor);
    }
    EXPECT_EQ(AliasesCadastrados(), QStringList{u"LOJARA_POSTGRESQL"_s});
}

class ConexaoSessaoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = new DatabaseSuite(u"conexao_sessao"_s); }
    static void TearDownTestSuite() { delete suite; suite = nullptr; }
    void TearDown() override { suite->Db().Open(testdb::params(suite->Name())); }
    static DatabaseSuite *suite;
    AmbienteShell ambiente;
};
DatabaseSuite *ConexaoSessaoTest::suite = nullptr;

namespace {
QString bancoAtual(TdmGeral &dm)
{
    Query &q = dm.qrGeral();
    q.Close();
    q.SQL().SetText(u"SELECT current_database() AS banco, current_user AS usuario"_s);
    q.Open();
    const QString banco = q.FieldByName(u"banco"_s).AsString();
    q.Close();
    return banco;
}
} // namespace

TEST_F(ConexaoSessaoTest, ConectaPeloServidorDoLogin)
{
    TdmGeral dm;
    ASSERT_EQ(dmGeral, &dm);
    ASSERT_EQ(&dm.Db(), &suite->Db());
    const int porta = testdb::cluster().port;

    // "host:port" and the database
    dm.ConectaBanco(1, u"127.0.0.1:%1"_s.arg(porta), suite->Name(), testdb::kOwner, testdb::kOwnerPassword);
    EXPECT_TRUE(dm.Db().Connected());
    EXPECT_EQ(dm.Db().Params().port, porta);
    EXPECT_EQ(bancoAtual(dm), suite->Name());

    // an alias of the station
    GravaAlias(u"LOJA_TESTE"_s, {u"127.0.0.1"_s, porta, suite->Name()});
    dm.ConectaBanco(1, u"loja_teste"_s, QString(), testdb::kOwner, testdb::kOwnerPassword);
    EXPECT_TRUE(dm.Db().Connected());
    EXPECT_EQ(bancoAtual(dm), suite->Name());
    EXPECT_EQ(dm.Db().Params().user, testdb::kOwner);
}

TEST_F(ConexaoSessaoTest, TiposDeBancoRecusados)
{
    TdmGeral dm;
    struct Caso {
        quint8 tipo;
        QString mensagem;
        QString host;   // where the refused attempt was aimed (empty: no attempt)
    };
    const Caso casos[] = {
        // any kind but 0 and 1: refused before any attempt
        {2, u"Parâmetro pTipoBanco inválido."_s, QString()},
        {255, u"Parâmetro pTipoBanco inválido."_s, QString()},
        // Oracle: host, port 1521 and SID; this installation has no Oracle client
        {0, u"Cliente do banco de dados Oracle não disponível nesta instalação"_s, u"SRVORA:1521:LOJA"_s},
    };
    for (const Caso &c : casos) {
        ASSERT_TRUE(dm.Db().Connected());
        const QString hostAntes = dm.Db().Params().host;
        try {
            dm.ConectaBanco(c.tipo, u"SRVORA"_s, u"LOJA"_s, u"MARIA"_s, u"x"_s);
            ADD_FAILURE() << "kind " << int(c.tipo) << " connected";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.mensagem) << int(c.tipo);
        }
        EXPECT_FALSE(dm.Db().Connected()) << int(c.tipo);
        EXPECT_EQ(dm.Db().Params().host, c.host.isEmpty() ? hostAntes : c.host) << int(c.tipo);
        suite->Db().Open(testdb::params(suite->Name()));
    }
}

TEST_F(ConexaoSessaoTest, ErroDeConexaoChegaAoChamador)
{
    TdmGeral dm;
    try {
        dm.ConectaBanco(1, u"127.0.0.1:%1"_s.arg(testdb::cluster().port), suite->Name(), testdb::kOwner, u"errada"_s);
        ADD_FAILURE() << "connected with a wrong password";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(u"password authentication failed"_s)) << qPrintable(e.Message());
    }
    EXPECT_FALSE(dm.Db().Connected());
}
