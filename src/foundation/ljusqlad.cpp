/*
 * Collects SQL lines for a query, either writing each straight into its text or holding them until
 * Flush.
 */
#include "foundation/ljusqlad.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include <QString>
#include <QVariant>

TSqlAdd::TSqlAdd(Query &query) : TSqlAdd(query, false) {}

TSqlAdd::TSqlAdd(Query &query, bool bufferizado) : dataSet_(&query), bufferizado_(bufferizado)
{
    // Happens in buffered mode too, so the query has no text until Flush runs.
    dataSet_->SQL().Clear();
}

TSqlAdd TSqlAdd::CreateUni(Query &query, bool bufferizado) { return TSqlAdd(query, bufferizado); }

void TSqlAdd::Add(const QString &linha)
{
    if (bufferizado_)
        linhas_.append(linha);
    else
        dataSet_->SQL().Add(linha);
}

void TSqlAdd::AddIf(const QString &linha, bool condicao)
{
    if (condicao)
        Add(linha);
}

void TSqlAdd::AddFmt(const QString &formato, bool condicao, const QVariantList &argumentos)
{
    if (condicao)
        Add(Format(formato, argumentos));
}

void TSqlAdd::Flush()
{
    // The collected lines are kept, so a later Flush hands over the full list again.
    if (bufferizado_)
        dataSet_->SQL().Assign(linhas_);
}
