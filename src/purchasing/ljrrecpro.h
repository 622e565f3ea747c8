// The goods receipt's print: "Recepção de Produtos" on A4 landscape, the supplier invoice's key
// and the supplier's names above, the items in stock-location order with the location shown
// through the configured location mask, and the issue line below.
#pragma once
#include "platform/report/pipeline.h"
#include "shell/ljfrelat.h"

#include <QObject>
#include <QString>
#include <memory>

class TdmRecProduto;

// The report form "Report Builder - Recepcao": report rpRecepcao over the print items
// (plItens_relat), the receipt's header (plRecepcao_Recepcao, one row with the company's name,
// the key and the supplier's names) and designer dsRecepcao.
class TfrmReportRecepcao : public TFormRelatorio {
    Q_OBJECT
public:
    explicit TfrmReportRecepcao(TdmRecProduto &dados, QObject *parent = nullptr);
    ~TfrmReportRecepcao() override;

    // The location mask (TT_CFG.MASK_LOCALI) read before the report runs.
    void rpRecepcaoStartFirstPass();

    std::unique_ptr<report::QueryPipeline> plItens_relat;
    std::unique_ptr<report::MemoryPipeline> plRecepcao_Recepcao;
    QString MascaraLocalizacao;

private:
    void montaLayout();
    TdmRecProduto &dados_;
};

extern TFormRelatorio *frmReportRecepcao;

// Shows the receipt's print items (ItensRelat, open) in the report viewer, in the layout file
// given (empty: the built-in one).
void ImprimeRecepcaoProdutos(TdmRecProduto &dados, const QString &layout);
