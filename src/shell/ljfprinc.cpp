#include "shell/ljfprinc.h"

#include "foundation/ljufnger_grade.h"
#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_menus.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljsubstitutos.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QSysInfo>
#include <QTimer>

using namespace Qt::StringLiterals;

TfrmMenu *frmMenu = nullptr;

namespace {

struct DefinicaoPainel {
    const char *nome;
    QString texto;
    QString dica;
    int largura;   // 0: takes the rest of the bar
};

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

} // namespace

TfrmMenu::TfrmMenu(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(u"frmMenu"_s);
    setWindowTitle(TituloSistema);
    if (!frmMenu)
        frmMenu = this;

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

    // the session's shared period: the first day of the month to today
    const QDate hoje = QDate::currentDate();
    DataInicialPeriodo = QDate(hoje.year(), hoje.month(), 1);
    DataFinalPeriodo = hoje;

    encerra_ = [this] {
        close();
        QCoreApplication::exit(0);
    };
    qApp->installEventFilter(this);
}

TfrmMenu::~TfrmMenu()
{
    qApp->removeEventFilter(this);
    // the queries go before the connection they run on
    delete usoGeral_;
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
    ConfiguraGridsIni(
        form, UsuarioApelido, [](DBGrid *grade, const QString &) { CarregaLayoutGrid(grade, true); },
        [](DBGrid *grade, const QString &) { CarregaLayoutGrid(grade, true); });
    InsereBotaoGrids(form);
}

void TfrmMenu::DefineEncerramento(std::function<void()> encerra) { encerra_ = std::move(encerra); }

void TfrmMenu::ExecutaLogin()
{
    QDialog *senha = nullptr;
    for (QWidget *janela : QApplication::topLevelWidgets())
        if (janela->objectName().compare(u"frmSenha"_s, Qt::CaseInsensitive) == 0)
            senha = qobject_cast<QDialog *>(janela);
    std::unique_ptr<QObject> criada;
    if (!senha) {
        QObject *objeto = ObjetoRegistrado(u"frmSenha"_s) ? CriaObjeto(u"frmSenha"_s) : CriaSubstituto(u"TfrmSenha"_s);
        senha = qobject_cast<QDialog *>(objeto);
        criada.reset(objeto);
    }
    while (LoginPendente) {
        SessaoAberta = false;
        if (senha)
            ExecModal(*senha);
        if (!SessaoAberta)
            LoginPendente = false;   // the user left the login
        else
            break;
    }
    if (SessaoAberta) {
        LoginPendente = false;
        return;
    }
    if (encerra_)
        encerra_();
}

void TfrmMenu::FormActivate()
{
    if (ativado_)
        return;
    ativado_ = true;
    ExecutaLogin();
}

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
    if (event->type() == QEvent::WindowActivate && !ativado_) {
        // after the activation is done: the login shows its own modal window
        QTimer::singleShot(0, this, &TfrmMenu::FormActivate);
    }
    return QMainWindow::event(event);
}

bool TfrmMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert
        && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == QApplication::activeWindow()
        && watched == QApplication::focusWidget()) {
        sobrescrever_ = !sobrescrever_;
        paineis_[pnOver]->setEnabled(sobrescrever_);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMenu::AbreTela(const QString &) {}
void TfrmMenu::SetaTamanhoSplitterLocal(QWidget *) {}
bool TfrmMenu::EfetuaLogin() { return false; }
void TfrmMenu::RestauraTela(const QString &, int) {}
bool TfrmMenu::CriaTabelaTemporaria() { return false; }
void TfrmMenu::SalvaEstadoUsuario() {}
void TfrmMenu::TrocadeUsuarioClick() {}
void TfrmMenu::MenuFecharClick() {}
