// The purchase-order lookup's data module: the orders a search finds, the chosen supplier's
// names and the grade item of the product filter. The search text depends only on the filters
// used; every typed or chosen value is bound.
#pragma once
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class Connection;
class Query;

// The filters of one search, as the dialog holds them. An empty text is a filter not used.
struct FiltrosPedido {
    QString filfor;        // the supplier's branch (supplier filter ticked)
    QString codfor;        // its code as shown, right-aligned to 6 (with the branch)
    bool porFornecedor = false;
    QString pedfor;        // the supplier's order number, trimmed (box ticked, text not blank)
    bool porReferencia = false;
    QString refpro;        // the grade reference as shown (a blank one finds nothing)
    QStringList estados;   // among E, A, C, 2, 0 in that order; none: every state
    QDate inicio, fim;     // both valid: the period, whole days
};

class TdmAchaPed : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaPed(QObject *parent = nullptr);
    TdmAchaPed(Connection &connection, QObject *parent = nullptr);
    ~TdmAchaPed() override;

    Connection &Conexao() const { return *db_; }
    Query *qrDin_Pedido;   // the orders found
    Query *Fornecedor;     // NOMCLI, ULTNOM of the supplier FILFOR, CODFOR
    Query *LocalizaGrade;  // the grade item of REFERENCIA with its product's names

    // Writes the search into qrDin_Pedido (not opened): the lines in the filters' order, the
    // values bound.
    void MontaPesquisa(const FiltrosPedido &filtros);
    // True when the order exists.
    bool ExistePedido(const QString &codfil, const QString &numped);
    // The supplier's two names (empty when not found).
    void AbreFornecedor(const QString &filfor, const QString &codfor);
    // The grade item of the reference; false when there is none.
    bool AbreGrade(const QString &refpro);

private:
    Connection *db_;
};
extern TdmAchaPed *dmAchaPed;
