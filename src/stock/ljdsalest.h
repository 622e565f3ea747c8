// The stock balance screen's data: for one grade item, per active branch, the quantity,
// reservation and real balance in every active sub-stock with the storage locations and the
// quantity on pending purchase orders (today from the balance rows, a past day from the day
// summaries), its product data, retail price, promotions in force and pending deliveries, and
// the recalculation of its balances by the database. Typed text and item values are bound.
#pragma once
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Connection;
class Query;

// An active sub-stock as the balance grid shows it: its code and title.
struct SubEstoque {
    int codtab = 0;
    QString desmul;
};

class TdmSalEst : public QObject {
    Q_OBJECT
public:
    explicit TdmSalEst(QObject *parent = nullptr);
    TdmSalEst(Connection &connection, QObject *parent);

    Query *Detalhe = nullptr;
    Query *qrDin_Saldo = nullptr;
    Query *qr_Estoques = nullptr;
    Query *qrDin_Promocoes = nullptr;
    Query *qr_Preco = nullptr;
    Query *qr_CFG = nullptr;
    Query *qr_EntregasPendentes = nullptr;

    // The connection of the queries (the shared database when none was given).
    Connection &Conexao();

    // Reopens the sub-stocks and returns the active ones (MULATI 'T') in their order.
    QList<SubEstoque> AbreEstoques();
    const QList<SubEstoque> &Ativos() const { return ativos_; }
    // The balance grid's columns for the active sub-stocks.
    QStringList ColunasSaldo() const;
    // The empty shape of the balance grid (no row), opened.
    void AbreSaldoVazio();

    // The product's grade (TT_PRO.CODGRA of the basic reference; 0 when none, or when the text
    // is also a grade reference).
    int GradeDaReferenciaBasica(const QString &texto);
    // True when the grade reference names a kit.
    bool EhKit(const QString &texto);
    // Composes and opens the balance of the text: the day summaries' closing balances of the
    // day when passado, else the balance rows of today (kits from SALDOKIT).
    void AbreSaldo(const QString &texto, const QDate &dia, bool passado, bool kit);
    // Opens the product data of the text.
    void AbreDetalhe(const QString &texto);
    // The promotions in force, the retail price and the pending deliveries of the item.
    void AbrePromocoes(const QString &filmat, const QString &codmat, int codcor, int codtam);
    double PrecoVarejo(const QString &filmat, const QString &codmat, int codcor, int codtam);
    void AbreEntregasPendentes(const QString &filmat, const QString &codmat, int codcor, int codtam);
    // The sum of a balance column over every row of the result.
    double Soma(const QString &coluna) const;
    // Rebuilds the balances of every branch shown and every active sub-stock through
    // ATUALIZAMOV in one transaction: the first failure rolls everything back and is raised.
    void Recalcula();
    // Runs the balance again with the same statement and values.
    void ReabreSaldo();
    void FechaTudo();

private:
    void Cria(Connection *connection);
    Connection *connection_ = nullptr;
    Query *qrUso_ = nullptr;
    QList<SubEstoque> ativos_;
};

// The data module the start-up creates ("dmSalEst"); null until then.
extern TdmSalEst *dmSalEst;
