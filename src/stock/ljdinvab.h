// The queries of the open-inventory check: the grade item a one-row query names, and the items
// of open inventories of the work branch that hold the grade items being checked.
#pragma once
#include <QObject>
#include <QString>

class Connection;
class Query;

class TdmInventarioAberto : public QObject {
    Q_OBJECT
public:
    // On the session's shared database unless given another connection.
    explicit TdmInventarioAberto(QObject *owner = nullptr, Connection *db = nullptr);
    ~TdmInventarioAberto() override;

    Query *qrDinamica;     // the caller's one-row query of a grade key
    // the conflicts: INVENTARIO, PRODUTO, REFERENCIA (and, for a condition over the items
    // checked, NUMITE: the number of the item checked)
    Query *qrInventario;

    // Opens qrInventario on the conflicts of the condition (see VerificaInventarioAberto) in
    // the branch; limite > 0 keeps that many rows.
    void AbreConflitos(const QString &condicao, const QString &filial, int limite = 0);

private:
    Connection *db_;
};
extern TdmInventarioAberto *dmInventarioAberto;
