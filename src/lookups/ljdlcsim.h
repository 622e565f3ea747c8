// The similar-items lookup's data module: the grade items registered as similar to one grade
// item, with the descriptions of both.
#pragma once
#include <QObject>

class Connection;
class Query;

class TdmAchaSimilar : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaSimilar(QObject *parent = nullptr);
    TdmAchaSimilar(Connection &connection, QObject *parent = nullptr);
    ~TdmAchaSimilar() override;

    // Parameter REFPRO: the grade reference of the item.
    Query &Similares() const { return *similares_; }

private:
    Query *similares_;
};
extern TdmAchaSimilar *dmAchaSimilar;
