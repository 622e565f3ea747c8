// The inventory sheets: "Contagem de Inventário" (the items without their stock, for the people
// who count) and "Conferência de Inventário" (with the stock), over the inventory screen's
// header and items as loaded, in the screen's order and filter.
#pragma once
#include "platform/report/pipeline.h"
#include "shell/ljfrelat.h"
#include <QObject>
#include <QString>
#include <QWidget>

class TdmInventario;
class QWidget;

class TfrmReportInventario : public TFormRelatorio {
    Q_OBJECT
public:
    explicit TfrmReportInventario(TdmInventario &dados, QObject *parent = nullptr);

    report::QueryPipeline plInventario;
    report::QueryPipeline plItensInventario;
    report::QueryPipeline plIDFCFG;
    report::Report &rpInventarioContagem;
    report::Report &rpInventarioConferencia;

    // The sheet (1 counting, 2 checking) in the report viewer, shown modally; the layout file
    // chosen in the menu, else the folder's (under TT_CFG.RBPATH).
    static void Imprime(TdmInventario &dados, int tipo, const QString &pasta, const QString &layout,
                        QWidget *owner);

private:
    void Monta(report::Report &rp, bool conferencia);
};
