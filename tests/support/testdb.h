// The test run's PostgreSQL cluster (started by the CTest fixture "testdb_start") and a fresh
// database per suite, copied from the template built from db/.
#pragma once
#include "platform/data/connection.h"

#include <QHash>
#include <QLockFile>
#include <QString>
#include <memory>
#include <optional>

namespace testdb {

// Where the cluster is; fails the calling test when the fixture did not run.
struct Cluster {
    QString socketDir;
    int port = 0;
    QString dataDir;   // its log is server.log there (scripts/pgcluster.sh)
};
const Cluster &cluster();

// The schema owner's login, as db/apply.sh creates it.
inline const QString kOwner = QStringLiteral("LOJARA");
inline const QString kOwnerPassword = QStringLiteral("lojara");

// Creates a fresh database from the template and returns its name.
QString createDatabase(const QString &hint);
void dropDatabase(const QString &name);

// Parameters for a TCP connection as the schema owner (or another user). Lock waits, idle
// transactions and statements are not bounded here (lock_timeout,
// idle_in_transaction_session_timeout and statement_timeout 0), so a test held at a lock
// waits for the session that holds it however slow the machine; the tests of those bounds
// set them themselves.
ConnectionParams params(const QString &database, const QString &user = kOwner,
                        const QString &password = kOwnerPassword);

// Opens the connection again with the lock wait of a station (the program's default,
// ConnectionParams::kDefaultLockTimeoutMs), for the tests that meet another station's lock as
// the user does; call it before the datasets on the connection are opened.
void reopenWithStationLockWait(Connection &connection);

// A cluster of a test's own (a bare one, without the template database), for tests that stop
// and start the server; the shared cluster serves every other suite at the same time. Its
// folder is a fresh one under /tmp, whatever the tests' temporary folder.
class PrivateCluster {
public:
    PrivateCluster();    // creates and starts it; fails the calling test when it cannot
    ~PrivateCluster();   // stops it and removes its folder
    ConnectionParams params() const;   // the superuser on database "postgres", over TCP
    void stop();
    void start();

private:
    QString dir_;
    int port_ = 0;
};

// Runs SQL as the superuser on a database (for fixtures that need it).
void superuserExec(const QString &database, const QString &sql);

// Held while a suite installs the demo's people: login roles belong to the whole cluster, and
// two sessions changing one role's password at once fail ("tuple concurrently updated"), so the
// suites that install the demo on the shared cluster take turns.
std::unique_ptr<QLockFile> lockClusterRoles();

// Whether the server process of that id waits for a lock now, as another session (the watcher)
// reads pg_locks.
bool waitingForLock(Connection &watcher, int pid);
// For the server process of that id waiting for a lock now: whether it holds the lock a write
// on the table takes (it had begun writing there before it waited); nothing when it does not
// wait.
std::optional<bool> waitingAfterWritingTo(Connection &watcher, int pid, const QString &table);

// The prepared statements a session ran from now on, among those whose text matches a LIKE
// pattern: how many statements and how many runs. The session's datasets share a statement
// per text and keep it after they close, so statements prepared before are counted only
// when they run again.
class PreparedRuns {
public:
    explicit PreparedRuns(Connection &connection);
    struct Use {
        int statements = 0;
        int runs = 0;
    };
    Use Since(const QString &like) const;

private:
    Connection &connection_;
    QHash<QString, int> before_;   // runs of each statement by name
};

} // namespace testdb

// A suite's own database: created once for the suite, with the shared connections "Geral"
// (DBGeral) and "Db" (dmGeral.Db) open on it.
class DatabaseSuite {
public:
    explicit DatabaseSuite(const QString &hint);
    ~DatabaseSuite();
    const QString &Name() const { return name_; }
    Connection &Geral() { return *geral_; }
    Connection &Db() { return *db_; }
    // Runs statements on "Geral" outside any transaction.
    void Exec(const QString &sql) { geral_->ExecuteDirect(sql); }

private:
    QString name_;
    Connection *geral_ = nullptr;
    Connection *db_ = nullptr;
};
