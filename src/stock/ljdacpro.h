// The data of "Processa produtos": the class-level names, the active sub-stocks, the producer
// and supplier names, and the generation of a new inventory from a selection of products or
// from an audit sample of balance rows.
#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class Connection;
class Query;

// The choices of the window, as the generation reads them (the derived flags already applied:
// an empty text or an invalid value is a filter not used).
struct SelecaoInventario {
    QString titulo;
    // single product: its branch and code (the code padded to 5); the group filters are ignored
    QString filmat, codmat;
    // group filters
    QString filmar, codmar;   // producer (code padded to 6)
    QVariant depart;
    QVariant classe[4];
    QString filfor, codfor;   // supplier (code padded to 6)
    QString marcaInicia, marcaContem;
    bool somenteAtivos = true;
    // the sub-stock counted; none (invalid) with todosSubEstoques
    QVariant codmul;
    bool todosSubEstoques = false;
    int limite = 0;   // 0: no limit
    bool auditoria = false;

    bool ProdutoUnico() const { return !filmat.trimmed().isEmpty(); }
};

class TdmAcaoProd : public QObject {
    Q_OBJECT
public:
    // On the session's shared database unless given another connection.
    explicit TdmAcaoProd(QObject *owner = nullptr, Connection *db = nullptr);
    ~TdmAcaoProd() override;

    Connection &db() const { return *db_; }

    Query *CFG;             // the class-level names CLASS1 .. CLASS4
    Query *qr_MultEst;      // the active sub-stocks
    Query *Marca;           // producer name by branch and code
    Query *Fornecedor;      // supplier name by branch and code
    Query *qrDin_Produto;   // the product name, then the generation's statements
    Query *qrDin_UsoGeral;  // the audit sample's candidates
    // The rows of open inventories of the branch holding items of the last generation that
    // conflicted, read before its rollback (INVENTARIO, PRODUTO, REFERENCIA).
    Query *qrConflitos;

    // Opens CFG, the active sub-stocks and the producer name query; raises on failure.
    void PreparaFiltros();
    // NOMCLI of a producer or supplier, DESMAT of a product; empty when none.
    QString NomeProdutor(const QString &filcli, const QString &codcli);
    QString NomeFornecedor(const QString &filcli, const QString &codcli);
    QString NomeProduto(const QString &filmat, const QString &codmat);

    // The random source of the audit sample (seeded from the clock unless a test gives one).
    std::optional<quint32> Semente;

    // The audit sample: the distinct non-empty balance-row numbers (TV_SLE.SEQUEN) of the work
    // branch that pass the selection's filters, drawn without replacement; every one when
    // fewer than the quantity exist.
    QList<qint64> SorteiaItensAuditoria(const SelecaoInventario &s, const QString &codfil);

    enum class Resultado { Gerado, Conflito, Vazio, Erro };
    // Generates the inventory in one transaction: its number (padded to 10) in sequen when
    // Gerado. Conflito leaves the conflicts in qrConflitos; nothing is kept but Gerado. Database
    // errors raise (the transaction rolled back); an empty audit sample gives Erro.
    Resultado GeraInventario(const SelecaoInventario &s, const QString &codfil, const QString &filusu,
                             const QString &codusu, QString &sequen);

    // The statement of the items (for the benchmark's plans): the insert-from-select with its
    // parameters :CODFIL, :SEQUEN and those the selection uses.
    static QString SqlItens(const SelecaoInventario &s, bool comAmostra);

private:
    Connection *db_;
};
extern TdmAcaoProd *dmAcaoProd;
