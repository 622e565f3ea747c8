// The dialect switch: the texts of both dialects, and the PostgreSQL statements run against
// the real server.
#include "foundation/ljufnger_dialeto.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace {
// Selects a dialect for the rest of a block. The destructor goes back to 0, not to the dialect
// that was active before, so after an inner guard ends the outer one's choice is gone.
struct DialectGuard {
    explicit DialectGuard(quint8 t) { DefineTipoBanco(t); }
    ~DialectGuard() { DefineTipoBanco(0); }
};
} // namespace

TEST(Dialeto, SwitchNamesAndIdentifierCase)
{
    // This holds in any test order only because the guards put the switch back to 0 when they end.
    EXPECT_EQ(TipoBanco(), 0);   // Oracle until a login sets it
    EXPECT_EQ(AjustaNomeBanco(QStringLiteral("tt_pro.CodMat_1")), QStringLiteral("TT_PRO.CODMAT_1"));
    // Only the letters a to z change case: "a" and "o" become capitals, while "ç" and "ã" stay as
    // they are.
    EXPECT_EQ(AjustaNomeBanco(QStringLiteral("ação")), QStringLiteral("AçãO"));
    const struct { quint8 tipo; const char *sigla; const char *nome; } cases[] = {
        {0, "ORA", "Oracle"}, {1, "PG", "PostGreSQL"}, {2, "", "bdInterBase"},
        {3, "", "SQLServer"}, {4, "", "MySQL"}, {9, "", "Nenhum"},
    };
    // Types 2 to 4 have a name but no short code, and an unknown number such as 9 is named
    // "Nenhum".
    for (const auto &c : cases) {
        DialectGuard g(c.tipo);
        EXPECT_EQ(SiglaBancoAtual(), QString::fromUtf8(c.sigla));
        EXPECT_EQ(NomeTipoBanco(), QString::fromUtf8(c.nome));
    }
    DialectGuard pg(1);
    EXPECT_EQ(AjustaNomeBanco(QStringLiteral("TT_PRO")), QStringLiteral("tt_pro"));
    // The switch is set directly here while the guard above is alive; its destructor still resets
    // it to 0. Type 2 turns names to upper case as type 0 does, so of the types tried only 1 gives
    // lower case.
    DefineTipoBanco(2);
    EXPECT_EQ(AjustaNomeBanco(QStringLiteral("tt_pro")), QStringLiteral("TT_PRO"));
}

TEST(Dialeto, StatementPiecesInBothDialects)
{
    // The piece is a function and not a ready text because it must be built anew under each
    // dialect; a text built in the table would hold only the dialect active at that moment.
    struct Case { std::function<QString()> piece; const char *oracle; const char *postgres; };
    // The letter given to ClausulaLimiteLinhas chooses where the limit is written: 'T' in both
    // dialects, 'O' in Oracle only, 'P' in PostgreSQL only. With 50 and 'O', PostgreSQL gets an
    // empty text. For the tree query only the first line is compared.
    const Case cases[] = {
        {[] { return ClausulaLimiteLinhas(50, 'T'); }, "   AND ROWNUM<=50", " LIMIT 50"},
        {[] { return ClausulaLimiteLinhas(50, 'O'); }, "   AND ROWNUM<=50", ""},
        {[] { return ClausulaLimiteLinhas(50, 'P'); }, "", " LIMIT 50"},
        {[] { return SQLProximoValorSequencia(QStringLiteral("sqmai")); },
         "SELECT CAST(sqmai.NextVal AS VARCHAR(10)) as SEQUEN FROM dual",
         "SELECT CAST(NextVal('sqmai') AS VARCHAR(10)) as SEQUEN"},
        {[] { return SQLChamaProcedure(QStringLiteral("PROCESSA"), QString()); }, "BEGIN PROCESSA(); END;", "select PROCESSA() ;"},
        {[] { return SQLChamaProcedure(QStringLiteral("P"), QStringLiteral("'1',2")); }, "BEGIN P('1',2); END;", "select P('1',2) ;"},
        {[] { return SQLAvaliaExpressao(QStringLiteral("1+1")); }, "DECLARE v varchar2(254); BEGIN v:= 1+1; END;", "select 1+1;"},
        {[] { return SQLAlteraSenhaUsuario(QStringLiteral("ANA"), QStringLiteral("x1")); },
         "ALTER USER \"ANA\" IDENTIFIED BY \"x1\"", "ALTER USER \"ANA\" WITH PASSWORD 'x1'"},
        {[] { return SQLPapelDBA(QStringLiteral("ANA")); },
         "SELECT GRANTEE\r\n  FROM DBA_ROLE_PRIVS\r\n WHERE GRANTEE = 'ANA'\r\n   AND GRANTED_ROLE = 'DBA'", ""},
        {[] { return ExpressaoRownum(7); }, "ROWNUM", "nextval('sqrownumtemp7')"},
        {[] { return ColunaIdentificadorLinha(); }, "ROWID", "OID"},
        {[] { return TipoNumericoBanco(); }, "NUMBER", "NUMERIC"},
        {[] { return SQLArvore(QStringLiteral("desdet"), QStringLiteral("td_det"), QStringLiteral("codtab"),
                               QStringLiteral("paidet"), QString(), true).section(QStringLiteral("\r\n"), 0, 0); },
         "SELECT codtab as codigo, paidet as codpai, level as nivel, rownum as ordem desdet", "SELECT   c.conn_codigo as codigo, case c.conn_codpai when 'NULL' then null "},
    };
    for (const Case &c : cases) {
        {
            // The inner blocks end each guard before the next dialect is chosen.
            DialectGuard g(0);
            EXPECT_EQ(c.piece(), QString::fromUtf8(c.oracle));
        }
        {
            DialectGuard g(1);
            EXPECT_EQ(c.piece(), QString::fromUtf8(c.postgres));
        }
        // For a dialect that is neither Oracle nor PostgreSQL every piece in the table is empty,
        // not a guess at some common SQL.
        DialectGuard other(3);
        EXPECT_EQ(c.piece(), QString());
    }
}

TEST(Dialeto, TypedUserAndPasswordNeverEndTheStatement)
{
    // The user and the password as typed, and the statement each dialect gets: a quote of
    // the kind that encloses the value is doubled, every other character stays as typed.
    const struct {
        const char *usuario, *senha, *oracle, *postgres;
    } casos[] = {
        {R"(ANA"; DROP USER SYS; --)", R"(x"; GRANT DBA TO ANA; --)",
         R"(ALTER USER "ANA""; DROP USER SYS; --" IDENTIFIED BY "x""; GRANT DBA TO ANA; --")",
         R"(ALTER USER "ANA""; DROP USER SYS; --" WITH PASSWORD 'x"; GRANT DBA TO ANA; --')"},
        {"BOB", R"(a'b;c\ --)", R"(ALTER USER "BOB" IDENTIFIED BY "a'b;c\ --")",
         R"(ALTER USER "BOB" WITH PASSWORD 'a''b;c\ --')"},
        {R"("")", R"(")", R"(ALTER USER """""" IDENTIFIED BY """")", R"(ALTER USER """""" WITH PASSWORD '"')"},
    };
    for (const auto &c : casos) {
        const QString usuario = QString::fromUtf8(c.usuario), senha = QString::fromUtf8(c.senha);
        // Both guards live to the end of the pass. The second simply overrides the first, and both
        // destructors leave the switch at 0.
        DialectGuard ora(0);
        EXPECT_EQ(SQLAlteraSenhaUsuario(usuario, senha), QString::fromUtf8(c.oracle));
        DialectGuard pg(1);
        EXPECT_EQ(SQLAlteraSenhaUsuario(usuario, senha), QString::fromUtf8(c.postgres));
    }

    // The DBA-role query compares the user as a text: its single quotes are doubled.
    const struct {
        const char *usuario, *condicao;
    } papeis[] = {
        {R"(O'HARA' OR 'A'='A'; --)", R"( WHERE GRANTEE = 'O''HARA'' OR ''A''=''A''; --')"},
        {R"(ANA"; --)", R"( WHERE GRANTEE = 'ANA"; --')"},
    };
    // Section 2 is the third line of the query, the one with the WHERE. O'HARA becomes 'O''HARA',
    // while the double quote in the second name stays single because it does not end a text in
    // single quotes.
    DialectGuard ora(0);
    for (const auto &p : papeis)
        EXPECT_EQ(SQLPapelDBA(QString::fromUtf8(p.usuario)).section(QStringLiteral("\r\n"), 2, 2),
                  QString::fromUtf8(p.condicao));
}

TEST(Dialeto, OracleTreeStartsAtTheRootsOrAtTheGivenValue)
{
    DialectGuard g(0);
    // With no start value the tree begins at the rows whose parent column is null. PRIOR stands on
    // the code, so each step goes from a row to those that name it as parent. The last argument is
    // false here, which selects the given columns as they are, without the codigo, codpai, nivel
    // and ordem columns.
    EXPECT_EQ(SQLArvore(QStringLiteral("desdet"), QStringLiteral("td_det"), QStringLiteral("codtab"),
                        QStringLiteral("paidet"), QString(), false),
              QStringLiteral("SELECT desdet\r\n  FROM td_det\r\nCONNECT BY PRIOR (codtab) = (paidet)\r\n"
                             "  START WITH (paidet) is null "));
    // A start value replaces the null test and is compared with the code, not with the parent: "5"
    // gives (codtab) = (5).
    EXPECT_TRUE(SQLArvore(QStringLiteral("desdet"), QStringLiteral("td_det"), QStringLiteral("codtab"),
                          QStringLiteral("paidet"), QStringLiteral("5"), false)
                    .endsWith(QStringLiteral("  START WITH (codtab) = (5)")));
}

// All tests of this class share one database, made before the first and deleted after the last.
// What a test leaves there, such as a moved sequence, is seen by those that run later.
class DialetoServidor : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(QStringLiteral("dialeto"));
        // The rows form two trees: 1 has the children 2 and 3, 2 has the child 6, and 4 has the
        // child 5. The key of tf_filho names its columns in the reverse order of the primary key
        // of tf_pai, so that pairing columns by the wrong position would show. The key of tf_uq
        // points to a column that is only unique.
        suite->Exec(QStringLiteral(
            "INSERT INTO td_det (codtab, paidet, desdet, usodet, orddet) VALUES"
            " (1, NULL, 'Tecido', 'P', 1), (2, 1, 'Algodão', 'P', 1), (3, 1, 'Poliéster', 'P', 2),"
            " (4, NULL, 'Medidas', 'G', 2), (5, 4, 'Altura', 'G', 1), (6, 2, 'Penteado', 'P', 1);"
            "CREATE TABLE tf_pai (filmat char(3), codmat char(5), nome varchar(10), CONSTRAINT pk_tf_pai PRIMARY KEY (filmat, codmat));"
            "CREATE TABLE tf_filho (seq integer PRIMARY KEY, filpai char(3), codpai char(5),"
            " CONSTRAINT fk_tf_filho_pai FOREIGN KEY (codpai, filpai) REFERENCES tf_pai (codmat, filmat));"
            "CREATE TABLE tf_outro (id integer PRIMARY KEY, fil char(3), cod char(5),"
            " CONSTRAINT fk_tf_outro_pai FOREIGN KEY (fil, cod) REFERENCES tf_pai (filmat, codmat));"
            "CREATE TABLE tf_nada (id integer PRIMARY KEY, nome varchar(10) UNIQUE);"
            "CREATE TABLE tf_uq (id integer PRIMARY KEY, nome varchar(10) REFERENCES tf_nada (nome));"));
    }
    static void TearDownTestSuite() { delete suite; suite = nullptr; }
    static DatabaseSuite *suite;
};
DatabaseSuite *DialetoServidor::suite = nullptr;

TEST_F(DialetoServidor, RowNumberingSequenceIsCreatedUsedAndDropped)
{
    DialectGuard g(1);
    // The returned number names the temporary sequence; the same number has to go to
    // ExpressaoRownum and RemoveSequenciaRownum.
    const int n = CriaSequenciaRownum();
    EXPECT_GT(n, 0);
    Query q(&suite->Geral());
    // Each row fetched takes one value from the new sequence, which starts at 1, so six rows are
    // numbered 1 to 6.
    q.SQL().Add(QStringLiteral("SELECT ") + ExpressaoRownum(n) + QStringLiteral(" AS ordem, desdet FROM td_det ORDER BY codtab"));
    q.Open();
    QList<int> numbers;
    for (; !q.Eof(); q.Next())
        numbers << q.FieldByName(QStringLiteral("ordem")).AsInteger();
    EXPECT_EQ(numbers, QList<int>({1, 2, 3, 4, 5, 6}));
    RemoveSequenciaRownum(n);
    // Reading the sequence must now fail, which proves that it was really dropped.
    EXPECT_THROW(suite->Exec(QStringLiteral("SELECT nextval('sqrownumtemp%1')").arg(n)), EDatabaseError);

    // A sequence of the next number left in the session is dropped and created again,
    // also inside a transaction.
    suite->Exec(QStringLiteral("SELECT setval('sqrownum', 700)"));
    // With sqrownum at 700 the next number is 701, so this sequence stands in the way. It has
    // already given out 1 and would give 2 next.
    suite->Exec(QStringLiteral("CREATE TEMPORARY SEQUENCE sqrownumtemp701; SELECT nextval('sqrownumtemp701')"));
    // In PostgreSQL one failed statement makes the rest of a transaction fail, so a CREATE that
    // stumbled over the existing name would also break the query below.
    suite->Geral().StartTransaction();
    EXPECT_EQ(CriaSequenciaRownum(), 701);
    Query again(&suite->Geral());
    again.SQL().Add(QStringLiteral("SELECT nextval('sqrownumtemp701') AS v"));
    again.Open();
    // A 1 shows a fresh sequence; the one left behind would have answered 2.
    EXPECT_EQ(again.FieldByName(QStringLiteral("v")).AsInteger(), 1);
    again.Close();
    RemoveSequenciaRownum(701);
    suite->Geral().Commit();

    DialectGuard ora(0);
    // Oracle numbers rows with ROWNUM, so there is no sequence to make and the number is 0.
    EXPECT_EQ(CriaSequenciaRownum(), 0);
}

TEST_F(DialetoServidor, PasswordChangeOfATypedUserRunsAsOneStatement)
{
    // A login role whose name and new password hold quotes, ";" and "--" changes its own
    // password through the PostgreSQL text; only the new password opens a session then.
    const QString usuario = QStringLiteral(R"(lj "dialeto"; --)");
    // The new password also holds a backslash, which must reach the server as an ordinary
    // character.
    const QString antiga = QStringLiteral("antiga"), nova = QStringLiteral(R"(n'o"v;a\ --)");
    // Roles belong to the whole server and outlive the suite's database, so one left by an earlier
    // run is dropped first. The message level keeps quiet the notice PostgreSQL gives when there
    // is none.
    testdb::superuserExec(suite->Name(), QStringLiteral(R"(SET client_min_messages = warning; DROP ROLE IF EXISTS "lj ""dialeto""; --";)"
                                                        R"(CREATE ROLE "lj ""dialeto""; --" LOGIN PASSWORD 'antiga')"));
    DialectGuard g(1);
    {
        // The role logs in as itself, because PostgreSQL lets an ordinary role change its own
        // password. The block ends this session before the new password is tried.
        Connection propria(QStringLiteral("dialeto-senha"));
        propria.Open(testdb::params(suite->Name(), usuario, antiga));
        propria.ExecuteDirect(SQLAlteraSenhaUsuario(usuario, nova));
    }
    Connection nova1(QStringLiteral("dialeto-senha-nova"));
    EXPECT_NO_THROW(nova1.Open(testdb::params(suite->Name(), usuario, nova)));
    nova1.Close();
    Connection velha(QStringLiteral("dialeto-senha-velha"));
    // The old password must fail as well: a successful login with the new one alone would not
    // prove that the server checks passwords.
    EXPECT_THROW(velha.Open(testdb::params(suite->Name(), usuario, antiga)), EDatabaseError);
}

TEST_F(DialetoServidor, TreeQueryReturnsTheWholeTree)
{
    DialectGuard g(1);
    Query q(&suite->Geral());
    // The key is given as an expression and the parent as a plain column, so the query has to work
    // with more than bare column names.
    q.SQL().SetText(SQLArvore(QStringLiteral("codtab,paidet,desdet,usodet,orddet"), QStringLiteral("td_det"),
                              QStringLiteral("to_char(codtab)"), QStringLiteral("paidet"), QString(), false));
    q.Open();
    QStringList got;
    for (; !q.Eof(); q.Next())
        got << q.FieldByName(QStringLiteral("desdet")).AsString();
    // every row once; the artificial root is gone
    got.sort();
    EXPECT_EQ(got, QStringList({"Algodão", "Altura", "Medidas", "Penteado", "Poliéster", "Tecido"}));

    Query std(&suite->Geral());
    // The standard form returns codigo, codpai, nivel and ordem. It is wrapped in an outer SELECT
    // so that the result can be sorted by ordem.
    std.SQL().SetText(QStringLiteral("SELECT * FROM (") + SQLArvore(QStringLiteral("desdet"), QStringLiteral("td_det"),
                      QStringLiteral("to_char(codtab)"), QStringLiteral("paidet"), QString(), true)
                      + QStringLiteral(") arvore ORDER BY ordem"));
    std.Open();
    QStringList order;
    for (; !std.Eof(); std.Next())
        order << std.FieldByName(QStringLiteral("codigo")).AsString();
    EXPECT_EQ(order, QStringList({"1", "2", "6", "3", "4", "5"}));   // depth-first, children by code
    // Locate moves the query to the row found, so the checks that follow read that row. Row 6
    // hangs under 2, which hangs under 1, hence level 3.
    ASSERT_TRUE(std.Locate(QStringLiteral("codigo"), QStringLiteral("6")));
    EXPECT_EQ(std.FieldByName(QStringLiteral("codpai")).AsString(), QStringLiteral("2"));
    EXPECT_EQ(std.FieldByName(QStringLiteral("nivel")).AsInteger(), 3);
    ASSERT_TRUE(std.Locate(QStringLiteral("codigo"), QStringLiteral("4")));
    // A root must come back with a real null as parent, not with the text 'NULL' that the query
    // uses inside.
    EXPECT_TRUE(std.FieldByName(QStringLiteral("codpai")).IsNull());
    EXPECT_EQ(std.FieldByName(QStringLiteral("nivel")).AsInteger(), 1);
}

TEST_F(DialetoServidor, ForeignKeysReferringToATable)
{
    DialectGuard g(1);
    Query q(&suite->Geral());
    q.SQL().SetText(SQLChavesEstrangeiras());
    // The name is given in upper case although the table is stored as tf_pai, and in lower case
    // further down; both spellings must work.
    q.ParamByName(QStringLiteral("TABLE_NAME")).SetAsString(QStringLiteral("TF_PAI"));
    q.Open();
    QStringList got;
    for (; !q.Eof(); q.Next())
        got << q.FieldByName(QStringLiteral("TABLE_NAME")).AsString() + QLatin1Char('.')
                   + q.FieldByName(QStringLiteral("CONSTRAINT_NAME")).AsString() + QLatin1Char('.')
                   + q.FieldByName(QStringLiteral("COLUMN_NAME")).AsString() + QLatin1Char('>')
                   + q.FieldByName(QStringLiteral("PKCOLUMN_NAME")).AsString();
    // The pairs follow the order in which each foreign key lists its columns. For tf_filho that is
    // codpai with codmat, then filpai with filmat; matching by the primary key's order would join
    // codpai to filmat.
    EXPECT_EQ(got, QStringList({"tf_filho.fk_tf_filho_pai.codpai>codmat", "tf_filho.fk_tf_filho_pai.filpai>filmat",
                                "tf_outro.fk_tf_outro_pai.fil>filmat", "tf_outro.fk_tf_outro_pai.cod>codmat"}));
    // The query is closed so that it can run again with another parameter value.
    q.Close();
    // a key that refers to a unique column, not to the primary key, is not listed
    q.ParamByName(QStringLiteral("TABLE_NAME")).SetAsString(QStringLiteral("tf_nada"));
    q.Open();
    // Were unique columns counted, the key of tf_uq would appear here as one row.
    EXPECT_EQ(q.RecordCount(), 0);
}
