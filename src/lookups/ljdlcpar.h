// The partner lookup's data module: the result query (the search's rows, or the row of a direct
// hit, left open for the caller), a scratch query for the partner type and the configuration
// read by the search (joined name and surname, the category names).
#pragma once
#include <QObject>

class Connection;
class Query;

class TdmAchaPar : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaPar(QObject *parent = nullptr);
    TdmAchaPar(Connection &connection, QObject *parent = nullptr);
    ~TdmAchaPar() override;

    Query &qrDin_Parceiro() const { return *qrDin_Parceiro_; }
    Query &qrDin_Comando() const { return *qrDin_Comando_; }
    Query &qrCfg() const { return *qrCfg_; }

private:
    Query *qrDin_Parceiro_;
    Query *qrDin_Comando_;
    Query *qrCfg_;
};
extern TdmAchaPar *dmAchaPar;
