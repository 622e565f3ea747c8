// The rows a report reads: a pipeline is a named cursor over a dataset (a Query) or over rows
// held in memory. Reports and templates name their pipelines; a report form registers them
// under those names. Field names are matched without regard to letter case.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

class Query;

namespace report {

class Pipeline {
public:
    explicit Pipeline(const QString &name) : name_(name) {}
    virtual ~Pipeline() = default;
    const QString &Name() const { return name_; }

    // The field names; empty when they are not known yet (a query not yet open).
    virtual QStringList FieldNames() const = 0;
    virtual bool FieldsKnown() const { return !FieldNames().isEmpty(); }
    bool HasField(const QString &field) const;

    // Cursor over the rows.
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual int RecordCount() const = 0;
    // The current row as a position to come back to (-1: the pipeline cannot come back), and
    // the return to a position it gave.
    virtual int Position() const { return -1; }
    virtual void SetPosition(int) {}

    // The current row's value of a field (an invalid QVariant for NULL or no row).
    virtual QVariant Value(const QString &field) const = 0;
    // The text a field prints as: in the display format when one is given (numbers as
    // "#,0.00", dates as "dd/mm/yyyy"), else the dataset's own display text.
    virtual QString DisplayText(const QString &field, const QString &displayFormat) const;
    // Whether the field holds numbers (exports write them as numbers, not as text).
    virtual bool IsNumeric(const QString &field) const;

private:
    QString name_;
};

// A pipeline over a Query. Moving the pipeline moves the query's cursor, so the query's
// scroll events (and detail queries bound to it as their master) follow the report.
class QueryPipeline : public Pipeline {
public:
    QueryPipeline(const QString &name, Query *query) : Pipeline(name), query_(query) {}
    Query *DataSet() const { return query_; }
    void SetDataSet(Query *query) { query_ = query; }
    QStringList FieldNames() const override;
    void First() override;
    void Next() override;
    bool Eof() const override;
    int RecordCount() const override;
    int Position() const override;
    void SetPosition(int position) override;
    QVariant Value(const QString &field) const override;
    QString DisplayText(const QString &field, const QString &displayFormat) const override;
    bool IsNumeric(const QString &field) const override;

private:
    Query *query_;
};

// Rows held in memory: column names and one value list per row.
class MemoryPipeline : public Pipeline {
public:
    MemoryPipeline(const QString &name, const QStringList &fields) : Pipeline(name), fields_(fields) {}
    void AddRow(const QVariantList &values) { rows_.push_back(values); }
    void Clear() { rows_.clear(); cursor_ = 0; }
    QStringList FieldNames() const override { return fields_; }
    bool FieldsKnown() const override { return true; }
    void First() override { cursor_ = 0; }
    void Next() override { if (cursor_ < int(rows_.size())) ++cursor_; }
    bool Eof() const override { return cursor_ >= int(rows_.size()); }
    int RecordCount() const override { return int(rows_.size()); }
    int Position() const override { return cursor_; }
    void SetPosition(int position) override { cursor_ = position; }
    QVariant Value(const QString &field) const override;

private:
    QStringList fields_;
    std::vector<QVariantList> rows_;
    int cursor_ = 0;
};

// A value as a display format shows it: numbers through FormatFloat, dates and times through
// a date mask ("dd/mm/yyyy hh:nn"), anything else as its text. An empty format gives the
// value's plain text (numbers with the regional decimal separator, dates in the short format).
// The empty date (IsZeroDate) gives nothing, as a null does.
QString FormatValue(const QVariant &value, const QString &displayFormat);

} // namespace report
