// TfrmReportConNot: the second copy ("2ª VIA") of a sale document, printed after a save of the
// sale-document maintenance: issuer, recipient, instalments, items, tax totals, additional data,
// carrier and the net value in words. The report form holds the built-in layout of rpConNot and
// its designer dsConNot; a layout file chosen in the save menu replaces it in the viewer.
#pragma once
#include "shell/ljfrelat.h"

#include <functional>
#include <memory>
#include <vector>
#include <QObject>
#include <QString>

class TDmConsultaNota;
namespace report {
class QueryPipeline;
}

class TfrmReportConNot : public TFormRelatorio {
    Q_OBJECT
public:
    // The pipelines read the maintenance's data module (the print's data prepared by the
    // caller); valorExtenso gives the text of ppVariable3 (the net value in words).
    TfrmReportConNot(TDmConsultaNota &dados, std::function<QString()> valorExtenso, QObject *parent = nullptr);
    ~TfrmReportConNot() override;

    report::Report &rpConNot() const { return *rpConNot_; }

private:
    void MontaLayout();

    std::vector<std::unique_ptr<report::QueryPipeline>> pipelines_;
    std::function<QString()> valorExtenso_;
    report::Report *rpConNot_ = nullptr;
};
