// The main window: the frame every screen opens in and the owner of the session's shared
// database "Geral" with its scratch, configuration, identification and dummy queries, the
// status bar, the per-user grid layouts, the form opener that turns a screen's name into an
// open window, and the life of the session: the login loop, the user's windows reopened at
// each login, the user's state saved at each switch and at the close.
#pragma once
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QShowEvent>
#include <QStatusBar>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class Connection;
class DBGrid;
class Query;
class QCloseEvent;
class QMdiSubWindow;
class TLojaraBI;
class QLabel;
class QMdiArea;
class QStatusBar;
class QTimer;
class TMenusPrincipal;

// Component names of the ten status bar panels, in order.
enum PainelStatus { pnCaps, pnNum, pnOver, pnScr, pnDate, pnComputer, pnFil, pnUsuario, pnEmpresa, pnVersao };

class TfrmMenu : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMenu(QWidget *parent = nullptr);
    ~TfrmMenu() override;

    // The shared database "Geral" (SharedDatabase()): created and owned here unless one exists.
    Connection &DBGeral();
    // Scratch query on DBGeral (the free function UsoGeral() returns it).
    Query &UsoGeral();
    // "SELECT NOMEMP,VLDORC,... FROM TT_CFG" on DBGeral, opened on demand (SrcConfiguracao is
    // the same query for the report-layout menus).
    Query &Configuracao();
    Query &SrcConfiguracao() { return Configuracao(); }
    // "SELECT * FROM TT_IDF" on DBGeral, opened by the login.
    Query &FilialCorrente();
    // One row NUMBER1..3 / CURRENCY1..3 with their formats, cached updates; opened here on
    // first use.
    Query &qr_Dummy();
    Query &SrcDummy() { return qr_Dummy(); }

    // The status bar: ten panels, index 0..9 (pnCaps .. pnVersao).
    QStatusBar *StatusBar1() const;
    void DefinePainelStatus(int indice, const QString &texto, const QString &dica);
    QString TextoPainelStatus(int indice) const;
    QString DicaPainelStatus(int indice) const;
    QLabel *PainelStatusWidget(int indice) const;

    // The work area where screens open.
    QMdiArea *AreaTrabalho() const { return areaTrabalho_; }

    // Creates a start-up lookup dialog by class name through the form factory (instance name:
    // the class name without its leading "T") and switches on the per-user layouts of its grids.
    QWidget *CriaFormGrid(const QString &nomeClasse);
    // Per-user grid layouts of the form (sections named after UsuarioApelido at this moment)
    // and the grids' corner buttons.
    void ConfigSalvaGridLocal(QWidget *form);

    // The handlers ConfiguraGridsIni binds to every persisted grid: the changed layout is
    // written to the user's section at once and loaded again.
    void wwDBGridColWidthChanged(DBGrid *grade, const QString &campo);
    void wwDBGridColumnMoved(DBGrid *grade, const QString &campo);

    // The login loop of the first activation (EfetuaLogin).
    void ExecutaLogin();
    // The first activation: the login loop, then the tree menu. Later activations do nothing.
    void FormActivate();
    // How the program ends when nobody logs in or the session cannot start (tests replace
    // it); by default the window closes and the event loop ends with code 0.
    void DefineEncerramento(std::function<void()> encerra);
    // How the process ends when closing the main window fails (tests replace it); by default
    // at once with the code given (never 0).
    void DefineSaidaComErro(std::function<void(int codigo)> sai);
    // The close of the main window: the question when screens are open, the user's state
    // saved, the temporary files deleted, the screens closed. False: the window stays open.
    bool FormClose();

    // Brings the window to the front (a second start of the program asks for it).
    void TrazParaFrente();

    // The form opener: brings the named screen forward or creates it (name compared without
    // regard to case); a name it does not know opens nothing. A new screen opens centred in
    // the work area; one larger than the work area shrinks to fit where it can and opens at
    // its top left, title bar in sight.
    void AbreTela(const QString &nome);
    void SetaTamanhoSplitterLocal(QWidget *form);
    // The login loop and the after-login steps; true when a user is in and the session is ready.
    bool EfetuaLogin();
    void RestauraTela(const QString &nome, int estado);
    bool CriaTabelaTemporaria();
    void SalvaEstadoUsuario();
    // User switch; MenuFecharClick also disconnects the shared database afterwards.
    void TrocadeUsuarioClick();
    void MenuFecharClick();
    // The menus, toolbar, tree layout and themes.
    TMenusPrincipal *Menus() const { return menus_; }

    // The session's local temporary table (FILCODPLA, FILCODVEN, APEEND, FILCODPGT), held in
    // memory; its file is NomeTmpDados(). Null before the first login.
    Query *TmpDados() const { return tmpDados_; }
    const QString &NomeTmpDados() const { return nomeTmpDados_; }
    // The BI launchers: 0 for the "Consultas" menu, 1 for the tree panel's "BI" popup; null
    // until the first login creates them.
    TLojaraBI *LancadorBI(int indice) const { return indice == 0 ? bi1_ : indice == 1 ? bi2_ : nullptr; }
    // The open screens, the active one first.
    QList<QWidget *> TelasAbertas() const;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void criaBarraStatus();
    void atualizaData();
    void FormCreate();
    void criaLancadoresBI();
    void configuraLancadoresBI();
    void restauraJanelas();
    QMdiSubWindow *subJanela(QWidget *form) const;
    void colocaNaAreaDeTrabalho(QMdiSubWindow *janela);
    QWidget *localizaTela(const QString &nome) const;
    void fechaTelas();

    std::unique_ptr<Connection> dbGeralProprio_;
    Connection *dbGeral_ = nullptr;
    Query *usoGeral_ = nullptr;
    Query *configuracao_ = nullptr;
    Query *filialCorrente_ = nullptr;
    Query *qrDummy_ = nullptr;
    QMdiArea *areaTrabalho_ = nullptr;
    TMenusPrincipal *menus_ = nullptr;
    QLabel *paineis_[10] = {};
    QTimer *relogio_ = nullptr;
    bool ativado_ = false;
    bool exibido_ = false;
    bool fechando_ = false;
    bool sobrescrever_ = false;
    std::function<void()> encerra_;
    std::function<void(int)> saiComErro_;
    Query *tmpDados_ = nullptr;
    QString nomeTmpDados_;
    TLojaraBI *bi1_ = nullptr;
    TLojaraBI *bi2_ = nullptr;
};
extern TfrmMenu *frmMenu;
