#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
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

Connection::Connection(const QString &name, QObject *parent) : QObject(parent), name_(name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name_);
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    registry().insert(name_, this);
}

Connection::~Connection()
{
    Close();
    registry().remove(name_);
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase Connection::Database() const { return QSqlDatabase::database(name_, false); }

bool Connection::Connected() const { return Database().isOpen(); }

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
    db.setConnectOptions(u"connect_timeout=10;application_name=lojara"_s);
    if (!db.open()) {
        const QSqlError err = db.lastError();
        QString text = err.databaseText().trimmed();
        if (text.isEmpty())
            text = err.driverText();
        throw EDatabaseError(firstServerLine(text), err.nativeErrorCode(), text);
    }
    inTransaction_ = false;
}

void Connection::Close()
{
    if (!Connected())
        return;
    Q_EMIT aboutToClose();
    Database().close();
    // the server drops an open transaction with the session
    endTransaction(false);
}

void Connection::StartTransaction()
{
    if (!Database().transaction())
        throw ErrorFrom(Database().lastError());
    inTransaction_ = true;
    ++transactionId_;
}

void Connection::Commit()
{
    // A commit the server refuses (a deferred constraint, a transaction already aborted by a
    // failed statement) leaves it rolled back.
    const bool ok = Database().commit();
    endTransaction(ok);
    if (!ok)
        throw ErrorFrom(Database().lastError());
}

void Connection::Rollback()
{
    const bool ok = Database().rollback();
    endTransaction(false);
    if (!ok)
        throw ErrorFrom(Database().lastError());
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

void Connection::ExecuteDirect(const QString &sql)
{
    QSqlQuery q(Database());
    if (!q.exec(sql))
        throw ErrorFrom(q.lastError());
}

int Connection::BackendPid()
{
    QSqlQuery q(Database());
    if (!q.exec(u"SELECT pg_backend_pid()"_s) || !q.next())
        throw ErrorFrom(q.lastError());
    return q.value(0).toInt();
}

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

Connection *Connection::Find(const QString &name) { return registry().value(name, nullptr); }

EDatabaseError Connection::ErrorFrom(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return EDatabaseError(firstServerLine(text), error.nativeErrorCode(), text);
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
