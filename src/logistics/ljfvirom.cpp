/*
 * Lists the items of one load in a read-only grid. The constructor fixes the query's text and the
 * grid's columns without opening anything; MostraCarga then sets the connection and the key and
 * opens the query, and may be called again for another load. The button goes through close() to
 * closeEvent, which has FormClose free the form.
 */
#include "logistics/ljfvirom.h"
#include "ui_ljfvirom.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"

#include <QCloseEvent>
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QWidget>

using namespace Qt::StringLiterals;

TfrmVisualizaRomaneio *frmVisualizaRomaneio = nullptr;

TfrmVisualizaRomaneio::TfrmVisualizaRomaneio(QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmVisualizaRomaneio), qrRomaneio_(new Query(nullptr, this))
{
    ui->setupUi(this);
    setObjectName(u"frmVisualizaRomaneio"_s);
    qrRomaneio_->setObjectName(u"qrRomaneio"_s);
    qrRomaneio_->SQL().Assign({
        u"SELECT IRO.CODFIL, IRO.SEQUEN, ROM.VLRFRE, ROM.PLACAS, IPR.REFPRO, IPR.NOMPRO, IPR.ITEDIV, IPR.ITESUB, IVE.QTDMOV"_s,
        u"  FROM TT_ROM ROM"_s,
        u" INNER JOIN TT_IRO IRO ON IRO.CODFIL = ROM.CODFIL AND IRO.SEQUEN = ROM.SEQUEN"_s,
        u" INNER JOIN TT_IVE IVE ON IVE.CODFIL = IRO.FILVEN AND IVE.SEQUEN = IRO.SEQVEN"_s,
        u" INNER JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT"_s,
        u"                      AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = IVE.CODTAM"_s,
        u" WHERE IRO.CODFIL = :CODFIL"_s,
        u"   AND IRO.SEQUEN = :SEQUEN"_s,
        u" order by IPR.NOMPRO, IPR.ITEDIV, IPR.ITESUB"_s,
    });
    ui->wwDBGrid1->SetReadOnly(true);
    ui->wwDBGrid1->SetDataSet(qrRomaneio_);
    ui->wwDBGrid1->SetSelected({
        u"CODFIL\t6\tFilial\tT"_s,
        u"SEQUEN\t10\tCódigo\tT"_s,
        u"REFPRO\t15\tReferência\tT\tProduto"_s,
        u"NOMPRO\t30\tDescrição\tT\tProduto"_s,
        u"ITEDIV\t10\tDivisão\tT\tProduto"_s,
        u"ITESUB\t10\tSubdivisão\tT\tProduto"_s,
        u"QTDMOV\t10\tQuantidade\tT"_s,
    });
    connect(ui->btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    // Only the first form registers itself; the destructor clears the pointer only if it is this
    // form's.
    if (!frmVisualizaRomaneio)
        frmVisualizaRomaneio = this;
}

TfrmVisualizaRomaneio::~TfrmVisualizaRomaneio()
{
    if (frmVisualizaRomaneio == this)
        frmVisualizaRomaneio = nullptr;
    ui->wwDBGrid1->SetDataSet(nullptr);
    delete ui;
}

void TfrmVisualizaRomaneio::MostraCarga(const QString &codfil, const QString &sequen, Connection *conexao)
{
    // The query is closed before its connection and parameters change; Open() then runs it with
    // the new key.
    qrRomaneio_->Close();
    qrRomaneio_->SetConnection(conexao ? conexao : &SharedDatabase());
    qrRomaneio_->ParamByName(u"CODFIL"_s).SetAsString(codfil);
    qrRomaneio_->ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    qrRomaneio_->Open();
}

void TfrmVisualizaRomaneio::btOkClick()
{
    close();
}

void TfrmVisualizaRomaneio::FormClose()
{
    // closing frees the form
    qrRomaneio_->Close();
    // The deletion waits for the event loop because closeEvent is still running on this object;
    // the form must therefore be created with new, and no pointer to it kept after closing.
    deleteLater();
}

void TfrmVisualizaRomaneio::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // A refused close leaves the form and its open query alone.
    if (event->isAccepted())
        FormClose();
}
