// The report form of the product labels: the report rpEtiquetasProd over the label rows of one
// print (pipeline plEtiquetasProd), the characteristics of each label's product, grade item,
// partner and partner address as detail pipelines linked to the label row, the built-in layout
// (one label per band in a rounded frame, three lines of the product's data) and the designer.
#pragma once
#include "platform/report/pipeline.h"
#include "shell/ljfrelat.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>

class Query;

// A detail pipeline linked to a master: only the rows of its query whose linked fields hold the
// master row's values (compared as text) are seen. A master row without such rows still prints.
class LinkedDetailPipeline : public report::QueryPipeline {
public:
    // links: master field, detail field.
    LinkedDetailPipeline(const QString &name, Query *query, const report::Pipeline &master,
                         const QList<QPair<QString, QString>> &links);
    void First() override;
    void Next() override;
    int RecordCount() const override;
    QVariant Value(const QString &field) const override;
    QString DisplayText(const QString &field, const QString &displayFormat) const override;

    const QList<QPair<QString, QString>> &Links() const { return links_; }

private:
    bool Matches() const;
    void SkipUnmatched();

    const report::Pipeline &master_;
    QList<QPair<QString, QString>> links_;
};

class TfrmEtiquetasProdutos : public TFormRelatorio {
    Q_OBJECT
public:
    // The report over the label rows and the four characteristics queries given, with its
    // built-in layout and its designer "dsgEtiquetasProd".
    TfrmEtiquetasProdutos(Query *etiquetas, Query *produto, Query *grade, Query *cliente, Query *endereco,
                          QObject *parent = nullptr);

    report::QueryPipeline plEtiquetasProd;
    LinkedDetailPipeline pl_CaracterizacaoPro;
    LinkedDetailPipeline pl_CaracterizacaoGra;
    LinkedDetailPipeline pl_CaracterizacaoCli;
    LinkedDetailPipeline pl_CaracterizacaoEnd;
    report::Report &rpEtiquetasProd;
};

// The report form while the viewer of a label print holds it.
extern TFormRelatorio *frmEtiquetasProdutos;
