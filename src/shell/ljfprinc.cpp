/*
 * Runs the main window from start-up to exit: it prepares the shared connection, queries, status
 * bar and menus, logs the user in, opens screens in the work area and ends the session. The first
 * activation leads to EfetuaLogin, which loads the user's settings, reopens the saved screens and
 * creates the temporary table. SalvaEstadoUsuario is its counterpart on a user switch and on
 * closing. Both sides rely on the global flags SessaoAberta and LoginPendente and on the ini file,
 * which carries screens and their states from one session to the next.
 */
#include "shell/ljfprinc.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_grade.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "shell/biobject.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfaltsen.h"
#include "shell/ljfprinc_menus.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljinicio.h"
#include "shell/ljsubstitutos.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QObject>
#include <QShowEvent>
#include <QSize>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QSysInfo>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

TfrmMenu *frmMenu = nullptr;

namespace {

struct DefinicaoPainel {
    const char *nome;
    QString texto;
    QString dica;
    int largura;   // 0: takes the rest of the bar
};

// The row order is the panel index: criaBarraStatus stores row i in paineis_[i], and pnOver,
// pnDate and pnComputer index that array. A row moved here needs its constant moved too, and the
// count of 10 is repeated in the loop and the range checks below.
const DefinicaoPainel kPaineis[10] = {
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

const QStringList kTextoConfiguracao{
    u"SELECT NOMEMP,VLDORC,USADOC,TIPPOS,TIPFAR,VLDCLIEXT, MULT_VENDEDORES,"_s,
    u"       RBPATH,MASK_LOCALI,PATIPOREF,PAPHOTO,PDA_INTEGRACAO"_s,
    u"  FROM TT_CFG"_s,
};
const QStringList kTextoFilialCorrente{u"SELECT * "_s, u"  FROM TT_IDF"_s};
const QStringList kTextoDummy{
    u"select 0 as number1, 0 as number2, 0 as number3,"_s,
    u"          0 as currency1, 0 as currency2, 0 as currency3  from dual"_s,
};

// The screens the opener knows: the name in lower case, the component name the factory creates
// it under, and whether the opener makes it an MDI child whatever its own style says.
struct TelaConhecida {
    const char *nome;
    const char *componente;
    bool forcaMdi;
};

// AbreTela creates only screens that have a row here. The first name must be in lower case,
// because telaConhecida compares it exactly with a name already lowered; the second keeps the
// spelling the factory is asked for, such as Frmhismov.
const TelaConhecida kTelasConhecidas[] = {
    {"frmpedcompra", "frmPedCompra", false},
    {"frmlcto", "FrmLcto", false},
    {"frmproduto", "frmProduto", false},
    {"frmfmcpre", "frmFmcPre", false},
    {"frmhismov", "Frmhismov", false},
    {"frmrecproduto", "frmRecProduto", false},
    {"frminventario", "frmInventario", false},
    {"frmseparacaomer", "frmSeparacaoMer", false},
    {"frmvolume", "frmVolume", false},
    {"frmromaneio", "frmRomaneio", false},
    {"frmlogisticaentrega", "frmLogisticaEntrega", false},
    {"frmconteudocarga", "frmConteudoCarga", false},
    {"frmctmontagem", "frmCTMontagem", false},
    {"frmefetivaentregafutura", "frmEfetivaEntregaFutura", false},
    {"frmetiquetasprod", "frmEtiquetasProd", false},
    {"frmimpcar", "frmIMPCAR", false},
    {"frmhistoricoorcamento", "frmHistoricoOrcamento", false},
    {"frmimpaut", "frmImpAut", false},
    {"frmsalest", "frmSalEst", true},
    {"frmhispro", "Frmhispro", true},
    {"frmconnot", "FrmConNot", true},
};

const TelaConhecida *telaConhecida(const QString &nomeMinusculo)
{
    for (const TelaConhecida &tela : kTelasConhecidas)
        if (nomeMinusculo == QLatin1String(tela.nome))
            return &tela;
    return nullptr;
}

// A screen is an MDI child unless its class says otherwise (property "FormStyle" "fsNormal").
bool estiloMdi(const QWidget *form)
{
    // A form without the property yields an empty text, which differs from fsNormal, so it counts
    // as an MDI child.
    return form->property("FormStyle").toString().compare(u"fsNormal"_s, Qt::CaseInsensitive) != 0;
}

// Lets closed windows go: their deferred deletions and the events they posted.
void processaPendentes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

const QString kModuloIni = u"SD"_s;
const QString kSecaoPadrao = u"DEFAULT"_s;
const QString kErro = u"Erro"_s;

} // namespace

TfrmMenu::TfrmMenu(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(u"frmMenu"_s);
    setWindowTitle(TituloSistema);
    if (!frmMenu)
        frmMenu = this;

    // A shared connection that already exists is borrowed; otherwise the window creates one and
    // dbGeralProprio_ owns it. dbGeral_ points at whichever applies and owns nothing.
    dbGeral_ = Connection::Find(kSharedDatabaseName);
    if (!dbGeral_) {
        dbGeralProprio_ = std::make_unique<Connection>(kSharedDatabaseName);
        dbGeral_ = dbGeralProprio_.get();
    }
    usoGeral_ = new Query(dbGeral_, this);
    usoGeral_->setObjectName(u"UsoGeral"_s);
    configuracao_ = new Query(dbGeral_, this);
    configuracao_->setObjectName(u"Configuracao"_s);
    configuracao_->SQL().Assign(kTextoConfiguracao);
    filialCorrente_ = new Query(dbGeral_, this);
    filialCorrente_->setObjectName(u"FilialCorrente"_s);
    filialCorrente_->SQL().Assign(kTextoFilialCorrente);
    qrDummy_ = new Query(dbGeral_, this);
    qrDummy_->setObjectName(u"qr_Dummy"_s);
    qrDummy_->SQL().Assign(kTextoDummy);
    qrDummy_->SetCachedUpdates(true);

    areaTrabalho_ = new QMdiArea(this);
    areaTrabalho_->setObjectName(u"ImagemFundo"_s);
    setCentralWidget(areaTrabalho_);
    criaBarraStatus();
    menus_ = new TMenusPrincipal(this);
    FormCreate();

    encerra_ = [this] {
        close();
        QCoreApplication::exit(0);
    };
    // _Exit skips destructors and atexit handlers and need not flush, so the C streams are flushed
    // by hand first.
    saiComErro_ = [](int codigo) {
        std::fflush(nullptr);
        std::_Exit(codigo);
    };
    // Installed last: from here on eventFilter sees the events of the whole application, and it
    // uses paineis_, which criaBarraStatus must have filled.
    qApp->installEventFilter(this);
}

void TfrmMenu::FormCreate()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    setWindowTitle(TituloSistema);
    if (QAction *sobre = findChild<QAction *>(u"miSobre"_s))
        sobre->setText(u"Sobre o "_s + QString(TituloSistema).replace(u"&"_s, u"&&"_s));
    // The BI launchers are created with the first login (criaLancadoresBI): the engine library
    // is looked for then. Their menus are offered where the configuration names a BI engine.
    menus_->DefineMenusBI(TLojaraBI::Instalado());

    // the session's shared period: the first day of the month to today
    const QDate hoje = QDate::currentDate();
    DataInicialPeriodo = QDate(hoje.year(), hoje.month(), 1);
    DataFinalPeriodo = hoje;

    // the background picture of the work area; one that cannot be loaded is ignored
    if (!ArquivoLogo.isEmpty() && QFileInfo::exists(ArquivoLogo))
        menus_->CarregaImagemFundo(ArquivoLogo);
}

TfrmMenu::~TfrmMenu()
{
    // The filter goes first, so that no event raised by the deletions below reaches a
    // half-destroyed window.
    qApp->removeEventFilter(this);
    delete tmpDados_;
    // the queries go before the connection they run on
    delete usoGeral_;
    // The window is also their QObject parent, but the base destructor deletes children only after
    // the members are gone, and dbGeralProprio_ is one of those members.
    delete configuracao_;
    delete filialCorrente_;
    delete qrDummy_;
    if (frmMenu == this)
        frmMenu = nullptr;
}

Connection &TfrmMenu::DBGeral() { return *dbGeral_; }
Query &TfrmMenu::UsoGeral() { return *usoGeral_; }
Query &TfrmMenu::Configuracao() { return *configuracao_; }
Query &TfrmMenu::FilialCorrente() { return *filialCorrente_; }

// The first call made while the connection is up opens the query and then sets the field formats;
// a call made without a connection gets the closed query back. If the query is closed later, the
// next call repeats both steps.
Query &TfrmMenu::qr_Dummy()
{
    if (!qrDummy_->Active() && dbGeral_->Connected()) {
        qrDummy_->Open();
        for (const QString &nome : {u"NUMBER1"_s, u"NUMBER2"_s, u"NUMBER3"_s}) {
            Field &campo = qrDummy_->FieldByName(nome);
            campo.SetDisplayFormat(u"#,###,##0.00"_s);
            campo.SetEditMask(u"#######.##"_s);
        }
        for (const QString &nome : {u"CURRENCY1"_s, u"CURRENCY2"_s, u"CURRENCY3"_s})
            qrDummy_->FieldByName(nome).SetDisplayFormat(u"R$ #,##0.00"_s);
    }
    return *qrDummy_;
}

void TfrmMenu::criaBarraStatus()
{
    QStatusBar *barra = new QStatusBar(this);
    barra->setObjectName(u"StatusBar1"_s);
    barra->setSizeGripEnabled(false);
    for (int i = 0; i < 10; ++i) {
        const DefinicaoPainel &def = kPaineis[i];
        QLabel *painel = new QLabel(def.texto, barra);
        painel->setObjectName(QString::fromLatin1(def.nome));
        painel->setToolTip(def.dica);
        painel->setFrameShape(QFrame::Panel);
        painel->setFrameShadow(QFrame::Sunken);
        painel->setContentsMargins(2, 0, 2, 0);
        if (def.largura > 0) {
            // the panel's width, or what its longest text needs in this font
            const QString amostra = i == pnDate ? u"00/00/0000 00:00:00"_s : def.texto;
            // The date panel has no text yet, so it is measured on a sample shaped like the clock:
            // a font that needs 120 pixels for it gives max(100, 132) = 132.
            painel->setMinimumWidth(qMax(def.largura, painel->fontMetrics().horizontalAdvance(amostra) + 12));
            barra->addWidget(painel);
        } else {
            barra->addWidget(painel, 1);
        }
        paineis_[i] = painel;
    }
    paineis_[pnComputer]->setText(QSysInfo::machineHostName());
    // Caps, Num and Scroll Lock states cannot be read on every platform: their panels keep their
    // text. The insert/overwrite state is the program's own (the Insert key toggles it).
    paineis_[pnOver]->setEnabled(false);
    setStatusBar(barra);
    atualizaData();
    relogio_ = new QTimer(this);
    connect(relogio_, &QTimer::timeout, this, &TfrmMenu::atualizaData);
    relogio_->start(1000);
}

void TfrmMenu::atualizaData()
{
    paineis_[pnDate]->setText(QDateTime::currentDateTime().toString(u"dd/MM/yyyy hh:mm:ss"_s));
}

QStatusBar *TfrmMenu::StatusBar1() const { return QMainWindow::statusBar(); }

// An index outside 0 to 9 is ignored here, and the readers below answer it with an empty text or
// null.
void TfrmMenu::DefinePainelStatus(int indice, const QString &texto, const QString &dica)
{
    if (indice < 0 || indice >= 10)
        return;
    paineis_[indice]->setText(texto);
    paineis_[indice]->setToolTip(dica);
}

QString TfrmMenu::TextoPainelStatus(int indice) const
{
    return indice >= 0 && indice < 10 ? paineis_[indice]->text() : QString();
}

QString TfrmMenu::DicaPainelStatus(int indice) const
{
    return indice >= 0 && indice < 10 ? paineis_[indice]->toolTip() : QString();
}

QLabel *TfrmMenu::PainelStatusWidget(int indice) const
{
    return indice >= 0 && indice < 10 ? paineis_[indice] : nullptr;
}

// Drops a leading capital T to get the instance name, so TfrmLcto becomes frmLcto. A registered
// instance name goes to the factory; otherwise CriaSubstituto gets the full class name. An object
// that is not a widget is deleted and null returned, so callers must test the result. The form
// comes back with its grids configured, but nothing here shows it.
QWidget *TfrmMenu::CriaFormGrid(const QString &nomeClasse)
{
    const QString instancia = nomeClasse.startsWith(u'T') ? nomeClasse.mid(1) : nomeClasse;
    QObject *objeto = ObjetoRegistrado(instancia) ? CriaObjeto(instancia) : CriaSubstituto(nomeClasse);
    QWidget *form = qobject_cast<QWidget *>(objeto);
    if (!form) {
        delete objeto;
        return nullptr;
    }
    if (form->objectName().isEmpty())
        form->setObjectName(instancia);
    ConfigSalvaGridLocal(form);
    return form;
}

void TfrmMenu::ConfigSalvaGridLocal(QWidget *form)
{
    if (!form)
        return;
    // Both handlers hold a pointer to this window, so it must outlive the grids that call them. A
    // changed width and a moved column end in the same call, CarregaLayoutGrid with true.
    ConfiguraGridsIni(
        form, UsuarioApelido, [this](DBGrid *grade, const QString &campo) { wwDBGridColWidthChanged(grade, campo); },
        [this](DBGrid *grade, const QString &campo) { wwDBGridColumnMoved(grade, campo); });
    InsereBotaoGrids(form);
}

void TfrmMenu::wwDBGridColWidthChanged(DBGrid *grade, const QString &) { CarregaLayoutGrid(grade, true); }
void TfrmMenu::wwDBGridColumnMoved(DBGrid *grade, const QString &) { CarregaLayoutGrid(grade, true); }

void TfrmMenu::SetaTamanhoSplitterLocal(QWidget *form)
{
    if (form)
        AjustaSplitters(form, 20);
}

// Replaces what EfetuaLogin runs when no session could be set up. An empty function is accepted,
// as it is tested before the call.
void TfrmMenu::DefineEncerramento(std::function<void()> encerra) { encerra_ = std::move(encerra); }
void TfrmMenu::DefineSaidaComErro(std::function<void(int)> sai) { saiComErro_ = std::move(sai); }

void TfrmMenu::TrazParaFrente()
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

bool TfrmMenu::event(QEvent *event)
{
    // ativado_ changes only when FormActivate runs, so several activations can queue several
    // calls; FormActivate lets just the first one through.
    if (event->type() == QEvent::WindowActivate && !ativado_) {
        // after the activation is done: the login shows its own modal window
        QTimer::singleShot(0, this, &TfrmMenu::FormActivate);
    }
    return QMainWindow::event(event);
}

bool TfrmMenu::eventFilter(QObject *watched, QEvent *event)
{
    // A key press that a widget does not accept travels on to its parents, and the application
    // filter sees each of those deliveries. Accepting only the focus widget of the active window
    // counts one press once, so the mode does not flip straight back.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert
        && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == QApplication::activeWindow()
        && watched == QApplication::focusWidget()) {
        sobrescrever_ = !sobrescrever_;
        paineis_[pnOver]->setEnabled(sobrescrever_);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMenu::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!exibido_) {
        exibido_ = true;
        menus_->AplicaLayout();
    }
}

// ---------------------------------------------------------------- the form opener

QMdiSubWindow *TfrmMenu::subJanela(QWidget *form) const
{
    for (QMdiSubWindow *sub : areaTrabalho_->subWindowList())
        if (sub->widget() == form)
            return sub;
    return nullptr;
}

// Looks first among the visible windows of the work area, ignoring case, and then among the
// application's components, which is how a screen shown outside the work area can be found.
QWidget *TfrmMenu::localizaTela(const QString &nome) const
{
    for (QMdiSubWindow *sub : areaTrabalho_->subWindowList())
        if (QWidget *tela = sub->widget(); tela && !sub->isHidden()
                                           && tela->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return tela;
    return qobject_cast<QWidget *>(LocalizaComponente(qApp, nome));
}

QList<QWidget *> TfrmMenu::TelasAbertas() const
{
    QList<QWidget *> telas;
    // StackingOrder lists the topmost window last, so walking from the end puts the front screen
    // first. SalvaEstadoUsuario numbers the screens in that order.
    const QList<QMdiSubWindow *> pilha = areaTrabalho_->subWindowList(QMdiArea::StackingOrder);
    for (auto it = pilha.crbegin(); it != pilha.crend(); ++it)
        if (!(*it)->isHidden() && (*it)->widget())
            telas << (*it)->widget();
    return telas;
}

// Brings up a screen by name, in any letter case. An unknown name or a form that cannot be created
// ends the call without a message, so RestauraTela has to look the form up again to learn the
// outcome. Open and new screens alike finish with the set-up of grids and splitters.
void TfrmMenu::AbreTela(const QString &nome)
{
    const WaitCursor cursor;
    const QString chave = nome.toLower();
    QWidget *form = localizaTela(chave);
    if (form) {
        // an open screen comes to the front, restored first when minimized; it is never
        // created again, so its data and filters stay
        if (FormMDIAberto(form)) {
            QMdiSubWindow *sub = subJanela(form);
            if (sub && !sub->isMinimized()) {
                areaTrabalho_->setActiveSubWindow(sub);
                sub->raise();
            }
        }
    } else {
        const TelaConhecida *tela = telaConhecida(chave);
        if (!tela)
            return;
        const QString componente = QString::fromLatin1(tela->componente);
        form = CriaFormulario(componente);
        if (!form)
            return;
        if (form->objectName().isEmpty())
            form->setObjectName(componente);
        const bool mdi = tela->forcaMdi || estiloMdi(form);
        QWidget *janela = form;
        if (mdi) {
            form->setProperty("FormStyle", u"fsMDIChild"_s);
            const QSize tamanho = form->size();
            QMdiSubWindow *sub = areaTrabalho_->addSubWindow(form);
            sub->setWindowTitle(form->windowTitle());
            // the screen keeps its own size inside the window's frame
            const QSize moldura = sub->sizeHint() - form->sizeHint();
            // Only a form that was given an explicit size keeps it. With size hints of 308x230 for
            // the window and 300x200 for the form, the frame is 8x30, so a 600x400 form gets a
            // 608x430 window.
            if (form->testAttribute(Qt::WA_Resized) && moldura.isValid())
                sub->resize(tamanho + moldura);
            sub->show();
            janela = sub;
        } else {
            form->show();
        }
        if (mdi)
            colocaNaAreaDeTrabalho(static_cast<QMdiSubWindow *>(janela));
        else
            janela->move((areaTrabalho_->width() - janela->width()) / 2,
                         (areaTrabalho_->height() - janela->height()) / 2);
        if (mdi) {
            areaTrabalho_->setActiveSubWindow(static_cast<QMdiSubWindow *>(janela));
            LigaErrosTelaAberta(form);
        }
    }
    ConfigSalvaGridLocal(form);
    SetaTamanhoSplitterLocal(form);
}

void TfrmMenu::colocaNaAreaDeTrabalho(QMdiSubWindow *janela)
{
    // Centred on the work area. A screen taller or wider than the work area is made to fit
    // where its layout lets it shrink, and starts at the top left, so its title bar and its
    // buttons are in sight.
    const QSize livre = areaTrabalho_->viewport()->size();
    const QSize minimo = janela->minimumSizeHint().expandedTo(janela->minimumSize());
    // The minimum wins over the free area. In a work area of 1000x600, a window of 800x700 with a
    // minimum of 500x400 becomes 800x600 at (100, 0). With a minimum height of 650 it stays 650
    // high, and its offset of -25 is raised to 0.
    const QSize tamanho = janela->size().boundedTo(livre).expandedTo(minimo);
    if (tamanho != janela->size())
        janela->resize(tamanho);
    janela->move(std::max(0, (livre.width() - tamanho.width()) / 2), std::max(0, (livre.height() - tamanho.height()) / 2));
}

// ---------------------------------------------------------------- the session's life

void TfrmMenu::FormActivate()
{
    if (ativado_)
        return;
    // Set before the login, whose modal windows can give this one further activations when they
    // close.
    ativado_ = true;
    {
        const WaitCursor cursor;
        // the wait form of the start-up is normally gone by now
        for (QWidget *janela : QApplication::topLevelWidgets())
            if (janela->objectName().compare(u"FRMESPERA"_s, Qt::CaseInsensitive) == 0 && janela->isActiveWindow()) {
                janela->close();
                break;
            }
        EfetuaLogin();
    }
    menus_->MontaMenuArvore();
}

void TfrmMenu::ExecutaLogin() { EfetuaLogin(); }

// Returns true only with a session fully set up; otherwise it runs encerra_ and returns false.
// LoginPendente must be true on entry: with it false the loop is skipped, no session is prepared
// and the call ends in encerra_. That is why TrocadeUsuarioClick sets it first.
bool TfrmMenu::EfetuaLogin()
{
    if (IniFile(ArquivoIni()).ReadBool(kSecaoGeral, u"MenuClaro"_s, false))
        menus_->AplicaTema(true);

    QDialog *senha = nullptr;
    for (QWidget *janela : QApplication::topLevelWidgets())
        if (janela->objectName().compare(u"frmSenha"_s, Qt::CaseInsensitive) == 0)
            senha = qobject_cast<QDialog *>(janela);
    // Owns only a login window created here, even when the cast to QDialog fails; one found above
    // is left to its owner.
    std::unique_ptr<QObject> criada;
    if (!senha) {
        QObject *objeto = ObjetoRegistrado(u"frmSenha"_s) ? CriaObjeto(u"frmSenha"_s) : CriaSubstituto(u"TfrmSenha"_s);
        senha = qobject_cast<QDialog *>(objeto);
        criada.reset(objeto);
    }
    // A round can end in three ways. If the login is left, LoginPendente turns false and the loop
    // stops. If the session is still open after the password step, the break leaves LoginPendente
    // true. If that step clears SessaoAberta, another round starts. Both flags true after the loop
    // therefore mean a completed login.
    while (LoginPendente) {
        SessaoAberta = false;
        if (senha)
            ExecModal(*senha);
        if (SessaoAberta) {
            // a forced change the user cancels clears SessaoAberta: the login comes back
            TfrmAlterarSenha alterarSenha(this);
            if (alterarSenha.AbreAlterarSenha(UsuarioSenha.trimmed()))
                ExecModal(alterarSenha);
        } else {
            LoginPendente = false;   // the user left the login
        }
        if (SessaoAberta)
            break;
    }

    bool sessaoPronta = false;
    if (SessaoAberta && LoginPendente) {
        LoginPendente = false;
        {
            // The settings are loaded before restauraJanelas reads the same file, and the inner
            // block ends the life of ini before the file is opened again. A failure is shown but
            // does not stop the login, which goes on with what the file holds.
            IniFile ini(ArquivoIni());
            const QString erro = CarregaIniBanco(ini, UsuarioApelido, UsuarioFilial, UsuarioCodigo, kModuloIni);
            if (!erro.isEmpty())
                ExibeMensagem(u"Falha na leitura do arquivo de inicialização. "_s + erro, kErro, TipoMensagem::Erro);
        }
        menus_->CarregaLayoutMenu();
        restauraJanelas();
        menus_->AplicaPermissoes();
        // The last step decides: without the temporary table the session does not count as ready
        // and encerra_ runs.
        sessaoPronta = CriaTabelaTemporaria();
    }
    if (!sessaoPronta) {
        if (encerra_)
            encerra_();
        return false;
    }
    configuraLancadoresBI();
    return true;
}

void TfrmMenu::restauraJanelas()
{
    const IniFile ini(ArquivoIni());
    // SalvaEstadoUsuario writes an empty tela0 for a user with no open screens, so that section is
    // not empty and the DEFAULT screens appear only for a user with nothing saved.
    QStringList linhas = ini.ReadSectionValues(UsuarioApelido);
    if (linhas.isEmpty())
        linhas = ini.ReadSectionValues(kSecaoPadrao);
    // "telaN=name" and "statusN=state" by position; a state that is not a digit leaves the
    // window as it opens
    for (int i = 0; i < linhas.size() - 1; i += 2) {
        // The lines tela0=frmProduto and status0=2 lead to RestauraTela with frmProduto and 2. The
        // keys before the equals sign are not checked, so each pair must stay together; a last
        // line without a partner is skipped by the loop's bound.
        const QString &linhaTela = linhas.at(i);
        const QString &linhaEstado = linhas.at(i + 1);
        const QString nome = linhaTela.mid(linhaTela.indexOf(u'=') + 1);
        const QString estado = linhaEstado.mid(linhaEstado.indexOf(u'=') + 1);
        // Only the first character counts, so 12 reads as 1. The value -1 and the digits 3 to 9
        // match no case in RestauraTela.
        const int numero = !estado.isEmpty() && estado.at(0).isDigit() ? estado.at(0).digitValue() : -1;
        if (!nome.isEmpty())
            RestauraTela(nome, numero);
    }
    // minimized screens line up at the bottom of the work area by themselves
}

// The states are the ones SalvaEstadoUsuario writes: 0 normal, 1 minimized, 2 maximized. Inside
// the work area the state goes to the subwindow, since the form is only its content; a form
// outside it has its own window state bits changed.
void TfrmMenu::RestauraTela(const QString &nome, int estado)
{
    AbreTela(nome);
    QWidget *form = localizaTela(nome);
    if (!form)
        return;
    QWidget *janela = subJanela(form);
    if (!janela) {
        switch (estado) {
        case 0: form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); break;
        case 1: form->setWindowState((form->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized); break;
        case 2: form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
        default: break;
        }
        return;
    }
    switch (estado) {
    case 0: janela->showNormal(); break;
    case 1: janela->showMinimized(); break;
    case 2: janela->showMaximized(); break;
    default: break;
    }
}

// Gives each login a fresh table with one inserted row. A user switch comes through here again, so
// the earlier table is closed and deleted before its file is removed. On failure tmpDados_ stays
// null, and the false result makes EfetuaLogin run encerra_.
bool TfrmMenu::CriaTabelaTemporaria()
{
    if (tmpDados_) {
        tmpDados_->Close();
        delete tmpDados_;
        tmpDados_ = nullptr;
        if (!nomeTmpDados_.isEmpty())
            QFile::remove(nomeTmpDados_);
    }
    const QString nome = CriaArquivoTemporario();
    if (nome.isEmpty())
        return false;   // the user was told
    // Listed before the table is built, so FormClose can remove the file even when the creation
    // below fails.
    ArquivosTemporarios << nome;
    nomeTmpDados_ = nome;
    auto tabela = std::make_unique<Query>(nullptr, this);
    tabela->setObjectName(u"TmpDados"_s);
    try {
        tabela->AddFieldDef(u"FILCODPLA"_s, FieldType::String, 6);
        tabela->AddFieldDef(u"FILCODVEN"_s, FieldType::String, 6);
        tabela->AddFieldDef(u"APEEND"_s, FieldType::String, 10);
        tabela->AddFieldDef(u"FILCODPGT"_s, FieldType::String, 8);
        tabela->CreateDataSet();
        tabela->Insert();
    } catch (const std::exception &) {
        ExibeMensagem(u"Erro na criação do arquivo temporário: "_s + nome, kErro, TipoMensagem::Erro);
        return false;
    }
    // Until here the unique_ptr frees the table if a step throws; from now on the next call or the
    // destructor deletes it.
    tmpDados_ = tabela.release();
    return true;
}

void TfrmMenu::criaLancadoresBI()
{
    // The launchers survive a change of user; configuraLancadoresBI gives them the new user's
    // data.
    if (!bi1_)
        bi1_ = new TLojaraBI(this);
    if (!bi2_)
        bi2_ = new TLojaraBI(this);
}

void TfrmMenu::configuraLancadoresBI()
{
    // Without a BI engine named in the configuration there are no BI menus to fill.
    const bool instalado = TLojaraBI::Instalado();
    menus_->DefineMenusBI(instalado);
    if (!instalado)
        return;
    criaLancadoresBI();
    TLojaraBI *const lancadores[] = {bi1_, bi2_};
    QMenu *const menus[] = {menus_->MenuItemConsultas(), menus_->Consulta1()};
    // Both launchers get the same connection data and differ only in the menu they fill: bi1_
    // takes MenuItemConsultas and bi2_ takes Consulta1.
    for (int i = 0; i < 2; ++i) {
        TLojaraBI *bi = lancadores[i];
        bi->SetBCOTipo(TipoBancoLogin == 1 ? bdPostgreSQL : bdOracle);
        bi->SetDirConsulta(PastaConsultasBI);
        bi->SetUsuario(UsuarioApelido);
        bi->SetBCOUsuario(UsuarioApelido);
        bi->SetBCOAlias(AliasLogin);
        bi->SetBCOServidor(ServidorInformado);
        bi->SetMenuItem(menus[i]);
        bi->SetMenuSobre(menus_->Ajuda2());
        bi->SetBCOSenha(UsuarioSenha);
        bi->SetModulo(TituloModulo);
    }
    // A launcher may have been kept from an earlier login, so each one is disconnected before its
    // menu is built. An exception at the first launcher also skips the second, but the login
    // stands: the error is shown and EfetuaLogin still returns true.
    try {
        for (TLojaraBI *bi : lancadores) {
            bi->Desconecta();
            bi->MontaMenu();
        }
    } catch (const std::exception &e) {
        ShowMessageBox(u"Não foi possível acionar o Lojara BI"_s + u'\n' + ExceptionText(e), TituloSistema, mb::OK);
    }
}

void TfrmMenu::fechaTelas()
{
    // A screen can refuse to close and stay open, so TrocadeUsuarioClick checks TelasAbertas
    // afterwards.
    for (QMdiSubWindow *sub : areaTrabalho_->subWindowList())
        sub->close();
    processaPendentes();
}

// Saves in two stages, first to the ini file and then through GravaIniBanco. The screens must be
// listed before fechaTelas closes them, and the inner block ends the life of ini before
// GravaIniBanco is given the same file.
void TfrmMenu::SalvaEstadoUsuario()
{
    {
        IniFile ini(ArquivoIni());
        ini.WriteString(kSecaoGeral, kChaveUltimoUsuario, UsuarioApelido);
        ini.WriteString(kSecaoGeral, kChaveUltimoServidor, ServidorLogin);
        ini.WriteString(kSecaoGeral, kChaveUltimoTipoBanco, UltimoTipoBanco);
        if (TipoBancoLogin == 1) {
            ini.WriteString(kSecaoGeral, u"PG_CON_SERVIDOR"_s, ServidorConexao);
            ini.WriteString(kSecaoGeral, u"PG_CON_DATABASE"_s, BancoConexao);
        } else {
            ini.WriteString(kSecaoGeral, u"ORA_CON_SERVIDOR"_s, ServidorConexao);
            ini.WriteString(kSecaoGeral, u"ORA_CON_SID"_s, BancoConexao);
        }

        // the user's windows, the active one first
        ini.EraseSection(UsuarioApelido);
        const QList<QWidget *> telas = TelasAbertas();
        for (int i = 0; i < telas.size(); ++i) {
            QWidget *janela = subJanela(telas.at(i));
            const int estado = janela->isMinimized() ? 1 : janela->isMaximized() ? 2 : 0;
            ini.WriteString(UsuarioApelido, u"tela"_s + QString::number(i), telas.at(i)->objectName());
            ini.WriteString(UsuarioApelido, u"status"_s + QString::number(i), QString::number(estado));
        }
        if (ini.ReadSectionValues(UsuarioApelido).isEmpty()) {
            ini.WriteString(UsuarioApelido, u"tela0"_s, QString());
            ini.WriteString(UsuarioApelido, u"status0"_s, u"0"_s);
        }
    }
    menus_->SalvaPreferenciasMenu();
    fechaTelas();

    Connection &db = DBGeral();
    const bool conectado = db.Connected();
    if (!conectado)
        db.Open();
    // A transaction that is already open is used as it stands, so its earlier work is committed or
    // rolled back together with the settings.
    if (!db.InTransaction())
        db.StartTransaction();
    const QString erro = GravaIniBanco(ArquivoIni(), UsuarioApelido, UsuarioFilial, UsuarioCodigo, kModuloIni);
    if (!erro.isEmpty()) {
        if (db.InTransaction())
            db.Rollback();
        ExibeMensagem(u"Falha na gravação do arquivo de inicialização. "_s + erro, kErro, TipoMensagem::Erro);
    } else if (db.InTransaction()) {
        db.Commit();
    }
    // A connection opened only for this save is closed again; one that was already up stays up.
    if (!conectado && db.Connected())
        db.Close();
}

// Saves the current user's state, closes the screens and starts a new login. A screen that refuses
// to close stops the switch before the connection is closed or LoginPendente changes, so the
// current session goes on, with its state already saved.
void TfrmMenu::TrocadeUsuarioClick()
{
    if (SessaoAberta || LoginIniciado)
        SalvaEstadoUsuario();
    processaPendentes();
    if (!TelasAbertas().isEmpty())
        return;   // a screen refused to close: the user stays
    if (DBGeral().Connected())
        DBGeral().Close();
    LoginPendente = true;
    EfetuaLogin();
    menus_->MontaMenuArvore();
}

void TfrmMenu::MenuFecharClick()
{
    TrocadeUsuarioClick();
    // The data layer does not connect again by itself when a dataset opens, so the shared
    // database stays connected for the user who just logged in; without one it is let go.
    if (!SessaoAberta && DBGeral().Connected())
        DBGeral().Close();
}

bool TfrmMenu::FormClose()
{
    if (!TelasAbertas().isEmpty()
        && ExibeMensagem(u"Fechar o "_s + TituloSistema + u"?"_s, u"Saída"_s, TipoMensagem::Pergunta) != mb::IDYES)
        return false;
    // The state is saved while the screens are still open, because their names and positions in
    // the stack are part of it. The temporary table is closed before its file is removed.
    // fechaTelas does the closing when no state was saved, and otherwise finds only screens that
    // refused.
    try {
        if (SessaoAberta && LoginIniciado)
            SalvaEstadoUsuario();
        if (tmpDados_)
            tmpDados_->Close();
        for (const QString &arquivo : std::as_const(ArquivosTemporarios))
            if (QFile::exists(arquivo))
                QFile::remove(arquivo);
        fechaTelas();
        ArquivosTemporarios.clear();
    } catch (const std::exception &e) {
        // the program still ends, but says that it did not end well
        GravaLogErro(ExceptionText(e), TituloSistema, u"Erro ao fechar o "_s + TituloSistema);
        if (saiComErro_)
            saiComErro_(1);
    }
    // Also reached after a failure, when saiComErro_ is empty or returns.
    return true;
}

void TfrmMenu::closeEvent(QCloseEvent *event)
{
    // The close() in the default encerra_ arrives here too, so an abandoned login passes through
    // the same question and clean-up.
    if (FormClose())
        event->accept();
    else
        event->ignore();
}
