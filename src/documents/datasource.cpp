/*
 * Links report pipelines to datasets at run time by matching names. A pipeline starts with a null
 * dataset and a remembered source name; BindPipelinesByDataSource later looks that name up among
 * the module's sources and hands over the dataset.
 */
#include "documents/datasource.h"
#include <QList>
#include <QObject>
#include <QString>

TDataSource::TDataSource(const QString &name, Query *dataSet, QObject *module) : QObject(module), dataSet_(dataSet)
{
    setObjectName(name);
}

TDataPipeline::TDataPipeline(const QString &name, const QString &dataSource, QObject *form)
    : QObject(form), report::QueryPipeline(name, nullptr), dataSource_(dataSource)
{
    setObjectName(name);
}

int BindPipelinesByDataSource(const QObject &form, const QObject &module)
{
    const QList<TDataSource *> sources = module.findChildren<TDataSource *>();
    int bound = 0;
    for (TDataPipeline *pipeline : form.findChildren<TDataPipeline *>()) {
        if (pipeline->DataSourceName().isEmpty())
            continue;
        for (const TDataSource *source : sources)
            if (source->objectName().compare(pipeline->DataSourceName(), Qt::CaseInsensitive) == 0) {
                pipeline->SetDataSet(source->DataSet());
                ++bound;
                // The first match wins, so a pipeline is counted once even if two sources share
                // the name.
                break;
            }
    }
    return bound;
}
