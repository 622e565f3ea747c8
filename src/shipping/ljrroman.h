// The printed load manifest, the sheet the driver takes on the trip: the manifest's header
// (number, date, freight, vehicle, driver, carrier, observations) on every page and one boxed
// block per note with the customer's delivery address, phone, quantities and values. The
// report form holds the built-in layout ("Padrão"); a layout file chosen in the save menu
// replaces it in the viewer.
#pragma once
#include "shell/ljfrelat.h"

#include <memory>
#include <QObject>

class TdmRomaneio;

class TfrmReportRomaneio : public TFormRelatorio {
    Q_OBJECT
public:
    // The pipelines read the manifest screen's data module: the header, the printout's rows
    // (its query opened by the caller), the driver's and the carrier's names.
    explicit TfrmReportRomaneio(TdmRomaneio &dados, QObject *parent = nullptr);
    ~TfrmReportRomaneio() override;

    report::Report &rpRomaneio() const { return *rpRomaneio_; }

private:
    void MontaLayout();

    std::unique_ptr<report::QueryPipeline> plRomaneio_Romaneio, plRomaneio_Itens, pl_motora, pl_trans;
    report::Report *rpRomaneio_ = nullptr;
};
