// The data of the load distribution: a server session of its own ("logent" and a number per
// screen, so two screens never share one) on which every read, the separation and manifest
// procedures and the save run; the loads, the delivery items with the data of their DAV or
// sale note, and the lists the screen keeps only in memory (documents, load totals and the
// customer groups of the save).
#pragma once
#include "platform/exception.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;
class Query;
class TLOJARAUpdateSQL;
class QVariant;

// A save refused because another station changed, since the loading, rows it would write or
// loads it would change; nothing was written. One sentence per load or item, and their keys
// (a load "CODFIL|SEQUEN", an item "FILVOL|SEQUEN" as read), so the screen reads them again.
class EConflitoGravacao : public Exception {
public:
    EConflitoGravacao(const QStringList &mensagens, const QSet<QString> &cargas, const QSet<QString> &itens)
        : Exception(mensagens.join(QStringLiteral("\r\n"))), Mensagens(mensagens), Cargas(cargas), Itens(itens)
    {
    }
    QString ClassName() const override { return QStringLiteral("EConflitoGravacao"); }

    QStringList Mensagens;
    QSet<QString> Cargas;
    QSet<QString> Itens;
};

class TdmLogisticaEntrega : public QObject {
    Q_OBJECT
public:
    // The module opens its own connection when the screen connects it (Conecta).
    explicit TdmLogisticaEntrega(QObject *parent = nullptr);
    // On a connection the caller opened and keeps (a worker thread's own): Conecta and
    // Desconecta leave it alone.
    explicit TdmLogisticaEntrega(Connection &conexao, QObject *parent = nullptr);
    ~TdmLogisticaEntrega() override;

    // The private connection; raises EDatabaseError before Conecta.
    Connection &db_LogEnt() const;
    bool Conectado() const;
    // Opens "logent<N>" with the session's parameters through ConectaSQLDirect with the server
    // typed at the login, writing the access row of the connection. Errors propagate.
    void Conecta();
    // Closes the datasets and ends the private session.
    void Desconecta();

    // The separation procedure: CRIA_SEPARACAO_FULL when completa on PostgreSQL, else
    // CRIA_SEPARACAO, with the letter in quotes; VINCULA_ROMANEIO without argument. Each runs
    // in a transaction of the private connection (the open one when there is one), committed
    // after the call; on an error it is rolled back and the error propagates.
    void CriaSeparacao(bool completa, QChar letra);
    void VinculaRomaneio();

    // Opens, unfiltered, the loads, their copy for the item drop-down, the empty in-memory
    // lists and the delivery items of the branch (FILIAL_LOGADA; every branch's unless the
    // configuration keeps the manifests per branch).
    void AbreDados(const QString &filialLogada);
    // One totals row per load, from its figures as read.
    void IniciaTotaisCargas();
    // The same datasets read again for a screen that keeps its work: the orders placed in the
    // open transaction stay known.
    void ReabreDados(const QString &filialLogada);
    // Closes every dataset of the screen.
    void FechaDados();

    // The statements of the two queries read from the database, as they run.
    static QStringList TextoCargas();
    static QStringList TextoMontagem();

    // Marks of the loads that hold items passing the filter dialog's item filter, kept beside
    // the load rows and never in their cached changes, so no cancel of the cache undoes them.
    // A load is visible unless marked hidden; the load filter's condition VISIVEL = 'T'
    // lets through the visible loads only.
    bool CargaVisivel(const QString &codfil, const QString &sequen) const;
    void DefineCargaVisivel(const QString &codfil, const QString &sequen, bool visivel);
    void LimpaMarcasCargas();
    // The load filter text as the screen applies it to the load grid.
    void DefineFiltroCargas(const QString &filtro);

    // --- loads
    // True when the current row of the load list changes what a save writes of its load: the
    // state, the plate or the driver (the totals and the text are not written).
    static bool CargaAlterada(const Query &cargas);
    // True when the plate is a registered vehicle (qr_Vei).
    bool VeiculoCadastrado(const QString &placa);
    // True when the load has a manifest note (TT_IRO) in a state other than 'C'.
    bool CargaPossuiNotas(const QString &codfil, const QString &sequen);
    // The delivery items of the load in the database that are not cancelled ("FILVOL|SEQUEN").
    QStringList ItensAtivosCarga(const QString &codfil, const QString &sequen);

    // --- the order of a missing item, for the current item row: the customer-order link and
    // the sale item's future delivery, written in a transaction of the private connection
    // left open until the save commits it or an undo rolls it back.
    void RegistraEncomenda();
    // Items ordered in the open transaction ("FILVOL|SEQUEN").
    const QSet<QString> &EncomendasAbertas() const { return encomendas_; }
    // Rolls back the open transaction of the private connection (an order with it); the items
    // ordered in it return to 'F' in the cache.
    void DesfazTransacao();
    // Writes again, in the open transaction, the orders of the items still ordered in the cache
    // whose transaction was lost (a save whose commit failed): the order stays the user's until
    // a save commits it or an undo drops it.
    void RefazEncomendas();

    // --- the save, on the private connection inside its transaction
    // True when the current item is separated in part and is divided on saving: in 'P', less
    // picked than to pick, and not a part split off since the loading.
    bool SeparacaoParcial() const;
    // How long a save or an order waits for another station's lock, in milliseconds.
    int EsperaBloqueio = 10000;
    // Limits the wait for locks in the open transaction.
    void LimitaEsperaBloqueio();
    // Locks the rows the cached changes write (items, loads changed, DAV items to divide) and
    // the loads the changed items enter, leave or change in, and compares them with the values
    // read: a load receiving items must be open, another load as the screen read it. Raises
    // EConflitoGravacao naming every difference.
    void ConfereOutrasEstacoes();
    // Before the partial separations write: the DAVs of the reserving DAV items they divide, the
    // sales those items were invoiced into, their balance rows and batches, each in key order (as
    // the stock triggers take them), so two stations dividing items of the same goods in other
    // orders take turns instead of each holding a balance row the other waits for.
    void TravaEstoqueSeparacoes();
    // The partial separation of the current item's DAV item: the difference between what was
    // to pick and what was picked goes to a new item of the DAV.
    void SeparaParcialmenteItemOrcamento();
    // A new open delivery item, without load or quantity, for the current item's sale item.
    void InsereRestoNota();
    // The cached load and item changes, every row whatever the grids' filters.
    void GravaCargas();
    void GravaItens();
    // Raises EConflitoGravacao when a load set to cancelled still holds an item that is not
    // cancelled (run after the items are written).
    void ConfereCargasCanceladas();

    Query *qr_Cargas;        // the load grid (cached updates through up_Cargas)
    TLOJARAUpdateSQL *up_Cargas;
    Query *qr_CargasCombo;   // the loads offered in an item's load column
    Query *qr_Pedidos;       // the documents of the items on view, built by the screen
    Query *qr_Montagem;      // the delivery items (cached updates through up_Montagem)
    TLOJARAUpdateSQL *up_Montagem;
    Query *qr_Totais;        // running totals per load; an empty key for the items without load
    Query *qr_Grupos;        // customer groups of the save's payment-plan check
    Query *qr_Vei;           // EXISTE when the plate (parameter PLACAS) is a registered vehicle
    Query *qr_UsoGeral;      // scratch statements

private:
    void criaDatasets();
    void ligaConexao(Connection *conexao);
    void chamaProcedimento(const QString &nome, const QString &argumentos);
    void escreveEncomenda();
    // A statement of the save with a fixed text, prepared once and run again for each row.
    Query &comando(const QString &nome, const QStringList &texto);

    Connection *conexao_ = nullptr;
    bool conexaoPropria_ = true;
    QSet<QString> cargasOcultas_;
    QSet<QString> encomendas_;
    QHash<QString, Query *> comandos_;
    bool exigeVisivel_ = false;
};

// Writes a field of the current row in edit, its read-only mark (the cell's, for the user)
// lifted for the write.
void DefineCampo(Query *q, const char *campo, const QVariant &valor);

// The module created at start-up; a screen uses it while no other screen holds it.
extern TdmLogisticaEntrega *dmLogisticaEntrega;
