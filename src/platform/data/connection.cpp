#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/statementresult.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"

#include <libpq-fe.h>

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <optional>


using namespace Qt::StringLiterals;

namespace {
// Connections are made and looked up on several threads (a worker opens its own while the
// window thread looks up the session's): the registry is guarded.
QMutex &registryMutex()
{
    static QMutex m;
    return m;
}
QHash<QString, Connection *> &registry()
{
    static QHash<QString, Connection *> connections;
    return connections;
}

QString firstServerLine(QString text)
{
    text = text.trimmed();
    for (const char *prefix : {"ERROR:", "FATAL:", "PANIC:"}) {
        if (text.startsWith(QLatin1StringView(prefix))) {
            text = text.mid(int(qstrlen(prefix))).trimmed();
            break;
        }
    }
    const int nl = text.indexOf(u'\n');
    if (nl >= 0)
        text = text.left(nl);
    // QPSQL appends the SQLSTATE in parentheses on a line of its own; a one-line text may
    // still carry it at the end.
    static const QRegularExpression stateSuffix(u"\\s*\\([0-9A-Z]{5}\\)$"_s);
    text.remove(stateSuffix);
    return text.trimmed();
}
} // namespace

EConnectionLost::EConnectionLost(const QString &detail)
    : EDatabaseError(kConnectionLostMessage, u"08006"_s, detail.isEmpty() ? kConnectionLostMessage : detail)
{
}

namespace {
QString lockTimeoutText(const QString &table)
{
    QString text = u"Tempo de espera esgotado: o registro está bloqueado por outra estação"_s;
    if (!table.isEmpty())
        text += u" (tabela %1)"_s.arg(table.toUpper());
    return text + u". Tente a operação novamente em alguns instantes."_s;
}
} // namespace

ELockTimeout::ELockTimeout(const QString &table, const QString &fullText)
    : EDatabaseError(lockTimeoutText(table), u"55P03"_s, fullText), table_(table)
{
}

Connection::Connection(const QString &name, QObject *parent)
    : QObject(parent), name_(name), shared_(name == kSharedDatabaseName || name == kSessionConnectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name_);
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    QMutexLocker lock(&registryMutex());
    registry().insert(name_, this);
}

Connection::~Connection()
{
    Close();
    {
        QMutexLocker lock(&registryMutex());
        registry().remove(name_);
    }
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase Connection::Database() const { return QSqlDatabase::database(name_, false); }

bool Connection::Connected() const { return !lost_ && Database().isOpen(); }

void Connection::Open(const ConnectionParams &params)
{
    params_ = params;
    Open();
}

void Connection::Open()
{
    if (Connected())
        return;
    if (params_.provider.compare("PostgreSQL"_L1, Qt::CaseInsensitive) != 0)
        throw EDatabaseError(u"Cliente do banco de dados %1 não disponível nesta instalação"_s.arg(params_.provider));
    QSqlDatabase db = Database();
    db.setHostName(params_.host);
    db.setPort(params_.port);
    db.setDatabaseName(params_.database);
    db.setUserName(params_.user);
    db.setPassword(params_.password);
    db.setConnectOptions(u"connect_timeout=%1;application_name=lojara"_s.arg(qMax(0, params_.connectTimeoutS)));
    const bool reconnecting = lost_;
    if (db.isOpen())
        db.close();
    if (!db.open()) {
        const QSqlError err = db.lastError();
        QString text = err.databaseText().trimmed();
        if (text.isEmpty())
            text = err.driverText();
        const QString message = firstServerLine(text);
        throw EDatabaseError(message.isEmpty() ? u"Não foi possível conectar ao banco de dados."_s : message,
                             err.nativeErrorCode(), text);
    }
    lost_ = false;
    lostTransaction_ = 0;
    inTransaction_ = false;
    ++sessionId_;
    try {
        setUpSession();
    } catch (const EDatabaseError &) {
        db.close();
        lost_ = reconnecting;
        throw;
    }
}

void Connection::setUpSession()
{
    // The quoting helper doubles quotes only, which is safe with standard strings alone; the
    // path puts the application's schema (owned by the database's owner) first and orafce's
    // before pg_catalog.
    QString sql = u"SET standard_conforming_strings = on; SET client_encoding = 'UTF8'; "
                  "SELECT set_config('search_path', format('%I, public, oracle, pg_catalog', r.rolname), false) "
                  "  FROM pg_database d JOIN pg_roles r ON r.oid = d.datdba WHERE d.datname = current_database(); "_s;
    sql += u"SET lock_timeout = %1; "_s.arg(qMax(0, params_.lockTimeoutMs));
    sql += u"SET idle_in_transaction_session_timeout = %1"_s.arg(shared_ ? qMax(0, params_.idleInTransactionTimeoutMs) : 0);
    exec(sql);
}

void Connection::Close()
{
    if (!Database().isOpen() && !lost_)
        return;
    Q_EMIT aboutToClose();
    if (Database().isOpen())
        Database().close();
    lost_ = false;
    lostTransaction_ = 0;
    // the server drops an open transaction with the session
    endTransaction(false);
}

void Connection::StartTransaction()
{
    exec(u"BEGIN"_s);
    inTransaction_ = true;
    ++transactionId_;
}

void Connection::Commit()
{
    if (lost_ && lostTransaction_) {
        // the transaction went with the session: nothing of it was committed
        lostTransaction_ = 0;
        throw EConnectionLost();
    }
    // A commit the server refuses (a deferred constraint, a transaction already aborted by a
    // failed statement) leaves it rolled back.
    bool ok = false;
    try {
        const StatementResult r = exec(u"COMMIT"_s);
        ok = r.CommandTag() != "ROLLBACK"_L1;
    } catch (const EConnectionLost &) {
        lostTransaction_ = 0;   // the unit ends here
        throw;
    } catch (const EDatabaseError &) {
        endTransaction(false);
        throw;
    }
    endTransaction(ok);
    if (!ok)
        throw EDatabaseError(u"A transação foi desfeita: uma instrução dela falhou antes da gravação."_s, u"25P02"_s);
}

void Connection::Rollback()
{
    if (lost_) {
        // the server rolled the transaction back with the session
        lostTransaction_ = 0;
        endTransaction(false);
        return;
    }
    try {
        exec(u"ROLLBACK"_s);
    } catch (const EConnectionLost &) {
        lostTransaction_ = 0;   // the server rolled it back with the session
        return;
    } catch (const EDatabaseError &) {
        endTransaction(false);
        throw;
    }
    endTransaction(false);
}

void Connection::endTransaction(bool committed)
{
    inTransaction_ = false;
    savepoints_.clear();
    const std::vector<AppliedDataSet> applied = std::exchange(applied_, {});
    if (committed) {
        QSet<Query *> settled;
        for (const AppliedDataSet &a : applied) {
            if (a.dataSet && !settled.contains(a.dataSet)) {
                settled.insert(a.dataSet);
                a.dataSet->settleWrites();
            }
        }
    } else {
        for (auto a = applied.rbegin(); a != applied.rend(); ++a)
            if (a->dataSet)
                a->dataSet->undoWrites(a->mark);
    }
}

namespace {
QString savepointName(int depth) { return u"uow_"_s + QString::number(depth); }
} // namespace

int Connection::openSavepoint()
{
    const int depth = int(savepoints_.size()) + 1;
    ExecuteDirect(u"SAVEPOINT "_s + savepointName(depth));
    savepoints_.push_back({++lastSavepointId_, applied_.size()});
    return depth;
}

quint64 Connection::savepointId(int depth) const
{
    return depth >= 1 && depth <= int(savepoints_.size()) ? savepoints_[depth - 1].id : 0;
}

void Connection::releaseSavepoint(int depth)
{
    // Releasing also releases the savepoints taken after it.
    ExecuteDirect(u"RELEASE SAVEPOINT "_s + savepointName(depth));
    savepoints_.resize(depth - 1);
}

void Connection::rollbackToSavepoint(int depth)
{
    try {
        ExecuteDirect(u"ROLLBACK TO SAVEPOINT "_s + savepointName(depth));
        ExecuteDirect(u"RELEASE SAVEPOINT "_s + savepointName(depth));
    } catch (const EDatabaseError &) {
        // The savepoint's writes could not be undone alone: the whole transaction goes, so
        // none of them is ever committed.
        try {
            Rollback();
        } catch (const EDatabaseError &) {
        }
        throw;
    }
    const size_t from = savepoints_[depth - 1].applied;
    for (size_t i = applied_.size(); i-- > from;)
        if (applied_[i].dataSet)
            applied_[i].dataSet->undoWrites(applied_[i].mark);
    applied_.resize(from);
    savepoints_.resize(depth - 1);
}

void Connection::ExecuteDirect(const QString &sql) { exec(sql); }

int Connection::BackendPid()
{
    const StatementResult r = exec(u"SELECT pg_backend_pid()"_s);
    if (r.RowCount() < 1)
        throw EDatabaseError(u"O servidor não informou o processo da sessão."_s);
    return r.Value(0, 0).toInt();
}

// ---------------------------------------------------------------- statements through libpq

void Connection::CheckText(const QString &text)
{
    if (text.contains(QChar(0)))
        throw EDatabaseError(u"O texto contém um caractere nulo (código 0), que o banco de dados não aceita. "
                             "Apague esse caractere e tente novamente."_s);
}

pg_conn *Connection::handle() const
{
    const QSqlDatabase db = Database();
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    // the driver's handle holds its PGconn* (typedef of pg_conn*, named either way)
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

void Connection::ensureSession()
{
    if (lost_) {
        if (lostTransaction_)
            throw EConnectionLost();
        try {
            Open();
        } catch (const EDatabaseError &e) {
            throw EConnectionLost(e.FullText().isEmpty() ? e.Message() : e.FullText());
        }
        return;
    }
    if (!Database().isOpen())
        throw EDatabaseError(u"A conexão \"%1\" não está aberta"_s.arg(name_));
    if (!handle())
        throw EDatabaseError(u"A conexão \"%1\" não dá acesso ao servidor PostgreSQL"_s.arg(name_));
}

bool Connection::IsSessionLostState(const QString &sqlState)
{
    return sqlState.startsWith("08"_L1) || sqlState == "57P01"_L1 || sqlState == "57P02"_L1 || sqlState == "57P03"_L1;
}

void Connection::sessionLost(const QString &detail)
{
    if (inTransaction_)
        lostTransaction_ = transactionId_;
    lost_ = true;
    // The session and its transaction are gone; the datasets stay open with their cached
    // changes, and what this transaction wrote goes back to them.
    Database().close();
    endTransaction(false);
    throw EConnectionLost(detail);
}

void Connection::raiseError(pg_result *result)
{
    const QString sqlState = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    QString full = QString::fromUtf8(result ? PQresultErrorMessage(result) : "").trimmed();
    PGconn *conn = handle();
    if (full.isEmpty() && conn)
        full = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    const QString primary = result ? QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)).trimmed() : QString();
    const QString context = result ? QString::fromUtf8(PQresultErrorField(result, PG_DIAG_CONTEXT)) : QString();
    const bool broken = !conn || PQstatus(conn) == CONNECTION_BAD;
    if (result)
        PQclear(result);
    if (broken || IsSessionLostState(sqlState))
        sessionLost(full);
    if (sqlState == "55P03"_L1) {
        static const QRegularExpression relation(u"relation \"([^\"]+)\""_s);
        throw ELockTimeout(relation.match(context).captured(1), full);
    }
    QString message = primary.isEmpty() ? firstServerLine(full) : primary;
    if (message.isEmpty())
        message = sqlState.isEmpty() ? u"O banco de dados recusou a instrução sem dizer o motivo."_s
                                     : u"O banco de dados recusou a instrução (SQLSTATE %1)."_s.arg(sqlState);
    throw EDatabaseError(message, sqlState, full);
}

StatementResult Connection::check(pg_result *result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return StatementResult(result);
    raiseError(result);
}

StatementResult Connection::exec(const QString &sql)
{
    CheckText(sql);
    ensureSession();
    ++roundTrips_;
    return check(PQexec(handle(), sql.toUtf8().constData()));
}

void Connection::prepare(const QString &name, const QString &sql)
{
    CheckText(sql);
    ensureSession();
    ++roundTrips_;
    check(PQprepare(handle(), name.toUtf8().constData(), sql.toUtf8().constData(), 0, nullptr));
}

StatementResult Connection::execPrepared(const QString &name, const std::vector<std::optional<QByteArray>> &values)
{
    ensureSession();
    std::vector<const char *> pointers;
    pointers.reserve(values.size());
    for (const std::optional<QByteArray> &v : values)
        pointers.push_back(v ? v->constData() : nullptr);
    ++roundTrips_;
    return check(PQexecPrepared(handle(), name.toUtf8().constData(), int(values.size()), pointers.data(), nullptr,
                                nullptr, 0));
}

void Connection::deallocate(const QString &name) noexcept
{
    if (lost_ || !Database().isOpen())
        return;
    if (PGconn *conn = handle()) {
        if (PQtransactionStatus(conn) == PQTRANS_INERROR)
            return;   // the statement goes with the session; a failed transaction refuses it
        const QByteArray sql = "DEALLOCATE " + name.toUtf8();
        ++roundTrips_;
        PGresult *r = PQexec(conn, sql.constData());
        PQclear(r);
    }
}

QString Connection::newStatementName() { return u"lj_%1"_s.arg(++statementCounter_); }

void Connection::ApplyUpdates(const QList<Query *> &datasets)
{
    // Without an open transaction the apply is a unit of its own; inside one the caller owns
    // it, and a failure leaves it to the caller.
    std::optional<UnitOfWork> unit;
    if (!inTransaction_)
        unit.emplace(*this);
    for (Query *ds : datasets) {
        // The dataset's writes are settled when the transaction ends.
        applied_.push_back({ds, ds->writeMark()});
        ds->ApplyUpdates();
    }
    if (unit)
        unit->Commit();
}

Connection *Connection::Find(const QString &name)
{
    QMutexLocker lock(&registryMutex());
    return registry().value(name, nullptr);
}

EDatabaseError Connection::ErrorFrom(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    QString message = firstServerLine(text);
    if (message.isEmpty())
        message = u"O banco de dados recusou a instrução sem dizer o motivo."_s;
    return EDatabaseError(message, error.nativeErrorCode(), text);
}

namespace {
Connection &requireConnection(const QString &name)
{
    Connection *c = Connection::Find(name);
    if (!c)
        throw EDatabaseError(u"Conexão \"%1\" não foi criada."_s.arg(name));
    return *c;
}
} // namespace

Connection &SharedDatabase() { return requireConnection(kSharedDatabaseName); }
Connection &SessionConnection() { return requireConnection(kSessionConnectionName); }
