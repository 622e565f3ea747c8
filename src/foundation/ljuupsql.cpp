#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/exception.h"
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include <QRegularExpression>
#include <cmath>

namespace {

// The table and the column of the value a statement of an update object wrote that its column
// cannot hold, from the server's text and the values bound; false when none is found.
bool ColunaForaDoLimite(const TLOJARAUpdateSQL &atualizacao, Query &comando, Query *dados, const EDatabaseError &erro,
                        QString &tabela, QString &coluna)
{
    static const QRegularExpression alvo(QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE)\\s+([A-Za-z0-9_.\"]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    tabela = alvo.match(comando.SQL().Text()).captured(1).remove(QLatin1Char('"'));
    if (tabela.contains(QLatin1Char('.')))
        tabela = tabela.section(QLatin1Char('.'), -1);
    // "value too long for type character varying(60)"
    static const QRegularExpression tamanho(QStringLiteral("\\((\\d+)\\)"));
    // "A field with precision 15, scale 4 must round to an absolute value less than 10^11."
    static const QRegularExpression precisao(QStringLiteral("precision (\\d+), scale (\\d+)"));
    // "value "99999999999" is out of range for type integer"
    static const QRegularExpression inteiro(QStringLiteral("out of range for type (smallint|integer|bigint)"));
    const bool texto = erro.SqlState() == QLatin1String("22001");
    const int caracteres = tamanho.match(erro.Message()).captured(1).toInt();
    double limite = 0;
    if (const QRegularExpressionMatch m = precisao.match(erro.FullText()); m.hasMatch())
        limite = std::pow(10.0, m.captured(1).toInt() - m.captured(2).toInt());
    else if (const QRegularExpressionMatch i = inteiro.match(erro.Message()); i.hasMatch())
        limite = i.captured(1) == QLatin1String("smallint") ? 32768.0       // one past the largest
                 : i.captured(1) == QLatin1String("integer") ? 2147483648.0
                                                             : 9223372036854775808.0;
    if (tabela.isEmpty() || (texto ? caracteres <= 0 : limite <= 0))
        return false;
    // the first value written that the column cannot hold (of a field of the kind refused:
    // a number travels as text too)
    for (Param *p : comando.Params()) {
        const QVariant v = p->Value();
        if (p->Name().startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) || !v.isValid() || v.isNull())
            continue;
        if (const Field *f = dados ? dados->FindField(atualizacao.FieldOfParam(p->Name())) : nullptr;
            f && f->IsNumeric() == texto)
            continue;
        bool numero = true;
        const double d = texto ? 0 : v.toString().trimmed().toDouble(&numero);
        if (texto ? v.toString().size() > caracteres : numero && std::fabs(d) >= limite) {
            coluna = atualizacao.FieldOfParam(p->Name());
            return true;
        }
    }
    return false;
}

// The table and the column whose value the server could not read as its type ("invalid input
// syntax for type numeric: "abc"", "date/time field value out of range: "31/02/2024""): the first
// value written that is the text the server quotes; false when none is.
bool ColunaIlegivel(const TLOJARAUpdateSQL &atualizacao, Query &comando, const EDatabaseError &erro, QString &tabela,
                    QString &coluna)
{
    static const QRegularExpression alvo(QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE)\\s+([A-Za-z0-9_.\"]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression citado(QStringLiteral(": \"(.*)\"\\s*$"));
    const QRegularExpressionMatch valor = citado.match(erro.Message());
    tabela = alvo.match(comando.SQL().Text()).captured(1).remove(QLatin1Char('"'));
    if (tabela.contains(QLatin1Char('.')))
        tabela = tabela.section(QLatin1Char('.'), -1);
    if (tabela.isEmpty() || !valor.hasMatch())
        return false;
    for (Param *p : comando.Params()) {
        const QVariant v = p->Value();
        if (p->Name().startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) || !v.isValid() || v.isNull())
            continue;
        if (v.toString() == valor.captured(1)) {
            coluna = atualizacao.FieldOfParam(p->Name());
            return true;
        }
    }
    return false;
}

} // namespace

TLOJARAUpdateSQL::TLOJARAUpdateSQL(QObject *owner) : QObject(owner) {}

TLOJARAUpdateSQL::~TLOJARAUpdateSQL()
{
    if (dataSet_ && dataSet_->GetUpdateObject() == this)
        dataSet_->SetUpdateObject(nullptr);
}

void TLOJARAUpdateSQL::SetParamFields(const QHash<QString, QString> &fields)
{
    paramFields_.clear();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        paramFields_.insert(it.key().toUpper(), it.value());
}

QString TLOJARAUpdateSQL::FieldOfParam(const QString &param) const
{
    QString name = param;
    if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive))
        name = name.mid(4);
    return paramFields_.value(name.toUpper(), name);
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
    // on the dataset's connection as it is now: a dataset moved to a session opened anew (a
    // screen's own session, one per opening) takes its statements along
    Connection *connection = dataSet_ && dataSet_->GetConnection() ? dataSet_->GetConnection()
                                                                    : Connection::Find(DatabaseName);
    auto &slot = queries_[int(kind)];
    if (!slot) {
        slot = std::make_unique<Query>(connection);
        slot->SQL().Assign(sql_[int(kind)]);
    } else if (slot->GetConnection() != connection) {
        slot->SetConnection(connection);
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
            if (Field *f = dataSet_->FindField(FieldOfParam(name.mid(4))))
                p->SetValue(f->OldValue());
            continue;
        }
        Field *f = dataSet_->FindField(FieldOfParam(name));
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
    try {
        q.ExecSQL();
    } catch (const EDatabaseError &erro) {
        if (erro.SqlState() == QLatin1String("22001") || erro.SqlState() == QLatin1String("22003")) {
            QString tabela, coluna;
            if (ColunaForaDoLimite(*this, q, dataSet_, erro, tabela, coluna))
                throw EValorForaDaColuna(erro, tabela, coluna);
        }
        if (erro.SqlState() == QLatin1String("22P02") || erro.SqlState() == QLatin1String("22007")
            || erro.SqlState() == QLatin1String("22008")) {
            QString tabela, coluna;
            if (ColunaIlegivel(*this, q, erro, tabela, coluna))
                throw EValorForaDaColuna(erro, tabela, coluna);
        }
        throw;
    }
    if (q.RowsAffected() != 1)
        throw EDatabaseError(QStringLiteral("Falha na atualização"));
}
