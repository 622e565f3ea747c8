// The report-layout popup menu of the printing screens: its designed items stay, and at each
// popup it lists below chosen items one item per layout file ("*.RTM", "*.R80", "*.R40") of the
// folders it is configured with, checks the layout chosen last and remembers each choice in
// section "RBPopupMenu" of the user's own settings file.
#pragma once
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <functional>

class Query;
class QToolButton;

// A layout item the menu created: a radio item named "RBMenuItem" + a running number, its
// caption the file name in upper case without extension.
class TRBMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TRBMenuItem(QObject *parent = nullptr);

    // The file's extension as found (".RTM", ".r80", ...).
    QString Extensao;
    // The file's name as found on disk and the folder it was listed from.
    QString NomeArquivo;
    QString Pasta;
};

class TRBPopupMenu;
using TRBEventItem = std::function<void(TRBMenuItem *item)>;

class TRBPopupMenu : public QMenu {
    Q_OBJECT
public:
    // The tag of every item the menu creates (separators included).
    static constexpr int TagGerado = -9876;
    // The RBList name of the popup's top level.
    static inline const QString Raiz = QStringLiteral("<< RAIZ >>");
    static inline const QString Secao = QStringLiteral("RBPopupMenu");

    explicit TRBPopupMenu(QWidget *parent = nullptr);
    ~TRBPopupMenu() override;

    // Runs after a layout item was clicked.
    TRBEventItem OnRBEventItem;

    // The base folder of the layout folders: the field of the dataset (RBPATH of TT_CFG).
    Query *DataSource() const { return dataSource_; }
    void SetDataSource(Query *query);
    QString DataField;

    // The key under which the choice is remembered; blank: the menu's own name.
    QString RBIniVar() const;
    void SetRBIniVar(const QString &nome) { rbIniVar_ = nome; }

    // "item name=folder" entries; the item name "<< RAIZ >>" lists at the top level.
    QStringList RBList;

    // A button whose next click repeats the remembered choice.
    QToolButton *RBToolButton() const { return toolButton_; }
    void SetRBToolButton(QToolButton *button);

    // Always automatic.
    bool AutoHotkeys() const { return true; }

    // The full path of the layout chosen in this popup; empty until one is chosen.
    QString ArquivoSelecionado;

    // Removes every generated item and builds them again (also done at each popup).
    void AtualizaMenu();

    // The folder of the entry of that item name (the first entry when none has it), below the
    // base folder or, when the field is empty, below the program folder; ends with "/".
    QString PastaDaEntrada(const QString &nomeItem);

    // The settings file that keeps the choices: the user's data folder + program name + ".INI".
    static QString ArquivoConfiguracao();

    // The picture of a layout extension: "RBFILE", "RBFILE80" or "RBFILE40".
    static QString NomeImagem(const QString &extensao);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aoAbrir();
    void removeGerados(QMenu *menu);
    void constroi();
    void cliqueLayout(TRBMenuItem *item);
    bool criaPasta(const QString &pasta);
    QAction *itemProjetado(QMenu *menu, const QString &nome) const;
    QMenu *menuDoItem(QAction *item);
    void desmarcaTodos(QMenu *menu);
    void carregaBotao();
    void gravaEscolhaDoBotao();

    Query *dataSource_ = nullptr;
    bool abriuDataSource_ = false;
    QString rbIniVar_;
    QPointer<QToolButton> toolButton_;
    QPointer<QAction> lembrado_;
    bool repeteNoBotao_ = false;
    QString arquivoEscolhido_;
    int contador_ = 0;
};
