// TSqlAdd: writes SQL text line by line into a query.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

class Query;

class TSqlAdd {
public:
    // Binds the builder to the query and clears the query's SQL text.
    explicit TSqlAdd(Query &query);
    static TSqlAdd Create(Query &query) { return TSqlAdd(query); }
    static TSqlAdd CreateSD(Query &query) { return TSqlAdd(query); }
    // When buffered, the lines are collected and handed to the query in one assignment by
    // Flush; otherwise they go to the query one by one, as with Create.
    static TSqlAdd CreateUni(Query &query, bool bufferizado);

    TSqlAdd(TSqlAdd &&) noexcept = default;
    TSqlAdd(const TSqlAdd &) = delete;
    TSqlAdd &operator=(const TSqlAdd &) = delete;

    void Add(const QString &linha);
    void AddIf(const QString &linha, bool condicao);
    // Formats only when the condition holds (a format that does not fit its arguments then
    // raises EConvertError; with a false condition nothing is formatted).
    void AddFmt(const QString &formato, bool condicao, const QVariantList &argumentos);
    void Flush();

    Query &DataSet() const { return *dataSet_; }
    bool Bufferizado() const { return bufferizado_; }
    const QStringList &Linhas() const { return linhas_; }

private:
    TSqlAdd(Query &query, bool bufferizado);
    Query *dataSet_;
    bool bufferizado_ = false;
    QStringList linhas_;
};
