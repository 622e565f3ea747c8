// The dataset against the real server: reading, parameters, errors, editing, filters and
// the separation of the session's connections.
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/statementresult.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

// The suite database is built once and shared by the tests below, so rows written by one would be
// seen by the next. Tests that change tq_pro on the server do it inside a transaction they roll
// back, because many counts here rely on its three seeded rows.
class QueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(QStringLiteral("query"));
        // The seed rows are picked to be told apart. Codes are right-aligned, four blanks and a
        // digit filling char(5). The first price has 26 digits, more than a double can hold. The
        // second row carries the NULLs. CAMISA POLO and Camiseta share a prefix only when case is
        // ignored. Changing a value here shifts counts and orders expected all through the tests.
        suite->Exec(QStringLiteral(
            "CREATE TABLE tq_pro (filmat char(3) NOT NULL, codmat char(5) NOT NULL, desmat varchar(40),"
            " preco numeric(30,6), qtd integer, datcad timestamp, obs text,"
            " CONSTRAINT pk_tq_pro PRIMARY KEY (filmat, codmat));"
            "INSERT INTO tq_pro VALUES"
            " ('001','    1','CAMISA POLO', 12345678901234567890.123456, 10, '2024-05-31 23:59:59', 'linha 1'),"
            " ('001','    2','CALÇA JEANS', 1.10, NULL, NULL, NULL),"
            " ('002','    1','Camiseta', 0.5, 3, '2024-01-02 00:00:00', 'x');"
            "CREATE TABLE tq_num (id integer PRIMARY KEY, qtd integer, valor numeric(12,2), taxa double precision);"
            "INSERT INTO tq_num VALUES (1, 5, 10.00, 0.5)"));
    }
    // The suite is owned by this pointer. It is cleared after the delete so that nothing can reach
    // the destroyed object through it.
    static void TearDownTestSuite() { delete suite; suite = nullptr; }
    // Static because GoogleTest builds a new fixture object for each test, while the database has
    // to outlive them all.
    static DatabaseSuite *suite;
};
DatabaseSuite *QueryTest::suite = nullptr;

TEST_F(QueryTest, ReadsRowsWithExactNumbersAndCaseInsensitiveFields)
{
    Query q(&suite->Geral());
    q.SQL().Add(QStringLiteral("SELECT * FROM tq_pro"));
    q.SQL().Add(QStringLiteral(" WHERE filmat = :FILMAT ORDER BY codmat"));
    // The statement spells the parameter :FILMAT and the test asks for filmat, so parameter names,
    // like field names, are matched without regard to case.
    q.ParamByName(QStringLiteral("filmat")).SetAsString(QStringLiteral("001"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_TRUE(q.Bof());
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODMAT")).AsString(), QStringLiteral("    1"));   // blanks kept
    // A double keeps about 17 significant digits and this price has 26, so the comparison fails if
    // the value passes through floating point anywhere on its way from the server.
    EXPECT_EQ(q.FieldByName(QStringLiteral("Preco")).AsString(), QStringLiteral("12345678901234567890.123456"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("preco")).DataType(), FieldType::BCD);
    EXPECT_EQ(q.FieldByName(QStringLiteral("datcad")).AsDateTime(), QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59)));
    EXPECT_EQ(q.FieldByName(QStringLiteral("obs")).DataType(), FieldType::Memo);
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("desmat")).AsString(), QStringLiteral("CALÇA JEANS"));
    // The row was inserted as 1.10, but the column is numeric(30,6), so the server writes six
    // decimals and the dataset keeps that text.
    EXPECT_EQ(q.FieldByName(QStringLiteral("preco")).AsString(), QStringLiteral("1.100000"));
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("preco")).AsFloat(), 1.1);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("qtd")).IsNull());
    q.Next();
    EXPECT_TRUE(q.Eof());
    // Moving past the last row sets Eof but leaves the cursor on that row, so the record number
    // stays at 2 and does not become 3.
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_THROW(q.FieldByName(QStringLiteral("naoexiste")), EDatabaseError);
}

TEST_F(QueryTest, EachRequestToTheServerIsOneRoundTrip)
{
    Connection &c = suite->Geral();
    Query q(&c);
    // The cast follows the parameter directly: the colon of :n starts a name, while the double
    // colon of ::int must reach the server untouched.
    q.SQL().SetText(QStringLiteral("SELECT 1 AS um WHERE 1 = :n::int"));
    const quint64 antes = c.RoundTrips();
    q.ParamByName(QStringLiteral("n")).SetAsInteger(1);
    q.Open();   // prepared, then executed
    EXPECT_EQ(c.RoundTrips() - antes, 2u);
    q.Close();
    q.Open();   // the prepared statement runs again
    EXPECT_EQ(c.RoundTrips() - antes, 3u);
    q.Close();
    // These three calls cost one request each, begin, set and rollback, which takes the count from
    // 3 to 6. SET LOCAL ends with the transaction, so the shared connection does not keep the
    // timeout.
    c.StartTransaction();
    c.ExecuteDirect(QStringLiteral("SET LOCAL lock_timeout = 1000"));
    c.Rollback();
    EXPECT_EQ(c.RoundTrips() - antes, 6u);
}

// The datasets of a session share the prepared statement of one text: a screen opened again
// runs its search without preparing it again, a table whose columns changed is answered with
// its new columns, and only the last 32 statements no dataset uses stay prepared.
TEST_F(QueryTest, DatasetsWithOneTextShareItsPreparedStatement)
{
    Connection &c = suite->Geral();
    c.ExecuteDirect(QStringLiteral("CREATE TABLE tq_share (id integer PRIMARY KEY, nome text);"
                                   "INSERT INTO tq_share VALUES (1, 'um'), (2, 'dois')"));
    const QString texto = QStringLiteral("SELECT * FROM tq_share WHERE id = :id");
    // pg_prepared_statements lists the statements of the asking session only, so the count has to
    // run on the same connection c. The text held there has $1 where the dataset wrote :id, hence
    // the patterns used below.
    auto conta = [&](const QString &like) {
        Query n(&c);
        n.SQL().SetText(u"SELECT count(*) AS n FROM pg_prepared_statements WHERE statement LIKE '%1'"_s.arg(like));
        n.Open();
        return n.FieldByName(QStringLiteral("n")).AsInteger();
    };
    // Setting the text, binding and opening are done alike for each dataset, so the text is
    // identical to the character. Sharing goes by that text, and the id is free to differ.
    auto abre = [&](Query &q, int id) {
        q.SQL().SetText(texto);
        q.ParamByName(QStringLiteral("id")).SetAsInteger(id);
        q.Open();
    };
    const quint64 antes = c.RoundTrips();
    {
        Query a(&c), b(&c);
        abre(a, 1);
        abre(b, 2);
        // Both datasets are alive and open here: the first pays for the prepare and its run, the
        // second for its run alone, and neither disturbs the rows of the other.
        EXPECT_EQ(c.RoundTrips() - antes, 3u);   // one prepare, two runs
        EXPECT_EQ(a.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("um"));
        EXPECT_EQ(b.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("dois"));
        // Giving a another text makes it let go of the shared statement. The statement may not be
        // dropped with it, because b was opened on it and still holds it.
        a.SQL().SetText(QStringLiteral("SELECT * FROM tq_share WHERE id = :id ORDER BY 1"));
        EXPECT_EQ(conta(u"%tq_share WHERE id = $1"_s), 1);   // still b's
    }
    EXPECT_EQ(conta(u"%tq_share WHERE id = $1"_s), 1);   // kept for the next screen
    {
        Query d(&c);
        // Counting starts again here because conta itself makes requests on this connection.
        // Opening d then costs its run alone, although both datasets that used the statement are
        // gone.
        const quint64 agora = c.RoundTrips();
        abre(d, 1);
        EXPECT_EQ(c.RoundTrips() - agora, 1u);
    }
    // PostgreSQL refuses to run a prepared statement whose result columns have changed, and SELECT
    // * changes with this column. The next open has to get past that refusal and show the new
    // column without the caller noticing.
    c.ExecuteDirect(QStringLiteral("ALTER TABLE tq_share ADD COLUMN extra integer DEFAULT 7"));
    {
        Query e(&c);
        abre(e, 2);
        EXPECT_EQ(e.FieldByName(QStringLiteral("extra")).AsInteger(), 7);
        EXPECT_EQ(e.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("dois"));
    }
    // Still one: the statement prepared for the new columns takes the place of the old one and
    // does not stand beside it.
    EXPECT_EQ(conta(u"%tq_share WHERE id = $1"_s), 1);
    // Forty different texts are each used once, and f is destroyed at the end of each pass, so its
    // statement becomes one that no dataset uses. That pushes the oldest unused ones out.
    for (int i = 0; i < 40; ++i) {
        Query f(&c);
        f.SQL().SetText(u"SELECT id AS t%1 FROM tq_share WHERE id = :id"_s.arg(i));
        f.ParamByName(QStringLiteral("id")).SetAsInteger(1);
        f.Open();
    }
    // In LIKE an underscore stands for one character, so the first pattern finds t0 to t9 and the
    // second t10 to t39. With 32 kept out of 40, t0 to t7 are gone: the first pattern counts t8
    // and t9, the second the other 30.
    EXPECT_EQ(conta(u"%AS t_ FROM tq_share%"_s) + conta(u"%AS t__ FROM tq_share%"_s), 32);
    EXPECT_EQ(conta(u"%AS t39 FROM%"_s), 1);
    EXPECT_EQ(conta(u"%AS t0 FROM%"_s), 0);
    c.ExecuteDirect(QStringLiteral("DROP TABLE tq_share"));
}

// Queries opened together share one request: each gets the rows it would read alone; a
// statement the server refuses raises its error once every answer is in, leaves the queries
// closed and the session ready for the next statement; a table whose columns changed is read
// with its new columns.
TEST_F(QueryTest, QueriesOpenedTogetherShareOneRoundTrip)
{
    Connection &c = suite->Geral();
    Query a(&c), b(&c), semParametro(&c);
    a.SQL().SetText(QStringLiteral("SELECT codmat, desmat FROM tq_pro WHERE filmat = :f ORDER BY codmat"));
    // The cast lets the test bind any text and have the server judge it when the statement runs. A
    // text that is no integer is therefore refused inside the shared request, after both
    // statements were prepared.
    b.SQL().SetText(QStringLiteral("SELECT id, valor FROM tq_num WHERE id = :id::int"));
    // Both queries are closed before new values are bound, so that the next OpenTogether really
    // asks the server again for each of them.
    auto liga = [&](const QString &filial, const QString &id) {
        a.Close();
        b.Close();
        a.ParamByName(QStringLiteral("f")).SetAsString(filial);
        b.ParamByName(QStringLiteral("id")).SetAsString(id);
    };
    liga(QStringLiteral("001"), QStringLiteral("1"));
    quint64 antes = c.RoundTrips();
    Query::OpenTogether({&a, &b});
    EXPECT_EQ(c.RoundTrips() - antes, 3u);   // two prepares, one request
    ASSERT_EQ(a.RecordCount(), 2);
    EXPECT_EQ(a.FieldByName(QStringLiteral("desmat")).AsString(), QStringLiteral("CAMISA POLO"));
    EXPECT_EQ(b.FieldByName(QStringLiteral("valor")).AsString(), QStringLiteral("10.00"));

    liga(QStringLiteral("002"), QStringLiteral("1"));
    antes = c.RoundTrips();
    Query::OpenTogether({&a, &b});
    // Both statements are prepared by now, so the pair costs a single request, where opening them
    // one after the other would cost two.
    EXPECT_EQ(c.RoundTrips() - antes, 1u);
    EXPECT_EQ(a.FieldByName(QStringLiteral("desmat")).AsString(), QStringLiteral("Camiseta"));
    EXPECT_EQ(b.RecordCount(), 1);

    // the first refused, or the second: neither opens, and the next requests go through
    for (const bool primeira : {true, false}) {
        SCOPED_TRACE(primeira ? "first refused" : "second refused");
        // The refused query is either the first or the second of the request. In the first pass a
        // casts its own parameter and gets x; in the second a is good and b gets y. The place
        // matters because answers come back in order, and those behind a refusal must still be
        // read.
        a.SQL().SetText(primeira ? QStringLiteral("SELECT :f::int AS n")
                                 : QStringLiteral("SELECT codmat, desmat FROM tq_pro WHERE filmat = :f ORDER BY codmat"));
        liga(primeira ? QStringLiteral("x") : QStringLiteral("001"), primeira ? QStringLiteral("1") : QStringLiteral("y"));
        // Filled in only by the handler below, so a call that raises nothing fails the comparison
        // as well.
        QString sqlState;
        try {
            Query::OpenTogether({&a, &b});
        } catch (const EDatabaseError &e) {
            sqlState = e.SqlState();
        }
        // 22P02 is PostgreSQL's state for a text that does not read as the type asked for, here an
        // integer.
        EXPECT_EQ(sqlState, u"22P02"_s);
        // Both are checked in both passes: the query whose own statement was good is left closed
        // too, so a caller never finds half of the group open.
        EXPECT_FALSE(a.Active());
        EXPECT_FALSE(b.Active());
        // The same two statements run again with good values. This goes through only if the
        // refusal left no unread answer and no failed transaction on the connection. SELECT 5
        // gives one row in the first pass, branch 001 gives two in the second.
        liga(primeira ? QStringLiteral("5") : QStringLiteral("001"), QStringLiteral("1"));
        Query::OpenTogether({&a, &b});
        EXPECT_EQ(a.RecordCount(), primeira ? 1 : 2);
        EXPECT_EQ(b.RecordCount(), 1);
        // A statement opened by itself follows, so the ordinary path is tried on the connection
        // after the shared one was refused.
        semParametro.Close();
        semParametro.SQL().SetText(QStringLiteral("SELECT count(*) AS n FROM tq_pro"));
        semParametro.Open();
        EXPECT_EQ(semParametro.FieldByName(QStringLiteral("n")).AsInteger(), 3);
    }

    // a query without parameters opens alone, the others still open
    a.SQL().SetText(QStringLiteral("SELECT codmat, desmat FROM tq_pro WHERE filmat = :f ORDER BY codmat"));
    liga(QStringLiteral("001"), QStringLiteral("1"));
    semParametro.Close();
    // The query without parameters is put between the other two, so leaving it out of the shared
    // request must not shift which answer belongs to which query.
    Query::OpenTogether({&a, &semParametro, &b});
    EXPECT_EQ(a.RecordCount(), 2);
    EXPECT_EQ(semParametro.FieldByName(QStringLiteral("n")).AsInteger(), 3);
    EXPECT_EQ(b.RecordCount(), 1);

    // a column added after both were prepared
    c.ExecuteDirect(QStringLiteral("ALTER TABLE tq_num ADD COLUMN extra integer DEFAULT 7"));
    // The text with * is prepared after the first new column exists, so this first opening is an
    // ordinary one. It is the second column, added below, that makes the prepared statement stale.
    b.SQL().SetText(QStringLiteral("SELECT * FROM tq_num WHERE id = :id::int"));
    liga(QStringLiteral("001"), QStringLiteral("1"));
    Query::OpenTogether({&a, &b});
    EXPECT_EQ(a.RecordCount(), 2);
    c.ExecuteDirect(QStringLiteral("ALTER TABLE tq_num ADD COLUMN mais integer DEFAULT 8"));
    liga(QStringLiteral("001"), QStringLiteral("1"));
    // The stale statement of b is now refused by the server in the middle of a shared request.
    // Both queries must end up open all the same, b with the column mais and a with its two rows.
    Query::OpenTogether({&a, &b});
    EXPECT_EQ(b.FieldByName(QStringLiteral("mais")).AsInteger(), 8);
    EXPECT_EQ(a.RecordCount(), 2);
    // Puts tq_num back to its four columns, since the table is shared with the tests that follow.
    c.ExecuteDirect(QStringLiteral("ALTER TABLE tq_num DROP COLUMN extra, DROP COLUMN mais"));
}

// A query whose rows name what two others read: those go in one request sent before its rows
// are loaded; the rows of all three are as if each were opened alone. One of them refused:
// the first query is open, the others closed, the error raised, and the session goes on.
TEST_F(QueryTest, QueriesReadiedFromARowsAnswerGoInOneRequest)
{
    Connection &c = suite->Geral();
    Query produtos(&c), filial(&c), numero(&c);
    produtos.SQL().SetText(QStringLiteral("SELECT filmat, codmat, qtd FROM tq_pro WHERE filmat = :f ORDER BY codmat"));
    // The branches travel as one parameter holding an array in PostgreSQL's text form, so a single
    // branch 001 is bound as {001}. This keeps the statement text the same however many branches
    // are listed.
    filial.SQL().SetText(QStringLiteral("SELECT count(*) AS n FROM tq_pro WHERE filmat = ANY(CAST(:f AS bpchar[]))"));
    numero.SQL().SetText(QStringLiteral("SELECT valor FROM tq_num WHERE id = :id::int"));
    // Builds the function that OpenThen calls with the first answer. It reads the branch straight
    // from the raw result by row and column, binds the two other queries and returns those to be
    // opened next. The id is copied into it because the returned function outlives this call; the
    // queries are captured by reference, being locals of the test.
    auto seguintes = [&](const QString &id) {
        return [&, id](const StatementResult &r) -> QList<Query *> {
            if (r.RowCount() == 0)
                return {};
            filial.ParamByName(QStringLiteral("f")).SetAsString(u"{%1}"_s.arg(r.Value(0, 0).toString()));
            numero.ParamByName(QStringLiteral("id")).SetAsString(id);
            return {&filial, &numero};
        };
    };
    auto fecha = [&] {
        for (Query *q : {&produtos, &filial, &numero})
            q->Close();
    };
    produtos.ParamByName(QStringLiteral("f")).SetAsString(QStringLiteral("001"));
    // This first run pays for preparing the three statements. It is closed and repeated so that
    // the count below shows the requests for rows alone.
    produtos.OpenThen(seguintes(QStringLiteral("1")));
    fecha();
    quint64 antes = c.RoundTrips();
    produtos.OpenThen(seguintes(QStringLiteral("1")));
    // One request for produtos and one carrying both filial and numero. Opened one by one they
    // would take three.
    EXPECT_EQ(c.RoundTrips() - antes, 2u);
    ASSERT_EQ(produtos.RecordCount(), 2);
    EXPECT_EQ(produtos.FieldByName(QStringLiteral("qtd")).AsInteger(), 10);
    EXPECT_EQ(filial.FieldByName(QStringLiteral("n")).AsInteger(), 2);
    EXPECT_EQ(numero.FieldByName(QStringLiteral("valor")).AsString(), QStringLiteral("10.00"));

    // nothing readied: only the first opens
    fecha();
    // No product has branch 009, so the answer has no rows and the callback returns an empty list
    // before binding anything. Being open with no rows and not being open are different states,
    // and both are checked.
    produtos.ParamByName(QStringLiteral("f")).SetAsString(QStringLiteral("009"));
    produtos.OpenThen(seguintes(QStringLiteral("1")));
    EXPECT_TRUE(produtos.Active());
    EXPECT_TRUE(produtos.IsEmpty());
    EXPECT_FALSE(filial.Active());

    fecha();
    produtos.ParamByName(QStringLiteral("f")).SetAsString(QStringLiteral("002"));
    QString sqlState;
    try {
        // The first query has its answer before the others are sent, so the refusal of x comes too
        // late to undo it: produtos stays open on its row while the two followers stay closed.
        produtos.OpenThen(seguintes(QStringLiteral("x")));
    } catch (const EDatabaseError &e) {
        sqlState = e.SqlState();
    }
    EXPECT_EQ(sqlState, u"22P02"_s);
    EXPECT_EQ(produtos.FieldByName(QStringLiteral("codmat")).AsString(), QStringLiteral("    1"));
    EXPECT_FALSE(filial.Active());
    EXPECT_FALSE(numero.Active());
    fecha();
    // The parameter of produtos is still 002 from above, which is why filial now counts 1 product
    // where branch 001 gave 2.
    produtos.OpenThen(seguintes(QStringLiteral("1")));
    EXPECT_EQ(filial.FieldByName(QStringLiteral("n")).AsInteger(), 1);
    EXPECT_EQ(numero.RecordCount(), 1);
}

TEST_F(QueryTest, TypedTextNeverChangesTheStatement)
{
    Query q(&suite->Geral());
    q.SQL().Add(QStringLiteral("SELECT count(*) AS n FROM tq_pro WHERE desmat = :d"));
    // Bound as a value, the whole text is compared with desmat and matches nothing. Were it pasted
    // between quotes, the OR would hold for each row and the count would be 3.
    q.ParamByName(QStringLiteral("d")).SetAsString(QStringLiteral("x' OR '1'='1"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), 0);
    q.Close();
    q.SQL().Clear();
    // The name :t appears twice and is bound once, so one value has to fill both places. The
    // quoted dash and the || operator between them must pass through as they are.
    q.SQL().Add(QStringLiteral("SELECT :t::text AS t, :t || '-' || :u AS junto"));
    q.ParamByName(QStringLiteral("t")).SetAsString(QStringLiteral("O'Reilly; drop table tq_pro; -- ção"));
    q.ParamByName(QStringLiteral("u")).SetAsInteger(2);
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("t")).AsString(), QStringLiteral("O'Reilly; drop table tq_pro; -- ção"));
    // The integer 2 joins the text as its plain digits, and the quote, semicolons, comment dashes
    // and accents come back exactly as they were bound.
    EXPECT_EQ(q.FieldByName(QStringLiteral("junto")).AsString(), QStringLiteral("O'Reilly; drop table tq_pro; -- ção-2"));
}

TEST_F(QueryTest, ServerErrorsCarryStateAndFirstLine)
{
    struct Case { const char *sql; const char *state; const char *message; };
    // The messages stop at the first line and carry no severity prefix. The raised exception also
    // gives a DETAIL and a HINT, so its case fails if either finds its way into the message. The
    // states cover a failure while running, a broken constraint, an error raised by code on the
    // server and a syntax error.
    const Case cases[] = {
        {"SELECT 1/0", "22012", "division by zero"},
        {"INSERT INTO tq_pro(filmat, codmat) VALUES ('001','    1')", "23505", "duplicate key value violates unique constraint \"pk_tq_pro\""},
        {"DO $$ BEGIN RAISE EXCEPTION 'Pedido bloqueado' USING DETAIL = 'det', HINT = 'hnt'; END $$", "P0001", "Pedido bloqueado"},
        {"SELEC 1", "42601", "syntax error at or near \"SELEC\""},
    };
    for (const Case &c : cases) {
        Query q(&suite->Geral());
        q.SQL().SetText(QString::fromUtf8(c.sql));
        try {
            q.ExecSQL();
            // Reached only when the server accepted the statement; without it a case that raised
            // nothing would pass unnoticed.
            ADD_FAILURE() << c.sql;
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.SqlState(), QString::fromUtf8(c.state)) << c.sql;
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message)) << c.sql;
        }
    }
}

// A floating-point value reaches the server as the shortest text that reads back as it: a
// price given as 19.9 finds the row stored as 19.90.
TEST_F(QueryTest, FloatingPointParametersReachTheServerAsWritten)
{
    struct Case {
        QVariant value;
        const char *text;   // as the server received it
    };
    // Shortest text means the fewest digits that still read back as the same number. 0.1 + 0.2 is
    // not the double nearest to 0.3, so it needs 17 digits. The single-precision 19.9, if widened
    // to double first, would come out as 19.899999618530273. A whole number has no decimal point.
    const Case cases[] = {
        {19.9, "19.9"},
        {0.1, "0.1"},
        {1.1, "1.1"},
        {-1234.5678, "-1234.5678"},
        {0.1 + 0.2, "0.30000000000000004"},   // a different double keeps its own digits
        {QVariant(19.9f), "19.9"},             // single precision, with its own shortest text
        {5.0, "5"},
    };
    for (const Case &c : cases) {
        Query q(&suite->Geral());
        // The server casts the parameter to text and sends it back, so the test sees what arrived
        // and not what the client meant to send.
        q.SQL().Add(QStringLiteral("SELECT :V::text AS t"));
        q.ParamByName(QStringLiteral("V")).SetValue(c.value);
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("t")).AsString(), QString::fromLatin1(c.text)) << c.text;
    }
    suite->Exec(QStringLiteral("INSERT INTO tq_num VALUES (2, 1, 19.90, 0.1)"));
    Query q(&suite->Geral());
    // The same way of binding has to suit two column types: valor is numeric, where 19.9 equals
    // the stored 19.90, and taxa is double precision, where the text must read back as the
    // identical double.
    q.SQL().Add(QStringLiteral("SELECT count(*) AS n FROM tq_num WHERE valor = :V AND taxa = :T"));
    q.ParamByName(QStringLiteral("V")).SetAsFloat(19.9);
    q.ParamByName(QStringLiteral("T")).SetAsFloat(0.1);
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), 1);
    // A later test opens tq_num without a WHERE, edits the row it lands on and checks it by id 1,
    // so this extra row may not stay.
    suite->Exec(QStringLiteral("DELETE FROM tq_num WHERE id = 2"));
}

TEST_F(QueryTest, ToDateKeepsTheTimeOfDay)
{
    Query q(&suite->Geral());
    q.SQL().Add(QStringLiteral("SELECT TO_DATE('31/05/2024 23:59:59','DD/MM/YYYY HH24:MI:SS') AS fim,"));
    // The bound must keep its 23:59:59. The rows of 31 May 23:59:59 and 2 January then both fall
    // within it, making 2, and the NULL date never counts. PostgreSQL's built-in to_date gives a
    // date without time, and with midnight as the bound the May row would drop out.
    q.SQL().Add(QStringLiteral("       (SELECT count(*) FROM tq_pro WHERE datcad <= TO_DATE('31/05/2024 23:59:59','DD/MM/YYYY HH24:MI:SS')) AS n"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("fim")).AsDateTime(), QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59)));
    EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), 2);
}

TEST_F(QueryTest, DateParametersKeepTheirWallClockTime)
{
    Query q(&suite->Geral());
    q.SQL().Add(QStringLiteral("SELECT count(*) AS n FROM tq_pro WHERE datcad = :d"));
    // The column is a timestamp without time zone and the comparison is for equality, so a shift
    // to UTC on the way out would miss the row on a machine whose zone is not UTC.
    q.ParamByName(QStringLiteral("d")).SetAsDateTime(QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59)));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), 1);
}

TEST_F(QueryTest, UncommittedRowOfOneConnectionIsInvisibleToTheOther)
{
    Connection &geral = suite->Geral();
    Connection &db = suite->Db();
    // Different server processes prove that these are two sessions. On a single one the row would
    // be visible to both counts and the test would mean nothing.
    EXPECT_NE(geral.BackendPid(), db.BackendPid());
    auto count = [&](Connection &c) {
        Query q(&c);
        q.SQL().Add(QStringLiteral("SELECT count(*) AS n FROM tq_pro WHERE filmat = '009'"));
        q.Open();
        return q.FieldByName(QStringLiteral("n")).AsInteger();
    };
    geral.StartTransaction();
    EXPECT_TRUE(geral.InTransaction());
    Query ins(&geral);
    ins.SQL().Add(QStringLiteral("INSERT INTO tq_pro(filmat, codmat) VALUES ('009', '    1')"));
    ins.ExecSQL();
    EXPECT_EQ(ins.RowsAffected(), 1);
    // A session sees its own uncommitted rows, the other one does not. The pair of counts
    // therefore also shows that ins ran inside the transaction opened on geral.
    EXPECT_EQ(count(geral), 1);
    EXPECT_EQ(count(db), 0);
    geral.Rollback();
    EXPECT_FALSE(geral.InTransaction());
    EXPECT_EQ(count(geral), 0);
}

TEST_F(QueryTest, FailedStatementLeavesTheTransactionToBeRolledBack)
{
    Connection &geral = suite->Geral();
    geral.StartTransaction();
    Query q(&geral);
    q.SQL().Add(QStringLiteral("INSERT INTO tq_pro(filmat, codmat) VALUES ('008', '    1')"));
    q.ExecSQL();
    Query bad(&geral);
    bad.SQL().Add(QStringLiteral("INSERT INTO tq_pro(filmat, codmat) VALUES ('008', '    1')"));
    // The same key twice breaks the primary key, and from then on PostgreSQL refuses further
    // statements in this transaction until it is rolled back. The error does not roll back by
    // itself; the caller has to.
    EXPECT_THROW(bad.ExecSQL(), EDatabaseError);
    geral.Rollback();
    // Asked over the other connection, which sees committed rows only, so a count of 0 means that
    // the first insert, which had succeeded, was undone as well.
    Query check(&suite->Db());
    check.SQL().Add(QStringLiteral("SELECT count(*) AS n FROM tq_pro WHERE filmat = '008'"));
    check.Open();
    EXPECT_EQ(check.FieldByName(QStringLiteral("n")).AsInteger(), 0);
}

TEST_F(QueryTest, LocateSortAndCalculatedFields)
{
    Query q(&suite->Geral());
    q.AddCalculatedField(QStringLiteral("CHAVE"), FieldType::String);
    // Runs for a row to work out its calculated field from the fields read. It writes CHAVE
    // without Edit, which an ordinary field would refuse. For 001 and a code of four blanks and a
    // 1 it gives 001-1.
    q.OnCalcFields = [](Query &ds) {
        ds.FieldByName(QStringLiteral("CHAVE")).SetAsString(ds.FieldByName(QStringLiteral("FILMAT")).AsString()
                                                            + QLatin1Char('-') + ds.FieldByName(QStringLiteral("CODMAT")).AsString().trimmed());
    };
    q.SQL().Add(QStringLiteral("SELECT filmat, codmat, desmat, preco FROM tq_pro ORDER BY filmat, codmat"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("chave")).AsString(), QStringLiteral("001-1"));
    // The field names are separated by semicolons and the values listed in the same order. The
    // code is given with its blanks, since the dataset keeps them.
    EXPECT_TRUE(q.Locate(QStringLiteral("FILMAT;CODMAT"), {QStringLiteral("002"), QStringLiteral("    1")}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("desmat")).AsString(), QStringLiteral("Camiseta"));
    // Without options the whole text must match, case included, and no description is exactly
    // camisa. With both options set below, the start of CAMISA POLO is enough, while Camiseta
    // differs at the sixth letter.
    EXPECT_FALSE(q.Locate(QStringLiteral("desmat"), QStringLiteral("camisa")));
    EXPECT_TRUE(q.Locate(QStringLiteral("desmat"), QStringLiteral("camisa"), {true, true}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("chave")).AsString(), QStringLiteral("001-1"));
    q.SetIndexFieldNames(QStringLiteral("PRECO DESC"));
    q.First();
    QStringList order;
    for (; !q.Eof(); q.Next())
        order << q.FieldByName(QStringLiteral("chave")).AsString();
    EXPECT_EQ(order, QStringList({"001-1", "001-2", "002-1"}));
    // Descending by price happens to give the same order as the statement's ORDER BY, so this
    // ascending sort is what shows that the rows really move: 0.5 of branch 002 comes first.
    q.SetIndexFieldNames(QStringLiteral("preco"));
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("chave")).AsString(), QStringLiteral("002-1"));
}

TEST_F(QueryTest, FilterExpressions)
{
    Query q(&suite->Geral());
    q.SQL().Add(QStringLiteral("SELECT filmat, codmat, desmat, preco, qtd, datcad FROM tq_pro ORDER BY filmat, codmat"));
    q.Open();
    struct Case { const char *filter; bool caseInsensitive; int count; };
    // Points worth knowing: a comparison with a NULL quantity keeps no row. NOT binds tighter than
    // OR, so rows 1 and 3 come from the NOT and row 2 from its description. A quoted number uses
    // the decimal comma, and '1,1' equals 1.100000. A trailing * matches a beginning. Dates read
    // day first, and one without a time means midnight. A doubled quote stands for one quote
    // inside a text.
    const Case cases[] = {
        {"FILMAT = '001'", false, 2},
        {"filmat <> '001'", false, 1},
        {"QTD > 5", false, 1},
        {"QTD IS NULL", false, 1},
        {"QTD IS NOT NULL AND QTD < 5", false, 1},
        {"NOT (QTD IS NULL) OR DESMAT = 'CALÇA JEANS'", false, 3},
        {"PRECO >= '1,1'", false, 2},
        {"PRECO < 1", false, 1},
        {"DESMAT = 'CAM*'", false, 1},
        {"DESMAT = 'cam*'", true, 2},
        {"DESMAT <> 'CAM*'", false, 2},
        {"DATCAD >= '01/05/2024' AND DATCAD <= '31/05/2024 23:59:59'", false, 1},
        {"qtd = 3 or qtd = 10", false, 2},
        {"desmat = 'it''s'", false, 0},
    };
    for (const Case &c : cases) {
        // The case setting is given before the text and the filter is switched on last. Each pass
        // switches it off again, so a count never builds on the rows kept by the case before.
        q.SetFilterCaseInsensitive(c.caseInsensitive);
        q.SetFilter(QString::fromUtf8(c.filter));
        q.SetFiltered(true);
        EXPECT_EQ(q.RecordCount(), c.count) << c.filter;
        q.SetFiltered(false);
    }
    EXPECT_EQ(q.RecordCount(), 3);
    // A broken expression is refused as soon as it is set, although filtering is off at this
    // point, and not when the first row is judged.
    EXPECT_THROW(q.SetFilter(QStringLiteral("QTD >")), EDatabaseError);
    EXPECT_THROW(q.SetFilter(QStringLiteral("(QTD = 1")), EDatabaseError);
}

// Rows that repeat a column's text read the same value, and each keeps its own: an edit of one
// row leaves the others as read; a NULL, a longer text or an empty one in between is its own.
TEST_F(QueryTest, RowsRepeatingATextKeepTheirOwnValues)
{
    Query q(&suite->Geral());
    // Rows 1, 2 and 4 repeat ab, with a NULL between 2 and 4. Row 5 begins with the same letters,
    // and its time differs by one second. Only the first price is declared numeric(12,2), so the
    // column as a whole has no fixed scale and the 1.5 of row 5 keeps its single decimal.
    q.SQL().Add(QStringLiteral("SELECT * FROM (VALUES (1, 'ab'::varchar, 1.50::numeric(12,2), TIMESTAMP '2025-02-01 10:20:00'),"
                               " (2, 'ab', 1.50, TIMESTAMP '2025-02-01 10:20:00'), (3, NULL, NULL, NULL),"
                               " (4, 'ab', 1.50, TIMESTAMP '2025-02-01 10:20:00'), (5, 'abc', 1.5, TIMESTAMP '2025-02-01 10:20:01'),"
                               " (6, '', 1.50, TIMESTAMP '2025-02-01 10:20:00'), (7, NULL, NULL, NULL),"
                               " (8, '', 1.50, TIMESTAMP '2025-02-01 10:20:00')) AS t(n, texto, valor, quando) ORDER BY n"));
    q.Open();
    // The cursor is on row 1 after opening. If equal texts were held as one shared value, this
    // edit would show up in rows 2 and 4 as well.
    q.Edit();
    q.FieldByName(QStringLiteral("texto")).SetAsString(QStringLiteral("xy"));
    q.FieldByName(QStringLiteral("valor")).SetAsString(QStringLiteral("2.25"));
    q.Post();
    const QDateTime quando(QDate(2025, 2, 1), QTime(10, 20));
    // A null pointer stands for NULL and "" for an empty text. Rows 3 and 6 to 8 alternate between
    // the two so that a value carried over from a neighbouring row would be noticed.
    const struct {
        const char *texto;
        const char *valor;
        QDateTime quando;
    } esperado[] = {{"xy", "2.25", quando},          {"ab", "1.50", quando}, {nullptr, nullptr, QDateTime()},
                    {"ab", "1.50", quando},       {"abc", "1.5", quando.addSecs(1)}, {"", "1.50", quando},
                    // an empty text and a NULL both come as no text: each stays what it is
                    {nullptr, nullptr, QDateTime()}, {"", "1.50", quando}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i + 1);
        q.SetRecNo(i + 1);
        const auto &e = esperado[i];
        EXPECT_EQ(q.FieldByName(QStringLiteral("texto")).IsNull(), e.texto == nullptr);
        if (e.texto) {
            EXPECT_EQ(q.FieldByName(QStringLiteral("texto")).AsString(), QString::fromUtf8(e.texto));
        }
        EXPECT_EQ(q.FieldByName(QStringLiteral("valor")).IsNull(), e.valor == nullptr);
        if (e.valor) {
            EXPECT_EQ(q.FieldByName(QStringLiteral("valor")).AsString(), QString::fromUtf8(e.valor));
        }
        EXPECT_EQ(q.FieldByName(QStringLiteral("quando")).AsDateTime(), e.quando);
    }
}

// Each column type reads into the dataset as the server wrote it; NULL and an empty text apart.
TEST_F(QueryTest, EachColumnTypeReadsAsTheServerWroteIt)
{
    // Values and their types are both expected. 9000000000 does not fit 32 bits, so bigint has to
    // come as a 64-bit integer, while smallint arrives as a plain int. The text for char(6) has
    // five characters and gets one more blank. pg_catalog.date names the built-in type outright,
    // whatever an unqualified date would find.
    const struct {
        const char *expressao;
        QVariant esperado;   // an invalid QVariant: NULL
    } casos[] = {
        {"CAST(-5 AS bigint)", QVariant(qlonglong(-5))},
        {"CAST(9000000000 AS bigint)", QVariant(qlonglong(9000000000LL))},
        {"CAST(7 AS integer)", QVariant(7)},
        {"CAST(-3 AS smallint)", QVariant(-3)},
        {"true", QVariant(true)},
        {"false", QVariant(false)},
        {"CAST(0.25 AS double precision)", QVariant(0.25)},
        {"CAST('-Infinity' AS double precision)", QVariant(-HUGE_VAL)},
        // numeric stays exact text, as declared
        {"CAST(1.50 AS numeric(12,2))", QVariant(u"1.50"_s)},
        {"CAST('2025-02-01' AS pg_catalog.date)", QVariant(QDate(2025, 2, 1))},
        {"TIME '10:20:30'", QVariant(QTime(10, 20, 30))},
        {"TIMESTAMP '2025-02-01 10:20:30'", QVariant(QDateTime(QDate(2025, 2, 1), QTime(10, 20, 30)))},
        {"TIMESTAMP '2025-02-01 10:20:30.5'", QVariant(QDateTime(QDate(2025, 2, 1), QTime(10, 20, 30, 500)))},
        {"CAST('ab' AS bytea)", QVariant(QByteArray("ab"))},
        {"CAST('ação ' AS char(6))", QVariant(u"ação  "_s)},
        {"CAST('' AS varchar)", QVariant(QString(u""_s))},
        {"CAST(NULL AS varchar)", QVariant()},
        {"CAST(NULL AS integer)", QVariant()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.expressao);
        Query q(&suite->Geral());
        q.SQL().Add(u"SELECT "_s + QString::fromUtf8(c.expressao) + u" AS v"_s);
        q.Open();
        const QVariant v = q.Fields(0).Value();
        EXPECT_EQ(q.Fields(0).IsNull(), !c.esperado.isValid());
        EXPECT_EQ(v.isValid(), c.esperado.isValid());
        if (c.esperado.isValid()) {
            // QVariant compares numbers of different types by value, so a 7 read as a 64-bit
            // integer would equal the int 7. Comparing the type ids first closes that gap.
            EXPECT_EQ(v.typeId(), c.esperado.typeId());
            EXPECT_EQ(v, c.esperado);
        }
    }
}

TEST_F(QueryTest, LocalEditsInsertsAndDeletesMoveTheCursor)
{
    Query q(&suite->Geral());
    q.SQL().Add(QStringLiteral("SELECT filmat, codmat, qtd FROM tq_pro ORDER BY filmat, codmat"));
    q.Open();
    // A field of an open dataset takes a value only after Edit, Insert or Append; before that the
    // write is refused.
    EXPECT_THROW(q.FieldByName(QStringLiteral("qtd")).SetAsInteger(1), EDatabaseError);   // not editing
    q.Edit();
    q.FieldByName(QStringLiteral("qtd")).SetAsInteger(99);
    // While a row is being edited the value as read stays available beside the new one, and Cancel
    // goes back to it.
    EXPECT_EQ(q.FieldByName(QStringLiteral("qtd")).OldValue().toInt(), 10);
    q.Cancel();
    EXPECT_EQ(q.FieldByName(QStringLiteral("qtd")).AsInteger(), 10);
    q.Append();
    q.FieldByName(QStringLiteral("filmat")).SetAsString(QStringLiteral("003"));
    q.Post();
    EXPECT_EQ(q.RecordCount(), 4);
    // Append puts the row after the last one, and posting leaves the cursor there, at 4 of 4.
    EXPECT_EQ(q.RecNo(), 4);
    q.First();
    q.Delete();
    EXPECT_EQ(q.RecordCount(), 3);
    // Deleting the first row brings the one after it under the cursor, so no call to Next is
    // needed, and making one would skip a row.
    EXPECT_EQ(q.FieldByName(QStringLiteral("codmat")).AsString(), QStringLiteral("    2"));
    // nothing reached the server
    Query check(&suite->Db());
    // No update object is set on q, so Post and Delete changed only the rows it had loaded; the
    // server still has its three.
    check.SQL().Add(QStringLiteral("SELECT count(*) AS n FROM tq_pro"));
    check.Open();
    EXPECT_EQ(check.FieldByName(QStringLiteral("n")).AsInteger(), 3);
}

TEST_F(QueryTest, MemoryTableHoldsRowsWithoutServer)
{
    // A dataset without a connection. Its fields are defined by hand first, and CreateDataSet then
    // opens it empty and ready for Append.
    Query t;
    t.AddFieldDef(QStringLiteral("CODIGO"), FieldType::Integer);
    t.AddFieldDef(QStringLiteral("NOME"), FieldType::String, 20);
    t.CreateDataSet();
    // The rows go in as 3, 2, 1, so n1 can come first only if the index sorts them.
    for (int i = 3; i >= 1; --i) {
        t.Append();
        t.FieldByName(QStringLiteral("codigo")).SetAsInteger(i);
        t.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("n%1").arg(i));
        t.Post();
    }
    t.SetIndexFieldNames(QStringLiteral("CODIGO"));
    t.First();
    EXPECT_EQ(t.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("n1"));
    EXPECT_EQ(t.RecordCount(), 3);
}

// A posted change leaves the rows shown as they now stand: in place on an unfiltered, unsorted
// query (the cursor on it, the views told), out of view when it leaves the filter or its kind of
// change is not shown, moved when the order sorts it elsewhere; a row added or deleted in a
// filtered query shows, or leaves, where it is among the rows the filter keeps (whether the
// deleted row is kept marked, cached, or taken out), the cursor on it or where it was.
TEST_F(QueryTest, APostedChangeShowsTheRowsAsTheyNowStand)
{
    // Each case opens a fresh query, runs prepara to set the filter, order or earlier rows, and
    // then muda, the one change under test. Keeping the two apart lets the test count the notices
    // of the change alone.
    struct Caso {
        const char *oque;
        bool cache;
        std::function<void(Query &)> prepara;
        std::function<void(Query &)> muda;
        QStringList vistas; // the codes shown afterwards, in order
        QString atual;      // the row the cursor is on
    };
    const auto codigo = [](Query &q) -> QString {
        return q.FieldByName(u"filmat"_s).AsString() + u'/' + q.FieldByName(u"codmat"_s).AsString().trimmed();
    };
    // the row shown at that line (1-based) given that quantity
    const auto altera = [](int linha, const char *qtd) {
        return [linha, qtd](Query &q) {
            q.SetRecNo(linha);
            q.Edit();
            q.FieldByName(u"qtd"_s).SetValue(QString::fromLatin1(qtd));
            q.Post();
        };
    };
    // a row added before the one shown at that line (0: after the last), with that quantity
    const auto inclui = [](int linha, const char *codmat, const char *qtd) {
        return [linha, codmat, qtd](Query &q) {
            if (linha > 0) {
                q.SetRecNo(linha);
                q.Insert();
            } else {
                q.Append();
            }
            q.FieldByName(u"filmat"_s).SetValue(u"003"_s);
            q.FieldByName(u"codmat"_s).SetValue(QString::fromLatin1(codmat));
            q.FieldByName(u"qtd"_s).SetValue(QString::fromLatin1(qtd));
            q.Post();
        };
    };
    const auto exclui = [](int linha) {
        return [linha](Query &q) {
            q.SetRecNo(linha);
            q.Delete();
        };
    };
    // Keeps 001/2, whose quantity is NULL, and 002/1 with 3; 001/1 with 10 is left out. Cases that
    // use it start from these two lines.
    const auto filtra = [](Query &q) {
        q.SetFilter(u"QTD IS NULL OR QTD < 5"_s);
        q.SetFiltered(true);
    };
    const Caso casos[] = {
        {"unfiltered and unsorted", true, [](Query &) {}, altera(2, "7"), {u"001/1"_s, u"001/2"_s, u"002/1"_s}, u"001/2"_s},
        {"leaving the filter", true, filtra, altera(1, "9"), {u"002/1"_s}, u"002/1"_s},
        {"staying in the filter", true, filtra, altera(2, "4"), {u"001/2"_s, u"002/1"_s}, u"002/1"_s},
        {"sorted elsewhere", true, [](Query &q) { q.SetIndexFieldNames(u"QTD"_s); }, altera(1, "99"),
         {u"002/1"_s, u"001/1"_s, u"001/2"_s}, u"001/2"_s},
        {"a change not shown", true, [](Query &q) { q.SetUpdateRecordTypes(true, false, true, false); }, altera(3, "4"),
         {u"001/1"_s, u"001/2"_s}, u"001/2"_s},
        {"a row added within the filter", true, filtra, inclui(2, "9", "1"), {u"001/2"_s, u"003/9"_s, u"002/1"_s},
         u"003/9"_s},
        {"a row added outside the filter", true, filtra, inclui(0, "9", "8"), {u"001/2"_s, u"002/1"_s}, u"001/2"_s},
        {"a row added, then deleted", true,
         [&](Query &q) {
             filtra(q);
             inclui(0, "9", "2")(q);
         },
         exclui(3), {u"001/2"_s, u"002/1"_s}, u"002/1"_s},
        {"a row deleted, kept marked", true, filtra, exclui(1), {u"002/1"_s}, u"002/1"_s},
        {"a row deleted and taken out", false, filtra, exclui(1), {u"002/1"_s}, u"002/1"_s},
        {"a row added before the others", false, filtra, inclui(1, "0", "2"), {u"003/0"_s, u"001/2"_s, u"002/1"_s},
         u"003/0"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.oque);
        Query q(&suite->Geral());
        // Decides what a delete does to the loaded row: with cached updates it stays, marked as
        // deleted, otherwise it is taken out. The rows shown must be the same either way.
        q.SetCachedUpdates(c.cache);
        q.SQL().Add(u"SELECT filmat, codmat, qtd FROM tq_pro ORDER BY filmat, codmat"_s);
        q.Open();
        c.prepara(q);
        int avisos = 0;
        // Connected after prepara, so notices from setting a filter, an order or an earlier row
        // are not counted. The change itself must tell the views exactly once, even when it also
        // moves the cursor.
        QObject::connect(&q, &Query::rowsChanged, [&avisos] { ++avisos; });
        c.muda(q);
        EXPECT_EQ(avisos, 1);
        // Checked before the walk over the rows below, which moves the cursor.
        EXPECT_EQ(codigo(q), c.atual);
        EXPECT_FALSE(q.Eof());
        QStringList vistas;
        for (q.First(); !q.Eof(); q.Next())
            vistas << codigo(q);
        EXPECT_EQ(vistas, c.vistas);
        // as the filter judges every row again
        if (q.Filtered()) {
            // Switching the filter off and on makes it judge all loaded rows afresh. The list must
            // equal the one the single change produced, which shows that updating the view in
            // place and rebuilding it agree.
            q.SetFiltered(false);
            q.SetFiltered(true);
            QStringList denovo;
            for (q.First(); !q.Eof(); q.Next())
                denovo << codigo(q);
            EXPECT_EQ(denovo, c.vistas);
        }
    }
}

TEST_F(QueryTest, ReadOnlyFieldsRefuseTypingButTakeTheProgramsOwnWrites)
{
    Query t;
    t.AddFieldDef(QStringLiteral("CODIGO"), FieldType::Integer);
    t.CreateDataSet();
    Field &codigo = t.FieldByName(QStringLiteral("CODIGO"));
    codigo.SetMaxValue(99);
    codigo.SetReadOnly(true);
    t.Append();
    EXPECT_THROW(codigo.SetAsInteger(5), EDatabaseError);
    // The program's own write passes the read-only mark but not the other rules: the row must
    // still be in an edit, and the bounds still hold.
    codigo.SetValueOverReadOnly(5);
    EXPECT_EQ(codigo.AsInteger(), 5);
    EXPECT_TRUE(codigo.ReadOnly());
    // a write refused for its value leaves the mark too
    EXPECT_THROW(codigo.SetValueOverReadOnly(100), EDatabaseError);
    EXPECT_TRUE(codigo.ReadOnly());
    EXPECT_EQ(codigo.AsInteger(), 5);
    // A refused value does not end the edit, so the row can still be corrected, posted or
    // cancelled.
    EXPECT_TRUE(t.Editing());
    t.Post();
    EXPECT_FALSE(t.Editing());
}

TEST_F(QueryTest, DetailFollowsTheMasterRow)
{
    Query master(&suite->Geral());
    master.SQL().Add(QStringLiteral("SELECT DISTINCT filmat FROM tq_pro ORDER BY filmat"));
    // Declared after master and so destroyed before it, which matters because detail is tied to
    // master by its address.
    Query detail(&suite->Geral());
    // The parameter has the name of the master's field, and that is how its value is found: no
    // code here binds it or opens detail.
    detail.SQL().Add(QStringLiteral("SELECT codmat FROM tq_pro WHERE filmat = :FILMAT ORDER BY codmat"));
    detail.SetMasterSource(&master);
    EXPECT_FALSE(detail.Active());
    master.Open();
    ASSERT_TRUE(detail.Active());
    EXPECT_EQ(detail.RecordCount(), 2);
    master.Next();
    // Moving the master binds 002 and opens the detail again, going from two rows to one without
    // any call on detail.
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail.ParamByName(QStringLiteral("filmat")).AsString(), QStringLiteral("002"));
    master.SetFilter(QStringLiteral("filmat = '999'"));
    // With every master row filtered out there is no row to follow, so the detail closes and does
    // not go on showing the products of 002.
    master.SetFiltered(true);
    EXPECT_FALSE(detail.Active());
    master.Close();
    EXPECT_FALSE(detail.Active());
}

TEST_F(QueryTest, QuotedTextKeepsItsMeaningInSql)
{
    // The texts hold one quote, a quote at the start, two quotes in a row with a backslash, and
    // nothing at all. Two quotes must come back as two, and the backslash as an ordinary
    // character.
    for (const QString &text : {QStringLiteral("O'Reilly"), QStringLiteral("'; DROP TABLE tq_pro; --"),
                                QStringLiteral("a''b\\c"), QString()}) {
        Query q(&suite->Geral());
        // Here the text does become part of the statement, unlike a parameter, so QuotedStr alone
        // has to keep it a single literal.
        q.SQL().Add(QStringLiteral("SELECT ") + QuotedStr(text) + QStringLiteral("::text AS t"));
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("t")).AsString(), text);
    }
}

TEST_F(QueryTest, RepeatedColumnNamesStayApartWithANumberedSuffix)
{
    // Two tables' "*" both bring filcli: the second is reached as FILCLI_1, a third as
    // FILCLI_2; a later column already named so is numbered on.
    Query q(&suite->Geral());
    q.SQL().Add(QStringLiteral(
        "SELECT cli.*, ene.*, '003' AS filcli, 'x' AS filcli_1"
        "  FROM (SELECT '001'::char(3) AS filcli, 'ANA' AS nomcli) cli,"
        "       (SELECT '002'::char(3) AS filcli, 7 AS numend) ene"));
    q.Open();
    // Names are given from left to right. The second and third filcli become filcli_1 and
    // filcli_2. When the last column is reached, its own name filcli_1 is already taken, so it
    // gets a suffix of its own, filcli_1_1.
    EXPECT_EQ(q.FieldNames(), (QStringList{QStringLiteral("filcli"), QStringLiteral("nomcli"), QStringLiteral("filcli_1"),
                                           QStringLiteral("numend"), QStringLiteral("filcli_2"),
                                           QStringLiteral("filcli_1_1")}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("FILCLI")).AsString(), QStringLiteral("001"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("FILCLI_1")).AsString(), QStringLiteral("002"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("filcli_2")).AsString(), QStringLiteral("003"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("filcli_1_1")).AsString(), QStringLiteral("x"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("numend")).AsInteger(), 7);
}

// Writes the edited row of tq_num back by its id.
class NumUpdate : public UpdateObject {
public:
    // The connection is borrowed, not owned, and has to outlive this object.
    explicit NumUpdate(Connection *connection) : connection_(connection) {}
    // Called while the dataset posts a row, whose values are read through dataSet_. The kind of
    // change is not looked at: whatever it is, an UPDATE is run, which suits a test that only
    // edits.
    void Apply(UpdateKind) override
    {
        Query u(connection_);
        u.SQL().Add(QStringLiteral("UPDATE tq_num SET qtd = :qtd::integer, valor = :valor::numeric,"
                                   " taxa = :taxa::double precision WHERE id = :id::integer"));
        // The parameters carry the names of the fields, so one loop binds them all. The current
        // values are sent, and the id serves as the key because the test never changes it.
        for (const char *name : {"qtd", "valor", "taxa", "id"})
            u.ParamByName(QLatin1String(name)).SetValue(dataSet_->FieldByName(QLatin1String(name)).Value());
        u.ExecSQL();
    }

private:
    Connection *connection_;
};

TEST_F(QueryTest, ValuesOutsideTheFieldBoundsAreRefusedAndNeverPosted)
{
    struct Case {
        const char *field;
        double min, max;
        QVariant value;
        const char *error;   // null: accepted
    };
    // The bounds themselves are accepted. Messages write numbers with a decimal comma and without
    // needless zeros, so 10000000000.00 appears as 10000000000, and 1e15 as 1E+15. A minimum and
    // maximum that are both 0 mean that no bounds apply, which lets 1e300 through.
    const Case cases[] = {
        // integer column
        {"qtd", -99999, 99999, 99999, nullptr},                                  // at the bound
        {"qtd", -99999, 99999, -99999, nullptr},
        {"qtd", -99999, 99999, 100000,
         "100000 não é um valor válido para o campo \"qtd\". O intervalo válido é de -99999 até 99999."},
        {"qtd", 0, 99999, -1, "-1 não é um valor válido para o campo \"qtd\". O intervalo válido é de 0 até 99999."},
        // numeric(12,2): exact text as the edits write it, and doubles
        {"valor", -9999999999.99, 9999999999.99, QStringLiteral("9999999999.99"), nullptr},
        {"valor", -9999999999.99, 9999999999.99, -9999999999.99, nullptr},
        {"valor", -9999999999.99, 9999999999.99, 1e15,
         "1E+15 não é um valor válido para o campo \"valor\". O intervalo válido é de -9999999999,99 até 9999999999,99."},
        {"valor", -9999999999.99, 9999999999.99, QStringLiteral("10000000000.00"),
         "10000000000 não é um valor válido para o campo \"valor\". O intervalo válido é de -9999999999,99 até 9999999999,99."},
        {"valor", 0, 99999999.99, QStringLiteral("-0.01"),
         "-0,01 não é um valor válido para o campo \"valor\". O intervalo válido é de 0 até 99999999,99."},
        // double precision
        {"taxa", 0, 999.9999, 999.9999, nullptr},
        {"taxa", 0, 999.9999, 1000.0, "1000 não é um valor válido para o campo \"taxa\". O intervalo válido é de 0 até 999,9999."},
        {"taxa", 0, 999.9999, -0.5, "-0,5 não é um valor válido para o campo \"taxa\". O intervalo válido é de 0 até 999,9999."},
        {"taxa", 0, 0, 1e300, nullptr},                                           // no bounds set
    };
    // Declared before q, which holds its address, so it is still there until q is destroyed.
    NumUpdate update(&suite->Geral());
    Query q(&suite->Geral());
    q.SQL().Add(QStringLiteral("SELECT id, qtd, valor, taxa FROM tq_num"));
    q.SetUpdateObject(&update);
    q.Open();
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.field);
        Field &field = q.FieldByName(name);
        // The dataset stays open through all the cases, so both bounds are set again on each pass;
        // the fields would otherwise keep those of the case before.
        field.SetMinValue(c.min);
        field.SetMaxValue(c.max);
        // The value left by the last accepted case, not the seeded one: qtd is -99999 when 100000
        // is tried, and must still be -99999 afterwards.
        const double before = field.AsFloat();
        q.Edit();
        if (c.error) {
            try {
                field.SetValue(c.value);
                ADD_FAILURE() << c.field << " took " << c.value.toString().toStdString();
            } catch (const EDatabaseError &e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.error));
            }
            EXPECT_DOUBLE_EQ(field.AsFloat(), before) << c.field;
        } else {
            field.SetValue(c.value);
        }
        // Posted after a refusal too, on purpose: the edit is still open, and what reaches the
        // server must then be the old value.
        q.Post();
        // Read over the other connection, so the value found is the one committed on the server
        // and not the one held in the dataset.
        Query check(&suite->Db());
        check.SQL().Add(QStringLiteral("SELECT ") + name + QStringLiteral(" AS v FROM tq_num WHERE id = 1"));
        check.Open();
        EXPECT_DOUBLE_EQ(check.FieldByName(QStringLiteral("v")).AsFloat(), c.error ? before : c.value.toDouble())
            << c.field << " " << c.value.toString().toStdString();
    }
}
