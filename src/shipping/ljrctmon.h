// TfrmReportCTMontagem: the report form of the assembly control. Its report "rpCTMontagem"
// (A4 landscape) prints one framed block per order of the grid it is given: the note, the
// product, the state, kind and place, the assembler and the creation time, then the customer
// with the delivery address and phone; the page header carries the installation's branch and
// the page number, the footer the system's title and version, the time of the print and the
// user. The designer "dsCTMontagem" edits its layout.
#pragma once
#include "shell/ljfrelat.h"

#include <memory>
#include <QObject>

class Query;

class TfrmReportCTMontagem : public TFormRelatorio {
    Q_OBJECT
public:
    // The orders of the grid (pipeline "plMontagem") and the installation row of the login
    // (pipeline "plIDFCFG": CODFIL, VERSAO, APEUSU; the session's values when no login made it).
    explicit TfrmReportCTMontagem(Query *montagens, QObject *parent = nullptr);
    ~TfrmReportCTMontagem() override;

private:
    struct Pipelines;
    std::unique_ptr<Pipelines> pipelines_;
};
extern TfrmReportCTMontagem *frmReportCTMontagem;
