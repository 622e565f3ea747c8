// The login form against the real server: who gets in with what, each refusal's text and the
// field it points at, the branch choice, the command line, the legacy password digests, the
// version line of the reports and the temporary files of the user.
#include "login_fixture.h"

#include "foundation/ljucrmd5.h"
#include "foundation/ljusegurdll.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/ljfdummy.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfsenha.h"
#include "support/screenshot.h"
#include "support/teclado_x.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLineEdit>
#include <QObject>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The window caption begins with this text and several refusal messages contain it, so the
// expected strings are built from it instead of repeating it.
const QString kTitulo = u"Lojara Delivery"_s;

// The login form as the main window's login loop shows it.
struct Tela {
    // Held by value, so the form is destroyed with its Tela. The tests that put a Tela in its own
    // braces count on this: the form is gone before they restore data or show a second one.
    TfrmSenha form;
    // The default list has the program name alone, which leaves the login to the user.
    // TheCommandLineLogsInByItself passes longer lists.
    explicit Tela(const QStringList &argumentos = {u"lojara"_s})
    {
        form.DefineArgumentos(argumentos);
        form.show();
        // Qt delivers focus events only within the active window, and the form reacts to a field
        // being left, as when the database password is copied to the system password. Processing
        // the events afterwards lets the showing and the activation take effect before the first
        // key is sent.
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }
    QLineEdit *edit(const char *nome) { return form.findChild<QLineEdit *>(QLatin1String(nome)); }
    QComboBox *combo(const char *nome) { return form.findChild<QComboBox *>(QLatin1String(nome)); }
    // Sends real key events instead of calling setText, so the field's own input handling runs:
    // "lojara" typed in edtUsuario reads back as "LOJARA". The old content is cleared first
    // because keys would add to it. The keys go straight to the named widget and the focus does
    // not move. The name must exist on the form, since the pointer is used unchecked.
    void digita(const char *nome, const QString &texto)
    {
        QLineEdit *e = edit(nome);
        e->clear();
        QTest::keyClicks(e, texto);
    }
    // The four fields as a user types them (the alias stays the preselected one).
    void preenche(const QString &usuario, const QString &senha, const QString &senhaSistema, const QString &filial)
    {
        // As the focus does not follow the typing, the system password is given explicitly here
        // and does not depend on the copy made when edtSenha is left. The branch goes in as free
        // text, without picking a list item; an empty one leaves the choice open.
        digita("edtUsuario", usuario);
        digita("edtSenha", senha);
        digita("edtLojara", senhaSistema);
        combo("EditFilial")->setEditText(filial);
    }
    // F12 is the form's OK key. The attempt, with the messages it shows, has finished when this
    // returns, so callers can check the session on the next line.
    void ok() { QTest::keyClick(&form, Qt::Key_F12); }
    QString foco()
    {
        QWidget *w = form.focusWidget();
        // An editable combo has a line edit inside it. If that is the widget with the focus, the
        // combo's name is the one reported, so that tests can compare with "EditFilial" or
        // "cbAlias". With no focus widget the result is an empty string.
        if (w && qobject_cast<QComboBox *>(w->parentWidget()))
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }
};

// Counts the bits set in the session's permissions. Together with a test of one bit it proves an
// exact set: a count of 1 with bit 306 set means that nothing else was granted.
int contaPermissoes()
{
    int n = 0;
    for (int i = 0; i < PermissoesSessao.size(); ++i)
        n += PermissoesSessao.testBit(i) ? 1 : 0;
    return n;
}

} // namespace

// All the tests of this suite share one Mundo, so a change one of them makes in the tables is seen
// by the next. Tests that alter the configuration rows therefore put the old values back, while
// SetUp only renews the session, the connection and the process-end handler.
class Login : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mundo = new login_fixture::Mundo(u"login"_s); }
    static void TearDownTestSuite()
    {
        delete mundo;
        mundo = nullptr;
    }
    void SetUp() override
    {
        // The session lives in globals that a login fills, and a login also changes the user of
        // the connection. Both are put back before each test, or SessaoAberta could still be true
        // from the test before.
        InicializaSessao();
        mundo->ReconectaGeralComoDono();
        // Drops the handler a previous test may have installed. The one in
        // ASigningCodeTheDatabaseRefusesEndsTheProcess refers to a local variable of that test and
        // must not be called after it ends.
        DefineEncerramentoProcesso({});
    }
    // Counts the access rows still open, those with termin = 'F'. The tests compare two readings
    // and not a fixed number, because earlier logins may have left rows of their own.
    int acessosAbertos() { return mundo->Valor(u"SELECT count(*) FROM tt_uid WHERE termin = 'F'"_s).toInt(); }
    static login_fixture::Mundo *mundo;
};
login_fixture::Mundo *Login::mundo = nullptr;

TEST_F(Login, TheOwnerGetsInWithEveryPermissionAndTheSessionIsFilled)
{
    // Takes the messages the form would show and keeps their texts, so no dialog waits for a user.
    // Declared before the form, it is also destroyed after it.
    ScriptedAnswerer respostas;
    Tela tela;
    SalvaTela(&tela.form, u"login"_s);
    EXPECT_EQ(tela.form.windowTitle(), u"Inicialização"_s);
    EXPECT_EQ(tela.combo("cbAlias")->currentText(), u"LOJARA_POSTGRESQL"_s);
    EXPECT_TRUE(tela.form.findChild<QWidget *>(u"rgTipoBanco"_s)->isHidden());   // no Oracle alias here

    // Leaving the database password fills the empty system password.
    tela.digita("edtUsuario", u"lojara"_s);
    tela.digita("edtSenha", testdb::kOwnerPassword);
    // The focus has to be put here by hand, since digita does not move it. Return then leaves the
    // field as a user would: the focus goes on to cbAlias and the password is copied to the empty
    // edtLojara.
    tela.edit("edtSenha")->setFocus();
    QTest::keyClick(tela.edit("edtSenha"), Qt::Key_Return);
    EXPECT_EQ(tela.foco(), u"cbAlias"_s);
    EXPECT_EQ(tela.edit("edtLojara")->text(), testdb::kOwnerPassword);
    EXPECT_EQ(tela.edit("edtUsuario")->text(), u"LOJARA"_s);   // typed in upper case
    tela.combo("EditFilial")->setEditText(u"001"_s);
    tela.ok();

    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    ASSERT_TRUE(SessaoAberta);
    EXPECT_FALSE(tela.form.isVisible());
    EXPECT_EQ(contaPermissoes(), 1000);
    EXPECT_EQ(UsuarioApelido, u"LOJARA"_s);
    // The code is a text aligned to the right in six characters: five spaces and the 1.
    EXPECT_EQ(UsuarioCodigo, u"     1"_s);
    EXPECT_EQ(FilialTrabalho, u"001"_s);
    EXPECT_EQ(FilialInstalacao, u"001"_s);
    EXPECT_EQ(ServidorLogin, u"LOJARA_POSTGRESQL"_s);
    EXPECT_EQ(UltimoTipoBanco, u"1"_s);
    EXPECT_EQ(UsuarioSenha, testdb::kOwnerPassword);
    // The caption is the title, the branch's name and its company number with the punctuation put
    // in by FormataCNPJ, here from the 14 digits 12345678000190.
    EXPECT_EQ(frmMenu->windowTitle(), kTitulo + u" - LOJA UM - 12.345.678/0001-90"_s);
    EXPECT_EQ(frmMenu->TextoPainelStatus(6), u"001"_s);
    EXPECT_EQ(frmMenu->DicaPainelStatus(6), u"Unidade 001 (LOJA UM)"_s);
    EXPECT_EQ(frmMenu->TextoPainelStatus(7), u"LOJARA"_s);
    EXPECT_EQ(frmMenu->TextoPainelStatus(8), u"LOJA UM"_s);
    EXPECT_EQ(frmMenu->DicaPainelStatus(8), u"Nome da Filial"_s);
    EXPECT_TRUE(frmMenu->TextoPainelStatus(9).startsWith(u"Versão: "_s));
    EXPECT_EQ(frmMenu->DicaPainelStatus(9), u"Versão do Sistema"_s);

    // Both sessions registered their signed access.
    EXPECT_EQ(mundo->Valor(u"SELECT count(*) FROM tt_uid WHERE termin = 'F' AND session_id IN (%1, %2)"
                           " AND coalesce(assina, '') <> ''"_s.arg(SharedDatabase().BackendPid())
                               .arg(SessionConnection().BackendPid()))
                  .toInt(),
              2);

    // The reports' version line.
    Query &idfcfg = DUMMY->IDFCFG();
    // The base version appears twice: alone in VERBAS as "PGSQL-210" and at the end of VERSAO. The
    // 210 is the value of tt_idf.verbas, which the refusal cases move to 209 and 211. The query
    // belongs to the shared DUMMY, so it is closed again after reading.
    idfcfg.Open();
    EXPECT_EQ(idfcfg.FieldByName(u"VERSAO"_s).AsString(), u"56/PGSQL-210"_s);
    EXPECT_EQ(idfcfg.FieldByName(u"VERBAS"_s).AsString(), u"PGSQL-210"_s);
    EXPECT_EQ(idfcfg.FieldByName(u"NOMEMP"_s).AsString(), u"EMPRESA DE TESTE"_s);
    EXPECT_EQ(idfcfg.FieldByName(u"APEUSU"_s).AsString(), u"LOJARA"_s);
    EXPECT_EQ(idfcfg.FieldByName(u"CODFIL"_s).AsString(), u"001"_s);
    idfcfg.Close();
}

TEST_F(Login, AUserWithPermissionsGetsInWithExactlyThose)
{
    ScriptedAnswerer respostas;
    Tela tela;
    tela.preenche(mundo->Vendedor(), login_fixture::kSenha, login_fixture::kSenha, u"002"_s);
    tela.ok();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    ASSERT_TRUE(SessaoAberta);
    // Only one permission, at bit 306. The array counts from 0, so this is the one the refusal
    // table calls permission 307, needed to get in at all. The seller lacks 258, which the tests
    // of the closed branch rely on.
    EXPECT_EQ(contaPermissoes(), 1);
    EXPECT_TRUE(PermissoesSessao.testBit(306));
    EXPECT_EQ(UsuarioApelido, mundo->Vendedor());
    EXPECT_EQ(FilialTrabalho, u"002"_s);
    // A company number that is not 14 characters stays out of the caption.
    EXPECT_EQ(frmMenu->windowTitle(), kTitulo + u" - LOJA DOIS"_s);
    EXPECT_EQ(ParametrosConexaoLogin().user, mundo->Vendedor());
}

// Each row of the table changes one thing in an otherwise plausible login and gives the message
// and the focus expected. The form must survive every refusal: still visible, with OK enabled and
// no session open.
TEST_F(Login, EachRefusalSaysWhyAndPointsAtTheField)
{
    const QString titulo = kTitulo;
    struct Caso {
        const char *nome;
        // Both run for every case without a check, and calling an empty std::function throws, so a
        // case with nothing to do passes nada. The ajusta below may stay empty because the loop
        // tests it first.
        std::function<void()> prepara, desfaz;
        QString usuario, senha, senhaSistema, filial;
        std::function<void(Tela &)> ajusta;   // other choices on the form
        QString texto;                        // the message (starts with, for the long ones)
        QString foco;                         // empty: not asserted
    };
    auto nada = [] {};
    // Returns a function holding its own copy of the statement. The SQL runs when the loop reaches
    // the case, not while the table is being built, so one case's change does not affect the
    // others.
    auto sql = [](const QString &s) { return [s] { mundo->Exec(s); }; };
    // In the case of two users with one name, the index on upper(trim(apeusu)) has to go before
    // the lower-case twin, code 77, can be inserted. The undo works in the reverse order: the twin
    // is deleted first, otherwise the unique index could not be created again.
    const Caso casos[] = {
        {"usuário vazio", nada, nada, u""_s, login_fixture::kSenha, login_fixture::kSenha, u"001"_s, {}, u"Informe o usuário!"_s, u"edtUsuario"_s},
        {"senha do banco errada", nada, nada, mundo->Vendedor(), u"errada"_s, login_fixture::kSenha, u"001"_s, {},
         u"Usuário ou senha inválida. Conexão cancelada!"_s, u"edtUsuario"_s},
        {"usuário que o servidor não conhece", nada, nada, u"NINGUEM_ASSIM"_s, login_fixture::kSenha, login_fixture::kSenha, u"001"_s, {},
         u"Usuário ou senha inválida. Conexão cancelada!"_s, u"edtUsuario"_s},
        {"servidor desconhecido", nada, nada, mundo->Vendedor(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s,
         [](Tela &t) { t.combo("cbAlias")->setCurrentText(u"NAO_EXISTE"_s); },
         u"Servidor não encontrado. Conexão cancelada!"_s, {}},
        {"Oracle sem cliente nesta instalação", nada, nada, mundo->Vendedor(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s,
         [](Tela &t) {
             // The Oracle choice is made on the form itself, with a server name typed in. The
             // expected text ends in the middle of the message, as only its beginning is compared.
             t.form.findChild<QRadioButton *>(u"rgTipoBanco_0"_s)->setChecked(true);
             t.digita("edtServidor", u"ORASRV"_s);
         },
         u"Não foi possível conectar ao banco de dados!\r\n\r\nErro: \r\nCliente do banco de dados Oracle"_s, {}},
        {"sem chaves de assinatura", [] { SetSigningPassPhrases(SigningPassPhrases()); },
         [] {
             // Gives every key type a phrase again, so that the cases after this one get past the
             // signing check.
             SigningPassPhrases frases;
             for (int i = 0; i < SigningPassPhrases::kKeyTypes; ++i)
                 frases.phrases[std::size_t(i)] = u"frase de teste %1"_s.arg(i);
             SetSigningPassPhrases(frases);
         },
         mundo->Vendedor(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s, {}, kMensagemSemChavesAssinatura, {}},
        {"versão da base maior", sql(u"UPDATE tt_idf SET verbas = 211"_s), sql(u"UPDATE tt_idf SET verbas = 210"_s),
         mundo->Vendedor(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s, {},
         u"Versão da base de dados (211) maior que a configurada para o sistema (210).\r\n\r\nFaça o \"upgrade\" do Lojara para continuar."_s,
         u"edtUsuario"_s},
        {"versão da base menor", sql(u"UPDATE tt_idf SET verbas = 209"_s), sql(u"UPDATE tt_idf SET verbas = 210"_s),
         mundo->Vendedor(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s, {},
         u"Versão configurada para o sistema (210) maior que a da base (209).\r\n\r\nEntre em contato com o administrador do banco de dados para que ele faça a atualização."_s,
         u"edtUsuario"_s},
        {"usuário do banco sem cadastro no sistema", nada, nada, mundo->SemCadastro(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s, {},
         u"Usuário não tem acesso ao "_s + titulo + u"."_s, u"edtSenha"_s},
        // a database whose users the upgrade could not yet tell apart (its unique index pending)
        {"dois usuários pelo mesmo nome",
         sql(u"DROP INDEX ux_tt_usu_apeusu; INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, signat, csenha)"
             " SELECT filusu, '77', lower(apeusu), nomusu, signat, csenha FROM tt_usu WHERE apeusu = '%1'"_s.arg(mundo->Vendedor())),
         sql(u"DELETE FROM tt_usu WHERE codusu = '77'; CREATE UNIQUE INDEX ux_tt_usu_apeusu ON tt_usu (upper(trim(apeusu)))"_s),
         mundo->Vendedor(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s, {},
         u"Mais de um usuário responde pelo nome \"%1\": o acesso por ele fica bloqueado até que o administrador dê a "
         u"cada um o seu apelido."_s.arg(mundo->Vendedor()),
         u"edtUsuario"_s},
        {"usuário inativo", nada, nada, mundo->Inativo(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s, {},
         u"Usuário inativo não pode acessar o "_s + titulo + u"."_s, u"edtSenha"_s},
        {"sem a permissão 307", nada, nada, mundo->SemAcesso(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s, {},
         u"Usuário não tem acesso ao "_s + titulo + u"."_s, u"edtSenha"_s},
        {"sistema em manutenção", sql(u"UPDATE tt_idf SET manut = 'T'"_s), sql(u"UPDATE tt_idf SET manut = 'F'"_s),
         mundo->Vendedor(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s, {},
         u"O sistema está em manutenção. Tente novamente mais tarde."_s, u"edtSenha"_s},
        {"filial desativada sem a permissão 258", nada, nada, mundo->Vendedor(), login_fixture::kSenha, login_fixture::kSenha, u"003"_s, {},
         u"Usuário não tem permissão [258] - Logar em filial desativada "_s, u"edtSenha"_s},
        {"senha do sistema errada", nada, nada, mundo->Vendedor(), login_fixture::kSenha, u"outra"_s, u"001"_s, {},
         u"Senha de acesso ao "_s + titulo + u" inválida!"_s, u"edtLojara"_s},
        {"senha antiga errada", nada, nada, mundo->Antigo(), u"antiga"_s, u"outra"_s, u"001"_s, {},
         u"Senha de acesso ao "_s + titulo + u" não confere com a do banco de dados!"_s, u"edtLojara"_s},
        {"nenhuma filial", nada, nada, mundo->Vendedor(), login_fixture::kSenha, login_fixture::kSenha, u""_s, {},
         u"Indique o local de trabalho!"_s, u"EditFilial"_s},
        {"filial que não existe", nada, nada, mundo->Vendedor(), login_fixture::kSenha, login_fixture::kSenha, u"009"_s, {},
         u"Indique o local de trabalho!"_s, u"EditFilial"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        // Read after prepara, so that only the login attempt can change the number. It is compared
        // just for the case without signing keys.
        const int acessosAntes = acessosAbertos();
        {
            // The braces destroy the form and the answerer before desfaz changes the tables back.
            ScriptedAnswerer respostas;
            Tela tela;
            tela.preenche(c.usuario, c.senha, c.senhaSistema, c.filial);
            if (c.ajusta)
                c.ajusta(tela);
            tela.ok();
            ASSERT_FALSE(respostas.Texts().isEmpty());
            // The last message is the one that refuses. Comparing its beginning allows the table
            // to give only the fixed part of a text that goes on with details.
            EXPECT_TRUE(respostas.Texts().constLast().startsWith(c.texto))
                << respostas.Texts().constLast().toStdString();
            if (!c.foco.isEmpty()) {
                EXPECT_EQ(tela.foco(), c.foco);
            }
            EXPECT_FALSE(SessaoAberta);
            EXPECT_TRUE(tela.form.isVisible());   // the form stays for another attempt
            EXPECT_TRUE(tela.form.findChild<QPushButton *>(u"btnOK"_s)->isEnabled());
        }
        if (QString(c.nome) == "sem chaves de assinatura"_L1) {
            EXPECT_EQ(acessosAbertos(), acessosAntes);   // stopped before registering
        }
        c.desfaz();
        // An attempt that got as far as connecting can leave the connection with that case's user.
        // SetUp runs once for the whole table, so the loop has to do this itself before the next
        // case.
        mundo->ReconectaGeralComoDono();
    }
}

// The login typed through on a real X server: the user's name typed in lower case after a click
// (it goes in upper case), the passwords and the branch's code typed with Tab between them; a
// wrong system password is refused in Portuguese, the focus on it; typed again, the user gets
// in at the branch typed.
TEST_F(Login, LoginTypedOnTheXServer)
{
    if (!teclado_x::NoServidorX())
        GTEST_SKIP() << "precisa de um servidor X (scripts/xserver_test.sh)";
    ScriptedAnswerer respostas;
    Tela tela;
    ASSERT_TRUE(teclado_x::Ativa(&tela.form));
    ASSERT_TRUE(teclado_x::Clica(tela.edit("edtUsuario")));
    // The X server delivers events asynchronously. Each step waits for the focus to arrive before
    // typing, or the first letters could land in the previous field.
    ASSERT_TRUE(teclado_x::Espera([&] { return tela.foco() == u"edtUsuario"_s; }));
    ASSERT_TRUE(teclado_x::Digita(mundo->Vendedor().toLower()));
    ASSERT_TRUE(teclado_x::Teclas({u"Tab"_s}));
    ASSERT_TRUE(teclado_x::Espera([&] { return tela.foco() == u"edtSenha"_s; })) << tela.foco().toStdString();
    ASSERT_TRUE(teclado_x::Digita(login_fixture::kSenha));
    ASSERT_TRUE(teclado_x::Teclas({u"Tab"_s}));
    ASSERT_TRUE(teclado_x::Espera([&] { return tela.foco() == u"cbAlias"_s; })) << tela.foco().toStdString();
    EXPECT_EQ(tela.edit("edtUsuario")->text(), mundo->Vendedor());
    EXPECT_EQ(tela.edit("edtLojara")->text(), login_fixture::kSenha);   // filled from the other
    ASSERT_TRUE(teclado_x::Teclas({u"Tab"_s}));
    ASSERT_TRUE(teclado_x::Espera([&] { return tela.foco() == u"edtLojara"_s; })) << tela.foco().toStdString();
    // Leaving edtSenha has already filled this field. Selecting everything makes the typed text
    // replace the copied password instead of adding to it.
    ASSERT_TRUE(teclado_x::Teclas({u"ctrl+a"_s}));
    ASSERT_TRUE(teclado_x::Digita(u"outra"_s));
    ASSERT_TRUE(teclado_x::Teclas({u"Tab"_s}));
    ASSERT_TRUE(teclado_x::Espera([&] { return tela.foco() == u"EditFilial"_s; })) << tela.foco().toStdString();
    ASSERT_TRUE(teclado_x::Digita(u"001"_s));
    ASSERT_TRUE(teclado_x::Teclas({u"F12"_s}));
    ASSERT_TRUE(teclado_x::Espera([&] { return !respostas.Texts().isEmpty(); }));
    EXPECT_EQ(respostas.Texts(), QStringList{u"Senha de acesso ao "_s + kTitulo + u" inválida!"_s});
    EXPECT_TRUE(teclado_x::Espera([&] { return tela.foco() == u"edtLojara"_s; })) << tela.foco().toStdString();
    EXPECT_FALSE(SessaoAberta);

    // Without clearing, the refusal above would still be in the list and the check that the second
    // attempt shows no message would fail. The user and the branch stay as typed; only the system
    // password is entered again, in the field where the refusal left the focus.
    respostas.Clear();
    ASSERT_TRUE(teclado_x::Teclas({u"ctrl+a"_s}));
    ASSERT_TRUE(teclado_x::Digita(login_fixture::kSenha));
    ASSERT_TRUE(teclado_x::Teclas({u"F12"_s}));
    ASSERT_TRUE(teclado_x::Espera([&] { return SessaoAberta; })) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(UsuarioApelido, mundo->Vendedor());
    EXPECT_EQ(FilialTrabalho, u"001"_s);
}

// Logging in changes the stored digest of this user in the shared world. The refusal case "senha
// antiga errada" needs the old form of the password and runs earlier, because the tests run in the
// order they are defined; moved above it, this one would hand that case a converted user.
TEST_F(Login, ALegacyPasswordIsStoredAgainAsMD5)
{
    ScriptedAnswerer respostas;
    Tela tela;
    tela.preenche(mundo->Antigo(), u"antiga"_s, u"antiga"_s, u"001"_s);
    tela.ok();
    ASSERT_TRUE(SessaoAberta) << respostas.Texts().join(u" | "_s).toStdString();
    // Joins the three columns in one text with '-' in place of null. An ending of "|-|-" thus
    // proves that senha1 and senha2 are null, since an empty string would show nothing between the
    // bars.
    EXPECT_EQ(mundo->Valor(u"SELECT csenha || '|' || coalesce(senha1, '-') || '|' || coalesce(senha2, '-')"
                           " FROM tt_usu WHERE apeusu = '%1'"_s.arg(mundo->Antigo()))
                  .toString(),
              DigestParaHex(MD5Texto(u"antiga"_s)) + u"|-|-"_s);
}

// Unlike a refusal, this message does not stop the login: the user asks for 001, is told that only
// 002 is allowed and goes in at 002.
TEST_F(Login, AUserBoundToABranchIsToldAndWorksThere)
{
    ScriptedAnswerer respostas;
    Tela tela;
    tela.preenche(mundo->Vinculado(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s);
    tela.ok();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Usuário não tem acesso neste local de trabalho - 001 (LOJA UM)\n\r"
                                             "Local permitido - 002 (LOJA DOIS)"_s});
    ASSERT_TRUE(SessaoAberta);
    EXPECT_EQ(FilialTrabalho, u"002"_s);
    EXPECT_EQ(UsuarioFilialAtiva, u"002"_s);
}

TEST_F(Login, ThePreparedBranchListServesOnlyTheSameFourValues)
{
    // First attempt without a branch: the list of every branch, and the user must choose.
    {
        ScriptedAnswerer respostas;
        Tela tela;
        tela.preenche(mundo->Gerente(), login_fixture::kSenha, login_fixture::kSenha, QString());
        tela.ok();
        EXPECT_EQ(respostas.Texts(), QStringList{u"Indique o local de trabalho!"_s});
        QComboBox *filial = tela.combo("EditFilial");
        EXPECT_TRUE(tela.form.BotaoFilialVisivel());
        QStringList itens;
        for (int i = 0; i < filial->count(); ++i)
            itens << filial->itemText(i);
        EXPECT_EQ(itens, (QStringList{u"001 (LOJA UM)"_s, u"002 (LOJA DOIS)"_s,
                                      u"003 (LOJA FECHADA) --> Desativado"_s}));

        // The same four values and a branch chosen: straight on, without a new connection.
        const int acessos = acessosAbertos();
        // Index 1 is the second item, branch 002. The count just taken already includes the first
        // attempt, so finding it unchanged after this OK shows that no further access was
        // registered.
        filial->setCurrentIndex(1);
        respostas.Clear();
        tela.ok();
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        ASSERT_TRUE(SessaoAberta);
        EXPECT_EQ(FilialTrabalho, u"002"_s);
        EXPECT_EQ(UsuarioApelido, mundo->Gerente());
        EXPECT_EQ(acessosAbertos(), acessos);
    }

    // Only the user changed after the choice: every check runs again and the branch is
    // chosen again under the new user's rule (bound to 002, the 001 chosen does not hold).
    InicializaSessao();
    // The first block ended logged in, and SetUp does not run between two blocks of one test, so
    // the same reset is made here.
    mundo->ReconectaGeralComoDono();
    {
        ScriptedAnswerer respostas;
        Tela tela;
        tela.preenche(mundo->Gerente(), login_fixture::kSenha, login_fixture::kSenha, QString());
        tela.ok();
        ASSERT_EQ(respostas.Texts(), QStringList{u"Indique o local de trabalho!"_s});
        // Chooses 001 as the manager and then changes only the user name. If the prepared list
        // were still accepted, the login would end as the manager's choice, 001; the message and
        // branch 002 show that the new user's rule was applied.
        tela.combo("EditFilial")->setCurrentIndex(0);
        tela.digita("edtUsuario", mundo->Vinculado());
        respostas.Clear();
        tela.ok();
        EXPECT_EQ(respostas.Texts(), QStringList{u"Usuário não tem acesso neste local de trabalho - 001 (LOJA UM)\n\r"
                                                 "Local permitido - 002 (LOJA DOIS)"_s});
        ASSERT_TRUE(SessaoAberta);
        EXPECT_EQ(UsuarioApelido, mundo->Vinculado());
        EXPECT_EQ(FilialTrabalho, u"002"_s);
    }
}

TEST_F(Login, TheOfferedBranchListOpensAtTheFirstClickOrAltDown)
{
    // After "Indique o local de trabalho!" the list opens at once, by the mouse or the keyboard,
    // and a branch picked from it logs in; nothing says "É obrigatória a indicação...".
    ScriptedAnswerer respostas;
    Tela tela;
    tela.preenche(mundo->Gerente(), login_fixture::kSenha, login_fixture::kSenha, QString());
    tela.ok();
    ASSERT_EQ(respostas.Texts(), QStringList{u"Indique o local de trabalho!"_s});
    QApplication::processEvents();
    QComboBox *filial = tela.combo("EditFilial");
    QAbstractItemView *lista = filial->view();
    SalvaTela(&tela.form, u"login_filiais"_s);

    // Clicks as a pointer gives them: press and release reach the window, which hands each to
    // the widget under the pointer, or to the list once it is open.
    QWindow *janela = tela.form.windowHandle();
    ASSERT_NE(janela, nullptr);
    // Translates a point of the target widget into the form's coordinates and clicks on the
    // window, not on the widget. Sent directly to the combo, the click would skip the dispatch
    // that an open list takes part in.
    const auto clica = [&](QWidget *alvo, QPoint ponto) {
        QTest::mouseClick(janela, Qt::LeftButton, Qt::NoModifier, alvo->mapTo(&tela.form, ponto));
        QApplication::processEvents();
    };
    // a click on the combo's text part
    if (lista->isVisible())
        filial->hidePopup();
    // The list is closed before each way of opening it is tried, so that a visible list afterwards
    // is the result of that action and not left from the one before.
    clica(filial->lineEdit(), filial->lineEdit()->rect().center());
    EXPECT_TRUE(lista->isVisible());
    filial->hidePopup();
    // a click on its arrow
    clica(filial, QPoint(filial->width() - 5, filial->height() / 2));
    EXPECT_TRUE(lista->isVisible());
    filial->hidePopup();
    // Alt+Down with the focus in the combo
    filial->setFocus();
    QTest::keyClick(filial, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(lista->isVisible());
    // Still the single message of the first OK: opening the list three times has added none.
    EXPECT_TRUE(respostas.Texts().size() == 1) << respostas.Texts().join(u" | "_s).toStdString();

    // the second branch picked in the list with the keyboard, then OK
    QTest::keyClick(lista, Qt::Key_Down);
    // Down goes from the first row to the second and Return takes it, which gives index 1, branch
    // 002.
    QTest::keyClick(lista, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(lista->isVisible());
    EXPECT_EQ(filial->currentIndex(), 1);
    respostas.Clear();
    tela.ok();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    ASSERT_TRUE(SessaoAberta);
    EXPECT_EQ(FilialTrabalho, u"002"_s);
}

TEST_F(Login, AClosedBranchPickedFromTheListNeedsPermission258)
{
    // The seller lacks 258: a closed branch picked after "Indique o local de trabalho!" is
    // refused as a typed one is; the manager holds it and gets in.
    struct Caso {
        QString usuario;
        bool entra;
    };
    for (const Caso &c : {Caso{mundo->Vendedor(), false}, Caso{mundo->Gerente(), true}}) {
        SCOPED_TRACE(c.usuario.toStdString());
        // Both users go through the same steps inside one test, so the session and the connection
        // of the first must be renewed before the second.
        InicializaSessao();
        mundo->ReconectaGeralComoDono();
        ScriptedAnswerer respostas;
        Tela tela;
        tela.preenche(c.usuario, login_fixture::kSenha, login_fixture::kSenha, QString());
        tela.ok();
        ASSERT_EQ(respostas.Texts(), QStringList{u"Indique o local de trabalho!"_s});
        QComboBox *filial = tela.combo("EditFilial");
        // Makes sure the third item is the closed branch before it is picked by position; with
        // another order the test would pass or fail for the wrong reason.
        ASSERT_EQ(filial->itemText(2), u"003 (LOJA FECHADA) --> Desativado"_s);
        filial->setCurrentIndex(2);
        respostas.Clear();
        tela.ok();
        EXPECT_EQ(SessaoAberta, c.entra);
        if (c.entra) {
            EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
            EXPECT_EQ(FilialTrabalho, u"003"_s);
        } else {
            EXPECT_EQ(respostas.Texts(), QStringList{u"Usuário não tem permissão [258] - Logar em filial desativada "_s});
            // The text is the same as for a typed 003, but the focus is not: here it goes to the
            // branch combo, while the typed case in the refusal table ends on edtSenha.
            EXPECT_EQ(tela.foco(), u"EditFilial"_s);
            EXPECT_TRUE(tela.form.isVisible());
        }
    }
}

TEST_F(Login, ACompanyNameWithAnApostropheLogsIn)
{
    // The doubled quote is SQL's way of writing one apostrophe, so the stored name is D'ÁVILA &
    // FILHOS.
    mundo->Exec(u"UPDATE tt_cfg SET nomemp = 'D''ÁVILA & FILHOS'"_s);
    ScriptedAnswerer respostas;
    {
        Tela tela;
        tela.preenche(mundo->Vendedor(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s);
        tela.ok();
    }
    // Put back before the ASSERT, which leaves the test when it fails; other tests expect the
    // usual company name in this shared row.
    mundo->Exec(u"UPDATE tt_cfg SET nomemp = 'EMPRESA DE TESTE'"_s);
    ASSERT_TRUE(SessaoAberta) << respostas.Texts().join(u" | "_s).toStdString();
    // The table already has the usual name again, yet NOMEMP still gives the one with the
    // apostrophe: the report line carries the name as it was at login.
    Query &idfcfg = DUMMY->IDFCFG();
    idfcfg.Open();
    EXPECT_EQ(idfcfg.FieldByName(u"NOMEMP"_s).AsString(), u"D'ÁVILA & FILHOS"_s);
    EXPECT_EQ(idfcfg.FieldByName(u"APEUSU"_s).AsString(), mundo->Vendedor());
    idfcfg.Close();
}

TEST_F(Login, TheCommandLineLogsInByItself)
{
    ScriptedAnswerer respostas;
    const QString servidor = u"127.0.0.1:%1"_s.arg(testdb::cluster().port);
    {
        // Four values only: the form waits for the user.
        Tela tela({u"lojara"_s, mundo->Vendedor(), servidor, login_fixture::kSenha, login_fixture::kSenha});
        // Program name, user, server and the two passwords are there but the branch is missing, so
        // the form fills what it has and waits with the focus on EditFilial.
        QApplication::processEvents();
        EXPECT_FALSE(tela.form.LoginAutomatico());
        EXPECT_FALSE(SessaoAberta);
        EXPECT_EQ(tela.foco(), u"EditFilial"_s);
    }
    Tela tela({u"lojara"_s, mundo->Vendedor().toLower(), servidor, login_fixture::kSenha, login_fixture::kSenha, u"002"_s});
    // No key is pressed in this part. The branch as sixth entry is enough, and the login runs
    // while events are processed. The lower-case user still ends up as the registered name.
    EXPECT_TRUE(tela.form.LoginAutomatico());
    QApplication::processEvents();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_TRUE(SessaoAberta);
    EXPECT_FALSE(tela.form.isVisible());
    EXPECT_EQ(FilialTrabalho, u"002"_s);
    EXPECT_EQ(UsuarioApelido, mundo->Vendedor());
}

TEST_F(Login, ASigningCodeTheDatabaseRefusesEndsTheProcess)
{
    // Starts at -1 so that the 0 expected below can only come from the handler, which stands in
    // for the real end of the process and lets the test go on.
    int codigo = -1;
    DefineEncerramentoProcesso([&](int c) { codigo = c; });
    // Raises the minimum version the database demands above the one in use. The message quotes
    // this same value, 99,00. It goes back to 7,00 as soon as the form is gone, since the other
    // logins need to pass this check.
    mundo->Exec(u"UPDATE tt_idf SET verseg = '99,00'"_s);
    ScriptedAnswerer respostas;
    {
        Tela tela;
        tela.preenche(mundo->Vendedor(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s);
        tela.ok();
    }
    mundo->Exec(u"UPDATE tt_idf SET verseg = '7,00'"_s);
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"A LJSEGUR.dll está com uma versão inferior a mínima exigida pelo sistema(99,00)."_s});
    EXPECT_FALSE(LoginIniciado);
    EXPECT_FALSE(SessaoAberta);
}

TEST_F(Login, OnlyTheUsersOwnTemporaryFilesAreDeleted)
{
    // The user's folder holds his files and another user's; another folder (the system's, or
    // another person's) holds files of the same name.
    QDir().mkpath(mundo->PastaTemporaria());
    const QString outraPasta = mundo->PastaTemporaria() + u"/../outro-usuario"_s;
    QDir().mkpath(outraPasta);
    auto cria = [](const QString &arquivo) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    // For this user the names starting with $012 are his: the first two must go. $011a.DB has
    // another number, and x$012.DB has the right one but not at the start, so both must stay.
    for (const QString &nome : {u"$012a.DB"_s, u"$012.tmp"_s, u"$011a.DB"_s, u"x$012.DB"_s})
        cria(mundo->PastaTemporaria() + u'/' + nome);
    cria(outraPasta + u"/$012a.DB"_s);

    ScriptedAnswerer respostas;
    Tela tela;
    tela.preenche(mundo->Vendedor(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s);
    tela.ok();
    ASSERT_TRUE(SessaoAberta) << respostas.Texts().join(u" | "_s).toStdString();
    // The pattern matches all four names created, so whatever survives is listed. Sorting by name
    // gives the comparison a fixed order.
    QStringList restantes = QDir(mundo->PastaTemporaria()).entryList({u"*$0*"_s}, QDir::Files, QDir::Name);
    EXPECT_EQ(restantes, (QStringList{u"$011a.DB"_s, u"x$012.DB"_s}));
    EXPECT_TRUE(QFile::exists(outraPasta + u"/$012a.DB"_s));
}

TEST_F(Login, OKNeverRunsTwiceAtOnce)
{
    // While the first OK shows its message, the user presses F12 again: nothing else runs.
    struct Insistente : ScriptedAnswerer {
        TfrmSenha *form = nullptr;
        bool executando = false;
        int Answer(const MessageRequest &pedido) override
        {
            // Runs while the first OK is still waiting for its message. The key is pressed from
            // inside it, so a second run would have to start within the first.
            executando = form->ExecutandoOK();
            QTest::keyClick(form, Qt::Key_F12);
            return ScriptedAnswerer::Answer(pedido);
        }
    } respostas;
    Tela tela;
    // Must be set before OK is pressed, because Answer uses the pointer without checking it.
    respostas.form = &tela.form;
    tela.preenche(mundo->Inativo(), login_fixture::kSenha, login_fixture::kSenha, u"001"_s);
    tela.ok();
    EXPECT_TRUE(respostas.executando);
    // An inactive user is refused with one message, so a second run would have left another. The
    // flag checked next must also be down again after a refusal, or the user could not retry.
    EXPECT_EQ(respostas.Texts().size(), 1);
    EXPECT_FALSE(tela.form.ExecutandoOK());
}

// A plain TEST, without the fixture: these are pure text functions and need neither the server nor
// the form.
TEST(LoginTextos, ConnectionFailuresAndCompanyNumbers)
{
    struct Caso {
        QString mensagem, estado;
        FalhaConexao esperada;
    };
    // Either the text or the state is enough to recognise a failure: "qualquer" says nothing, but
    // 28P01 marks it as a wrong user or password, while the first row has only its text. A refused
    // connection names a server that was found, so it counts as Outra.
    const Caso casos[] = {
        {u"FATAL:  password authentication failed for user \"X\""_s, {}, FalhaConexao::UsuarioSenha},
        {u"qualquer"_s, u"28P01"_s, FalhaConexao::UsuarioSenha},
        {u"role \"X\" does not exist"_s, u"28000"_s, FalhaConexao::UsuarioSenha},
        {u"ORA-01017: invalid username/password"_s, {}, FalhaConexao::UsuarioSenha},
        {u"could not translate host name \"x\" to address: Name or service not known"_s, {},
         FalhaConexao::ServidorNaoEncontrado},
        {u"ORA-12154: TNS"_s, {}, FalhaConexao::ServidorNaoEncontrado},
        {u"ORA-06413: Connection not open"_s, {}, FalhaConexao::CaminhoInvalido},
        {u"connection to server at \"127.0.0.1\", port 1 failed: Connection refused"_s, {}, FalhaConexao::Outra},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ClassificaFalhaConexao(EDatabaseError(c.mensagem, c.estado)), c.esperada) << c.mensagem.toStdString();
    // For a failure of no known kind, the user sees the database's own words after the fixed
    // opening.
    EXPECT_EQ(MensagemFalhaConexao(FalhaConexao::Outra, u"falhou"_s),
              u"Não foi possível conectar ao banco de dados!\r\n\r\nErro: \r\nfalhou"_s);
    // Only a text of exactly 14 characters is formatted. The second call passes one already
    // punctuated, 18 characters long, and gets an empty string, as the null one does. This is why
    // the caption of LOJA DOIS ends at the branch's name.
    EXPECT_EQ(FormataCNPJ(u"12345678000190"_s), u"12.345.678/0001-90"_s);
    EXPECT_EQ(FormataCNPJ(u"12.345.678/0001-90"_s), QString());
    EXPECT_EQ(FormataCNPJ(QString()), QString());
}
