/*
 * Gives the tests their PostgreSQL servers and databases. The place of the shared cluster is read
 * once from a conn.env file; adminExec() connects to its socket as postgres, and the creating and
 * dropping of databases go through it, while params() describes the TCP logins of the tests.
 * PrivateCluster runs a separate server through initdb and pg_ctl, with a folder and port of its
 * own. Other helpers read pg_prepared_statements and pg_locks to tell what a session ran or waits
 * for. DatabaseSuite joins the pieces: it creates a database, opens two connections on it, and
 * deletes both before dropping it.
 */
#include "support/testdb.h"
#include "platform/data/query.h"
#include "platform/exception.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QIODevice>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <cstdlib>
#include <unistd.h>
#include <memory>

namespace testdb {

const Cluster &cluster()
{
    // The initialiser runs on the first call alone; later calls get the same object, so a change
    // of LJ_TESTDB_STATE after that has no effect.
    static Cluster c = [] {
        Cluster out;
        const QString state = qEnvironmentVariable("LJ_TESTDB_STATE");
        QFile f(state + QStringLiteral("/conn.env"));
        if (state.isEmpty() || !f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "PostgreSQL de testes não iniciado: rode pelo ctest (fixture testdb_start) "
                             "ou 'scripts/testdb.sh start DIR' com LJ_TESTDB_STATE=DIR";
            // ADD_FAILURE only records the failure. The program ends here because the callers need
            // a socket folder and a port to go on with.
            std::abort();
        }
        for (const QByteArray &line : f.readAll().split('\n')) {
            // Split at the first "=", so a value may hold further ones. Lines without any, such as
            // the empty piece after the last line end, are skipped, and so are unknown keys
            // further down.
            const int eq = line.indexOf('=');
            if (eq < 0)
                continue;
            const QByteArray key = line.left(eq), value = line.mid(eq + 1).trimmed();
            if (key == "LJ_TEST_PGSOCKET")
                out.socketDir = QString::fromLocal8Bit(value);
            else if (key == "LJ_TEST_PGDATA")
                out.dataDir = QString::fromLocal8Bit(value);
            else if (key == "LJ_TEST_PGPORT")
                out.port = value.toInt();
        }
        return out;
    }();
    return c;
}

namespace {
void adminExec(const QString &database, const QString &sql)
{
    // A name per call: addDatabase() replaces a connection already registered under the same name.
    const QString name = QStringLiteral("testdb-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // The handle lives in this inner block because removeDatabase() must not run while a
        // QSqlDatabase still refers to the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(cluster().socketDir);
        db.setPort(cluster().port);
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("postgres"));
        if (!db.open())
            throw EDatabaseError(db.lastError().text());
        // Through libpq, which answers a text of several statements with the first error: the
        // driver reads the first statement's answer alone, and a later statement's failure would
        // pass for success.
        PGconn *conn = *static_cast<PGconn *const *>(db.driver()->handle().constData());
        PGresult *result = PQexec(conn, sql.toUtf8().constData());
        // PQexec returns null when it has no answer to give, for instance when memory runs out;
        // that counts as a fatal error, and the text is then taken from the connection.
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
            // The texts are copied into QStrings before PQclear, which frees the memory they point
            // to. The full text carries the severity and details; the primary message is the bare
            // sentence, and the full text stands in for it when it is empty.
            const QString full = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
            const QString message =
                result ? QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) : full;
            const QString state = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
            PQclear(result);
            db.close();
            throw EDatabaseError(message.isEmpty() ? full : message, state, full);
        }
        PQclear(result);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

// Every test's database is a copy of the template's files (FILE_COPY): copying them through the
// write-ahead log, the server's default, costs twice the time and most of the log a test run writes.
QString createDatabase(const QString &hint)
{
    // The name goes unquoted into the SQL, so the hint is cut down to lower-case ASCII letters,
    // digits and underscores: "Vendas-2" becomes "vendas_2".
    QString base = hint.toLower();
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    // At most 2 + 30 + 1 + 8 = 41 characters, below PostgreSQL's limit of 63 bytes, beyond which
    // it would cut the name. The "t_" keeps a digit from coming first, and the random end tells
    // apart databases made from one hint.
    const QString name = QStringLiteral("t_%1_%2").arg(base.left(30)).arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    adminExec(QStringLiteral("postgres"),
              QStringLiteral("CREATE DATABASE %1 TEMPLATE lj_template STRATEGY FILE_COPY OWNER \"%2\"").arg(name, kOwner));
    // Sent apart from the CREATE DATABASE: statements in one PQexec text share a transaction, and
    // PostgreSQL refuses to create a database inside one. The setting applies to sessions opened
    // afterwards.
    adminExec(QStringLiteral("postgres"),
              QStringLiteral("ALTER DATABASE %1 SET search_path = \"%2\", public, oracle, pg_catalog").arg(name, kOwner));
    return name;
}

void dropDatabase(const QString &name)
{
    // FORCE ends the sessions still connected to the database, which would otherwise make the drop
    // fail; a database already gone is no error.
    adminExec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

ConnectionParams params(const QString &database, const QString &user, const QString &password)
{
    ConnectionParams p{QStringLiteral("127.0.0.1"), cluster().port, database, user, password};
    p.lockTimeoutMs = 0;
    p.idleInTransactionTimeoutMs = 0;
    p.statementTimeoutMs = 0;
    p.longStatementTimeoutMs = 0;
    return p;
}

void reopenWithStationLockWait(Connection &connection)
{
    // Only the lock wait changes; the database, the login and the other bounds are carried over
    // from the open connection.
    ConnectionParams p = connection.Params();
    p.lockTimeoutMs = ConnectionParams::kDefaultLockTimeoutMs;
    connection.Close();
    connection.Open(p);
}

namespace {
const QString kPgBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// Runs a server program as the cluster's owner: "postgres" when the tests run as root (the
// server refuses root), else the calling user.
bool runAsOwner(const QString &program, const QStringList &arguments)
{
    QProcess p;
    if (::geteuid() == 0)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                                                      kPgBin + program} + arguments);
    else
        p.start(kPgBin + program, arguments);
    // A program that cannot be started, runs past two minutes, crashes or exits with a code other
    // than 0 is recorded as a failure of the test, with what it wrote to standard error.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}
} // namespace

PrivateCluster::PrivateCluster()
{
    // Under the system's temporary folder, as scripts/testdb.sh puts the run's own cluster:
    // the tests' temporary folder may sit where the server's owner cannot enter (a checkout in
    // root's home).
    QTemporaryDir dir(QStringLiteral("/tmp/ljpgown.XXXXXX"));
    // The folder must outlive this local object, which goes at the end of the constructor; the
    // destructor of the cluster removes it.
    dir.setAutoRemove(false);
    dir_ = dir.path();
    // QTemporaryDir opens the folder to its creator alone, so when root made it, postgres must own
    // it before initdb can write there.
    if (::geteuid() == 0)
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), dir_});
    QTcpServer probe;   // a free port for the server
    probe.listen(QHostAddress::LocalHost);
    // Kept for the object's whole life, so a server stopped and started again answers at the same
    // address and parameters taken earlier still fit.
    port_ = probe.serverPort();
    probe.close();
    // "trust" asks for no password, which is why params() passes an empty one. Skipping the sync
    // to disk saves time on data that is thrown away.
    runAsOwner(QStringLiteral("initdb"), {QStringLiteral("-D"), dir_ + QStringLiteral("/data"), QStringLiteral("-U"),
                                          QStringLiteral("postgres"), QStringLiteral("-A"), QStringLiteral("trust"),
                                          QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                                          QStringLiteral("--no-sync")});
    start();
}

PrivateCluster::~PrivateCluster()
{
    // The server must be down before its folder goes. A test that called stop() has to call
    // start() again before this point, as pg_ctl fails when no server runs and that counts as a
    // test failure.
    stop();
    QDir(dir_).removeRecursively();
}

void PrivateCluster::start()
{
    // "-w" waits until the server is ready, so a caller can connect on return. The socket goes
    // into the cluster's own folder, and lc_messages=C keeps the server's messages in English on
    // any machine.
    runAsOwner(QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), dir_ + QStringLiteral("/data"), QStringLiteral("-l"), dir_ + QStringLiteral("/server.log"),
                QStringLiteral("-w"), QStringLiteral("-o"),
                QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2 -c fsync=off -c lc_messages=C").arg(port_).arg(dir_),
                QStringLiteral("start")});
}

void PrivateCluster::stop()
{
    // "fast" rolls back and disconnects the open sessions instead of waiting for them to leave;
    // "-w" returns once the server is down.
    runAsOwner(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dir_ + QStringLiteral("/data"), QStringLiteral("-m"),
                                          QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
}

ConnectionParams PrivateCluster::params() const
{
    ConnectionParams p{QStringLiteral("127.0.0.1"), port_, QStringLiteral("postgres"), QStringLiteral("postgres"), QString()};
    p.lockTimeoutMs = 0;
    p.idleInTransactionTimeoutMs = 0;
    p.statementTimeoutMs = 0;
    p.longStatementTimeoutMs = 0;
    return p;
}

void superuserExec(const QString &database, const QString &sql) { adminExec(database, sql); }

PreparedRuns::PreparedRuns(Connection &connection) : connection_(connection)
{
    // The view shows only the statements of the session that asks, so it is read over the watched
    // connection itself. Generic and custom plans together make the number of runs.
    Query q(&connection_);
    q.SQL().SetText(QStringLiteral("SELECT name, generic_plans + custom_plans AS runs FROM pg_prepared_statements"));
    q.Open();
    for (; !q.Eof(); q.Next())
        before_.insert(q.FieldByName(QStringLiteral("name")).AsString(), q.FieldByName(QStringLiteral("runs")).AsInteger());
}

PreparedRuns::Use PreparedRuns::Since(const QString &like) const
{
    Query q(&connection_);
    // Quotes in the pattern are doubled, so they stay inside the SQL literal.
    q.SQL().SetText(QStringLiteral("SELECT name, generic_plans + custom_plans AS runs FROM pg_prepared_statements"
                                   " WHERE statement LIKE '%1'").arg(QString(like).replace(QLatin1Char('\''), QStringLiteral("''"))));
    q.Open();
    Use use;
    for (; !q.Eof(); q.Next()) {
        // A statement unknown at the start counts from 0. One with 3 runs then and 5 now adds 1
        // statement and 2 runs; one that did not run since adds nothing.
        const int runs = q.FieldByName(QStringLiteral("runs")).AsInteger()
                         - before_.value(q.FieldByName(QStringLiteral("name")).AsString(), 0);
        if (runs > 0) {
            ++use.statements;
            use.runs += runs;
        }
    }
    return use;
}

bool waitingForLock(Connection &watcher, int pid)
{
    Query q(&watcher);
    // count(*) gives one row even when nothing waits, so the field can be read without a test for
    // an empty result.
    q.SQL().SetText(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = :p::int AND NOT granted"));
    q.ParamByName(QStringLiteral("p")).SetValue(pid);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

std::optional<bool> waitingAfterWritingTo(Connection &watcher, int pid, const QString &table)
{
    Query q(&watcher);
    // The outer query gives a row only while the process waits, so an empty result means "not
    // waiting" and not "no write". RowExclusiveLock is the table lock that INSERT, UPDATE and
    // DELETE take. The table's name is looked up in the watcher's search_path, and an unknown one
    // is an error.
    q.SQL().SetText(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_locks WHERE pid = :p::int AND relation = "
                                   "CAST(:t AS regclass) AND mode = 'RowExclusiveLock') FROM pg_locks"
                                   " WHERE pid = :p::int AND NOT granted"));
    q.ParamByName(QStringLiteral("p")).SetValue(pid);
    q.ParamByName(QStringLiteral("t")).SetValue(table);
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    return q.Fields(0).AsBoolean();
}

std::unique_ptr<QLockFile> lockClusterRoles()
{
    // The file lies in the shared cluster's socket folder, so test programs on that cluster meet
    // at the same lock. The caller must keep the returned object while it changes roles, since its
    // destruction releases the lock.
    auto trava = std::make_unique<QLockFile>(cluster().socketDir + QStringLiteral("/papeis.lock"));
    // With 0 no age makes the lock stale, so a suite may hold it beyond QLockFile's default of 30
    // seconds.
    trava->setStaleLockTime(0);
    if (!trava->lock())
        ADD_FAILURE() << "could not lock " << trava->fileName().toStdString();
    return trava;
}

} // namespace testdb

DatabaseSuite::DatabaseSuite(const QString &hint) : name_(testdb::createDatabase(hint))
{
    geral_ = new Connection(kSharedDatabaseName);
    db_ = new Connection(kSessionConnectionName);
    geral_->Open(testdb::params(name_));
    db_->Open(testdb::params(name_));
}

DatabaseSuite::~DatabaseSuite()
{
    // Both connections go before the database they are open on.
    delete geral_;
    delete db_;
    // An exception that left a destructor would end the whole test program.
    try {
        testdb::dropDatabase(name_);
    } catch (const Exception &) {
        // a throwaway cluster: a database left behind goes with it
    }
}
