// The data of the price formation screen: the work rows of one grade item per price table (and
// per purchase document item) read from the price-formation views with their supplier and the
// state of each price table, kept in memory with every edit; the average-cost refresh the
// search runs first; the supplier, the variation range, the price tables and the configuration.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

class Connection;
class Query;

// The views the rows come from: the purchases ("da Compra") and the registration ("do Cadastro").
inline const QString kVisaoCompra = QStringLiteral("TV_FPV");
inline const QString kVisaoCadastro = QStringLiteral("TV_FPV_SIM");

class TdmFmcPre : public QObject {
    Q_OBJECT
public:
    // On the session connection unless given another.
    explicit TdmFmcPre(QObject *owner = nullptr, Connection *db = nullptr);
    ~TdmFmcPre() override;

    Connection &Db() const { return *db_; }

    Query *qrDin_ItensCompra;   // the work rows (cached updates; never applied)
    Query *Parceiro;            // the chosen supplier's TT_CLI row (FILCLI, CODCLI)
    Query *MemVar;              // PERCINI, PERCFIM of the variation filter, kept in edit
    Query *TabelasPrecos;       // CODFIL, CODPRE, DESPRE of TT_TPR by DESPRE
    Query *qr_cfg;              // FILPRE, CODPRE, CLASS1..CLASS4, PRE_PSI_UTILIZA of TT_CFG
    Query *qr_PrePsi;           // the psychological price of one price
    Query *UsoGeral2;           // scratch: the cost refresh's items, the supplier's states

    // MemVar opened again with 0 and 0, in edit.
    void AbreMemVar();
    // Parceiro opened again for the supplier.
    void AbreParceiro(const QString &filcli, const QString &codcli);
    // The distinct states of the supplier's addresses, and the state of its main address.
    QStringList EstadosParceiro(const QString &filcli, const QString &codcli, QString &principal);
    // Whether the simulated price is switched on (TT_CFG.FPV_PRECO_SIMULADO).
    bool PrecoSimuladoAtivo();
    // Whether TT_MPB holds a row.
    bool ExisteMPBem();

    // The average cost of every distinct branch and grade item of the rows of the view that
    // the conditions select, recalculated by the server (CALCULACUSTOMEDIO), in one unit of
    // work: committed here, or a savepoint of a transaction found open. Any error undoes it all
    // and propagates. Answers the number of items refreshed.
    int AtualizaCustoMedio(const QString &visao, const QStringList &condicoes);

    // The text of the rows' statement: columns, the supplier and price-table joins, the
    // conditions (each a line beginning with its AND) and the order clause.
    static QString SqlItens(const QString &visao, bool porMarkup, const QStringList &condicoes, const QString &ordem);
    // The text of the cost refresh's statement.
    static QString SqlItensCusto(const QString &visao, const QStringList &condicoes);
    // Opens the work rows with that statement (cached updates on, every field writable).
    void AbreItens(const QString &visao, bool porMarkup, const QStringList &condicoes, const QString &ordem);
    void FechaConsultas();

private:
    Connection *db_;
};

extern TdmFmcPre *dmFmcPre;
