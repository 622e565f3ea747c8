// The session connection's way in: from the branch's row, from the shared database's own
// address, from the dialog; the proof that both connections reach one database; what is
// written back to TD_FIL and when.
#include "login_fixture.h"

#include "foundation/ljufnger_acesso.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_texto.h"
#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "platform/exception.h"
#include "shell/ljfsembde.h"

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
// The form's own refusal text, compared in full: alone as the error Conecta hands back, and after
// a prefix line in the message the dialog's OK shows. A change of wording in the form has to be
// made here too.
const QString kOutraBase = u"Conexão informada aponta para outra base de dados."_s;

// Registers the access of the shared database's session, as the login does before.
void RegistraAcessoGeral()
{
    Connection &geral = SharedDatabase();
    geral.StartTransaction();
    RegistraAcesso(NomeUsuarioWindows(), NomeComputador(), ObtemVersaoSistema(), NomeSistema, nullptr, 5, false,
                   u"T"_s, nullptr);
    // The row must be committed before a connection is tried: the session connection is a separate
    // one and cannot see uncommitted rows of the shared one.
    geral.Commit();
}

// The dialog's answers: how often it was shown, and what the user does in it.
struct Dialogo {
    int vezes = 0;
    // Plays the user and gives the modal result. Left empty, the dialog counts as cancelled, so a
    // test that expects no dialog just checks that vezes is 0.
    std::function<int(TfrmConexaoSemBde &)> usuario;
    Dialogo()
    {
        // The runner keeps a pointer to this object, so it must be removed when the object goes;
        // the destructor does that by setting an empty one.
        SetModalRunner([this](QDialog &d) {
            ++vezes;
            // The cast is unchecked and holds as long as the dialog run through here is a
            // TfrmConexaoSemBde.
            return usuario ? usuario(static_cast<TfrmConexaoSemBde &>(d)) : int(QDialog::Rejected);
        });
    }
    ~Dialogo() { SetModalRunner({}); }
};
} // namespace

// The databases are created once and shared by the tests, so data changed in one test is still
// there in the next. SetUp renews the connections, the shared session's access row and the address
// columns of td_fil; a test that changes tt_idf or tt_fun has to put the value back itself.
class ConexaoSemBde : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        mundo = new login_fixture::Mundo(u"sembde"_s);
        outra = testdb::createDatabase(u"sembde_outra"_s);
    }
    static void TearDownTestSuite()
    {
        testdb::dropDatabase(outra);
        delete mundo;
        mundo = nullptr;
    }
    void SetUp() override
    {
        DefineTipoBanco(1);
        // Some tests leave the shared connection open over the socket, so it is set up anew here.
        // This comes before RegistraAcessoGeral, which writes through that connection.
        mundo->ReconectaGeralComoDono();
        // Drops a session left by the previous test, so that Connected() and acessosDb() speak of
        // the current one.
        SessionConnection().Close();
        RegistraAcessoGeral();
        mundo->Exec(u"UPDATE td_fil SET servid = '127.0.0.1:%1', datbas = '%2'"_s.arg(testdb::cluster().port)
                        .arg(mundo->Banco()));
    }
    QString local() const { return u"127.0.0.1:%1"_s.arg(testdb::cluster().port); }
    // Joins both columns so one comparison covers them; NULL shows as '-', so a row without
    // connection data reads "-|-".
    QString linhaFilial(const QString &codfil)
    {
        return mundo->Valor(u"SELECT coalesce(servid, '-') || '|' || coalesce(datbas, '-') FROM td_fil"
                            " WHERE codfil = '%1'"_s.arg(codfil))
            .toString();
    }
    // Counts open access rows (termin 'F') that carry the session connection's backend pid. A
    // result of 1 means this session was registered exactly once; when it is closed, -1 stands in,
    // which is no backend's pid.
    int acessosDb()
    {
        return mundo->Valor(u"SELECT count(*) FROM tt_uid WHERE termin = 'F' AND session_id = %1"_s.arg(
                                SessionConnection().Connected() ? SessionConnection().BackendPid() : -1))
            .toInt();
    }
    static login_fixture::Mundo *mundo;
    static QString outra;
};
login_fixture::Mundo *ConexaoSemBde::mundo = nullptr;
QString ConexaoSemBde::outra;

TEST_F(ConexaoSemBde, TheBranchRowThatWorksIsUsedAndLeftAsItIs)
{
    // "localhost" reaches the same server; the row is not rewritten with the address.
    mundo->Exec(u"UPDATE td_fil SET servid = 'localhost:%1' WHERE codfil = '001'"_s.arg(testdb::cluster().port));
    ScriptedAnswerer respostas;
    Dialogo dialogo;
    TfrmConexaoSemBde form;
    QString servidor, banco;
    // No branch given: the installation's branch (TT_IDF.CODLOJ, "001").
    EXPECT_TRUE(form.ConectaSemBDE(servidor, banco, 1, testdb::kOwner, testdb::kOwnerPassword, QString()));
    EXPECT_EQ(dialogo.vezes, 0);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(servidor, u"localhost:%1"_s.arg(testdb::cluster().port));
    EXPECT_EQ(banco, mundo->Banco());
    EXPECT_EQ(linhaFilial(u"001"_s), servidor + u'|' + mundo->Banco());
    EXPECT_EQ(acessosDb(), 1);
}

TEST_F(ConexaoSemBde, WithoutConnectionDataTheSharedDatabasesAddressIsTriedAndStored)
{
    // Branch 002 is not the installation's 001, so the row check below also shows that the branch
    // passed in is the one written.
    mundo->Exec(u"UPDATE td_fil SET servid = NULL, datbas = NULL WHERE codfil = '002'"_s);
    Dialogo dialogo;
    TfrmConexaoSemBde form;
    QString servidor, banco;
    EXPECT_TRUE(form.ConectaSemBDE(servidor, banco, 1, testdb::kOwner, testdb::kOwnerPassword, u"002"_s));
    EXPECT_EQ(dialogo.vezes, 0);
    EXPECT_EQ(servidor, local());
    EXPECT_EQ(banco, mundo->Banco());
    EXPECT_EQ(linhaFilial(u"002"_s), local() + u'|' + mundo->Banco());
    EXPECT_EQ(acessosDb(), 1);
}

TEST_F(ConexaoSemBde, ABranchRowPointingElsewhereIsRefusedAndReplaced)
{
    // Just the database name is changed; servid still leads to the running server, so it is not an
    // unreachable address that rules the row out.
    mundo->Exec(u"UPDATE td_fil SET datbas = '%1' WHERE codfil = '001'"_s.arg(outra));
    Dialogo dialogo;
    TfrmConexaoSemBde form;
    QString servidor, banco;
    EXPECT_TRUE(form.ConectaSemBDE(servidor, banco, 1, testdb::kOwner, testdb::kOwnerPassword, u"001"_s));
    EXPECT_EQ(dialogo.vezes, 0);
    EXPECT_EQ(banco, mundo->Banco());
    EXPECT_EQ(linhaFilial(u"001"_s), local() + u'|' + mundo->Banco());
}

TEST_F(ConexaoSemBde, OnlyTheDatabaseWithTheSharedSessionsOpenAccessRowIsAccepted)
{
    TfrmConexaoSemBde form;
    struct Caso {
        const char *nome;
        // preparo is SQL run just before the attempt; empty means nothing to prepare.
        QString servidor, banco, preparo;
        bool aceita;
        QString erro;   // when refused: the reason (empty: any)
    };
    // The order matters: the last case closes all open access rows, and the accepted case needs
    // the shared session's row to be open. New cases that rely on that row go before it.
    const Caso casos[] = {
        {"o mesmo banco", local(), mundo->Banco(), {}, true, {}},
        {"outro banco do mesmo servidor", local(), outra, {}, false, kOutraBase},
        {"servidor que não responde", u"127.0.0.1:1"_s, mundo->Banco(), {}, false, {}},
        // Neither side finds the shared session's open row: nothing proves it is one database.
        {"sem linha de acesso aberta em nenhum lado", local(), mundo->Banco(),
         u"UPDATE tt_uid SET termin = 'T'"_s, false, kOutraBase},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.preparo.isEmpty())
            mundo->Exec(c.preparo);
        // Starts non-empty so that the accepted case proves Conecta clears the error.
        QString erro = u"x"_s;
        form.Conecta(c.servidor, c.banco, testdb::kOwner, testdb::kOwnerPassword, 1, erro);
        if (c.aceita) {
            EXPECT_EQ(erro, QString());
        } else {
            EXPECT_FALSE(erro.isEmpty());
            if (!c.erro.isEmpty()) {
                EXPECT_EQ(erro, c.erro);
            }
        }
    }
}

TEST_F(ConexaoSemBde, TheUserGivesTheDataWhenNothingElseWorks)
{
    // The shared database over its socket: the server has no address to offer.
    SharedDatabase().Close();
    ConnectionParams porSocket = testdb::params(mundo->Banco());
    porSocket.host = testdb::cluster().socketDir;
    SharedDatabase().Open(porSocket);
    // The row written in SetUp belongs to the session just closed. The new connection has another
    // backend, so it needs its own open row for the proof to find.
    RegistraAcessoGeral();
    mundo->Exec(u"UPDATE td_fil SET servid = NULL, datbas = NULL WHERE codfil = '001'"_s);

    ScriptedAnswerer respostas;
    Dialogo dialogo;
    // Runs in place of the modal loop, so all three clicks happen in one showing and vezes stays
    // 1. The first two are refused with a message; the third succeeds and sets the result returned
    // here.
    dialogo.usuario = [&](TfrmConexaoSemBde &d) {
        EXPECT_EQ(d.windowTitle(), u"Dados de Conexão"_s);
        // findChild returns null when no child has that object name, so these names must match the
        // form's.
        auto *servidor = d.findChild<QLineEdit *>(u"edServidor"_s);
        auto *banco = d.findChild<QLineEdit *>(u"edDataBase"_s);
        servidor->setText(local());
        d.btn_OkClick();   // the database is missing
        banco->setText(outra);
        d.btn_OkClick();   // another database
        banco->setText(mundo->Banco());
        d.btn_OkClick();
        return d.result();
    };
    TfrmConexaoSemBde form;
    QString servidor, banco;
    EXPECT_TRUE(form.ConectaSemBDE(servidor, banco, 1, testdb::kOwner, testdb::kOwnerPassword, u"001"_s));
    EXPECT_EQ(dialogo.vezes, 1);
    // One message for each refused click, in order: the empty database field, then the other
    // database. The third click adds none.
    EXPECT_EQ(respostas.Texts(), (QStringList{u"Preencher os campos vazios"_s,
                                              u"Erro ao realizar conexão sem BDE.\r\n"_s + kOutraBase}));
    EXPECT_EQ(servidor, local());
    EXPECT_EQ(banco, mundo->Banco());
    EXPECT_EQ(linhaFilial(u"001"_s), local() + u'|' + mundo->Banco());
    EXPECT_EQ(acessosDb(), 1);
}

TEST_F(ConexaoSemBde, LeavingTheDialogStoresNothing)
{
    SharedDatabase().Close();
    ConnectionParams porSocket = testdb::params(mundo->Banco());
    porSocket.host = testdb::cluster().socketDir;
    SharedDatabase().Open(porSocket);
    RegistraAcessoGeral();
    mundo->Exec(u"UPDATE td_fil SET servid = NULL, datbas = NULL WHERE codfil = '001'"_s);
    // Counted after RegistraAcessoGeral has added its row, so a difference at the end could come
    // just from the cancelled attempt.
    const int acessos = mundo->Valor(u"SELECT count(*) FROM tt_uid"_s).toInt();

    Dialogo dialogo;
    dialogo.usuario = [](TfrmConexaoSemBde &d) {
        // QDialog answers Escape with reject(), so result() is Rejected.
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    };
    TfrmConexaoSemBde form;
    QString servidor, banco;
    EXPECT_FALSE(form.ConectaSemBDE(servidor, banco, 1, testdb::kOwner, testdb::kOwnerPassword, u"001"_s));
    EXPECT_EQ(dialogo.vezes, 1);
    EXPECT_EQ(linhaFilial(u"001"_s), u"-|-"_s);
    EXPECT_EQ(mundo->Valor(u"SELECT count(*) FROM tt_uid"_s).toInt(), acessos);
}

TEST_F(ConexaoSemBde, AFailedRegistrationIsShownAndTheConnectionStays)
{
    // Raises the required version above the one the program has, which makes the registration fail
    // after the connection is open; the value reappears in the message.
    mundo->Exec(u"UPDATE tt_idf SET verseg = '99,00'"_s);
    ScriptedAnswerer respostas;
    TfrmConexaoSemBde form;
    QString servidor, banco;
    const bool conectou = form.ConectaSemBDE(servidor, banco, 1, testdb::kOwner, testdb::kOwnerPassword, u"001"_s);
    // Restored before the checks, because a failing ASSERT leaves the test at once and SetUp does
    // not reset tt_idf.
    mundo->Exec(u"UPDATE tt_idf SET verseg = '7,00'"_s);
    EXPECT_TRUE(conectou);
    // Stops here if there is no message, since at(0) below needs one.
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso"_s);
    EXPECT_EQ(respostas.Shown().at(0).text,
              u"A LJSEGUR.dll está com uma versão inferior a mínima exigida pelo sistema(99,00)."_s);
    EXPECT_TRUE(SessionConnection().Connected());
    // The failed registration must not leave its transaction open, or later work on this
    // connection would run inside it.
    EXPECT_FALSE(SessionConnection().InTransaction());
}

TEST_F(ConexaoSemBde, ADatabaseWithoutTheFeatureIsRefused)
{
    mundo->Exec(u"DELETE FROM tt_fun WHERE nomfun = 'SEM_BDE'"_s);
    TfrmConexaoSemBde form;
    QString servidor, banco, mensagem;
    // Caught here so that the row deleted above is put back before the checks; without it the
    // later connections would be refused too. If nothing is thrown, mensagem stays empty and the
    // comparison fails.
    try {
        form.ConectaSemBDE(servidor, banco, 1, testdb::kOwner, testdb::kOwnerPassword, u"001"_s);
    } catch (const Exception &e) {
        mensagem = e.Message();
    }
    mundo->Exec(u"INSERT INTO tt_fun (nomfun) VALUES ('SEM_BDE')"_s);
    EXPECT_EQ(mensagem, u"Não existe no banco a funcionalidade SEM_BDE"_s);
    EXPECT_FALSE(SessionConnection().Connected());
}
