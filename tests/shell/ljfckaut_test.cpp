// The authorisation dialog against the real server, worked as a person works it: who may
// authorise what (the owner by nickname or external code, a user by permission), the texts of
// each refusal, the numeric name padded to the external code's width, deactivated users and
// quotes refused without an error, and Esc leaving the caller's values alone.
#include "login_fixture.h"

#include "foundation/ljufnger_usuarios.h"
#include "platform/answerer.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc_sessao.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kNaoConferem = u"Supervisor ou senha não conferem!"_s;

// What the person does while the dialog is up.
using Acao = std::function<void(TfrmAutoriza &)>;

QLineEdit *edit(TfrmAutoriza &d, const char *nome) { return d.findChild<QLineEdit *>(QLatin1String(nome)); }

// Types into the field as a user does (the field gets the focus first).
void digita(TfrmAutoriza &d, const char *nome, const QString &texto)
{
    QLineEdit *e = edit(d, nome);
    e->setFocus();
    for (QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Name, password, Enter in the password.
Acao nomeESenha(const QString &nome, const QString &senha)
{
    return [=](TfrmAutoriza &d) {
        digita(d, "edNome", nome);
        digita(d, "edSenha", senha);
        QTest::keyClick(edit(d, "edSenha"), Qt::Key_Return);
    };
}

} // namespace

class Autorizacao : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        mundo = new login_fixture::Mundo(u"autoriza"_s);
        // The owner's user with the owner's password and an external code; the seller with one.
        mundo->Exec(u"UPDATE tt_usu SET csenha = upper(md5('%1')), codext = '0000000001' WHERE apeusu = '%2'"_s
                        .arg(testdb::kOwnerPassword, testdb::kOwner));
        mundo->Exec(u"UPDATE tt_usu SET codext = '0000000123' WHERE apeusu = '%1'"_s.arg(mundo->Vendedor()));
        mundo->Exec(u"UPDATE tt_usu SET codext = '0000000150' WHERE apeusu = '%1'"_s.arg(mundo->Inativo()));
    }
    static void TearDownTestSuite()
    {
        delete mundo;
        mundo = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        mundo->ReconectaGeralComoDono();
    }
    void TearDown() override { SetModalRunner(nullptr); }

    // Runs one call of the dialog with the person's actions; the dialog is shown meanwhile.
    template <typename Chamada>
    quint8 roda(Chamada chamada, const Acao &acao)
    {
        SetModalRunner([&](QDialog &d) {
            d.show();
            QApplication::setActiveWindow(&d);
            QApplication::processEvents();
            campoNomeAoMostrar = edit(dialogo, "edNome")->text();
            campoSenhaAoMostrar = edit(dialogo, "edSenha")->text();
            focoAoMostrar = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            acao(dialogo);
            const int resultado = d.result();
            abertoAoFim = d.isVisible();
            d.hide();
            return resultado;
        });
        return chamada();
    }
    QString foco() { return dialogo.focusWidget() ? dialogo.focusWidget()->objectName() : QString(); }

    static login_fixture::Mundo *mundo;
    ScriptedAnswerer respostas;
    TfrmAutoriza dialogo;
    QString campoNomeAoMostrar, campoSenhaAoMostrar, focoAoMostrar;
    bool abertoAoFim = false;
};
login_fixture::Mundo *Autorizacao::mundo = nullptr;

TEST_F(Autorizacao, QuemPodeAutorizarOQue)
{
    struct Caso {
        const char *descricao;
        QString nome;
        QString senha;
        int permissao;
        quint8 resultado;
        QString nomeConferido;   // the name field when checked
        QString codusu;
        QString aviso;           // the warning box of a user without the permission
    };
    const QString semPrivilegio = u"Você não possui privilégios suficientes para esta operação.\r\nPermissão: "_s;
    const Caso casos[] = {
        // the owner by nickname: even a permission beyond the permission text
        {"dono pelo apelido", u"lojara"_s, testdb::kOwnerPassword, 1001, 0, u"LOJARA"_s, u"     1"_s, {}},
        // the owner by external code, typed without its zeros
        {"dono pelo código externo", u"1"_s, testdb::kOwnerPassword, 1001, 0, u"0000000001"_s, u"     1"_s, {}},
        // a user holding the permission
        {"vendedor com a 307", mundo->Vendedor(), login_fixture::kSenha, 307, 0, mundo->Vendedor(), u"    12"_s, {}},
        {"gerente com a 412", mundo->Gerente(), login_fixture::kSenha, 412, 0, mundo->Gerente(), u"    11"_s, {}},
        // a user without it: the number in three digits
        {"vendedor sem a 47", mundo->Vendedor(), login_fixture::kSenha, 47, 1, mundo->Vendedor(), u"    12"_s, semPrivilegio + u"047"_s},
        {"gerente sem a 1001", mundo->Gerente(), login_fixture::kSenha, 1001, 1, mundo->Gerente(), u"    11"_s, semPrivilegio + u"1001"_s},
        // 123 is checked as the external code 0000000123
        {"vendedor pelo código 123", u"123"_s, login_fixture::kSenha, 307, 0, u"0000000123"_s, u"    12"_s, {}},
        {"vendedor pelo código sem a 47", u"123"_s, login_fixture::kSenha, 47, 1, u"0000000123"_s, u"    12"_s, semPrivilegio + u"047"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        respostas.Clear();
        QString filusu = u"X"_s, codusu = u"X"_s, permissoes = u"X"_s;
        QString nomeConferido;
        const quint8 r = roda([&] { return dialogo.AutorizaComPermissoes(filusu, codusu, permissoes, c.permissao, true); },
                              [&](TfrmAutoriza &d) {
                                  nomeESenha(c.nome, c.senha)(d);
                                  nomeConferido = edit(d, "edNome")->text();
                              });
        EXPECT_EQ(r, c.resultado);
        EXPECT_EQ(nomeConferido, c.nomeConferido);
        EXPECT_EQ(filusu, u"001"_s);
        EXPECT_EQ(codusu, c.codusu);
        EXPECT_EQ(permissoes.size(), 1000);
        if (c.aviso.isEmpty()) {
            EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        } else {
            ASSERT_EQ(respostas.Shown().size(), 1);
            EXPECT_EQ(respostas.Shown().at(0).text, c.aviso);
            EXPECT_EQ(respostas.Shown().at(0).flags, mb::OK + mb::ICONWARNING);
        }
    }
}

TEST_F(Autorizacao, RecusadosSemErroEEscDeixaOsValoresDoChamador)
{
    struct Caso {
        const char *descricao;
        QString nome;
        QString senha;
    };
    const Caso casos[] = {
        // a deactivated supervisor with the right password, by nickname and by code
        {"desativado pelo apelido", mundo->Inativo(), login_fixture::kSenha},
        {"desativado pelo código", u"150"_s, login_fixture::kSenha},
        // a quote in the name or the password is only a wrong name or password
        {"apóstrofo no nome", u"O'BRIEN"_s, login_fixture::kSenha},
        {"apóstrofo na senha", mundo->Gerente(), u"x' OR '1'='1"_s},
        {"senha errada", mundo->Gerente(), u"errada"_s},
        {"usuário inexistente", u"NINGUEM"_s, login_fixture::kSenha},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        respostas.Clear();
        QString filusu = u"F"_s, codusu = u"C"_s, permissoes = u"P"_s;
        QStringList vistos;
        QString focoAposRecusa;
        bool abertoAposRecusa = false;
        const quint8 r = roda([&] { return dialogo.AutorizaComPermissoes(filusu, codusu, permissoes, 47, true); },
                              [&](TfrmAutoriza &d) {
                                  nomeESenha(c.nome, c.senha)(d);
                                  vistos = respostas.Texts();
                                  focoAposRecusa = foco();
                                  abertoAposRecusa = d.isVisible() && d.result() != QDialog::Accepted;
                                  QTest::keyClick(edit(d, "edSenha"), Qt::Key_Escape);
                              });
        EXPECT_EQ(vistos, QStringList{kNaoConferem});
        ASSERT_FALSE(respostas.Shown().isEmpty());
        EXPECT_EQ(respostas.Shown().at(0).caption, u"Mensagem"_s);
        EXPECT_TRUE(abertoAposRecusa);
        EXPECT_EQ(focoAposRecusa, u"edSenha"_s);
        EXPECT_EQ(r, TfrmAutoriza::Abandonado);
        EXPECT_EQ(filusu, u"F"_s);
        EXPECT_EQ(codusu, u"C"_s);
        EXPECT_EQ(permissoes, u"P"_s);
    }
}

TEST_F(Autorizacao, NomeESenhaPedidosNaOrdem)
{
    QStringList textos;
    QStringList focos;
    QStringList titulos;
    const quint8 r = roda(
        [&] {
            QString f, c;
            return dialogo.Autoriza(f, c, 307, true);
        },
        [&](TfrmAutoriza &d) {
            // Enter with nothing typed: the name first
            QTest::keyClick(edit(d, "edNome"), Qt::Key_Return);
            focos << foco();
            // Enter in the name with no password: the password, the dialog stays
            digita(d, "edNome", mundo->Vendedor());
            QTest::keyClick(edit(d, "edNome"), Qt::Key_Return);
            focos << foco();
            textos = respostas.Texts();
            for (const MessageRequest &m : respostas.Shown())
                titulos << m.caption;
            digita(d, "edSenha", login_fixture::kSenha);
            QTest::keyClick(edit(d, "edNome"), Qt::Key_Return);   // OK from any field
        });
    EXPECT_EQ(textos, (QStringList{u"Informe o supervisor!"_s, u"Informe a senha!"_s}));
    EXPECT_EQ(titulos, (QStringList{u"Mensagem"_s, u"Mensagem"_s}));
    EXPECT_EQ(focos, (QStringList{u"edNome"_s, u"edSenha"_s}));
    EXPECT_EQ(r, TfrmAutoriza::Autorizado);
}

TEST_F(Autorizacao, CadaChamadaComecaLimpaEComALegendaPedida)
{
    // an identification by code, the dialog as the user sees it
    QString filusu, codusu, permissoes;
    QString legenda;
    QSize tamanho;
    quint8 r = roda([&] { return dialogo.IdentificaUsuario(filusu, codusu, permissoes, false); },
                    [&](TfrmAutoriza &d) {
                        legenda = d.findChild<QLabel *>(u"Label1"_s)->text();
                        tamanho = d.size();
                        digita(d, "edNome", u"123"_s);
                        digita(d, "edSenha", login_fixture::kSenha);   // leaving the name pads it
                        SalvaTela(&d, u"autorizacao"_s);
                        QTest::keyClick(edit(d, "edSenha"), Qt::Key_Return);
                    });
    EXPECT_EQ(r, TfrmAutoriza::Autorizado);
    EXPECT_EQ(legenda, u"Usuário"_s);
    EXPECT_EQ(tamanho, QSize(270, 158));
    EXPECT_EQ(codusu, u"    12"_s);
    EXPECT_EQ(permissoes.mid(306, 1), u"S"_s);
    EXPECT_EQ(dialogo.windowTitle(), u"Autorização"_s);

    // the next call shows empty fields with the focus on the name, and Esc returns 2
    r = roda([&] { return dialogo.IdentificaUsuario(filusu, codusu, permissoes, true); },
             [&](TfrmAutoriza &d) {
                 legenda = d.findChild<QLabel *>(u"Label1"_s)->text();
                 QTest::keyClick(edit(d, "edNome"), Qt::Key_Escape);
             });
    EXPECT_EQ(r, TfrmAutoriza::Abandonado);
    EXPECT_EQ(legenda, u"Supervisor"_s);
    EXPECT_TRUE(campoNomeAoMostrar.isEmpty());
    EXPECT_TRUE(campoSenhaAoMostrar.isEmpty());
    EXPECT_EQ(focoAoMostrar, u"edNome"_s);
    EXPECT_EQ(codusu, u"    12"_s);   // unchanged by the call left
    EXPECT_TRUE(respostas.Shown().isEmpty());

    // Sair leaves too
    r = roda([&] { return dialogo.IdentificaUsuario(filusu, codusu, permissoes, true); },
             [&](TfrmAutoriza &d) { QTest::mouseClick(d.findChild<QWidget *>(u"btnSai"_s), Qt::LeftButton); });
    EXPECT_EQ(r, TfrmAutoriza::Abandonado);
}
