/*
 * Runs a dataset's SQL over libpq and keeps the rows in memory for fields, controls and editing.
 * rows_ holds the rows, view_ the positions in rows_ that pass the visibility rules in sorted
 * order, and cursor_ a position in view_. An edit works on the copy editRow_ and reaches rows_ at
 * Post, which either writes it through the update object at once or, with cached updates, marks
 * the row for a later apply. Cached rows remember what the open transaction holds of them, so a
 * commit settles those changes and a rollback makes them pending again.
 */
#include "platform/data/query.h"
#include "platform/data/pgoids.h"
#include "platform/data/connection.h"
#include "platform/data/filterexpr.h"
#include "platform/data/sqlparams.h"
#include "platform/data/statementresult.h"
#include "platform/data/stoppable.h"
#include "platform/exception.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QObject>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <libpq-fe.h>
#include <algorithm>
#include <cstring>
#include <charconv>
#include <optional>
#include <functional>
#include <memory>
#include <vector>

namespace {
// The queries inside OpenMore, with the rows their run added.
QHash<const Query *, int> &extendedQueries()
{
    // One map for the whole process, keyed by the query's address: an entry exists just while
    // OpenMore runs for that query. Refresh and loadRows look here to choose between replacing the
    // rows and adding to them.
    static QHash<const Query *, int> queries;
    return queries;
}
}  // namespace

// Marks the query as being extended and calls Refresh, which then takes its adding path and stores
// the number of rows added in the map. A closed query is refused, as there are no fields and rows
// to add to.
int OpenMore(Query &query)
{
    if (!query.Active())
        throw EDatabaseError(QStringLiteral("Operação não permitida em um conjunto de dados fechado"));
    extendedQueries().insert(&query, 0);
    // The mark goes on an exception too; left behind, it would make a later plain Refresh add rows
    // instead of replacing them.
    const auto done = qScopeGuard([&query] { extendedQueries().remove(&query); });
    query.Refresh();
    return extendedQueries().value(&query);
}

namespace {


// The server's type oid decides first, as it tells apart types that share one Qt type (CHAR and
// VARCHAR, TEXT and VARCHAR). An oid not in the first switch, such as kOidTimetz, is judged by the
// column's Qt type, and what neither knows is shown as String.
FieldType typeOf(int typeOid, const QMetaType &metaType)
{
    switch (typeOid) {
    case pgoid::kOidBytea: return FieldType::Blob;
    case pgoid::kOidInt8: return FieldType::LargeInt;
    case pgoid::kOidInt2: return FieldType::SmallInt;
    case pgoid::kOidInt4: return FieldType::Integer;
    case pgoid::kOidText: return FieldType::Memo;
    case pgoid::kOidFloat4: case pgoid::kOidFloat8: return FieldType::Float;
    case pgoid::kOidBpchar: return FieldType::FixedChar;
    case pgoid::kOidVarchar: return FieldType::String;
    case pgoid::kOidDate: return FieldType::Date;
    case pgoid::kOidTime: return FieldType::Time;
    case pgoid::kOidTimestamp: case pgoid::kOidTimestamptz: return FieldType::DateTime;
    case pgoid::kOidNumeric: return FieldType::BCD;
    case pgoid::kOidBool: return FieldType::Boolean;
    default: break;
    }
    switch (metaType.id()) {
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::Int: return FieldType::Integer;
    case QMetaType::LongLong: case QMetaType::ULongLong: return FieldType::LargeInt;
    case QMetaType::Double: return FieldType::Float;
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::String;
    }
}

// Gives a cell one form for NULL, the invalid QVariant, and one for 64-bit integers, the signed
// one. loadRows applies the same two rules inline, so read and edited cells compare alike.
QVariant normalize(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (v.typeId() == QMetaType::ULongLong)
        return QVariant(qlonglong(v.toULongLong()));
    return v;
}

// A parameter's value as the text the server reads for it (nullopt: NULL). Dates and times go
// without a time zone, floating-point numbers as the shortest text that reads back as the same
// value; the server converts the text to the parameter's type. A text holding a NUL character
// is refused.
std::optional<QByteArray> bindText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        // In Qt 6 a variant that holds a null QString is not null itself, so the text is asked
        // too. An empty text that is not null goes to the server as an empty text, not as NULL.
        if (s.isNull())
            return std::nullopt;
        Connection::CheckText(s);
        return s.toUtf8();
    }
    case QMetaType::QDateTime:
        if (!v.toDateTime().isValid())
            return std::nullopt;
        // The wall-clock time is sent as it stands, with no offset: 14:30 in the value is 14:30 in
        // the text, whatever zone the QDateTime carries.
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case QMetaType::QDate:
        if (!v.toDate().isValid())
            return std::nullopt;
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    case QMetaType::QTime:
        if (!v.toTime().isValid())
            return std::nullopt;
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
    // 19.9 goes as "19.9", not "19.899999999999999", so it equals a numeric 19.90.
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Float: {
        char text[32];
        // The float is written by its own precision: 0.1f gives "0.1", where widening it to double
        // first would give "0.10000000149011612". to_chars adds no closing NUL, so the length
        // comes from the end pointer.
        const auto end = std::to_chars(text, text + sizeof text, v.toFloat()).ptr;
        return QByteArray(text, end - text);
    }
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "TRUE" : "FALSE");
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        if (bytes.isNull())
            return std::nullopt;
        // PostgreSQL's hex form of bytea: the two bytes 01 and FF become the text \x01ff. It holds
        // no NUL character, so it can travel as a text parameter like the others.
        return "\\x" + bytes.toHex();
    }
    default: {
        const QString s = v.toString();
        Connection::CheckText(s);
        return s.toUtf8();
    }
    }
}

bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

// The types compareValues and Locate compare as numbers rather than as text, so that 9 comes
// before 10.
bool numericType(FieldType t)
{
    switch (t) {
    case FieldType::SmallInt: case FieldType::Integer: case FieldType::LargeInt:
    case FieldType::Float: case FieldType::BCD:
        return true;
    default:
        return false;
    }
}

// Three-way comparison for sorting and Locate: negative, zero or positive. NULL equals NULL and
// comes before any value. Numbers are compared as doubles, booleans false before true, and the
// rest as text; caseInsensitive matters just for that text comparison.
int compareValues(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive = false)
{
    const bool na = isNullValue(a), nb = isNullValue(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (numericType(type)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    switch (type) {
    case FieldType::Date: case FieldType::DateTime: case FieldType::Time: {
        // A plain date converts to midnight of its day, so a Date and a DateTime can be compared.
        // When a side does not convert to a valid date-time, the comparison falls to the text of
        // both values.
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        if (x.isValid() && y.isValid())
            return x < y ? -1 : (x > y ? 1 : 0);
        break;
    }
    case FieldType::Boolean:
        return int(a.toBool()) - int(b.toBool());
    default:
        break;
    }
    return QString::compare(a.toString(), b.toString(),
                            caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

const QString kNotEditing = QStringLiteral("Conjunto de dados não está em modo de edição ou inclusão");

} // namespace

// ---------------------------------------------------------------- SqlText

void SqlText::Add(const QString &line)
{
    lines_.append(line);
    changed();
}

void SqlText::Clear()
{
    lines_.clear();
    changed();
}

void SqlText::Assign(const QStringList &lines)
{
    lines_ = lines;
    changed();
}

void SqlText::SetText(const QString &text)
{
    // An empty text gives no lines rather than one empty line. The carriage return of a Windows
    // line end is cut, so "a\r\nb" is held as "a" and "b" and Text() gives "a\nb".
    lines_ = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    for (QString &l : lines_)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    changed();
}

QString SqlText::Text() const { return lines_.join(QLatin1Char('\n')); }

// The four ways of changing the text end here, and the query reacts at once by closing and parsing
// its parameters again. Building a text by ten calls of Add therefore does this ten times, Assign
// or SetText once.
void SqlText::changed() { owner_->sqlChanged(); }

// ---------------------------------------------------------------- Query: set-up

Query::Query(Connection *connection, QObject *parent, AccessLayer layer)
    : QObject(parent), layer_(layer), sql_(this)
{
    SetConnection(connection);
}

Query::~Query()
{
    // The prepared statement is given back while the connection is still known. Close is not
    // called, so a query being destroyed runs no BeforeClose or AfterClose and emits no closed().
    dropStatement(true);
}

// Forgets the prepared statement this query holds, so that takeStatement acquires one at the next
// run. With onServer it is also released at the connection, but just when it was taken in the
// session still open: one from an earlier session does not exist there. A null statementText_
// means that none is held.
void Query::dropStatement(bool onServer)
{
    if (onServer && connection_ && !statementText_.isNull() && statementSession_ == connection_->sessionId())
        connection_->releaseStatement(statementText_);
    statementText_ = QString();
    statementSession_ = 0;
}

void Query::SetConnection(Connection *connection)
{
    if (connection_ == connection)
        return;
    // The rows and the statement belong to the old connection, so both are let go before
    // connection_ changes; dropStatement would otherwise release the statement at the wrong
    // connection.
    Close();
    dropStatement(true);
    if (connection_)
        disconnect(connection_, nullptr, this, nullptr);
    connection_ = connection;
    if (connection_) {
        connect(connection_, &Connection::aboutToClose, this, [this] {
            Close();
            dropStatement(false);   // goes with the session
        });
        // By the time QObject emits destroyed(), the Connection part of the object is gone, so
        // nothing may be released through it: the statement is just forgotten. The query is not
        // closed here and its rows stay in memory.
        connect(connection_, &QObject::destroyed, this, [this] {
            dropStatement(false);
            connection_ = nullptr;
        });
    }
}

void Query::sqlChanged()
{
    // Rows of the earlier text must not stay shown under the new one. The statement is released
    // under statementText_, the text it was taken with, so the new text does not disturb that.
    Close();
    dropStatement(true);
    parseParams();
}

void Query::parseParams()
{
    // Rebuilds the parameters in the order ParseSqlParams gives the names, which is the order
    // takeStatement sends the values for "$1", "$2" and so on. The Param objects are new ones, so
    // a pointer or reference got from Params, FindParam or ParamByName does not outlive a change
    // of the text.
    const ParsedSql parsed = ParseSqlParams(sql_.Text());
    positionalSql_ = parsed.positionalSql;
    paramOrder_ = parsed.names;
    std::vector<std::unique_ptr<Param>> fresh;
    for (const QString &name : parsed.names) {
        auto p = std::make_unique<Param>(name);
        // params_ still holds the old list here, as it is replaced after the loop. A parameter
        // whose name stays, in whatever case, keeps its value; one that was not bound stays
        // unbound.
        if (Param *old = FindParam(name); old && old->Bound())
            p->SetValue(old->Value());
        fresh.push_back(std::move(p));
    }
    params_ = std::move(fresh);
}

QList<Param *> Query::Params() const
{
    QList<Param *> out;
    for (const auto &p : params_)
        out.append(p.get());
    return out;
}

// Names match without regard to case, and the first match wins. The result belongs to the query
// and is nullptr for an unknown name, where ParamByName raises.
Param *Query::FindParam(const QString &name) const
{
    for (const auto &p : params_)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

Param &Query::ParamByName(const QString &name)
{
    if (Param *p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

// ---------------------------------------------------------------- running

StatementResult Query::runStatement(bool wantRows)
{
    // Takes one of three ways: exec for a text without parameters, execStatement for a prepared
    // one, or the stoppable way that sends the same prepared statement while the window goes on.
    // All end in checkResult, which notes the affected rows and refuses a missing result set when
    // wantRows is true.
    if (!connection_)
        throw EDatabaseError(QStringLiteral("Consulta sem conexão com o banco de dados"));
    const QString text = sql_.Text();
    if (text.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Consulta sem texto SQL"));
    // The text reaches the server as written: without parameters as it is, with parameters
    // prepared once per session with "$n" in place of each ":NAME" and the values bound apart
    // (datasets with the same text share the statement).
    StatementResult result;
    if (params_.empty()) {
        result = connection_->exec(text);
    } else {
        Connection &c = *connection_;
        // The blocking way is kept inside a transaction, because PostgreSQL fails the whole
        // transaction when one of its statements is cancelled. It is also kept while a batch sent
        // earlier is still out on the connection, and off the window thread, where there is no
        // window to keep going.
        if (!stoppable::Enabled(this) || c.inTransaction_ || c.sentBatch_ || !stoppable::OnWindowThread()) {
            auto [sql, values] = takeStatement();
            result = c.execStatement(sql, values);
        } else {
            // the user may stop it (StoppableRuns): the window goes on while the server prepares
            // and runs it; the result is returned unchecked, with its SQLSTATE when it failed.
            // A statement stopped is told as stopped, never as the time limit; a stop that came
            // as a sound answer came leaves the answer standing. When a cancel sent may still
            // reach the session, the session is given up once this statement is done, so that
            // no later statement meets it.
            QLatin1StringView state;
            bool stopped = false, cancelPending = false;
            // Declared before the first statement is sent, so it runs however this block is left,
            // by a result or by an exception. cancelPending is read at that moment, after the last
            // await set it.
            const auto giveUpAfterCancel = qScopeGuard([&] {
                if (cancelPending)
                    c.dropSession();
            });
            // Sends one command, waits for its answer and leaves in state, stopped and
            // cancelPending what the code below decides by. The PGresult returned belongs to the
            // caller, which either hands it to check or clears it.
            const auto await = [&](const std::function<int(PGconn *)> &send) {
                ++c.roundTrips_;
                const stoppable::Answer a = stoppable::Await(&c, c.handle(), c.statementLimitMs_, send);
                // state points into the memory of the PGresult, so it has to be compared before
                // PQclear frees that result.
                state = a.result && PQresultStatus(a.result) == PGRES_FATAL_ERROR
                            ? QLatin1StringView(PQresultErrorField(a.result, PG_DIAG_SQLSTATE))
                            : QLatin1StringView();
                stopped = a.stopped;
                // Kept once set: a cancel left over from the preparing still counts after the run
                // itself ended without one.
                cancelPending = cancelPending || a.cancelPending;
                if (a.unanswered) {
                    PQclear(a.result);
                    c.sessionLost(QStringLiteral("O servidor não respondeu dentro do tempo limite de %1 ms.").arg(c.statementLimitMs_));
                }
                // Both are asked for. With a stop but another state the statement ended in its own
                // way before the cancel took hold, and that answer goes on to the caller.
                if (a.stopped && state == QLatin1StringView("57014")) {
                    PQclear(a.result);
                    throw EStatementStopped();
                }
                return a.result;
            };
            if (const StoppableWork *work = StoppableWork::Current(); work && work->Stopped())
                throw EStatementStopped();   // the user stopped its work as a statement before it ended
            // The session is ensured before the ids are compared. The names in statements_ are
            // known to the session that prepared them, so an entry of an earlier session would
            // name a statement the server does not have.
            c.ensureSession();
            if (c.statementsSession_ != c.sessionId_) {
                c.statements_.clear();   // they went with the earlier session
                c.statementsSession_ = c.sessionId_;
            }
            if (!c.statements_.contains(positionalSql_)) {
                // prepared here (preparing waits for the locks of its tables), then taken as usual
                Connection::CheckText(positionalSql_);
                const QString name = c.newStatementName();
                const QByteArray statementName = name.toUtf8(), text = positionalSql_.toUtf8();
                c.check(await([&](PGconn *conn) { return PQsendPrepare(conn, statementName.constData(), text.constData(), 0, nullptr); }));
                // Recorded before the stop is looked at: the statement now exists on the server,
                // and the next run of this text must find it rather than prepare it again.
                // takeStatement then acquires it for this query.
                c.statements_.insert(positionalSql_, Connection::SharedStatement{name, 0, 0});
                if (stopped)
                    throw EStatementStopped();   // Esc came as it was prepared: it is not run
            }
            auto [sql, values] = takeStatement();
            const QByteArray name = c.statements_.value(sql).name.toUtf8();
            std::vector<const char *> pointers;
            pointers.reserve(values.size());
            // The pointers lead into the byte arrays of values, which therefore must stay
            // unchanged until the statement is sent. A null pointer is libpq's NULL; with no
            // lengths or formats given, libpq reads the others as texts ended by a NUL.
            for (const std::optional<QByteArray> &v : values)
                pointers.push_back(v ? v->constData() : nullptr);
            PGresult *answer = await([&](PGconn *conn) {
                return PQsendQueryPrepared(conn, name.constData(), int(pointers.size()), pointers.data(), nullptr, nullptr, 0);
            });
            // Compared before PQclear, as state lies in the answer. The values are still at hand,
            // so the statement can simply be run again through execStatement.
            if (state == QLatin1StringView("0A000") && !c.inTransaction_) {
                // a table it reads changed its columns since it was prepared: prepared again
                PQclear(answer);
                result = c.execStatement(sql, values);
            } else {
                result = c.check(answer);   // a broken session is told as lost
            }
        }
    }
    checkResult(result, wantRows);
    return result;
}

// Converts the parameters to texts and makes sure this query holds the shared prepared statement
// of the current session. The values come first, so one that bindText refuses raises before the
// session is touched. A second run in the same session finds the statement held and does not
// acquire it again; after a reconnect the session id differs and it does.
BoundStatement Query::takeStatement()
{
    std::vector<std::optional<QByteArray>> values;
    values.reserve(params_.size());
    for (const auto &p : params_)
        values.push_back(bindText(p->Value()));
    connection_->ensureSession();
    if (statementText_.isNull() || statementSession_ != connection_->sessionId()) {
        connection_->acquireStatement(positionalSql_);
        statementText_ = positionalSql_;
        statementSession_ = connection_->sessionId();
    }
    return {statementText_, std::move(values)};
}

void Query::checkResult(const StatementResult &result, bool wantRows)
{
    // Stored before the check, so RowsAffected is that of the statement just run even when the
    // missing rows raise.
    rowsAffected_ = result.RowsAffected();
    if (wantRows && !result.ReturnsRows())
        throw EDatabaseError(QStringLiteral("A instrução não devolveu linhas"));
}

// Turns a result into fields and rows; it does not touch state, view or cursor, which showRows or
// Refresh put right afterwards. The result's columns come first in fields_ and the calculated
// fields after them, so column i of the result is field i and cell i of a row.
void Query::loadRows(const StatementResult &result)
{
    // A run that extends the open query (OpenMore) keeps its fields and rows: its rows are added
    // after those held.
    const bool adding = extendedQueries().contains(this);
    if (adding) {
        int dataFields = 0;
        for (const auto &f : fields_)
            dataFields += f->Calculated() ? 0 : 1;
        // Just the number of columns is compared; the added rows are then stored under the open
        // fields by position.
        if (result.ColumnCount() != dataFields)
            throw EDatabaseError(QStringLiteral("As linhas lidas não têm as colunas da consulta aberta"));
    } else {
        QHash<QString, Field *> previous;
        // The old Field objects live until the end of this block, so the pointers in previous stay
        // valid while their settings are copied. After that they are gone: a Field pointer kept
        // from before a reopen must be looked up again.
        std::vector<std::unique_ptr<Field>> oldFields = std::move(fields_);
        for (auto &f : oldFields)
            previous.insert(f->FieldName().toLower(), f.get());
        fields_.clear();
        fieldIndex_.clear();
        fieldAsWritten_.clear();
        // The filter was bound to positions in the old field list; the next visibility check binds
        // it anew.
        filterBound_ = false;
        // A name the result already used (two tables' "*" both bringing FILCLI) gets the first free
        // suffix "_1", "_2", ... so every column stays reachable: FILCLI, then FILCLI_1.
        auto uniqueName = [&](const QString &name) {
            QString unique = name;
            for (int n = 1; fieldIndex_.contains(unique.toLower()); ++n)
                unique = name + QLatin1Char('_') + QString::number(n);
            return unique;
        };
        auto addField = [&](const QString &serverName, FieldType type, int size, bool calculated, int scale) {
            const QString name = uniqueName(serverName);
            auto f = std::make_unique<Field>(this, int(fields_.size()), name, type, size, calculated);
            f->SetDecimals(scale);
            if (Field *old = previous.value(name.toLower())) {
                // A label equal to the field's name counts as not set and goes over as a null
                // text. Otherwise a label someone chose would be kept and a mere name frozen as if
                // chosen.
                f->SetDisplayLabel(old->DisplayLabel() == old->FieldName() ? QString() : old->DisplayLabel());
                f->SetDisplayWidth(old->DisplayWidth());
                f->SetVisible(old->Visible());
                f->SetReadOnly(old->ReadOnly());
                f->SetRequired(old->Required());
                f->SetDisplayFormat(old->DisplayFormat());
                f->SetEditMask(old->EditMask());
                f->SetMinValue(old->MinValue());
                f->SetMaxValue(old->MaxValue());
            }
            fieldIndex_.insert(name.toLower(), int(fields_.size()));
            fields_.push_back(std::move(f));
        };
        for (int i = 0; i < result.ColumnCount(); ++i) {
            const int length = result.ColumnLength(i);
            addField(result.ColumnName(i), typeOf(result.ColumnTypeOid(i), result.ColumnMetaType(i)),
                     length > 0 ? length : 0, false, result.ColumnScale(i));
        }
        for (const auto &c : calcDefs_)
            addField(c->FieldName(), c->DataType(), c->Size(), true, c->Decimals());
    }

    const int dataCount = result.ColumnCount();
    const int total = int(fields_.size());
    if (!adding)
        rows_.clear();
    // Calculated fields are filled from here on, so rows added by OpenMore do not make the handler
    // run again over those held before.
    const size_t first = rows_.size();
    const int rowCount = result.RowCount();
    rows_.reserve(first + size_t(rowCount));
    // A column's value read last: a row with the same text shares it (many rows repeat their
    // sale's or customer's columns), so the text is read once. Each column's type is looked up
    // once, and a value's text is converted as it was found.
    struct Read {
        const char *text = nullptr;
        int length = -1;
        QVariant value;
    };
    std::vector<Read> lastRead(static_cast<size_t>(dataCount));
    std::vector<int> typeOids(static_cast<size_t>(dataCount));
    for (int i = 0; i < dataCount; ++i)
        typeOids[size_t(i)] = result.ColumnTypeOid(i);
    for (int row = 0; row < rowCount; ++row) {
        Row r;
        r.cur.resize(total);
        QVariant *values = r.cur.data();
        for (int i = 0; i < dataCount; ++i) {
            const char *text = result.Text(row, i);
            const int length = result.TextLength(row, i);
            if (length == 0 && result.IsNull(row, i))
                continue;   // stays an empty QVariant, the dataset's NULL (sent as an empty text)
            Read &last = lastRead[size_t(i)];
            // The length is compared before the bytes, and text points into result, which outlives
            // this loop. A NULL cell leaves the entry as it was: for "12", NULL, "12" the third
            // cell still shares the value of the first.
            if (last.text && last.length == length && std::memcmp(last.text, text, size_t(length)) == 0) {
                values[i] = last.value;
                continue;
            }
            QVariant v = StatementResult::FromText(typeOids[size_t(i)], text, length);
            if (v.isNull())
                v = QVariant();
            else if (v.typeId() == QMetaType::ULongLong)
                v = QVariant(qlonglong(v.toULongLong()));
            last = Read{text, length, v};
            values[i] = std::move(v);
        }
        r.touched.resize(total);
        // The id stays with the row while its position in rows_ changes through inserts and
        // deletes. undoWrites finds a row by it, and the counter is not set back on Close.
        r.id = nextRowId_++;
        rows_.push_back(std::move(r));
    }
    if (!calcDefs_.empty() && OnCalcFields)
        for (size_t i = first; i < rows_.size(); ++i)
            calculate(rows_[i]);
}

void Query::Open()
{
    if (Active())
        return;
    // Runs before the statement, so the handler can still set parameters. On a query already open
    // nothing happens, not even the event.
    if (BeforeOpen)
        BeforeOpen(*this);
    finishOpen(runStatement(true));
}

// Opens several queries, with one batch when they can share it. Nulls, repeated and already open
// queries are left out, and BeforeOpen runs for the rest before the first statement is prepared,
// as a handler may set the parameters that decide how they run.
void Query::OpenTogether(const QList<Query *> &queries)
{
    QList<Query *> closed;
    for (Query *q : queries)
        if (q && !q->Active() && !closed.contains(q))
            closed << q;
    for (Query *q : closed)
        if (q->BeforeOpen)
            q->BeforeOpen(*q);
    // Only prepared statements of one session go together; any other query opens alone.
    Connection *connection = closed.isEmpty() ? nullptr : closed.first()->connection_;
    // One query gains nothing from a batch. A query on another connection, without parameters or
    // with an empty text makes the whole list open one by one, which also lets runStatement raise
    // its own message for the empty text.
    const bool together = closed.size() > 1 && std::all_of(closed.begin(), closed.end(), [&](const Query *q) {
        return connection && q->connection_ == connection && !q->params_.empty() &&
               !q->sql_.Text().trimmed().isEmpty();
    });
    if (!together) {
        for (Query *q : closed)
            if (!q->Active())
                q->finishOpen(q->runStatement(true));
        return;
    }
    std::vector<BoundStatement> batch;
    for (Query *q : closed)
        batch.push_back(q->takeStatement());
    std::vector<StatementResult> results = connection->execStatements(batch);
    // The results are checked in full before the first query opens: one statement that returned no
    // rows leaves the whole list closed, not half of it open.
    for (qsizetype i = 0; i < closed.size(); ++i)
        closed[i]->checkResult(results[size_t(i)], true);
    for (qsizetype i = 0; i < closed.size(); ++i)
        closed[i]->finishOpen(results[size_t(i)]);
}

// Runs this query and hands its raw result to following before the rows are loaded, so the next
// queries can take their parameters from it. Their batch is then sent at once and the server works
// on it while this query's rows are read. If choosing or sending the next queries fails, this
// query still opens and the exception goes on.
void Query::OpenThen(const std::function<QList<Query *>(const StatementResult &)> &following)
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    const StatementResult result = runStatement(true);
    QList<Query *> next;
    try {
        for (Query *q : following(result))
            if (q && q != this && !q->Active() && !next.contains(q))
                next << q;
    } catch (...) {
        finishOpen(result);
        throw;
    }
    const bool together = !next.isEmpty() && std::all_of(next.begin(), next.end(), [&](const Query *q) {
        return q->connection_ == connection_ && !q->params_.empty() && !q->sql_.Text().trimmed().isEmpty();
    });
    // What cannot go as one batch opens after this query in the usual way; BeforeOpen of the next
    // queries is left to OpenTogether, so it runs once.
    if (!together) {
        finishOpen(result);
        OpenTogether(next);
        return;
    }
    std::vector<BoundStatement> batch;
    try {
        // The handlers run before the first takeStatement, which already converts the parameter
        // values to their texts.
        for (Query *q : next)
            if (q->BeforeOpen)
                q->BeforeOpen(*q);
        for (Query *q : next)
            batch.push_back(q->takeStatement());
        connection_->sendStatements(batch);
    } catch (...) {
        finishOpen(result);
        throw;
    }
    // The server runs the batch while this query's rows are read.
    try {
        loadRows(result);
    } catch (...) {
        try {
            // The batch is out, and its answers must be taken off the connection before another
            // statement can use it, even though nobody needs them now.
            connection_->receiveStatements();
        } catch (...) {
            // the failure that matters is the one being raised
        }
        throw;
    }
    std::vector<StatementResult> results;
    try {
        // Received before showRows, whose signals and AfterOpen handler may run statements on this
        // same connection. The following queries are checked together first, so they open all or
        // not at all.
        results = connection_->receiveStatements();
        for (qsizetype i = 0; i < next.size(); ++i)
            next[i]->checkResult(results[size_t(i)], true);
    } catch (...) {
        showRows();   // this query's rows are in; the following queries stay closed
        throw;
    }
    showRows();
    for (qsizetype i = 0; i < next.size(); ++i)
        next[i]->finishOpen(results[size_t(i)]);
}

void Query::finishOpen(const StatementResult &result)
{
    loadRows(result);
    showRows();
}

// The state is set first, as the listeners told below ask for it. rebuildView clears bof_ when
// there are rows, so the start position is set after it: a fresh query stands on its first row
// with bof_ true, and with eof_ true just when it is empty. AfterOpen comes last, when the signals
// have been sent.
void Query::showRows()
{
    state_ = DataSetState::Browse;
    rebuildView(-1);
    cursor_ = 0;
    bof_ = true;
    eof_ = view_.empty();
    Q_EMIT opened();
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
    if (AfterOpen)
        AfterOpen(*this);
}

void Query::ExecSQL()
{
    // The query ends closed, as no rows are loaded; the count of affected rows is kept by
    // checkResult.
    Close();
    runStatement(false);
}

// An edit in progress is dropped without Post or Cancel and their events, and cached changes go
// with the rows. BeforeClose still sees the rows; AfterClose sees an inactive query. The fields
// stay, so they can be looked up while closed and loadRows can carry their settings to the next
// open.
void Query::Close()
{
    if (!Active())
        return;
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        state_ = DataSetState::Browse;
        editRow_ = Row();
    }
    if (BeforeClose)
        BeforeClose(*this);
    rows_.clear();
    writeLog_.clear();
    view_.clear();
    cursor_ = 0;
    eof_ = bof_ = true;
    state_ = DataSetState::Inactive;
    Q_EMIT closed();
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
    if (AfterClose)
        AfterClose(*this);
}

void Query::Refresh()
{
    if (auto it = extendedQueries().find(this); it != extendedQueries().end()) {
        // inside OpenMore: the rows of this run after those held, the cursor on its row
        checkBrowse();
        // This is a position in rows_, not in the view. It stays right because the new rows are
        // added behind those held, and rebuildView finds the row again even if sorting moved it.
        const int keep = currentRowIndex();
        const size_t before = rows_.size();
        loadRows(runStatement(true));
        extendedQueries()[this] = int(rows_.size() - before);
        rebuildView(keep);
        return;
    }
    const int recNo = RecNo();
    Close();
    Open();
    // The place is kept by record number, not by key: from record 5 the cursor goes to record 3 if
    // just three rows come back, and another row may stand there. An empty result leaves the
    // cursor alone.
    if (recNo > 0)
        SetRecNo(std::min(recNo, RecordCount()));
}

// ---------------------------------------------------------------- master-detail

void Query::SetMasterSource(Query *master)
{
    // Cuts the signal links to the old master, so a query follows one master at a time.
    if (master_)
        disconnect(master_, nullptr, this, nullptr);
    master_ = master;
    if (!master_)
        return;
    connect(master_, &Query::scrolled, this, &Query::refreshFromMaster);
    connect(master_, &Query::opened, this, &Query::refreshFromMaster);
    // One move or reopening of the master can send several of these signals. refreshFromMaster
    // compares the parameter values, so a repeat with the same values does not run the statement
    // again.
    connect(master_, &Query::rowsChanged, this, &Query::refreshFromMaster);
    connect(master_, &Query::closed, this, [this] { Close(); });
    connect(master_, &QObject::destroyed, this, [this] { master_ = nullptr; });
    if (master_->Active())
        refreshFromMaster();
}

// Copies the master's fields into the parameters of the same name and reopens when a value changed
// or the query was closed. Parameters without such a field keep their values. While the master is
// inserting, the detail is left as it is; an empty master closes it.
void Query::refreshFromMaster()
{
    if (!master_ || !master_->Active() || master_->State() == DataSetState::Insert)
        return;
    if (master_->IsEmpty()) {
        Close();
        return;
    }
    bool changed = !Active();
    for (const auto &p : params_) {
        if (Field *f = master_->FindField(p->Name())) {
            const QVariant v = f->Value();
            // A parameter not yet bound counts as changed even if the master's value is NULL, so
            // it is bound before the statement runs.
            if (!p->Bound() || p->Value() != v) {
                p->SetValue(v);
                changed = true;
            }
        }
    }
    if (!changed)
        return;
    Close();
    Open();
}

// ---------------------------------------------------------------- in-memory tables and fields

void Query::AddCalculatedField(const QString &name, FieldType type)
{
    // Just a definition, hence the position -1: loadRows and CreateDataSet make the real field
    // from it. Added to an open query, it appears at the next open.
    calcDefs_.push_back(std::make_unique<Field>(this, -1, name, type, 0, true));
}

void Query::AddFieldDef(const QString &name, FieldType type, int size)
{
    memoryDefs_.push_back(std::make_unique<Field>(this, -1, name, type, size, false));
}

void Query::CreateDataSet()
{
    // Builds an open, empty table from the definitions without running a statement, first the
    // plain fields and then the calculated ones, as loadRows orders them. opened() is emitted but
    // BeforeOpen and AfterOpen are not called.
    Close();
    fields_.clear();
    fieldIndex_.clear();
    fieldAsWritten_.clear();
    filterBound_ = false;
    for (const auto *defs : {&memoryDefs_, &calcDefs_}) {
        for (const auto &d : *defs) {
            fieldIndex_.insert(d->FieldName().toLower(), int(fields_.size()));
            fields_.push_back(std::make_unique<Field>(this, int(fields_.size()), d->FieldName(),
                                                      d->DataType(), d->Size(), d->Calculated()));
        }
    }
    rows_.clear();
    state_ = DataSetState::Browse;
    rebuildView(-1);
    Q_EMIT opened();
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
}

// Looks in fieldAsWritten_ first and, on a miss, by lower-case name, keeping the spelling for the
// next time: "FILCLI" and "FilCli" become two entries with one position. Unknown names are not
// kept. Code that rebuilds fields_ must clear this cache as well as fieldIndex_, or it gives stale
// positions.
Field *Query::FindField(const QString &name) const
{
    // a name as callers write it, found before without changing its case (the fields are
    // looked up by name at every row of a walk)
    if (const auto known = fieldAsWritten_.constFind(name); known != fieldAsWritten_.cend())
        return fields_.at(*known).get();
    const auto it = fieldIndex_.constFind(name.toLower());
    if (it == fieldIndex_.cend())
        return nullptr;
    fieldAsWritten_.insert(name, *it);
    return fields_.at(*it).get();
}

Field &Query::FieldByName(const QString &name) const
{
    if (Field *f = FindField(name))
        return *f;
    throw EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(name));
}

QStringList Query::FieldNames() const
{
    QStringList out;
    for (const auto &f : fields_)
        out.append(f->FieldName());
    return out;
}

// ---------------------------------------------------------------- rows seen by the fields

Query::Row *Query::activeRow()
{
    // Decides which row a Field reads: the row being calculated, else the row being filtered or
    // written, else the edit copy, else the row under the cursor. Handlers can thus use the same
    // fields for whatever row is at work. nullptr means that the view is empty and no such row is
    // set.
    if (calcRow_)
        return calcRow_;
    if (applyRow_)
        return applyRow_;
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return &editRow_;
    if (view_.empty())
        return nullptr;
    return &rows_[view_[cursor_]];
}

const Query::Row *Query::activeRow() const { return const_cast<Query *>(this)->activeRow(); }

int Query::currentRowIndex() const { return view_.empty() ? -1 : view_[cursor_]; }

QVariant Query::fieldValue(int index) const
{
    const Row *r = activeRow();
    return r ? r->cur.value(index) : QVariant();
}

// Inside OnCalcFields the value goes straight into the row being calculated, with no touched mark
// and no signal. Otherwise it goes into the edit copy, so the query must be in Edit or Insert;
// while a row is being filtered or written, setting a field is refused even then.
void Query::setFieldValue(int index, const QVariant &value)
{
    if (calcRow_) {
        calcRow_->cur[index] = normalize(value);
        return;
    }
    if (applyRow_ || (state_ != DataSetState::Edit && state_ != DataSetState::Insert))
        throw EDatabaseError(kNotEditing);
    if (fields_.at(index)->ReadOnly())
        throw EDatabaseError(QStringLiteral("O campo '%1' não pode ser alterado").arg(fields_.at(index)->FieldName()));
    editRow_.cur[index] = normalize(value);
    editRow_.touched.setBit(index);
    editModified_ = true;
    // A change of a plain field fills the calculated fields again. Setting a calculated field by
    // hand does not, as the handler would overwrite the value at once.
    if (!fields_.at(index)->Calculated())
        calculate(editRow_);
    // -1 tells that no line of the view holds the changed row, as when the first row of an empty
    // query is being inserted.
    Q_EMIT recordChanged(view_.empty() ? -1 : cursor_);
}

QVariant Query::fieldOldValue(int index) const
{
    const Row *r = activeRow();
    if (!r)
        return QVariant();
    // The old value is what the server holds as seen from the open transaction. For a value read
    // as 10, applied as 20 and then edited to 30 it is 20: an update that looks for 10 would no
    // longer find the row. Without a written change orig answers, then NULL for a new row, then
    // the current value.
    if (r->written == UpdateStatus::Modified || r->written == UpdateStatus::Inserted)
        return r->writtenValues.value(index);
    if (!r->orig.isEmpty())
        return r->orig.value(index);
    if (r->status == UpdateStatus::Inserted || (r == &editRow_ && state_ == DataSetState::Insert))
        return QVariant();
    return r->cur.value(index);
}

// Gives a value just for a field set in this row, going by its touched bit. An untouched field and
// one set to NULL both come back empty.
QVariant Query::fieldNewValue(int index) const
{
    const Row *r = activeRow();
    if (!r || index >= r->touched.size() || !r->touched.testBit(index))
        return QVariant();
    return r->cur.value(index);
}

// recIndex is a position in the view. The current line shows the edit copy, also during an insert,
// when that copy stands in the place of the row under the cursor.
QVariant Query::ValueAt(int recIndex, int fieldIndex) const
{
    if (recIndex < 0 || recIndex >= int(view_.size()))
        return QVariant();
    if ((state_ == DataSetState::Edit || state_ == DataSetState::Insert) && recIndex == cursor_)
        return editRow_.cur.value(fieldIndex);
    return rows_[view_[recIndex]].cur.value(fieldIndex);
}

QVariant Query::StoredValueAt(int recIndex, int fieldIndex) const
{
    if (recIndex < 0 || recIndex >= int(view_.size()))
        return QVariant();
    // Unlike ValueAt, an insert does not cover the line under the cursor: the row stored there is
    // given. An edit is still read from its copy.
    if (state_ == DataSetState::Edit && recIndex == cursor_)
        return editRow_.cur.value(fieldIndex);
    return rows_[view_[recIndex]].cur.value(fieldIndex);
}

// Goes over rows_, not the view, so rows hidden by the filter are included; rows marked deleted
// are left out. The row being edited gives its values from the edit copy and its stored ones from
// rows_, and a row being inserted comes last with nothing stored. A closed query gives an empty
// list; an unknown field name raises.
QList<Query::HeldRow> Query::HeldRows(const QStringList &fieldNames) const
{
    QList<HeldRow> held;
    if (!Active())
        return held;
    QList<int> indexes;
    for (const QString &name : fieldNames)
        indexes << FieldByName(name).Index();
    // the row's values and its values as stored, as fieldOldValue reads them
    const auto take = [&](const Row &r, const Row *stored, bool current) {
        HeldRow h;
        h.current = current;
        for (const int i : indexes) {
            h.values << r.cur.value(i);
            if (!stored)
                h.stored << QVariant();
            else if (stored->written == UpdateStatus::Modified || stored->written == UpdateStatus::Inserted)
                h.stored << stored->writtenValues.value(i);
            else if (!stored->orig.isEmpty())
                h.stored << stored->orig.value(i);
            else
                h.stored << (stored->status == UpdateStatus::Inserted ? QVariant() : stored->cur.value(i));
        }
        held << h;
    };
    const int edited = state_ == DataSetState::Edit ? currentRowIndex() : -1;
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (rows_[i].status == UpdateStatus::Deleted)
            continue;
        const bool current = i == currentRowIndex() && state_ != DataSetState::Insert;
        take(i == edited ? editRow_ : rows_[i], &rows_[i], current);
    }
    if (state_ == DataSetState::Insert)
        take(editRow_, nullptr, true);
    return held;
}

int Query::InsertingAt() const
{
    if (state_ != DataSetState::Insert)
        return -1;
    // The view position at which the new row is to be shown: after the last line for Append or an
    // empty view, else the current line, which moves down.
    return editRowIndex_ < 0 || view_.empty() ? int(view_.size()) : cursor_;
}

// Runs OnCalcFields with calcRow_ and the state pointing at this row, so the fields read and write
// it. Both are put back afterwards, also when the handler raises, since the call may come in the
// middle of an edit or of another calculation.
void Query::calculate(Row &row)
{
    if (calcDefs_.empty() || !OnCalcFields)
        return;
    Row *saved = calcRow_;
    const DataSetState savedState = state_;
    calcRow_ = &row;
    state_ = DataSetState::CalcFields;
    try {
        OnCalcFields(*this);
    } catch (...) {
        calcRow_ = saved;
        state_ = savedState;
        throw;
    }
    calcRow_ = saved;
    state_ = savedState;
}

// ---------------------------------------------------------------- cursor

void Query::checkActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Operação não permitida em um conjunto de dados fechado"));
}

// Posts a pending edit before the query moves or changes. When that Post raises, the caller's move
// does not happen and the edit stays open.
void Query::checkBrowse()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        Post();
}

// Callers set bof_ and eof_ beforehand, as the signal and AfterScroll read them along with the new
// position.
void Query::scrolledTo(int newCursor)
{
    cursor_ = newCursor;
    Q_EMIT scrolled();
    if (AfterScroll)
        AfterScroll(*this);
}

void Query::First()
{
    checkBrowse();
    if (BeforeScroll)
        BeforeScroll(*this);
    bof_ = true;
    eof_ = view_.empty();
    scrolledTo(0);
}

void Query::Last()
{
    checkBrowse();
    if (BeforeScroll)
        BeforeScroll(*this);
    eof_ = true;
    bof_ = view_.empty();
    scrolledTo(view_.empty() ? 0 : int(view_.size()) - 1);
}

void Query::Next()
{
    checkBrowse();
    // eof_ comes from a step beyond the last row, not from reaching it. With three rows, First and
    // two calls of Next stand on the third with eof_ false; the next call sets it, leaves the
    // cursor there and sends no scroll event. A loop until eof_ so visits each row once.
    if (view_.empty() || cursor_ >= int(view_.size()) - 1) {
        eof_ = true;
        return;
    }
    if (BeforeScroll)
        BeforeScroll(*this);
    bof_ = eof_ = false;
    scrolledTo(cursor_ + 1);
}

void Query::Prior()
{
    checkBrowse();
    if (view_.empty() || cursor_ == 0) {
        bof_ = true;
        return;
    }
    if (BeforeScroll)
        BeforeScroll(*this);
    bof_ = eof_ = false;
    scrolledTo(cursor_ - 1);
}

void Query::MoveBy(int distance)
{
    // Steps one row at a time, with the scroll events of each step, and ends at the edge:
    // MoveBy(5) from the second of four rows makes two moves, and the third call of Next sets
    // eof_.
    for (; distance > 0 && !eof_; --distance)
        Next();
    for (; distance < 0 && !bof_; ++distance)
        Prior();
}

void Query::SetRecNo(int recNo)
{
    checkBrowse();
    if (view_.empty())
        return;
    if (BeforeScroll)
        BeforeScroll(*this);
    bof_ = eof_ = false;
    // Record numbers start at 1 and are clamped: with four rows, 9 goes to the last and 0 to the
    // first.
    scrolledTo(std::clamp(recNo, 1, int(view_.size())) - 1);
}

// Searches the view from its first line, so rows hidden by a filter are not found. The field names
// are separated by ';' and each needs its value. Without a match the result is false and the
// cursor stays, though a pending edit has been posted.
bool Query::Locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    checkBrowse();
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<Field *> fs;
    for (const QString &n : names)
        fs.push_back(&FieldByName(n.trimmed()));
    if (int(fs.size()) != values.size())
        throw EDatabaseError(QStringLiteral("Locate: número de campos e de valores diferentes"));
    for (int pos = 0; pos < int(view_.size()); ++pos) {
        const Row &r = rows_[view_[pos]];
        bool match = true;
        for (int k = 0; k < int(fs.size()) && match; ++k) {
            const QVariant &have = r.cur.value(fs[k]->Index());
            const QVariant &want = values.at(k);
            // Here NULL matches NULL, unlike in a filter expression: searching for a NULL value
            // finds the first row without one.
            if (isNullValue(want) || isNullValue(have)) {
                match = isNullValue(want) && isNullValue(have);
            } else if (numericType(fs[k]->DataType()) || fs[k]->DataType() == FieldType::Date
                       || fs[k]->DataType() == FieldType::DateTime || fs[k]->DataType() == FieldType::Boolean) {
                // Compared by value, so the text "5" finds the number 5. partialKey and
                // caseInsensitive have an effect just on the text comparison below.
                match = compareValues(have, want, fs[k]->DataType()) == 0;
            } else {
                const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                const QString h = have.toString(), w = want.toString();
                match = options.partialKey ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            }
        }
        if (match) {
            if (BeforeScroll)
                BeforeScroll(*this);
            bof_ = eof_ = false;
            scrolledTo(pos);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- view: visibility, filter, order

bool Query::rowVisible(int rowIndex)
{
    // A row has to pass three tests: its update status must be among those shown, then, with the
    // filter on, the expression must hold, and then OnFilterRecord must accept it. By default or
    // after SetUpdateRecordTypes, the status test applies even with the filter off.
    Row &r = rows_[rowIndex];
    switch (r.status) {
    case UpdateStatus::Unmodified: if (!showUnmodified_) return false; break;
    case UpdateStatus::Modified: if (!showModified_) return false; break;
    case UpdateStatus::Inserted: if (!showInserted_) return false; break;
    case UpdateStatus::Deleted: if (!showDeleted_) return false; break;
    }
    if (!filtered_)
        return true;
    if (filterExpr_) {
        // the fields it names looked up once for all the rows, not at every row
        if (!filterBound_) {
            filterExpr_->Bind([this](const QString &name, FieldType *type) -> std::optional<int> {
                const Field *f = FindField(name);
                if (!f)
                    return std::nullopt;
                *type = f->DataType();
                return f->Index();
            });
            filterBound_ = true;
        }
        // Reads the stored row, not the edit copy: an edit in progress affects visibility once it
        // is posted.
        if (!filterExpr_->EvaluateBound([&r](int position) { return r.cur.value(position); }, filterCaseInsensitive_))
            return false;
    }
    if (OnFilterRecord) {
        Row *saved = applyRow_;
        // Makes the fields read this row while the handler runs, though the cursor is elsewhere.
        // The earlier value is put back also when the handler raises.
        applyRow_ = &r;
        bool keep = true;
        try {
            keep = OnFilterRecord(*this);
        } catch (...) {
            applyRow_ = saved;
            throw;
        }
        applyRow_ = saved;
        return keep;
    }
    return true;
}

void Query::rebuildView(int keepRowIndex)
{
    const int oldCursor = cursor_;
    view_.clear();
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rowVisible(i))
            view_.push_back(i);
    if (!indexFieldNames_.isEmpty()) {
        struct Key { int index; FieldType type; bool desc; };
        std::vector<Key> keys;
        for (QString part : indexFieldNames_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            part = part.trimmed();
            bool desc = false;
            if (part.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
                desc = true;
                // " DESC" has five characters with its blank: "NOME DESC" leaves "NOME". A name
                // that is no field of the query is passed over.
                part = part.left(part.size() - 5).trimmed();
            }
            if (Field *f = FindField(part))
                keys.push_back({f->Index(), f->DataType(), desc});
        }
        // Stable, so rows with equal keys keep their order in rows_. NULL sorts first, and last
        // under DESC, as the whole comparison is turned round.
        std::stable_sort(view_.begin(), view_.end(), [&](int a, int b) {
            for (const Key &k : keys) {
                const int c = compareValues(rows_[a].cur.value(k.index), rows_[b].cur.value(k.index), k.type);
                if (c != 0)
                    return k.desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    cursor_ = 0;
    if (keepRowIndex >= 0) {
        const auto it = std::find(view_.begin(), view_.end(), keepRowIndex);
        cursor_ = it != view_.end() ? int(it - view_.begin()) : std::min(oldCursor, int(view_.size()) - 1);
    } else {
        cursor_ = std::min(oldCursor, int(view_.size()) - 1);
    }
    // An empty view gives -1 above; cursor_ stays 0 then, and code that reads view_[cursor_] tests
    // for an empty view first.
    if (cursor_ < 0)
        cursor_ = 0;
    bof_ = view_.empty();
    eof_ = view_.empty();
    Q_EMIT rowsChanged();
}

// Tells whether viewAfterPost and viewAfterDelete may stand in for rebuildView. Without a sort,
// view_ lists positions in ascending order, which their binary search needs.
bool Query::viewFollowsRows() const { return indexFieldNames_.isEmpty() && !(filtered_ && OnFilterRecord); }

// Updates the view for one posted row. Example: view_ is {0, 2, 3} and a row is inserted at 2. The
// positions from 2 on move up, giving {0, 3, 4}; the search for 2 stops at the second place, and
// the row goes in there if visible: {0, 2, 3, 4} with cursor_ 1.
void Query::viewAfterPost(int rowIndex, bool inserted)
{
    const int oldCursor = cursor_;
    // the rows' positions, once the inserted row took its place among them
    if (inserted)
        for (int &i : view_)
            if (i >= rowIndex)
                ++i;
    const auto at = std::lower_bound(view_.begin(), view_.end(), rowIndex);
    const bool listed = !inserted && at != view_.end() && *at == rowIndex;
    const bool visible = rowVisible(rowIndex);
    if (visible && listed) {
        // the row keeps its place among the same rows
        Q_EMIT rowsChanged();
        return;
    }
    if (visible) {
        const auto placed = view_.insert(at, rowIndex);
        cursor_ = int(placed - view_.begin());
    } else {
        // The posted row no longer passes the filter: it leaves the view and the cursor keeps its
        // line number, now on the row that followed, or on the last line.
        if (listed)
            view_.erase(at);
        cursor_ = std::max(0, std::min(oldCursor, int(view_.size()) - 1));
    }
    bof_ = view_.empty();
    eof_ = view_.empty();
    Q_EMIT rowsChanged();
}

// Updates the view for one deleted row. Erased from rows_, its entry goes and higher positions
// drop by one: {0, 2, 3} without row 2 becomes {0, 2}. Merely marked deleted, it leaves the view
// unless deleted rows are shown, and no position changes.
void Query::viewAfterDelete(int rowIndex, bool erased)
{
    const auto at = std::lower_bound(view_.begin(), view_.end(), rowIndex);
    const bool listed = at != view_.end() && *at == rowIndex;
    if (erased) {
        if (listed)
            view_.erase(at);
        for (int &i : view_)
            if (i > rowIndex)
                --i;
    } else if (listed && !rowVisible(rowIndex)) {
        view_.erase(at);
    }
    cursor_ = std::max(0, std::min(cursor_, int(view_.size()) - 1));
    bof_ = view_.empty();
    eof_ = view_.empty();
    Q_EMIT rowsChanged();
}

void Query::SetFilter(const QString &expression)
{
    std::unique_ptr<FilterExpression> parsed;
    // Parsed before the old filter is replaced, so a malformed expression raises and leaves the
    // earlier one working. A blank text means no expression; OnFilterRecord still applies.
    if (!expression.trimmed().isEmpty())
        parsed = std::make_unique<FilterExpression>(expression);
    filterText_ = expression;
    filterExpr_ = std::move(parsed);
    filterBound_ = false;
    if (Active() && filtered_) {
        checkBrowse();
        rebuildView(currentRowIndex());
    }
}

void Query::SetFiltered(bool on)
{
    if (filtered_ == on)
        return;
    // The pending edit is posted under the old setting, before the view is built for the new one.
    if (Active())
        checkBrowse();
    filtered_ = on;
    if (Active())
        rebuildView(currentRowIndex());
}

void Query::SetFilterCaseInsensitive(bool on)
{
    filterCaseInsensitive_ = on;
    if (Active() && filtered_)
        rebuildView(currentRowIndex());
}

void Query::SetIndexFieldNames(const QString &names)
{
    indexFieldNames_ = names;
    if (Active()) {
        checkBrowse();
        rebuildView(currentRowIndex());
    }
}

// ---------------------------------------------------------------- editing

void Query::Edit()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    if (view_.empty()) {
        Insert();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(*this);
    // The edit works on a copy; the stored row stays as it was until Post, which is why Cancel has
    // nothing to restore. Editing an empty view starts an insert instead.
    editRowIndex_ = view_[cursor_];
    editRow_ = rows_[editRowIndex_];
    // Takes the values as read just for an unchanged row. With cached updates, a field read as 10,
    // posted as 20 and edited again keeps 10 in orig, which the update needs to find the row.
    if (editRow_.orig.isEmpty() && editRow_.status == UpdateStatus::Unmodified)
        editRow_.orig = editRow_.cur;
    editModified_ = false;
    state_ = DataSetState::Edit;
    Q_EMIT stateChanged();
    if (AfterEdit)
        AfterEdit(*this);
}

void Query::Insert() { beginInsert(false); }

void Query::Append() { beginInsert(true); }

void Query::beginInsert(bool atEnd)
{
    checkBrowse();
    if (BeforeInsert)
        BeforeInsert(*this);
    // the place is known before the state is told, so a grid shows the new row where it goes
    editRowIndex_ = atEnd ? -1 : currentRowIndex();
    // A new row starts with empty cells, status Inserted and an id of its own. The state is Insert
    // before OnNewRecord runs, so that handler can fill in default values through the fields.
    editRow_ = Row();
    editRow_.cur.resize(int(fields_.size()));
    editRow_.touched.resize(int(fields_.size()));
    editRow_.status = UpdateStatus::Inserted;
    editRow_.id = nextRowId_++;
    editModified_ = false;
    state_ = DataSetState::Insert;
    Q_EMIT stateChanged();
    if (OnNewRecord)
        OnNewRecord(*this);
    if (AfterInsert)
        AfterInsert(*this);
}

void Query::endEdit(bool tell)
{
    state_ = DataSetState::Browse;
    editRow_ = Row();
    editRowIndex_ = -1;
    editModified_ = false;
    // Post passes false and tells the new state itself, once the posted row has its place in the
    // view.
    if (tell)
        Q_EMIT stateChanged();
}

void Query::AddRecordUpdater(QObject *control, std::function<void()> update)
{
    // One updater per control: a second call replaces the function without a second link to
    // destroyed(). The entry goes with the control, so Post does not call into one that is gone.
    if (!recordUpdaters_.contains(control))
        connect(control, &QObject::destroyed, this, [this, control] { recordUpdaters_.remove(control); });
    recordUpdaters_.insert(control, std::move(update));
}

void Query::RemoveRecordUpdater(QObject *control) { recordUpdaters_.remove(control); }

// Lets the controls write their contents, checks the required fields, writes the row to the server
// or marks it as changed, stores it in rows_ and puts the view right. The state is tested after
// the updaters, so an edit that one of them began is posted too. A failure up to the writing
// leaves the edit open with its values.
void Query::Post()
{
    // (a copy: an updater may write, and a write may bring another control's updater)
    const QList<std::function<void()>> updaters = recordUpdaters_.values();
    for (const auto &update : updaters)
        update();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    if (BeforePost)
        BeforePost(*this);
    for (const auto &f : fields_) {
        if (f->Required() && !f->Calculated() && isNullValue(editRow_.cur.value(f->Index())))
            throw EDatabaseError(QStringLiteral("O campo '%1' precisa ter um valor").arg(f->DisplayLabel()));
    }
    const bool inserting = state_ == DataSetState::Insert;
    const UpdateKind kind = inserting ? UpdateKind::Insert : UpdateKind::Modify;
    Row row = editRow_;
    if (cachedUpdates_) {
        // Just an unchanged row becomes Modified. A cached new row edited again stays Inserted, so
        // it still goes to the server as an insert.
        if (!inserting && row.status == UpdateStatus::Unmodified)
            row.status = UpdateStatus::Modified;
    } else {
        // Written from the edit copy before rows_ changes, so an exception leaves the stored rows
        // as they were. When OnPostError answers Skip, no exception comes and the row is kept as
        // posted.
        if (updateObject_)
            writeRow(editRow_, kind, [this](const EDatabaseError &e, UpdateAction &action) {
                if (OnPostError)
                    OnPostError(*this, e, action);
            });
        row.status = UpdateStatus::Unmodified;
        row.orig.clear();
        row.touched.fill(false);
    }
    int rowIndex;
    if (inserting) {
        // A new row goes in before the row that was current, or behind the last for Append and for
        // an empty view.
        rowIndex = editRowIndex_ >= 0 ? editRowIndex_ : int(rows_.size());
        rows_.insert(rows_.begin() + rowIndex, std::move(row));
    } else {
        rowIndex = editRowIndex_;
        rows_[rowIndex] = std::move(row);
    }
    calculate(rows_[rowIndex]);
    // the rows show the posted row before the state is told: a grid keeps the line it showed
    // for a new row as that row's
    endEdit(false);
    // In an unsorted query whose filter is its text alone only the posted row can come into or
    // go out of sight: its own visibility decides, the filter is not evaluated again over the
    // other rows (a filter function may read more than the row: every row is judged again).
    if (viewFollowsRows())
        viewAfterPost(rowIndex, inserting);
    else
        rebuildView(rowIndex);
    if (!view_.empty()) {
        bof_ = eof_ = false;
    }
    Q_EMIT stateChanged();
    Q_EMIT recordChanged(cursor_);
    if (AfterPost)
        AfterPost(*this);
}

void Query::Cancel()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    // Dropping the copy is the whole undo, as rows_ was not touched and the cursor did not move.
    endEdit();
    Q_EMIT recordChanged(cursor_);
    if (AfterCancel)
        AfterCancel(*this);
}

// During an insert this just cancels the new row; during an edit the edit is cancelled and the
// stored row deleted. With cached updates the row is marked and written at the next apply; without
// them it is deleted on the server first and then leaves rows_.
void Query::Delete()
{
    checkActive();
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (state_ == DataSetState::Edit)
        Cancel();
    if (view_.empty())
        throw EDatabaseError(QStringLiteral("Não há registro para excluir"));
    if (BeforeDelete)
        BeforeDelete(*this);
    const int rowIndex = view_[cursor_];
    Row &row = rows_[rowIndex];
    bool erased = false;   // the row left the list of rows (else it is kept, marked deleted)
    if (cachedUpdates_) {
        // The server has not seen this row, so there is nothing to delete there and the row simply
        // goes.
        if (row.status == UpdateStatus::Inserted && row.written == UpdateStatus::Unmodified) {
            rows_.erase(rows_.begin() + rowIndex);
            erased = true;
        } else if (row.status == UpdateStatus::Inserted) {
            // Already inserted in the open transaction: the delete is written at the next
            // apply; the row keeps no old values, as it was never read from the server.
            row.status = UpdateStatus::Deleted;
        } else {
            // The values as read are kept for the delete statement. pendingWrite also takes a
            // non-empty orig as the sign that an unwritten deletion concerns a row the server has.
            if (row.orig.isEmpty())
                row.orig = row.cur;
            row.status = UpdateStatus::Deleted;
        }
    } else {
        // Comes before the erase: if the write raises, the row stays in the list. A Skip from
        // OnDeleteError raises nothing, and the row leaves the list all the same.
        if (updateObject_)
            writeRow(row, UpdateKind::Delete, [this](const EDatabaseError &e, UpdateAction &action) {
                if (OnDeleteError)
                    OnDeleteError(*this, e, action);
            });
        rows_.erase(rows_.begin() + rowIndex);
        erased = true;
    }
    if (viewFollowsRows()) {
        // only the deleted row leaves the list (the filter is not evaluated over the others)
        viewAfterDelete(rowIndex, erased);
    } else {
        const int keepCursor = cursor_;
        rebuildView(-1);
        cursor_ = std::clamp(keepCursor, 0, std::max(0, int(view_.size()) - 1));
        bof_ = eof_ = view_.empty();
    }
    if (AfterDelete)
        AfterDelete(*this);
}

// ---------------------------------------------------------------- cached updates

void Query::SetCachedUpdates(bool on)
{
    if (cachedUpdates_ == on)
        return;
    // An open edit is posted first under the old mode, so when caching is turned off it counts
    // among the pending changes asked about next.
    if (Active())
        checkBrowse();
    if (!on && UpdatesPending())
        throw EDatabaseError(QStringLiteral("Há alterações pendentes no conjunto de dados"));
    cachedUpdates_ = on;
}

void Query::SetUpdateObject(UpdateObject *object)
{
    // Query and update object point at each other. The old object's link is cleared just if it
    // still leads here, as another query may have taken it over.
    if (updateObject_ && updateObject_ != object && updateObject_->DataSet() == this)
        updateObject_->SetDataSet(nullptr);
    updateObject_ = object;
    if (object)
        object->SetDataSet(this);
}

bool Query::UpdatesPending() const
{
    // Rows already written in a transaction still open count as well: their status stays until
    // settleWrites or CommitUpdates clears it.
    return std::any_of(rows_.begin(), rows_.end(),
                       [](const Row &r) { return r.status != UpdateStatus::Unmodified; });
}

UpdateStatus Query::RowUpdateStatus() const
{
    const Row *r = activeRow();
    return r ? r->status : UpdateStatus::Unmodified;
}

void Query::SetUpdateRecordTypes(bool unmodified, bool modified, bool inserted, bool deleted)
{
    showUnmodified_ = unmodified;
    showModified_ = modified;
    showInserted_ = inserted;
    showDeleted_ = deleted;
    if (Active()) {
        checkBrowse();
        rebuildView(currentRowIndex());
    }
}

// Writes one row through the update object and returns true when done, false when the handler
// chose Skip. applyRow_ makes the fields give this row's old and new values meanwhile. It is
// cleared before the handler is asked, so there the fields read the current row again. Without a
// handler the action stays Fail and the error goes on; Retry repeats for as long as the handler
// asks.
bool Query::writeRow(Row &row, UpdateKind kind,
                     const std::function<void(const EDatabaseError &, UpdateAction &)> &onError)
{
    for (;;) {
        applyRow_ = &row;
        try {
            updateObject_->Apply(kind);
            applyRow_ = nullptr;
            return true;
        } catch (const EConnectionLost &) {
            // nothing to retry or skip on a lost session: the apply ends at once
            applyRow_ = nullptr;
            throw;
        } catch (const EDatabaseError &e) {
            applyRow_ = nullptr;
            UpdateAction action = UpdateAction::Fail;
            onError(e, action);
            switch (action) {
            case UpdateAction::Retry: continue;
            case UpdateAction::Skip: return false;
            case UpdateAction::Abort: throw EAbort();
            case UpdateAction::Fail: throw;
            }
        } catch (...) {
            applyRow_ = nullptr;
            throw;
        }
    }
}

void Query::applyRow(int rowIndex, UpdateKind kind)
{
    writeRow(rows_[rowIndex], kind, [this, kind](const EDatabaseError &e, UpdateAction &action) {
        if (OnUpdateError)
            OnUpdateError(*this, e, kind, action);
    });
}

namespace {
// What the row's cached change still needs written, given what the open transaction holds.
std::optional<UpdateKind> pendingWrite(UpdateStatus status, UpdateStatus written, bool hasOrig,
                                       bool changedSinceWritten)
{
    // status is the row's change as a whole, written the part the open transaction holds.
    // Examples: Modified with nothing written gives an update; Inserted already written gives an
    // update if values changed since, else nothing; Deleted after a written insert gives a delete;
    // a written delete gives nothing more.
    if (status == UpdateStatus::Unmodified || written == UpdateStatus::Deleted)
        return std::nullopt;
    if (written == UpdateStatus::Unmodified) {
        switch (status) {
        case UpdateStatus::Modified: return UpdateKind::Modify;
        case UpdateStatus::Inserted: return UpdateKind::Insert;
        // a row inserted and deleted again without its insert written is not on the server
        case UpdateStatus::Deleted: return hasOrig ? std::optional(UpdateKind::Delete) : std::nullopt;
        case UpdateStatus::Unmodified: break;
        }
        return std::nullopt;
    }
    if (status == UpdateStatus::Deleted)
        return UpdateKind::Delete;
    return changedSinceWritten ? std::optional(UpdateKind::Modify) : std::nullopt;
}
} // namespace

void Query::ApplyUpdates()
{
    // Posts an open edit first, so it is part of what is applied. With a connection the work is
    // handed to Connection::ApplyUpdates; without one the rows are written directly.
    checkBrowse();
    if (!UpdatesPending())
        return;
    if (connection_) {
        connection_->ApplyUpdates({this});
        return;
    }
    writeCachedUpdates();
}

void Query::writeCachedUpdates()
{
    checkBrowse();
    if (!UpdatesPending())
        return;
    if (!updateObject_)
        throw EDatabaseError(QStringLiteral("Conjunto de dados sem objeto de atualização"));
    for (int i = 0; i < int(rows_.size()); ++i) {
        const Row &r = rows_[i];
        const std::optional<UpdateKind> kind =
            pendingWrite(r.status, r.written, !r.orig.isEmpty(), r.cur != r.writtenValues);
        if (!kind)
            continue;
        // Taken before the write, as it must hold the row's earlier bookkeeping. It enters the log
        // after the write succeeded: a row whose write raises leaves no entry, while the rows
        // written before it keep theirs.
        WriteUndo undo{nextWriteSeq_, r.id, r.written, r.writtenValues};
        // A row the error handler skips counts as written, as it is not tried again.
        applyRow(i, *kind);
        Row &w = rows_[i];
        // The first kind of write stays: a row inserted and later updated in the same transaction
        // remains Inserted, since to the world outside the transaction it is new.
        if (*kind == UpdateKind::Delete)
            w.written = UpdateStatus::Deleted;
        else if (w.written == UpdateStatus::Unmodified)
            w.written = w.status;
        w.writtenValues = w.cur;
        writeLog_.push_back(std::move(undo));
        // Numbers rise with each write, so a mark noted earlier divates the log into writes before
        // and after it for undoWrites.
        ++nextWriteSeq_;
    }
}

void Query::CommitUpdates()
{
    // A change the open transaction holds is left to its end: settled by the outermost commit,
    // pending again after a rollback. A save that forgets its changes after an inner unit's
    // Commit() (a savepoint released) so loses none of them when the enclosing work fails.
    const bool held = connection_ && connection_->InTransaction() && !writeLog_.empty();
    const int keep = currentRowIndex();
    // The position of the current row after the deleted ones before it are gone: from 5, with rows
    // 1 and 3 dropped, it becomes 3.
    int kept = keep;
    std::vector<Row> remaining;
    remaining.reserve(rows_.size());
    for (int i = 0; i < int(rows_.size()); ++i) {
        Row &r = rows_[i];
        if (held && r.written != UpdateStatus::Unmodified) {
            remaining.push_back(std::move(r));
            continue;
        }
        if (r.status == UpdateStatus::Deleted) {
            if (i < keep)
                --kept;
            continue;
        }
        // The current values become the stored ones and the change history is emptied. Nothing is
        // written here, so a cached change that was not applied is taken as saved too.
        r.status = UpdateStatus::Unmodified;
        r.orig.clear();
        r.touched.fill(false);
        r.written = UpdateStatus::Unmodified;
        r.writtenValues.clear();
        remaining.push_back(std::move(r));
    }
    rows_ = std::move(remaining);
    if (!held)
        writeLog_.clear();
    if (Active())
        rebuildView(kept);
}

// Makes the written changes final once the transaction is committed, comparing each written row
// with the values it was written with. Written as 20 and unchanged since, it becomes unmodified;
// edited to 30 since, it stays Modified with 20 as its old value. An insert changed afterwards
// also becomes Modified, as the server now has the row.
void Query::settleWrites()
{
    writeLog_.clear();
    bool any = false;
    for (Row &r : rows_) {
        if (r.written == UpdateStatus::Unmodified || r.written == UpdateStatus::Deleted) {
            any = any || r.written == UpdateStatus::Deleted;
            continue;
        }
        any = true;
        QVector<QVariant> held = std::move(r.writtenValues);
        r.writtenValues.clear();
        r.written = UpdateStatus::Unmodified;
        if (r.status == UpdateStatus::Deleted) {
            r.orig = std::move(held);   // deleted after the write: the committed row is to be deleted
        } else if (r.cur == held) {
            r.status = UpdateStatus::Unmodified;
            r.orig.clear();
            r.touched.fill(false);
        } else {
            r.status = UpdateStatus::Modified;   // changed after the write
            r.orig = std::move(held);
        }
    }
    // Called even when no row is dropped, because removeRows also hands the new bookkeeping to a
    // row being edited and rebuilds the view.
    if (any)
        removeRows([](const Row &r) { return r.written == UpdateStatus::Deleted; });
}

// Takes back the bookkeeping of the writes numbered mark and later. status is left alone, so these
// changes are pending again and the next apply writes them.
void Query::undoWrites(quint64 mark)
{
    if (writeLog_.empty() || writeLog_.back().seq < mark)
        return;
    // Rows are found by id, since inserts and deletes may have moved them after the write. An
    // entry whose row is gone is just removed.
    QHash<quint64, int> byId;
    for (int i = 0; i < int(rows_.size()); ++i)
        byId.insert(rows_[i].id, i);
    // Newest first, so a row written twice ends as it was before the first of the undone writes:
    // undoing the update of a new row leaves it as inserted, undoing the insert next leaves it as
    // not written.
    while (!writeLog_.empty() && writeLog_.back().seq >= mark) {
        WriteUndo &u = writeLog_.back();
        const int i = byId.value(u.rowId, -1);
        if (i >= 0) {
            rows_[i].written = u.written;
            rows_[i].writtenValues = std::move(u.writtenValues);
        }
        writeLog_.pop_back();
    }
    // A row inserted and deleted again, whose insert is undone, was never on the server.
    removeRows([](const Row &r) {
        return r.status == UpdateStatus::Deleted && r.written == UpdateStatus::Unmodified && r.orig.isEmpty();
    });
}

// Drops the rows the test picks and corrects what refers to positions: the current row, the edited
// row and the view. For both positions the rows dropped before them are counted.
void Query::removeRows(const std::function<bool(const Row &)> &drop)
{
    const int keep = currentRowIndex();
    int kept = keep;
    int editIndex = editRowIndex_;
    std::vector<Row> remaining;
    remaining.reserve(rows_.size());
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (drop(rows_[i])) {
            if (i < keep)
                --kept;
            if (i < editRowIndex_)
                --editIndex;
            continue;
        }
        remaining.push_back(std::move(rows_[i]));
    }
    rows_ = std::move(remaining);
    editRowIndex_ = editIndex;
    // A row being edited takes the settled bookkeeping of its stored copy, so posting it does
    // not bring back what the transaction's end changed.
    if (state_ == DataSetState::Edit && editRowIndex_ >= 0 && editRowIndex_ < int(rows_.size())
        && rows_[editRowIndex_].id == editRow_.id) {
        const Row &stored = rows_[editRowIndex_];
        editRow_.status = stored.status;
        editRow_.written = stored.written;
        editRow_.writtenValues = stored.writtenValues;
        // For a settled row the stored values are now what the server holds, so they become the
        // old values of the edit in progress.
        editRow_.orig = stored.status == UpdateStatus::Unmodified ? stored.cur : stored.orig;
    }
    if (Active())
        rebuildView(kept);
}

// Puts rows back to their state before the cached changes, or, where the open transaction holds a
// write, to what was written. A row read as 10, applied as 20 and changed to 30 goes back to 20
// and stays pending until the transaction ends. A row whose deletion was written is kept as it is.
void Query::CancelUpdates()
{
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        Cancel();
    std::vector<Row> remaining;
    for (Row &r : rows_) {
        if (r.written != UpdateStatus::Unmodified) {
            // The open transaction holds the written change: only what came after it is undone.
            if (r.written != UpdateStatus::Deleted) {
                r.status = r.written;
                r.cur = r.writtenValues;
                calculate(r);
            }
            remaining.push_back(std::move(r));
            continue;
        }
        // A new row that was not written has nothing to go back to and is dropped.
        if (r.status == UpdateStatus::Inserted)
            continue;
        // orig is also set on rows marked deleted, so these come back with the values they were
        // read with.
        if (!r.orig.isEmpty())
            r.cur = r.orig;
        r.orig.clear();
        r.touched.fill(false);
        r.status = UpdateStatus::Unmodified;
        calculate(r);
        remaining.push_back(std::move(r));
    }
    rows_ = std::move(remaining);
    if (Active())
        rebuildView(-1);
}

void Query::EnableControls()
{
    // Calls nest: after two disables the second enable emits the signal. One enable too many does
    // nothing, so the count does not go below zero.
    if (controlsDisabled_ > 0 && --controlsDisabled_ == 0)
        Q_EMIT controlsEnabled();
}
