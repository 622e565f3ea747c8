// The main window's commands: the classic layout (menu bar "Menu" and the toolbar "ToolBar"),
// the tree layout (banner panel and the sliding tree menu), the light and dark colour schemes,
// the background picture of the work area, and the session's permissions applied to all of it.
#pragma once
#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TfrmMenu;

// One record of the tree menu's table.
struct TMenuLojara {
    const char *caption;
    quint8 nivel;          // 0 a top node, 1 its child
    int imagem;            // picture of img_principais_cor_16; -1 none
    const char *componente; // the main-window item whose click the node performs; empty for a group
};
// The 29 records, in order.
const QList<TMenuLojara> &TabelaMenuLojara();

// Captions of the one screen that serves picking and goods checking.
inline const QString kTituloSeparacao = QStringLiteral("Separação de Mercadorias");
inline const QString kTituloConferencia = QStringLiteral("Conferência de Mercadorias");

class TMenusPrincipal : public QObject {
    Q_OBJECT
public:
    // Builds the menus, the toolbar, the tree layout's panels and the background painting of the
    // main window's work area. Commands open screens through frmMenu->AbreTela and switch user or
    // close through the main window's TrocadeUsuarioClick / MenuFecharClick.
    explicit TMenusPrincipal(TfrmMenu *menu);
    ~TMenusPrincipal() override;

    // The light (true) or dark (false) colour scheme.
    void AplicaTema(bool claro);
    bool TemaClaro() const;
    // Reads "MENU"/"LayoutNovo" of the settings file and applies that layout.
    void CarregaLayoutMenu();
    // Switches between the classic and the tree layout; AplicaLayout places the top panel's
    // controls and shows the chosen layout (the main window's first show runs it).
    void AlternaLayout();
    void AplicaLayout();
    bool LayoutNovo() const;
    // Writes "MENU"/"LayoutNovo" and "GERAL"/"MenuClaro".
    void SalvaPreferenciasMenu();
    // Menu items enabled and toolbar buttons shown by the session's permissions (after each login).
    void AplicaPermissoes();
    // Rebuilds the tree menu from its table (first activation and every user switch); each node
    // holds its record's index (Qt::UserRole) and picture number (Qt::UserRole + 1).
    void MontaMenuArvore();
    // Loads the picture file painted at the work area's top right; a file that cannot be read
    // is ignored (false).
    bool CarregaImagemFundo(const QString &arquivo);

    // Menus the BI launchers fill: "Consultas" of the menu bar, "BI   " of the tree panel's
    // popup, and the help menu that gets their about items.
    QMenu *MenuItemConsultas() const;
    QMenu *Consulta1() const;
    QMenu *Ajuda2() const;
    // Whether the BI menus are offered: only where a BI engine is installed.
    void DefineMenusBI(bool oferecidos);
    bool MenusBI() const { return menusBI_; }

    // Parks the background picture as "img1.jpg" in the temporary folder and clears it, unless
    // the picture comes from the logo file (ArquivoLogo exists); errors are ignored.
    void GuardaImagemFundo();
    // The picture painted at the work area's top right (null while parked).
    QPixmap ImagemFundo() const { return imagemFundo_; }

    // The tree panel: opened by ImgMenuCom, closed by ImgMenuSem.
    void ImgMenuComClick();
    void ImgMenuSemClick();
    // The component name of the tree node last selected (empty when none).
    QString ComandoSelecionado() const { return comandoSelecionado_; }
    // The click on the tree: the selected command, after its permission check.
    void TreeMenuClick();

    // Picking (mode 0) and goods checking (mode 1) in the one screen frmSeparacaoMer.
    void ProdutosSeparacaoClick();
    void ConfernciadeMercadorias1Click();

    // Places the top panel's controls and the tree panel for the window's size.
    void PosicionaControles();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void criaMenu();
    void criaBarraFerramentas();
    void criaLayoutArvore();
    QAction *item(QMenu *menu, const QString &nome, const QString &titulo, int tag, int imagem,
                  std::function<void()> comando, const QString &dica = QString());
    QMenu *submenu(QMenu *menu, const QString &nome, const QString &titulo);
    void botao(const QString &nome, const QString &titulo, const QString &dica, int tag, int imagem,
               std::function<void()> comando);
    void abreTela(const QString &nome);
    void abreSeparacao(int modo);
    void mostraLayoutArvore(bool arvore, bool trocaImagem = true);
    void minimizaTelas();
    void pintaFundo(QWidget *area);
    void executaEdicao(int operacao);
    void arrumaIcones();
    void fechaPainel();
    void alturaPainel(int altura);
    // The height the tree's panel needs to show every node of the open groups.
    int alturaArvoreInteira() const;
    void aplicaTemaImagens();

    TfrmMenu *menu_;
    QMenuBar *barraMenu_ = nullptr;
    QMenu *principal_ = nullptr, *consultas_ = nullptr, *editar_ = nullptr, *janela_ = nullptr,
          *ajuda_ = nullptr, *padraoCores_ = nullptr, *popupConsulta_ = nullptr, *consulta1_ = nullptr;
    QToolBar *toolBar_ = nullptr;
    QLabel *lbLink_ = nullptr;
    QList<std::pair<QToolButton *, QAction *>> botoes_;
    QFrame *layoutTopo_ = nullptr;
    QLabel *imgEsquerda_ = nullptr, *imgDireita_ = nullptr, *imgMenuCom_ = nullptr, *imgMenuSem_ = nullptr;
    QToolButton *btLink_ = nullptr, *btSite_ = nullptr;
    QLabel *lbLink2_ = nullptr, *lbSite_ = nullptr;
    QFrame *pnMenu_ = nullptr, *pnSub_ = nullptr, *pnlConsultas_ = nullptr;
    QLabel *image1_ = nullptr;
    QTreeWidget *treeMenu_ = nullptr;
    QHash<QString, std::function<void()>> comandos_;   // by lower-case component name
    QString comandoSelecionado_;
    QPixmap imagemFundo_;
    bool claro_ = false;
    bool menusBI_ = true;
};
