// The main window's life against the real server: screens opened by name, the user's windows
// saved at a switch or at the close and reopened at the next login, the settings stored in the
// database, the session's temporary table, a close that fails, and the login left.
#include "login_fixture.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/biobject.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_menus.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfsenha.h"
#include "shell/ljsubstitutos.h"
#include "support/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QIODevice>
#include <QLineEdit>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPoint>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSize>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A screen whose close can be refused, with a dataset and a persisted grid.
class TelaDeTeste : public QWidget {
public:
    // The object names given here are keys, not decoration: the screen is found by componente, and
    // the grid's layout section is put together from the screen's name, the grid's name and the
    // user's.
    TelaDeTeste(const QString &componente, QWidget *parent) : QWidget(parent)
    {
        setObjectName(componente);
        setWindowTitle(componente);
        auto *layout = new QVBoxLayout(this);
        auto *divisor = new QSplitter(Qt::Horizontal, this);
        divisor->setObjectName(u"Splitter1"_s);
        dados = new Query(&SharedDatabase(), this);
        dados->setObjectName(u"qrFiliais"_s);
        dados->SQL().Add(u"SELECT codfil, nomfil FROM td_fil ORDER BY codfil"_s);
        dados->Open();
        grade = new DBGrid(divisor);
        grade->setObjectName(u"grdFiliais"_s);
        grade->setProperty("Tag", 20);
        grade->SetDataSet(dados);
        // Tab-separated entries that begin with the field, its width in characters and its
        // heading. NOMFIL starts at 20, which lets the grid test tell a stored 33 from the
        // starting width.
        grade->SetSelected({u"CODFIL\t5\tFilial\tF"_s, u"NOMFIL\t20\tNome\tF"_s});
        // The grid became pane 0 when it was created with the splitter as parent. This empty
        // widget is pane 1, and gives the splitter a handle to move.
        divisor->addWidget(new QWidget(divisor));
        layout->addWidget(divisor);
        resize(360, 200);
    }
    // Static, so a test can switch it after the opener has created the screen. It holds for all
    // instances until the destructor of Janela sets it back.
    static inline bool recusaFechar = false;
    Query *dados;
    DBGrid *grade;

protected:
    // An ignored close event makes close() return false and leaves the window, and the MDI frame
    // around it, open.
    void closeEvent(QCloseEvent *event) override
    {
        if (recusaFechar)
            event->ignore();
        else
            QWidget::closeEvent(event);
    }
};

// Every screen of the opener as a stand-in again (another test may have registered a real class).
void registraSubstitutos(QHash<QString, int> *criadas = nullptr)
{
    for (const TelaPorNome &tela : TelasPorNome()) {
        const QString classe = QString::fromLatin1(tela.classe);
        const QString componente = QString::fromLatin1(tela.componente);
        const QString titulo = QString::fromUtf8(tela.titulo);
        // The strings are copied into the factory, but of criadas only the pointer is. The
        // caller's hash must live as long as these factories can be called; TearDown registers
        // them again without a counter.
        RegistraFormulario(componente, [=](QWidget *parent) -> QWidget * {
            if (criadas)
                ++(*criadas)[componente];
            return new TTelaSubstituta(classe, componente, titulo, parent);
        });
    }
}

// A main window of the test's own, the program's frmMenu while it lives.
struct Janela {
    // Must stay declared before menu. Members are initialized in declaration order and the
    // TfrmMenu constructor sets frmMenu itself, so in the other order the earlier window would be
    // lost.
    TfrmMenu *anterior = frmMenu;
    TfrmMenu menu;
    int encerramentos = 0;
    QList<int> saidasComErro;
    Janela()
    {
        frmMenu = &menu;
        // Counts the request and then closes the window, so a login that is left also runs through
        // the window's close handling.
        menu.DefineEncerramento([this] {
            ++encerramentos;
            menu.close();
        });
        // Collects the exit code, so a failing close can be checked without ending the test
        // process.
        menu.DefineSaidaComErro([this](int codigo) { saidasComErro << codigo; });
        // The window state is cleared before the resize so that the 1000 x 700 size takes effect;
        // the centring checks depend on a work area of moderate size.
        menu.setWindowState(Qt::WindowNoState);
        menu.resize(1000, 700);
        menu.show();
        // Lets the show and layout events arrive before a test measures the work area.
        QApplication::processEvents();
    }
    ~Janela()
    {
        TelaDeTeste::recusaFechar = false;
        // Deleting a subwindow sends no close event, so a screen that refuses to close goes too.
        // The loop runs over the list returned by subWindowList, which deleting windows does not
        // change.
        for (QMdiSubWindow *sub : menu.AreaTrabalho()->subWindowList())
            delete sub;
        frmMenu = anterior;
    }
    // Keeps the order of TelasAbertas, the active screen first and the others from the front.
    // Tests that don't care about the order sort the result.
    QStringList telas() const
    {
        QStringList nomes;
        for (QWidget *tela : menu.TelasAbertas())
            nomes << tela->objectName();
        return nomes;
    }
    // Compares the name with its exact case, unlike AbreTela, and gives null when no such screen
    // is open. A subwindow can be without a widget, hence the first test in the condition.
    QMdiSubWindow *sub(const QString &nome) const
    {
        for (QMdiSubWindow *s : menu.AreaTrabalho()->subWindowList())
            if (s->widget() && s->widget()->objectName() == nome)
                return s;
        return nullptr;
    }
};

// Answers the login form: each entry a user who logs in (empty: the user leaves the login).
// The password-change dialog is cancelled.
struct Logins {
    QStringList usuarios;
    QStringList exibidos;
    // Runs after the old session has been closed and before the next user types, the one moment at
    // which a test can see what a switch left in the settings file.
    std::function<void()> antesDoLogin;
    int vez = 0;
    // Serves as the modal runner, so each modal dialog passes through here and is noted in
    // exibidos. Only the login form uses up an entry of usuarios; a dialog of an unknown kind is
    // rejected and leaves the queue as it is.
    int operator()(QDialog &dialogo)
    {
        exibidos << dialogo.objectName();
        if (dialogo.objectName() == u"frmAlterarSenha"_s) {
            // The ampersand that marks the shortcut letter is removed first, so "&Cancelar"
            // matches too. Clicking the button runs the dialog's own cancel code; reject() is the
            // way out when there is no such button.
            for (QPushButton *botao : dialogo.findChildren<QPushButton *>())
                if (botao->text().remove(u'&') == u"Cancelar"_s) {
                    botao->click();
                    return dialogo.result();
                }
            dialogo.reject();
            return QDialog::Rejected;
        }
        auto *senha = qobject_cast<TfrmSenha *>(&dialogo);
        if (!senha)
            return QDialog::Rejected;
        if (antesDoLogin)
            antesDoLogin();
        // Past the end of the list value() gives an empty name, which means leaving the login.
        // With one user queued and two showings, the second ends the login instead of trying the
        // same user again.
        const QString usuario = usuarios.value(vez++);
        if (usuario.isEmpty()) {
            senha->btnSaiClick();
            return QDialog::Rejected;
        }
        // Passes the program name alone, so showing the form does not start the automatic login
        // that a full argument list brings.
        senha->DefineArgumentos({u"lojara"_s});
        senha->show();
        QApplication::processEvents();
        // Types key by key into the field, as a user would, so the form's handlers for typing run;
        // setText would skip the key events.
        auto digita = [senha](const char *nome, const QString &texto) {
            QLineEdit *campo = senha->findChild<QLineEdit *>(QLatin1String(nome));
            campo->clear();
            QTest::keyClicks(campo, texto);
        };
        digita("edtUsuario", usuario);
        digita("edtSenha", usuario.endsWith(u"ANT"_s) ? u"antiga"_s : login_fixture::kSenha);
        digita("edtLojara", usuario.endsWith(u"ANT"_s) ? u"antiga"_s : login_fixture::kSenha);
        senha->findChild<QComboBox *>(u"EditFilial"_s)->setEditText(u"001"_s);
        senha->btnOKClick();
        senha->hide();
        // The result follows the session, not the click: a login that was refused leaves
        // SessaoAberta false and counts as rejected.
        return SessaoAberta ? QDialog::Accepted : QDialog::Rejected;
    }
};

// Gives the lines of a section as "key=value". A new IniFile for each call shows what is stored
// now, and a missing section gives an empty list.
QStringList secao(const QString &nome) { return IniFile(ArquivoIni()).ReadSectionValues(nome); }

} // namespace

class VidaJanela : public ::testing::Test {
protected:
    // One world of users and tables for the whole suite. What a test changes in it stays for the
    // next one, so SetUp or the test itself has to put it back.
    static void SetUpTestSuite() { mundo = new login_fixture::Mundo(u"vida_janela"_s); }
    static void TearDownTestSuite()
    {
        delete mundo;
        mundo = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        // The test before may have left the shared connection closed or with a wrong password, as
        // the one about the failing close does, so it is restored first.
        mundo->ReconectaGeralComoDono();
        // By default no user keeps settings in the database and the table is empty. With the
        // settings file removed as well, each test starts without remembered windows.
        mundo->Exec(u"UPDATE tt_usu SET cfgini = 'F'"_s);
        mundo->Exec(u"DELETE FROM tt_ini"_s);
        QFile::remove(ArquivoIni());
        registraSubstitutos();
        RegistraFormulariosLogin();
        SetModalRunner([this](QDialog &d) { return logins(d); });
    }
    void TearDown() override
    {
        // The runner points to this fixture's logins, which is destroyed right after TearDown.
        SetModalRunner(nullptr);
        registraSubstitutos();
        InicializaSessao();
    }
    // A station where nobody is logged in yet.
    void novaSessao()
    {
        // Resets the session but leaves the settings file alone: the remembered windows must
        // survive for the next login to reopen them.
        InicializaSessao();
        mundo->ReconectaGeralComoDono();
    }
    // Logs the user in at the first activation.
    void entra(Janela &janela, const QString &usuario)
    {
        // Appended, not assigned: Logins counts its position in the list, so the new user has to
        // stand after those already used.
        logins.usuarios << usuario;
        janela.menu.FormActivate();
        ASSERT_TRUE(SessaoAberta);
        ASSERT_EQ(UsuarioApelido, usuario);
    }
    static login_fixture::Mundo *mundo;
    Logins logins;
};
login_fixture::Mundo *VidaJanela::mundo = nullptr;

TEST_F(VidaJanela, CadaTelaDaTabelaAbreCentradaComoFilhaMdiEmQualquerCaixa)
{
    ScriptedAnswerer respostas;
    // the history screen is an ordinary window by its own style: the opener makes it a child
    RegistraFormulario(u"Frmhispro"_s, [](QWidget *parent) -> QWidget * {
        auto *tela = new TTelaSubstituta(u"TFrmhispro"_s, u"Frmhispro"_s, u"Histórico"_s, parent);
        // The property stands for the form's own style. For this screen the opener must overrule
        // it; the end of the test opens frmProduto with the same style and expects it to stay a
        // separate window.
        tela->setProperty("FormStyle", u"fsNormal"_s);
        return tela;
    });
    // a screen larger than the work area
    RegistraFormulario(u"frmInventario"_s, [](QWidget *parent) -> QWidget * {
        auto *tela = new TTelaSubstituta(u"TfrmInventario"_s, u"frmInventario"_s, u"Inventário"_s, parent);
        tela->resize(2400, 1800);
        return tela;
    });
    // The upper and lower case is mixed on purpose, since the opener has to find a screen in
    // whatever case its name is written. The comparison below lowers both sides for the same
    // reason.
    const QStringList nomes{
        u"frmPedCompra"_s, u"FRMLCTO"_s, u"frmproduto"_s, u"FrmHisMov"_s, u"frmRecProduto"_s, u"FRMINVENTARIO"_s,
        u"frmseparacaomer"_s, u"frmVolume"_s, u"FRMROMANEIO"_s, u"frmLogisticaEntrega"_s, u"frmconteudocarga"_s,
        u"frmCTMontagem"_s, u"FRMEFETIVAENTREGAFUTURA"_s, u"frmEtiquetasProd"_s, u"frmimpcar"_s,
        u"frmHistoricoOrcamento"_s, u"FRMIMPAUT"_s, u"frmsalest"_s, u"frmHisPro"_s, u"frmconnot"_s, u"frmFmcPre"_s};
    for (const QString &nome : nomes) {
        SCOPED_TRACE(nome.toStdString());
        // A new window for each name, so there is exactly one subwindow and no other screen
        // influences its place.
        Janela janela;
        QMdiArea *area = janela.menu.AreaTrabalho();
        ASSERT_EQ(area->objectName(), u"ImagemFundo"_s);
        janela.menu.AbreTela(nome);
        const QList<QMdiSubWindow *> subs = area->subWindowList();
        ASSERT_EQ(subs.size(), 1);
        QMdiSubWindow *sub = subs.first();
        ASSERT_NE(sub->widget(), nullptr);
        EXPECT_EQ(sub->widget()->objectName().toLower(), nome.toLower());
        EXPECT_TRUE(sub->isVisible());
        EXPECT_EQ(area->activeSubWindow(), sub);
        const QSize livre = area->viewport()->size();
        // Half of the free space on each side: in an area of 900 x 600 a screen of 360 x 200 goes
        // to (270, 200). Where the screen is larger the difference is negative, and max holds the
        // position at 0 so the title bar stays within reach.
        EXPECT_EQ(sub->pos(), QPoint(std::max(0, (livre.width() - sub->width()) / 2),
                                     std::max(0, (livre.height() - sub->height()) / 2)));
        if (nome == u"FRMINVENTARIO"_s) {
            // larger than the work area: shrunk to it, at its top left, the title bar in sight
            EXPECT_EQ(sub->pos(), QPoint(0, 0));
            EXPECT_EQ(sub->size(), livre);
        }
    }
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();

    // a name the opener does not know opens nothing
    Janela janela;
    // An unknown name and an empty one are both ignored: no subwindow appears.
    janela.menu.AbreTela(u"frmNaoExiste"_s);
    janela.menu.AbreTela(QString());
    EXPECT_TRUE(janela.menu.AreaTrabalho()->subWindowList().isEmpty());

    // a screen whose own style is not MDI and that the opener does not force stays a window
    RegistraFormulario(u"frmProduto"_s, [](QWidget *) -> QWidget * {
        auto *tela = new TTelaSubstituta(u"TfrmProduto"_s, u"frmProduto"_s, u"Cadastro"_s, nullptr);
        tela->setProperty("FormStyle", u"fsNormal"_s);
        return tela;
    });
    janela.menu.AbreTela(u"frmProduto"_s);
    EXPECT_TRUE(janela.menu.AreaTrabalho()->subWindowList().isEmpty());
    // The screen was created without a parent, so it is no descendant of the main window and is
    // searched for from the application object.
    QWidget *solta = qobject_cast<QWidget *>(LocalizaComponente(qApp, u"frmProduto"_s));
    ASSERT_NE(solta, nullptr);
    EXPECT_TRUE(solta->isWindow());
    // Nobody owns this window, and Janela only deletes the subwindows of its work area, so the
    // test deletes it.
    delete solta;
}

TEST_F(VidaJanela, SegundaAberturaTrazATelaAbertaSemCriarOutra)
{
    // Counts what the factories create. A second instance would show here even if it had replaced
    // the first one in the work area.
    QHash<QString, int> criadas;
    registraSubstitutos(&criadas);
    Janela janela;
    janela.menu.AbreTela(u"frmProduto"_s);
    janela.menu.AbreTela(u"frmVolume"_s);
    QMdiSubWindow *produto = janela.sub(u"frmProduto"_s);
    ASSERT_NE(produto, nullptr);
    QWidget *tela = produto->widget();
    // Minimized and behind frmVolume, so bringing it forward has to both restore and activate it.
    produto->showMinimized();
    ASSERT_TRUE(produto->isMinimized());

    for (const QString &nome : {u"FRMPRODUTO"_s, u"frmproduto"_s}) {
        janela.menu.AbreTela(nome);
        EXPECT_EQ(criadas.value(u"frmProduto"_s), 1);
        // The same pointers as before, for the frame and for the screen in it: what the user had
        // typed would still be there.
        ASSERT_EQ(janela.sub(u"frmProduto"_s), produto);
        EXPECT_EQ(produto->widget(), tela);
        EXPECT_FALSE(produto->isMinimized());
        EXPECT_EQ(janela.menu.AreaTrabalho()->activeSubWindow(), produto);
        EXPECT_EQ(janela.telas().first(), u"frmProduto"_s);
    }
    EXPECT_EQ(janela.menu.AreaTrabalho()->subWindowList().size(), 2);
}

TEST_F(VidaJanela, GradeGravaLarguraNaHoraESoOErroDeAtualizacaoVaiAoFormularioDeErros)
{
    // Created before the screen is opened, so the error form exists when the opener sets the
    // screen's OnUpdateError.
    TfrmMsgDBError erros;
    erros.FormCreate();
    RegistraFormulario(u"frmProduto"_s, [](QWidget *parent) -> QWidget * { return new TelaDeTeste(u"frmProduto"_s, parent); });
    // Set by hand because this test does without a login. It has to come before AbreTela, since
    // the layout section ends in the user's name.
    UsuarioApelido = u"ANA"_s;
    Janela janela;
    janela.menu.AbreTela(u"frmProduto"_s);
    auto *tela = janela.menu.AreaTrabalho()->findChild<TelaDeTeste *>(u"frmProduto"_s);
    ASSERT_NE(tela, nullptr);

    // the update error goes to the error form; edit, post and delete errors are the screen's
    EXPECT_TRUE(bool(tela->dados->OnUpdateError));
    EXPECT_FALSE(bool(tela->dados->OnPostError));
    EXPECT_FALSE(bool(tela->dados->OnDeleteError));

    // the grid keeps Ana's layout: a widened column is in the settings file at once
    ASSERT_TRUE(tela->grade->KeepsLayout());
    EXPECT_EQ(tela->grade->LayoutSection(), u"_frmProdutogrdFiliaisANA"_s);
    QHeaderView *cabecalho = tela->grade->horizontalHeader();
    // The grid stores widths in characters, and a column is that many character widths plus 8
    // pixels. With characters 7 pixels wide, 33 * 7 + 8 = 239 pixels, which must be written as 33.
    cabecalho->resizeSection(tela->grade->ColumnIndex(u"NOMFIL"_s), 33 * tela->grade->CharWidth() + 8);
    EXPECT_TRUE(secao(u"_frmProdutogrdFiliaisANA"_s).join(u' ').contains(u"NOMFIL;33"_s))
        << secao(u"_frmProdutogrdFiliaisANA"_s).join(u' ').toStdString();
    // moveSection takes visual positions, not column indexes, hence the conversion. Visual
    // position 0 is stored under the name Coluna1, so that numbering starts at one.
    cabecalho->moveSection(cabecalho->visualIndex(tela->grade->ColumnIndex(u"NOMFIL"_s)), 0);
    EXPECT_TRUE(secao(u"_frmProdutogrdFiliaisANA"_s).join(u' ').contains(u"Coluna1=NOMFIL;33"_s))
        << secao(u"_frmProdutogrdFiliaisANA"_s).join(u' ').toStdString();

    // the splitters keep 20 pixels, again each time the screen is brought forward
    auto *divisor = tela->findChild<QSplitter *>(u"Splitter1"_s);
    EXPECT_FALSE(divisor->childrenCollapsible());
    // Undoes the opener's setting, so the next check proves that a second AbreTela applies it
    // again and does not just find it unchanged.
    divisor->setChildrenCollapsible(true);
    janela.menu.AbreTela(u"frmproduto"_s);
    EXPECT_FALSE(divisor->childrenCollapsible());
    EXPECT_EQ(divisor->widget(1)->minimumWidth(), 20);
}

TEST_F(VidaJanela, TresTelasFechadasSaoTresParesEVoltamNoProximoLogin)
{
    ScriptedAnswerer respostas;
    Janela janela;
    entra(janela, mundo->Gerente());
    // the session's temporary table: a file of the user's temporary folder, one record inserting
    Query *tmp = janela.menu.TmpDados();
    ASSERT_NE(tmp, nullptr);
    EXPECT_EQ(tmp->State(), DataSetState::Insert);
    EXPECT_NE(tmp->FindField(u"APEEND"_s), nullptr);
    const QString arquivoTmp = janela.menu.NomeTmpDados();
    EXPECT_TRUE(QFile::exists(arquivoTmp));
    EXPECT_TRUE(ArquivosTemporarios.contains(arquivoTmp));

    janela.menu.AbreTela(u"frmProduto"_s);
    janela.menu.AbreTela(u"frmVolume"_s);
    janela.menu.AbreTela(u"frmRomaneio"_s);
    // Opened as Produto, Volume, Romaneio, the stack from the front is Romaneio, Volume, Produto.
    // Minimizing Produto and then raising Volume gives Volume, Romaneio, Produto, the order in
    // which the pairs must be written.
    janela.sub(u"frmProduto"_s)->showMinimized();
    janela.menu.AbreTela(u"frmVolume"_s);   // the active one
    // the active one first, then the others from the front
    const QStringList ordem{u"frmVolume"_s, u"frmRomaneio"_s, u"frmProduto"_s};
    ASSERT_EQ(janela.telas(), ordem);

    // the user switches: the window list is written, the screens close, the login comes back
    QStringList secaoNoLogin;
    // Set only after the first login, so it captures the section at the login that follows the
    // switch.
    logins.antesDoLogin = [&] { secaoNoLogin = secao(mundo->Gerente()); };
    logins.usuarios << mundo->Gerente();
    janela.menu.MenuFecharClick();
    EXPECT_EQ(secaoNoLogin, (QStringList{u"tela0=frmVolume"_s, u"status0=0"_s, u"tela1=frmRomaneio"_s,
                                         u"status1=0"_s, u"tela2=frmProduto"_s, u"status2=1"_s}));
    // One showing for the first login and one for the switch.
    EXPECT_EQ(logins.exibidos.count(u"frmSenha"_s), 2);
    ASSERT_TRUE(SessaoAberta);
    EXPECT_TRUE(janela.menu.DBGeral().Connected());

    // the station's keys
    const IniFile ini(ArquivoIni());
    EXPECT_EQ(ini.ReadString(u"GERAL"_s, u"ULTIMO_USUARIO"_s, QString()), mundo->Gerente());
    EXPECT_EQ(ini.ReadString(u"GERAL"_s, u"ULTIMO_SERVIDOR"_s, QString()), u"LOJARA_POSTGRESQL"_s);
    EXPECT_EQ(ini.ReadString(u"GERAL"_s, u"ULTIMO_TIPO_BANCO"_s, QString()), u"1"_s);
    EXPECT_EQ(ini.ReadString(u"GERAL"_s, u"PG_CON_SERVIDOR"_s, QString()), ServidorConexao);
    EXPECT_EQ(ini.ReadString(u"GERAL"_s, u"PG_CON_DATABASE"_s, QString()), BancoConexao);
    // The login was to PostgreSQL, so the key of the Oracle connection must not appear.
    EXPECT_FALSE(ini.ValueExists(u"GERAL"_s, u"ORA_CON_SID"_s));

    // the same three again, the minimized one minimized; the temporary table made anew
    QStringList reabertas = janela.telas();
    // Sorted because this check is about which screens came back, not about their order.
    std::sort(reabertas.begin(), reabertas.end());
    EXPECT_EQ(reabertas, (QStringList{u"frmProduto"_s, u"frmRomaneio"_s, u"frmVolume"_s}));
    EXPECT_TRUE(janela.sub(u"frmProduto"_s)->isMinimized());
    EXPECT_FALSE(janela.sub(u"frmVolume"_s)->isMinimized());
    // The old session's file must be gone and the new one must have another name, so two sessions
    // never share a temporary table.
    EXPECT_FALSE(QFile::exists(arquivoTmp));
    EXPECT_NE(janela.menu.NomeTmpDados(), arquivoTmp);
    SalvaTela(&janela.menu, u"frmMenu"_s);

    // the close asks while screens are open; No keeps everything
    respostas.Clear();
    respostas.Queue(mb::IDNO);
    // close() returns false when the window refuses the event, which is how the answer No becomes
    // visible here.
    EXPECT_FALSE(janela.menu.close());
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown()[0].text, u"Fechar o Lojara Delivery?"_s);
    EXPECT_EQ(respostas.Shown()[0].caption, u"Saída"_s);
    EXPECT_EQ(respostas.Shown()[0].flags, mb::YESNO | mb::ICONQUESTION);
    EXPECT_EQ(janela.telas().size(), 3);
    // Yes: saved, the temporary files deleted, the screens closed
    const QString arquivoTmp2 = janela.menu.NomeTmpDados();
    respostas.Queue(mb::IDYES);
    EXPECT_TRUE(janela.menu.close());
    EXPECT_TRUE(janela.telas().isEmpty());
    EXPECT_FALSE(QFile::exists(arquivoTmp2));
    // Three screens with a name and a state each make six lines; the earlier save was replaced,
    // not added to.
    EXPECT_EQ(secao(mundo->Gerente()).size(), 6);
    EXPECT_TRUE(janela.saidasComErro.isEmpty());

    // closed with no screen open: "tela0" empty, and nothing comes back
    novaSessao();
    // The first window still exists, closed. This one takes over frmMenu and hands it back when
    // destroyed.
    Janela outra;
    logins.usuarios << mundo->Gerente();
    outra.menu.FormActivate();
    ASSERT_EQ(outra.telas().size(), 3);
    outra.menu.AreaTrabalho()->closeAllSubWindows();
    QApplication::processEvents();
    respostas.Clear();
    EXPECT_TRUE(outra.menu.close());
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    // An empty tela0 is not the same as no section at all. It records that the user left with
    // nothing open, so the next login opens nothing; without a section the windows of DEFAULT
    // would come up.
    EXPECT_EQ(secao(mundo->Gerente()), (QStringList{u"tela0="_s, u"status0=0"_s}));
    novaSessao();
    Janela terceira;
    logins.usuarios << mundo->Gerente();
    terceira.menu.FormActivate();
    EXPECT_TRUE(terceira.telas().isEmpty());
}

TEST_F(VidaJanela, SemSecaoPropriaAsJanelasDaSecaoDefault)
{
    struct Caso {
        const char *descricao;
        QStringList secaoUsuario;   // empty: no section of the user
        QStringList esperadas;
    };
    // In the last case the x is no digit, so frmVolume opens in the normal state, and tela1 has no
    // status line to complete its pair and is dropped. The expected names are in sorted order, to
    // match the sorted list below.
    const Caso casos[] = {
        {"no section: DEFAULT's windows, an unknown name skipped", {}, {u"frmEtiquetasProd"_s, u"frmSalEst"_s}},
        {"the user's own windows", {u"tela0=frmVolume"_s, u"status0=0"_s}, {u"frmVolume"_s}},
        {"the user closed with nothing open", {u"tela0="_s, u"status0=0"_s}, {}},
        {"an odd line out and a state that is not a digit",
         {u"tela0=frmVolume"_s, u"status0=x"_s, u"tela1=frmRomaneio"_s},
         {u"frmVolume"_s}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        ScriptedAnswerer respostas;
        QFile::remove(ArquivoIni());
        IniFile ini(ArquivoIni());
        // DEFAULT covers the stored states: 1 is minimized and 2 is maximized, as the end of the
        // loop checks. The unknown screen stands in the middle to show that skipping it doesn't
        // stop the rest.
        ini.WriteString(u"DEFAULT"_s, u"tela0"_s, u"frmSalEst"_s);
        ini.WriteString(u"DEFAULT"_s, u"status0"_s, u"1"_s);
        ini.WriteString(u"DEFAULT"_s, u"tela1"_s, u"frmNaoExiste"_s);
        ini.WriteString(u"DEFAULT"_s, u"status1"_s, u"0"_s);
        ini.WriteString(u"DEFAULT"_s, u"tela2"_s, u"frmEtiquetasProd"_s);
        ini.WriteString(u"DEFAULT"_s, u"status2"_s, u"2"_s);
        // Split at the first equals sign: "tela0=" gives the key tela0 with an empty value. With
        // no lines nothing is written, so the user has no section.
        for (const QString &linha : c.secaoUsuario)
            ini.WriteString(mundo->Vendedor(), linha.section(u'=', 0, 0), linha.section(u'=', 1));
        // Comes after the file is written and leaves it alone, so the login that follows reads
        // these sections.
        novaSessao();
        Janela janela;
        entra(janela, mundo->Vendedor());
        QStringList abertas = janela.telas();
        std::sort(abertas.begin(), abertas.end());
        EXPECT_EQ(abertas, c.esperadas);
        if (c.esperadas.contains(u"frmEtiquetasProd"_s)) {
            EXPECT_TRUE(janela.sub(u"frmEtiquetasProd"_s)->isMaximized());
            EXPECT_TRUE(janela.sub(u"frmSalEst"_s)->isMinimized());
        }
    }
}

TEST_F(VidaJanela, UmaTelaQueRecusaFecharMantemOUsuario)
{
    ScriptedAnswerer respostas;
    RegistraFormulario(u"frmCTMontagem"_s, [](QWidget *parent) -> QWidget * { return new TelaDeTeste(u"frmCTMontagem"_s, parent); });
    Janela janela;
    entra(janela, mundo->Gerente());
    janela.menu.AbreTela(u"frmCTMontagem"_s);
    janela.menu.AbreTela(u"frmVolume"_s);
    // Set only now, so opening and login run as usual. The destructor of Janela takes it back.
    TelaDeTeste::recusaFechar = true;
    const QString codigo = UsuarioCodigo;

    janela.menu.TrocadeUsuarioClick();
    // The one showing is the login at the start. The refusal has to be noticed before the session
    // ends, or the user would be logged out with a screen still open.
    EXPECT_EQ(logins.exibidos.count(u"frmSenha"_s), 1);   // no login shown again
    EXPECT_TRUE(SessaoAberta);
    EXPECT_EQ(UsuarioApelido, mundo->Gerente());
    EXPECT_EQ(UsuarioCodigo, codigo);
    // Screens that had agreed to close stay closed; the switch is abandoned, not undone.
    EXPECT_EQ(janela.telas(), QStringList{u"frmCTMontagem"_s});
    EXPECT_TRUE(janela.menu.DBGeral().Connected());
    EXPECT_TRUE(respostas.Texts().filter(u"Fechar"_s).isEmpty());
}

TEST_F(VidaJanela, ConfiguracoesDoUsuarioVaoParaTT_INIEVoltamNoLogin)
{
    ScriptedAnswerer respostas;
    // Only this user keeps settings in the database; SetUp sets the flag back to F for the next
    // test.
    mundo->Exec(u"UPDATE tt_usu SET cfgini = 'T' WHERE apeusu = '%1'"_s.arg(mundo->Vendedor()));
    Janela janela;
    entra(janela, mundo->Vendedor());
    janela.menu.AbreTela(u"frmRomaneio"_s);

    QStringList secaoNoLogin;
    logins.antesDoLogin = [&] { secaoNoLogin = secao(mundo->Vendedor()); };
    logins.usuarios << mundo->Vendedor();
    janela.menu.TrocadeUsuarioClick();
    // stored in the database and cut from the file before the next login
    const QString guardado =
        mundo->Valor(u"SELECT regini FROM tt_ini WHERE codusu = '    12' AND modulo = 'SD'"_s).toString();
    EXPECT_TRUE(guardado.contains(u"tela0=frmRomaneio"_s)) << guardado.toStdString();
    // Moved, not copied: with the text in tt_ini the section must be gone from the file, so the
    // windows reopened below can only come from the database.
    EXPECT_TRUE(secaoNoLogin.isEmpty()) << secaoNoLogin.join(u' ').toStdString();
    // brought back by the login and reopened
    EXPECT_EQ(janela.telas(), QStringList{u"frmRomaneio"_s});
    EXPECT_EQ(respostas.Texts().filter(u"inicialização"_s), QStringList());

    // the database refuses the copy: rolled back, said, and the switch goes on with the file whole
    mundo->Exec(u"REVOKE INSERT, UPDATE, DELETE ON tt_ini FROM \"%1\""_s.arg(mundo->Vendedor()));
    // Another screen is opened so that the new window list differs from the stored one; otherwise
    // the last check could not tell an unchanged row from a rewritten one.
    janela.menu.AbreTela(u"frmVolume"_s);
    respostas.Clear();
    logins.usuarios << mundo->Vendedor();
    janela.menu.TrocadeUsuarioClick();
    // The rights are given back before the checks, so a failing ASSERT below can't leave the user
    // without them.
    mundo->Exec(u"GRANT INSERT, UPDATE, DELETE ON tt_ini TO \"%1\""_s.arg(mundo->Vendedor()));
    const QStringList falhas = respostas.Texts().filter(u"Falha na gravação do arquivo de inicialização. Erro: "_s);
    ASSERT_EQ(falhas.size(), 1) << respostas.Texts().join(u" | "_s).toStdString();
    // Texts and Shown run in parallel, one entry for each message, so the index found in one is
    // used in the other.
    EXPECT_EQ(respostas.Shown().at(respostas.Texts().indexOf(falhas[0])).caption, u"Erro"_s);
    // The section may be cut from the file only once the database has it. After the refused write
    // the file holds the only copy of the new list.
    EXPECT_TRUE(secaoNoLogin.contains(u"tela0=frmVolume"_s)) << secaoNoLogin.join(u' ').toStdString();
    EXPECT_TRUE(SessaoAberta);
    EXPECT_EQ(logins.exibidos.count(u"frmSenha"_s), 3);
    // An open transaction here would mean that the failed write had not been rolled back.
    EXPECT_FALSE(janela.menu.DBGeral().InTransaction());
    EXPECT_EQ(mundo->Valor(u"SELECT regini FROM tt_ini WHERE codusu = '    12' AND modulo = 'SD'"_s).toString(), guardado);
}

TEST_F(VidaJanela, ErroAoFecharFicaNoLogESaiComCodigoDiferenteDeZero)
{
    ScriptedAnswerer respostas;
    Janela janela;
    entra(janela, mundo->Gerente());
    // the shared database gone, and with a password that no longer opens it
    Connection &geral = janela.menu.DBGeral();
    // A copy, changed and set while the connection is closed, so the next attempt to open it is
    // made with the wrong password and fails.
    ConnectionParams params = geral.Params();
    params.password = u"nao-e-esta"_s;
    geral.Close();
    geral.SetParams(params);

    // The error must not keep the window open: the close succeeds, and the failure shows in the
    // exit code and in the log.
    EXPECT_TRUE(janela.menu.close());
    EXPECT_EQ(janela.saidasComErro, QList<int>{1});
    QFile log(ArquivoLogErro());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(u"Erro ao fechar o Lojara Delivery"_s));
}

TEST_F(VidaJanela, QuemSaiDoLoginNaPrimeiraAtivacaoFechaSemPerguntarNemGravar)
{
    ScriptedAnswerer respostas;
    Janela janela;
    // An empty name makes Logins press the button that leaves the login.
    logins.usuarios << QString();
    janela.menu.FormActivate();
    EXPECT_EQ(logins.exibidos, QStringList{u"frmSenha"_s});
    // The callback in Janela closes the window in turn, so the checks below cover that close as
    // well: with no session it neither asks nor records a user.
    EXPECT_EQ(janela.encerramentos, 1);
    EXPECT_FALSE(janela.menu.isVisible());
    EXPECT_FALSE(SessaoAberta);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_FALSE(IniFile(ArquivoIni()).ValueExists(u"GERAL"_s, u"ULTIMO_USUARIO"_s));
    // The temporary table belongs to a session, and no session was started.
    EXPECT_EQ(janela.menu.TmpDados(), nullptr);
}

TEST_F(VidaJanela, LancadoresBIConfiguradosEFalhaNumaSoMensagem)
{
    ScriptedAnswerer respostas;
    // The temporary QSettings object writes its value when it is destroyed at the end of the
    // statement, so the login can read it. The path does not exist, which makes loading the
    // library fail.
    QSettings(ArquivoConfiguracao(), QSettings::IniFormat).setValue(u"BI/Biblioteca"_s, u"/nao/existe/LojaraBI.so"_s);
    // Removes the setting even when an ASSERT returns early; otherwise later tests would find a BI
    // library configured.
    const auto semBI = qScopeGuard([] { QSettings(ArquivoConfiguracao(), QSettings::IniFormat).remove(u"BI"_s); });
    Janela janela;
    entra(janela, mundo->Gerente());
    // Both launchers get the same login data and differ only in the menu they fill. They are
    // checked although the library failed to load, since they must exist and be filled in all the
    // same.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        TLojaraBI *bi = janela.menu.LancadorBI(i);
        ASSERT_NE(bi, nullptr);
        EXPECT_EQ(bi->BCOTipo(), bdPostgreSQL);
        EXPECT_EQ(bi->DirConsulta(), PastaConsultasBI);
        EXPECT_EQ(bi->Usuario(), mundo->Gerente());
        EXPECT_EQ(bi->BCOUsuario(), mundo->Gerente());
        EXPECT_EQ(bi->BCOAlias(), AliasLogin);
        EXPECT_EQ(bi->BCOServidor(), ServidorInformado);
        EXPECT_EQ(bi->BCOSenha(), login_fixture::kSenha);
        EXPECT_EQ(bi->Modulo(), u"Delivery"_s);
        EXPECT_EQ(bi->MenuItem(), i == 0 ? janela.menu.Menus()->MenuItemConsultas() : janela.menu.Menus()->Consulta1());
        EXPECT_EQ(bi->MenuSobre(), janela.menu.Menus()->Ajuda2());
    }
    const QStringList falhas = respostas.Texts().filter(u"Não foi possível acionar o Lojara BI\n"_s);
    // Two launchers fail for the same reason, yet the user sees one message.
    ASSERT_EQ(falhas.size(), 1) << respostas.Texts().join(u" | "_s).toStdString();
    // Longer than the fixed text alone, so a reason follows the line break.
    EXPECT_GT(falhas[0].size(), QString(u"Não foi possível acionar o Lojara BI\n"_s).size());
    EXPECT_TRUE(SessaoAberta);   // the session goes on
}

TEST_F(VidaJanela, ATrocaDeUsuarioNaoRepeteALinhaDeComando)
{
    // The program started with the five arguments: the first login runs by itself. "Logon"
    // shows the login again without them: the user types who comes in.
    ScriptedAnswerer respostas;
    TfrmSenha login;
    // The program name comes first and the five arguments follow: user, server with port, the
    // password twice and the branch. Declared before Janela, the form also outlives the window
    // that shows it.
    login.DefineArgumentos({u"lojara"_s, mundo->Gerente(), u"127.0.0.1:%1"_s.arg(testdb::cluster().port), login_fixture::kSenha,
                            login_fixture::kSenha, u"001"_s});
    QStringList vistos;
    // Replaces the fixture's runner, because here the form has to log in by itself. Dialogs are
    // compared by address, so only this login form is let through.
    SetModalRunner([&](QDialog &d) {
        vistos << d.objectName();
        if (&d != &login)
            return int(QDialog::Rejected);
        login.show();
        QApplication::processEvents();   // the automatic login, queued by the showing
        // A successful automatic login hides the form while the events are processed. If it is
        // still visible, it is waiting for a user; its contents are noted and the login is left.
        if (login.isVisible()) {
            // nobody logged in by itself: what the form holds is what the user sees
            vistos << u"usuário "_s + login.findChild<QLineEdit *>(u"edtUsuario"_s)->text() + u", senha "_s
                          + login.findChild<QLineEdit *>(u"edtSenha"_s)->text();
            login.btnSaiClick();
        }
        login.hide();
        return SessaoAberta ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    Janela janela;
    janela.menu.FormActivate();
    ASSERT_TRUE(SessaoAberta);
    EXPECT_EQ(UsuarioApelido, mundo->Gerente());
    EXPECT_TRUE(login.LoginAutomatico());

    // The second showing must not use the arguments again, or the same user would come straight
    // back in and nobody else could take over the station.
    janela.menu.MenuFecharClick();
    EXPECT_FALSE(login.LoginAutomatico());
    // the last user is offered, the password is not
    EXPECT_EQ(vistos, (QStringList{u"frmSenha"_s, u"frmSenha"_s, u"usuário "_s + mundo->Gerente() + u", senha "_s}));
    // The runner left the second login, so there is no session and the program is asked to end
    // once.
    EXPECT_FALSE(SessaoAberta);
    EXPECT_EQ(janela.encerramentos, 1);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
}

TEST_F(VidaJanela, SemBibliotecaBINomeadaNaoHaMenusBINemAvisos)
{
    // No BI engine installed (the configuration names none): the first login and a user
    // switch show no box, and no BI menu is offered in either layout.
    ScriptedAnswerer respostas;
    // Takes the whole BI group out, so the result doesn't depend on what the configuration held
    // before.
    QSettings(ArquivoConfiguracao(), QSettings::IniFormat).remove(u"BI"_s);
    Janela janela;
    // Both users are queued at once: the first for the activation, the second for the switch.
    logins.usuarios = {mundo->Gerente(), mundo->Vendedor()};
    janela.menu.FormActivate();
    ASSERT_TRUE(SessaoAberta);
    janela.menu.TrocadeUsuarioClick();
    ASSERT_TRUE(SessaoAberta);
    EXPECT_EQ(UsuarioApelido, mundo->Vendedor());
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(janela.menu.LancadorBI(0), nullptr);
    EXPECT_EQ(janela.menu.LancadorBI(1), nullptr);
    TMenusPrincipal *menus = janela.menu.Menus();
    // AlternaLayout only flips the layout, so it is called just when the present one is not the
    // one wanted. Both get checked whichever the program starts with.
    for (bool arvore : {true, false}) {
        SCOPED_TRACE(arvore ? "tree layout" : "classic layout");
        if (menus->LayoutNovo() != arvore)
            menus->AlternaLayout();
        // The action of a submenu is its entry in the menu above, so an invisible action means the
        // user is not offered the menu at all.
        EXPECT_FALSE(menus->MenuItemConsultas()->menuAction()->isVisible());
        EXPECT_TRUE(menus->MenuItemConsultas()->actions().isEmpty());
        // isHidden asks about the panel itself; isVisible would also be false merely because a
        // parent is not shown.
        EXPECT_TRUE(janela.menu.findChild<QWidget *>(u"pnl_consultas"_s)->isHidden());
        for (QAction *item : menus->Ajuda2()->actions())
            EXPECT_FALSE(item->text().contains(u"BI"_s)) << item->text().toStdString();
    }
}

TEST_F(VidaJanela, TrocaDeSenhaCanceladaSoVoltaAoLoginQuandoForcada)
{
    struct Caso {
        const char *descricao;
        const char *validade;   // the user's password is valid until (SQL)
        QStringList exibidos;
        bool sessaoAberta;
    };
    const Caso casos[] = {
        {"an expired password: the change is forced, Cancel brings the login back", "current_date - 1",
         {u"frmSenha"_s, u"frmAlterarSenha"_s, u"frmSenha"_s}, false},
        {"expiring in 3 days, the user agrees to change it: Cancel keeps the session", "current_date + 3",
         {u"frmSenha"_s, u"frmAlterarSenha"_s}, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        // SetUp runs once for each test, not for each case, so the session and the connection are
        // reset here by hand.
        InicializaSessao();
        mundo->ReconectaGeralComoDono();
        const QString usuario = mundo->Vendedor();
        mundo->Exec(u"UPDATE tt_cfg SET expirar_senha = 30"_s);
        // The validity is an SQL expression and goes in without quotes, so the server works it out
        // from its own date.
        mundo->Exec(u"UPDATE tt_usu SET valsen = %1 WHERE apeusu = '%2'"_s.arg(QString::fromUtf8(c.validade), usuario));
        ScriptedAnswerer respostas;
        // A separate set of answers for each case, so the position in the list and the record of
        // dialogs start empty.
        Logins casoLogins;
        SetModalRunner([&casoLogins](QDialog &d) { return casoLogins(d); });
        {
            // The inner block destroys the window before the connection is changed below.
            Janela janela;
            // The empty second entry leaves the login if it comes back. With an expired password
            // that happens and the program ends; in the other case the entry is never used.
            casoLogins.usuarios << usuario << QString();
            janela.menu.FormActivate();
            EXPECT_EQ(casoLogins.exibidos, c.exibidos);
            EXPECT_EQ(SessaoAberta, c.sessaoAberta);
            EXPECT_EQ(janela.encerramentos, c.sessaoAberta ? 0 : 1);
        }
        mundo->ReconectaGeralComoDono();
        // SetUp does not touch these two columns, so the test puts them back itself. Left as they
        // were, they would bring the password dialog into later logins.
        mundo->Exec(u"UPDATE tt_cfg SET expirar_senha = 0"_s);
        mundo->Exec(u"UPDATE tt_usu SET valsen = NULL WHERE apeusu = '%1'"_s.arg(usuario));
    }
    // The runner of the last case refers to answers that are already destroyed, so the fixture's
    // own runner is put back.
    SetModalRunner([this](QDialog &d) { return logins(d); });
}
