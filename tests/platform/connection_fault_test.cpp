// The data layer when the session is lost (also with a COMMIT under way, or inside a unit of
// work), when the server or the network stops answering, when another station holds a lock,
// when the server's defaults change, and the statement text on its way to the server.
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "support/answerer_script.h"
#include "support/loopbackproxy.h"
#include "support/testdb.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QMetaType>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kLost = u"A conexão com o banco de dados foi perdida. Verifique a rede e o servidor e tente a operação "
                      "novamente: as alterações que ainda não foram gravadas continuam na tela."_s;
const QString kLockPrefix = u"Tempo de espera esgotado: o registro está bloqueado por outra estação"_s;

// Writes the inserted rows of a dataset through one statement, prepared once and kept.
class ItemWriter : public UpdateObject {
public:
    void Apply(UpdateKind kind) override
    {
        if (!insert_) {
            insert_ = std::make_unique<Query>(dataSet_->GetConnection());
            insert_->SQL().Add(u"INSERT INTO tf_item (id, des) VALUES (:ID, :DES)"_s);
        }
        if (kind != UpdateKind::Insert)
            throw EDatabaseError(u"só inclusões"_s);
        insert_->ParamByName(u"ID"_s).SetValue(dataSet_->FieldByName(u"id"_s).Value());
        insert_->ParamByName(u"DES"_s).SetValue(dataSet_->FieldByName(u"des"_s).Value());
        insert_->ExecSQL();
    }

private:
    std::unique_ptr<Query> insert_;
};

int count(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().Add(sql);
    q.Open();
    return q.Fields(0).AsInteger();
}

// Waits, on the server, until the session of that pid waits for a lock (false when `done`
// is ready first).
bool waitUntilBlocked(Connection &watcher, int pid, const std::shared_future<void> &done)
{
    while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        Query q(&watcher);
        q.SQL().Add(u"SELECT count(*) FROM pg_locks WHERE pid = :P AND NOT granted"_s);
        q.ParamByName(u"P"_s).SetAsInteger(pid);
        q.Open();
        if (q.Fields(0).AsInteger() > 0)
            return true;
    }
    return false;
}

QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// Writes each inserted row of a dataset as a stock movement (tf_mov) and adds its quantity to
// the balance (tf_estoque): a row written twice shows in both.
class MovementWriter : public UpdateObject {
public:
    void Apply(UpdateKind kind) override
    {
        if (kind != UpdateKind::Insert)
            throw EDatabaseError(u"só inclusões"_s);
        if (!write_) {
            write_ = std::make_unique<Query>(dataSet_->GetConnection());
            write_->SQL().Add(u"WITH m AS (INSERT INTO tf_mov (id, qtd) VALUES (:ID, :QTD) RETURNING qtd) "
                              "UPDATE tf_estoque SET qtd = tf_estoque.qtd + m.qtd FROM m WHERE tf_estoque.id = 1"_s);
        }
        write_->ParamByName(u"ID"_s).SetValue(dataSet_->FieldByName(u"id"_s).Value());
        write_->ParamByName(u"QTD"_s).SetValue(dataSet_->FieldByName(u"qtd"_s).Value());
        write_->ExecSQL();
    }

private:
    std::unique_ptr<Query> write_;
};

// The value of a TCP option of the connection's socket.
int socketOption(Connection &c, int level, int option)
{
    const QVariant h = c.Database().driver()->handle();
    PGconn *conn = *static_cast<PGconn *const *>(h.constData());
    int value = -1;
    socklen_t size = sizeof value;
    if (getsockopt(PQsocket(conn), level, option, &value, &size) != 0)
        return -1;
    return value;
}

} // namespace

class ConnectionFaultTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"connfault"_s);
        suite->Exec(u"CREATE TABLE tf_item (id integer PRIMARY KEY, des varchar(40));"
                    "CREATE TABLE tf_saldo (id integer PRIMARY KEY, qtd integer);"
                    "INSERT INTO tf_saldo VALUES (1, 10);"
                    "CREATE TABLE tf_mov (id integer, qtd integer);"
                    "CREATE TABLE tf_estoque (id integer PRIMARY KEY, qtd integer);"
                    "INSERT INTO tf_estoque VALUES (1, 0)"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override { suite->Exec(u"DELETE FROM tf_item"_s); }
    static DatabaseSuite *suite;
};
DatabaseSuite *ConnectionFaultTest::suite = nullptr;

// A session terminated while it applies 1,000 cached rows, held at a row of another station:
// nothing is written, the user reads one message, the dataset keeps every row, and the same
// datasets save all of them once the connection is back.
TEST_F(ConnectionFaultTest, SessionKilledInTheMiddleOfAnApplyLosesNothingTyped)
{
    // Station B holds row 500: A's insert of that key waits for B's transaction.
    suite->Db().StartTransaction();
    suite->Db().ExecuteDirect(u"INSERT INTO tf_item VALUES (500, 'B')"_s);

    std::promise<int> pidA;
    std::promise<void> killed, released;
    std::promise<void> firstApplyDone;
    std::shared_future<void> firstDone = firstApplyDone.get_future().share();
    struct Seen {
        QString firstMessage, sqlState, laterMessage;
        bool connectedAfterLoss = true, inTransactionAfterLoss = true;
        int cachedAfterLoss = -1;
        bool pendingAfterLoss = false;
        QString secondApplyError;
        bool pendingAfterSave = true;
    } seen;
    const QString database = suite->Name();
    std::thread a([&] {
        Connection c(u"EstacaoA"_s);
        c.Open(testdb::params(database));
        ItemWriter writer;
        Query ds(&c);
        ds.SQL().Add(u"SELECT id, des FROM tf_item WHERE id < 0"_s);
        ds.SetCachedUpdates(true);
        ds.SetUpdateObject(&writer);
        ds.Open();
        for (int i = 1; i <= 1000; ++i) {
            ds.Append();
            ds.FieldByName(u"id"_s).SetAsInteger(i);
            ds.FieldByName(u"des"_s).SetAsString(u"item %1"_s.arg(i));
            ds.Post();
        }
        pidA.set_value(c.BackendPid());
        try {
            c.ApplyUpdates({&ds});
        } catch (const EDatabaseError &e) {
            seen.firstMessage = e.Message();
            seen.sqlState = e.SqlState();
        }
        seen.connectedAfterLoss = c.Connected();
        seen.inTransactionAfterLoss = c.InTransaction();
        seen.cachedAfterLoss = ds.RecordCount();
        seen.pendingAfterLoss = ds.UpdatesPending();
        firstApplyDone.set_value();
        released.get_future().wait();
        // The user saves again: the connection comes back, the writer's statement is prepared
        // again on the new session, and every row is written once.
        try {
            c.ApplyUpdates({&ds});
        } catch (const Exception &e) {
            seen.secondApplyError = e.Message();
        }
        seen.pendingAfterSave = ds.UpdatesPending();
    });
    const int pid = pidA.get_future().get();
    const bool blocked = waitUntilBlocked(suite->Geral(), pid, firstDone);
    EXPECT_TRUE(blocked) << "A finished its apply without meeting B's row";
    if (blocked)
        suite->Geral().ExecuteDirect(u"SELECT pg_terminate_backend(%1)"_s.arg(pid));
    firstDone.wait();
    suite->Db().Rollback();
    EXPECT_EQ(count(suite->Geral(), u"SELECT count(*) FROM tf_item"_s), 0);
    released.set_value();
    a.join();

    EXPECT_EQ(seen.firstMessage, kLost);
    EXPECT_FALSE(seen.connectedAfterLoss);
    EXPECT_FALSE(seen.inTransactionAfterLoss);
    EXPECT_EQ(seen.cachedAfterLoss, 1000);
    EXPECT_TRUE(seen.pendingAfterLoss);
    EXPECT_EQ(seen.secondApplyError, QString());
    EXPECT_FALSE(seen.pendingAfterSave);
    EXPECT_EQ(count(suite->Geral(), u"SELECT count(*) FROM tf_item"_s), 1000);
    EXPECT_EQ(count(suite->Geral(), u"SELECT count(DISTINCT des) FROM tf_item WHERE des = 'item ' || id"_s), 1000);
}

// The server stopped and started again: the first call after it says the session was lost,
// a call while the server is still down says it again, and the first call once the server is
// back works, with a dataset prepared before the restart.
TEST_F(ConnectionFaultTest, ServerStoppedAndStartedAgain)
{
    // The tests' temporary folder is one the server's owner cannot enter, as it is for a
    // checkout in root's home: the private cluster is made elsewhere all the same.
    QTemporaryDir closed;
    ASSERT_TRUE(QFile::setPermissions(closed.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", closed.path().toLocal8Bit());
    std::optional<testdb::PrivateCluster> cluster;
    cluster.emplace();
    if (tmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);
    testdb::PrivateCluster &server = *cluster;
    Connection c(u"ServidorReiniciado"_s);
    c.Open(server.params());
    Query q(&c);
    q.SQL().Add(u"SELECT :N::int + 1 AS v"_s);
    q.ParamByName(u"N"_s).SetAsInteger(1);
    q.Open();
    EXPECT_EQ(q.FieldByName(u"v"_s).AsInteger(), 2);
    c.ExecuteDirect(u"CREATE TABLE t (id int)"_s);

    server.stop();
    EXPECT_EQ(messageOf([&] { q.Refresh(); }), kLost);
    EXPECT_FALSE(c.Connected());
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(messageOf([&] { q.Refresh(); }), kLost) << "the server is still down";

    server.start();
    q.ParamByName(u"N"_s).SetAsInteger(41);
    EXPECT_EQ(messageOf([&] { q.Refresh(); }), QString());
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(q.FieldByName(u"v"_s).AsInteger(), 42);

    // Lost inside a unit of work: the unit's later statements never run outside it, and the
    // connection comes back once the unit has ended.
    {
        UnitOfWork unit(c);
        c.ExecuteDirect(u"INSERT INTO t VALUES (1)"_s);
        server.stop();
        server.start();
        EXPECT_EQ(messageOf([&] { c.ExecuteDirect(u"INSERT INTO t VALUES (2)"_s); }), kLost);
        EXPECT_EQ(messageOf([&] { c.ExecuteDirect(u"INSERT INTO t VALUES (3)"_s); }), kLost);
        EXPECT_EQ(messageOf([&] { unit.Commit(); }), kLost);
    }
    EXPECT_EQ(count(c, u"SELECT count(*) FROM t"_s), 0);
    EXPECT_TRUE(c.Connected());
}

// A second station that meets a row held by another one gets the lock message within its
// lock wait, and the same save works once the row is free.
TEST_F(ConnectionFaultTest, ASecondStationBlockedByAHeldRowGetsTheLockMessage)
{
    suite->Db().StartTransaction();
    suite->Db().ExecuteDirect(u"UPDATE tf_saldo SET qtd = qtd + 1 WHERE id = 1"_s);

    ConnectionParams p = testdb::params(suite->Name());
    p.lockTimeoutMs = 100;
    Connection station(u"SegundaEstacao"_s);
    station.Open(p);
    Query upd(&station);
    upd.SQL().Add(u"UPDATE tf_saldo SET qtd = qtd - :Q WHERE id = 1"_s);
    upd.ParamByName(u"Q"_s).SetAsInteger(3);
    QString message, sqlState;
    try {
        UnitOfWork unit(station);
        upd.ExecSQL();
        unit.Commit();
    } catch (const EDatabaseError &e) {
        message = e.Message();
        sqlState = e.SqlState();
    }
    EXPECT_EQ(message, kLockPrefix + u" (tabela TF_SALDO). Tente a operação novamente em alguns instantes."_s);
    EXPECT_EQ(sqlState, u"55P03"_s);
    EXPECT_TRUE(station.Connected());
    EXPECT_FALSE(station.InTransaction());

    suite->Db().Rollback();
    {
        UnitOfWork unit(station);
        upd.ExecSQL();
        unit.Commit();
    }
    EXPECT_EQ(count(suite->Geral(), u"SELECT qtd FROM tf_saldo WHERE id = 1"_s), 7);
    suite->Exec(u"UPDATE tf_saldo SET qtd = 10"_s);
}

// What every session is set to, whatever the server's or the database's defaults say.
TEST_F(ConnectionFaultTest, SessionSettingsArePinnedAtConnect)
{
    const QString database = testdb::createDatabase(u"connfault_pinned"_s);
    testdb::superuserExec(u"postgres"_s,
                          u"ALTER DATABASE %1 SET standard_conforming_strings = off; "
                          "ALTER DATABASE %1 SET search_path = oracle, pg_catalog; "
                          "ALTER DATABASE %1 SET lock_timeout = 0; "
                          "ALTER DATABASE %1 SET jit = on"_s.arg(database));
    {
        ConnectionParams p = testdb::params(database);
        p.lockTimeoutMs = ConnectionParams::kDefaultLockTimeoutMs;
        p.idleInTransactionTimeoutMs = ConnectionParams::kDefaultIdleInTransactionTimeoutMs;
        p.statementTimeoutMs = ConnectionParams::kDefaultStatementTimeoutMs;
        p.longStatementTimeoutMs = ConnectionParams::kDefaultLongStatementTimeoutMs;
        Connection shared(u"CompartilhadaFixada"_s);
        shared.SetShared(true);
        shared.Open(p);
        Connection own(u"PropriaFixada"_s);
        own.Open(p);
        EXPECT_FALSE(own.Shared());

        auto show = [](Connection &c, const QString &setting) {
            Query q(&c);
            q.SQL().Add(u"SELECT current_setting(:S) AS v"_s);
            q.ParamByName(u"S"_s).SetAsString(setting);
            q.Open();
            return q.FieldByName(u"v"_s).AsString();
        };
        EXPECT_EQ(show(shared, u"standard_conforming_strings"_s), u"on"_s);
        EXPECT_EQ(show(shared, u"client_encoding"_s), u"UTF8"_s);
        EXPECT_EQ(show(shared, u"search_path"_s), u"\"LOJARA\", public, oracle, pg_catalog"_s);
        EXPECT_EQ(show(shared, u"lock_timeout"_s), u"5s"_s);
        EXPECT_EQ(show(shared, u"idle_in_transaction_session_timeout"_s), u"10min"_s);
        EXPECT_EQ(show(own, u"lock_timeout"_s), u"5s"_s);
        // a private session left idle inside a transaction is ended by the server too
        EXPECT_EQ(show(own, u"idle_in_transaction_session_timeout"_s), u"10min"_s);
        // The window thread's statements are bounded; a connection of a worker thread (a
        // report or a batch routine) has the long bound.
        EXPECT_EQ(show(shared, u"statement_timeout"_s), u"30s"_s);
        EXPECT_EQ(shared.StatementTimeoutMs(), 30000);
        std::thread([&] {
            Connection worker(u"TrabalhadorFixado"_s);
            worker.Open(p);
            EXPECT_EQ(show(worker, u"statement_timeout"_s), u"10min"_s);
        }).join();
        // A peer that vanishes is noticed: TCP keepalives and the bound on unacknowledged data.
        EXPECT_EQ(socketOption(shared, SOL_SOCKET, SO_KEEPALIVE), 1);
        EXPECT_EQ(socketOption(shared, IPPROTO_TCP, TCP_KEEPIDLE), 30);
        EXPECT_EQ(socketOption(shared, IPPROTO_TCP, TCP_KEEPINTVL), 10);
        EXPECT_EQ(socketOption(shared, IPPROTO_TCP, TCP_KEEPCNT), 3);
        EXPECT_EQ(socketOption(shared, IPPROTO_TCP, TCP_USER_TIMEOUT), 30000);
        // and the server notices a station that vanished as soon, on every session
        for (Connection *c : {&shared, &own}) {
            EXPECT_EQ(show(*c, u"tcp_keepalives_idle"_s), u"30"_s) << c->Name().toStdString();
            EXPECT_EQ(show(*c, u"tcp_keepalives_interval"_s), u"10"_s) << c->Name().toStdString();
            EXPECT_EQ(show(*c, u"tcp_keepalives_count"_s), u"3"_s) << c->Name().toStdString();
            EXPECT_EQ(show(*c, u"tcp_user_timeout"_s), u"30000"_s) << c->Name().toStdString();
        }

        // No session compiles a plan, however costly the plan is priced: not the shared or the
        // private one, not a worker's, not one connected again after the server ended it, and
        // not after a RESET ALL, which puts back the session's defaults.
        const auto compiles = [](Connection &c) {
            Query q(&c);
            q.SQL().Add(u"EXPLAIN SELECT count(*) FROM generate_series(1, 100000000) g"_s);
            q.Open();
            QStringList plan;
            for (; !q.Eof(); q.Next())
                plan << q.Fields(0).AsString();
            return plan.filter(u"JIT"_s).join(u' ');
        };
        for (Connection *c : {&shared, &own}) {
            EXPECT_EQ(show(*c, u"jit"_s), u"off"_s) << c->Name().toStdString();
            EXPECT_EQ(compiles(*c), QString()) << c->Name().toStdString();
        }
        std::thread([&] {
            Connection worker(u"TrabalhadorSemCompilar"_s);
            worker.Open(p);
            EXPECT_EQ(compiles(worker), QString());
        }).join();
        own.ExecuteDirect(u"RESET ALL"_s);
        EXPECT_EQ(compiles(own), QString());
        testdb::superuserExec(u"postgres"_s, u"SELECT pg_terminate_backend(%1, 5000)"_s.arg(own.BackendPid()));
        EXPECT_THROW(show(own, u"jit"_s), EConnectionLost);
        EXPECT_EQ(compiles(own), QString());
        {
            // a session of the same server without the connection's setting prices it past the
            // threshold and compiles it
            QSqlDatabase plain = QSqlDatabase::addDatabase(u"QPSQL"_s, u"SemAjustes"_s);
            plain.setHostName(p.host);
            plain.setPort(p.port);
            plain.setDatabaseName(database);
            plain.setUserName(p.user);
            plain.setPassword(p.password);
            ASSERT_TRUE(plain.open());
            QSqlQuery q(plain);
            ASSERT_TRUE(q.exec(u"EXPLAIN SELECT count(*) FROM generate_series(1, 100000000) g"_s));
            QStringList plan;
            while (q.next())
                plan << q.value(0).toString();
            EXPECT_FALSE(plan.filter(u"JIT"_s).isEmpty()) << plan.join(u'\n').toStdString();
        }
        QSqlDatabase::removeDatabase(u"SemAjustes"_s);

        // Typed text quoted by QuotedStr is one literal and comes back as typed, also with a
        // backslash before the quote (which the server would read as an escape with standard
        // strings off).
        const QString typed[] = {u"\\'; DELETE FROM tt_idf; --"_s, u"a\\"_s, u"O'Brien \\\\ x"_s};
        for (const QString &t : typed) {
            Query q(&shared);
            q.SQL().Add(u"SELECT "_s + QuotedStr(t) + u" AS v"_s);
            QString got;
            try {
                q.Open();
                got = q.FieldByName(u"v"_s).AsString();
            } catch (const Exception &e) {
                got = u"erro: "_s + e.Message();
            }
            EXPECT_EQ(got, t);
        }
    }
    testdb::dropDatabase(database);
}

// Statements reach the server as written: ":word", apostrophes and "?" inside comments, dollar
// bodies and escape strings stay as they are, and the result is what psql gives for the same
// text (with the parameter's value written in its place).
TEST_F(ConnectionFaultTest, StatementsReachTheServerAsWritten)
{
    struct Case {
        QString sql;        // for the dataset; ":P" is bound to `value`
        QString value;
        QString expected;   // written by hand
    };
    const Case cases[] = {
        // ":word" and an apostrophe in a line comment
        {u"SELECT 'it''s ' || :P::text AS v -- it's :word, isn't it?"_s, u"x"_s, u"it's x"_s},
        // an escape string with an escaped quote and a colon word inside
        {u"SELECT E'a\\'b :x \\\\' || :P::text AS v"_s, u"!"_s, u"a'b :x \\!"_s},
        // nested block comments holding a quote and a colon word
        {u"SELECT /* outer /* inner :x ' */ still comment :y ' */ :P::text AS v"_s, u"ok"_s, u"ok"_s},
        // jsonb's "?" operators
        {u"SELECT ('{\"a\":1}'::jsonb ? 'a')::text || ('{\"b\":1}'::jsonb ?| array['a'])::text || :P::text AS v"_s,
         u"."_s, u"truefalse."_s},
        // a dollar-quoted body with a colon word, a "?" and an apostrophe
        {u"SELECT $$ :x ? it's $$ || :P::text AS v"_s, u"z"_s, u" :x ? it's z"_s},
        {u"SELECT $tag$ a $$ b :c $tag$ || :P::text AS v"_s, u"?"_s, u" a $$ b :c ?"_s},
        // typed text holding what looks like SQL
        {u"SELECT :P::text || '' AS v"_s, u"it's ? :x $1 /* -- "_s, u"it's ? :x $1 /* -- "_s},
        // Unicode escapes and a doubled quote after a parameter
        {u"SELECT U&'d\\0061t\\+000061' || :P::text || 'x''y' AS v"_s, u"-"_s, u"data-x'y"_s},
        // the same without parameters
        {u"SELECT 'a' || '?' AS v -- :x it's"_s, QString(), u"a?"_s},
    };
    const testdb::Cluster &cl = testdb::cluster();
    for (const Case &c : cases) {
        Query q(&suite->Geral());
        q.SQL().Add(c.sql);
        QString got;
        try {
            if (!c.value.isNull())
                q.ParamByName(u"P"_s).SetAsString(c.value);
            q.Open();
            got = q.FieldByName(u"v"_s).AsString();
        } catch (const Exception &e) {
            got = u"erro: "_s + e.Message();
        }
        EXPECT_EQ(got, c.expected) << c.sql.toStdString();

        // psql, given the text with the value as a literal in place of ":P"
        QString literal = c.sql;
        if (!c.value.isNull())
            literal.replace(u":P::text"_s, QuotedStr(c.value) + u"::text"_s);
        QProcess psql;
        psql.start(u"/usr/lib/postgresql/15/bin/psql"_s,
                   {u"-X"_s, u"-A"_s, u"-t"_s, u"-h"_s, cl.socketDir, u"-p"_s, QString::number(cl.port), u"-U"_s,
                    u"postgres"_s, u"-d"_s, suite->Name(), u"-c"_s, literal});
        ASSERT_TRUE(psql.waitForFinished(60000));
        QString fromPsql = QString::fromUtf8(psql.readAllStandardOutput());
        if (fromPsql.endsWith(u'\n'))
            fromPsql.chop(1);
        EXPECT_EQ(fromPsql, c.expected) << "psql: " << literal.toStdString() << " "
                                        << psql.readAllStandardError().toStdString();
    }
}

// A NUL character cannot travel in a statement: typed text holding one is refused with a
// message before anything reaches the server.
TEST_F(ConnectionFaultTest, TypedTextWithANulCharacterIsRefused)
{
    const QString typed = u"abc"_s + QChar(0) + u"'); DELETE FROM tf_saldo; --"_s;
    const QString expected = u"O texto contém um caractere nulo (código 0), que o banco de dados não aceita. "
                             "Apague esse caractere e tente novamente."_s;
    Query ins(&suite->Geral());
    ins.SQL().Add(u"INSERT INTO tf_item (id, des) VALUES (1, :D)"_s);
    ins.ParamByName(u"D"_s).SetAsString(typed);
    EXPECT_EQ(messageOf([&] { ins.ExecSQL(); }), expected);
    EXPECT_EQ(messageOf([&] {
                  suite->Geral().ExecuteDirect(u"INSERT INTO tf_item (id, des) VALUES (2, "_s + QuotedStr(typed) + u")"_s);
              }),
              expected);
    EXPECT_EQ(count(suite->Geral(), u"SELECT count(*) FROM tf_item"_s), 0);
    EXPECT_EQ(count(suite->Geral(), u"SELECT count(*) FROM tf_saldo"_s), 1);
    EXPECT_TRUE(suite->Geral().Connected());
}

// Every database error carries a message.
TEST_F(ConnectionFaultTest, NoErrorMessageIsEmpty)
{
    EXPECT_FALSE(Connection::ErrorFrom(QSqlError()).Message().isEmpty());
    EXPECT_FALSE(Connection::ErrorFrom(QSqlError(u"driver"_s, QString(), QSqlError::ConnectionError)).Message().isEmpty());
    // a statement the server refuses inside a failed transaction
    suite->Geral().StartTransaction();
    EXPECT_FALSE(messageOf([&] { suite->Geral().ExecuteDirect(u"SELECT 1/0"_s); }).isEmpty());
    EXPECT_FALSE(messageOf([&] { suite->Geral().Commit(); }).isEmpty());
    EXPECT_FALSE(suite->Geral().InTransaction());
}

// The values a dataset reads are the ones Qt's driver gives for the same columns.
TEST_F(ConnectionFaultTest, ValuesReadAsTheDriverReadsThem)
{
    const QString sql =
        u"SELECT 1::int2 AS a, 2::int4 AS b, 3000000000::int8 AS c, -4::int8 AS d, 12345678901234567890.123456::numeric AS e,"
        " 1.5::float8 AS f, 2.25::float4 AS g, true AS h, DATE '2024-02-29' AS i, TIME '23:59:58.5' AS j,"
        " TIMESTAMP '2024-05-31 23:59:59.123' AS k, TIMESTAMPTZ '2024-05-31 23:59:59+00' AS l, '\\x00ff41'::bytea AS m,"
        " 'Calça'::text AS n, 'ab'::char(5) AS o, 'x'::varchar(10) AS p, NULL::int AS q, NULL::text AS r,"
        " to_date('01/02/2024 10:11:12','DD/MM/YYYY HH24:MI:SS') AS s, 'NaN'::float8 AS t, '{1,2}'::int[] AS u,"
        " TIMESTAMP '2025-02-01 10:20:00' AS v, TIMESTAMP '2018-11-04 00:30:00' AS w, TIMESTAMP '0001-01-01 00:00:00' AS x,"
        " DATE '0044-03-15 BC' AS y, TIMESTAMP '12345-01-01 00:00:00' AS z, DATE '2024-12-31' AS aa"_s;
    QSqlRecord rec;
    QVariantList values;
    {
        QSqlQuery qt(suite->Geral().Database());
        ASSERT_TRUE(qt.exec(sql)) << qt.lastError().text().toStdString();
        ASSERT_TRUE(qt.next());
        rec = qt.record();
        for (int i = 0; i < rec.count(); ++i)
            values.append(qt.value(i));
        qt.finish();
    }
    Query q(&suite->Geral());
    q.SQL().Add(sql);
    q.Open();
    ASSERT_EQ(q.FieldCount(), rec.count());
    for (int i = 0; i < rec.count(); ++i) {
        QVariant expected = values.at(i);
        if (expected.isNull())
            expected = QVariant();
        if (expected.typeId() == QMetaType::ULongLong)
            expected = QVariant(qlonglong(expected.toULongLong()));
        const QVariant got = q.Fields(i).Value();
        EXPECT_EQ(got.typeId(), expected.typeId()) << rec.fieldName(i).toStdString();
        if (expected.typeId() == QMetaType::Double && qIsNaN(expected.toDouble()))
            EXPECT_TRUE(qIsNaN(got.toDouble()));
        else
            EXPECT_EQ(got, expected) << rec.fieldName(i).toStdString() << " " << got.toString().toStdString() << " / "
                                     << expected.toString().toStdString();
    }
}

// A shared connection left inside a transaction beyond its idle bound loses its session on the
// server; the program reads the lost-session message, and works again once that unit ended.
TEST_F(ConnectionFaultTest, SharedConnectionIdleInATransactionIsEndedByTheServer)
{
    ConnectionParams p = testdb::params(suite->Name());
    p.idleInTransactionTimeoutMs = 50;
    Connection shared(u"CompartilhadaOciosa"_s);
    shared.SetShared(true);
    shared.Open(p);
    const int pid = shared.BackendPid();
    shared.StartTransaction();
    shared.ExecuteDirect(u"UPDATE tf_saldo SET qtd = 0"_s);
    // Wait, on the server, until it has ended the idle session.
    bool gone = false;
    while (!gone)
        gone = count(suite->Geral(), u"SELECT count(*) FROM pg_stat_activity WHERE pid = %1"_s.arg(pid)) == 0;

    EXPECT_EQ(messageOf([&] { shared.ExecuteDirect(u"UPDATE tf_saldo SET qtd = 1"_s); }), kLost);
    EXPECT_FALSE(shared.Connected());
    EXPECT_FALSE(shared.InTransaction());
    shared.Rollback();
    EXPECT_EQ(count(shared, u"SELECT qtd FROM tf_saldo WHERE id = 1"_s), 10);
    EXPECT_TRUE(shared.Connected());
}

// A COMMIT whose answer is lost on the way: the server is asked what became of it. Committed,
// the datasets are settled and the user is told the save was completed; never reached, the
// changes are still to be saved; and when the server cannot be asked, no save is repeated
// blindly: the next call asks again, and refuses once if the server had committed.
TEST_F(ConnectionFaultTest, ACommitWhoseAnswerIsLostIsNeverWrittenTwice)
{
    using Mode = testdb::LoopbackProxy::Mode;
    const QString confirmedAfterLoss = u"A conexão com o banco de dados caiu enquanto a gravação era confirmada, mas o "
                                       "servidor informa que a gravação foi concluída."_s;
    const QString unconfirmed = u"Não foi possível confirmar se a gravação foi concluída; confira antes de gravar de novo."_s;
    const QString earlierCompleted = u"A gravação que não pôde ser confirmada foi concluída no servidor. Confira os dados "
                                     "antes de gravar de novo."_s;
    struct Try {
        bool reachable;    // the proxy forwards again before this save
        QString message;   // what the save raised ("" when it returned)
        QStringList told;  // what the user was told besides
        bool pending;      // changes still to be saved afterwards
        QString rows;      // movements and balance on the server afterwards
    };
    struct Case {
        const char *what;
        Mode mode, then;
        std::vector<Try> tries;   // the first save, then the user saving again
    };
    const Case cases[] = {
        {"the server committed, its answer was lost", Mode::LoseCommitAnswer, Mode::Forward,
         {{false, QString(), {confirmedAfterLoss}, false, u"3:-6"_s}, {false, QString(), {}, false, u"3:-6"_s}}},
        {"the COMMIT never reached the server", Mode::LoseCommit, Mode::Forward,
         {{false, kLost, {}, true, u"0:0"_s}, {false, QString(), {}, false, u"3:-6"_s}}},
        {"the server committed and cannot be reached since", Mode::LoseCommitAnswer, Mode::Refuse,
         {{false, unconfirmed, {}, true, u"3:-6"_s},
          {false, unconfirmed, {}, true, u"3:-6"_s},
          {true, earlierCompleted, {}, false, u"3:-6"_s},
          {false, QString(), {}, false, u"3:-6"_s}}},
        {"the COMMIT never reached the server, which cannot be reached since", Mode::LoseCommit, Mode::Refuse,
         {{false, unconfirmed, {}, true, u"0:0"_s}, {true, QString(), {}, false, u"3:-6"_s}}},
    };
    ScriptedAnswerer answers;
    for (const Case &c : cases) {
        suite->Exec(u"DELETE FROM tf_mov; UPDATE tf_estoque SET qtd = 0"_s);
        testdb::LoopbackProxy proxy(testdb::cluster().port);
        Connection station(u"EstacaoProxy"_s);
        station.Open(proxy.Params(testdb::params(suite->Name())));
        MovementWriter writer;
        Query ds(&station);
        ds.SQL().Add(u"SELECT id, qtd FROM tf_mov WHERE id < 0"_s);
        ds.SetCachedUpdates(true);
        ds.SetUpdateObject(&writer);
        ds.Open();
        for (int i = 1; i <= 3; ++i) {
            ds.Append();
            ds.FieldByName(u"id"_s).SetAsInteger(i);
            ds.FieldByName(u"qtd"_s).SetAsInteger(-2);
            ds.Post();
        }
        proxy.SetMode(c.mode, c.then);
        for (size_t t = 0; t < c.tries.size(); ++t) {
            const Try &expected = c.tries[t];
            if (expected.reachable)
                proxy.SetMode(Mode::Forward);
            answers.Clear();
            EXPECT_EQ(messageOf([&] { station.ApplyUpdates({&ds}); }), expected.message) << c.what << ", try " << t;
            EXPECT_EQ(answers.Texts(), expected.told) << c.what << ", try " << t;
            EXPECT_EQ(ds.UpdatesPending(), expected.pending) << c.what << ", try " << t;
            EXPECT_EQ(ds.RecordCount(), 3) << c.what << ", try " << t;
            Query rows(&suite->Geral());
            rows.SQL().Add(u"SELECT (SELECT count(*) FROM tf_mov) || ':' || (SELECT qtd FROM tf_estoque) AS r"_s);
            rows.Open();
            EXPECT_EQ(rows.FieldByName(u"r"_s).AsString(), expected.rows) << c.what << ", try " << t;
        }
        EXPECT_EQ(proxy.CommitsLost(), 1) << c.what;
        EXPECT_FALSE(station.InTransaction()) << c.what;
    }
}

// A server or a network that answers nothing at all: the window's statement ends past its
// limit with the lost-session message, and the connection works again once the server
// answers. A server that answers but takes too long cancels the statement itself.
TEST_F(ConnectionFaultTest, AStatementNeverWaitsWithoutEndOnASilentServer)
{
    using Mode = testdb::LoopbackProxy::Mode;
    testdb::LoopbackProxy proxy(testdb::cluster().port);
    ConnectionParams p = proxy.Params(testdb::params(suite->Name()));
    p.statementTimeoutMs = 300;
    Connection station(u"EstacaoSilencio"_s);
    station.Open(p);
    EXPECT_EQ(count(station, u"SELECT 1"_s), 1);

    proxy.SetMode(Mode::Freeze);
    EXPECT_EQ(messageOf([&] { count(station, u"SELECT 2"_s); }), kLost);
    EXPECT_FALSE(station.Connected());
    // inside a unit: its writes are gone with the session, and it says so once more at its end
    proxy.SetMode(Mode::Forward);
    {
        UnitOfWork unit(station);
        station.ExecuteDirect(u"INSERT INTO tf_item VALUES (1, 'antes')"_s);
        proxy.SetMode(Mode::Freeze);
        EXPECT_EQ(messageOf([&] { station.ExecuteDirect(u"INSERT INTO tf_item VALUES (2, 'durante')"_s); }), kLost);
        proxy.SetMode(Mode::Forward);
        EXPECT_EQ(messageOf([&] { unit.Commit(); }), kLost);
    }
    EXPECT_EQ(count(station, u"SELECT count(*) FROM tf_item"_s), 0);
    EXPECT_TRUE(station.Connected());

    // A live server cancels a statement that waits past the limit (here on a row another
    // station holds, with no lock bound), in Portuguese, and the session stays.
    suite->Db().StartTransaction();
    suite->Db().ExecuteDirect(u"UPDATE tf_saldo SET qtd = qtd WHERE id = 1"_s);
    QString message, sqlState;
    try {
        station.ExecuteDirect(u"UPDATE tf_saldo SET qtd = qtd + 1 WHERE id = 1"_s);
    } catch (const EDatabaseError &e) {
        message = e.Message();
        sqlState = e.SqlState();
    }
    suite->Db().Rollback();
    EXPECT_EQ(message, u"O banco de dados não concluiu a instrução dentro do tempo limite de 300 milissegundos e ela "
                       "foi cancelada. Tente a operação novamente: as alterações que ainda não foram gravadas "
                       "continuam na tela."_s);
    EXPECT_EQ(sqlState, u"57014"_s);
    EXPECT_TRUE(station.Connected());
    EXPECT_EQ(count(station, u"SELECT qtd FROM tf_saldo WHERE id = 1"_s), 10);
}

// A network that froze under a unit of work: the layer gives the session up, while the server
// keeps it, idle in its transaction with the row it wrote locked. The next connect ends it (found
// by its process and its start), so the station's next write is not held by its own old session.
TEST_F(ConnectionFaultTest, ASessionGivenUpIsEndedOnTheServerAtTheNextConnect)
{
    testdb::LoopbackProxy proxy(testdb::cluster().port);
    ConnectionParams p = proxy.Params(testdb::params(suite->Name()));
    p.statementTimeoutMs = 300;
    p.lockTimeoutMs = 200;
    Connection station(u"EstacaoAbandonada"_s);
    station.Open(p);
    const int pid = station.BackendPid();
    const QString estado = u"SELECT count(*) FROM pg_stat_activity WHERE pid = %1 AND state = 'idle in transaction'"_s.arg(pid);
    {
        UnitOfWork unit(station);
        station.ExecuteDirect(u"UPDATE tf_saldo SET qtd = qtd + 1 WHERE id = 1"_s);
        proxy.StrandAt("SELECT 'rede congelada'");
        EXPECT_EQ(messageOf([&] { station.ExecuteDirect(u"SELECT 'rede congelada'"_s); }), kLost);
    }
    EXPECT_EQ(count(suite->Geral(), estado), 1);
    {
        UnitOfWork unit(station);
        station.ExecuteDirect(u"UPDATE tf_saldo SET qtd = qtd + 1 WHERE id = 1"_s);
        unit.Commit();
    }
    EXPECT_EQ(count(suite->Geral(), u"SELECT count(*) FROM pg_stat_activity WHERE pid = %1"_s.arg(pid)), 0);
    EXPECT_EQ(count(suite->Geral(), u"SELECT qtd FROM tf_saldo WHERE id = 1"_s), 11);
    suite->Exec(u"UPDATE tf_saldo SET qtd = 10"_s);
}

// Queries sent together to a server that answers nothing: the session is given up with the
// lost-connection message, neither query opens, and once the server answers both open.
TEST_F(ConnectionFaultTest, QueriesSentTogetherToASilentServerEndWithTheLostMessage)
{
    using Mode = testdb::LoopbackProxy::Mode;
    testdb::LoopbackProxy proxy(testdb::cluster().port);
    ConnectionParams p = proxy.Params(testdb::params(suite->Name()));
    p.statementTimeoutMs = 300;
    Connection station(u"EstacaoLote"_s);
    station.Open(p);
    Query a(&station), b(&station);
    a.SQL().Add(u"SELECT qtd FROM tf_saldo WHERE id = :ID"_s);
    b.SQL().Add(u"SELECT count(*) AS n FROM tf_item WHERE id > :ID"_s);
    auto abre = [&] {
        a.Close();
        b.Close();
        a.ParamByName(u"ID"_s).SetAsInteger(1);
        b.ParamByName(u"ID"_s).SetAsInteger(0);
        Query::OpenTogether({&a, &b});
    };
    abre();
    proxy.SetMode(Mode::Freeze);
    EXPECT_EQ(messageOf(abre), kLost);
    EXPECT_FALSE(station.Connected());
    EXPECT_FALSE(a.Active());
    EXPECT_FALSE(b.Active());
    proxy.SetMode(Mode::Forward);
    abre();
    EXPECT_EQ(a.FieldByName(u"qtd"_s).AsInteger(), 10);
    EXPECT_EQ(b.FieldByName(u"n"_s).AsInteger(), 0);
}

// A session lost inside a unit of work, or closed there: whatever the caller does next (Open,
// more writes, Close and Open again), nothing of the unit reaches the server outside it.
TEST_F(ConnectionFaultTest, NothingOfAUnitIsWrittenOutsideItOnceItsSessionIsGone)
{
    const std::function<void(Connection &)> ends[] = {
        [](Connection &c) {
            suite->Geral().ExecuteDirect(u"SELECT pg_terminate_backend(%1, 60000)"_s.arg(c.BackendPid()));
            EXPECT_EQ(messageOf([&] { c.ExecuteDirect(u"INSERT INTO tf_item VALUES (2, 'b')"_s); }), kLost);
        },
        [](Connection &c) { c.Close(); },
    };
    for (const auto &end : ends) {
        suite->Exec(u"DELETE FROM tf_item"_s);
        Connection c(u"UnidadeSemSessao"_s);
        c.Open(testdb::params(suite->Name()));
        {
            UnitOfWork unit(c);
            c.ExecuteDirect(u"INSERT INTO tf_item VALUES (1, 'a')"_s);
            end(c);
            EXPECT_EQ(messageOf([&] { c.Open(); }), kLost);
            EXPECT_EQ(messageOf([&] { c.ExecuteDirect(u"INSERT INTO tf_item VALUES (3, 'c')"_s); }), kLost);
            c.Close();
            EXPECT_EQ(messageOf([&] { c.Open(); }), kLost);
            EXPECT_EQ(messageOf([&] { c.ExecuteDirect(u"INSERT INTO tf_item VALUES (4, 'd')"_s); }), kLost);
            EXPECT_EQ(messageOf([&] { unit.Commit(); }), kLost);
        }
        EXPECT_EQ(count(suite->Geral(), u"SELECT count(*) FROM tf_item"_s), 0);
        c.Open();
        EXPECT_EQ(count(c, u"SELECT count(*) FROM tf_item"_s), 0);
    }
}
