// The worker of the automatic DAV printing: one run reads the DAVs of the work branch that
// became due since the previous read and prints each of them, on its own connection and its own
// print data, straight to the printer its window handed it. It writes nothing to the database.
#pragma once
#include "foundation/ljulojaralist.h"
#include "platform/data/connection.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThread>
#include <QVariant>
#include <atomic>

class Query;
class TdmHistoricoOrcamento;
class TfrmImpMovDav;

// The key of one DAV to print, exactly as read (nothing trimmed or filled).
class TOrcamento : public TLojaraObject {
public:
    TOrcamento(const QString &codfil, const QString &tipped, const QString &numped);
    QString CODFIL;
    QString TIPPED;
    QString NUMPED;
};

// The DAVs of one read, in the order they were added.
class TOrcamentoList : public TLojaraList {
public:
    void Adiciona(TOrcamento *orcamento);
    TOrcamento *Atual() const;
};

// What keeps successive reads of due DAVs without gap and without overlap. A DAV may become
// visible only after a read later than its DATAPR: the transaction that set it can commit after
// that read. Each read therefore records its server time and the snapshot's next transaction id;
// after a read that found DAVs the bound moves to a margin before the latest read after which
// every transaction still open got its id (those can only write a DATAPR from then on), never
// back, and the DAVs already read since that bound are remembered by key and due time and not
// taken again. A writer may set DATAPR from a clock of its own that runs behind the server's:
// the margin is wide enough that such a DAV still falls after the bound. From the start the
// bound is the margin before switching on, and the DAVs already due then within that margin
// are remembered (not printed): one that appears there later is printed once.
class TControleLeitura {
public:
    // Seconds taken before the bound's read: DATAPR is written to the second, a statement reads
    // the clock a moment before its transaction gets its id, and a station writing DATAPR from
    // its own clock may be minutes behind the server.
    static constexpr int kMargemSegundos = 5 * 60;

    // Monitoring switched on at that server time, with that next transaction id, the DAVs
    // (key and DATAPR) already due then within the margin before it: the bound of the first
    // read, a margin before switching on.
    QDateTime Inicia(const QDateTime &agora, qint64 proximaTransacao,
                     const QList<QPair<QString, QDateTime>> &jaDevidos = {});
    // The DAV of that key and due time was read since the bound.
    bool JaLido(const QString &chave, const QDateTime &datapr) const;
    void Registra(const QString &chave, const QDateTime &datapr);
    // After a read taken at `agora` whose snapshot had `maisAntigaAberta` as its oldest
    // transaction still open and `proximaTransacao` as the next: the bound of the next read.
    // A read that found nothing new leaves the bound where it was.
    QDateTime Avanca(const QDateTime &ultimaLeitura, const QDateTime &agora, qint64 maisAntigaAberta,
                     qint64 proximaTransacao, bool achou);
    // How many DAVs are remembered (for the tests of the bound's memory).
    int Lembrados() const { return lidos_.size(); }

private:
    struct Leitura {
        QDateTime agora;
        qint64 proximaTransacao = 0;
    };
    QList<Leitura> leituras_;             // the reads that may still bound, oldest first
    QHash<QString, QDateTime> lidos_;     // key -> DATAPR of the DAVs read since the bound
};

// Appends one entry to a log of the automatic printing: "DD/MM/YYYY HH:MM:SS - " followed by a
// blank and the text. The folder is created when missing; any failure is ignored.
void GravaLogImpressao(const QString &arquivo, const QString &texto);

// The log files of the window and of its workers, in the log folder.
inline const QString kLogJanela = QStringLiteral("impressao_automatica_log.txt");
inline const QString kLogThread = QStringLiteral("impressao_automatica_thread_log.txt");

class TLJIMPAUT : public QThread {
    Q_OBJECT
public:
    // Created suspended (start() runs it); frees itself when it ends when its window asks so.
    explicit TLJIMPAUT(QObject *parent = nullptr);
    ~TLJIMPAUT() override;

    // What the window hands over when it creates the worker.
    QDateTime UltimaLeitura;          // the next read takes DAVs due after it
    TControleLeitura Controle;        // what the earlier reads leave for this one
    bool LogAtivo = false;
    QString PastaLog;                 // with its trailing separator
    QString Filial;                   // the work branch
    QString Impressora;               // the session's printer
    ConnectionParams Conexao;         // the login's connection data
    // The identification row the report footers print (DUMMY's IDFCFG): its statement and values.
    QString IdentificacaoSql;
    QList<QPair<QString, QVariant>> IdentificacaoParametros;

    // The template file to print with (trimmed); empty: the built-in layout.
    void DefineModelo(const QString &caminho);
    const QString &Modelo() const { return modelo_; }
    TOrcamentoList &Lista() { return lista_; }

    // Asks the worker to stop: it finishes the step it is in and prints no further DAV.
    void Para() { parar_ = true; }
    bool Parar() const { return parar_; }

    // The whole run, on the calling thread (the thread's run calls it): its own connection and
    // print data, the read, then each DAV of the list until the end or a stop request.
    void Execute();
    // The DAVs due after UltimaLeitura up to the server's time and not read before, appended to
    // the list; UltimaLeitura and Controle advance (TControleLeitura) and go back to the window.
    void CarregaListaOrcamento();
    // Loads and prints one DAV; a failure is recorded and the walk goes on.
    void ImprimeDAV(const TOrcamento &orcamento);
    void InicializaQuery(const TOrcamento &orcamento);
    void SetDMFormReport();

    // Asks every worker still running to stop and waits for them (the program's end).
    static void AguardaTodos();

Q_SIGNALS:
    // The next read's bound and memory, for the window (emitted after every read, also a
    // failed one).
    void UltimaLeituraLida(const QDateTime &ultimaLeitura, const TControleLeitura &controle);
    // A DAV or the run failed: the text of the failure ("DAV <key>: " and the log's text).
    void FalhaRegistrada(const QString &texto);

protected:
    void run() override;

private:
    void Log(const QString &texto);
    // Records a failure (of the DAV with that key, when given).
    void RegistraFalha(const QString &texto, const QString &dav = QString());
    void Conecta();
    void Desconecta();

    QString modelo_;
    TOrcamentoList lista_;
    std::atomic<bool> parar_{false};
    Connection *conexao_ = nullptr;
    TdmHistoricoOrcamento *dados_ = nullptr;
    Query *identificacao_ = nullptr;
    TfrmImpMovDav *form_ = nullptr;   // the report form of the DAV being printed
};
