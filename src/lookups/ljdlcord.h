// The DAV lookup's data module: the result (qrDin_Pes, left open on the chosen DAV for the
// caller), the items of the current DAV, the description of the product filter, the approval
// reasons of one approval kind and the vehicle setting.
#pragma once
#include <QObject>

class Connection;
class Query;

class TdmAchaOrd : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaOrd(QObject *parent = nullptr);
    TdmAchaOrd(Connection &connection, QObject *parent = nullptr);
    ~TdmAchaOrd() override;

    Query &qrDin_Pes() const { return *qrDin_Pes_; }
    Query &qr_Item() const { return *qr_Item_; }
    Query &qrBusGrade() const { return *qrBusGrade_; }
    Query &qr_Aprovacao() const { return *qr_Aprovacao_; }
    Query &qr_Cfg() const { return *qr_Cfg_; }

private:
    Query *qrDin_Pes_, *qr_Item_, *qrBusGrade_, *qr_Aprovacao_, *qr_Cfg_;
};
extern TdmAchaOrd *dmAchaOrd;
