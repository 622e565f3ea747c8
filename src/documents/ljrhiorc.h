// TfrmImpMovDav, "Impressão Gráfica": the graphic print of one DAV ("DOCUMENTO AUXILIAR DE
// VENDA – "), its report rpGraficoDAV with the built-in layout, its twelve pipelines and the
// handlers that layouts bind by name. A plain object: a worker thread builds and prints it as
// well as a window does (only a window's report form gets the layout designer dsGraficoDAV).
#pragma once
#include "shell/ljfrelat.h"
#include <QObject>
#include <QString>
#include <QVariant>

class TDataPipeline;
class TdmHistoricoOrcamento;
class QVariant;

class TfrmImpMovDav : public TFormRelatorio {
    Q_OBJECT
public:
    // Builds the report with its built-in layout, unbound; on the application's thread also
    // the designer (which fires dsGraficoDAVCreate when it is made).
    explicit TfrmImpMovDav(QObject *parent = nullptr);

    static inline const QString Caption = QStringLiteral("Impressão Gráfica");

    report::Report *rpGraficoDAV = nullptr;
    report::Designer *dsGraficoDAV = nullptr;   // null off the application's thread

    // The pipelines and the data sources they were designed against (SetDMFormReport).
    TDataPipeline *plOrderPedido, *plOrderItens, *plDocFis, *plSugestao, *plind_cli, *plIDFCFG, *plParentes,
        *plContatos, *plTarefas, *plServicos, *plMultVendedor, *plServicoAdicional;

    // Shows the delivery-type title (plbl1) and field (pdbtxtDESTIPENT) unless the DAV header's
    // ENVIAR_ENTREGA is "F"; nothing while the header is not open.
    void dsGraficoDAVCreate();
    // Before the services of an item: the services dataset filtered to the item (SERITE).
    void SubServicoPrint();
    // Before the additional services of an item: that dataset filtered to the item (NUMITE).
    void SubServicoAdicionalPrint();
    // ppVarTotalItens := ppVarTotalItens + ppVarServico.
    void ppVarServicoPrint();
    // The approval text of APROVA ("A" Aprovado, "E" Em Aberto, "R" Reprovado); any other
    // value leaves the text as it is.
    void ppVarAprovaGetText(QString &text);
    // An item that is not cancelled adds its VLRCUS to ppVarTotalBruto (the variable being
    // calculated receives it in value when it is ppVarTotalBruto itself).
    void ppVarTotalBrutoOldOnCalc(report::Element &variable, QVariant &value);
    // ppVarTotalOrc := ppVarTotalItens + ppVarTotalBruto.
    void ppVarTotalOrcPrint();

private:
    void MontaLayout(report::Report &rp);
    TDataPipeline *pipeline(const QString &name, const QString &dataSource);
};

// Binds every pipeline of the report form to the data source of the same name on the caller's
// data module ("dsPedido", "dsItem", ...); pipelines whose data source is not on the module
// (plIDFCFG's shared identification row) stay as they are.
void SetDMFormReport(TFormRelatorio &form, TdmHistoricoOrcamento &dados);
