/*
 * Prints the DAVs of a branch that have fallen due, on a worker thread that makes one pass per
 * start. Execute opens a connection, fills the list with the due DAVs, prints them one after
 * another and releases everything. The time bound and the memory of DAVs already taken leave
 * through the UltimaLeituraLida signal, so a later pass can continue from them. The bound trails
 * the server's time because a transaction open during one read may commit a due DAV afterwards;
 * the memory keeps that overlap from printing a DAV twice. A failure in one DAV is reported and
 * the next one follows.
 */
#include "documents/ljuimpaut.h"

#include "documents/datasource.h"
#include "documents/ljdhiorc.h"
#include "documents/ljrhiorc.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufuncoesunidac.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/report/document.h"
#include "platform/report/output.h"
#include "platform/report/template.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTextStream>
#include <QThread>
#include <memory>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- queue

TOrcamento::TOrcamento(const QString &codfil, const QString &tipped, const QString &numped)
    : TLojaraObject(codfil + tipped + numped), CODFIL(codfil), TIPPED(tipped), NUMPED(numped)
{
}

void TOrcamentoList::Adiciona(TOrcamento *orcamento) { Add(orcamento); }

// Follows the list's cursor, which Execute moves with Primeiro and Proximo.
TOrcamento *TOrcamentoList::Atual() const { return ItemAs<TOrcamento>(PosicaoAtual()); }

// ---------------------------------------------------------------- logs

namespace {
// A local static is built on first use, in a thread-safe way, so the lock exists before any worker
// needs it.
QMutex &mutexLogs()
{
    static QMutex m;
    return m;
}

QMutex &mutexTrabalhadores()
{
    static QMutex m;
    return m;
}
// The set of living workers; touch it only while holding mutexTrabalhadores.
QSet<TLJIMPAUT *> &trabalhadores()
{
    static QSet<TLJIMPAUT *> s;
    return s;
}

// The DAVs of a branch due after the previous read, up to the server's time, with the
// snapshot's oldest transaction still open and the next one to begin (one row without a DAV
// when none is due).
const QString kSqlDavsDevidos = uR"(WITH AGORA AS MATERIALIZED (
  SELECT AGORA() AS DATA_ATUAL,
         CAST(CAST(PG_SNAPSHOT_XMIN(PG_CURRENT_SNAPSHOT()) AS TEXT) AS BIGINT) AS ABERTA,
         CAST(CAST(PG_SNAPSHOT_XMAX(PG_CURRENT_SNAPSHOT()) AS TEXT) AS BIGINT) AS PROXIMA
    FROM DUAL)
SELECT A.DATA_ATUAL, A.ABERTA, A.PROXIMA, ORC.CODFIL, ORC.TIPPED, ORC.NUMPED, ORC.DATAPR
  FROM AGORA A
  LEFT JOIN TT_ORC ORC
    ON ORC.DATAPR > :ULTIMA_LEITURA
   AND ORC.DATAPR <= A.DATA_ATUAL
   AND ORC.CODFIL = :FILIAL
 ORDER BY ORC.DATAPR, ORC.CODFIL, ORC.TIPPED, ORC.NUMPED)"_s;
} // namespace

// ---------------------------------------------------------------- the reads' memory

QDateTime TControleLeitura::Inicia(const QDateTime &agora, qint64 proximaTransacao,
                                   const QList<QPair<QString, QDateTime>> &jaDevidos)
{
    // Starts the history over with this read as its base. DAVs already due are marked as taken, so
    // the margin subtracted from the returned bound does not bring them back for printing.
    leituras_ = {Leitura{agora, proximaTransacao}};
    lidos_.clear();
    for (const auto &[chave, datapr] : jaDevidos)
        lidos_.insert(chave, datapr);
    return agora.addSecs(-kMargemSegundos);
}

bool TControleLeitura::JaLido(const QString &chave, const QDateTime &datapr) const
{
    // The date must match too, so a DAV given a new DATAPR counts as unread and is printed again.
    const auto i = lidos_.constFind(chave);
    return i != lidos_.cend() && i.value() == datapr;
}

void TControleLeitura::Registra(const QString &chave, const QDateTime &datapr) { lidos_.insert(chave, datapr); }

QDateTime TControleLeitura::Avanca(const QDateTime &ultimaLeitura, const QDateTime &agora, qint64 maisAntigaAberta,
                                   qint64 proximaTransacao, bool achou)
{
    leituras_.append(Leitura{agora, proximaTransacao});
    // the latest read that came before every transaction still open got its id
    qsizetype k = leituras_.size() - 1;
    // With reads whose next ids were 100, 120 and 150 and the oldest open transaction 130, k stops
    // at the read with 120. All ids below 130 have ended, so whatever is still open got its id
    // after that read. If no read qualifies, k ends at -1, the bound stays and the whole history
    // is kept.
    while (k >= 0 && leituras_.at(k).proximaTransacao > maisAntigaAberta)
        --k;
    QDateTime limite = ultimaLeitura;
    if (k >= 0) {
        // the transactions open now move the earliest possible bound forward only
        leituras_.remove(0, k);
        const QDateTime candidato = leituras_.first().agora.addSecs(-kMargemSegundos);
        // The bound moves only when a new DAV was found, and only forward; keeping the old one
        // merely makes the next read cover a wider span.
        if (achou && (!limite.isValid() || candidato > limite))
            limite = candidato;
    }
    // The query asks for dates after the bound, so entries at or before it cannot come back and
    // are dropped to keep the memory small.
    for (auto i = lidos_.begin(); i != lidos_.end();)
        i = i.value() <= limite ? lidos_.erase(i) : std::next(i);
    return limite;
}

void GravaLogImpressao(const QString &arquivo, const QString &texto)
{
    try {
        // One lock for all log files keeps lines of different threads from mixing.
        QMutexLocker trava(&mutexLogs());
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
        QTextStream out(&f);
        out << QDateTime::currentDateTime().toString(u"dd/MM/yyyy hh:mm:ss"_s) << u" - "_s << u' ' << texto << u'\n';
    } catch (...) {
        // a log never disturbs the printing
    }
}

// ---------------------------------------------------------------- worker

TLJIMPAUT::TLJIMPAUT(QObject *parent) : QThread(parent)
{
    QMutexLocker trava(&mutexTrabalhadores());
    trabalhadores().insert(this);
}

TLJIMPAUT::~TLJIMPAUT()
{
    {
        // The inner block frees the lock before the wait below, so other workers can still
        // register or leave meanwhile.
        QMutexLocker trava(&mutexTrabalhadores());
        trabalhadores().remove(this);
    }
    // Qt does not allow a QThread to be destroyed while it runs, so the worker is told to stop and
    // awaited first.
    if (isRunning()) {
        Para();
        wait();
    }
    Log(u"Destroy THREAD"_s);
}

void TLJIMPAUT::AguardaTodos()
{
    QList<TLJIMPAUT *> lista;
    {
        // The set is copied so that the lock is not held during the waits.
        QMutexLocker trava(&mutexTrabalhadores());
        lista = trabalhadores().values();
    }
    // All workers get the stop request before the first wait, so they finish side by side; wait
    // returns at once for a thread that was not started.
    for (TLJIMPAUT *t : lista)
        t->Para();
    for (TLJIMPAUT *t : lista)
        t->wait();
}

void TLJIMPAUT::DefineModelo(const QString &caminho) { modelo_ = caminho.trimmed(); }

void TLJIMPAUT::Log(const QString &texto)
{
    // No separator is added between folder and file name, so one of the two must bring it.
    if (LogAtivo && !PastaLog.isEmpty())
        GravaLogImpressao(PastaLog + kLogThread, texto);
}

void TLJIMPAUT::RegistraFalha(const QString &texto, const QString &dav)
{
    Log(texto);
    // a failure is kept also with the log switched off: in the dated log and on the window
    const QString falha = dav.isEmpty() ? texto : u"DAV %1: "_s.arg(dav) + texto;
    GravaLog(u"Impressão automática de DAV - "_s + falha, true);
    // Emitted from the worker's thread; with Qt's default connection a receiver living in another
    // thread gets it through its event loop.
    Q_EMIT FalhaRegistrada(falha);
}

void TLJIMPAUT::run() { Execute(); }

void TLJIMPAUT::Conecta()
{
    static std::atomic<int> numero{0};
    // The counter is atomic and shared by all workers, so each connection gets a distinct name:
    // ImpressaoAutomatica1, ImpressaoAutomatica2 and so on.
    conexao_ = new Connection(u"ImpressaoAutomatica%1"_s.arg(++numero));
    conexao_->Open(Conexao);
    dados_ = new TdmHistoricoOrcamento(*conexao_);
    // the identification row on this connection, under the data source name the report's
    // pipeline was designed against
    identificacao_ = TFuncoesUniDAC::CriaQuery(dados_, conexao_);
    new TDataSource(u"dsIDFCFG"_s, identificacao_, dados_);
    if (!IdentificacaoSql.trimmed().isEmpty()) {
        identificacao_->SQL().SetText(IdentificacaoSql);
        for (const auto &[nome, valor] : IdentificacaoParametros)
            if (Param *p = identificacao_->FindParam(nome))
                p->SetValue(valor);
        identificacao_->Open();
    }
}

void TLJIMPAUT::Desconecta()
{
    // Users go before what they use: the form before the data module it was bound to, and the data
    // module before its connection. identificacao_ was created under dados_, so its pointer is
    // just cleared.
    delete form_;
    form_ = nullptr;
    delete dados_;
    dados_ = nullptr;
    identificacao_ = nullptr;
    delete conexao_;
    conexao_ = nullptr;
}

void TLJIMPAUT::Execute()
{
    Log(u"Execute 1"_s);
    try {
        Conecta();
        CarregaListaOrcamento();
        // The stop request is looked at between DAVs, so the rest of the list is left unprinted.
        for (lista_.Primeiro(); !lista_.Fim() && !Parar(); lista_.Proximo())
            ImprimeDAV(*lista_.Atual());
    } catch (const std::exception &e) {
        RegistraFalha(u"Execute - ERRO: "_s + ExceptionText(e));
    }
    // Runs after a failure as well, so a pass that broke off midway still releases its connection.
    try {
        Desconecta();
    } catch (...) {
    }
    Log(u"Execute 2"_s);
}

void TLJIMPAUT::CarregaListaOrcamento()
{
    Log(u"CarregaListaOrcamento 1"_s);
    std::unique_ptr<Query> q(TFuncoesUniDAC::CriaQuery(nullptr, conexao_));
    try {
        // One server time and one snapshot per read; the previous bound goes in with its full
        // precision.
        q->SQL().SetText(kSqlDavsDevidos);
        q->ParamByName(u"ULTIMA_LEITURA"_s).SetAsDateTime(UltimaLeitura);
        q->ParamByName(u"FILIAL"_s).SetAsString(Filial);
        q->Open();
        q->First();
        // The LEFT JOIN yields a row even when nothing is due, so the server time and both
        // transaction ids can be read before the loop.
        const QDateTime agora = q->FieldByName(u"DATA_ATUAL"_s).AsDateTime();
        const qint64 aberta = q->FieldByName(u"ABERTA"_s).AsLargeInt();
        const qint64 proxima = q->FieldByName(u"PROXIMA"_s).AsLargeInt();
        bool achou = false;
        for (; !q->Eof(); q->Next()) {
            // A null CODFIL marks the row that carries no DAV.
            if (q->FieldByName(u"CODFIL"_s).IsNull())
                continue;
            auto *orcamento = new TOrcamento(q->FieldByName(u"CODFIL"_s).AsString(),
                                             q->FieldByName(u"TIPPED"_s).AsString(),
                                             q->FieldByName(u"NUMPED"_s).AsString());
            const QDateTime datapr = q->FieldByName(u"DATAPR"_s).AsDateTime();
            // DAVs inside the margin come back on later reads; this test must precede Registra,
            // which would make each one look already taken.
            if (Controle.JaLido(orcamento->Chave, datapr)) {
                delete orcamento;
                continue;
            }
            // taken once, printed or not: a failed DAV is not tried again
            Controle.Registra(orcamento->Chave, datapr);
            lista_.Adiciona(orcamento);
            achou = true;
        }
        // Reached only when the whole read succeeded. After an error the bound stays, while the
        // DAVs listed so far remain registered and are still printed.
        UltimaLeitura = Controle.Avanca(UltimaLeitura, agora, aberta, proxima, achou);
    } catch (const std::exception &e) {
        RegistraFalha(u"CarregaListaOrcamento - ERRO: "_s + ExceptionText(e));
    }
    q.reset();
    // Sent before the printing and also after a failed read, so the receiver learns which DAVs
    // were taken even if printing breaks off.
    Q_EMIT UltimaLeituraLida(UltimaLeitura, Controle);
    Log(u"CarregaListaOrcamento 2"_s);
}

void TLJIMPAUT::InicializaQuery(const TOrcamento &orcamento)
{
    Log(u"InicializaQuery 1"_s);
    dados_->InicializaQuery(orcamento.CODFIL, orcamento.TIPPED, orcamento.NUMPED);
    Log(u"InicializaQuery 2"_s);
}

// Needs form_ and dados_ already created, as both are dereferenced.
void TLJIMPAUT::SetDMFormReport()
{
    Log(u"SetDMFormReport 1"_s);
    ::SetDMFormReport(*form_, *dados_);
    Log(u"SetDMFormReport 2"_s);
}

void TLJIMPAUT::ImprimeDAV(const TOrcamento &orcamento)
{
    Log(u"Imprime DAV 1"_s);
    const QString dav = orcamento.Chave;
    try {
        if (Parar())
            return;
        InicializaQuery(orcamento);
    } catch (const std::exception &e) {
        RegistraFalha(u"IMPRIME DAV B - ERRO: "_s + ExceptionText(e), dav);
        return;
    }
    // a DAV whose data was loading when the stop came is not printed
    if (Parar())
        return;
    try {
        Log(u"Imprime DAV 2 - Orcamento:"_s + orcamento.NUMPED);
        form_ = new TfrmImpMovDav;
        Log(u"Imprime DAV 2.1"_s);
        SetDMFormReport();
        form_->dsGraficoDAVCreate();
        Log(u"Imprime DAV 3"_s);
        // the template as the report viewer applies it: an existing file replaces the layout
        report::Report &rp = *form_->rpGraficoDAV;
        // An empty path, a missing file or a folder leaves the form's own layout in use.
        if (!modelo_.isEmpty() && QFileInfo(modelo_).isFile())
            report::LoadTemplate(rp, modelo_);
        rp.documentName = orcamento.CODFIL + orcamento.NUMPED;
        Log(u"Imprime DAV 4"_s);
        // All pages are built before anything goes to the printer, so an error in the layout or
        // data prints nothing.
        const report::Document paginas = rp.Run();
        Log(u"Imprime DAV 5"_s);
        report::Print(paginas, false, nullptr, Impressora);
        Log(u"Imprime DAV 6"_s);
    } catch (const std::exception &e) {
        RegistraFalha(u"IMPRIME DAV A - ERRO: "_s + ExceptionText(e), dav);
    }
    // Reached after success and failure alike, so each DAV starts with a new form and no template
    // carries over.
    delete form_;
    form_ = nullptr;
}
