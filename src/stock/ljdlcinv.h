// The inventory search's data module: the result of a search (dinBusca), the user nicknames of
// the creator and closer lists, and the check that a branch and number name an inventory.
#pragma once
#include <QObject>
#include <QString>

class Connection;
class Query;

class TdmAchaInv : public QObject {
    Q_OBJECT
public:
    // On the session's shared database unless given another connection.
    explicit TdmAchaInv(QObject *owner = nullptr, Connection *db = nullptr);
    ~TdmAchaInv() override;

    Connection &db() const { return *db_; }

    Query *dinBusca;      // FLGEST, SEQUEN, TITINV, CODFIL, DATCRI, USUCRI, DATENC, USUENC
    Query *qrUsuarios;    // every user nickname, in order
    Query *qrConfirma;    // the inventory of a branch and number as stored

    // True when TT_INV has a row with exactly this branch and number.
    bool ExisteInventario(const QString &codfil, const QString &sequen);

private:
    Connection *db_;
};
extern TdmAchaInv *dmAchaInv;
