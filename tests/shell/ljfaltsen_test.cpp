// The password change after a login, against the real server: when the dialog comes (weak,
// expired, expiring within a week, legacy digests; the owner's sound password stored again
// silently), what a forced and a voluntary change do to the login, the refusals that keep the
// dialog open, the keys of the fields, and the new database password reaching the connections
// opened later.
#include "login_fixture.h"

#include "foundation/ljucrmd5.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_usuarios.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/exception.h"
#include "shell/ljfaltsen.h"
#include "shell/ljfprinc_sessao.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kSenhaFraca = u"abc123"_s;   // a run of letters and of digits
const QString kSenhaBoa = u"Tz7kq2w"_s;

QString md5(const QString &senha) { return DigestParaHex(MD5Texto(senha)); }

QLineEdit *edit(QWidget &d, const char *nome) { return d.findChild<QLineEdit *>(QLatin1String(nome)); }

// The three password fields as a user fills them, then Enter in the confirmation.
void preenche(QWidget &d, const QString &antiga, const QString &nova, const QString &confirmacao)
{
    for (const auto &[nome, texto] : {std::pair{"ed_SenhaAntiga", antiga}, std::pair{"ed_SenhaNova", nova},
                                      std::pair{"ed_ConfirmaSenha", confirmacao}}) {
        QLineEdit *e = edit(d, nome);
        e->setFocus();
        QTest::keyClicks(e, texto);
    }
}
void confirma(QWidget &d) { QTest::keyClick(edit(d, "ed_ConfirmaSenha"), Qt::Key_Return); }

} // namespace

class AlteracaoSenha : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mundo = new login_fixture::Mundo(u"altsen"_s); }
    static void TearDownTestSuite()
    {
        delete mundo;
        mundo = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        mundo->ReconectaGeralComoDono();
        DefineTipoBanco(1);   // a PostgreSQL login
        mundo->Exec(u"UPDATE tt_cfg SET expirar_senha = 30"_s);
    }
    void TearDown() override { SetModalRunner(nullptr); }

    // A database role and a user of the program with the password; the validity as an SQL
    // expression. Unique per test process.
    QString novoUsuario(const QString &sufixo, const QString &codigo, const QString &senha,
                        const QString &valsen = u"NULL"_s)
    {
        const QString nome = mundo->Gerente().chopped(3) + sufixo;
        testdb::superuserExec(u"postgres"_s, u"CREATE ROLE \"%1\" LOGIN PASSWORD '%2'"_s.arg(nome, senha));
        mundo->Exec(u"GRANT USAGE ON SCHEMA \"LOJARA\" TO \"%1\";"
                    "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA \"LOJARA\" TO \"%1\""_s.arg(nome));
        mundo->Exec(u"INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, signat, csenha, valsen)"
                    " VALUES ('001', '%1', '%2', 'USUARIO %2', 2, '%3', %4)"_s.arg(codigo, nome, md5(senha), valsen));
        return nome;
    }
    // The session as the login leaves it.
    static void logado(const QString &apelido, const QString &senha)
    {
        UsuarioApelido = apelido;
        UsuarioSenha = senha;
        SessaoAberta = true;
    }
    // Shows the prepared dialog modally with the person's actions; the dialog's result.
    int mostra(TfrmAlterarSenha &d, const std::function<void(TfrmAlterarSenha &)> &acao)
    {
        SetModalRunner([&](QDialog &dialogo) {
            dialogo.show();
            QApplication::setActiveWindow(&dialogo);
            QApplication::processEvents();
            acao(d);
            const int resultado = dialogo.result();
            abertoAoFim = dialogo.isVisible();
            dialogo.hide();
            return resultado;
        });
        return ExecModal(d);
    }
    static QString csenha(const QString &apelido)
    {
        return mundo->Valor(u"SELECT csenha FROM tt_usu WHERE apeusu = '%1'"_s.arg(apelido)).toString();
    }

    static login_fixture::Mundo *mundo;
    ScriptedAnswerer respostas;
    bool abertoAoFim = false;
};
login_fixture::Mundo *AlteracaoSenha::mundo = nullptr;

TEST_F(AlteracaoSenha, QuandoOLoginLevaAoDialogo)
{
    const QString usuario = novoUsuario(u"QDO"_s, u"    31"_s, kSenhaBoa);
    struct Caso {
        const char *descricao;
        int expira;          // TT_CFG.EXPIRAR_SENHA
        QString valsen;      // SQL expression
        QString senha;       // typed at the login
        int resposta;        // to the question, when asked
        bool dialogo;
        QString motivo;
        QString pergunta;    // empty: no question
    };
    const QString deseja = u"\r\nDeseja alterá-la agora?"_s;
    const Caso casos[] = {
        {"expira em 7 dias, aceita", 30, u"current_date + 7"_s, kSenhaBoa, mb::IDYES, true, {},
         u"Senha expira em 7 dia(s)"_s + deseja},
        {"expira em 7 dias, recusa", 30, u"current_date + 7"_s, kSenhaBoa, mb::IDNO, false, {},
         u"Senha expira em 7 dia(s)"_s + deseja},
        {"expira em 8 dias", 30, u"current_date + 8"_s, kSenhaBoa, mb::IDYES, false, {}, {}},
        {"expira amanhã", 30, u"current_date + 1"_s, kSenhaBoa, mb::IDYES, true, {}, u"Senha expira em 1 dia(s)"_s + deseja},
        {"validade com hora", 30, u"current_date + interval '36 hours'"_s, kSenhaBoa, mb::IDYES, true, {},
         u"Senha expira em 1,5 dia(s)"_s + deseja},
        {"sem expiração, vence hoje", 0, u"current_date"_s, kSenhaBoa, mb::IDYES, false, {}, {}},
        {"vencida", 30, u"current_date - 1"_s, kSenhaBoa, mb::IDYES, true, u"Senha expirada"_s, {}},
        {"sem validade com expiração", 30, u"NULL"_s, kSenhaBoa, mb::IDYES, true, u"Senha expirada"_s, {}},
        {"fraca", 30, u"current_date + 20"_s, kSenhaFraca, mb::IDYES, true, u"Senha insegura"_s, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        mundo->Exec(u"UPDATE tt_cfg SET expirar_senha = %1"_s.arg(c.expira));
        mundo->Exec(u"UPDATE tt_usu SET valsen = %1 WHERE apeusu = '%2'"_s.arg(c.valsen, usuario));
        logado(usuario, c.senha);
        respostas.Clear();
        respostas.Queue(c.resposta);
        TfrmAlterarSenha d;
        EXPECT_EQ(d.AbreAlterarSenha(c.senha), c.dialogo);
        EXPECT_EQ(respostas.Texts(), c.pergunta.isEmpty() ? QStringList() : QStringList{c.pergunta});
        EXPECT_EQ(d.Motivo(), c.motivo);
        if (c.dialogo) {
            EXPECT_EQ(!d.findChild<QGroupBox *>(u"gb_Motivo"_s)->isHidden(), !c.motivo.isEmpty());
            EXPECT_EQ(d.findChild<QLabel *>(u"lb_Motivo"_s)->text(), c.motivo);
        }
    }

    // a user with only the legacy digests always gets the dialog, without a reason
    logado(mundo->Antigo(), u"antiga"_s);
    respostas.Clear();
    TfrmAlterarSenha legado;
    EXPECT_TRUE(legado.AbreAlterarSenha(u"antiga"_s));
    EXPECT_TRUE(legado.Motivo().isEmpty());
    EXPECT_TRUE(respostas.Texts().isEmpty());
}

TEST_F(AlteracaoSenha, MudancaForcadaDecideOLogin)
{
    const QString usuario = novoUsuario(u"FOR"_s, u"    32"_s, kSenhaFraca, u"current_date + 20"_s);

    // cancelled: back to the login form
    logado(usuario, kSenhaFraca);
    {
        TfrmAlterarSenha d;
        ASSERT_TRUE(d.AbreAlterarSenha(kSenhaFraca));
        mostra(d, [&](TfrmAlterarSenha &t) { QTest::keyClick(edit(t, "ed_SenhaAntiga"), Qt::Key_Escape); });
    }
    EXPECT_FALSE(SessaoAberta);
    EXPECT_EQ(csenha(usuario), md5(kSenhaFraca));

    // changed: the user is in, with the new password in TT_USU, on the server and in the session
    logado(usuario, kSenhaFraca);
    SessaoAberta = false;
    bool usuarioHabilitado = true;
    QString escolhido;
    {
        TfrmAlterarSenha d;
        ASSERT_TRUE(d.AbreAlterarSenha(kSenhaFraca));
        mostra(d, [&](TfrmAlterarSenha &t) {
            auto *combo = t.findChild<QComboBox *>(u"cb_Usuario"_s);
            usuarioHabilitado = combo->isEnabled();
            escolhido = combo->currentText();
            preenche(t, kSenhaFraca, kSenhaBoa, kSenhaBoa);
            SalvaTela(&t, u"alteracao_senha"_s);
            confirma(t);
        });
    }
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_TRUE(SessaoAberta);
    EXPECT_FALSE(abertoAoFim);
    EXPECT_FALSE(usuarioHabilitado);
    EXPECT_TRUE(escolhido.startsWith(usuario)) << escolhido.toStdString();
    EXPECT_EQ(csenha(usuario), md5(kSenhaBoa));
    EXPECT_EQ(UsuarioSenha, kSenhaBoa);
}

TEST_F(AlteracaoSenha, MudancaVoluntariaNaoDecideOLogin)
{
    const QString usuario = novoUsuario(u"VOL"_s, u"    33"_s, kSenhaBoa, u"current_date + 3"_s);
    for (const bool sessao : {true, false}) {
        SCOPED_TRACE(sessao ? "sessão aberta" : "sessão fechada");
        logado(usuario, kSenhaBoa);
        SessaoAberta = sessao;
        TfrmAlterarSenha d;
        ASSERT_TRUE(d.AbreAlterarSenha(kSenhaBoa));   // the question answered Yes
        mostra(d, [&](TfrmAlterarSenha &t) { QTest::mouseClick(t.findChild<QWidget *>(u"bt_Cancela"_s), Qt::LeftButton); });
        EXPECT_EQ(SessaoAberta, sessao);
    }

    logado(usuario, kSenhaBoa);
    respostas.Clear();
    TfrmAlterarSenha d;
    ASSERT_TRUE(d.AbreAlterarSenha(kSenhaBoa));
    respostas.Clear();
    const QString nova = u"Rw8np4x"_s;
    mostra(d, [&](TfrmAlterarSenha &t) {
        preenche(t, kSenhaBoa, nova, nova);
        QTest::keyClick(&t, Qt::Key_F12);
    });
    EXPECT_TRUE(SessaoAberta);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().at(0).text, u"Senha alterada com sucesso!"_s);
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Atenção"_s);
    EXPECT_EQ(csenha(usuario), md5(nova));
    EXPECT_EQ(UsuarioSenha, nova);
}

TEST_F(AlteracaoSenha, RecusasMantemODialogoENadaGravam)
{
    const QString usuario = novoUsuario(u"REC"_s, u"    34"_s, kSenhaBoa, u"current_date + 2"_s);
    struct Caso {
        const char *descricao;
        QString apelido, antiga, nova, confirmacao, mensagem;
    };
    const QString legado = mundo->Antigo();
    // a user with no digest at all: an empty old password does not match the missing digests
    const QString semDigesto = novoUsuario(u"SDG"_s, u"    38"_s, kSenhaBoa);
    mundo->Exec(u"UPDATE tt_usu SET csenha = NULL WHERE apeusu = '%1'"_s.arg(semDigesto));
    const Caso casos[] = {
        {"senha antiga errada", usuario, u"Errada9x"_s, u"Rw8np4x"_s, u"Rw8np4x"_s, u"Senha do sistema inválida!"_s},
        {"antiga igual à nova", usuario, kSenhaBoa, kSenhaBoa, kSenhaBoa,
         u"Senha nova deve ser diferente da senha antiga!"_s},
        {"confirmação diferente", usuario, kSenhaBoa, u"Rw8np4x"_s, u"Rw8np4y"_s,
         u"A senha não confere com sua confirmação!"_s},
        {"nova fraca", usuario, kSenhaBoa, u"xyz777"_s, u"xyz777"_s, u"A senha não pode ser uma sequência de caracteres!"_s},
        // the confirmation takes a hyphen the new password field drops
        {"confirmação com hífen", usuario, kSenhaBoa, u"Rw8np4x"_s, u"Rw8n-p4x"_s,
         u"A senha não confere com sua confirmação!"_s},
        {"legado com a antiga errada", legado, u"errada"_s, u"Rw8np4x"_s, u"Rw8np4x"_s,
         u"Senha de acesso ao sistema não confere com a do banco de dados!"_s},
        {"sem digesto e sem senha antiga", semDigesto, {}, u"Rw8np4x"_s, u"Rw8np4x"_s,
         u"Senha de acesso ao sistema não confere com a do banco de dados!"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        logado(c.apelido, c.apelido == legado ? u"antiga"_s : kSenhaBoa);
        const QVariant antes =
            mundo->Valor(u"SELECT coalesce(csenha, senha1, '-') FROM tt_usu WHERE apeusu = '%1'"_s.arg(c.apelido));
        TfrmAlterarSenha d;
        ASSERT_TRUE(d.AbreAlterarSenha(c.apelido == legado ? u"antiga"_s : kSenhaBoa));
        respostas.Clear();
        QString nova, confirmacao;
        mostra(d, [&](TfrmAlterarSenha &t) {
            preenche(t, c.antiga, c.nova, c.confirmacao);
            QTest::keyClick(&t, Qt::Key_F12);   // Enter would move on past an empty field
            nova = edit(t, "ed_SenhaNova")->text();
            confirmacao = edit(t, "ed_ConfirmaSenha")->text();
        });
        ASSERT_EQ(respostas.Shown().size(), 1);
        EXPECT_EQ(respostas.Shown().at(0).text, c.mensagem);
        EXPECT_EQ(respostas.Shown().at(0).caption, u"Erro"_s);
        EXPECT_TRUE(abertoAoFim);
        EXPECT_EQ(nova, c.nova);
        EXPECT_EQ(confirmacao, c.confirmacao);
        EXPECT_EQ(mundo->Valor(u"SELECT coalesce(csenha, senha1, '-') FROM tt_usu WHERE apeusu = '%1'"_s.arg(c.apelido)),
                  antes);
    }
}

TEST_F(AlteracaoSenha, TeclasDosCampos)
{
    const QString usuario = novoUsuario(u"TEC"_s, u"    35"_s, kSenhaBoa, u"current_date + 2"_s);
    logado(usuario, kSenhaBoa);
    TfrmAlterarSenha d;
    ASSERT_TRUE(d.AbreAlterarSenha(kSenhaBoa));   // the question answered Yes
    respostas.Clear();
    QStringList textos;
    QString focoAposAntiga, focoAposConfirmacaoIncompleta;
    bool capsComMaiuscula = false, capsComMinuscula = true, capsComShift = true;
    mostra(d, [&](TfrmAlterarSenha &t) {
        // the old and new passwords drop a hyphen and blanks; the confirmation takes them
        for (const char *nome : {"ed_SenhaAntiga", "ed_SenhaNova", "ed_ConfirmaSenha"}) {
            edit(t, nome)->setFocus();
            QTest::keyClicks(edit(t, nome), u"ab-c d1"_s);
            textos << edit(t, nome)->text();
        }
        // Enter moves on; in the confirmation with a field empty it moves on too
        edit(t, "ed_SenhaAntiga")->setFocus();
        QTest::keyClick(edit(t, "ed_SenhaAntiga"), Qt::Key_Return);
        focoAposAntiga = t.focusWidget()->objectName();
        edit(t, "ed_SenhaNova")->clear();
        edit(t, "ed_ConfirmaSenha")->setFocus();
        QTest::keyClick(edit(t, "ed_ConfirmaSenha"), Qt::Key_Return);
        focoAposConfirmacaoIncompleta = t.focusWidget()->objectName();
        // a capital typed without Shift shows Caps Lock on; a small letter without it, off
        QTest::sendKeyEvent(QTest::Click, edit(t, "ed_SenhaNova"), Qt::Key_A, u"A"_s, Qt::NoModifier);
        capsComMaiuscula = t.findChild<QWidget *>(u"pn_CapsLock"_s)->isVisible();
        QTest::sendKeyEvent(QTest::Click, edit(t, "ed_SenhaNova"), Qt::Key_A, u"a"_s, Qt::NoModifier);
        capsComMinuscula = t.findChild<QWidget *>(u"pn_CapsLock"_s)->isVisible();
        QTest::sendKeyEvent(QTest::Click, edit(t, "ed_SenhaNova"), Qt::Key_A, u"A"_s, Qt::ShiftModifier);
        capsComShift = t.findChild<QWidget *>(u"pn_CapsLock"_s)->isVisible();
        QTest::keyClick(&t, Qt::Key_Escape);
    });
    EXPECT_EQ(textos, (QStringList{u"abcd1"_s, u"abcd1"_s, u"ab-c d1"_s}));
    EXPECT_EQ(focoAposAntiga, u"ed_SenhaNova"_s);
    EXPECT_EQ(focoAposConfirmacaoIncompleta, u"bt_Ok"_s);
    EXPECT_TRUE(capsComMaiuscula);
    EXPECT_FALSE(capsComMinuscula);
    EXPECT_FALSE(capsComShift);
    EXPECT_FALSE(abertoAoFim);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
}

TEST_F(AlteracaoSenha, SenhaNovaValeParaAsConexoesSeguintes)
{
    // logged in as itself, as the login leaves the shared database and the connection data
    const QString usuario = novoUsuario(u"CON"_s, u"    36"_s, kSenhaBoa, u"current_date + 5"_s);
    ConnectionParams login = testdb::params(mundo->Banco(), usuario, kSenhaBoa);
    SharedDatabase().Close();
    SharedDatabase().Open(login);
    DefineParametrosConexaoLogin(login);
    logado(usuario, kSenhaBoa);

    const QString nova = u"Hq5vt8m"_s;
    TfrmAlterarSenha d;
    ASSERT_TRUE(d.AbreAlterarSenha(kSenhaBoa));
    mostra(d, [&](TfrmAlterarSenha &t) {
        preenche(t, kSenhaBoa, nova, nova);
        confirma(t);
    });
    EXPECT_FALSE(abertoAoFim);
    EXPECT_EQ(UsuarioSenha, nova);
    EXPECT_EQ(ParametrosConexaoLogin().password, nova);
    EXPECT_EQ(SharedDatabase().Params().password, nova);

    // a private connection made from the login's data gets in; the old password no longer does
    {
        Connection privada(u"altsen-privada"_s);
        EXPECT_NO_THROW(privada.Open(ParametrosConexaoLogin()));
        EXPECT_TRUE(privada.Connected());
    }
    {
        Connection antiga(u"altsen-antiga"_s);
        EXPECT_THROW(antiga.Open(login), Exception);
    }
    mundo->ReconectaGeralComoDono();
    DefineParametrosConexaoLogin(SharedDatabase().Params());
}

TEST_F(AlteracaoSenha, LegadoGanhaODigestoAtual)
{
    logado(mundo->Antigo(), u"antiga"_s);
    TfrmAlterarSenha d;
    ASSERT_TRUE(d.AbreAlterarSenha(u"antiga"_s));
    mostra(d, [&](TfrmAlterarSenha &t) {
        preenche(t, u"antiga"_s, kSenhaBoa, kSenhaBoa);
        confirma(t);
    });
    EXPECT_FALSE(abertoAoFim);
    EXPECT_EQ(csenha(mundo->Antigo()), md5(kSenhaBoa));
    EXPECT_TRUE(mundo->Valor(u"SELECT senha1 FROM tt_usu WHERE apeusu = '%1'"_s.arg(mundo->Antigo())).isNull());
    EXPECT_EQ(UsuarioSenha, kSenhaBoa);
}

TEST_F(AlteracaoSenha, DonoDoBanco)
{
    // The owner with a weak password: forced, the user box closed, no old password asked, but
    // old and new must still differ. (The suite's owner role is shared: nothing is stored.)
    logado(testdb::kOwner, testdb::kOwnerPassword);
    {
        TfrmAlterarSenha d;
        ASSERT_TRUE(d.AbreAlterarSenha(testdb::kOwnerPassword));
        EXPECT_EQ(d.Motivo(), u"Senha insegura"_s);
        bool habilitado = true;
        mostra(d, [&](TfrmAlterarSenha &t) {
            habilitado = t.findChild<QComboBox *>(u"cb_Usuario"_s)->isEnabled();
            preenche(t, u"Qualquer1"_s, u"Qualquer1"_s, u"Qualquer1"_s);
            confirma(t);
            QTest::keyClick(&t, Qt::Key_Escape);
        });
        EXPECT_FALSE(habilitado);
        EXPECT_EQ(respostas.Texts(), QStringList{u"Senha nova deve ser diferente da senha antiga!"_s});
        EXPECT_FALSE(SessaoAberta);
    }

    // The owner with a sound password never sees the dialog; the password is stored again.
    // Here the owner's user is a role of this test (the database names it as its owner).
    const QString dono = novoUsuario(u"DON"_s, u"    37"_s, kSenhaBoa);
    mundo->Exec(u"UPDATE tt_usu SET csenha = NULL, valsen = NULL WHERE apeusu = '%1'"_s.arg(dono));
    mundo->Exec(u"CREATE OR REPLACE FUNCTION \"LOJARA\".qualdono_teste() RETURNS text LANGUAGE sql AS $$ SELECT '%1'::text $$;"
                "ALTER FUNCTION \"LOJARA\".qualdono() RENAME TO qualdono_original;"
                "ALTER FUNCTION \"LOJARA\".qualdono_teste() RENAME TO qualdono"_s.arg(dono));
    struct DonoOriginal {
        ~DonoOriginal()
        {
            mundo->Exec(u"DROP FUNCTION \"LOJARA\".qualdono();"
                        "ALTER FUNCTION \"LOJARA\".qualdono_original() RENAME TO qualdono"_s);
            DonoBanco(true);
        }
    } volta;
    ASSERT_EQ(DonoBanco(true), dono);
    logado(dono, kSenhaBoa);
    respostas.Clear();
    TfrmAlterarSenha d;
    EXPECT_FALSE(d.AbreAlterarSenha(kSenhaBoa));
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(csenha(dono), md5(kSenhaBoa));
    EXPECT_TRUE(mundo->Valor(u"SELECT valsen >= current_date + 30 FROM tt_usu WHERE apeusu = '%1'"_s.arg(dono)).toBool());
}
