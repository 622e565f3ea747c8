// The print-out of the stock entries just posted: one line per entry as written (branch,
// reason, reference, product, unit value, signed quantity and total, document, sub-stocks and
// responsible users), the totals, on A4 landscape pages. Mirrored destination rows of
// transfers are not listed.
#pragma once
#include "shell/ljfrelat.h"

#include <memory>
#include <QObject>
#include <QString>

class Query;

class TfrmImpLan : public TFormRelatorio {
    Q_OBJECT
public:
    // Over the entry screen's working rows (none: an empty list).
    explicit TfrmImpLan(Query *lancamentos = nullptr, QObject *parent = nullptr);
    ~TfrmImpLan() override;

    static inline const QString Caption = QStringLiteral("Impressão de Lançamentos");

    report::Report &rpLanEst;

private:
    struct Pipelines;
    std::unique_ptr<Pipelines> pipelines_;
};
