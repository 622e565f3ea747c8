#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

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
        if (text.startsWith(QLatin1String(prefix))) {
            text = text.mid(int(qstrlen(prefix))).trimmed();
            break;
        }
    }
    const int nl = text.indexOf(QLatin1Char('\n'));
    if (nl >= 0)
        text = text.left(nl);
    // QPSQL appends the SQLSTATE in parentheses on a line of its own; a one-line text may
    // still carry it at the end.
    static const QRegularExpression stateSuffix(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)$"));
    text.remove(stateSuffix);
    return text.trimmed();
}
} // namespace

Connection::Connection(const QString &name, QObject *parent) : QObject(parent), name_(name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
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
    if (params_.provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) != 0)
        throw EDatabaseError(QStringLiteral("Cliente do banco de dados %1 não disponível nesta instalação").arg(params_.provider));
    QSqlDatabase db = Database();
    db.setHostName(params_.host);
    db.setPort(params_.port);
    db.setDatabaseName(params_.database);
    db.setUserName(params_.user);
    db.setPassword(params_.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=lojara"));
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
    inTransaction_ = false;
}

void Connection::StartTransaction()
{
    if (!Database().transaction())
        throw ErrorFrom(Database().lastError());
    inTransaction_ = true;
}

void Connection::Commit()
{
    const bool ok = Database().commit();
    inTransaction_ = false;
    if (!ok)
        throw ErrorFrom(Database().lastError());
}

void Connection::Rollback()
{
    const bool ok = Database().rollback();
    inTransaction_ = false;
    if (!ok)
        throw ErrorFrom(Database().lastError());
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
    if (!q.exec(QStringLiteral("SELECT pg_backend_pid()")) || !q.next())
        throw ErrorFrom(q.lastError());
    return q.value(0).toInt();
}

void Connection::ApplyUpdates(const QList<Query *> &datasets)
{
    const bool ownTransaction = !inTransaction_;
    if (ownTransaction)
        StartTransaction();
    try {
        for (Query *ds : datasets)
            ds->ApplyUpdates();
        if (ownTransaction)
            Commit();
    } catch (...) {
        if (ownTransaction) {
            try {
                Rollback();
            } catch (const EDatabaseError &) {
                // the original error is the one worth reporting
            }
        }
        throw;
    }
    for (Query *ds : datasets)
        ds->CommitUpdates();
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
        throw EDatabaseError(QStringLiteral("Conexão \"%1\" não foi criada.").arg(name));
    return *c;
}
} // namespace

Connection &SharedDatabase() { return requireConnection(kSharedDatabaseName); }
Connection &SessionConnection() { return requireConnection(kSessionConnectionName); }
