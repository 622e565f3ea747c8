// Data sources and the report pipelines bound to them by name. A data module names each of its
// datasets through a data source ("dsPedido" shows qrPedido); a report form's pipelines remember
// the data source they were designed against, so one report form can print the rows of any
// instance of the data module that has data sources of those names.
#pragma once
#include "platform/report/pipeline.h"

#include <QObject>
#include <QString>

class Query;

// A named window on a dataset of a data module (its object name is the data source's name).
class TDataSource : public QObject {
    Q_OBJECT
public:
    TDataSource(const QString &name, Query *dataSet, QObject *module);
    Query *DataSet() const { return dataSet_; }
    void SetDataSet(Query *dataSet) { dataSet_ = dataSet; }

private:
    Query *dataSet_;
};

// A pipeline of a report form (its object name is the pipeline's name) with the name of the
// data source it was designed against.
class TDataPipeline : public QObject, public report::QueryPipeline {
    Q_OBJECT
public:
    TDataPipeline(const QString &name, const QString &dataSource, QObject *form);
    const QString &DataSourceName() const { return dataSource_; }

private:
    QString dataSource_;
};

// Binds every pipeline of the form that names a data source to the dataset of the module's data
// source of that name (names compared without regard to case); pipelines whose data source the
// module lacks keep their dataset. Returns how many were bound.
int BindPipelinesByDataSource(const QObject &form, const QObject &module);
