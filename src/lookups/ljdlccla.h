// The classification lookup's data module: the name the configuration gives to
// classifications, the search result and the direct hit on a typed pair.
#pragma once
#include <QObject>

class Connection;
class Query;

class Tdmlccla : public QObject {
    Q_OBJECT
public:
    explicit Tdmlccla(QObject *parent = nullptr);
    Tdmlccla(Connection &connection, QObject *parent = nullptr);
    ~Tdmlccla() override;

    Query &qr_cfg() const { return *cfg_; }
    Query &qr_cla() const { return *cla_; }
    Query &qr_uso() const { return *uso_; }

private:
    Query *cfg_;
    Query *cla_;
    Query *uso_;
};
extern Tdmlccla *dmlccla;
