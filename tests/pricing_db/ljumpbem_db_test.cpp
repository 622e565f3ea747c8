// The IT-goods classifier against the real server: its own connection, the caps of TD_MPB when
// TT_FUN registers them, a failed read, and a server that does not answer.
#include "foundation/ljulojaraexception.h"
#include "platform/data/connection.h"
#include "pricing/ljumpbem.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTime>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString servidor() { return QStringLiteral("127.0.0.1:%1").arg(testdb::cluster().port); }

class MPBemServidor : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_ = new DatabaseSuite(QStringLiteral("mpbem")); }
    static void TearDownTestSuite()
    {
        delete suite_;
        suite_ = nullptr;
    }
    std::unique_ptr<TMPBem> cria()
    {
        return std::make_unique<TMPBem>(servidor(), suite_->Name(), QStringLiteral("PG"), testdb::kOwner,
                                        testdb::kOwnerPassword);
    }
    // Whether a router of 140 sold in 2014 with PPB is zero-rated under the classifier's caps.
    static bool roteadorIsento(TMPBem &mpbem)
    {
        mpbem.AdicionaItem(85176241, 1, 140, QStringLiteral("1"), QDateTime(QDate(2014, 5, 5), QTime(10, 0)),
                           QStringLiteral("R"), true);
        mpbem.Processa();
        const auto itens = mpbem.ItensFiscais();
        mpbem.Limpa();
        return itens->Count() == 1 && itens->Items(0)->Isentos == 1;
    }
    static DatabaseSuite *suite_;
};
DatabaseSuite *MPBemServidor::suite_ = nullptr;

} // namespace

TEST_F(MPBemServidor, CapsFromTDMPBOnlyWhenTheFeatureIsRegistered)
{
    suite_->Exec(QStringLiteral("DELETE FROM td_mpb; DELETE FROM tt_fun WHERE nomfun = 'TD_MPB';"
                                "INSERT INTO td_mpb (codtab, desmpb, vlrmax, mpbati) VALUES"
                                " (1, 'INCISO VIII', 120, 'T'), (2, 'Inciso I', 2600, 'F'), (3, 'Inciso VI', NULL, 'T')"));
    {
        // TD_MPB has rows but TT_FUN does not name it: the default caps
        auto mpbem = cria();
        ASSERT_NE(mpbem->Conexao(), nullptr);
        EXPECT_TRUE(mpbem->Conexao()->Connected());
        EXPECT_TRUE(mpbem->UsaPadrao);
        EXPECT_EQ(mpbem->Incisos.Count(), 0);
        EXPECT_EQ(mpbem->Teto(QStringLiteral("Inciso VIII")), 150);
        EXPECT_TRUE(roteadorIsento(*mpbem));
    }
    suite_->Exec(QStringLiteral("INSERT INTO tt_fun (nomfun) VALUES ('TD_MPB')"));
    auto mpbem = cria();
    EXPECT_FALSE(mpbem->UsaPadrao);
    ASSERT_EQ(mpbem->Incisos.Count(), 3);
    EXPECT_EQ(mpbem->Incisos[1]->CODTAB, 2);
    EXPECT_EQ(mpbem->Incisos[1]->DESMPB, QStringLiteral("Inciso I"));
    EXPECT_FALSE(mpbem->Incisos[1]->MPBATI);
    EXPECT_TRUE(mpbem->Incisos[0]->MPBATI);
    const std::pair<const char *, double> tetos[] = {
        {"Inciso VIII", 120},   // the row, found without regard to case
        {"Inciso I", 2600},     // the row, although MPBATI is "F"
        {"Inciso VI", 2500},    // a row with an empty cap: the default
        {"Inciso IV", 2100},    // no row: the default
    };
    for (const auto &[nome, teto] : tetos)
        EXPECT_EQ(mpbem->Teto(QString::fromLatin1(nome)), teto) << nome;
    EXPECT_FALSE(roteadorIsento(*mpbem));   // 140 is above the cap 120 of the server

    // TD_MPB registered and empty: every default cap
    suite_->Exec(QStringLiteral("DELETE FROM td_mpb"));
    auto vazio = cria();
    EXPECT_FALSE(vazio->UsaPadrao);
    EXPECT_EQ(vazio->Teto(QStringLiteral("Inciso VIII")), 150);
    EXPECT_TRUE(roteadorIsento(*vazio));
    suite_->Exec(QStringLiteral("DELETE FROM tt_fun WHERE nomfun = 'TD_MPB'"));
}

TEST_F(MPBemServidor, AFailedReadOfTheCapsGivesItsText)
{
    suite_->Exec(QStringLiteral("INSERT INTO tt_fun (nomfun) VALUES ('TD_MPB');"
                                "ALTER TABLE td_mpb RENAME TO td_mpb_fora"));
    try {
        cria();
        ADD_FAILURE() << "created";
    } catch (const TLojaraException &e) {
        EXPECT_EQ(e.Message(), kErroLeituraTetosMPBem);
    }
    suite_->Exec(QStringLiteral("ALTER TABLE td_mpb_fora RENAME TO td_mpb;"
                                "DELETE FROM tt_fun WHERE nomfun = 'TD_MPB'"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MPBemServidor, ConnectionFailuresKeepTheirMessagesAndNeverTheirPassword)
{
    const QString senha = QStringLiteral("senha-secreta-1234");
    try {
        TMPBem(servidor(), suite_->Name(), QStringLiteral("PG"), testdb::kOwner, senha);
        ADD_FAILURE() << "connected with a wrong password";
    } catch (const TLojaraException &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro de conexão com o banco de dados!"))) << e.what();
        EXPECT_FALSE(e.Message().contains(senha));
    }
    try {
        TMPBem(servidor(), suite_->Name(), QStringLiteral("MSSQL"), testdb::kOwner, testdb::kOwnerPassword);
        ADD_FAILURE() << "unknown server type";
    } catch (const TLojaraException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parâmetro pServerType=MSSQL inválido!"));
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A server that takes the connection and never answers: the classifier gives up at its time
// limit with the connection helper's message, and the wait cursor is gone.
TEST_F(MPBemServidor, AServerThatDoesNotAnswerEndsAtTheTimeLimit)
{
    QTcpServer mudo;
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));   // the system accepts; nobody replies
    const QString endereco = QStringLiteral("127.0.0.1:%1").arg(mudo.serverPort());
    try {
        TMPBem(endereco, suite_->Name(), QStringLiteral("PG"), testdb::kOwner, testdb::kOwnerPassword, 2);
        ADD_FAILURE() << "connected to a silent server";
    } catch (const TLojaraException &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Não foi possível conectar-se ao servidor!"))) << e.what();
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
