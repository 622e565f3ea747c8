// The purchase lookup's data module: the result query (search, direct hit and document read)
// and the names of the typed supplier.
#pragma once
#include <QObject>

class Connection;
class Query;

class TdmAchaCom : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaCom(QObject *parent = nullptr);
    TdmAchaCom(Connection &connection, QObject *parent = nullptr);
    ~TdmAchaCom() override;

    Query &qrDin_Compra() const { return *qrDin_Compra_; }
    Query &Fornecedor() const { return *fornecedor_; }

private:
    Query *qrDin_Compra_;
    Query *fornecedor_;
};
extern TdmAchaCom *dmAchaCom;
