// The issued-note lookup's data module: the result, the name of the typed customer and the
// holder of the two value bounds.
#pragma once
#include <QObject>

class Connection;
class Query;

class TdmLocalizaNF : public QObject {
    Q_OBJECT
public:
    explicit TdmLocalizaNF(QObject *parent = nullptr);
    TdmLocalizaNF(Connection &connection, QObject *parent = nullptr);
    ~TdmLocalizaNF() override;

    Query &qr_DinLocalizaNF() const { return *qr_DinLocalizaNF_; }
    Query &qr_Parceiro() const { return *qr_Parceiro_; }
    Query &qr_Var() const { return *qr_Var_; }
    // A scratch query on the same connection (document count, natures).
    Query &Rascunho() const { return *rascunho_; }

private:
    Query *qr_DinLocalizaNF_, *qr_Parceiro_, *qr_Var_, *rascunho_;
};
extern TdmLocalizaNF *dmLocalizaNF;
