// TLOJARAUpdateSQL: the update object of cached-update datasets. One statement per kind
// (modify, insert, delete); parameters named "OLD_" + a column take the column's value before
// the change; every statement must touch exactly one row or the apply fails with
// "Falha na atualização".
#pragma once
#include "platform/data/query.h"
#include "platform/exception.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

// A value its column cannot hold (a text longer than the column, a number beyond its
// precision), refused by the server (SQLSTATE 22001 or 22003); the update object that wrote
// it names the table and the column, which the server's text does not.
class EValorForaDaColuna : public EDatabaseError {
public:
    EValorForaDaColuna(const EDatabaseError &erro, const QString &tabela, const QString &coluna)
        : EDatabaseError(erro.Message(), erro.SqlState(), erro.FullText()), Tabela(tabela), Coluna(coluna)
    {
    }
    QString ClassName() const override { return QStringLiteral("EValorForaDaColuna"); }
    QString Tabela, Coluna;
};

class TLOJARAUpdateSQL : public QObject, public UpdateObject {
    Q_OBJECT
public:
    explicit TLOJARAUpdateSQL(QObject *owner = nullptr);
    ~TLOJARAUpdateSQL() override;

    // The statement of each kind; setting a list replaces its lines, and a query already made
    // for that kind takes the new text (its parameters are parsed again).
    QStringList GetSQL(UpdateKind kind) const { return sql_[int(kind)]; }
    void SetSQL(UpdateKind kind, const QStringList &lines);
    QStringList ModifySQL() const { return GetSQL(UpdateKind::Modify); }
    QStringList InsertSQL() const { return GetSQL(UpdateKind::Insert); }
    QStringList DeleteSQL() const { return GetSQL(UpdateKind::Delete); }
    void SetModifySQL(const QStringList &lines) { SetSQL(UpdateKind::Modify, lines); }
    void SetInsertSQL(const QStringList &lines) { SetSQL(UpdateKind::Insert, lines); }
    void SetDeleteSQL(const QStringList &lines) { SetSQL(UpdateKind::Delete, lines); }

    void SetDataSet(Query *dataSet) override;

    // Parameters named otherwise than the field they stand for (a column whose name is no
    // parameter name, such as one with a blank, named by its place): parameter name -> field
    // name; "OLD_" + such a name takes the field's value before the change. Other parameters
    // stand for the field of their own name.
    void SetParamFields(const QHash<QString, QString> &fields);
    // The field a parameter stands for ("OLD_" dropped).
    QString FieldOfParam(const QString &param) const;

    // Connection used when the dataset has none (its name).
    QString DatabaseName;
    QString SessionName;

    void Apply(UpdateKind kind) override;
    void SetParams(UpdateKind kind, bool memoComoTexto);
    void ExecSQL(UpdateKind kind);

    // The query of a kind, made on first use.
    Query &QueryOf(UpdateKind kind);

private:
    std::array<QStringList, 3> sql_;
    std::array<std::unique_ptr<Query>, 3> queries_;
    QHash<QString, QString> paramFields_;   // upper-case parameter name -> field name
};
