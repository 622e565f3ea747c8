// The main window's commands: the classic menu and toolbar, the tree menu and its panel, the
// colour schemes and layouts kept in the settings file, the background picture, the session's
// permissions (also after a real login), and the picking / goods-checking commands that share
// one screen.
#include "ambiente_shell.h"
#include "login_fixture.h"

#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
#include "platform/answerer.h"
#include "platform/widgets/imagelist.h"
#include "shell/ljfdummy.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_menus.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfsenha.h"
#include "shell/ljsubstitutos.h"
#include "support/answerer_script.h"
#include "support/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStatusBar>
#include <QStringList>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

// Records the addresses the program asks the desktop to open.
class Navegador : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by the slot's name through the meta-object, so the class needs
    // Q_OBJECT, abre has to be a slot, and the moc output is included at the end of the file.
    Navegador()
    {
        for (const char *esquema : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(esquema), this, "abre");
    }
    // The handlers are registered for the whole process, so they are removed here and later tests
    // don't reach an object that is gone.
    ~Navegador() override
    {
        for (const char *esquema : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(esquema));
    }
    QList<QUrl> abertos;
public Q_SLOTS:
    void abre(const QUrl &url) { abertos.append(url); }
};

// Stand-ins for every screen the menus open, in place of any real screen registered earlier in
// this test program (those open their own data when created).
void registraSubstitutas()
{
    // Replaces the factory of each name in the table, registered before or not. That keeps these
    // tests free of a database: a click is judged by which screen appears, not by what the screen
    // loads.
    for (const TelaPorNome &tela : TelasPorNome()) {
        const QString classe = QString::fromLatin1(tela.classe);
        const QString componente = QString::fromLatin1(tela.componente);
        const QString titulo = QString::fromUtf8(tela.titulo);
        // The factory runs long after this loop has ended, so the three strings are captured by
        // value.
        RegistraFormulario(componente, [=](QWidget *parent) -> QWidget * {
            if (componente == u"frmSeparacaoMer"_s)
                return new TSeparacaoMerSubstituta(parent);
            return new TTelaSubstituta(classe, componente, titulo, parent);
        });
    }
}

// The main window of a station without a session: its own settings file, no login loop.
class Menus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session, the screen factories and the modal runner are prepared before the window is
        // built, so nothing done by its constructor can reach a real screen or block on a dialog.
        InicializaSessao();
        LoginPendente = false;
        registraSubstitutas();
        dialogos.clear();
        // No dialog is executed: its class name is noted and the caller gets Rejected, as if the
        // person had left it. Tests read the names from dialogos.
        SetModalRunner([this](QDialog &d) {
            dialogos.append(NomeClasseObjeto(&d));
            return int(QDialog::Rejected);
        });
        janela = std::make_unique<TfrmMenu>();
        janela->DefineEncerramento([] {});
        // A maximized window would not keep the size set on the next line, and several tests
        // calculate positions and heights from the window's size.
        janela->setWindowState(Qt::WindowNoState);
        janela->resize(1100, 720);
        menus = janela->Menus();
    }
    void TearDown() override
    {
        // The window goes first, while the runner is still in place for a dialog it might open on
        // its way out. The runner holds this fixture's pointer, so it mustn't outlive the test.
        janela.reset();
        SetModalRunner(nullptr);
    }

    // Tests that need real geometry, visibility or focus call this; the others work on the hidden
    // window. Events are processed after each step so that sizes and visibility are settled. With
    // no layout stored it leaves the tree layout on.
    void mostra()
    {
        janela->show();
        QApplication::processEvents();
        menus->AplicaLayout();   // what the window's first show runs
        QApplication::processEvents();
    }
    // Finds by object name at any depth and gives null when there is none. The tests use the
    // result directly, so an object renamed in the window also has to be renamed here.
    template <typename T = QWidget> T *w(const QString &nome) { return janela->findChild<T *>(nome); }
    QAction *acao(const QString &nome) { return janela->findChild<QAction *>(nome); }
    QTreeWidget *arvore() { return w<QTreeWidget>(u"TreeMenu"_s); }
    // The screen of that name among the work area's windows.
    QWidget *tela(const QString &nome)
    {
        // The form names are compared without regard to case, and the first match wins. Null means
        // no such screen is open, which some tests expect.
        for (QMdiSubWindow *sub : janela->AreaTrabalho()->subWindowList())
            if (sub->widget() && sub->widget()->objectName().compare(nome, Qt::CaseInsensitive) == 0)
                return sub->widget();
        return nullptr;
    }
    // A screen opened in the work area as the form opener does it.
    QWidget *abreNaArea(const QString &nome, const QString &titulo = QString())
    {
        QWidget *t = CriaFormulario(nome);
        if (!titulo.isEmpty())
            t->setWindowTitle(titulo);
        // The area wraps the screen in a QMdiSubWindow that becomes its parent. Removing a screen
        // completely therefore means deleting parentWidget(), not the screen itself.
        janela->AreaTrabalho()->addSubWindow(t)->show();
        return t;
    }
    // True once the form opener creates screens (it is built apart from the menus).
    bool aberturaConstruida()
    {
        // Finds out by trying: it asks for one screen, looks whether it arrived and deletes it
        // again with its frame, so the work area is left as it was.
        janela->AbreTela(u"frmVolume"_s);
        QWidget *t = tela(u"frmVolume"_s);
        if (t)
            delete t->parentWidget();
        return t != nullptr;
    }
    // Clicks the tree node as a user does, with the tree panel open.
    void clicaNo(QTreeWidgetItem *no)
    {
        // ImgMenuComClick opens the panel; it is called only when the panel is hidden, so several
        // clicks in a row work whether or not the last one closed it.
        if (w(u"pn_menu"_s)->isHidden())
            menus->ImgMenuComClick();
        // A node inside a closed group or scrolled out of sight has no usable rectangle. So the
        // groups are opened, the node is scrolled to and events are processed before its place is
        // read.
        arvore()->expandAll();
        arvore()->scrollToItem(no);
        QApplication::processEvents();
        const QRect r = arvore()->visualItemRect(no);
        // A fatal failure here leaves only this helper; the calling test goes on with its own
        // checks.
        ASSERT_TRUE(r.isValid()) << no->text(0).toStdString();
        QTest::mouseClick(arvore()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // The toolbar buttons a user sees in the classic layout (the tree layout stays on).
    QStringList botoesVisiveis()
    {
        // isVisible() is false for a button whose toolbar is hidden, as it is in the tree layout.
        // So the classic layout is turned on to look, and the tree layout is put back afterwards.
        // Switching layouts also minimises the open screens.
        const bool arvore = menus->LayoutNovo();
        if (arvore)
            menus->AlternaLayout();
        QApplication::processEvents();
        QStringList nomes;
        // Qt adds a button of its own to a toolbar for items that don't fit; its name starts with
        // "qt_", so the prefix keeps it out of the list.
        for (QToolButton *b : w<QToolBar>(u"ToolBar"_s)->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
            if (!b->objectName().startsWith(u"qt_"_s) && b->isVisible())
                nomes << b->objectName();
        if (arvore)
            menus->AlternaLayout();
        return nomes;
    }
    QTreeWidgetItem *no(const QString &texto)
    {
        // The whole caption has to match: "Movimentação" must not find "Movimentação de DAV". The
        // search covers all levels, and where a caption occurs twice the first one is returned.
        const auto achados = arvore()->findItems(texto, Qt::MatchExactly | Qt::MatchRecursive);
        return achados.isEmpty() ? nullptr : achados.first();
    }

    // Declared before the window, so the station's surroundings are built first and destroyed
    // last.
    AmbienteShell ambiente;
    QStringList dialogos;
    std::unique_ptr<TfrmMenu> janela;
    TMenusPrincipal *menus = nullptr;
};

// "name|caption|Tag" of every item of the menu, submenus indented, separators "-".
QStringList descreve(QMenu *menu, const QString &recuo = QString())
{
    // Walks the menu in display order; the lines of a submenu follow directly after its own item,
    // two blanks deeper. An item with a status tip gets it as a fourth field, and a hidden one
    // ends in "oculto". An item without a Tag property reads as 0.
    QStringList linhas;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            linhas << recuo + u"-"_s;
            continue;
        }
        QString linha = recuo + a->objectName() + u"|"_s + a->text() + u"|"_s + QString::number(a->property("Tag").toInt());
        if (!a->statusTip().isEmpty())
            linha += u"|"_s + a->statusTip();
        if (!a->isVisible())
            linha += u"|oculto"_s;
        linhas << linha;
        if (a->menu())
            linhas << descreve(a->menu(), recuo + u"  "_s);
    }
    return linhas;
}

} // namespace

// ---------------------------------------------------------------- classic layout

TEST_F(Menus, MenuClassicoEBarraDeFerramentasComNomesTitulosETags)
{
    const QStringList principal{
        u"SParceiro1|Parceiro|0"_s,
        u"  MovimentacaoDAV|Movimentação de DAV|324"_s,
        u"Produtos|Produtos|0"_s,
        u"  ProdutosCadastro|Cadastro|3"_s,
        u"  ProdutosHistorico|Histórico|201"_s,
        u"  ProdutosSaldo|Saldo|40"_s,
        u"  ProdutosMovimentacao|Movimentação|201"_s,
        u"  Etiquetas|Etiquetas|235"_s,
        u"  -"_s,
        u"  ProdutosLancamentoEstoque|Lançamento no Estoque|170|Ajuste de quantidades de estoque"_s,
        u"  ProdutoInventario|Inventário|171"_s,
        u"  -"_s,
        u"  ProdutosSeparacao|Separação|83"_s,
        u"  ProdutosMontagemdeVolumes|Montagem de Volumes|84"_s,
        u"  ControledeMontagem|Controle de Montagem|84"_s,
        u"  EntragaFutura1|Entrega Futura|0"_s,
        u"  ProdutosCarga|Romaneio de Cargas|86"_s,
        u"  DistribuiodeCarga1|Distribuição de Carga|253"_s,
        u"  ContedodeCarga1|Impressão de Conteúdo de Cargas|248"_s,
        u"  ConfernciadeMercadorias1|Conferência de Mercadorias|306"_s,
        u"  ImpressaoAutomaticadeDAV1|Impressão Automática de DAV|384"_s,
        u"-"_s,
        u"MenuCompras|Compras|0"_s,
        u"  MenuRegistroDePedidos|Registro de Pedidos|72"_s,
        u"  MenuRecepcao|Recepção|239"_s,
        u"-"_s,
        u"AlterarMenu1|Alterar Menu|0"_s,
        u"-"_s,
        u"MenuFechar|Fechar|0"_s,
        u"mi_PadraoCores|Menu Claro|0|oculto"_s,   // the dark scheme is shown
        u"  msi_PadraoClaro|Padrão claro|0"_s,
        u"  msi_Padraoescuro|Padrão escuro|0"_s,
    };
    EXPECT_EQ(descreve(w<QMenu>(u"Principal"_s)), principal);

    // the five top items of the menu bar "Menu", in order
    QStringList topo;
    // The name comes from the menu and the caption from its action in the bar, so the two can be
    // checked together. A bar item without a menu isn't allowed here.
    for (QAction *a : w<QMenuBar>(u"Menu"_s)->actions())
        topo << a->menu()->objectName() + u"|"_s + a->text();
    EXPECT_EQ(topo, (QStringList{u"Principal|Principal"_s, u"MenuItemConsultas|Consultas"_s, u"Editar1|Editar"_s,
                                 u"Janela1|Janela"_s, u"Ajuda2|Ajuda"_s}));
    // The accessors must return the same objects that are found by name, as other code can reach
    // these menus either way.
    EXPECT_EQ(menus->MenuItemConsultas(), w<QMenu>(u"MenuItemConsultas"_s));
    EXPECT_EQ(menus->Ajuda2(), w<QMenu>(u"Ajuda2"_s));
    EXPECT_EQ(menus->Consulta1(), w<QMenu>(u"Consulta1"_s));
    // The blanks after "BI" are part of the caption and are compared too.
    EXPECT_EQ(menus->Consulta1()->title(), u"BI   "_s);

    EXPECT_EQ(descreve(w<QMenu>(u"Editar1"_s)),
              (QStringList{u"miRecortar|Recortar|0"_s, u"miCopiar|Copiar|0"_s, u"miColar|Colar|0"_s,
                           u"miApagar|Apagar|0"_s, u"miSelecionarTudo|SelecionarTudo|0"_s}));
    EXPECT_EQ(acao(u"miRecortar"_s)->shortcut(), QKeySequence(u"Ctrl+X"_s));
    EXPECT_EQ(acao(u"miApagar"_s)->shortcut(), QKeySequence(u"Ctrl+Del"_s));
    EXPECT_EQ(descreve(w<QMenu>(u"Janela1"_s)),
              (QStringList{u"miCascata|Cascata|0"_s, u"miOrganizarIcones|Organizar Ícones|0"_s,
                           u"miMinimizarAtual|Minimizar Atual|0"_s, u"miMinimizarTodas|Minimizar Todas|0"_s,
                           u"miFecharAtual|Fechar Atual|0"_s, u"miFecharTodas|Fechar Todas|0"_s}));
    EXPECT_EQ(descreve(w<QMenu>(u"Ajuda2"_s)),
              (QStringList{u"miConteudo|Conteudo|0"_s, u"miProcurarPor|Procurar por...|0"_s,
                           u"miComoUsar|Como usar|0"_s, u"-"_s, u"miSobre|Sobre o Lojara Delivery|0"_s}));
    for (const char *sempreDesligado : {"miConteudo", "miProcurarPor", "miComoUsar"})
        EXPECT_FALSE(acao(QString::fromLatin1(sempreDesligado))->isEnabled()) << sempreDesligado;

    // the nine toolbar buttons: name, caption, hint, Tag
    QStringList botoes;
    // Compares the buttons in the order of the toolbar's children. The third field is the hint,
    // which for bt_mon is the one text the button has, since its caption is empty.
    for (QToolButton *b : w<QToolBar>(u"ToolBar"_s)->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (!b->objectName().startsWith(u"qt_"_s))
            botoes << b->objectName() + u"|"_s + b->text() + u"|"_s + b->toolTip() + u"|"_s
                          + QString::number(b->property("Tag").toInt());
    EXPECT_EQ(botoes, (QStringList{
                          u"btProduto|Produto|Produtos|3"_s,
                          u"btHistPro|Histórico de Produtos|Histórico de Produtos|3"_s,   // 3, not 201
                          u"btSaldo|Saldo|Saldo de Estoque|40"_s,
                          u"btSeparacao|Separa|Separa os produtos para montagem dos volumes|83"_s,
                          u"btMontagem|Montagem|Montagem de volumes|84"_s,
                          u"btCarga|Cargas|Romaneio de Cargas|86"_s,
                          u"bt_mon||Controle de Montagens|84"_s,
                          u"btHistMov|Movimentação de DAV|Movimentação de DAV|324"_s,
                          u"btLogon|Logon|Entrada de novo usuário|0"_s,
                      }));
    // at least 31 x 30 pixels, wider where the caption under the picture needs it
    for (QToolButton *b : w<QToolBar>(u"ToolBar"_s)->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (!b->objectName().startsWith(u"qt_"_s)) {
            EXPECT_GE(b->width(), 31) << b->objectName().toStdString();
            EXPECT_GE(b->height(), 30) << b->objectName().toStdString();
        }
    }
    QLabel *link = w<QLabel>(u"lb_link"_s);
    EXPECT_EQ(link->text(), u"Novidades"_s);
    EXPECT_EQ(link->toolTip(), u"Novidades da versão"_s);
    EXPECT_TRUE(link->font().bold() && link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), rgb(0, 0, 255));
}

TEST_F(Menus, AboutItemShowsTheAboutBoxModally)
{
    // The runner of the fixture notes the class and returns at once. An About box opened without
    // going through it would leave dialogos empty.
    acao(u"miSobre"_s)->trigger();
    EXPECT_EQ(dialogos, QStringList{u"TfrmSobre"_s});
}

// ---------------------------------------------------------------- tree menu

TEST_F(Menus, TreeMenuHoldsTheTwentyNineRecordsAndEachNodeDoesWhatItsItemDoes)
{
    // One expected node. The level is 0 for a top node and 1 for a child, a picture of -1 means
    // none, and the Tag is the one on the menu item of that name, not a value kept on the node.
    struct No {
        const char *caption;
        int nivel;
        int imagem;
        const char *componente;   // "" for a group
        int tag;
        const char *efeito;       // a screen's name, or what happens; "" for nothing to check here
    };
    // The order matters: entry i is compared with node i and with record i. The captions are the
    // tree's own and can differ from the menu's: "Lançamentos no estoque" here, "Lançamento no
    // Estoque" there, both for ProdutosLancamentoEstoque.
    const No esperados[] = {
        {"Parceiro", 0, 46, "", 0, ""},
        {"Movimentação de DAV", 1, 38, "MovimentacaoDAV", 324, "frmHistoricoOrcamento"},
        {"Produtos", 0, 46, "", 0, ""},
        {"Cadastro", 1, 46, "ProdutosCadastro", 3, "frmProduto"},
        {"Histórico", 1, 51, "ProdutosHistorico", 201, "Frmhispro"},
        {"Saldo", 1, 57, "ProdutosSaldo", 40, "frmSalEst"},
        {"Movimentação", 1, 54, "ProdutosMovimentacao", 201, "Frmhismov"},
        {"Etiquetas", 1, 50, "Etiquetas", 235, "frmEtiquetasProd"},
        {"Lançamentos no estoque", 1, 53, "ProdutosLancamentoEstoque", 170, "FrmLcto"},
        {"Inventário", 1, 52, "ProdutoInventario", 171, "frmInventario"},
        {"Separação", 1, 63, "ProdutosSeparacao", 83, "separacao"},
        {"Montagem de Volumes", 1, 33, "ProdutosMontagemdeVolumes", 84, "frmVolume"},
        {"Entrega Futura", 1, 14, "EntragaFutura1", 0, "frmEfetivaEntregaFutura"},
        {"Controle de Montagem", 1, 20, "ControledeMontagem", 84, "frmCTMontagem"},
        {"Romaneio de Cargas", 1, 61, "ProdutosCarga", 86, "frmRomaneio"},
        {"Distribuição de Carga", 1, -1, "DistribuiodeCarga1", 253, "frmLogisticaEntrega"},
        {"Impressão de Conteúdo de Cargas", 1, -1, "ContedodeCarga1", 248, "frmIMPCAR"},
        {"Conferência de Mercadorias", 1, -1, "ConfernciadeMercadorias1", 306, "conferencia"},
        {"Impressão Automática de DAV", 1, -1, "ImpressaoAutomaticadeDAV1", 384, "frmImpAut"},
        {"Compras", 0, 14, "", 0, ""},
        {"Registro de Pedidos", 1, 15, "MenuRegistroDePedidos", 72, "frmPedCompra"},
        {"Recepção", 1, -1, "MenuRecepcao", 239, "frmRecProduto"},
        {"Ajuda", 0, 77, "", 0, ""},
        {"Sobre o Lojara", 1, -1, "miSobre", 0, "sobre"},
        {"Menu Clássico", 0, -1, "AlterarMenu1", 0, "layout"},
        {"Padrão de cores", 0, -1, "", 0, ""},
        {"Padrão claro", 1, -1, "msi_PadraoClaro", 0, "claro"},
        {"Padrão escuro", 1, -1, "msi_PadraoEscuro", 0, "escuro"},   // the item is msi_Padraoescuro
        {"Fechar", 0, 76, "MenuFechar", 0, ""},   // the user switch belongs to the window's life cycle
    };
    // With all permissions on, no click below can be refused, so any message that appears counts
    // as an error.
    PermissoesSessao.fill(true);
    mostra();
    menus->MontaMenuArvore();
    menus->MontaMenuArvore();   // a rebuild after a user switch starts from an empty tree

    // the nodes in record order (pre-order walk), each under the last node of the level above
    QList<QTreeWidgetItem *> nos;
    // The function has to call itself, which a lambda held in auto can't do by name; std::function
    // gives it a name to capture by reference.
    std::function<void(QTreeWidgetItem *)> percorre = [&](QTreeWidgetItem *n) {
        nos << n;
        for (int i = 0; i < n->childCount(); ++i)
            percorre(n->child(i));
    };
    for (int i = 0; i < arvore()->topLevelItemCount(); ++i)
        percorre(arvore()->topLevelItem(i));
    // Fatal, because the loop below indexes both lists from 0 to 28.
    ASSERT_EQ(nos.size(), 29);
    ASSERT_EQ(TabelaMenuLojara().size(), 29);

    // Asked once before the loop, because asking opens and removes a screen.
    const bool abertura = aberturaConstruida();
    for (int i = 0; i < 29; ++i) {
        const No &e = esperados[i];
        SCOPED_TRACE(e.caption);
        QTreeWidgetItem *n = nos.at(i);
        EXPECT_EQ(n->text(0), QString::fromUtf8(e.caption));
        EXPECT_EQ(n->parent() ? 1 : 0, e.nivel);
        // The tree keeps the picture number of each node under this data role, so it can be
        // compared without looking at the icon.
        EXPECT_EQ(n->data(0, Qt::UserRole + 1).toInt(), e.imagem);
        const TMenuLojara &registro = TabelaMenuLojara().at(i);
        EXPECT_EQ(registro.imagem, e.imagem);
        EXPECT_EQ(QString::fromLatin1(registro.componente), QString::fromLatin1(e.componente));
        if (*e.componente) {
            QAction *item = nullptr;
            // Compared without regard to case, as the window itself has to do: the record says
            // msi_PadraoEscuro while the item is called msi_Padraoescuro.
            for (QAction *a : janela->findChildren<QAction *>())
                if (a->objectName().compare(QString::fromLatin1(e.componente), Qt::CaseInsensitive) == 0)
                    item = a;
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->property("Tag").toInt(), e.tag);
        }

        const QString efeito = QString::fromLatin1(e.efeito);
        // Skips the groups, which have no command, and "Fechar", whose effect isn't checked here.
        if (efeito.isEmpty())
            continue;
        ScriptedAnswerer respostas;
        // Cleared for each node, so a dialog opened by an earlier click can't be taken for the
        // effect of this one.
        dialogos.clear();
        clicaNo(n);
        EXPECT_EQ(menus->ComandoSelecionado(), QString::fromLatin1(e.componente));
        EXPECT_TRUE(w(u"pn_menu"_s)->isHidden());   // a command closes the panel at once
        EXPECT_TRUE(w(u"ImgMenuSem"_s)->isHidden());
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        if (efeito == u"sobre"_s) {
            EXPECT_EQ(dialogos, QStringList{u"TfrmSobre"_s});
        } else if (efeito == u"layout"_s) {
            // The node has turned the classic layout on. It is switched back at once because the
            // clicks that follow need the tree layout.
            EXPECT_FALSE(menus->LayoutNovo());
            menus->AlternaLayout();
        } else if (efeito == u"claro"_s || efeito == u"escuro"_s) {
            EXPECT_EQ(menus->TemaClaro(), efeito == u"claro"_s);
        } else if (abertura) {
            // Picking and goods checking open the same screen, so its name can't tell them apart;
            // the window title does.
            const bool separacao = efeito == u"separacao"_s || efeito == u"conferencia"_s;
            QWidget *aberta = tela(separacao ? u"frmSeparacaoMer"_s : efeito);
            ASSERT_NE(aberta, nullptr);
            if (separacao) {
                EXPECT_EQ(aberta->windowTitle(), efeito == u"separacao"_s ? kTituloSeparacao : kTituloConferencia);
            }
            // Deletes the frame with the screen in it. This matters for "Conferência de
            // Mercadorias": with the picking screen still open, that command would ask a question
            // first instead of opening.
            delete aberta->parentWidget();
        }
    }
    if (!abertura)
        std::cout << "[   NOTE   ] the form opener is not built here: the screens each node opens were not checked\n";
}

TEST_F(Menus, TreePanelOpensClosesAndAGroupNodeOnlyExpands)
{
    mostra();
    menus->MontaMenuArvore();
    QWidget *painel = w(u"pn_menu"_s);
    EXPECT_TRUE(painel->isHidden());
    QTest::mouseClick(w(u"ImgMenuCom"_s), Qt::LeftButton);
    EXPECT_FALSE(painel->isHidden());
    EXPECT_TRUE(w(u"ImgMenuCom"_s)->isHidden());
    EXPECT_FALSE(w(u"ImgMenuSem"_s)->isHidden());
    // At the fixture's height of 720 the limit is 720 - 155 = 565. Growing by 50 until it is past
    // the limit, the panel ends between 566 and 615 pixels, so the checks take a range instead of
    // one height.
    EXPECT_EQ(painel->width(), 253);
    EXPECT_GT(painel->height(), janela->height() - 155);   // opened in steps of 50 past the limit
    EXPECT_LE(painel->height(), janela->height() - 155 + 50);
    EXPECT_EQ(painel->pos(), QPoint(2, 73));
    EXPECT_EQ(arvore()->currentItem(), arvore()->topLevelItem(0));
    EXPECT_FALSE(arvore()->topLevelItem(0)->isExpanded());
    // Opening the panel selects the first node, but that alone must not count as a command.
    EXPECT_TRUE(menus->ComandoSelecionado().isEmpty());
    EXPECT_EQ(w(u"pn_sub"_s)->height(), painel->height() - 160);

    // "Produtos": a group node expands, nothing runs, the panel stays open
    ScriptedAnswerer respostas;
    QTreeWidgetItem *produtos = no(u"Produtos"_s);
    // No scrolling is needed: the groups are closed, so the few top nodes are all near the top of
    // the tree. The rectangle is in the viewport's coordinates, so the click goes to the viewport.
    const QRect r = arvore()->visualItemRect(produtos);
    QTest::mouseClick(arvore()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(produtos->isExpanded());
    EXPECT_FALSE(painel->isHidden());
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_TRUE(dialogos.isEmpty());

    // The two pictures take turns: ImgMenuCom is shown while the panel is closed and ImgMenuSem
    // while it is open, each hiding itself when used.
    QTest::mouseClick(w(u"ImgMenuSem"_s), Qt::LeftButton);
    EXPECT_TRUE(painel->isHidden());
    EXPECT_FALSE(w(u"ImgMenuCom"_s)->isHidden());
    EXPECT_TRUE(w(u"ImgMenuSem"_s)->isHidden());

    // placement at the window's right edge follows the width
    janela->resize(1300, 720);
    // The buttons are moved when the resize is handled, so events are processed before their
    // places are read: 1300 - 91 = 1209 and 1300 - 151 = 1149.
    QApplication::processEvents();
    EXPECT_EQ(w(u"bt_link"_s)->x(), 1300 - 91);
    EXPECT_EQ(w(u"bt_site"_s)->x(), 1300 - 151);
}

// The tree panel with "Produtos" and then "Compras" opened, the window maximized on a 1366 x 768
// screen: the last node, "Fechar", stays in sight, above the picture at the panel's foot and above
// the status bar, also where a window manager's title bar and task bar take some of the height.
TEST_F(Menus, OpenGroupsLeaveFecharInSight)
{
    const int alturas[] = {
        768,   // no window manager
        740,   // a title bar
        700,   // a title bar and a task bar
    };
    PermissoesSessao.fill(true);
    mostra();
    menus->MontaMenuArvore();
    for (const int altura : alturas) {
        SCOPED_TRACE(altura);
        // Resized while the panel is closed, because the panel takes its height from the window's
        // as it opens.
        janela->resize(1366, altura);
        QApplication::processEvents();
        QTest::mouseClick(w(u"ImgMenuCom"_s), Qt::LeftButton);
        QWidget *painel = w(u"pn_menu"_s);
        ASSERT_FALSE(painel->isHidden());
        // The groups are opened in this order because "Produtos", with its many children, pushes
        // "Compras" and "Fechar" down. Each group is scrolled to before the click, as it may have
        // left the visible part.
        for (const QString &grupo : {u"Produtos"_s, u"Compras"_s}) {
            QTreeWidgetItem *aberto = no(grupo);
            arvore()->scrollToItem(aberto);
            QTest::mouseClick(arvore()->viewport(), Qt::LeftButton, {}, arvore()->visualItemRect(aberto).center());
            ASSERT_TRUE(aberto->isExpanded()) << grupo.toStdString();
        }
        QApplication::processEvents();
        if (altura == 740)
            SalvaTela(janela.get(), u"frmMenu_arvore_compras"_s);

        // what the window shows where the node is drawn, at its top and at its foot: the tree
        const QRect item = arvore()->visualItemRect(no(u"Fechar"_s));
        ASSERT_TRUE(item.isValid());
        // Two points 30 pixels in from the left, one pixel inside the top and bottom edges. A node
        // that is half covered would pass a test at one point but not at both.
        for (const QPoint &ponto : {item.topLeft() + QPoint(30, 1), item.bottomLeft() + QPoint(30, -1)}) {
            const QPoint naJanela = arvore()->viewport()->mapTo(janela.get(), ponto);
            // childAt gives the widget actually on top at that point. If the picture's panel or
            // the status bar covered the node, that widget would come back instead of the tree's
            // viewport.
            QWidget *visto = janela->childAt(naJanela);
            EXPECT_EQ(visto, arvore()->viewport())
                << "at y " << naJanela.y() << ": " << (visto ? visto->objectName().toStdString() : "nothing");
        }
        // closing a group gives the picture its room back
        no(u"Produtos"_s)->setExpanded(false);
        EXPECT_EQ(w(u"pn_sub"_s)->height(), painel->height() - 160);
        // Closes the panel so that the next height starts with a fresh opening.
        QTest::mouseClick(w(u"ImgMenuSem"_s), Qt::LeftButton);
    }
}

// ---------------------------------------------------------------- permissions

TEST_F(Menus, PermissionsDisableItemsHideButtonsAndStopTreeCommands)
{
    mostra();
    menus->MontaMenuArvore();

    // without 86
    PermissoesSessao.fill(true);
    // Permission numbers start at 1 and bits at 0, so permission 86 is bit 85.
    PermissoesSessao.clearBit(86 - 1);
    // Changing the bits alone does nothing to the window; this call carries them over to the items
    // and buttons.
    menus->AplicaPermissoes();
    EXPECT_FALSE(acao(u"ProdutosCarga"_s)->isEnabled());
    EXPECT_TRUE(acao(u"ProdutosSaldo"_s)->isEnabled());
    // Nine buttons less btCarga, the one button with Tag 86, leaves eight. Items without the
    // permission stay in the menu but disabled, while buttons disappear.
    EXPECT_EQ(botoesVisiveis().size(), 8);
    EXPECT_FALSE(botoesVisiveis().contains(u"btCarga"_s));

    ScriptedAnswerer respostas;
    // The node stays in the tree and can still be clicked. The refusal comes at the click, as a
    // message with the permission's number; the panel closes and no screen is opened.
    clicaNo(no(u"Romaneio de Cargas"_s));
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().at(0).text, u"Usuário sem a permissão: 86"_s);
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso"_s);
    EXPECT_EQ(respostas.Shown().at(0).flags, mb::OK + mb::ICONWARNING);
    EXPECT_TRUE(w(u"pn_menu"_s)->isHidden());
    EXPECT_TRUE(janela->AreaTrabalho()->subWindowList().isEmpty());
    // a disabled item's click does nothing
    respostas.Clear();
    // trigger() on a disabled QAction emits nothing, so neither a screen nor a message comes of
    // it.
    acao(u"ProdutosCarga"_s)->trigger();
    EXPECT_TRUE(janela->AreaTrabalho()->subWindowList().isEmpty());

    // nobody's permissions at all: every tagged item off, only Tag 0 left
    PermissoesSessao.fill(false);
    menus->AplicaPermissoes();
    // The items with Tag 0 ask for no permission. They include the group items such as "Produtos",
    // which must stay open to the user even when the commands in them are off.
    for (const char *tag0 : {"EntragaFutura1", "AlterarMenu1", "MenuFechar", "msi_PadraoClaro", "SParceiro1", "Produtos"})
        EXPECT_TRUE(acao(QString::fromLatin1(tag0))->isEnabled()) << tag0;
    for (const char *comTag : {"MovimentacaoDAV", "ProdutosCadastro", "ProdutosSeparacao", "ConfernciadeMercadorias1",
                               "ImpressaoAutomaticadeDAV1", "MenuRegistroDePedidos", "MenuRecepcao"})
        EXPECT_FALSE(acao(QString::fromLatin1(comTag))->isEnabled()) << comTag;
    // btLogon has Tag 0, so a user without permissions can still hand over to another one.
    EXPECT_EQ(botoesVisiveis(), QStringList{u"btLogon"_s});
    respostas.Clear();
    clicaNo(no(u"Padrão claro"_s));   // Tag 0: no check
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_TRUE(menus->TemaClaro());

    // the next login's permissions replace the last one's: 3 without 201 shows btHistPro (its
    // own Tag is 3) while the menu's "Histórico" stays off
    PermissoesSessao.fill(false);
    // Bit 2 is permission 3, which shows btProduto and btHistPro; bit 85 is permission 86, which
    // shows btCarga. With btLogon, which needs none, that makes the four buttons expected below.
    PermissoesSessao.setBit(3 - 1);
    PermissoesSessao.setBit(86 - 1);
    menus->AplicaPermissoes();
    EXPECT_TRUE(acao(u"ProdutosCarga"_s)->isEnabled());
    EXPECT_EQ(botoesVisiveis(), (QStringList{u"btProduto"_s, u"btHistPro"_s, u"btCarga"_s, u"btLogon"_s}));
    EXPECT_FALSE(acao(u"ProdutosHistorico"_s)->isEnabled());
    respostas.Clear();
    clicaNo(no(u"Histórico"_s));
    EXPECT_EQ(respostas.Texts(), QStringList{u"Usuário sem a permissão: 201"_s});
}

// A real login of a user without 86 (every other permission up to 400, like a store's seller).
TEST(MenusLogin, AfterARealLoginTheSellerHasNoLoadManifest)
{
    using namespace login_fixture;
    Mundo mundo(u"menus"_s);
    // Gives 398 rows, 400 less the two left out. The seller of this fixture already holds 307, so
    // it isn't inserted again. The user code is right-aligned to six characters, and without the
    // blanks it would name another user.
    mundo.Exec(u"INSERT INTO user_permission (filusu, codusu, numper) SELECT '001', '    12', n"
               " FROM generate_series(1, 400) AS n WHERE n NOT IN (86, 307)"_s);
    // The session is reset and the general connection is back on the owner before the login dialog
    // appears, so the login starts as it does in a fresh program.
    InicializaSessao();
    mundo.ReconectaGeralComoDono();
    DefineEncerramentoProcesso({});
    ScriptedAnswerer respostas;
    {
        // The block ends the dialog's life before the session it opened is examined.
        TfrmSenha login;
        login.DefineArgumentos({u"lojara"_s});
        login.show();
        QApplication::setActiveWindow(&login);
        QApplication::processEvents();
        // Each field is emptied first, as the dialog can offer a value of its own that the typed
        // text would be added to.
        auto digita = [&](const char *nome, const QString &texto) {
            QLineEdit *e = login.findChild<QLineEdit *>(QLatin1String(nome));
            e->clear();
            QTest::keyClicks(e, texto);
        };
        digita("edtUsuario", mundo.Vendedor());
        digita("edtSenha", kSenha);
        digita("edtLojara", kSenha);
        login.findChild<QComboBox *>(u"EditFilial"_s)->setEditText(u"001"_s);
        // F12 goes to the dialog itself, not to a field, and confirms the login.
        QTest::keyClick(&login, Qt::Key_F12);
    }
    // Stops here with the messages the login showed if it failed; what follows depends on a
    // session and on the main window in frmMenu.
    ASSERT_TRUE(SessaoAberta) << respostas.Texts().join(u" | "_s).toStdString();
    TMenusPrincipal *menus = frmMenu->Menus();
    menus->AplicaPermissoes();
    menus->MontaMenuArvore();
    EXPECT_FALSE(frmMenu->findChild<QAction *>(u"ProdutosCarga"_s)->isEnabled());
    EXPECT_TRUE(frmMenu->findChild<QAction *>(u"ProdutosSaldo"_s)->isEnabled());
    // the buttons' places in the toolbar (the window is not shown here)
    auto *barra = frmMenu->findChild<QToolBar *>(u"ToolBar"_s);
    // A button's own isVisible() is false as long as the window isn't shown, so the visibility is
    // read from the button's action in the toolbar. A name that isn't found is reported as a
    // failure, since the false returned would otherwise satisfy the check on btCarga.
    auto botaoLiberado = [barra](const QString &nome) {
        for (QAction *a : barra->actions())
            if (QWidget *b = barra->widgetForAction(a); b && b->objectName() == nome)
                return a->isVisible();
        ADD_FAILURE() << nome.toStdString();
        return false;
    };
    EXPECT_FALSE(botaoLiberado(u"btCarga"_s));
    EXPECT_TRUE(botaoLiberado(u"btMontagem"_s));

    auto *arvore = frmMenu->findChild<QTreeWidget *>(u"TreeMenu"_s);
    // The window isn't shown, so there is no place to click. The node is made current and the
    // click handler is called directly; it works on the current node.
    arvore->setCurrentItem(arvore->findItems(u"Romaneio de Cargas"_s, Qt::MatchExactly | Qt::MatchRecursive).first());
    respostas.Clear();
    menus->TreeMenuClick();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Usuário sem a permissão: 86"_s});
    // These are globals of the process, set by the real login. They are put back so that later
    // tests start without a session.
    PermissoesSessao.fill(false);
    SessaoAberta = false;
}

// ---------------------------------------------------------------- schemes, layouts, picture

TEST_F(Menus, SchemesColourThePanelsAndPersistDarkByDefault)
{
    struct Caso {
        bool claro;
        const char *item;
        QColor painel, sub;
        const char *tituloCores;
    };
    // Light comes first because the window starts dark, so each pass is a real change. The title
    // of the colour menu names the scheme one can change to, not the one in use.
    const Caso casos[] = {
        {true, "msi_PadraoClaro", rgb(255, 255, 255), rgb(194, 210, 224), "Menu Escuro"},
        {false, "msi_Padraoescuro", rgb(153, 179, 202), rgb(153, 179, 202), "Menu Claro"},
    };
    // a station that never chose: dark, and nothing stored yet
    EXPECT_FALSE(menus->TemaClaro());
    EXPECT_EQ(w(u"pn_menu"_s)->palette().color(QPalette::Window), rgb(153, 179, 202));
    // Dark is what a missing key means; building the window must not write the choice down by
    // itself.
    EXPECT_FALSE(IniFile(ArquivoIni()).ValueExists(u"GERAL"_s, u"MenuClaro"_s));

    // The banner before the first change. Each pass compares with the picture of the pass before,
    // so light must differ from dark and dark from light again.
    QImage anterior = w<QLabel>(u"ImgEsquerda"_s)->pixmap().toImage();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.item);
        acao(QString::fromLatin1(c.item))->trigger();
        EXPECT_EQ(menus->TemaClaro(), c.claro);
        EXPECT_EQ(w<QMenu>(u"mi_PadraoCores"_s)->title(), QString::fromLatin1(c.tituloCores));
        EXPECT_EQ(w(u"pn_menu"_s)->palette().color(QPalette::Window), c.painel);
        for (const char *nome : {"pn_sub", "pnl_consultas"})
            EXPECT_EQ(w(QString::fromLatin1(nome))->palette().color(QPalette::Window), c.sub) << nome;
        EXPECT_EQ(arvore()->palette().color(QPalette::Base), c.sub);
        const QImage banner = w<QLabel>(u"ImgEsquerda"_s)->pixmap().toImage();
        EXPECT_NE(banner, anterior);   // the banner of the other scheme
        anterior = banner;
        for (const char *nome : {"ImgDireita", "Image1", "ImgMenuCom", "ImgMenuSem"})
            EXPECT_FALSE(w<QLabel>(QString::fromLatin1(nome))->pixmap().isNull()) << nome;

        // stored at the state save; the next start applies light only when stored true
        menus->SalvaPreferenciasMenu();
        // The default passed is the opposite of what is expected, so a key that was never written
        // makes the check fail instead of passing by chance.
        EXPECT_EQ(IniFile(ArquivoIni()).ReadBool(u"GERAL"_s, u"MenuClaro"_s, !c.claro), c.claro);
    }
    // the selected node's colour
    EXPECT_EQ(arvore()->palette().color(QPalette::Highlight), rgb(187, 199, 253));
}

TEST_F(Menus, LayoutsSwitchPersistAndParkTheBackgroundPicture)
{
    const QString parcada = PastaTemporaria() + u"img1.jpg"_s;
    // Processes pending events first, then paints the work area into an image, so the checks see
    // what a person would see and not only the state of the objects.
    auto areaPinta = [this] {
        QApplication::processEvents();
        return janela->AreaTrabalho()->viewport()->grab().toImage();
    };
    mostra();
    QMdiArea *area = janela->AreaTrabalho();
    // The plain background colour, against which single pixels are compared to tell whether the
    // picture is painted there.
    const QRgb fundo = area->background().color().rgb();

    // first show: tree layout, picture parked in the temporary folder, nothing at the top right
    EXPECT_TRUE(menus->LayoutNovo());
    EXPECT_FALSE(w(u"pn_layoutTopo"_s)->isHidden());
    EXPECT_TRUE(w(u"ToolBar"_s)->isHidden());
    EXPECT_FALSE(acao(u"Principal"_s)->isVisible());
    EXPECT_TRUE(QFile::exists(parcada));
    EXPECT_TRUE(menus->ImagemFundo().isNull());
    QImage pintura = areaPinta();
    EXPECT_EQ(pintura.pixel(pintura.width() - 20, 20), fundo);

    // two screens open: switching minimises both and turns the classic layout on
    abreNaArea(u"frmVolume"_s);
    abreNaArea(u"frmRomaneio"_s);
    // The menu item and AlternaLayout lead to the same switch; here the item is used, as a person
    // would.
    acao(u"AlterarMenu1"_s)->trigger();
    for (QMdiSubWindow *sub : area->subWindowList())
        EXPECT_TRUE(sub->isMinimized()) << sub->widget()->objectName().toStdString();
    EXPECT_FALSE(menus->LayoutNovo());
    EXPECT_TRUE(w(u"pn_layoutTopo"_s)->isHidden());
    EXPECT_TRUE(w(u"ImgMenuCom"_s)->isHidden());
    EXPECT_FALSE(w(u"ToolBar"_s)->isHidden());
    for (const char *topo : {"Principal", "Editar1", "Janela1", "Ajuda2"})
        EXPECT_TRUE(acao(QString::fromLatin1(topo))->isVisible()) << topo;
    // no BI engine in this installation: no "Consultas"
    EXPECT_FALSE(acao(u"MenuItemConsultas"_s)->isVisible());
    // the picture is back, drawn at its own size at the work area's top right
    ASSERT_FALSE(menus->ImagemFundo().isNull());
    // Three points around the corner: inside the picture, just left of it and just below it. With
    // a picture 120 wide in an area 1000 wide, it covers columns 880 to 999 and the second point
    // is column 876, which must show the background.
    pintura = areaPinta();
    const QSize tamanho = menus->ImagemFundo().size();
    EXPECT_NE(pintura.pixel(pintura.width() - 4, 4), fundo);
    EXPECT_EQ(pintura.pixel(pintura.width() - tamanho.width() - 4, 4), fundo);
    EXPECT_EQ(pintura.pixel(pintura.width() - 4, tamanho.height() + 4), fundo);

    // stored, and the next login loads it (the default is the tree layout)
    menus->SalvaPreferenciasMenu();
    // Only the presence of a value is checked here; that it means "classic" is shown by the second
    // window, which loads it below.
    EXPECT_EQ(IniFile(ArquivoIni()).ReadString(u"MENU"_s, u"LayoutNovo"_s, QString()).isEmpty(), false);
    {
        // A second window stands for the next start: it shares nothing with the first but the
        // settings file. With the key deleted, loading again has to give the tree layout.
        TfrmMenu outra;
        outra.DefineEncerramento([] {});
        outra.Menus()->CarregaLayoutMenu();
        EXPECT_FALSE(outra.Menus()->LayoutNovo());
        IniFile(ArquivoIni()).DeleteKey(u"MENU"_s, u"LayoutNovo"_s);
        outra.Menus()->CarregaLayoutMenu();
        EXPECT_TRUE(outra.Menus()->LayoutNovo());
    }
    // the tree panel never stays open in the classic layout
    acao(u"AlterarMenu1"_s)->trigger();
    // The panel is opened in the tree layout just before switching, so the check shows that the
    // switch itself closes it.
    menus->ImgMenuComClick();
    acao(u"AlterarMenu1"_s)->trigger();
    EXPECT_TRUE(w(u"pn_menu"_s)->isHidden());
}

TEST_F(Menus, ALogoFileIsNeverParkedAndStaysInBothLayouts)
{
    // A small picture of one plain colour, saved as PNG because that format keeps colours exactly;
    // the painted pixel is compared with pure red below.
    const QString logo = ambiente.Pasta() + u"logo.png"_s;
    QImage imagem(120, 40, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    ASSERT_TRUE(imagem.save(logo));
    ArquivoLogo = logo;
    // A file that isn't there is answered with false, not with an error, and the logo loaded next
    // must be taken normally.
    EXPECT_FALSE(menus->CarregaImagemFundo(ambiente.Pasta() + u"nao_existe.png"_s));
    ASSERT_TRUE(menus->CarregaImagemFundo(logo));
    mostra();
    EXPECT_TRUE(menus->LayoutNovo());
    EXPECT_EQ(menus->ImagemFundo().size(), QSize(120, 40));
    // This is where the ordinary background picture is parked in the tree layout. With a logo, the
    // file must not appear and the picture stays loaded in both layouts.
    EXPECT_FALSE(QFile::exists(PastaTemporaria() + u"img1.jpg"_s));
    menus->AlternaLayout();
    EXPECT_EQ(menus->ImagemFundo().size(), QSize(120, 40));
    const QImage pintura = janela->AreaTrabalho()->viewport()->grab().toImage();
    // Five pixels in from the right and the top is well inside a picture of 120 by 40 in that
    // corner.
    EXPECT_EQ(pintura.pixelColor(pintura.width() - 5, 5), QColor(Qt::red));
}

// ---------------------------------------------------------------- picking and goods checking

TEST_F(Menus, PickingAndGoodsCheckingShareOneScreen)
{
    const QString perguntaSeparacao =
        u"Existe uma tela de Conferência ativa no momento. Fechar e abrir a tela de Separação de Mercadorias?"_s;
    const QString perguntaConferencia =
        u"Existe uma tela de Separação ativa no momento. Fechar e abrir a tela de Conferência de Mercadorias?"_s;
    struct Caso {
        const char *descricao;
        QString aberta;     // caption of the open screen
        bool separacao;     // the picking command (else goods checking)
        int resposta;       // answer to the question
        QString pergunta;   // empty: no question
        bool mantida;       // the open screen is still the same
    };
    // The four combinations of open screen and command, with Cancel and OK where a question comes.
    // Asking for the mode already open gives no question, whatever answer is waiting, and leaves
    // the screen as it is.
    const Caso casos[] = {
        {"picking while checking, Cancel: the checking screen stays with its data", kTituloConferencia, true,
         mb::IDCANCEL, perguntaSeparacao, true},
        {"picking twice: nothing happens", kTituloSeparacao, true, mb::IDOK, QString(), true},
        {"checking while picking, Cancel", kTituloSeparacao, false, mb::IDCANCEL, perguntaConferencia, true},
        {"checking twice: nothing happens", kTituloConferencia, false, mb::IDOK, QString(), true},
        {"picking while checking, OK: the checking screen is freed", kTituloConferencia, true, mb::IDOK,
         perguntaSeparacao, false},
        {"checking while picking, OK", kTituloSeparacao, false, mb::IDOK, perguntaConferencia, false},
    };
    const bool abertura = aberturaConstruida();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        auto *antiga = static_cast<TSeparacaoMerSubstituta *>(abreNaArea(u"frmSeparacaoMer"_s, c.aberta));
        // Mode 0 is picking and 1 goods checking. This is the first mode recorded on the screen,
        // so a kept screen must still have exactly one entry afterwards.
        antiga->DefineModo(c.aberta == kTituloSeparacao ? 0 : 1);
        // A QPointer becomes null when its object is destroyed, so it tells whether the screen
        // survived without touching it.
        QPointer<TSeparacaoMerSubstituta> guarda(antiga);
        ScriptedAnswerer respostas;
        respostas.Queue(c.resposta);
        // Each command is tried from a different place, picking from the toolbar and goods
        // checking from the menu. click() works on a button that isn't shown.
        if (c.separacao)
            w<QToolButton>(u"btSeparacao"_s)->click();
        else
            acao(u"ConfernciadeMercadorias1"_s)->trigger();

        if (c.pergunta.isEmpty()) {
            EXPECT_TRUE(respostas.Shown().isEmpty());
        } else {
            ASSERT_EQ(respostas.Shown().size(), 1);
            EXPECT_EQ(respostas.Shown().at(0).text, c.pergunta);
            EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso."_s);
            EXPECT_EQ(respostas.Shown().at(0).flags, mb::OKCANCEL + mb::ICONQUESTION);
        }
        EXPECT_EQ(!guarda.isNull(), c.mantida);
        // A kept screen must be untouched: same caption and no second mode set. A replaced one
        // must come back new, with the caption of the command and the one mode that goes with it.
        if (c.mantida) {
            EXPECT_EQ(antiga->windowTitle(), c.aberta);
            EXPECT_EQ(antiga->ModosDefinidos().size(), 1);   // not set again
        } else if (abertura) {
            auto *nova = qobject_cast<TSeparacaoMerSubstituta *>(tela(u"frmSeparacaoMer"_s));
            ASSERT_NE(nova, nullptr);
            EXPECT_EQ(nova->windowTitle(), c.separacao ? kTituloSeparacao : kTituloConferencia);
            EXPECT_EQ(nova->ModosDefinidos(), QList<int>{c.separacao ? 0 : 1});
        } else {
            EXPECT_EQ(tela(u"frmSeparacaoMer"_s), nullptr);
        }
        // The list is a copy, so the frames can be deleted while going through it. Each case has
        // to start with an empty area, or the next command would meet two screens.
        for (QMdiSubWindow *sub : janela->AreaTrabalho()->subWindowList())
            delete sub;
    }
}

// ---------------------------------------------------------------- edit and window menus, links

TEST_F(Menus, EditAndWindowMenusActOnTheActiveScreen)
{
    mostra();
    acao(u"AlterarMenu1"_s)->trigger();   // classic layout
    // without screens every window item does nothing
    for (const char *nome : {"miCascata", "miOrganizarIcones", "miMinimizarAtual", "miMinimizarTodas",
                             "miFecharAtual", "miFecharTodas"})
        acao(QString::fromLatin1(nome))->trigger();

    QMdiArea *area = janela->AreaTrabalho();
    QWidget *volume = abreNaArea(u"frmVolume"_s);
    abreNaArea(u"frmRomaneio"_s);
    QWidget *etiquetas = abreNaArea(u"frmEtiquetasProd"_s);
    auto *campo = new QLineEdit(u"volume 12"_s, etiquetas);
    campo->setObjectName(u"edCampo"_s);
    campo->show();
    // The frame is activated before the field gets the focus, and events are processed after both,
    // so the assertion below sees the final state.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(etiquetas->parentWidget()));
    campo->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), campo);

    // Selects and cuts, so the text moves to the clipboard; pasting twice then gives it twice in a
    // row.
    acao(u"miSelecionarTudo"_s)->trigger();
    acao(u"miRecortar"_s)->trigger();
    EXPECT_TRUE(campo->text().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), u"volume 12"_s);
    acao(u"miColar"_s)->trigger();
    acao(u"miColar"_s)->trigger();
    EXPECT_EQ(campo->text(), u"volume 12volume 12"_s);
    // Seven characters from the start are "volume ", blank included. Deleting them from "volume
    // 12volume 12" leaves "12volume 12".
    campo->setSelection(0, 7);
    acao(u"miApagar"_s)->trigger();
    EXPECT_EQ(campo->text(), u"12volume 12"_s);

    acao(u"miMinimizarAtual"_s)->trigger();
    EXPECT_TRUE(etiquetas->parentWidget()->isMinimized());
    acao(u"miMinimizarTodas"_s)->trigger();
    for (QMdiSubWindow *sub : area->subWindowList())
        EXPECT_TRUE(sub->isMinimized());
    // Arranged icons stand on the lower edge of the work area. QRect's bottom() is the last row
    // inside the rectangle, so it equals the height less one.
    acao(u"miOrganizarIcones"_s)->trigger();
    for (QMdiSubWindow *sub : area->subWindowList())
        EXPECT_EQ(sub->geometry().bottom(), area->viewport()->height() - 1) << sub->widget()->objectName().toStdString();
    // "Fechar Atual" closes the active window, so the one to be closed is made active first. Two
    // of the three must remain, and frmVolume must be the one missing.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(volume->parentWidget()));
    acao(u"miFecharAtual"_s)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(area->subWindowList().size(), 2);
    EXPECT_EQ(tela(u"frmVolume"_s), nullptr);
    acao(u"miFecharTodas"_s)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(Menus, LinksOpenTheReleaseNotesAndTheMakersSite)
{
    ambiente.Configura(u"Sobre/Site"_s, u"https://loja.example/site"_s);
    TfrmMenu outra;   // the address is read when the window is built
    outra.DefineEncerramento([] {});
    outra.resize(1000, 700);
    outra.show();
    outra.Menus()->AplicaLayout();
    QApplication::processEvents();
    // In place before the first click, so the addresses are collected here and no browser is
    // started.
    Navegador navegador;
    QTest::mouseClick(outra.findChild<QToolButton *>(u"bt_site"_s), Qt::LeftButton);
    QTest::mouseClick(outra.findChild<QToolButton *>(u"bt_link"_s), Qt::LeftButton);
    // The two buttons belong to the tree layout and lb_link to the classic one, so the layout is
    // switched between the clicks.
    outra.Menus()->AlternaLayout();
    QApplication::processEvents();
    QTest::mouseClick(outra.findChild<QLabel *>(u"lb_link"_s), Qt::LeftButton);
    ASSERT_EQ(navegador.abertos.size(), 3);
    EXPECT_EQ(navegador.abertos.at(0), QUrl(u"https://loja.example/site"_s));
    EXPECT_TRUE(navegador.abertos.at(1).toString().contains(u"Documento_de_Libera"_s));
    // The label and the button must open the same release notes, although they are in different
    // layouts.
    EXPECT_EQ(navegador.abertos.at(2), navegador.abertos.at(1));

    // hovering: lb_link turns red, lb_link2 and lb_site show while the mouse is over their buttons
    auto *link = outra.findChild<QLabel *>(u"lb_link"_s);
    // The events are sent directly to the widgets, so the result doesn't depend on where the mouse
    // pointer is.
    QEvent entra(QEvent::Enter), sai(QEvent::Leave);
    QApplication::sendEvent(link, &entra);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), rgb(255, 0, 0));
    QApplication::sendEvent(link, &sai);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), rgb(0, 0, 255));
    auto *site = outra.findChild<QLabel *>(u"lb_site"_s);
    EXPECT_EQ(site->text(), u"https://loja.example/site"_s);
    EXPECT_TRUE(site->isHidden());
    QApplication::sendEvent(outra.findChild<QToolButton *>(u"bt_site"_s), &entra);
    EXPECT_FALSE(site->isHidden());
    QApplication::sendEvent(outra.findChild<QToolButton *>(u"bt_site"_s), &sai);
    EXPECT_TRUE(site->isHidden());
}

// ---------------------------------------------------------------- pictures for a person to judge

TEST_F(Menus, PicturesAreTheThemesIconsAndEveryToolbarButtonSaysWhatItDoes)
{
    // Every picture number the toolbar, the tree menu and the report viewer use names an icon
    // the desktop's theme (breeze where the desktop names none) draws; none is the disc drawn
    // for a number without an icon.
    QList<int> principais{46, 51, 57, 63, 33, 61, 20, 38, 76};
    // Adds the pictures of the tree menu. A negative number means the record has none, so there is
    // no icon to look for.
    for (const TMenuLojara &r : TabelaMenuLojara())
        if (r.imagem >= 0)
            principais << r.imagem;
    for (int n : principais) {
        const QString nome = NomeIconeImagem(TabelaImagens::Principais, n);
        EXPECT_FALSE(nome.isEmpty()) << n;
        EXPECT_TRUE(QIcon::hasThemeIcon(nome)) << n << " " << nome.toStdString();
    }
    // the viewer's navigation, zoom and command buttons, and the common form buttons
    for (int n : {56, 6, 60, 79, 38, 4, 0, 90, 89, 19, 71, 21, 33, 93, 50, 10, 12, 16, 49}) {
        const QString nome = NomeIconeImagem(TabelaImagens::Formularios, n);
        EXPECT_TRUE(QIcon::hasThemeIcon(nome)) << n << " " << nome.toStdString();
    }

    mostra();
    acao(u"AlterarMenu1"_s)->trigger();
    QApplication::processEvents();
    const QList<QToolButton *> botoes = w<QToolBar>(u"ToolBar"_s)->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    int vistos = 0;
    for (QToolButton *b : botoes) {
        if (b->objectName().startsWith(u"qt_"_s))
            continue;
        // Counted and compared with nine at the end, so the checks in this loop can't pass by
        // finding no buttons.
        ++vistos;
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->toolTip().isEmpty());
        // bt_mon has no caption, so neither the style nor the width is checked for it; its hint is
        // what tells the user what it does.
        if (!b->text().isEmpty())
            EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // Both pictures are brought to the same format, because images in different formats could
        // differ without looking different.
        const QImage figura = b->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
        // The drawn substitute depends on the number, so the icon is compared with the one for
        // each number from 0 to 100, all at the button picture's size.
        for (int n = 0; n <= 100; ++n)
            EXPECT_NE(figura, SharedImages::GeneratedPicture(n, 24).toImage().convertToFormat(QImage::Format_ARGB32))
                << n;
        // the caption fits the button
        if (!b->text().isEmpty())
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->text().toStdString();
    }
    EXPECT_EQ(vistos, 9);
}

TEST_F(Menus, Screenshots)
{
    PermissoesSessao.fill(true);
    // Permission 86 is taken away so that the pictures also show what a missing permission looks
    // like.
    PermissoesSessao.clearBit(86 - 1);
    mostra();
    menus->MontaMenuArvore();
    menus->AplicaPermissoes();
    menus->ImgMenuComClick();
    QTreeWidgetItem *produtos = no(u"Produtos"_s);
    // Selecting "Saldo" after its group makes the picture show an open group with one of its
    // commands highlighted.
    arvore()->setCurrentItem(produtos);
    arvore()->setCurrentItem(no(u"Saldo"_s));
    QApplication::processEvents();
    SalvaTela(janela.get(), u"frmMenu_arvore"_s);

    menus->ImgMenuSemClick();
    acao(u"AlterarMenu1"_s)->trigger();
    QWidget *volume = abreNaArea(u"frmVolume"_s);
    // A fixed place and size inside the work area, so the picture looks the same from one run to
    // the next.
    volume->parentWidget()->setGeometry(60, 60, 460, 220);
    QApplication::processEvents();
    SalvaTela(janela.get(), u"frmMenu_classico"_s);
}

#include "ljfprinc_menus_test.moc"
#include <functional>
