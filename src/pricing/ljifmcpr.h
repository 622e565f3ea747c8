// "Formação do Preço de Venda pelo Custo": the rows listed on the price formation screen, one
// block per row (the item, its acquisition cost, its sale cost and the final values), grouped
// by purchase document with the document's totals, on A4 landscape pages, shown in preview.
#pragma once
#include "platform/report/pipeline.h"
#include "shell/ljfrelat.h"
#include <QObject>
#include <QString>
#include <QWidget>

class Query;
class QWidget;

class TRelFmcPre : public TFormRelatorio {
    Q_OBJECT
public:
    // The report over the screen's item rows (the columns of the price formation list).
    explicit TRelFmcPre(Query &itens, QObject *parent = nullptr);

    static inline const QString Titulo = QStringLiteral("Formação do Preço de Venda pelo Custo");

    report::QueryPipeline plItens;
    report::Report &QuickRep1;

private:
    void MontaLayout();
    // Before each row: "Lucro atual:" in black for a current profit of zero or more, else
    // "Prejuízo atual:" in red.
    void bItemBeforePrint();

    Query &itens_;
};

// The print of the price formation: without a default printer a warning and nothing else;
// otherwise the report in preview.
void ImprimeFormacaoPreco(QWidget *parent, Query &itens);
// The preview of the report (the print after the printer check); the report form is freed
// when the preview closes, also when it could not be built.
void VisualizaFormacaoPreco(QWidget *parent, Query &itens);
