#include "support/testdb.h"
#include "platform/exception.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>
#include <cstdlib>

namespace testdb {

const Cluster &cluster()
{
    static Cluster c = [] {
        Cluster out;
        const QString state = qEnvironmentVariable("LJ_TESTDB_STATE");
        QFile f(state + QStringLiteral("/conn.env"));
        if (state.isEmpty() || !f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "PostgreSQL de testes não iniciado: rode pelo ctest (fixture testdb_start) "
                             "ou 'scripts/testdb.sh start DIR' com LJ_TESTDB_STATE=DIR";
            std::abort();
        }
        for (const QByteArray &line : f.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq < 0)
                continue;
            const QByteArray key = line.left(eq), value = line.mid(eq + 1).trimmed();
            if (key == "LJ_TEST_PGSOCKET")
                out.socketDir = QString::fromLocal8Bit(value);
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
    const QString name = QStringLiteral("testdb-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(cluster().socketDir);
        db.setPort(cluster().port);
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("postgres"));
        if (!db.open())
            throw EDatabaseError(db.lastError().text());
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw Connection::ErrorFrom(q.lastError());
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

QString createDatabase(const QString &hint)
{
    QString base = hint.toLower();
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    const QString name = QStringLiteral("t_%1_%2").arg(base.left(30)).arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    adminExec(QStringLiteral("postgres"),
              QStringLiteral("CREATE DATABASE %1 TEMPLATE lj_template OWNER \"%2\"").arg(name, kOwner));
    adminExec(QStringLiteral("postgres"),
              QStringLiteral("ALTER DATABASE %1 SET search_path = \"%2\", public, oracle, pg_catalog").arg(name, kOwner));
    return name;
}

void dropDatabase(const QString &name)
{
    adminExec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

ConnectionParams params(const QString &database, const QString &user, const QString &password)
{
    return {QStringLiteral("127.0.0.1"), cluster().port, database, user, password};
}

void superuserExec(const QString &database, const QString &sql) { adminExec(database, sql); }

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
    delete geral_;
    delete db_;
    try {
        testdb::dropDatabase(name_);
    } catch (const Exception &) {
        // a throwaway cluster: a database left behind goes with it
    }
}
