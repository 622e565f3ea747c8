// The test run's PostgreSQL cluster (started by the CTest fixture "testdb_start") and a fresh
// database per suite, copied from the template built from db/.
#pragma once
#include "platform/data/connection.h"

#include <QString>

namespace testdb {

// Where the cluster is; fails the calling test when the fixture did not run.
struct Cluster {
    QString socketDir;
    int port = 0;
};
const Cluster &cluster();

// The schema owner's login, as db/apply.sh creates it.
inline const QString kOwner = QStringLiteral("LOJARA");
inline const QString kOwnerPassword = QStringLiteral("lojara");

// Creates a fresh database from the template and returns its name.
QString createDatabase(const QString &hint);
void dropDatabase(const QString &name);

// Parameters for a TCP connection as the schema owner (or another user).
ConnectionParams params(const QString &database, const QString &user = kOwner,
                        const QString &password = kOwnerPassword);

// Runs SQL as the superuser on a database (for fixtures that need it).
void superuserExec(const QString &database, const QString &sql);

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
