/*
 * Shows the rows of qr_Imprimir in a read-only grid, loading them when the window is shown and
 * closing the query when it closes.
 */
#include "logistics/ljfconca.h"
#include "ui_ljfconca.h"

#include "logistics/ljdconca.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QWidget>

using namespace Qt::StringLiterals;

TfrmConteudoCarga *frmConteudoCarga = nullptr;

TfrmConteudoCarga::TfrmConteudoCarga(QWidget *parent) : QWidget(parent), ui(new Ui::TfrmConteudoCarga)
{
    ui->setupUi(this);
    setObjectName(u"frmConteudoCarga"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    dm_ = dmConteudoCarga ? dmConteudoCarga : new TdmConteudoCarga(this);
    ui->gd_Imprimir->SetDataSet(dm_->qr_Imprimir);
    ui->gd_Imprimir->SetReadOnly(true);
    // Only the first open window registers itself, so the destructor must compare before clearing
    // the pointer.
    if (!frmConteudoCarga)
        frmConteudoCarga = this;
}

TfrmConteudoCarga::~TfrmConteudoCarga()
{
    if (frmConteudoCarga == this)
        frmConteudoCarga = nullptr;
    delete ui;
}

void TfrmConteudoCarga::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt also sends a show event when a minimised window is restored, so this can run repeatedly.
    dm_->AbreLista();
}

void TfrmConteudoCarga::closeEvent(QCloseEvent *event)
{
    // The data module may be the shared one, which outlives this window, so the query is closed
    // explicitly.
    dm_->qr_Imprimir->Close();
    QWidget::closeEvent(event);
}
