// TdmHistoricoOrcamento: the print data of one DAV for its graphic print. Every user of the
// print (the DAV history window, each automatic-printing worker) keeps an instance of its own on
// a connection of its own choosing; the report form's pipelines are bound to an instance through
// its data sources ("dsPedido", "dsItem", ...) before printing.
#pragma once
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

class Connection;
class Query;
class TDataSource;

// The filters of the DAV history's search as the window holds them. A filter counts when it is
// ticked and its values are filled; the client counts when both its branch and code are filled.
struct FiltrosHistorico {
    bool situacaoOrc = false;   // DAV state
    QString flgorc;
    bool situacaoRom = false;   // state of a manifest carrying the DAV's goods
    QString flgrom;
    bool situacaoSep = false;   // state of a delivery item of the DAV
    QString flgivo;
    bool vendedor = false;      // the seller: branch and code
    QString filven, codven;
    bool periodo = false;       // days of PED_EM
    QDate de, ate;
    QString filcli, codcli;     // the client, as typed
    bool orcamento = false;     // one DAV: branch and number
    QString codfil, numped;
    bool regiao = false;        // region code of the item's address, else of the DAV's
    QString codreg;
    bool titulo = false;        // DAV type; when it does not count, types O and S
    QString tipped;

    bool ContaSituacaoOrc() const { return situacaoOrc && !flgorc.isEmpty(); }
    bool ContaSituacaoRom() const { return situacaoRom && !flgrom.isEmpty(); }
    bool ContaSituacaoSep() const { return situacaoSep && !flgivo.isEmpty(); }
    bool ContaVendedor() const { return vendedor && !filven.trimmed().isEmpty() && !codven.trimmed().isEmpty(); }
    bool ContaPeriodo() const { return periodo && de.isValid() && ate.isValid(); }
    bool ContaCliente() const { return !filcli.trimmed().isEmpty() && !codcli.trimmed().isEmpty(); }
    bool ContaOrcamento() const { return orcamento && !codfil.trimmed().isEmpty() && !numped.trimmed().isEmpty(); }
    bool ContaRegiao() const { return regiao && !codreg.isEmpty(); }
    bool ContaTitulo() const { return titulo && !tipped.isEmpty(); }
    // True when at least one filter counts.
    bool AlgumaCondicao() const;
};

class TdmHistoricoOrcamento : public QObject {
    Q_OBJECT
public:
    // On the session connection (taken when the print data is first loaded).
    explicit TdmHistoricoOrcamento(QObject *parent = nullptr);
    TdmHistoricoOrcamento(Connection &connection, QObject *parent = nullptr);

    // The DAV header with its client, addresses, plan, users, branch and configuration.
    Query *qrPedido;
    // The sale documents the DAV's items were invoiced into.
    Query *qrDocFis;
    // The goods items of the DAV, composed at each load (InicializaQuery).
    Query *qrdyn_Item;
    // Payment suggestions: never any row.
    Query *qr_Sug;
    Query *qr_IndCli;
    Query *qr_Parentes;
    Query *qr_Contatos;
    Query *qr_Tarefas;
    Query *qr_Servicos;
    Query *qr_SrvAdicionais;
    Query *qr_MultVendedor;

    TDataSource *dsPedido, *dsDocFis, *dsItem, *ds_Sug, *ds_IndCli, *ds_Parentes, *ds_Contatos, *ds_Tarefas,
        *ds_Servicos, *ds_SrvAdicionais, *ds_MultVendedor;

    // Loads the print data of the DAV for the automatic printing: every goods item, the stock
    // locations of the item's balance, the product's weights; no additional services.
    // Raises EDatabaseError when the DAV does not exist, or with the server's message.
    void InicializaQuery(const QString &codfil, const QString &tipped, const QString &numped);
    // Loads the print data of the DAV for the history print: only the goods items whose
    // numbers are listed, the locations as the database formats them, a box sale's weights,
    // and the additional services.
    void InicializaQuery(const QString &codfil, const QString &tipped, const QString &numped,
                         const QList<int> &itens);

    // The item statement of either print: the history print (with the item numbers, which
    // must not be empty) or the automatic one. The DAV key is bound as CODFIL, TIPPED, NUMPED.
    static QString SqlItens(bool historico, const QList<int> &itens = {});

    // Every query of the print data closed.
    void Fecha();

    // The join of the grade item a box sale's item (alias IOR) is registered as, named CX
    // (PESBRU, PESLIQ, VOLUME; all null when the item is not of a box sale).
    static const QString &JuncaoCaixa();

    // --- the DAV history window's data, on the shared database (DBGeral)

    // The DAVs found: one row per DAV (per region of its items' addresses) with the weight and
    // volume of its items that pass the filters, each item once; read only.
    Query *qrOrcamento;
    // Details of the DAV under qrOrcamento's cursor, reloaded as it moves:
    Query *qrItensOrcamento;   // its items; REPLICAR ("Imp.", 'T' at load) is the one writable column
                               // and its changes stay in the cache, never reaching the database
    Query *qrNotas;            // the sale documents linked to it, over three levels
    Query *qrRomaneios;        // the manifests carrying its goods
    Query *qrItemRomaneio;     // their items (filtered to one manifest by FiltraItemRomaneio)
    Query *qr_Ivo;             // the delivery items of its items (type O, whatever the DAV's)

    // Runs the database procedure VINCULA_ROMANEIO in a transaction of its own on the shared
    // database and commits it; a failure is rolled back and shown ("Erro ao executar função
    // VINCULA_ROMANEIO. Erro: ..."). True when it ran.
    bool VinculaRomaneio();
    // Composes qrOrcamento's statement for the filters; every value is bound.
    void MontaPesquisa(const FiltrosHistorico &filtros);
    // Composes and opens the search with the cursor event detached, every field read only,
    // the display formats set; then the event again and the first DAV with its details.
    // False (everything closed) when no DAV satisfies the filters.
    bool Pesquisa(const FiltrosHistorico &filtros);
    // The cursor event of qrOrcamento: the five detail queries for the DAV under the cursor
    // (closed when there is none), their formats, the tick column writable.
    void qrOrcamentoAfterScroll();
    // Shows only the items of the manifest under qrRomaneios' cursor.
    void FiltraItemRomaneio();
    // The result and its details closed.
    void FechaHistorico();
    // Sum of VLRTOT over every DAV found (0 when closed); the cursor does not move.
    double ValorTotal() const;
    // The ticks of the items: every one ticked, none, or each flipped ("F" becomes "T",
    // anything else "F"). The cursor stays on its item.
    enum class Marcacao { Todos, Nenhum, Inverte };
    void MarcaItens(Marcacao marcacao);
    // The numbers (NUMITE) of the ticked items, in their order.
    QList<int> ItensMarcados() const;

private:
    void CriaConsultasHistorico();
    Connection &Geral();

    TdmHistoricoOrcamento(Connection *connection, QObject *parent);
    void carrega(const QString &codfil, const QString &tipped, const QString &numped, bool historico,
                 const QList<int> &itens);
    Query *cria(const QString &nome, const QString &sql);
    // The queries of the print data; the detail queries of the DAV under qrOrcamento's cursor.
    QList<Query *> consultasImpressao() const;
    QList<Query *> detalhesHistorico() const;

    Connection *connection_ = nullptr;
};
