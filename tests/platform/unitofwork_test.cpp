// The unit of work of a save and the cached changes it applies, against the real server:
// how a unit ends, savepoints inside an open transaction, and the datasets' changes kept for
// another try until the transaction that holds them commits.
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "support/testdb.h"

#include <functional>
#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Writes a dataset's cached rows with one statement per kind: :NAME takes the field's new
// value (its old one when it was not assigned), :OLD_NAME its old value; a statement must
// touch exactly one row.
class RowWriter : public UpdateObject {
public:
    RowWriter(QString insert, QString modify, QString remove)
        : sql_{std::move(modify), std::move(insert), std::move(remove)} {}
    void Apply(UpdateKind kind) override
    {
        Query q(dataSet_->GetConnection());
        q.SQL().Add(sql_[int(kind)]);
        for (Param *p : q.Params()) {
            const bool old = p->Name().startsWith("OLD_"_L1, Qt::CaseInsensitive);
            const Field &f = dataSet_->FieldByName(old ? p->Name().mid(4) : p->Name());
            p->SetValue(!old && f.NewValueAssigned() ? f.NewValue() : f.OldValue());
        }
        q.ExecSQL();
        if (q.RowsAffected() != 1)
            throw EDatabaseError(u"Falha na atualização"_s);
    }

private:
    QString sql_[3];
};

} // namespace

class UnitOfWorkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"unitofwork"_s);
        // Every write to the document tables is logged in the same transaction, so the log
        // that commits shows each row written exactly as often as it was.
        suite->Exec(uR"(
            CREATE TABLE tw_cab (numdoc integer PRIMARY KEY, cliente varchar(20) NOT NULL);
            CREATE TABLE tw_ite (numdoc integer NOT NULL REFERENCES tw_cab DEFERRABLE INITIALLY DEFERRED,
                                 numite integer NOT NULL, qtd numeric(9,2) NOT NULL CHECK (qtd > 0),
                                 PRIMARY KEY (numdoc, numite));
            CREATE TABLE tw_log (seq serial, linha text);
            CREATE FUNCTION tw_registra() RETURNS trigger LANGUAGE plpgsql AS $$
            BEGIN
              INSERT INTO tw_log (linha) VALUES (TG_OP || ' ' || TG_TABLE_NAME || ' '
                || CASE WHEN TG_OP = 'DELETE' THEN row_to_json(OLD)::text ELSE row_to_json(NEW)::text END);
              RETURN NULL;
            END $$;
            CREATE TRIGGER tg_cab AFTER INSERT OR UPDATE OR DELETE ON tw_cab FOR EACH ROW EXECUTE FUNCTION tw_registra();
            CREATE TRIGGER tg_ite AFTER INSERT OR UPDATE OR DELETE ON tw_ite FOR EACH ROW EXECUTE FUNCTION tw_registra();
        )"_s);
    }
    static void TearDownTestSuite() { delete suite; suite = nullptr; }

    void SetUp() override { reset(); }
    void TearDown() override { EXPECT_FALSE(geral().InTransaction()); }

    // The fixture rows, and the two datasets opened on them with nothing cached.
    void reset()
    {
        for (Query *q : {&cab, &ite}) {
            q->Close();
            q->SQL().Clear();
            q->SetIndexFieldNames(QString());
        }
        suite->Exec(u"DELETE FROM tw_ite; DELETE FROM tw_cab;"
                    " INSERT INTO tw_cab VALUES (10, 'BETO'), (11, 'CAIO'); INSERT INTO tw_ite VALUES (10, 1, 5);"
                    " DELETE FROM tw_log"_s);
        cab.SQL().Add(u"SELECT numdoc, cliente FROM tw_cab ORDER BY numdoc"_s);
        cab.SetCachedUpdates(true);
        cab.SetUpdateObject(&cabWriter);
        cab.Open();
        ite.SQL().Add(u"SELECT numdoc, numite, qtd FROM tw_ite ORDER BY numdoc, numite"_s);
        ite.SetCachedUpdates(true);
        ite.SetUpdateObject(&iteWriter);
        ite.Open();
    }

    static Connection &geral() { return suite->Geral(); }

    static void insert(int numdoc, const QString &cliente)
    {
        Query q(&geral());
        q.SQL().Add(u"INSERT INTO tw_cab (numdoc, cliente) VALUES (:N::int, :C::varchar)"_s);
        q.ParamByName(u"N"_s).SetAsInteger(numdoc);
        q.ParamByName(u"C"_s).SetAsString(cliente);
        q.ExecSQL();
    }
    // What another session sees: the documents below 10 (those the tests write).
    static QStringList committed()
    {
        Query q(&suite->Db());
        q.SQL().Add(u"SELECT cliente FROM tw_cab WHERE numdoc < 10 ORDER BY numdoc"_s);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.FieldByName(u"cliente"_s).AsString();
        return out;
    }
    static QStringList writeLog()
    {
        Query q(&suite->Db());
        q.SQL().Add(u"SELECT linha FROM tw_log ORDER BY seq"_s);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.FieldByName(u"linha"_s).AsString();
        return out;
    }
    // The rows a grid shows, with their cached state (U, M, I).
    static QStringList shown(Query &q)
    {
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList values;
            for (int i = 0; i < q.FieldCount(); ++i)
                values << q.Fields(i).AsString();
            values << QString(QChar(u"UMID"[int(q.RowUpdateStatus())]));
            out << values.join(u'|');
        }
        return out;
    }
    static void setRow(Query &q, const QStringList &fields, const QVariantList &values)
    {
        for (int i = 0; i < fields.size(); ++i)
            q.FieldByName(fields[i]).SetValue(values[i]);
        q.Post();
    }

    // The edits of a document on screen: a new header with two items, a header renamed and
    // one deleted, an item's quantity changed.
    void editDocument(const QVariant &secondItemDoc, const QVariant &secondItemQtd)
    {
        cab.Append();
        setRow(cab, {u"numdoc"_s, u"cliente"_s}, {1, u"ANA"_s});
        ASSERT_TRUE(cab.Locate(u"numdoc"_s, 10));
        cab.Edit();
        setRow(cab, {u"cliente"_s}, {u"BETO SILVA"_s});
        ASSERT_TRUE(cab.Locate(u"numdoc"_s, 11));
        cab.Delete();
        ite.First();
        ite.Edit();
        setRow(ite, {u"qtd"_s}, {u"6"_s});
        ite.Append();
        setRow(ite, {u"numdoc"_s, u"numite"_s, u"qtd"_s}, {1, 1, u"2"_s});
        ite.Append();
        setRow(ite, {u"numdoc"_s, u"numite"_s, u"qtd"_s}, {secondItemDoc, 2, secondItemQtd});
    }
    // The log of the document of editDocument saved once, its second item's quantity 3.
    static QStringList documentWritten()
    {
        return {
            uR"(UPDATE tw_cab {"numdoc":10,"cliente":"BETO SILVA"})"_s,
            uR"(DELETE tw_cab {"numdoc":11,"cliente":"CAIO"})"_s,
            uR"(INSERT tw_cab {"numdoc":1,"cliente":"ANA"})"_s,
            uR"(UPDATE tw_ite {"numdoc":10,"numite":1,"qtd":6.00})"_s,
            uR"(INSERT tw_ite {"numdoc":1,"numite":1,"qtd":2.00})"_s,
            uR"(INSERT tw_ite {"numdoc":1,"numite":2,"qtd":3.00})"_s,
        };
    }
    // The save of a document, as a screen writes it: the header, then the items, one unit.
    void save()
    {
        UnitOfWork unit(geral());
        geral().ApplyUpdates({&cab});
        geral().ApplyUpdates({&ite});
        unit.Commit();
    }

    static DatabaseSuite *suite;
    RowWriter cabWriter{u"INSERT INTO tw_cab (numdoc, cliente) VALUES (:NUMDOC::int, :CLIENTE::varchar)"_s,
                        u"UPDATE tw_cab SET numdoc = :NUMDOC::int, cliente = :CLIENTE::varchar WHERE numdoc = :OLD_NUMDOC::int"_s,
                        u"DELETE FROM tw_cab WHERE numdoc = :OLD_NUMDOC::int"_s};
    RowWriter iteWriter{u"INSERT INTO tw_ite (numdoc, numite, qtd) VALUES (:NUMDOC::int, :NUMITE::int, :QTD::numeric)"_s,
                        u"UPDATE tw_ite SET qtd = :QTD::numeric WHERE numdoc = :OLD_NUMDOC::int AND numite = :OLD_NUMITE::int"_s,
                        u"DELETE FROM tw_ite WHERE numdoc = :OLD_NUMDOC::int AND numite = :OLD_NUMITE::int"_s};
    Query cab{&suite->Geral()};
    Query ite{&suite->Geral()};
};
DatabaseSuite *UnitOfWorkTest::suite = nullptr;

TEST_F(UnitOfWorkTest, OnlyCommitKeepsTheWrites)
{
    enum class Exit { Commit, EarlyReturn, Exception };
    const struct {
        const char *what;
        Exit exit;
        QStringList expected;
    } cases[] = {
        {"Commit() commits, and another session sees the row", Exit::Commit, {u"ANA"_s}},
        {"an early return rolls back", Exit::EarlyReturn, {}},
        {"an exception rolls back and reaches the caller", Exit::Exception, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        suite->Exec(u"DELETE FROM tw_cab WHERE numdoc < 10"_s);
        auto write = [&] {
            UnitOfWork unit(geral());
            EXPECT_FALSE(unit.Nested());
            EXPECT_TRUE(geral().InTransaction());
            insert(1, u"ANA"_s);
            if (c.exit == Exit::EarlyReturn)
                return;
            if (c.exit == Exit::Exception)
                throw EDatabaseError(u"falhou"_s);
            unit.Commit();
        };
        if (c.exit == Exit::Exception)
            EXPECT_THROW(write(), EDatabaseError);
        else
            write();
        EXPECT_FALSE(geral().InTransaction());
        EXPECT_EQ(committed(), c.expected);
    }
}

TEST_F(UnitOfWorkTest, InnerUnitIsASavepointOfTheOuterOne)
{
    enum class Inner { Commits, Leaves, StatementFails };
    const struct {
        const char *what;
        Inner inner;
        bool outerCommits;
        QStringList expected;
    } cases[] = {
        {"inner rolled back: the outer work goes on and commits", Inner::Leaves, true, {u"ANA"_s, u"CIDA"_s}},
        {"a failed statement undoes only the inner unit", Inner::StatementFails, true, {u"ANA"_s, u"CIDA"_s}},
        {"inner committed: part of the outer commit", Inner::Commits, true, {u"ANA"_s, u"BIA"_s, u"CIDA"_s}},
        {"inner committed, outer rolled back: nothing stays", Inner::Commits, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        suite->Exec(u"DELETE FROM tw_cab WHERE numdoc < 10"_s);
        {
            UnitOfWork outer(geral());
            insert(1, u"ANA"_s);
            try {
                UnitOfWork inner(geral());
                EXPECT_TRUE(inner.Nested());
                insert(2, u"BIA"_s);
                if (c.inner == Inner::StatementFails)
                    insert(1, u"repetido"_s);   // primary key: the server aborts the statement
                if (c.inner != Inner::Commits)
                    throw EDatabaseError(u"desiste"_s);
                inner.Commit();
            } catch (const EDatabaseError &) {
            }
            EXPECT_TRUE(geral().InTransaction());
            insert(3, u"CIDA"_s);   // the transaction is still usable
            if (c.outerCommits)
                outer.Commit();
        }
        EXPECT_FALSE(geral().InTransaction());
        EXPECT_EQ(committed(), c.expected);
    }
}

TEST_F(UnitOfWorkTest, TakeOverOwnsTheTransactionTheCallerLeftOpen)
{
    for (const bool commits : {true, false}) {
        SCOPED_TRACE(commits ? "committed with the caller's work" : "rolled back with the caller's work");
        suite->Exec(u"DELETE FROM tw_cab WHERE numdoc < 10"_s);
        UnitOfWork caller(geral());
        insert(1, u"ANA"_s);
        try {
            UnitOfWork unit(geral(), UnitOfWork::WhenOpen::TakeOver);
            EXPECT_FALSE(unit.Nested());
            insert(2, u"BIA"_s);
            if (!commits)
                throw EDatabaseError(u"falhou"_s);
            unit.Commit();
        } catch (const EDatabaseError &) {
        }
        EXPECT_FALSE(geral().InTransaction());
        EXPECT_EQ(committed(), commits ? QStringList({u"ANA"_s, u"BIA"_s}) : QStringList());
        // The caller's unit ended with the transaction: its commit cannot claim the work.
        EXPECT_THROW(caller.Commit(), EDatabaseError);
    }
}

TEST_F(UnitOfWorkTest, AFailedSaveKeepsEveryDatasetsEditsAndTheRetryWritesEachRowOnce)
{
    const struct {
        const char *what;
        QVariant secondItemDoc, secondItemQtd;   // the bad value
        QString error;
    } cases[] = {
        {"a statement of the second dataset fails", 1, u"0"_s, u"tw_ite_qtd_check"_s},
        {"the commit fails (deferred foreign key)", 99, u"3"_s, u"tw_ite_numdoc_fkey"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        editDocument(c.secondItemDoc, c.secondItemQtd);
        try {
            save();
            ADD_FAILURE() << "the save should fail";
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(c.error)) << qPrintable(e.Message());
        }
        EXPECT_FALSE(geral().InTransaction());
        EXPECT_EQ(writeLog(), QStringList());   // nothing reached the database
        // Every edit is still on screen, waiting to be written.
        EXPECT_TRUE(cab.UpdatesPending());
        EXPECT_TRUE(ite.UpdatesPending());
        EXPECT_EQ(shown(cab), QStringList({u"10|BETO SILVA|M"_s, u"1|ANA|I"_s}));
        EXPECT_EQ(shown(ite), QStringList({u"10|1|6|M"_s, u"1|1|2|I"_s,
                                           u"%1|2|%2|I"_s.arg(c.secondItemDoc.toString(), c.secondItemQtd.toString())}));

        // The user mends the bad value and saves again.
        ASSERT_TRUE(ite.Locate(u"numite"_s, 2));
        ite.Edit();
        setRow(ite, {u"numdoc"_s, u"qtd"_s}, {1, u"3"_s});
        save();
        EXPECT_EQ(writeLog(), documentWritten());
        EXPECT_FALSE(cab.UpdatesPending());
        EXPECT_FALSE(ite.UpdatesPending());
        EXPECT_FALSE(geral().InTransaction());
    }
}

TEST_F(UnitOfWorkTest, ASavepointRolledBackForgetsOnlyTheWritesMadeAfterIt)
{
    editDocument(1, u"0"_s);
    {
        UnitOfWork outer(geral());
        geral().ApplyUpdates({&cab});
        // The inner save renames the new header and writes the items; an item is refused.
        ASSERT_TRUE(cab.Locate(u"numdoc"_s, 1));
        cab.Edit();
        setRow(cab, {u"cliente"_s}, {u"ANA MARIA"_s});
        try {
            UnitOfWork inner(geral());
            geral().ApplyUpdates({&cab});
            geral().ApplyUpdates({&ite});
            inner.Commit();
            ADD_FAILURE() << "the items should be refused";
        } catch (const EDatabaseError &) {
        }
        outer.Commit();
    }
    // The outer writes are committed; the rename and the items wait on screen.
    EXPECT_EQ(writeLog(), QStringList({
                              uR"(UPDATE tw_cab {"numdoc":10,"cliente":"BETO SILVA"})"_s,
                              uR"(DELETE tw_cab {"numdoc":11,"cliente":"CAIO"})"_s,
                              uR"(INSERT tw_cab {"numdoc":1,"cliente":"ANA"})"_s,
                          }));
    EXPECT_EQ(shown(cab), QStringList({u"10|BETO SILVA|U"_s, u"1|ANA MARIA|M"_s}));
    EXPECT_EQ(shown(ite), QStringList({u"10|1|6|M"_s, u"1|1|2|I"_s, u"1|2|0|I"_s}));

    ASSERT_TRUE(ite.Locate(u"numite"_s, 2));
    ite.Edit();
    setRow(ite, {u"qtd"_s}, {u"3"_s});
    save();
    EXPECT_EQ(writeLog().mid(3), QStringList({
                                     uR"(UPDATE tw_cab {"numdoc":1,"cliente":"ANA MARIA"})"_s,
                                     uR"(UPDATE tw_ite {"numdoc":10,"numite":1,"qtd":6.00})"_s,
                                     uR"(INSERT tw_ite {"numdoc":1,"numite":1,"qtd":2.00})"_s,
                                     uR"(INSERT tw_ite {"numdoc":1,"numite":2,"qtd":3.00})"_s,
                                 }));
    EXPECT_FALSE(cab.UpdatesPending());
    EXPECT_FALSE(ite.UpdatesPending());
}

TEST_F(UnitOfWorkTest, ApplyingAgainInTheSameTransactionWritesOnlyWhatChangedSince)
{
    const struct {
        const char *what;
        bool commits;
        QStringList log;    // after the unit, then after a retry in a transaction of its own
        QStringList rows;   // what the grid shows at the end
    } cases[] = {
        {"committed",
         true,
         {uR"(INSERT tw_cab {"numdoc":1,"cliente":"ANA"})"_s, uR"(UPDATE tw_cab {"numdoc":1,"cliente":"ANA MARIA"})"_s,
          uR"(DELETE tw_cab {"numdoc":1,"cliente":"ANA MARIA"})"_s, uR"(INSERT tw_cab {"numdoc":2,"cliente":"BIA"})"_s},
         {u"2|BIA|U"_s, u"10|BETO|U"_s, u"11|CAIO|U"_s}},
        // The header inserted and deleted again in the unit was never committed: it is gone,
        // and the retry writes only the one still new.
        {"rolled back, then written again",
         false,
         {uR"(INSERT tw_cab {"numdoc":2,"cliente":"BIA"})"_s},
         {u"2|BIA|U"_s, u"10|BETO|U"_s, u"11|CAIO|U"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        cab.SetIndexFieldNames(u"numdoc"_s);
        {
            UnitOfWork unit(geral());
            cab.Append();
            setRow(cab, {u"numdoc"_s, u"cliente"_s}, {1, u"ANA"_s});
            geral().ApplyUpdates({&cab});
            ASSERT_TRUE(cab.Locate(u"numdoc"_s, 1));
            cab.Edit();
            setRow(cab, {u"cliente"_s}, {u"ANA MARIA"_s});
            geral().ApplyUpdates({&cab});
            ASSERT_TRUE(cab.Locate(u"numdoc"_s, 1));
            cab.Delete();
            cab.Append();
            setRow(cab, {u"numdoc"_s, u"cliente"_s}, {2, u"BIA"_s});
            geral().ApplyUpdates({&cab});
            EXPECT_TRUE(cab.UpdatesPending());   // held until the unit commits
            if (c.commits)
                unit.Commit();
        }
        if (cab.UpdatesPending())
            geral().ApplyUpdates({&cab});
        EXPECT_EQ(writeLog(), c.log);
        EXPECT_EQ(shown(cab), c.rows);
        EXPECT_FALSE(cab.UpdatesPending());
        EXPECT_FALSE(geral().InTransaction());
    }
}

// A save that writes a dataset by calling its own ApplyUpdates, inside a unit or a savepoint of
// one, rather than through the connection: a rollback anywhere up to the outermost commit puts
// every change back to be written, and the retry writes each change once.
TEST_F(UnitOfWorkTest, ADatasetAppliedByItselfIsPendingAgainAfterAnyRollbackUntilTheOutermostCommit)
{
    enum class Fails { Commit, OuterAfterInner, Statement };
    const struct {
        const char *what;
        Fails fails;
        bool forgets;   // the inner save forgets its datasets' changes after its Commit()
    } cases[] = {
        {"the commit fails (deferred foreign key)", Fails::Commit, false},
        {"the inner save commits, the outer unit is rolled back", Fails::OuterAfterInner, false},
        {"the same, the inner save forgetting its changes after its Commit()", Fails::OuterAfterInner, true},
        {"a later statement of the unit fails", Fails::Statement, false},
        {"the same, the inner save forgetting its changes", Fails::Statement, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        editDocument(c.fails == Fails::Commit ? 99 : 1, u"3"_s);
        try {
            UnitOfWork outer(geral());
            {
                UnitOfWork inner(geral());
                cab.ApplyUpdates();
                ite.ApplyUpdates();
                inner.Commit();
                if (c.forgets) {
                    cab.CommitUpdates();
                    ite.CommitUpdates();
                }
            }
            if (c.fails == Fails::Statement)
                insert(10, u"repetido"_s);   // primary key
            if (c.fails == Fails::OuterAfterInner)
                throw EDatabaseError(u"desiste"_s);
            outer.Commit();
            ADD_FAILURE() << "the save should fail";
        } catch (const EDatabaseError &) {
        }
        EXPECT_FALSE(geral().InTransaction());
        EXPECT_EQ(writeLog(), QStringList());
        EXPECT_EQ(shown(cab), QStringList({u"10|BETO SILVA|M"_s, u"1|ANA|I"_s}));
        if (c.fails == Fails::Commit) {
            ASSERT_TRUE(ite.Locate(u"numite"_s, 2));
            ite.Edit();
            setRow(ite, {u"numdoc"_s}, {1});
        }
        // saved again the same way, each change is written once and the caches settle
        {
            UnitOfWork unit(geral());
            cab.ApplyUpdates();
            ite.ApplyUpdates();
            unit.Commit();
        }
        EXPECT_EQ(writeLog(), documentWritten());
        EXPECT_FALSE(cab.UpdatesPending());
        EXPECT_FALSE(ite.UpdatesPending());
    }
    // outside any transaction the dataset's apply is a unit of its own: committed, settled
    reset();
    ASSERT_TRUE(cab.Locate(u"numdoc"_s, 11));
    cab.Edit();
    setRow(cab, {u"cliente"_s}, {u"CAIO LIMA"_s});
    cab.ApplyUpdates();
    EXPECT_FALSE(geral().InTransaction());
    EXPECT_FALSE(cab.UpdatesPending());
    EXPECT_EQ(writeLog(), QStringList{uR"(UPDATE tw_cab {"numdoc":11,"cliente":"CAIO LIMA"})"_s});
}
