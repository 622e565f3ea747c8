// The product history's data: one grade item's prices per price table and their change log,
// its latest purchases, the competitors' prices, the change log of the product and the grade
// item, the per-period sales/purchases/other-entries figures with the balance and the stock
// turn, the balances per branch and sub-stock, and the average-cost movement. It only reads,
// apart from having the database recalculate the item's average cost in every branch.
// Every query runs on the shared database; item values are bound or quoted.
#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class Connection;
class Query;

// The item every loader reads, taken from Produto.
struct ItemHistorico {
    QString filmat;
    QString codmat;
    int codcor = 0;
    int codtam = 0;
    QString refpro;
};

// The chart criteria of the left panel.
struct CriteriosGrafico {
    QDate inicio;              // DtInicial
    QDateTime fim;             // FimPeriodo
    QString filial;            // empty: every branch of TD_FIL
    bool porEstoque = false;   // chkEstoque
    int estoque = 0;           // the sub-stock chosen in ComboEstoque
    int apresentacao = 0;      // 0 monthly, 1 weekly, 2 daily
};

class TDmhispro : public QObject {
    Q_OBJECT
public:
    explicit TDmhispro(QObject *parent = nullptr);
    TDmhispro(Connection &connection, QObject *parent);

    Query *Produto = nullptr;
    Query *Venda = nullptr;
    Query *Compras = nullptr;
    Query *Concor = nullptr;
    Query *TLPre = nullptr;
    Query *TLProTLGra = nullptr;
    Query *Filiais = nullptr;
    Query *qr_Estoques = nullptr;
    Query *qrDin_Saldo = nullptr;
    Query *qrDin_CusMed = nullptr;
    Query *qrDin_Grafico = nullptr;
    Query *qrDin_Giro = nullptr;
    Query *qrKit = nullptr;

    // The connection of the queries (the shared database when none was given).
    Connection &Conexao();

    // Reopens Produto with the grade reference; true when it names an item.
    bool AbreProduto(const QString &refpro);
    // The item of the open Produto (empty when it is closed or has no row).
    ItemHistorico Item() const;

    void AbreVenda(const ItemHistorico &item);
    void AbreCompras(const ItemHistorico &item, const QDate &inicio, const QDateTime &fim);
    void AbreConcor(const ItemHistorico &item);
    void AbreTLPre(const ItemHistorico &item, const QDate &inicio, const QDateTime &fim);
    void AbreTLProTLGra(const ItemHistorico &item, const QDate &inicio, const QDateTime &fim);

    // Composes qrDin_Grafico and qrDin_Giro (without opening them).
    void ComporGrafico(const ItemHistorico &item, const CriteriosGrafico &c);
    // Composes and opens both.
    void MontaGrafico(const ItemHistorico &item, const CriteriosGrafico &c);

    // CALCULACUSTOMEDIO of the item for every branch of TD_FIL, in one transaction: the first
    // failure rolls all of it back and is raised.
    void RecalculaCustoMedio(const ItemHistorico &item);
    // True when the grade reference is a kit.
    bool EhKit(const QString &refpro);
    // Reopens qr_Estoques (every sub-stock, active or not) and returns its codes and titles.
    QList<QPair<int, QString>> Estoques();
    // Composes and opens the balances per branch for the sub-stock codes.
    void AbreSaldo(const QString &refpro, const QList<int> &codigos, bool kit, const QDate &dataCorte,
                   const QDate &dataSaldo);
    // Composes and opens the average-cost movement of the item in the branch.
    void AbreCustoMedio(const QString &codfil, const ItemHistorico &item, const QDate &inicio,
                        const QDate &fim, bool consolidado);

    void FechaConsultas();

private:
    void Cria(Connection *connection);
    Connection *connection_ = nullptr;
};

// The data module the start-up creates ("Dmhispro"); null until then.
extern TDmhispro *Dmhispro;

// The period labels of a monthly chart: the three-letter Portuguese month and the year
// ("DEZ/2025"), as SQL over the timestamp expression given.
QString SQLTituloMensal(const QString &coluna);
