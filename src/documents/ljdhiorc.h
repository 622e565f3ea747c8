// TdmHistoricoOrcamento: the print data of one DAV for its graphic print. Every user of the
// print (the DAV history window, each automatic-printing worker) keeps an instance of its own on
// a connection of its own choosing; the report form's pipelines are bound to an instance through
// its data sources ("dsPedido", "dsItem", ...) before printing.
#pragma once
#include <QList>
#include <QObject>
#include <QString>

class Connection;
class Query;
class TDataSource;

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

private:
    TdmHistoricoOrcamento(Connection *connection, QObject *parent);
    void carrega(const QString &codfil, const QString &tipped, const QString &numped, bool historico,
                 const QList<int> &itens);
    Query *cria(const QString &nome, const QString &sql);

    Connection *connection_ = nullptr;
};
