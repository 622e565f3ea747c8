/*
 * Builds and runs the main window's two interchangeable layouts: the classic menu bar with its
 * toolbar, and a banner with a tree panel that drops over the work area. The menu actions are the
 * centre: item() stores each command in comandos_ under the action's lower-case name, and the
 * tree, like several toolbar buttons, reaches the command through that name. A numeric property on
 * actions and buttons carries the permission number that AplicaPermissoes and TreeMenuClick check.
 * The constructor creates the widgets first, since the theme and layout methods touch them without
 * null checks. One event filter paints the work area's picture, moves the free-standing controls
 * and handles clicks on labels.
 */
#include "shell/ljfprinc_menus.h"

#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "shell/ljfdummy.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfsobre.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMargins>
#include <QLineEdit>
#include <QLinearGradient>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QObject>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizePolicy>
#include <QString>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The layout choice is kept in this section; the colour scheme is written under kSecaoGeral
// instead, see SalvaPreferenciasMenu.
const QString kSecaoMenu = u"MENU"_s;
const QString kChaveLayoutNovo = u"LayoutNovo"_s;
const QString kChaveMenuClaro = u"MenuClaro"_s;
const QString kArquivoImagemParcada = u"img1.jpg"_s;
// Name of the dynamic property holding the permission number of an action or toolbar button.
// Without the property toInt() gives 0, which asks for no permission.
const char *const kTag = "Tag";

// A Windows colour value: red in the low byte, green in the middle, blue in the high byte.
QColor corWindows(int valor) { return QColor(valor & 0xFF, (valor >> 8) & 0xFF, (valor >> 16) & 0xFF); }

// These values are in the byte order corWindows reads. For example 14734018 is E0D2C2 in
// hexadecimal, so red is C2, green D2 and blue E0: the same colour as the second light colour of
// coresTema.
constexpr int kCorPainelClaro = 16777215;
constexpr int kCorSubClaro = 14734018;
constexpr int kCorEscuro = 13284249;
constexpr int kCorNoSelecionado = 16631739;

// The list is built at the first call, not during static initialisation, and the one instance is
// reused from then on.
const TImageList &imagensCor16()
{
    static const TImageList lista(u"img_principais_cor_16"_s, TabelaImagens::Principais, 16, false);
    return lista;
}
const TImageList &imagensCor24()
{
    static const TImageList lista(u"img_principais_cor_24"_s, TabelaImagens::Principais, 24, false);
    return lista;
}
// Pictures for disabled toolbar buttons. They are read with the same indices as the colour lists,
// so one number in botao() picks both versions.
const TImageList &imagensCinza24()
{
    static const TImageList lista(u"img_principais_cinza_24"_s, TabelaImagens::Principais, 24, true);
    return lista;
}

// ---- the theme pictures, drawn for each scheme

struct CoresTema {
    // fundo1 and fundo2 are the two ends of the gradients, texto is for titles, and destaque
    // serves lines, the menu button and secondary text.
    QColor fundo1, fundo2, texto, destaque;
};
// Returns the colours in the order the struct declares them; a field added in the middle of
// CoresTema would shift the values in both lists.
CoresTema coresTema(bool claro)
{
    if (claro)
        return {QColor(0xF7, 0xF9, 0xFC), QColor(0xC2, 0xD2, 0xE0), QColor(0x1F, 0x3A, 0x5F), QColor(0x2E, 0x6D, 0xB4)};
    return {QColor(0x1B, 0x2B, 0x44), QColor(0x3C, 0x5A, 0x7E), QColor(0xF2, 0xF5, 0xF9), QColor(0x99, 0xB3, 0xCA)};
}

// Draws one half of the top banner. comTitulo marks the left half: it gets the title and slogan,
// and it also decides the direction of the gradient.
QPixmap faixa(QSize tamanho, bool claro, bool comTitulo)
{
    const CoresTema c = coresTema(claro);
    QPixmap p(tamanho);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // the left banner runs from the first colour to the second, the right one back: no seam
    QLinearGradient grad(0, 0, tamanho.width(), 0);
    grad.setColorAt(0, comTitulo ? c.fundo1 : c.fundo2);
    grad.setColorAt(1, comTitulo ? c.fundo2 : c.fundo1);
    g.fillRect(p.rect(), grad);
    g.setPen(QPen(c.destaque, 2));
    g.drawLine(0, tamanho.height() - 1, tamanho.width(), tamanho.height() - 1);
    if (comTitulo) {
        QFont f = g.font();
        f.setPixelSize(24);
        f.setBold(true);
        g.setFont(f);
        g.setPen(c.texto);
        g.drawText(QRect(14, 4, tamanho.width() - 20, 36), Qt::AlignLeft | Qt::AlignVCenter, TituloSistema);
        f.setPixelSize(11);
        f.setBold(false);
        g.setFont(f);
        g.setPen(c.destaque);
        g.drawText(QRect(74, 44, tamanho.width() - 80, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   u"Separação, entrega e estoque da loja"_s);
    }
    return p;
}

// Draws the menu button in its closed or open state. The 65 by 23 size is the geometry
// criaLayoutArvore gives both labels, so the picture is shown unscaled.
QPixmap botaoMenu(bool claro, bool aberto)
{
    const CoresTema c = coresTema(claro);
    QPixmap p(65, 23);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(c.destaque);
    g.setPen(Qt::NoPen);
    // The labels that show this picture sit at x = -2, so a left edge of 2.5 lands half a pixel
    // inside the banner and the rounded corner is not cut off.
    g.drawRoundedRect(QRectF(2.5, 1.5, 61, 20), 5, 5);
    QFont f = g.font();
    f.setPixelSize(12);
    f.setBold(true);
    g.setFont(f);
    g.setPen(claro ? Qt::white : c.fundo1);
    g.drawText(p.rect(), Qt::AlignCenter, aberto ? u"× Menu"_s : u"≡ Menu"_s);
    return p;
}

// Draws the picture at the foot of the tree panel: 253 is the panel's fixed width, and 160 the
// height alturaPainel reserves for it.
QPixmap rodapeMenu(bool claro)
{
    const CoresTema c = coresTema(claro);
    QPixmap p(253, 160);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(0, 0, 0, 160);
    // The gradient starts in the colour AplicaTema gives the tree's panel in the same scheme, so
    // the picture continues the panel without an edge. A change to one needs the same change to
    // the other.
    grad.setColorAt(0, claro ? corWindows(kCorSubClaro) : corWindows(kCorEscuro));
    grad.setColorAt(1, c.fundo2);
    g.fillRect(p.rect(), grad);
    QFont f = g.font();
    f.setPixelSize(15);
    f.setBold(true);
    g.setFont(f);
    g.setPen(claro ? c.texto : c.fundo1);
    g.drawText(QRect(0, 100, 253, 40), Qt::AlignCenter, TituloSistema);
    return p;
}

// The design picture of the work area: the product's logo.
QPixmap logoPadrao()
{
    // The format has no transparency, so nothing of that kind is lost when GuardaImagemFundo
    // writes the picture as JPG.
    QImage img(340, 120, QImage::Format_RGB32);
    img.fill(QColor(0xF4, 0xF6, 0xF9));
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x99, 0xB3, 0xCA), 3));
    g.setBrush(QColor(0x3C, 0x5A, 0x7E));
    g.drawEllipse(QRectF(18, 24, 72, 72));
    QFont f = g.font();
    f.setPixelSize(40);
    f.setBold(true);
    g.setFont(f);
    g.setPen(Qt::white);
    g.drawText(QRect(18, 24, 72, 72), Qt::AlignCenter, u"L"_s);
    f.setPixelSize(30);
    g.setFont(f);
    g.setPen(QColor(0x1F, 0x3A, 0x5F));
    g.drawText(QRect(104, 26, 230, 40), Qt::AlignLeft | Qt::AlignVCenter, u"Lojara"_s);
    f.setPixelSize(20);
    f.setBold(false);
    g.setFont(f);
    g.setPen(QColor(0x2E, 0x6D, 0xB4));
    g.drawText(QRect(106, 64, 230, 30), Qt::AlignLeft | Qt::AlignVCenter, u"Delivery"_s);
    // The painter must let go of the image before the image is converted and returned.
    g.end();
    return QPixmap::fromImage(img);
}

// The screen of that name: an MDI child of the main window or a window of the application.
QWidget *telaAberta(TfrmMenu *menu, const QString &nome)
{
    // The work area's children are looked at first; the application-wide search runs when none of
    // them has the name.
    for (QMdiSubWindow *sub : menu->AreaTrabalho()->subWindowList())
        if (QWidget *w = sub->widget(); w && w->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return w;
    // The cast turns a component that is not a widget into null, so callers test one result for
    // both "not found" and "not a screen".
    return qobject_cast<QWidget *>(LocalizaComponente(qApp, nome));
}

// The palette comes in by value, so the caller's other colour roles are kept and one role changes.
// The result has to be set on the widget again to take effect.
QPalette comCor(QPalette paleta, QPalette::ColorRole papel, const QColor &cor)
{
    paleta.setColor(papel, cor);
    return paleta;
}

// The values travel as plain int through the menu commands into executaEdicao, which handles each
// of them by name.
enum OperacaoEdicao { Recortar, Copiar, Colar, Apagar, SelecionarTudo };

} // namespace

// The rows of the tree menu in display order: caption, level, picture index (-1 for none) and the
// name of the menu action to run. A child must follow its parent, because MontaMenuArvore attaches
// it to the latest row one level up. An empty name makes a group that runs nothing. Names are
// matched without regard to case: "msi_PadraoEscuro" finds the action "msi_Padraoescuro".
const QList<TMenuLojara> &TabelaMenuLojara()
{
    static const QList<TMenuLojara> tabela{
        {"Parceiro", 0, 46, ""},
        {"Movimentação de DAV", 1, 38, "MovimentacaoDAV"},
        {"Produtos", 0, 46, ""},
        {"Cadastro", 1, 46, "ProdutosCadastro"},
        {"Histórico", 1, 51, "ProdutosHistorico"},
        {"Saldo", 1, 57, "ProdutosSaldo"},
        {"Movimentação", 1, 54, "ProdutosMovimentacao"},
        {"Etiquetas", 1, 50, "Etiquetas"},
        {"Lançamentos no estoque", 1, 53, "ProdutosLancamentoEstoque"},
        {"Inventário", 1, 52, "ProdutoInventario"},
        {"Separação", 1, 63, "ProdutosSeparacao"},
        {"Montagem de Volumes", 1, 33, "ProdutosMontagemdeVolumes"},
        {"Entrega Futura", 1, 14, "EntragaFutura1"},
        {"Controle de Montagem", 1, 20, "ControledeMontagem"},
        {"Romaneio de Cargas", 1, 61, "ProdutosCarga"},
        {"Distribuição de Carga", 1, -1, "DistribuiodeCarga1"},
        {"Impressão de Conteúdo de Cargas", 1, -1, "ContedodeCarga1"},
        {"Conferência de Mercadorias", 1, -1, "ConfernciadeMercadorias1"},
        {"Impressão Automática de DAV", 1, -1, "ImpressaoAutomaticadeDAV1"},
        {"Compras", 0, 14, ""},
        {"Registro de Pedidos", 1, 15, "MenuRegistroDePedidos"},
        {"Recepção", 1, -1, "MenuRecepcao"},
        {"Ajuda", 0, 77, ""},
        {"Sobre o Lojara", 1, -1, "miSobre"},
        {"Menu Clássico", 0, -1, "AlterarMenu1"},
        {"Padrão de cores", 0, -1, ""},
        {"Padrão claro", 1, -1, "msi_PadraoClaro"},
        {"Padrão escuro", 1, -1, "msi_PadraoEscuro"},
        {"Fechar", 0, 76, "MenuFechar"},
    };
    return tabela;
}

// The window is both Qt parent and owner of this object. The three cria... methods must run before
// AplicaTema and mostraLayoutArvore, which use the menus, toolbar, banner and tree they create.
TMenusPrincipal::TMenusPrincipal(TfrmMenu *menu) : QObject(menu), menu_(menu)
{
    setObjectName(u"MenusPrincipal"_s);
    // Has to come before the icons are made, since they are built while the menus, toolbar and
    // tree are being created.
    DefineTemaIcones();   // the pictures of the menus, toolbar and tree come from the icon theme
    imagemFundo_ = logoPadrao();
    criaMenu();
    criaBarraFerramentas();
    criaLayoutArvore();

    // the menu bar and the banner panel share the top of the window
    auto *topo = new QWidget(menu_);
    topo->setObjectName(u"pn_topoJanela"_s);
    auto *colunas = new QVBoxLayout(topo);
    colunas->setContentsMargins(0, 0, 0, 0);
    colunas->setSpacing(0);
    colunas->addWidget(barraMenu_);
    colunas->addWidget(layoutTopo_);
    // A main window has room for one menu widget, so the bar and the banner go in as one column;
    // mostraLayoutArvore then shows one and hides the other.
    menu_->setMenuWidget(topo);

    if (QMdiArea *area = menu_->AreaTrabalho())
        area->viewport()->installEventFilter(this);
    // The window's Resize and Show events drive PosicionaControles, because the banner's controls
    // and the tree panel are in no layout.
    menu_->installEventFilter(this);

    // the design: dark scheme, tree layout, tree panel hidden; the picture is parked at the
    // first show (AplicaLayout)
    AplicaTema(false);
    // The second argument is false so that the background picture is left alone while the window
    // is still being built.
    mostraLayoutArvore(true, false);
}

TMenusPrincipal::~TMenusPrincipal() = default;

// ---------------------------------------------------------------- building

QAction *TMenusPrincipal::item(QMenu *menu, const QString &nome, const QString &titulo, int tag, int imagem,
                               std::function<void()> comando, const QString &dica)
{
    // Makes one menu action and, when a command is given, registers it so that the toolbar and the
    // tree can run it by name. The picture index may be negative for none.
    QAction *acao = menu->addAction(titulo);
    acao->setObjectName(nome);
    acao->setProperty(kTag, tag);
    if (!dica.isEmpty()) {
        acao->setToolTip(dica);
        acao->setStatusTip(dica);
    }
    if (imagem >= 0)
        acao->setIcon(imagensCor16().Icone(imagem));
    if (comando) {
        // The lower-case name is the key. Inserting a name twice replaces the first command, so
        // names must differ by more than case.
        comandos_.insert(nome.toLower(), comando);
        // The connection holds its own copy of the command, so the action works without looking
        // into comandos_; a later change to the map would not reach it.
        connect(acao, &QAction::triggered, this, [comando] { comando(); });
    }
    return acao;
}

QMenu *TMenusPrincipal::submenu(QMenu *menu, const QString &nome, const QString &titulo)
{
    QMenu *sub = menu->addMenu(titulo);
    // The menu and the action that opens it are separate objects; both get the name so that a
    // search for either type finds it.
    sub->setObjectName(nome);
    sub->menuAction()->setObjectName(nome);
    return sub;
}

void TMenusPrincipal::criaMenu()
{
    barraMenu_ = new QMenuBar(menu_);
    barraMenu_->setObjectName(u"Menu"_s);
    // The inner lambda keeps the bare pointer until the click, long after this method has
    // returned, so the names passed to abre must be string literals.
    auto abre = [this](const char *nome) { return [this, nome] { abreTela(QString::fromLatin1(nome)); }; };

    principal_ = barraMenu_->addMenu(u"Principal"_s);
    principal_->setObjectName(u"Principal"_s);
    principal_->menuAction()->setObjectName(u"Principal"_s);
    QMenu *parceiro = submenu(principal_, u"SParceiro1"_s, u"Parceiro"_s);
    // Read the numbers as permission, then picture: 324 is what TemPermissao is asked for, 38 the
    // index in the picture list.
    item(parceiro, u"MovimentacaoDAV"_s, u"Movimentação de DAV"_s, 324, 38, abre("frmHistoricoOrcamento"));
    QMenu *produtos = submenu(principal_, u"Produtos"_s, u"Produtos"_s);
    item(produtos, u"ProdutosCadastro"_s, u"Cadastro"_s, 3, 46, abre("frmProduto"));
    item(produtos, u"ProdutosHistorico"_s, u"Histórico"_s, 201, 51, abre("frmHisPro"));
    item(produtos, u"ProdutosSaldo"_s, u"Saldo"_s, 40, 57, abre("frmSalEst"));
    item(produtos, u"ProdutosMovimentacao"_s, u"Movimentação"_s, 201, 54, abre("frmHisMov"));
    item(produtos, u"Etiquetas"_s, u"Etiquetas"_s, 235, 50, abre("frmEtiquetasProd"));
    produtos->addSeparator();
    item(produtos, u"ProdutosLancamentoEstoque"_s, u"Lançamento no Estoque"_s, 170, 53, abre("frmLcto"),
         u"Ajuste de quantidades de estoque"_s);
    item(produtos, u"ProdutoInventario"_s, u"Inventário"_s, 171, 52, abre("frmInventario"));
    produtos->addSeparator();
    // Separation and checking share one screen in two modes, so these items go through their own
    // handlers instead of opening the screen directly.
    item(produtos, u"ProdutosSeparacao"_s, u"Separação"_s, 83, 63, [this] { ProdutosSeparacaoClick(); });
    item(produtos, u"ProdutosMontagemdeVolumes"_s, u"Montagem de Volumes"_s, 84, 33, abre("frmVolume"));
    item(produtos, u"ControledeMontagem"_s, u"Controle de Montagem"_s, 84, 20, abre("frmCTMontagem"));
    item(produtos, u"EntragaFutura1"_s, u"Entrega Futura"_s, 0, 14, abre("frmEfetivaEntregaFutura"));
    item(produtos, u"ProdutosCarga"_s, u"Romaneio de Cargas"_s, 86, 61, abre("frmRomaneio"));
    item(produtos, u"DistribuiodeCarga1"_s, u"Distribuição de Carga"_s, 253, -1, abre("frmLogisticaEntrega"));
    item(produtos, u"ContedodeCarga1"_s, u"Impressão de Conteúdo de Cargas"_s, 248, -1, abre("frmIMPCAR"));
    item(produtos, u"ConfernciadeMercadorias1"_s, u"Conferência de Mercadorias"_s, 306, -1,
         [this] { ConfernciadeMercadorias1Click(); });
    item(produtos, u"ImpressaoAutomaticadeDAV1"_s, u"Impressão Automática de DAV"_s, 384, -1, abre("frmImpAut"));
    principal_->addSeparator();
    QMenu *compras = submenu(principal_, u"MenuCompras"_s, u"Compras"_s);
    item(compras, u"MenuRegistroDePedidos"_s, u"Registro de Pedidos"_s, 72, 15, abre("frmPedCompra"));
    item(compras, u"MenuRecepcao"_s, u"Recepção"_s, 239, -1, abre("frmRecProduto"));
    principal_->addSeparator();
    // Tag 0 leaves the item outside AplicaPermissoes, and TreeMenuClick runs it without a
    // permission check.
    item(principal_, u"AlterarMenu1"_s, u"Alterar Menu"_s, 0, -1, [this] { AlternaLayout(); });
    principal_->addSeparator();
    item(principal_, u"MenuFechar"_s, u"Fechar"_s, 0, 76, [this] { menu_->MenuFecharClick(); });
    padraoCores_ = submenu(principal_, u"mi_PadraoCores"_s, u"Menu Claro"_s);
    // The submenu is not shown in the classic menu, but its two actions still exist: the tree's
    // colour nodes find them by name, and TreeMenuClick does not ask whether an action is visible.
    padraoCores_->menuAction()->setVisible(false);
    item(padraoCores_, u"msi_PadraoClaro"_s, u"Padrão claro"_s, 0, -1, [this] { AplicaTema(true); });
    item(padraoCores_, u"msi_Padraoescuro"_s, u"Padrão escuro"_s, 0, -1, [this] { AplicaTema(false); });

    // No items are added here; the menu is handed out by MenuItemConsultas() and its visibility
    // follows DefineMenusBI.
    consultas_ = barraMenu_->addMenu(u"Consultas"_s);
    consultas_->setObjectName(u"MenuItemConsultas"_s);
    consultas_->menuAction()->setObjectName(u"MenuItemConsultas"_s);

    editar_ = barraMenu_->addMenu(u"Editar"_s);
    editar_->setObjectName(u"Editar1"_s);
    editar_->menuAction()->setObjectName(u"Editar1"_s);
    // One row for each edit command. An empty key sequence, as for "SelecionarTudo", leaves the
    // action without a shortcut of its own.
    const struct {
        const char *nome, *titulo;
        QKeySequence atalho;
        OperacaoEdicao operacao;
    } edicao[] = {
        {"miRecortar", "Recortar", QKeySequence(Qt::CTRL | Qt::Key_X), Recortar},
        {"miCopiar", "Copiar", QKeySequence(Qt::CTRL | Qt::Key_C), Copiar},
        {"miColar", "Colar", QKeySequence(Qt::CTRL | Qt::Key_V), Colar},
        {"miApagar", "Apagar", QKeySequence(Qt::CTRL | Qt::Key_Delete), Apagar},
        {"miSelecionarTudo", "SelecionarTudo", QKeySequence(), SelecionarTudo},
    };
    for (const auto &e : edicao) {
        // Copied into a local so that the lambda captures a number; e refers to an array that is
        // gone once this method returns.
        const int operacao = e.operacao;
        QAction *acao = item(editar_, QString::fromLatin1(e.nome), QString::fromLatin1(e.titulo), 0, -1,
                             [this, operacao] { executaEdicao(operacao); });
        acao->setShortcut(e.atalho);
    }

    janela_ = barraMenu_->addMenu(u"Janela"_s);
    janela_->setObjectName(u"Janela1"_s);
    janela_->menuAction()->setObjectName(u"Janela1"_s);
    // The pointer is taken once and captured by the window commands below, so the work area must
    // exist before the menus are built and live as long as they do.
    QMdiArea *area = menu_->AreaTrabalho();
    item(janela_, u"miCascata"_s, u"Cascata"_s, 0, -1, [area] { area->cascadeSubWindows(); });
    item(janela_, u"miOrganizarIcones"_s, u"Organizar Ícones"_s, 0, -1, [this] { arrumaIcones(); });
    item(janela_, u"miMinimizarAtual"_s, u"Minimizar Atual"_s, 0, -1, [area] {
        // With no active screen the pointer is null and the command does nothing.
        if (QMdiSubWindow *ativa = area->activeSubWindow())
            ativa->showMinimized();
    });
    item(janela_, u"miMinimizarTodas"_s, u"Minimizar Todas"_s, 0, -1, [this] { minimizaTelas(); });
    item(janela_, u"miFecharAtual"_s, u"Fechar Atual"_s, 0, -1, [area] {
        if (QMdiSubWindow *ativa = area->activeSubWindow())
            ativa->close();
    });
    item(janela_, u"miFecharTodas"_s, u"Fechar Todas"_s, 0, -1, [area] {
        // from the last to the first: the one at the back first, the active one last
        const QList<QMdiSubWindow *> telas = area->subWindowList(QMdiArea::StackingOrder);
        // The loop walks its own list, so screens leaving the work area do not disturb it. A
        // screen that refuses to close stays open and the loop goes on to the next.
        for (QMdiSubWindow *tela : telas)
            tela->close();
    });

    ajuda_ = barraMenu_->addMenu(u"Ajuda"_s);
    ajuda_->setObjectName(u"Ajuda2"_s);
    ajuda_->menuAction()->setObjectName(u"Ajuda2"_s);
    // A null command is not registered in comandos_ and nothing is connected; the three
    // placeholders are shown disabled.
    item(ajuda_, u"miConteudo"_s, u"Conteudo"_s, 0, -1, nullptr)->setEnabled(false);
    item(ajuda_, u"miProcurarPor"_s, u"Procurar por..."_s, 0, -1, nullptr)->setEnabled(false);
    item(ajuda_, u"miComoUsar"_s, u"Como usar"_s, 0, -1, nullptr)->setEnabled(false);
    ajuda_->addSeparator();
    QString sobre = TituloSistema;
    // In a menu caption a single & marks the shortcut letter and disappears. Doubling it keeps it
    // visible: "A && B" is shown as "A & B".
    sobre.replace(u"&"_s, u"&&"_s);
    // The dialog lives on the stack and is gone when the modal call returns, so each use starts
    // with a new one.
    item(ajuda_, u"miSobre"_s, u"Sobre o "_s + sobre, 0, -1, [this] {
        TfrmSobre sobre(menu_);
        ExecModal(sobre);
    });
}

// Makes a toolbar button. The command is called without a test, so it must not be empty, and the
// picture index must be a real one because both icon lists are read with it.
void TMenusPrincipal::botao(const QString &nome, const QString &titulo, const QString &dica, int tag, int imagem,
                            std::function<void()> comando)
{
    auto *b = new QToolButton(toolBar_);
    b->setObjectName(nome);
    b->setText(titulo);
    b->setToolTip(dica);
    b->setStatusTip(dica);
    b->setProperty(kTag, tag);
    b->setAutoRaise(true);
    // the picture with its caption under it; a button without a caption is the picture alone
    b->setToolButtonStyle(titulo.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    b->setMinimumSize(31, 30);
    b->setIconSize(QSize(24, 24));
    QIcon icone;
    // Qt changes between the two pictures by itself when the button is enabled or disabled.
    icone.addPixmap(imagensCor24().Imagem(imagem), QIcon::Normal);
    icone.addPixmap(imagensCinza24().Imagem(imagem), QIcon::Disabled);
    b->setIcon(icone);
    connect(b, &QToolButton::clicked, this, [comando] { comando(); });
    // The action returned by addWidget is kept beside the button because a widget in a toolbar is
    // shown or hidden through that action, not through the widget itself.
    botoes_.append({b, toolBar_->addWidget(b)});
}

void TMenusPrincipal::criaBarraFerramentas()
{
    toolBar_ = new QToolBar(menu_);
    toolBar_->setObjectName(u"ToolBar"_s);
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    // Removes the toolbar's entry from the main window's context menu; otherwise the user could
    // switch it on or off against the layout in force.
    toolBar_->toggleViewAction()->setVisible(false);
    toolBar_->setIconSize(QSize(24, 24));
    // The command is looked up at the click, not while the bar is built. The name must be one
    // criaMenu registered: a missing key would give an empty function, and calling that throws.
    auto comando = [this](const char *nome) {
        return [this, nome] { comandos_.value(QString::fromLatin1(nome).toLower())(); };
    };
    botao(u"btProduto"_s, u"Produto"_s, u"Produtos"_s, 3, 46, comando("produtoscadastro"));
    botao(u"btHistPro"_s, u"Histórico de Produtos"_s, u"Histórico de Produtos"_s, 3, 51, comando("produtoshistorico"));
    botao(u"btSaldo"_s, u"Saldo"_s, u"Saldo de Estoque"_s, 40, 57, [this] { abreTela(u"frmSalEst"_s); });
    botao(u"btSeparacao"_s, u"Separa"_s, u"Separa os produtos para montagem dos volumes"_s, 83, 63,
          [this] { ProdutosSeparacaoClick(); });
    botao(u"btMontagem"_s, u"Montagem"_s, u"Montagem de volumes"_s, 84, 33, comando("produtosmontagemdevolumes"));
    botao(u"btCarga"_s, u"Cargas"_s, u"Romaneio de Cargas"_s, 86, 61, comando("produtoscarga"));
    // The empty caption makes botao() show the picture alone; the hint still names the command.
    botao(u"bt_mon"_s, QString(), u"Controle de Montagens"_s, 84, 20, comando("controledemontagem"));
    botao(u"btHistMov"_s, u"Movimentação de DAV"_s, u"Movimentação de DAV"_s, 324, 38, comando("movimentacaodav"));
    // Runs the same command as the "Fechar" item of the menu, with no permission number.
    botao(u"btLogon"_s, u"Logon"_s, u"Entrada de novo usuário"_s, 0, 76, [this] { menu_->MenuFecharClick(); });

    auto *espaco = new QWidget(toolBar_);
    espaco->setObjectName(u"lb_espaco"_s);
    // The empty widget takes all the spare width and so pushes the "Novidades" label to the right
    // end of the bar.
    espaco->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar_->addWidget(espaco);
    lbLink_ = new QLabel(u"Novidades"_s, toolBar_);
    lbLink_->setObjectName(u"lb_link"_s);
    lbLink_->setToolTip(u"Novidades da versão"_s);
    QFont f = lbLink_->font();
    f.setBold(true);
    f.setUnderline(true);
    lbLink_->setFont(f);
    // 16711680 is FF0000 in hexadecimal, and with blue in the high byte that is pure blue.
    // eventFilter changes it to 255, pure red, while the mouse is over the label.
    lbLink_->setPalette(comCor(lbLink_->palette(), QPalette::WindowText, corWindows(16711680)));
    lbLink_->setCursor(Qt::PointingHandCursor);
    lbLink_->setContentsMargins(0, 0, 12, 0);
    // A QLabel has no clicked signal, so the click is caught in eventFilter.
    lbLink_->installEventFilter(this);
    toolBar_->addWidget(lbLink_);
    menu_->addToolBar(Qt::TopToolBarArea, toolBar_);
}

void TMenusPrincipal::criaLayoutArvore()
{
    layoutTopo_ = new QFrame(menu_);
    layoutTopo_->setObjectName(u"pn_layoutTopo"_s);
    // The same height as the two banner pictures and as the geometry in PosicionaControles; the
    // three have to change together.
    layoutTopo_->setFixedHeight(71);
    imgEsquerda_ = new QLabel(layoutTopo_);
    imgEsquerda_->setObjectName(u"ImgEsquerda"_s);
    imgEsquerda_->setScaledContents(true);
    imgDireita_ = new QLabel(layoutTopo_);
    imgDireita_->setObjectName(u"ImgDireita"_s);
    // The right picture is drawn 200 pixels wide and stretched to whatever width the window leaves
    // beside the left one.
    imgDireita_->setScaledContents(true);
    imgMenuCom_ = new QLabel(layoutTopo_);
    imgMenuCom_->setObjectName(u"ImgMenuCom"_s);
    imgMenuSem_ = new QLabel(layoutTopo_);
    imgMenuSem_->setObjectName(u"ImgMenuSem"_s);
    // At most one of the two button labels is shown. mostraLayoutArvore reads this one's hidden
    // flag to learn whether the tree panel is closed.
    imgMenuSem_->hide();
    for (QLabel *botao : {imgMenuCom_, imgMenuSem_}) {
        // Both labels share one place, so changing state looks like one button. Top 48 plus height
        // 23 gives 71, the bottom of the banner.
        botao->setGeometry(-2, 48, 65, 23);
        botao->setCursor(Qt::PointingHandCursor);
        botao->installEventFilter(this);
    }

    btLink_ = new QToolButton(layoutTopo_);
    btLink_->setObjectName(u"bt_link"_s);
    btLink_->setToolTip(u"Novidades da versão"_s);
    // The system theme's icon is preferred; the program's own picture is the fallback when the
    // theme has none.
    btLink_->setIcon(QIcon::fromTheme(u"dialog-information"_s, imagensCor24().Icone(77)));
    btSite_ = new QToolButton(layoutTopo_);
    btSite_->setObjectName(u"bt_site"_s);
    btSite_->setToolTip(SiteFabricante());
    btSite_->setIcon(QIcon::fromTheme(u"globe"_s, imagensCor24().Icone(37)));
    for (QToolButton *b : {btLink_, btSite_}) {
        b->setAutoRaise(true);
        b->setIconSize(QSize(24, 24));
        b->resize(32, 32);
        b->setCursor(Qt::PointingHandCursor);
        // Needed for the Enter and Leave events, which show the caption under the button; the
        // clicks use the normal signal below.
        b->installEventFilter(this);
    }
    connect(btLink_, &QToolButton::clicked, this, [] { AbreDocumentoLiberacaoVersao(); });
    connect(btSite_, &QToolButton::clicked, this, [] { ExecutaArquivo(SiteFabricante()); });
    lbLink2_ = new QLabel(u"Novidades"_s, layoutTopo_);
    lbLink2_->setObjectName(u"lb_link2"_s);
    lbLink2_->setPalette(comCor(lbLink2_->palette(), QPalette::WindowText, corWindows(255)));
    lbSite_ = new QLabel(SiteFabricante(), layoutTopo_);
    lbSite_->setObjectName(u"lb_site"_s);
    for (QLabel *rotulo : {lbLink2_, lbSite_}) {
        QFont f = rotulo->font();
        f.setBold(true);
        rotulo->setFont(f);
        // The labels are in no layout, so their size is set here, after the bold font that makes
        // the text wider.
        rotulo->adjustSize();
        rotulo->hide();
    }
    lbSite_->setPalette(comCor(lbSite_->palette(), QPalette::WindowText, Qt::white));

    // the tree panel, over the left side of the work area
    pnMenu_ = new QFrame(menu_);
    pnMenu_->setObjectName(u"pn_menu"_s);
    pnMenu_->setFixedWidth(253);
    pnMenu_->setAutoFillBackground(true);
    pnMenu_->setFrameShape(QFrame::Box);
    // Without an explicit hide the panel would appear together with the main window. Other methods
    // read isHidden() to tell whether it is open.
    pnMenu_->hide();
    image1_ = new QLabel(pnMenu_);
    image1_->setObjectName(u"Image1"_s);
    image1_->setScaledContents(true);
    pnSub_ = new QFrame(pnMenu_);
    pnSub_->setObjectName(u"pn_sub"_s);
    pnSub_->setAutoFillBackground(true);
    auto *pilha = new QVBoxLayout(pnSub_);
    // The bottom margin is read back by alturaArvoreInteira, which adds it to the height the tree
    // needs.
    pilha->setContentsMargins(1, 1, 1, 0);
    pilha->setSpacing(0);

    pnlConsultas_ = new QFrame(pnSub_);
    pnlConsultas_->setObjectName(u"pnl_consultas"_s);
    pnlConsultas_->setFixedHeight(28);
    pnlConsultas_->setAutoFillBackground(true);
    auto *linhaConsultas = new QHBoxLayout(pnlConsultas_);
    linhaConsultas->setContentsMargins(2, 0, 2, 0);
    auto *tbConsultas = new QToolBar(pnlConsultas_);
    tbConsultas->setObjectName(u"tbConsultas"_s);
    tbConsultas->setIconSize(QSize(16, 16));
    tbConsultas->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *btnConsultas = new QToolButton(tbConsultas);
    btnConsultas->setObjectName(u"btnConsultas"_s);
    btnConsultas->setText(u"Consultas"_s);
    btnConsultas->setIcon(imagensCor16().Icone(83));
    btnConsultas->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnConsultas->setPopupMode(QToolButton::InstantPopup);
    btnConsultas->setAutoRaise(true);
    popupConsulta_ = new QMenu(btnConsultas);
    popupConsulta_->setObjectName(u"pn_Consulta1"_s);
    // The submenu is created empty and handed out by Consulta1() to be filled.
    consulta1_ = popupConsulta_->addMenu(u"BI   "_s);
    consulta1_->setObjectName(u"Consulta1"_s);
    consulta1_->menuAction()->setObjectName(u"Consulta1"_s);
    btnConsultas->setMenu(popupConsulta_);
    tbConsultas->addWidget(btnConsultas);
    linhaConsultas->addWidget(tbConsultas);
    linhaConsultas->addStretch();
    pilha->addWidget(pnlConsultas_);
    auto *linha = new QFrame(pnSub_);
    linha->setObjectName(u"Bevel1"_s);
    linha->setFrameShape(QFrame::HLine);
    linha->setFrameShadow(QFrame::Sunken);
    pilha->addWidget(linha);

    treeMenu_ = new QTreeWidget(pnSub_);
    treeMenu_->setObjectName(u"TreeMenu"_s);
    treeMenu_->setFrameShape(QFrame::NoFrame);
    treeMenu_->setHeaderHidden(true);
    treeMenu_->setIndentation(19);
    // Top-level nodes get no expander sign; a group opens when it is selected, in the handler
    // below.
    treeMenu_->setRootIsDecorated(false);
    treeMenu_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeMenu_->setIconSize(QSize(16, 16));
    treeMenu_->viewport()->setCursor(Qt::PointingHandCursor);
    treeMenu_->setAutoFillBackground(true);
    QPalette paleta = treeMenu_->palette();
    // The selection colour is set once and is the same in both schemes: AplicaTema starts from the
    // tree's current palette and replaces the background roles alone.
    paleta.setColor(QPalette::Highlight, corWindows(kCorNoSelecionado));
    paleta.setColor(QPalette::HighlightedText, Qt::black);
    treeMenu_->setPalette(paleta);
    pilha->addWidget(treeMenu_, 1);

    // Selecting a node only remembers its command; the click that follows runs it. Moving through
    // the tree with the arrow keys therefore opens nothing.
    connect(treeMenu_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *no) {
        // node change: the selected command is the component of the node's record
        comandoSelecionado_.clear();
        // There is no current node when the tree is emptied, and the command was already cleared
        // above.
        if (!no)
            return;
        no->setExpanded(true);   // nodes expand when selected
        const int indice = no->data(0, Qt::UserRole).toInt();
        if (indice >= 0 && indice < TabelaMenuLojara().size())
            comandoSelecionado_ = QString::fromLatin1(TabelaMenuLojara().at(indice).componente);
    });
    // The mouse press has changed the current node by the time this signal comes, so
    // comandoSelecionado_ belongs to the clicked node. Clicking the node that is already current
    // runs its remembered command.
    connect(treeMenu_, &QTreeWidget::itemClicked, this, [this] { TreeMenuClick(); });
    // a group opened or closed changes the room the tree needs
    for (const auto sinal : {&QTreeWidget::itemExpanded, &QTreeWidget::itemCollapsed})
        connect(treeMenu_, sinal, this, [this] {
            // Calling it with the height the panel already has keeps the size and divides it again
            // between tree and picture.
            if (!pnMenu_->isHidden())
                alturaPainel(pnMenu_->height());
        });
}

// ---------------------------------------------------------------- themes and layouts

void TMenusPrincipal::AplicaTema(bool claro)
{
    // Stored first because aplicaTemaImagens reads the scheme from claro_, not from a parameter.
    claro_ = claro;
    // The title names the scheme the user could change to, not the one in force: in the dark
    // scheme it reads "Menu Claro".
    padraoCores_->setTitle(claro ? u"Menu Escuro"_s : u"Menu Claro"_s);
    // In the dark scheme panel and tree share one colour; in the light one the panel is white and
    // the tree a pale blue-grey.
    const QColor painel = corWindows(claro ? kCorPainelClaro : kCorEscuro);
    const QColor sub = corWindows(claro ? kCorSubClaro : kCorEscuro);
    pnMenu_->setPalette(comCor(pnMenu_->palette(), QPalette::Window, painel));
    pnSub_->setPalette(comCor(pnSub_->palette(), QPalette::Window, sub));
    pnlConsultas_->setPalette(comCor(pnlConsultas_->palette(), QPalette::Window, sub));
    QPalette arvore = treeMenu_->palette();
    // The tree's list area is filled with Base and the widget around it with Window, so both roles
    // take the colour.
    arvore.setColor(QPalette::Base, sub);
    arvore.setColor(QPalette::Window, sub);
    treeMenu_->setPalette(arvore);
    aplicaTemaImagens();
}

// Redraws the banner, footer and both button pictures in the scheme held in claro_. Both button
// states are made now, so opening the panel only swaps labels.
void TMenusPrincipal::aplicaTemaImagens()
{
    imgEsquerda_->setPixmap(faixa(QSize(393, 71), claro_, true));
    imgDireita_->setPixmap(faixa(QSize(200, 71), claro_, false));
    image1_->setPixmap(rodapeMenu(claro_));
    imgMenuCom_->setPixmap(botaoMenu(claro_, false));
    imgMenuSem_->setPixmap(botaoMenu(claro_, true));
    lbSite_->setPalette(comCor(lbSite_->palette(), QPalette::WindowText, claro_ ? Qt::black : Qt::white));
}

bool TMenusPrincipal::TemaClaro() const { return claro_; }

// The layout has no variable of its own: the banner's hidden flag is the state. isHidden() is used
// because isVisible() would also be false while the main window itself is not yet shown.
bool TMenusPrincipal::LayoutNovo() const { return !layoutTopo_->isHidden(); }

// Switches all parts to the tree layout or to the classic one. trocaImagem says whether the
// background picture is parked or brought back along with it.
void TMenusPrincipal::mostraLayoutArvore(bool arvore, bool trocaImagem)
{
    if (arvore) {
        // If the panel is open, the other label is showing and this one stays hidden, so applying
        // the tree layout again does not close the panel.
        imgMenuCom_->setVisible(imgMenuSem_->isHidden());
        layoutTopo_->show();
    } else {
        // The order matters: fechaPainel shows the closed-state button, which the next line hides
        // again together with the banner.
        fechaPainel();
        imgMenuCom_->hide();
        layoutTopo_->hide();
    }
    // "Consultas" needs a second condition: it stays hidden in the classic layout too until
    // DefineMenusBI has offered the BI menus.
    for (QMenu *m : {principal_, consultas_, editar_, janela_, ajuda_})
        m->menuAction()->setVisible(!arvore && (m != consultas_ || menusBI_));
    barraMenu_->setVisible(!arvore);
    toolBar_->setVisible(!arvore);
    if (trocaImagem && arvore) {
        GuardaImagemFundo();
    } else if (trocaImagem) {
        // the parked picture comes back; without one (a logo file is in use) the picture stays
        QPixmap parcada;
        const QString arquivo = PastaTemporaria() + kArquivoImagemParcada;
        // The picture in memory is replaced only after a successful load; a missing or unreadable
        // file leaves the present one.
        if (QFileInfo::exists(arquivo) && parcada.load(arquivo))
            imagemFundo_ = parcada;
    }
    // The viewport is painted by pintaFundo, which has to run again to show the changed picture.
    if (QMdiArea *area = menu_->AreaTrabalho())
        area->viewport()->update();
}

void TMenusPrincipal::AplicaLayout()
{
    // Positions first, so that the controls are in place before the layout is shown. The layout
    // applied is the one already in force.
    PosicionaControles();
    mostraLayoutArvore(LayoutNovo());
}

void TMenusPrincipal::AlternaLayout()
{
    // The open screens are minimised before the menu area changes, in both directions.
    minimizaTelas();
    mostraLayoutArvore(!LayoutNovo());
}

void TMenusPrincipal::CarregaLayoutMenu()
{
    // Without a saved value the tree layout is used.
    const bool novo = IniFile(ArquivoIni()).ReadBool(kSecaoMenu, kChaveLayoutNovo, true);
    mostraLayoutArvore(novo);
}

void TMenusPrincipal::SalvaPreferenciasMenu()
{
    IniFile ini(ArquivoIni());
    // LayoutNovo() reads the banner's flag, so what is saved is the layout on screen at this
    // moment.
    ini.WriteBool(kSecaoMenu, kChaveLayoutNovo, LayoutNovo());
    ini.WriteBool(kSecaoGeral, kChaveMenuClaro, claro_);
}

// Moves the background picture from memory to a temporary file while the tree layout is in use;
// mostraLayoutArvore loads it again for the classic one. With a logo file present, or nothing in
// memory, there is nothing to park, so calling it twice in a row is harmless.
void TMenusPrincipal::GuardaImagemFundo()
{
    if (QFileInfo::exists(ArquivoLogo) || imagemFundo_.isNull())
        return;
    // a picture that cannot be written stays where it is, so it is never lost
    const QString pasta = PastaTemporaria();
    if (pasta.isEmpty() || !imagemFundo_.save(pasta + kArquivoImagemParcada, "JPG"))
        return;
    // Cleared only after the file was written; pintaFundo skips a null picture and leaves the
    // plain background.
    imagemFundo_ = QPixmap();
    if (QMdiArea *area = menu_->AreaTrabalho())
        area->viewport()->update();
}

// Returns false for a missing file, a folder or an unreadable picture, and then keeps the present
// background.
bool TMenusPrincipal::CarregaImagemFundo(const QString &arquivo)
{
    QPixmap imagem;
    if (!QFileInfo(arquivo).isFile() || !imagem.load(arquivo))
        return false;
    imagemFundo_ = imagem;
    if (QMdiArea *area = menu_->AreaTrabalho())
        area->viewport()->update();
    return true;
}

void TMenusPrincipal::minimizaTelas()
{
    // from the last to the first: the one at the back first
    const QList<QMdiSubWindow *> telas = menu_->AreaTrabalho()->subWindowList(QMdiArea::StackingOrder);
    for (QMdiSubWindow *tela : telas)
        tela->showMinimized();
}

// Lines up the minimised screens from left to right along the bottom edge. Two of them 160 wide
// land at x = 0 and x = 160; screens that are not minimised are not moved.
void TMenusPrincipal::arrumaIcones()
{
    QMdiArea *area = menu_->AreaTrabalho();
    int x = 0;
    const int base = area->viewport()->height();
    for (QMdiSubWindow *tela : area->subWindowList()) {
        if (!tela->isMinimized())
            continue;
        const QSize tamanho = tela->size();
        if (x > 0 && x + tamanho.width() > area->viewport()->width())
            x = 0;
        // Each one is placed by its own height, so their bottom edges meet the bottom of the
        // viewport even when heights differ.
        tela->move(x, base - tamanho.height());
        x += tamanho.width();
    }
}

// Places by hand what no layout manages. The right-hand controls are measured from the window's
// right edge: at width 1000 the right picture is 607 wide, the news button stands at 909 and the
// site button at 849. The tree panel starts 73 pixels below the banner's top, just under its 71.
void TMenusPrincipal::PosicionaControles()
{
    const int w = menu_->width();
    const int h = menu_->height();
    imgEsquerda_->setGeometry(0, 0, 393, 71);
    // The width is held at 0 when the window is narrower than the left picture.
    imgDireita_->setGeometry(393, 0, qMax(0, w - 393), 71);
    btLink_->move(w - 91, 6);
    lbLink2_->move(w - 102, 44);
    btSite_->move(w - 151, 6);
    lbSite_->move(w - 170, 44);
    // ImgMenuCom sits at top 48 of the banner panel
    pnMenu_->move(2, layoutTopo_->mapTo(menu_, QPoint(0, 0)).y() + 48 + 25);
    // A closed panel is left alone; an open one follows the window, for example 700 high gives a
    // panel of 545.
    if (!pnMenu_->isHidden())
        alturaPainel(h - 155);
    // Raised last, because the two banner pictures cover the same area and would hide controls
    // lying under them.
    for (QWidget *w2 : {static_cast<QWidget *>(imgMenuCom_), static_cast<QWidget *>(imgMenuSem_),
                        static_cast<QWidget *>(btLink_), static_cast<QWidget *>(btSite_),
                        static_cast<QWidget *>(lbLink2_), static_cast<QWidget *>(lbSite_)})
        w2->raise();
}

// ---------------------------------------------------------------- tree panel

void TMenusPrincipal::alturaPainel(int altura)
{
    // A negative height, which a very low window would give, becomes 0.
    pnMenu_->setFixedHeight(qMax(0, altura));
    // With h = 545 the tree's panel gets at least 385 and the picture the last 160. If the open
    // groups need 450, the panel takes 450 and covers the upper 65 pixels of the picture; the need
    // is never granted beyond 545, and from there the tree scrolls.
    const int h = pnMenu_->height();
    // The picture keeps the panel's last 160 pixels while the tree's nodes fit above it; when the
    // open groups need more, the tree's panel reaches down over the picture as far as the panel
    // goes, so the last nodes ("Fechar") are not hidden behind it.
    pnSub_->setGeometry(0, 0, 253, qBound(qMax(0, h - 160), alturaArvoreInteira(), h));
    // Below 160 the picture starts at 0 and shrinks with the panel. It was created before pnSub_,
    // so the tree's panel lies on top where the two overlap.
    image1_->setGeometry(0, qMax(0, h - 160), 253, qMin(160, h));
}

// Measures the height at which no node would be cut off: the rows that are open now, the frame,
// the bottom margin, and everything above the tree.
int TMenusPrincipal::alturaArvoreInteira() const
{
    int linhas = 0;
    for (QTreeWidgetItemIterator it(treeMenu_); *it; ++it) {
        const QRect r = treeMenu_->visualItemRect(*it);   // empty for a node inside a closed group
        if (r.isValid())
            linhas += r.height();
    }
    const int molduras = 2 * treeMenu_->frameWidth();
    const int margens = pnSub_->layout() ? pnSub_->layout()->contentsMargins().bottom() : 0;
    // The tree's own y accounts for the "Consultas" strip and the line above it, so hiding that
    // strip lowers the result once the layout has moved the tree.
    return treeMenu_->y() + linhas + molduras + margens;
}

// Opens the tree panel by letting it grow in steps. The labels are swapped first, and the panel is
// placed while still hidden so that it appears in the right spot.
void TMenusPrincipal::ImgMenuComClick()
{
    imgMenuSem_->show();
    imgMenuCom_->hide();
    PosicionaControles();
    alturaPainel(1);
    pnMenu_->show();
    pnMenu_->raise();
    const int limite = menu_->height() - 155;
    // The height is applied before the test, so the last one is the first multiple of 50 above the
    // limit: with a limit of 545 the steps run 0, 50 and so on to 550. The next resize sets the
    // exact height.
    for (int altura = 0;; altura += 50) {
        alturaPainel(altura);
        if (altura > limite)
            break;
    }
    treeMenu_->setFocus();
    if (QTreeWidgetItem *primeiro = treeMenu_->topLevelItemCount() ? treeMenu_->topLevelItem(0) : nullptr) {
        treeMenu_->setCurrentItem(primeiro);
        // Making the first node current expands it through the selection handler, so it is closed
        // again here and the tree opens compact.
        primeiro->setExpanded(false);
    }
    // Drops what a selection left behind, so a command remembered from the last use cannot run.
    comandoSelecionado_.clear();
}

void TMenusPrincipal::ImgMenuSemClick()
{
    imgMenuCom_->show();
    imgMenuSem_->hide();
    // The steps count down from the full height: 545, 495 and so on to 45. The panel is hidden
    // after the loop.
    for (int altura = menu_->height() - 155; altura > 0; altura -= 50)
        alturaPainel(altura);
    pnMenu_->hide();
}

// Closes the panel at once, without the steps of ImgMenuSemClick, for when a command runs or the
// classic layout takes over.
void TMenusPrincipal::fechaPainel()
{
    imgMenuCom_->show();
    imgMenuSem_->hide();
    pnMenu_->hide();
}

// Rebuilds the whole tree from TabelaMenuLojara, so it can be called again without doubling nodes.
// Painting is held back until the nodes are in.
void TMenusPrincipal::MontaMenuArvore()
{
    treeMenu_->setUpdatesEnabled(false);
    treeMenu_->clear();
    QPixmap vazia(16, 16);
    vazia.fill(Qt::transparent);
    const QIcon semImagem(vazia);
    // ultimo[n] is the latest node of level n. "Cadastro" has level 1, so its parent is ultimo[0],
    // at that point "Produtos".
    QTreeWidgetItem *ultimo[6] = {};
    const QList<TMenuLojara> &tabela = TabelaMenuLojara();
    for (int i = 0; i < tabela.size(); ++i) {
        const TMenuLojara &registro = tabela.at(i);
        // A row whose parent slot is still empty becomes a top-level node.
        QTreeWidgetItem *pai = registro.nivel == 0 ? nullptr : ultimo[registro.nivel - 1];
        auto *no = pai ? new QTreeWidgetItem(pai) : new QTreeWidgetItem(treeMenu_);
        no->setText(0, QString::fromUtf8(registro.caption));
        // The row number ties the node to its record; the selection handler uses it to find the
        // component name.
        no->setData(0, Qt::UserRole, i);
        no->setData(0, Qt::UserRole + 1, registro.imagem);
        // a node without a picture keeps the picture's place, so the captions line up
        no->setIcon(0, registro.imagem >= 0 ? imagensCor16().Icone(registro.imagem) : semImagem);
        // Keeps the write inside the six slots; a node of a deeper level would be shown but could
        // not become a parent.
        if (registro.nivel < 6)
            ultimo[registro.nivel] = no;
    }
    treeMenu_->setUpdatesEnabled(true);
    comandoSelecionado_.clear();
}

void TMenusPrincipal::TreeMenuClick()
{
    // Group nodes have no component name, so a click on one leaves the panel open.
    if (comandoSelecionado_.isEmpty())
        return;
    fechaPainel();
    const QString nome = comandoSelecionado_;
    // the main window's own items (a screen's actions of the same name are not looked at)
    QAction *componente = nullptr;
    // The search goes through all nested menus, so it also finds actions inside submenus, hidden
    // ones included.
    for (QAction *acao : barraMenu_->findChildren<QAction *>())
        if (acao->objectName().compare(nome, Qt::CaseInsensitive) == 0) {
            componente = acao;
            break;
        }
    if (!componente)
        return;
    const int tag = componente->property(kTag).toInt();
    // Tree nodes are not disabled by AplicaPermissoes, so the permission is asked here at the
    // click, and the user is told the missing number.
    if (tag != 0 && !TemPermissao(tag)) {
        ExibeMensagem(u"Usuário sem a permissão: "_s + QString::number(tag), u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    // An action without a registered command yields an empty function, which the test skips.
    if (const auto comando = comandos_.value(nome.toLower()))
        comando();
}

// ---------------------------------------------------------------- permissions

void TMenusPrincipal::AplicaPermissoes()
{
    // Held in a std::function so that the lambda can call itself for submenus, to whatever depth
    // they have.
    std::function<void(QMenu *)> percorre = [&](QMenu *m) {
        for (QAction *acao : m->actions()) {
            const int tag = acao->property(kTag).toInt();
            // Tags outside 1 to 1000, 0 among them, leave the item as it is. The state is set both
            // ways, so running this again after a change of user also gives items back.
            if (tag >= 1 && tag <= 1000)
                acao->setEnabled(TemPermissao(tag));
            if (acao->menu())
                percorre(acao->menu());
        }
    };
    percorre(principal_);
    // Buttons without the permission disappear from the bar, while menu items stay visible and are
    // only disabled.
    for (const auto &[botao, acao] : botoes_) {
        const int tag = botao->property(kTag).toInt();
        if (tag >= 1 && tag <= 1000)
            acao->setVisible(TemPermissao(tag));
    }
}

// ---------------------------------------------------------------- commands

void TMenusPrincipal::abreTela(const QString &nome) { menu_->AbreTela(nome); }

// Mode 0 is separation and mode 1 checking; the number is passed on to the screen's DefineModo.
void TMenusPrincipal::ProdutosSeparacaoClick() { abreSeparacao(0); }
void TMenusPrincipal::ConfernciadeMercadorias1Click() { abreSeparacao(1); }

// Opens the shared screen in the wanted mode. The window title tells which mode an open screen is
// in, so the two titles must stay different and the screen must not change its own.
void TMenusPrincipal::abreSeparacao(int modo)
{
    const QString nome = u"frmSeparacaoMer"_s;
    const QString titulo = modo == 0 ? kTituloSeparacao : kTituloConferencia;
    if (QWidget *tela = telaAberta(menu_, nome)) {
        if (tela->windowTitle() == titulo)
            return;
        const QString pergunta = modo == 0 ? u"Existe uma tela de Conferência ativa no momento. Fechar e abrir a "
                                             "tela de Separação de Mercadorias?"_s
                                           : u"Existe uma tela de Separação ativa no momento. Fechar e abrir a tela "
                                             "de Conferência de Mercadorias?"_s;
        // Any answer but OK leaves the open screen and its mode untouched.
        if (ExibeMensagem(pergunta, u"Aviso."_s, TipoMensagem::Confirmacao) != mb::IDOK)
            return;
        // freed at once, without asking the screen: the opener must not find it again
        if (auto *moldura = qobject_cast<QMdiSubWindow *>(tela->parentWidget()))
            delete moldura;
        else
            delete tela;
    }
    abreTela(nome);
    // AbreTela returns nothing, so the new screen is looked up by name; null means it was not
    // opened.
    QWidget *tela = telaAberta(menu_, nome);
    if (!tela)
        return;
    tela->setWindowTitle(titulo);
    // Called by name, so the screen's class need not be known here. DefineModo must be a slot or
    // invokable method taking an int; the direct call finishes before this method returns.
    QMetaObject::invokeMethod(tela, "DefineModo", Qt::DirectConnection, Q_ARG(int, modo));
}

void TMenusPrincipal::executaEdicao(int operacao)
{
    QWidget *foco = QApplication::focusWidget();
    if (!foco)
        return;
    // An editable combo box is handled through its inner line edit. A fixed list has none, matches
    // no case below and is left alone.
    if (auto *combo = qobject_cast<QComboBox *>(foco); combo && combo->lineEdit())
        foco = combo->lineEdit();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(foco)) {
        // For spin boxes, which include date and time fields, selecting all is the one command
        // carried out.
        if (operacao == SelecionarTudo)
            spin->selectAll();
        return;
    }
    if (auto *e = qobject_cast<QLineEdit *>(foco)) {
        switch (operacao) {
        case Recortar: e->cut(); break;
        case Copiar: e->copy(); break;
        case Colar: e->paste(); break;
        // With no selection this deletes the character after the cursor, unlike the text editors
        // below, where just a selection is removed.
        case Apagar: e->del(); break;
        case SelecionarTudo: e->selectAll(); break;
        }
        return;
    }
    // A generic lambda, because QTextEdit and QPlainTextEdit offer the same functions without a
    // common base class that declares them.
    auto textoEditavel = [operacao](auto *e) {
        switch (operacao) {
        case Recortar: e->cut(); break;
        case Copiar: e->copy(); break;
        case Colar: e->paste(); break;
        case Apagar: {
            QTextCursor cursor = e->textCursor();
            // Editing through the cursor goes past the editor's read-only setting, so it is tested
            // here. textCursor() returns a copy, but the copy works on the same document.
            if (!e->isReadOnly())
                cursor.removeSelectedText();
            break;
        }
        case SelecionarTudo: e->selectAll(); break;
        }
    };
    if (auto *e = qobject_cast<QTextEdit *>(foco))
        textoEditavel(e);
    else if (auto *e = qobject_cast<QPlainTextEdit *>(foco))
        textoEditavel(e);
}

// ---------------------------------------------------------------- events

void TMenusPrincipal::pintaFundo(QWidget *area)
{
    QPainter pintor(area);
    // Qt's own painting of the work area does not run, so its background has to be filled here
    // before the picture.
    if (auto *mdi = qobject_cast<QMdiArea *>(area->parentWidget()))
        pintor.fillRect(area->rect(), mdi->background());
    // The picture keeps its size and sits at the top right: a viewport 1000 wide places one of 340
    // at x = 660.
    if (!imagemFundo_.isNull() && imagemFundo_.width() > 0 && imagemFundo_.height() > 0)
        pintor.drawPixmap(area->width() - imagemFundo_.width(), 0, imagemFundo_);
}

// Receives the events of the viewport, the main window, the labels and the two banner buttons.
// Returning true ends an event here; false lets the watched object handle it as well.
bool TMenusPrincipal::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type tipo = event->type();
    QMdiArea *area = menu_->AreaTrabalho();
    if (area && watched == area->viewport() && tipo == QEvent::Paint) {
        pintaFundo(area->viewport());
        // If this returned false, the work area would paint its own background over the picture.
        return true;
    }
    if (watched == menu_ && (tipo == QEvent::Resize || tipo == QEvent::Show)) {
        PosicionaControles();
        // The window must still see its own Resize and Show events; this only adds the
        // repositioning.
        return false;
    }
    // The cast is valid because the type was tested first. Acting on the release gives the labels
    // the feel of a button.
    if (tipo == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == imgMenuCom_) {
            ImgMenuComClick();
            return true;
        }
        if (watched == imgMenuSem_) {
            ImgMenuSemClick();
            return true;
        }
        if (watched == lbLink_) {
            AbreDocumentoLiberacaoVersao();
            return true;
        }
    }
    if (tipo == QEvent::Enter || tipo == QEvent::Leave) {
        const bool dentro = tipo == QEvent::Enter;
        if (watched == lbLink_)
            lbLink_->setPalette(comCor(lbLink_->palette(), QPalette::WindowText, corWindows(dentro ? 255 : 16711680)));
        else if (watched == btLink_)
            lbLink2_->setVisible(dentro);
        else if (watched == btSite_)
            lbSite_->setVisible(dentro);
    }
    return QObject::eventFilter(watched, event);
}

QMenu *TMenusPrincipal::MenuItemConsultas() const { return consultas_; }

void TMenusPrincipal::DefineMenusBI(bool oferecidos)
{
    // Remembered so that mostraLayoutArvore can decide about "Consultas" at the next layout
    // switch.
    menusBI_ = oferecidos;
    // In the tree layout the menu stays hidden even when offered; the strip above the tree takes
    // its place.
    consultas_->menuAction()->setVisible(oferecidos && !LayoutNovo());
    pnlConsultas_->setVisible(oferecidos);
}
QMenu *TMenusPrincipal::Consulta1() const { return consulta1_; }
QMenu *TMenusPrincipal::Ajuda2() const { return ajuda_; }
