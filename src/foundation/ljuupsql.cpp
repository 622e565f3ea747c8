#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/exception.h"
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

TLOJARAUpdateSQL::TLOJARAUpdateSQL(QObject *owner) : QObject(owner) {}

TLOJARAUpdateSQL::~TLOJARAUpdateSQL()
{
    if (dataSet_ && dataSet_->GetUpdateObject() == this)
        dataSet_->SetUpdateObject(nullptr);
}

void TLOJARAUpdateSQL::SetDataSet(Query *dataSet)
{
    UpdateObject::SetDataSet(dataSet);
}

void TLOJARAUpdateSQL::SetSQL(UpdateKind kind, const QStringList &lines)
{
    sql_[int(kind)] = lines;
    if (Query *q = queries_[int(kind)].get()) {
        q->SQL().Assign(lines);
        for (Param *p : q->Params())
            p->Clear();
    }
}

Query &TLOJARAUpdateSQL::QueryOf(UpdateKind kind)
{
    auto &slot = queries_[int(kind)];
    if (!slot) {
        Connection *connection = dataSet_ && dataSet_->GetConnection() ? dataSet_->GetConnection()
                                                                        : Connection::Find(DatabaseName);
        slot = std::make_unique<Query>(connection);
        slot->SQL().Assign(sql_[int(kind)]);
    }
    return *slot;
}

void TLOJARAUpdateSQL::Apply(UpdateKind kind)
{
    // Text columns travel as text when the session's shared database is PostgreSQL, which is
    // the only server this program connects to.
    const bool memoComoTexto = Connection::Find(kSharedDatabaseName) != nullptr;
    SetParams(kind, memoComoTexto);
    ExecSQL(kind);
}

void TLOJARAUpdateSQL::SetParams(UpdateKind kind, bool memoComoTexto)
{
    if (!dataSet_)
        return;
    Query &q = QueryOf(kind);
    for (Param *p : q.Params()) {
        const QString name = p->Name();
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            if (Field *f = dataSet_->FindField(name.mid(4)))
                p->SetValue(f->OldValue());
            continue;
        }
        Field *f = dataSet_->FindField(name);
        if (!f)
            continue;
        const QVariant value = f->NewValueAssigned() ? f->NewValue() : f->OldValue();
        if (memoComoTexto && f->DataType() == FieldType::Memo && value.isValid() && !value.isNull())
            p->SetAsString(value.toString());
        else
            p->SetValue(value);
    }
}

void TLOJARAUpdateSQL::ExecSQL(UpdateKind kind)
{
    Query &q = QueryOf(kind);
    q.ExecSQL();
    if (q.RowsAffected() != 1)
        throw EDatabaseError(QStringLiteral("Falha na atualização"));
}
