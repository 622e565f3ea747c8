// The lot lookup's data module on the session's second connection: the result, the balances
// of the current lot, the number search, the natural-key check, the lot item of a typed
// reference and the names of a typed supplier.
#pragma once
#include <QObject>

class Connection;
class Query;

class TdmAchaLot : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaLot(QObject *parent = nullptr);
    TdmAchaLot(Connection &connection, QObject *parent = nullptr);
    ~TdmAchaLot() override;

    Query &qrDin_Lote() const { return *qrDin_Lote_; }
    Query &qr_SaldoLote() const { return *qr_SaldoLote_; }
    Query &qr_BuscasNumLot() const { return *qr_BuscasNumLot_; }
    Query &qrBuscas() const { return *qrBuscas_; }
    Query &qr_Grade() const { return *qr_Grade_; }
    Query &qr_Fornecedor() const { return *qr_Fornecedor_; }
    // A scratch query on the same connection.
    Query &Rascunho() const { return *rascunho_; }

private:
    Query *qrDin_Lote_, *qr_SaldoLote_, *qr_BuscasNumLot_, *qrBuscas_, *qr_Grade_, *qr_Fornecedor_, *rascunho_;
};
extern TdmAchaLot *dmAchaLot;
