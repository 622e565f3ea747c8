// The purchase suggestion's data: the result of the search (kept in the cache, never written),
// the class-level names and settings of the installation, the names of the supplier, producer
// and classification typed in the filters, the price tables, the stock tables and the stock
// position of one grade reference.
#pragma once
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class Connection;
class Query;
class TLOJARAUpdateSQL;

class TDmsugcom : public QObject {
    Q_OBJECT
public:
    explicit TDmsugcom(QObject *parent = nullptr);
    explicit TDmsugcom(Connection &connection, QObject *parent = nullptr);
    ~TDmsugcom() override;

    Query *qrDim_Pesquisa = nullptr;   // the result, cached; its update object writes nothing
    Query *CFG = nullptr;
    Query *Marca = nullptr;
    Query *Fornecedor = nullptr;
    Query *qrTPR1 = nullptr;
    Query *qrTPR2 = nullptr;
    Query *qr_Estoques = nullptr;
    Query *qrDin_saldo = nullptr;
    Query *qrDim_Busca = nullptr;
    Query *qrSugFilial = nullptr;
    TLOJARAUpdateSQL *UpdatePesquisa = nullptr;

    Connection &Conexao() const { return *db_; }

    // CFG opened (again when closed).
    void AbreCFG();
    // The class-level names ("1ª Classe".."4ª Classe" where not configured) and whether each
    // level has a configured name.
    QStringList NomesClasses();
    QList<bool> ClassesConfiguradas();
    // The stock tables in the query's order: code and name.
    QList<QPair<int, QString>> Estoques();
    // The names, empty when the keys name nobody.
    QString NomeFornecedor(const QString &filfor, const QString &codfor);
    QString NomeProdutor(const QString &filmar, const QString &codmar);
    QString DescricaoClassificacao(const QString &codfil, const QString &sequen);
    // The name of the configured price table (TT_CFG.FILPRE, CODPRE); empty when none.
    QString TabelaPrecoConfigurada();
    // True when a grade item of the reference is a kit.
    bool ReferenciaEhKit(const QString &refpro);
    // The stock position of the reference over the stock tables given, as of today.
    void AbreSaldo(const QString &refpro, const QList<int> &tabelas, bool kit);
    // Closes every query of the screen.
    void FechaTudo();

private:
    Connection *db_ = nullptr;
};

extern TDmsugcom *Dmsugcom;
