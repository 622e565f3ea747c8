#include "documents/ljfimpaut.h"
#include "ui_ljfimpaut.h"

#include "documents/ljuimpaut.h"
#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/report/output.h"
#include "platform/widgets/typedspinbox.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfdummy.h"
#include "shell/ljfprinc_sessao.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString kPadrao = u"Padrão"_s;
const QString kErroAtivacao = u"Erro ao Ativar Impressão Automática.\r\n"_s;
const QString kChaveModelo = u"edModelo"_s;
const QString kChaveIntervalo = u"edIntervalo"_s;
constexpr int kIntervaloPadrao = 60;

// The class of the advisory locks of the automatic printing (the branch is the second key).
constexpr int kClasseTravaImpressao = 0x4C4A4441;

// The limits of the lock's session: one statement (the data layer gives the session up a
// little after it), and connecting.
constexpr int kLimiteInstrucaoTravaMs = 2000;
constexpr int kLimiteConexaoTravaS = 3;

// The branch's monitoring lock, the server time and the snapshot's next transaction id, in
// one statement of the window's own session; with the lock taken, the branch's DAVs already
// due within the margin before that time, one per row (a row without a DAV when none is).
const QString kSqlTravaFilial = uR"(WITH TRAVA AS MATERIALIZED (
  SELECT PG_TRY_ADVISORY_LOCK(:CLASSE, HASHTEXT(:FILIAL)) AS TRAVADA,
         AGORA() AS DATA_ATUAL,
         CAST(CAST(PG_SNAPSHOT_XMAX(PG_CURRENT_SNAPSHOT()) AS TEXT) AS BIGINT) AS PROXIMA
    FROM DUAL)
SELECT T.TRAVADA, T.DATA_ATUAL, T.PROXIMA, ORC.CODFIL, ORC.TIPPED, ORC.NUMPED, ORC.DATAPR
  FROM TRAVA T
  LEFT JOIN TT_ORC ORC
    ON T.TRAVADA
   AND ORC.CODFIL = :FILIAL
   AND ORC.DATAPR > T.DATA_ATUAL - CAST(:MARGEM AS INTEGER) * INTERVAL '1 second'
   AND ORC.DATAPR <= T.DATA_ATUAL)"_s;

// The branch's lock still held by the session asking.
const QString kSqlTravaMantida = uR"(SELECT COUNT(*) AS MANTIDA FROM PG_LOCKS
 WHERE LOCKTYPE = 'advisory' AND GRANTED AND PID = PG_BACKEND_PID()
   AND CLASSID = CAST(:CLASSE AS OID) AND OBJID = CAST(HASHTEXT(:FILIAL) AS OID) AND OBJSUBID = 2)"_s;

QString filialEmUso(const QString &filial)
{
    return u"A impressão automática de DAV da filial %1 já está ligada em outra estação. "
           "Desligue-a lá antes de ligá-la aqui."_s.arg(filial.trimmed());
}

QString filialTomada(const QString &filial)
{
    return u"A impressão automática de DAV foi desligada nesta estação: a conexão com o banco de dados foi "
           "interrompida e, enquanto isso, outra estação ligou a impressão automática da filial %1."_s.arg(filial.trimmed());
}
} // namespace

TfrmImpAut::TfrmImpAut(QWidget *parent) : QWidget(parent), ui(new Ui::TfrmImpAut)
{
    ui->setupUi(this);
    setObjectName(u"frmImpAut"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    tmImpressao_ = new QTimer(this);
    tmImpressao_->setObjectName(u"tmImpressao"_s);

    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    connect(ui->edModelo, &QComboBox::currentIndexChanged, this, [this] { edModeloChange(); });
    connect(ui->edIntervalo, &QSpinBox::textChanged, this, [this] { edIntervaloChange(); });
    // the interval takes digits and Backspace only (eventFilter): its own reading of the keys
    ui->edIntervalo->setProperty(kOwnReadingProperty, true);
    connect(ui->btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    connect(tmImpressao_, &QTimer::timeout, this, [this] { tmImpressaoTimer(); });

    // a worker still printing when the program ends is stopped and waited for
    static bool aguardaNoFim = false;
    if (!aguardaNoFim && QCoreApplication::instance()) {
        aguardaNoFim = true;
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { TLJIMPAUT::AguardaTodos(); });
    }

    // FormCreate
    PastaLog = PastaTemporaria() + u"Log/"_s;
    CarregaModelos();
    LeConfiguracao();
    edIntervaloChange();
    Monitoramento(false);
}

TfrmImpAut::~TfrmImpAut()
{
    // a worker still running goes on alone: its end no longer reaches this window
    LiberaFilial();
    delete ui;
}

TLJIMPAUT *TfrmImpAut::Trabalhador() const { return trabalhador_.data(); }
QComboBox *TfrmImpAut::edModelo() const { return ui->edModelo; }
QSpinBox *TfrmImpAut::edIntervalo() const { return ui->edIntervalo; }
QCheckBox *TfrmImpAut::ck_AtivarLog() const { return ui->ck_AtivarLog; }
QPushButton *TfrmImpAut::btImprimir() const { return ui->btImprimir; }

void TfrmImpAut::Log(const QString &texto)
{
    if (ui->ck_AtivarLog->isChecked())
        GravaLogImpressao(PastaLog + kLogJanela, texto);
}

QString TfrmImpAut::PastaModelos()
{
    Query q(&SessionConnection());
    q.SQL().SetText(u"SELECT RBPATH FROM TT_CFG"_s);
    q.Open();
    QString pasta = q.IsEmpty() ? QString() : q.FieldByName(u"RBPATH"_s).AsString().trimmed();
    if (!pasta.isEmpty() && !pasta.endsWith(u'\\') && !pasta.endsWith(u'/'))
        pasta += u'\\';
    return MapStoredPath(pasta + u"MOVDAV\\"_s);
}

void TfrmImpAut::CarregaModelos()
{
    const QSignalBlocker bloqueio(ui->edModelo);
    ui->edModelo->clear();
    ui->edModelo->addItem(kPadrao, QString());
    QStringList arquivos;
    try {
        const QDir pasta(PastaModelos());
        arquivos = pasta.entryList({u"*.rtm"_s}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    } catch (const Exception &) {
        // without the report folder only the built-in layout is offered
    }
    for (const QString &arquivo : arquivos)
        if (!arquivo.trimmed().isEmpty())
            ui->edModelo->addItem(arquivo.left(arquivo.size() - 4).toUpper(), arquivo);
    ui->edModelo->setCurrentIndex(0);
    edModeloChange();
}

QString TfrmImpAut::Secao() const { return u"_frmImpAut"_s + UsuarioApelido; }

void TfrmImpAut::LeConfiguracao()
{
    const IniFile ini(ArquivoIni());
    // a layout no longer listed leaves the choice blank: switching on then asks for one
    const QString modelo = ini.ReadString(Secao(), kChaveModelo, kPadrao);
    ui->edModelo->setCurrentIndex(ui->edModelo->findText(modelo));
    edModeloChange();
    ui->edIntervalo->setValue(ini.ReadInteger(Secao(), kChaveIntervalo, kIntervaloPadrao));
}

void TfrmImpAut::GravaConfiguracao()
{
    IniFile ini(ArquivoIni());
    if (ini.SectionExists(Secao()))
        ini.EraseSection(Secao());
    ini.WriteString(Secao(), kChaveModelo, ui->edModelo->currentText());
    ini.WriteInteger(Secao(), kChaveIntervalo, Intervalo());
}

void TfrmImpAut::edModeloChange() { ArquivoModelo = ui->edModelo->currentData().toString(); }

int TfrmImpAut::Intervalo() const
{
    // the box's value: what is typed becomes it once read as a whole number
    return ui->edIntervalo->cleanText().trimmed().isEmpty() ? 0 : ui->edIntervalo->value();
}

void TfrmImpAut::edIntervaloChange() { tmImpressao_->setInterval(Intervalo() * 1000); }

void TfrmImpAut::btImprimirClick()
{
    QString erros;
    if (ui->edModelo->currentText().trimmed().isEmpty())
        erros += u"Modelo do Relatório não informado."_s;
    if (Intervalo() <= 0)
        erros += u"Intervalo das Consultas não pode ser inferior a 1 Segundo."_s;
    if (!erros.isEmpty()) {
        ui->btImprimir->setChecked(Ativo);   // the click does not switch anything
        ExibeMensagem(kErroAtivacao + erros, u"Atenção"_s, TipoMensagem::Aviso);
        return;
    }
    ui->btImprimir->setChecked(!Ativo);
    Ativo = ui->btImprimir->isChecked();
    Monitoramento(Ativo);
}

std::unique_ptr<Connection> TfrmImpAut::NovaSessaoTrava()
{
    static int sessoes = 0;
    auto trava = std::make_unique<Connection>(u"ImpressaoAutomaticaTrava%1"_s.arg(++sessoes));
    // The lock is checked at every tick on the window's thread: a session whose network
    // stopped answering is given up within a few seconds, not the login's limits.
    ConnectionParams p = ParametrosConexaoLogin();
    p.statementTimeoutMs = p.longStatementTimeoutMs = kLimiteInstrucaoTravaMs;
    p.connectTimeoutS = p.connectTimeoutS > 0 ? qMin(p.connectTimeoutS, kLimiteConexaoTravaS) : kLimiteConexaoTravaS;
    trava->Open(p);
    return trava;
}

bool TfrmImpAut::TomaTrava(Connection &trava, const QString &filial, QDateTime *agora, qint64 *proxima,
                           QList<QPair<QString, QDateTime>> *jaDevidos)
{
    Query q(&trava);
    q.SQL().SetText(kSqlTravaFilial);
    q.ParamByName(u"CLASSE"_s).SetAsInteger(kClasseTravaImpressao);
    q.ParamByName(u"FILIAL"_s).SetAsString(filial);
    q.ParamByName(u"MARGEM"_s).SetAsInteger(TControleLeitura::kMargemSegundos);
    q.Open();
    if (!q.FieldByName(u"TRAVADA"_s).AsBoolean())
        return false;
    if (agora)
        *agora = q.FieldByName(u"DATA_ATUAL"_s).AsDateTime();
    if (proxima)
        *proxima = q.FieldByName(u"PROXIMA"_s).AsLargeInt();
    if (jaDevidos)
        for (; !q.Eof(); q.Next())
            if (!q.FieldByName(u"CODFIL"_s).IsNull())
                jaDevidos->append({q.FieldByName(u"CODFIL"_s).AsString() + q.FieldByName(u"TIPPED"_s).AsString()
                                       + q.FieldByName(u"NUMPED"_s).AsString(),
                                   q.FieldByName(u"DATAPR"_s).AsDateTime()});
    return true;
}

bool TfrmImpAut::TravaFilial()
{
    LiberaFilial();
    const QString filial = FilialTrabalho;
    try {
        std::unique_ptr<Connection> trava = NovaSessaoTrava();
        QDateTime agora;
        qint64 proxima = 0;
        QList<QPair<QString, QDateTime>> jaDevidos;
        if (!TomaTrava(*trava, filial, &agora, &proxima, &jaDevidos)) {
            Log(u"Monitoramento recusado: filial "_s + filial + u" em outra estação"_s);
            ExibeMensagem(kErroAtivacao + filialEmUso(filial), u"Atenção"_s, TipoMensagem::Aviso);
            return false;
        }
        trava_ = std::move(trava);
        // The reads start a margin before switching on (a station whose clock runs behind
        // writes DATAPR in the past); what was due there already is not printed.
        UltimaLeitura = ControleLeitura.Inicia(agora, proxima, jaDevidos);
        filialMonitorada_ = filial;
        return true;
    } catch (const Exception &e) {
        ExibeMensagem(kErroAtivacao + e.Message(), u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
}

TfrmImpAut::Trava TfrmImpAut::ConfereTrava()
{
    try {
        if (trava_) {
            Query q(trava_.get());
            q.SQL().SetText(kSqlTravaMantida);
            q.ParamByName(u"CLASSE"_s).SetAsInteger(kClasseTravaImpressao);
            q.ParamByName(u"FILIAL"_s).SetAsString(filialMonitorada_);
            q.Open();
            if (q.FieldByName(u"MANTIDA"_s).AsInteger() > 0)
                return Trava::Mantida;
        }
    } catch (const Exception &) {
        // the session is lost, and its lock with it (or held by it still on the server, until
        // the session's connection, made again, ends it)
    }
    // taken again, unless another station holds it now
    try {
        if (!trava_)
            trava_ = NovaSessaoTrava();
        if (!TomaTrava(*trava_, filialMonitorada_, nullptr, nullptr))
            return Trava::EmOutraEstacao;
        Log(u"Trava da filial "_s + filialMonitorada_ + u" tomada de novo"_s);
        return Trava::Mantida;
    } catch (const Exception &e) {
        FalhaRegistrada(u"Trava da filial - ERRO: "_s + e.Message());
        return Trava::Indisponivel;
    }
}

void TfrmImpAut::LiberaFilial()
{
    if (!trava_)
        return;
    // released at once (closing the session would release it too, but only once the server
    // has seen the session end)
    try {
        Query q(trava_.get());
        q.SQL().SetText(u"SELECT PG_ADVISORY_UNLOCK(:CLASSE, HASHTEXT(:FILIAL)) AS LIBERADA FROM DUAL"_s);
        q.ParamByName(u"CLASSE"_s).SetAsInteger(kClasseTravaImpressao);
        q.ParamByName(u"FILIAL"_s).SetAsString(filialMonitorada_);
        q.Open();
    } catch (...) {
        // a lost session holds no lock
    }
    try {
        trava_->Close();
    } catch (...) {
    }
    trava_.reset();
}

void TfrmImpAut::Monitoramento(bool ligar)
{
    Log(u"Monitoramento 1"_s);
    if (ligar) {
        if (!TravaFilial())
            ligar = Ativo = false;
        ++ligacao_;
    } else {
        LiberaFilial();
    }
    ui->edModelo->setEnabled(!ligar);
    ui->edIntervalo->setEnabled(!ligar);
    ui->btImprimir->setChecked(ligar);
    // a worker still running re-arms the timer when it ends
    if (ligar && !trabalhador_)
        tmImpressao_->start();
    else
        tmImpressao_->stop();
    if (!ligar && trabalhador_)
        trabalhador_->Para();
    Log(u"Monitoramento 2"_s);
}

void TfrmImpAut::tmImpressaoTimer()
{
    Log(u"Timer 1"_s);
    tmImpressao_->stop();
    if (trabalhador_) {   // one worker at a time
        Log(u"Timer 2"_s);
        return;
    }
    // only while this station holds the branch's lock: a lock lost with its session may have
    // been taken by another station, which prints the branch's DAVs from then on
    switch (ConfereTrava()) {
    case Trava::Mantida:
        break;
    case Trava::Indisponivel:
        // the server cannot be reached: nothing prints now, the next tick tries again
        if (Ativo)
            tmImpressao_->start();
        Log(u"Timer 2"_s);
        return;
    case Trava::EmOutraEstacao:
        Log(u"Monitoramento encerrado: filial "_s + filialMonitorada_ + u" em outra estação"_s);
        Ativo = false;
        Monitoramento(false);
        ExibeMensagem(filialTomada(filialMonitorada_), u"Atenção"_s, TipoMensagem::Aviso);
        Log(u"Timer 2"_s);
        return;
    }
    Log(u"CREATE Thread 1"_s);
    auto *t = new TLJIMPAUT;
    t->UltimaLeitura = UltimaLeitura;
    t->Controle = ControleLeitura;
    t->LogAtivo = ui->ck_AtivarLog->isChecked();
    if (t->LogAtivo)
        t->PastaLog = PastaLog;
    t->Filial = filialMonitorada_.isEmpty() ? FilialTrabalho : filialMonitorada_;
    t->Impressora = report::CurrentPrinter();
    t->Conexao = ParametrosConexaoLogin();
    if (DUMMY) {
        const Query &idf = DUMMY->IDFCFG();
        t->IdentificacaoSql = idf.SQL().Text();
        for (const Param *p : idf.Params())
            t->IdentificacaoParametros.append({p->Name(), p->Value()});
    }
    try {
        t->DefineModelo(ArquivoModelo.trimmed().isEmpty() ? QString() : PastaModelos() + ArquivoModelo);
    } catch (const Exception &e) {
        // without the report folder the built-in layout prints; the failure is told
        FalhaRegistrada(e.Message());
    }
    const int ligacao = ligacao_;
    connect(t, &TLJIMPAUT::UltimaLeituraLida, this,
            [this, ligacao](const QDateTime &ultima, const TControleLeitura &controle) {
                // a read of a run from before monitoring was switched on again does not move the window
                if (ligacao == ligacao_) {
                    UltimaLeitura = ultima;
                    ControleLeitura = controle;
                }
            });
    connect(t, &TLJIMPAUT::FalhaRegistrada, this, &TfrmImpAut::FalhaRegistrada);
    // the worker frees itself first, then the window hears of its end
    connect(t, &QThread::finished, t, &QObject::deleteLater);
    connect(t, &QThread::finished, this, &TfrmImpAut::TImpAutOnTerminate);
    trabalhador_ = t;
    Log(u"CREATE Thread 2"_s);
    t->start();
    Log(u"Timer 2"_s);
}

void TfrmImpAut::TImpAutOnTerminate()
{
    trabalhador_ = nullptr;
    if (Ativo)
        tmImpressao_->start();
    else
        tmImpressao_->stop();
    Q_EMIT ImpressaoConcluida();
}

void TfrmImpAut::FalhaRegistrada(const QString &texto)
{
    ++falhas_;
    ultimaFalha_ = texto;
    ui->lbFalhas->setText(u"Falhas de impressão: %1. Última: %2"_s.arg(falhas_).arg(texto));
}

bool TfrmImpAut::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(watched, event);
    const auto *tecla = static_cast<QKeyEvent *>(event);
    switch (tecla->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return true;
    default:
        break;
    }
    // the interval takes digits and Backspace only
    if (w == ui->edIntervalo || ui->edIntervalo->isAncestorOf(w)) {
        const QString texto = tecla->text();
        const bool digito = texto.size() == 1 && texto.at(0) >= u'0' && texto.at(0) <= u'9';
        if (tecla->key() != Qt::Key_Backspace && tecla->key() != Qt::Key_Delete && !texto.isEmpty() && !digito)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmImpAut::closeEvent(QCloseEvent *event)
{
    Log(u"FormClose 1"_s);
    GravaConfiguracao();
    if (Ativo) {
        Ativo = false;
        Monitoramento(false);
    }
    tmImpressao_->stop();
    if (trabalhador_)
        trabalhador_->Para();
    Log(u"FormClose 2"_s);
    QWidget::closeEvent(event);
}

void RegistraFormularioImpressaoAutomatica()
{
    RegistraFormulario(u"frmImpAut"_s, [](QWidget *parent) { return new TfrmImpAut(parent); });
}
