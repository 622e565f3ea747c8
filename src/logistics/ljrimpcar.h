// The report form of the load-content printing: the report rp_conf over the report data of the
// marked loads (pipeline pp_con) with the company name of the work branch (pp_fil), printed
// as the check list of what each load carries or as the closing of delivered loads, grouped
// by load, delivery address and document, and its designer ds_conf.
#pragma once
#include "platform/report/pipeline.h"
#include "shell/ljfrelat.h"
#include <QObject>

class TdmIMPCAR;

class TfrmRIMPCAR : public TFormRelatorio {
    Q_OBJECT
public:
    // Binds the pipelines to the data module's report data and company name.
    explicit TfrmRIMPCAR(TdmIMPCAR &dados, QObject *parent = nullptr);

    report::QueryPipeline pp_con;
    report::QueryPipeline pp_fil;
    report::Report &rp_conf;

private:
    void MontaLayout();
};
// The report form while a viewer shows it (the viewer creates and frees it).
extern TFormRelatorio *frmRIMPCAR;
