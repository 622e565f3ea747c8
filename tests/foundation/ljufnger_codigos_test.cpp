// Codes from TT_COD, keys from ProximoCodigo, server time, day ranges, month helpers and
// scratch files, against the real server.
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QTime>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <memory>

// Draws record codes and keys from counters in a real PostgreSQL database, and checks the values,
// the stored counter and the messages, also when sessions compete or are lost. SetUp empties the
// counter and target tables, so a test states its own starting rows. suite->Geral() mostly carries
// the calls under test, while suite->Db() is a second session that reads committed values or holds
// a lock. GeraProximoCodigo is driven with a dataset in insert state, or in a transaction of its
// own with a key query. The month and scratch file tests need no database.
class CodigosTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(QStringLiteral("codigos"));
        // tt_tst has a fixed-width code and can be found from the short name TST; outra_tsv has a
        // varchar code and a name that must be passed to the call. recusa_cod is only defined here
        // and takes effect once a test attaches it to tt_cod.
        suite->Exec(QStringLiteral(
            "CREATE TABLE tt_tst (codfil char(3) NOT NULL, codtst char(5) NOT NULL, signat integer, nome varchar(20),"
            " PRIMARY KEY (codfil, codtst));"
            "CREATE TABLE outra_tsv (codfil char(3) NOT NULL, codtsv varchar(5) NOT NULL);"
            "CREATE OR REPLACE FUNCTION recusa_cod() RETURNS trigger LANGUAGE plpgsql AS"
            " $$ BEGIN RAISE EXCEPTION 'contador bloqueado'; END $$"));
    }
    static void TearDownTestSuite() { delete suite; suite = nullptr; }
    void SetUp() override
    {
        DefineTipoBanco(1);
        // A trigger left on tt_cod by an earlier test would refuse the counter updates of the next
        // ones, so it is dropped first. The raised message level silences the notice PostgreSQL
        // gives when there is no trigger to drop.
        suite->Exec(QStringLiteral("SET client_min_messages = warning; DROP TRIGGER IF EXISTS tg_recusa ON tt_cod;"
                                   "DELETE FROM tt_cod; DELETE FROM tt_tst; DELETE FROM outra_tsv"));
    }
    void TearDown() override { DefineTipoBanco(0); }

    // Reads through Db, so a change made on another connection shows only once it is committed. A
    // missing row gives -100, which cannot be mistaken for a counter of 0 or for the -1 of a
    // refused call.
    static double counter(const QString &filial, const QString &tabela)
    {
        Query q(&suite->Db());
        q.SQL() << QStringLiteral("SELECT ultcod FROM tt_cod WHERE filcod = :F AND codtab = :T");
        q.ParamByName(QStringLiteral("F")).SetAsString(filial);
        q.ParamByName(QStringLiteral("T")).SetAsString(tabela);
        q.Open();
        return q.IsEmpty() ? -100 : q.FieldByName(QStringLiteral("ultcod")).AsFloat();
    }
    // The caller's dataset, in insert state, as a screen has it when it asks for a code.
    static std::unique_ptr<Query> newRecord(Connection &c)
    {
        auto q = std::make_unique<Query>(&c);
        // The condition is never true: the query brings the columns of tt_tst but no rows.
        q->SQL() << QStringLiteral("SELECT * FROM tt_tst WHERE 1 = 0");
        q->Open();
        // The new row stays pending and empty; the call under test fills in branch and code, and
        // nothing is posted here.
        q->Insert();
        return q;
    }
    // The caller's dataset of the own-transaction mode: the target table by branch and code.
    static std::unique_ptr<Query> keyQuery(Connection &c)
    {
        auto q = std::make_unique<Query>(&c);
        // Returned closed and without parameter values. The parameters carry the same names as the
        // fields passed to GeraProximoCodigo, which uses the query to see whether a code is taken.
        q->SQL() << QStringLiteral("SELECT * FROM tt_tst WHERE codfil = :CODFIL AND codtst = :CODTST");
        return q;
    }

    static DatabaseSuite *suite;
    ScriptedAnswerer answerer;
};
DatabaseSuite *CodigosTest::suite = nullptr;

TEST_F(CodigosTest, NextCodeFromTheCounterRepairedFromTheTable)
{
    // setup is the SQL that prepares the case, expected the number returned, and code the same
    // number as text, padded with blanks on the left to the width of 5.
    struct Case {
        const char *setup;
        double expected;
        const char *code;
    };
    // In the second case the counter stands at 41 but 42 is already in the table, so 43 is due. In
    // the third the counter alone decides: 6 gives 7 although the table is empty. In the fourth
    // there is no counter and the largest code, 10, gives 11. In the last, 80 and 90 belong to
    // branch 002, so branch 001 goes from 3 to 4.
    const Case cases[] = {
        {"", 1, "    1"},                                                          // empty table, no counter
        {"INSERT INTO tt_cod VALUES ('001','TST',41); INSERT INTO tt_tst VALUES ('001','   42',2,'x')", 43, "   43"},
        {"INSERT INTO tt_cod VALUES ('001','TST',6)", 7, "    7"},
        {"INSERT INTO tt_tst VALUES ('001','    9',2,'a'), ('001','   10',2,'b')", 11, "   11"},
        {"INSERT INTO tt_cod VALUES ('001','TST',3), ('002','TST',80);"
         " INSERT INTO tt_tst VALUES ('002','   90',2,'outra filial')", 4, "    4"},
    };
    for (const Case &c : cases) {
        // Called by hand because the framework runs it once per test, not per case; without it the
        // rows of one case would change the next.
        SetUp();
        if (*c.setup)
            suite->Exec(QString::fromUtf8(c.setup));
        auto ds = newRecord(suite->Geral());
        const double r = GeraProximoCodigo(false, QStringLiteral("TST"), QStringLiteral("Teste"), *ds,
                                           QStringLiteral("CODFIL"), QStringLiteral("CODTST"), QStringLiteral("001"), 5, true);
        EXPECT_EQ(r, c.expected) << c.setup;
        EXPECT_EQ(ds->FieldByName(QStringLiteral("codtst")).AsString(), QString::fromLatin1(c.code)) << c.setup;
        EXPECT_EQ(ds->FieldByName(QStringLiteral("codfil")).AsString(), QStringLiteral("001"));
        // newRecord leaves signat empty, so the 2 comes from the call, which fills this field
        // besides branch and code.
        EXPECT_EQ(ds->FieldByName(QStringLiteral("signat")).AsInteger(), 2);
        // Read by the other session: with no transaction open on Geral, the moved counter must
        // already be committed.
        EXPECT_EQ(counter(QStringLiteral("001"), QStringLiteral("TST")), c.expected) << c.setup;
        EXPECT_TRUE(answerer.Shown().isEmpty());
    }
}

TEST_F(CodigosTest, OwnTransactionChecksThroughTheCallersQueryAndEndsItsUnit)
{
    // The counter proposes 5, which the table already has, so the answer is 6.
    suite->Exec(QStringLiteral("INSERT INTO tt_cod VALUES ('001','TST',4); INSERT INTO tt_tst VALUES ('001','    5',2,'x')"));
    auto ds = keyQuery(suite->Geral());
    EXPECT_EQ(GeraProximoCodigo(true, QStringLiteral("TST"), QStringLiteral("Teste"), *ds, QStringLiteral("CODFIL"),
                                QStringLiteral("CODTST"), QStringLiteral("001"), 5, true),
              6);
    // The call opened the transaction itself and must have ended it before returning.
    EXPECT_FALSE(suite->Geral().InTransaction());
    EXPECT_EQ(counter(QStringLiteral("001"), QStringLiteral("TST")), 6);   // committed: seen by another session

    // With a transaction already open nothing is tried.
    suite->Geral().StartTransaction();
    // Exactly -1 is expected here, and the check after the rollback shows the counter still at 6.
    EXPECT_EQ(GeraProximoCodigo(true, QStringLiteral("TST"), QStringLiteral("Teste"), *ds, QStringLiteral("CODFIL"),
                                QStringLiteral("CODTST"), QStringLiteral("001"), 5, true),
              -1);
    suite->Geral().Rollback();
    EXPECT_EQ(counter(QStringLiteral("001"), QStringLiteral("TST")), 6);
}

TEST_F(CodigosTest, NoCodeWhenEveryAttemptFindsItTakenOrLosesThePost)
{
    // Codes written by another program without padding: the largest text ("9") lies below a
    // taken code ("10"), so every attempt finds 10 taken. No code may be handed out.
    suite->Exec(QStringLiteral("INSERT INTO outra_tsv VALUES ('001','9'), ('001','10')"));
    auto ds = std::make_unique<Query>(&suite->Geral());
    // newRecord reads tt_tst, so this test builds its own dataset in insert state for outra_tsv.
    ds->SQL() << QStringLiteral("SELECT * FROM outra_tsv WHERE 1 = 0");
    ds->Open();
    ds->Insert();
    // A mark in the pending row: if that row survived the failed call, the field would still hold
    // x below.
    ds->FieldByName(QStringLiteral("codtsv")).SetAsString(QStringLiteral("x"));
    // Codes start at 1, so a result below 1 means that none was drawn. The last argument names the
    // table, which TSV alone would not lead to.
    EXPECT_LT(GeraProximoCodigo(false, QStringLiteral("TSV"), QStringLiteral("Teste"), *ds, QStringLiteral("CODFIL"),
                                QStringLiteral("CODTSV"), QStringLiteral("001"), 2, true, QStringLiteral("OUTRA_TSV")),
              1);
    // One box for the whole call, however many attempts it made.
    ASSERT_EQ(answerer.Shown().size(), 1);
    EXPECT_EQ(answerer.Shown().at(0).text, QStringLiteral("Não foi possível encontrar o próximo código para Teste"));
    EXPECT_EQ(answerer.Shown().at(0).caption, QStringLiteral("Erro nº 0"));
    // The pending row was given up and a new one started.
    EXPECT_EQ(ds->State(), DataSetState::Insert);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("codtsv")).IsNull());

    // Every post of the counter refused: five attempts, then no code, in the caller's own
    // transaction (kept usable by the savepoints) and in the own-transaction mode.
    answerer.Clear();
    // The counter row exists beforehand so that moving it is an UPDATE, the only operation this
    // trigger refuses.
    suite->Exec(QStringLiteral("INSERT INTO tt_cod VALUES ('001','TST',1);"
                               "CREATE TRIGGER tg_recusa BEFORE UPDATE ON tt_cod FOR EACH ROW EXECUTE FUNCTION recusa_cod()"));
    suite->Geral().StartTransaction();
    auto rec = newRecord(suite->Geral());
    EXPECT_LT(GeraProximoCodigo(false, QStringLiteral("TST"), QStringLiteral("Teste"), *rec, QStringLiteral("CODFIL"),
                                QStringLiteral("CODTST"), QStringLiteral("001"), 5, false),
              1);
    EXPECT_TRUE(answerer.Shown().isEmpty()) << "no box without the show-error flag";
    // After a failed statement PostgreSQL rejects everything in the transaction until a rollback,
    // at least to a savepoint. This SELECT would throw if the refused posts had left the
    // transaction in that state.
    suite->Geral().ExecuteDirect(QStringLiteral("SELECT 1"));   // the caller's transaction still works
    // Has to come before the next call: in the own-transaction mode an open transaction ends the
    // call with -1 at once, and the refused posts would not be reached.
    suite->Geral().Rollback();

    auto ds2 = keyQuery(suite->Geral());
    EXPECT_LT(GeraProximoCodigo(true, QStringLiteral("TST"), QStringLiteral("Teste"), *ds2, QStringLiteral("CODFIL"),
                                QStringLiteral("CODTST"), QStringLiteral("001"), 5, true),
              1);
    // No box was there before this call, so the one counted comes from it.
    EXPECT_EQ(answerer.Shown().size(), 1);
    EXPECT_FALSE(suite->Geral().InTransaction());
    // None of the refused posts has moved the counter.
    EXPECT_EQ(counter(QStringLiteral("001"), QStringLiteral("TST")), 1);
}

TEST_F(CodigosTest, TwoConnectionsAtTheSameTimeNeverGetTheSameCode)
{
    // Committed before either session starts, so both begin from 5.
    suite->Exec(QStringLiteral("INSERT INTO tt_cod VALUES ('001','TST',5)"));

    // Session B draws a code inside its transaction: the counter row stays locked until it ends.
    suite->Db().StartTransaction();
    auto dsB = newRecord(suite->Db());
    const double b = GeraProximoCodigo(false, QStringLiteral("TST"), QStringLiteral("Teste"), *dsB, QStringLiteral("CODFIL"),
                                       QStringLiteral("CODTST"), QStringLiteral("001"), 5, false);
    // B now holds 6, not yet committed, and the test makes no sense with another number, so it
    // stops here if it differs.
    ASSERT_EQ(b, 6);

    // Session A, on its own thread and connection, reads the counter B has not committed yet
    // (5) and wants 6; its post waits for B's lock.
    std::promise<int> pidA;
    std::promise<double> resultA;
    auto resultFuture = resultA.get_future();
    // Copied before the thread starts, so that A does not have to touch suite.
    const QString database = suite->Name();
    std::thread a([&] {
        double r = -100;
        try {
            Connection c(QStringLiteral("ConcorrenteA"));
            c.Open(testdb::params(database));
            pidA.set_value(c.BackendPid());
            auto ds = keyQuery(c);
            r = GeraProximoCodigo(true, QStringLiteral("TST"), QStringLiteral("Teste"), *ds, QStringLiteral("CODFIL"),
                                  QStringLiteral("CODTST"), QStringLiteral("001"), 5, false);
        } catch (...) {
            // Differs from the -100 that r starts with, so an exception can be told from a result
            // that was never assigned.
            r = -200;
        }
        resultA.set_value(r);
    });
    const int pid = pidA.get_future().get();
    // Wait (on the server, not on a clock) until A is blocked on B's row lock.
    bool blocked = false;
    // Also ends when A finishes, since an A that never met the lock would otherwise keep this loop
    // running forever; blocked then stays false and the expectation below reports it.
    while (!blocked && resultFuture.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        // Asks through Geral, because Db is in the middle of B's transaction.
        Query q(&suite->Geral());
        // A row that is not granted is a lock the process is still waiting for.
        q.SQL() << QStringLiteral("SELECT COUNT(*) AS n FROM pg_locks WHERE pid = :P AND NOT granted");
        q.ParamByName(QStringLiteral("P")).SetAsInteger(pid);
        q.Open();
        blocked = q.FieldByName(QStringLiteral("n")).AsInteger() > 0;
    }
    EXPECT_TRUE(blocked) << "A finished without meeting B's lock";

    // B writes its record and commits; A's post then finds the counter moved and tries again.
    suite->Db().ExecuteDirect(QStringLiteral("INSERT INTO tt_tst VALUES ('001','    6',2,'B')"));
    suite->Db().Commit();
    // Waits for A to end. A started from 5 and wanted 6, found that B had taken it, and must come
    // back with 7.
    const double resultOfA = resultFuture.get();
    a.join();

    EXPECT_EQ(resultOfA, 7);
    EXPECT_EQ(counter(QStringLiteral("001"), QStringLiteral("TST")), 7);
}

TEST_F(CodigosTest, KeysFromTheDatabaseFunction)
{
    // The first three calls share one counter, whether they use the default connection or are
    // given Db, so they run 1, 2, 3: the count lives in the database, not in a connection.
    EXPECT_EQ(ProximoSQUID(QStringLiteral("TT_UID"), QStringLiteral("001"), nullptr, 5), QStringLiteral("1"));
    EXPECT_EQ(ProximoSQUID(QStringLiteral("TT_UID"), QStringLiteral("001"), nullptr, 5), QStringLiteral("2"));
    EXPECT_EQ(ProximoSQUID(QStringLiteral("TT_UID"), QStringLiteral("001"), &suite->Db(), 5), QStringLiteral("3"));
    // The apostrophe in the branch must reach the database as plain text. This is another table
    // name and branch, so the count starts again at 1.
    EXPECT_EQ(ProximoSQUID(QStringLiteral("TT_LOT"), QStringLiteral("A'1"), nullptr, 5), QStringLiteral("1"));
    // An empty branch has a counter of its own, apart from that of A'1.
    EXPECT_EQ(ProximoSQUID(QStringLiteral("TT_LOT"), QString(), nullptr, 5), QStringLiteral("1"));
    // The lower case name continues the counter of TT_LOT, so upper and lower case are not told
    // apart.
    EXPECT_EQ(ProximoSQUID(QStringLiteral("tt_lot"), QString(), nullptr, 5), QStringLiteral("2"));
}

TEST_F(CodigosTest, ServerTimeAndItsLocalFallback)
{
    // Takes the time from the server itself, because its clock may differ from the one of the
    // machine running the test.
    auto serverNow = [] {
        Query q(&suite->Db());
        q.SQL() << QStringLiteral("SELECT agora() AS t");
        q.Open();
        return q.FieldByName(QStringLiteral("t")).AsDateTime();
    };
    // An exact time cannot be foreseen, so the result is held between two readings of the same
    // clock, one before and one after the call.
    const QDateTime before = serverNow();
    const QDateTime server = DataHoraServidor();
    const QDateTime after = serverNow();
    EXPECT_LE(before, server);
    EXPECT_LE(server, after);

    // With the shared connection closed the server cannot be asked, and the result must lie
    // between two readings of the local clock instead.
    suite->Geral().Close();
    const QDateTime localBefore = QDateTime::currentDateTime();
    const QDateTime local = DataHoraServidor();
    const QDateTime localAfter = QDateTime::currentDateTime();
    // Opened again before the expectations, because the other tests use the same connection.
    suite->Geral().Open();
    EXPECT_LE(localBefore, local);
    EXPECT_LE(local, localAfter);
}

TEST_F(CodigosTest, DayRangeCoversTheWholeDaysOnTheServer)
{
    // The same day at both ends is the shortest range, and it must still run from 00:00:00 to
    // 23:59:59.
    const QString cond = FiltroPeriodo(QStringLiteral("d"), QDate(2024, 2, 5), QDate(2024, 2, 5));
    EXPECT_EQ(cond, QStringLiteral("d BETWEEN TO_DATE('05/02/2024 00:00:00','DD/MM/YYYY HH24:MI:SS') AND "
                                   "TO_DATE('05/02/2024 23:59:59','DD/MM/YYYY HH24:MI:SS')"));
    Query q(&suite->Db());
    // Two of the four times lie one second outside the day and two exactly on its limits, so 2 is
    // due. PostgreSQL's own to_date drops the time of day; with it both limits would be midnight
    // and only one row would match. The count thus also shows that the time survives in this
    // database.
    q.SQL() << QStringLiteral("SELECT COUNT(*) AS n FROM (VALUES (timestamp '2024-02-04 23:59:59'),"
                              " (timestamp '2024-02-05 00:00:00'), (timestamp '2024-02-05 23:59:59'),"
                              " (timestamp '2024-02-06 00:00:00')) v(d) WHERE ")
                   + cond;
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), 2);
}

TEST(MonthHelpersTest, KeepTheTimeOfDay)
{
    // A time other than midnight, so that a helper that drops it is noticed.
    const QTime t(10, 30, 15);
    // previous is the result of MesAnterior: the same day one month earlier, or the last day of
    // that month if it is shorter. So 28 February 2023 gives 28 January, not the 31st, while 31
    // March 2023 gives 28 February.
    struct Case { QDate in, first, last, previous; };
    const Case cases[] = {
        {QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 2, 29), QDate(2024, 1, 10)},   // leap February
        {QDate(2023, 2, 28), QDate(2023, 2, 1), QDate(2023, 2, 28), QDate(2023, 1, 28)},
        {QDate(2024, 3, 15), QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 2, 15)},
        {QDate(2024, 3, 31), QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 2, 29)},   // shorter previous month
        {QDate(2023, 3, 31), QDate(2023, 3, 1), QDate(2023, 3, 31), QDate(2023, 2, 28)},
        {QDate(2024, 1, 31), QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(2023, 12, 31)},  // across the year
        {QDate(2024, 12, 1), QDate(2024, 12, 1), QDate(2024, 12, 31), QDate(2024, 11, 1)},
    };
    for (const Case &c : cases) {
        const QDateTime in(c.in, t);
        EXPECT_EQ(PrimeiroDiaMes(in), QDateTime(c.first, t)) << qPrintable(c.in.toString());
        EXPECT_EQ(UltimoDiaMes(in), QDateTime(c.last, t)) << qPrintable(c.in.toString());
        EXPECT_EQ(MesAnterior(in), QDateTime(c.previous, t)) << qPrintable(c.in.toString());
    }
}

TEST(TemporaryFileTest, CreatesNewEmptyFilesOrSaysItCannot)
{
    // Removes the folder and the files made in it when the test ends.
    QTemporaryDir dir;
    SetUserTemporaryFolder(dir.path());
    // Read back instead of using dir.path(), because this form ends in a slash, as the comparison
    // below expects.
    const QString folder = UserTemporaryFolder();
    const QString a = CriaArquivoTemporario(), b = CriaArquivoTemporario();
    // The setting outlives this test, so it is cleared as soon as the files exist; their paths are
    // already held in a and b.
    SetUserTemporaryFolder(QString());
    for (const QString &path : {a, b}) {
        const QFileInfo info(path);
        EXPECT_TRUE(info.exists()) << qPrintable(path);
        EXPECT_EQ(info.size(), 0);
        // absolutePath gives the folder without the final slash, which is added for the
        // comparison.
        EXPECT_EQ(info.absolutePath() + QLatin1Char('/'), folder);
        EXPECT_TRUE(info.fileName().startsWith(QLatin1Char('$')));
        EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".DB")));
    }
    EXPECT_NE(a, b);

    // A temporary folder of more than 128 characters is not used: the file goes to the
    // current folder.
    const QString longFolder = dir.filePath(QString(130, QLatin1Char('d')));
    // The folder really exists, which leaves its length as the reason why it is not used.
    ASSERT_TRUE(QDir().mkpath(longFolder));
    SetUserTemporaryFolder(longFolder);
    const QString previous = QDir::currentPath();
    // Makes the scratch folder the current one, so that the file lands there and is removed with
    // it.
    QDir::setCurrent(dir.path());
    const QString relative = CriaArquivoTemporario();
    QDir::setCurrent(previous);
    SetUserTemporaryFolder(QString());
    // The former current folder is already back at this point, so the check holds only if the
    // returned path is absolute.
    EXPECT_EQ(QFileInfo(relative).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(relative));

    // Created only now: this test has no fixture to bring one, and the calls before it are
    // expected to succeed without a box.
    ScriptedAnswerer answerer;
    // The folder does not exist and is not created; the failure is told by an empty path and a
    // single box.
    EXPECT_EQ(CreateTemporaryFileIn(dir.filePath(QStringLiteral("nao/existe/"))), QString());
    ASSERT_EQ(answerer.Shown().size(), 1);
    EXPECT_EQ(answerer.Shown().at(0).text, QStringLiteral("Não foi possível criar a tabela Temporária!"));
    EXPECT_EQ(answerer.Shown().at(0).caption, QStringLiteral("Aviso"));
    EXPECT_EQ(answerer.Shown().at(0).flags, mb::ICONINFORMATION | mb::OK);
}

// A counter another station holds longer than the lock wait, or a session lost while the
// counter is being moved, is no lost race: the code ends at once with its message instead of
// trying again on a dead session or waiting behind the lock five times.
TEST_F(CodigosTest, LostSessionOrHeldCounterEndsTheAttemptsAtOnce)
{
    suite->Exec(QStringLiteral("INSERT INTO tt_cod VALUES ('001','TST',5)"));
    suite->Db().StartTransaction();
    // The value stays the same, but the update locks the counter row until the rollback near the
    // end of the test.
    suite->Db().ExecuteDirect(QStringLiteral("UPDATE tt_cod SET ultcod = ultcod WHERE codtab = 'TST'"));

    // A station with a bounded lock wait gets the lock message naming the counter's table.
    {
        ConnectionParams p = testdb::params(suite->Name());
        // Bounds the wait for a lock on this connection to a tenth of a second; the second station
        // below is opened without this setting.
        p.lockTimeoutMs = 100;
        Connection c(QStringLiteral("EsperaLimitada"));
        c.Open(p);
        auto ds = newRecord(c);
        // Stays empty if nothing is thrown, and the comparison below then fails.
        QString message;
        try {
            GeraProximoCodigo(false, QStringLiteral("TST"), QStringLiteral("Teste"), *ds, QStringLiteral("CODFIL"),
                              QStringLiteral("CODTST"), QStringLiteral("001"), 5, true);
        } catch (const Exception &e) {
            message = e.Message();
        }
        EXPECT_EQ(message, QStringLiteral("Tempo de espera esgotado: o registro está bloqueado por outra estação "
                                          "(tabela TT_COD). Tente a operação novamente em alguns instantes."));
        // The flag for showing errors is on, yet no box may appear: a lock that could not be had
        // reaches the caller as an exception.
        EXPECT_TRUE(answerer.Shown().isEmpty());
    }

    // A station without a bound waits behind the lock; its session is terminated there.
    std::promise<int> pidA;
    std::promise<void> doneA;
    // Carries no value, only the news that A is through with its call.
    std::shared_future<void> done = doneA.get_future().share();
    // A writes this text and connectedA, and the main thread reads them only after the join, so
    // they need no lock of their own.
    QString messageA;
    // Begins as true, so that the false expected below can only come from the state of A's
    // connection.
    bool connectedA = true;
    const QString database = suite->Name();
    std::thread a([&] {
        Connection c(QStringLiteral("SessaoPerdida"));
        c.Open(testdb::params(database));
        pidA.set_value(c.BackendPid());
        auto ds = keyQuery(c);
        try {
            GeraProximoCodigo(true, QStringLiteral("TST"), QStringLiteral("Teste"), *ds, QStringLiteral("CODFIL"),
                              QStringLiteral("CODTST"), QStringLiteral("001"), 5, false);
        } catch (const Exception &e) {
            messageA = e.Message();
        }
        // Asked while the connection object still exists; it goes away when the thread's function
        // ends.
        connectedA = c.Connected();
        doneA.set_value();
    });
    const int pid = pidA.get_future().get();
    bool blocked = false;
    // The loop also ends if A finishes early, so a call that never met the lock cannot hang the
    // test here.
    while (!blocked && done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        Query q(&suite->Geral());
        q.SQL() << QStringLiteral("SELECT COUNT(*) AS n FROM pg_locks WHERE pid = :P AND NOT granted");
        q.ParamByName(QStringLiteral("P")).SetAsInteger(pid);
        q.Open();
        blocked = q.FieldByName(QStringLiteral("n")).AsInteger() > 0;
    }
    EXPECT_TRUE(blocked) << "A finished without meeting the held counter";
    // Ends A's session on the server while it waits, and only if it was seen waiting; otherwise
    // there is no blocked call to interrupt.
    if (blocked)
        suite->Geral().ExecuteDirect(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    // A gives up at once, while the counter is still held: it never waits for the lock again.
    done.wait();
    a.join();
    // Comes after A has ended on purpose: had the lock been released earlier, a second attempt by
    // A could have passed unnoticed.
    suite->Db().Rollback();

    EXPECT_EQ(messageA, QStringLiteral("A conexão com o banco de dados foi perdida. Verifique a rede e o servidor e tente "
                                       "a operação novamente: as alterações que ainda não foram gravadas continuam na tela."));
    EXPECT_FALSE(connectedA);
    // Neither station has moved the counter, and the holder's own update was rolled back, so the 5
    // from the start remains.
    EXPECT_EQ(counter(QStringLiteral("001"), QStringLiteral("TST")), 5);
}
