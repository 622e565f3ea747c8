// Cached updates written through TLOJARAUpdateSQL on the real server.
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <memory>

// Gives each test a new table of three rows and an open dataset with cached updates, on a database
// shared by the whole suite. The dataset q reads and writes through Geral(), while rows() looks at
// the table through Db(), so the checks see what reached the server and not what the dataset holds
// in its cache.
class UpdateSqlTest : public ::testing::Test {
protected:
    // Runs once for all the tests of the class, so the database is created once and only the table
    // is made anew for each test.
    static void SetUpTestSuite() { suite = new DatabaseSuite(QStringLiteral("upsql")); }
    static void TearDownTestSuite() { delete suite; suite = nullptr; }

    void SetUp() override
    {
        // The table is dropped and filled again so that no test sees the rows of another. Codes
        // are padded on the left to six characters, and the second row has nulls in limite and
        // obs.
        suite->Exec(QStringLiteral(
            "DROP TABLE IF EXISTS tu_cli;"
            "CREATE TABLE tu_cli (filcli char(3) NOT NULL, codcli char(6) NOT NULL, nomcli varchar(40),"
            " limite numeric(12,2), obs text, CONSTRAINT pk_tu_cli PRIMARY KEY (filcli, codcli));"
            "INSERT INTO tu_cli VALUES ('001','     1','ANA',100.50,'boa'),('001','     2','BIA',NULL,NULL),"
            " ('001','     3','CAIO',10,'x')"));
        // A parameter such as :CODCLI carries the new value and :OLD_CODCLI the value as it was
        // read. The WHERE clause uses the OLD_ ones, otherwise a changed key would look for a row
        // that does not exist yet.
        upd.SetModifySQL({QStringLiteral("UPDATE tu_cli SET filcli = :FILCLI, codcli = :CODCLI, nomcli = :NOMCLI,"),
                          QStringLiteral("       limite = :LIMITE, obs = :OBS"),
                          QStringLiteral(" WHERE filcli = :OLD_FILCLI AND codcli = :OLD_CODCLI")});
        upd.SetInsertSQL({QStringLiteral("INSERT INTO tu_cli (filcli, codcli, nomcli, limite, obs)"),
                          QStringLiteral("VALUES (:FILCLI, :CODCLI, :NOMCLI, :LIMITE, :OBS)")});
        upd.SetDeleteSQL({QStringLiteral("DELETE FROM tu_cli WHERE filcli = :OLD_FILCLI AND codcli = :OLD_CODCLI")});
        q = std::make_unique<Query>(&suite->Geral());
        q->SQL().Add(QStringLiteral("SELECT * FROM tu_cli ORDER BY codcli"));
        // With this on, Post and Delete stay in the dataset's cache until ApplyUpdates sends them.
        q->SetCachedUpdates(true);
        q->SetUpdateObject(&upd);
        q->Open();
    }

    // Gives one text per row, with the columns joined by bars. Nulls are replaced by a mark
    // because joining text with a null in SQL makes the whole line null. The second row reads
    // "001|     2|BIA|<null>|<null>".
    static QStringList rows()
    {
        Query r(&suite->Db());
        r.SQL().Add(QStringLiteral("SELECT filcli||'|'||codcli||'|'||coalesce(nomcli,'<null>')||'|'||coalesce(limite::text,'<null>')"
                                   "||'|'||coalesce(obs,'<null>') AS linha FROM tu_cli ORDER BY filcli, codcli"));
        r.Open();
        QStringList out;
        for (; !r.Eof(); r.Next())
            out << r.FieldByName(QStringLiteral("linha")).AsString();
        return out;
    }

    static DatabaseSuite *suite;
    // Declared before q and so destroyed after it, because q keeps a pointer to this object.
    TLOJARAUpdateSQL upd;
    std::unique_ptr<Query> q;
};
DatabaseSuite *UpdateSqlTest::suite = nullptr;

TEST_F(UpdateSqlTest, InsertsChangesAndDeletesInOneTransaction)
{
    // change a key column: the OLD_ parameters still find the row
    q->Edit();
    // The row is read with code "     1" and written as "    11". The UPDATE finds it through
    // :OLD_CODCLI, still "     1".
    q->FieldByName(QStringLiteral("codcli")).SetAsString(QStringLiteral("    11"));
    q->FieldByName(QStringLiteral("limite")).Clear();   // set to null: null is written
    q->Post();
    q->Next();
    q->Edit();
    q->FieldByName(QStringLiteral("nomcli")).SetAsString(QStringLiteral("BEATRIZ D'ÁVILA"));   // limite untouched
    q->Post();
    q->Next();
    q->Delete();
    q->Append();
    q->FieldByName(QStringLiteral("filcli")).SetAsString(QStringLiteral("002"));
    q->FieldByName(QStringLiteral("codcli")).SetAsString(QStringLiteral("     1"));
    q->FieldByName(QStringLiteral("obs")).SetAsString(QStringLiteral("texto longo\ncom linhas"));
    q->Post();
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(rows().size(), 3);   // nothing written yet

    // The two changes, the delete and the insert go to the server in this one call, which also
    // ends its transaction, as the check on InTransaction shows.
    suite->Geral().ApplyUpdates({q.get()});
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_FALSE(suite->Geral().InTransaction());
    EXPECT_EQ(rows(), QStringList({"001|     2|BEATRIZ D'ÁVILA|<null>|<null>", "001|    11|ANA|<null>|boa",
                                   "002|     1|<null>|<null>|texto longo\ncom linhas"}));
    // Three rows were read, one was deleted and one appended, so the dataset still holds three.
    EXPECT_EQ(q->RecordCount(), 3);
}

// The UPDATE assigns all the columns, even when just one was edited. The parameters of the others
// must therefore carry the value that was read, or 100.50 and "boa" would be overwritten with null
// here.
TEST_F(UpdateSqlTest, UntouchedColumnsPassTheirOldValue)
{
    q->Edit();
    q->FieldByName(QStringLiteral("nomcli")).SetAsString(QStringLiteral("ANA MARIA"));
    q->Post();
    suite->Geral().ApplyUpdates({q.get()});
    EXPECT_EQ(rows().first(), QStringLiteral("001|     1|ANA MARIA|100.50|boa"));
}

TEST_F(UpdateSqlTest, RowChangedElsewhereFailsAndNothingIsCommitted)
{
    q->Edit();
    q->FieldByName(QStringLiteral("nomcli")).SetAsString(QStringLiteral("PRIMEIRO"));
    q->Post();
    q->Last();
    q->Edit();
    q->FieldByName(QStringLiteral("nomcli")).SetAsString(QStringLiteral("ULTIMO"));
    q->Post();
    // another station deletes the last row after it was read
    suite->Db().ExecuteDirect(QStringLiteral("DELETE FROM tu_cli WHERE codcli = '     3'"));
    // A try block is used in place of EXPECT_THROW because the message text is checked as well.
    try {
        suite->Geral().ApplyUpdates({q.get()});
        FAIL() << "apply should fail";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Falha na atualização"));
    }
    EXPECT_FALSE(suite->Geral().InTransaction());
    EXPECT_TRUE(q->UpdatesPending());   // the cache is kept for another try
    // The first row still says ANA: its UPDATE matched a row, but it was rolled back with the
    // failed one.
    EXPECT_EQ(rows(), QStringList({"001|     1|ANA|100.50|boa", "001|     2|BIA|<null>|<null>"}));
}

TEST_F(UpdateSqlTest, StatementTouchingTwoRowsFails)
{
    // All three rows have "001" in filcli, so this statement would delete three rows for one
    // deleted record. The apply must throw and leave the table as it was.
    upd.SetDeleteSQL({QStringLiteral("DELETE FROM tu_cli WHERE filcli = :OLD_FILCLI")});
    q->Delete();
    EXPECT_THROW(suite->Geral().ApplyUpdates({q.get()}), EDatabaseError);
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(UpdateSqlTest, ApplyWithoutCachedUpdatesWritesAtPost)
{
    upd.SetModifySQL({QStringLiteral("UPDATE tu_cli SET obs = :OBS WHERE codcli = :OLD_CODCLI")});
    // SetCachedUpdates is not called for this dataset, so each Post runs the update statement at
    // once and no ApplyUpdates is needed.
    Query live(&suite->Geral());
    TLOJARAUpdateSQL liveUpd;
    liveUpd.SetModifySQL({QStringLiteral("UPDATE tu_cli SET obs = :OBS WHERE codcli = :OLD_CODCLI")});
    live.SQL().Add(QStringLiteral("SELECT * FROM tu_cli ORDER BY codcli"));
    live.SetUpdateObject(&liveUpd);
    live.Open();
    live.Edit();
    live.FieldByName(QStringLiteral("obs")).SetAsString(QStringLiteral("gravado"));
    live.Post();
    EXPECT_EQ(rows().first(), QStringLiteral("001|     1|ANA|100.50|gravado"));
    // The statement is replaced while the dataset is open, and the next Post has to use the new
    // text. The edited obs value now lands in nomcli, so the obs column keeps "gravado" from the
    // first save.
    liveUpd.SetModifySQL({QStringLiteral("UPDATE tu_cli SET nomcli = :OBS WHERE codcli = :OLD_CODCLI")});
    live.Edit();
    live.FieldByName(QStringLiteral("obs")).SetAsString(QStringLiteral("NOVO NOME"));
    live.Post();
    EXPECT_EQ(rows().first(), QStringLiteral("001|     1|NOVO NOME|100.50|gravado"));
}

// A screen's own session, opened for each opening of the screen and closed with it, the
// dataset moved to each new one: the update object's statements follow the dataset, the
// second opening's save written as the first's.
TEST_F(UpdateSqlTest, StatementsFollowTheDatasetToItsNewSession)
{
    for (const QString &nome : {QStringLiteral("ANA PRIMEIRA"), QStringLiteral("ANA SEGUNDA")}) {
        SCOPED_TRACE(nome.toStdString());
        // Both passes use the same connection name. The first object is destroyed at the end of
        // its pass, before the second is created.
        auto sessao = std::make_unique<Connection>(QStringLiteral("upsql_propria"));
        sessao->Open(testdb::params(suite->Name()));
        // The dataset was opened on Geral() by SetUp. It is moved here and opened again, so the
        // row and its old values come from the new session.
        q->SetConnection(sessao.get());
        q->Open();
        q->Edit();
        q->FieldByName(QStringLiteral("nomcli")).SetAsString(nome);
        q->Post();
        sessao->ApplyUpdates({q.get()});
        EXPECT_FALSE(q->UpdatesPending());
        EXPECT_EQ(rows().first(), QStringLiteral("001|     1|%1|100.50|boa").arg(nome));
        // The dataset lives longer than this session, so it is detached before the session is
        // closed and destroyed. Otherwise it would keep a pointer to a dead connection.
        q->SetConnection(nullptr);
        sessao->Close();
    }
}
