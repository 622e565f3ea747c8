// The session values and the main window's shared components: start values from the station's
// settings, the shared database's queries, the status bar, the login loop of the first
// activation.
#include "shell/ljfprinc.h"

#include "ambiente_shell.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The first test below stores 1234567890123 in this variable, far above the 32-bit limit of
// 2147483647. Checking the declared type at compile time makes a narrower declaration stop the
// build instead of cutting ids short at run time.
static_assert(std::is_same_v<decltype(RetornoCartaCorrecao), qint64>, "the middleware's session id needs 64 bits");

TEST(Sessao, ValoresIniciaisDaSecaoGeral)
{
    struct Caso {
        const char *descricao;
        QList<std::pair<QString, QString>> geral;   // keys of "GERAL" in the settings file
        QString apelido, servidor, tipoBanco, logo;
    };
    const Caso casos[] = {
        {"a station that never ran: the defaults", {}, QString(), QString(), u"0"_s, u"Lojaraw.bmp"_s},
        {"the last login's values",
         {{u"ULTIMO_USUARIO"_s, u"MARIA"_s}, {u"ULTIMO_SERVIDOR"_s, u"LOJARA_POSTGRESQL"_s},
          {u"ULTIMO_TIPO_BANCO"_s, u"1"_s}, {u"IMAGEM_LOGO"_s, u"fundo.png"_s}},
         u"MARIA"_s, u"LOJARA_POSTGRESQL"_s, u"1"_s, u"fundo.png"_s},
        {"no database kind stored: Oracle's \"0\"", {{u"ULTIMO_USUARIO"_s, u"JOSE"_s}}, u"JOSE"_s, QString(), u"0"_s,
         u"Lojaraw.bmp"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        // Built anew for each case: the third case expects an empty server name although the
        // second one stored a server, so no settings may carry over.
        AmbienteShell ambiente;
        for (const auto &[chave, valor] : c.geral)
            AmbienteShell::Geral(chave, valor);
        // values a previous session left behind
        UsuarioCodigo = u"000001"_s;
        // Without a size argument fill keeps the array's present length. It dirties as many bits
        // as an earlier InicializaSessao left, and none if the array is still empty.
        PermissoesSessao.fill(true);
        RetornoCartaCorrecao = 1234567890123LL;
        SessaoAberta = true;
        // Has to run after the settings are written and the globals dirtied: the checks below
        // compare what it read from the former and cleared from the latter.
        InicializaSessao();
        EXPECT_EQ(UsuarioApelido, c.apelido);
        EXPECT_EQ(ServidorLogin, c.servidor);
        EXPECT_EQ(UltimoTipoBanco, c.tipoBanco);
        EXPECT_EQ(ArquivoLogo, c.logo);
        EXPECT_TRUE(UsuarioCodigo.isEmpty());
        EXPECT_EQ(PermissoesSessao.size(), 1000);
        EXPECT_EQ(PermissoesSessao.count(true), 0);   // nothing is allowed before a login
        EXPECT_FALSE(TemPermissao(1));
        EXPECT_EQ(RetornoCartaCorrecao, 0);
        EXPECT_TRUE(LoginPendente);
        EXPECT_FALSE(SessaoAberta);
        EXPECT_FALSE(LoginIniciado);
        EXPECT_TRUE(ArquivosTemporarios.isEmpty());
        EXPECT_FALSE(PedidoDescarteManual);
    }
}

TEST(Sessao, LogoGravadoDeVoltaAoFim)
{
    AmbienteShell ambiente;
    InicializaSessao();
    ArquivoLogo = u"outro.bmp"_s;
    FinalizaSessao();
    // Read through a new IniFile, so the value comes from the settings and not from the global.
    // The empty default makes a missing key fail the comparison.
    EXPECT_EQ(IniFile(ArquivoIni()).ReadString(u"GERAL"_s, u"IMAGEM_LOGO"_s, QString()), u"outro.bmp"_s);
    EXPECT_TRUE(ServidorLogin.isEmpty());
    InicializaSessao();
    EXPECT_EQ(ArquivoLogo, u"outro.bmp"_s);
}

TEST(Sessao, PermissaoNDaEntradaNMenosUm)
{
    InicializaSessao();
    // setBit counts from zero, so bit 306 is permission 307 (307 - 1 = 306). Permission 306 looks
    // at bit 305, which is still clear; a lookup that forgot to subtract one would give the
    // opposite answers.
    PermissoesSessao.setBit(306);
    EXPECT_TRUE(TemPermissao(307));
    EXPECT_FALSE(TemPermissao(306));
    // 0 would map to entry -1 and 1001 to entry 1000, both outside 0 to 999. Such numbers must be
    // answered with false, not looked up.
    EXPECT_FALSE(TemPermissao(0));
    EXPECT_FALSE(TemPermissao(1001));
    // The permissions are global, so the bit set here is cleared before another test runs.
    InicializaSessao();
}

class JanelaPrincipalTest : public ::testing::Test {
protected:
    // One database serves all tests of this fixture, created before the first and deleted after
    // the last. The AmbienteShell member, in contrast, is new for each test, because googletest
    // builds a fresh fixture object every time.
    static void SetUpTestSuite() { suite = new DatabaseSuite(u"janela_principal"_s); }
    static void TearDownTestSuite() { delete suite; suite = nullptr; }
    static DatabaseSuite *suite;
    AmbienteShell ambiente;
};
DatabaseSuite *JanelaPrincipalTest::suite = nullptr;

TEST_F(JanelaPrincipalTest, ConsultasDoBancoCompartilhado)
{
    TfrmMenu menu;
    // Constructing the window is enough to make it the global frmMenu. The next two checks compare
    // addresses: the window must use the very connection of the suite, not an equal second one.
    ASSERT_EQ(frmMenu, &menu);
    EXPECT_EQ(&menu.DBGeral(), &suite->Geral());
    EXPECT_EQ(&UsoGeral(), &menu.UsoGeral());

    menu.Configuracao().Open();
    EXPECT_EQ(menu.Configuracao().RecordCount(), 1);
    EXPECT_NE(menu.Configuracao().FindField(u"RBPATH"_s), nullptr);
    menu.FilialCorrente().Open();
    EXPECT_EQ(menu.FilialCorrente().RecordCount(), 1);
    EXPECT_NE(menu.FilialCorrente().FindField(u"CODLOJ"_s), nullptr);

    // the dummy row: six numeric fields, the first three with their display and edit formats
    Query &dummy = menu.qr_Dummy();
    // Unlike the two queries above, this one is expected to be open already, without a call to
    // Open.
    ASSERT_TRUE(dummy.Active());
    EXPECT_TRUE(dummy.CachedUpdates());
    EXPECT_EQ(dummy.RecordCount(), 1);
    for (const QString &campo : {u"NUMBER1"_s, u"NUMBER2"_s, u"NUMBER3"_s}) {
        EXPECT_EQ(dummy.FieldByName(campo).DisplayFormat(), u"#,###,##0.00"_s);
        EXPECT_EQ(dummy.FieldByName(campo).EditMask(), u"#######.##"_s);
    }
    dummy.Edit();
    dummy.FieldByName(u"NUMBER1"_s).SetAsFloat(1234.5);
    dummy.Post();
    // The display format groups thousands and forces two decimals, and the separators shown are
    // Brazilian: 1234.5 becomes 1.234,50.
    EXPECT_EQ(dummy.FieldByName(u"NUMBER1"_s).DisplayText(), u"1.234,50"_s);
    EXPECT_NE(dummy.FindField(u"CURRENCY3"_s), nullptr);

    // the session's shared period starts as this month up to today
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(DataInicialPeriodo, QDate(hoje.year(), hoje.month(), 1));
    EXPECT_EQ(DataFinalPeriodo, hoje);
}

TEST_F(JanelaPrincipalTest, BarraDeStatusComDezPaineis)
{
    TfrmMenu menu;
    struct Painel {
        const char *nome;
        QString texto;   // empty: filled by the program (date, computer)
        QString dica;
        int largura;
    };
    // The row order is part of the test: row i must be the panel that index i gives, and the pn
    // constants used further down are such indexes too. An empty text or a width of 0 skips that
    // check for the row.
    const Painel paineis[] = {
        {"pnCaps", u"Caps"_s, u"Tecla Caps Lock"_s, 32},
        {"pnNum", u"Num"_s, u"Tecla Num Lock"_s, 32},
        {"pnOver", u"Over"_s, u"Inserir/Sobrescrever"_s, 32},
        {"pnScr", u"Scroll"_s, u"Tecla Scroll Lock"_s, 35},
        {"pnDate", QString(), u"Data do Sistema Operacional"_s, 100},
        {"pnComputer", QString(), u"Nome do Computador"_s, 90},
        {"pnFil", u"Filial"_s, u"Unidade"_s, 32},
        {"pnUsuario", u"Usuário"_s, u"Usuário"_s, 80},
        {"pnEmpresa", u"Empresa"_s, u"Empresa"_s, 130},
        {"pnVersao", u"Versão"_s, QString(), 0},
    };
    ASSERT_EQ(menu.StatusBar1()->findChildren<QLabel *>().size(), 10);
    for (int i = 0; i < 10; ++i) {
        const Painel &p = paineis[i];
        // Looked up once by object name and once by index; both ways must lead to the same label.
        QLabel *painel = menu.StatusBar1()->findChild<QLabel *>(QString::fromLatin1(p.nome));
        ASSERT_NE(painel, nullptr) << p.nome;
        EXPECT_EQ(menu.PainelStatusWidget(i), painel);
        if (!p.texto.isEmpty())
            EXPECT_EQ(menu.TextoPainelStatus(i), p.texto) << p.nome;
        EXPECT_EQ(menu.DicaPainelStatus(i), p.dica) << p.nome;
        if (p.largura)
            EXPECT_GE(painel->minimumWidth(), p.largura) << p.nome;
    }
    // The format dd/MM/yyyy is ten characters long, so left(10) cuts off whatever follows the
    // date. Text that is no date gives an invalid QDate, which differs from today.
    EXPECT_EQ(QDate::fromString(menu.TextoPainelStatus(pnDate).left(10), u"dd/MM/yyyy"_s), QDate::currentDate());
    EXPECT_FALSE(menu.TextoPainelStatus(pnComputer).isEmpty());
    menu.DefinePainelStatus(pnUsuario, u"MARIA"_s, u"Usuário"_s);
    EXPECT_EQ(menu.TextoPainelStatus(pnUsuario), u"MARIA"_s);
}

TEST_F(JanelaPrincipalTest, LoginDaPrimeiraAtivacaoAteUmUsuarioEntrarOuSair)
{
    struct Caso {
        const char *descricao;
        QList<bool> entra;    // per showing of the login: does a user get in?
        int exibicoes;
        bool encerrou;
    };
    const Caso casos[] = {
        {"a user gets in at the first try", {true}, 1, false},
        {"the user leaves the login: the program ends", {false}, 1, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        ScriptedAnswerer respostas;   // what the after-login steps may say without a real user
        // Sets LoginPendente again, which the previous case cleared; without it the first
        // activation would have no login to show.
        InicializaSessao();
        TfrmMenu menu;
        int encerramentos = 0;
        // Counts the request to end the program instead of letting it act on the test process.
        menu.DefineEncerramento([&] { ++encerramentos; });
        QStringList exibidos;
        // Stands in for the user at each modal dialog. The name is appended first, so the first
        // showing reads entry 0 of the list. Past the end value() gives false, so an unplanned
        // extra showing counts as leaving the login and cannot repeat for ever.
        SetModalRunner([&](QDialog &dialogo) {
            exibidos << dialogo.objectName();
            SessaoAberta = c.entra.value(exibidos.size() - 1);
            return int(SessaoAberta ? QDialog::Accepted : QDialog::Rejected);
        });
        menu.FormActivate();
        menu.FormActivate();   // later activations do not log in again
        // The runner holds references to locals of this loop pass, so it is removed before they go
        // out of scope.
        SetModalRunner(nullptr);
        EXPECT_EQ(exibidos.size(), c.exibicoes);
        for (const QString &nome : exibidos)
            EXPECT_EQ(nome, u"frmSenha"_s);
        EXPECT_EQ(encerramentos, c.encerrou ? 1 : 0);
        EXPECT_FALSE(LoginPendente);
        EXPECT_EQ(SessaoAberta, !c.encerrou);
    }
    InicializaSessao();
}

TEST_F(JanelaPrincipalTest, DadosDeConexaoDoLoginParaConexoesProprias)
{
    InicializaSessao();
    // before the login records them, the shared database's parameters serve
    EXPECT_EQ(ParametrosConexaoLogin().database, suite->Geral().Params().database);
    // These values are only stored and read back; the test opens no connection with them.
    ConnectionParams login = testdb::params(suite->Name(), u"MARIA"_s, u"segredo"_s);
    DefineParametrosConexaoLogin(login);
    const ConnectionParams lidos = ParametrosConexaoLogin();
    EXPECT_EQ(lidos.host, login.host);
    EXPECT_EQ(lidos.port, login.port);
    EXPECT_EQ(lidos.user, u"MARIA"_s);
    EXPECT_EQ(lidos.password, u"segredo"_s);
    // Leaves no recorded login behind: the next reader should get the shared database's parameters
    // again, as the first check of this test does.
    InicializaSessao();
}
