// The picking report: the lines of a picked document with their quantities, counts, missing
// quantities and values, and the totals, printed through the report viewer. Its pipeline
// plItemVolume reads the picking screen's line query as it stands (every line: the viewer is
// opened with the query unfiltered).
#pragma once
#include "platform/report/pipeline.h"
#include "shell/ljfrelat.h"
#include <QObject>

class Query;

class TfrmReportSeparacao : public TFormRelatorio {
    Q_OBJECT
public:
    // The report over the lines given (bound to plItemVolume), with its built-in layout and its
    // designer "dsSeparacao".
    explicit TfrmReportSeparacao(Query *linhas, QObject *parent = nullptr);

    report::QueryPipeline plItemVolume;
    report::Report &rpSeparacao;
};
