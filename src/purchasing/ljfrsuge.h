// The purchase suggestion's prints, Letter landscape: the general view lists the suggested rows
// as the buyer left them; the view per branch groups each reference with one line per branch
// and the company's need. Both carry the search's filter text, the legends of the computed
// columns and the user with the sums.
#pragma once
#include "platform/report/pipeline.h"
#include "shell/ljfrelat.h"

#include <QObject>
#include <QString>
#include <memory>

class TDmsugcom;

// The report form "Report Builder - Sugestao": rpSugestao over the result (SrcPesquisa, on
// qrDim_Pesquisa) with designer dsSugestao, rpSugestao2 over the per-branch rows
// (dsSugFilial, on qrSugFilial) with designer dsSugestao2; the filter line of the viewer
// (plFiltros).
class TfrmReportSugestao : public TFormRelatorio {
    Q_OBJECT
public:
    explicit TfrmReportSugestao(TDmsugcom &dados, QObject *parent = nullptr);
    ~TfrmReportSugestao() override;

    std::unique_ptr<report::QueryPipeline> SrcPesquisa;
    std::unique_ptr<report::QueryPipeline> dsSugFilial;
    std::unique_ptr<report::Pipeline> plFiltros;

private:
    void montaGeral();
    void montaPorFilial();
    bool tituloImpresso_ = false;   // the title (with the column titles) is on the page
};

extern TFormRelatorio *frmReportSugestao;
