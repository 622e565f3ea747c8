// The purchase order's print: the order's header, its instalments on the left and its items on
// the right, grouped by the branch that receives them, on A4 landscape; shown in the report
// viewer right after the order was saved, its layout replaceable by a layout file.
#pragma once
#include "platform/report/pipeline.h"
#include "shell/ljfrelat.h"

#include <QObject>
#include <QString>
#include <memory>

class TdmPedCompra;

// The report form "Report Builder - Pedido": report rpPedido over the order's header
// (plPedido_Pedido), items (plPedido_Item), instalments (plPedido_Condicoes), supplier
// (plPedido_Fornecedor), order discounts (plDes_Ped) and the installation's version line
// (plIDFCFG); designer dsPedido. The built-in layout uses the header, items, instalments and
// version line; the others are there for layout files.
class TfrmReportPedido : public TFormRelatorio {
    Q_OBJECT
public:
    explicit TfrmReportPedido(TdmPedCompra &dados, QObject *parent = nullptr);
    ~TfrmReportPedido() override;

    std::unique_ptr<report::QueryPipeline> plPedido_Pedido;
    std::unique_ptr<report::QueryPipeline> plPedido_Item;
    std::unique_ptr<report::QueryPipeline> plPedido_Condicoes;
    std::unique_ptr<report::QueryPipeline> plPedido_Fornecedor;
    std::unique_ptr<report::QueryPipeline> plDes_Ped;
    std::unique_ptr<report::Pipeline> plIDFCFG;

private:
    void montaLayout();
};

extern TFormRelatorio *frmReportPedido;

// Shows the open order of the data module in the report viewer: the layout file given, or the
// built-in layout when it names a folder or nothing; the supplier is the partner offered when
// the print is sent by e-mail. Raises what the viewer raises.
void ImprimePedidoCompra(TdmPedCompra &dados, const QString &modelo, const QString &filfor, const QString &codfor);
