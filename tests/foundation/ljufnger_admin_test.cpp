// Administration checks against the real server: the version check (and its refusal with a
// stubbed server version), disabled triggers and their repair, the third connection with its
// access row and the connection's server and database.
#include "foundation/ljufnger_acesso.h"
#include "foundation/ljufnger_admin.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_texto.h"
#include "foundation/ljuversao.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Runs the administration routines against a live PostgreSQL database and compares their results
// and message boxes with fixed expectations. One DatabaseSuite serves the whole group, so whatever
// a test leaves in the database is seen by the tests after it, while the ScriptedAnswerer is new
// for each test. The database kind is a global switch: SetUp selects 1, some tests move to 0 or 2
// to reach other branches, and TearDown puts 0 back. An answer to a question has to be queued
// before the call that asks it; the boxes are read afterwards.
class AdminServidor : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = new DatabaseSuite(QStringLiteral("admin")); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override { DefineTipoBanco(1); }
    void TearDown() override
    {
        DefineTipoBanco(0);
    }

    // Gives the first column of the first row as text. No row and a NULL column both come back as
    // "<null>", so a comparison cannot tell the two apart.
    static QString value(const QString &sql)
    {
        Query q(&suite->Db());
        q.SQL().Add(sql);
        q.Open();
        return q.IsEmpty() || q.Fields(0).IsNull() ? QStringLiteral("<null>") : q.Fields(0).AsString();
    }

    // Static because SetUpTestSuite fills it before a fixture object exists.
    static DatabaseSuite *suite;
    ScriptedAnswerer answerer;
};
DatabaseSuite *AdminServidor::suite = nullptr;

TEST_F(AdminServidor, VersionOfThisServerIsAccepted)
{
    EXPECT_EQ(VersaoBancoServidor(), VersaoPostgreSQLSuportada);
    EXPECT_TRUE(VersaoBancoCompativel());
    EXPECT_TRUE(answerer.Shown().isEmpty());
    DefineTipoBanco(0);
    EXPECT_TRUE(VersaoBancoCompativel());   // Oracle: not checked
}

TEST_F(AdminServidor, OtherServerVersionsAreRefusedWithTheVersionInTheMessage)
{
    // A version() of the owner's schema stands in for the server's own (it comes first in
    // the search path).
    const struct {
        // versao is the part of texto that must appear in the message: two numbers before
        // PostgreSQL 10, only the first from 10 on. So 9.5.3 gives 9.5, but 16.1 gives 16.
        const char *texto, *versao;
    } casos[] = {
        {"PostgreSQL 9.5.3 on x86_64-pc-linux-gnu", "9.5"},
        {"PostgreSQL 16.1 (Debian 16.1-1) on x86_64-pc-linux-gnu", "16"},
        {"PostgreSQL 10.4, compiled by Visual C++", "10"},
    };
    for (const auto &c : casos) {
        // CREATE OR REPLACE lets each round overwrite the function of the round before.
        suite->Exec(QStringLiteral("CREATE OR REPLACE FUNCTION \"LOJARA\".version() RETURNS text LANGUAGE sql AS $$ SELECT '%1'::text $$")
                        .arg(QString::fromLatin1(c.texto)));
        answerer.Clear();
        EXPECT_FALSE(VersaoBancoCompativel()) << c.texto;
        // An assertion that stops the test, because the next lines read element 0.
        ASSERT_EQ(answerer.Shown().size(), 1);
        EXPECT_EQ(answerer.Shown()[0].text, QStringLiteral("Versão de banco incompatível: %1\nEsperada versão: 15")
                                                .arg(QString::fromLatin1(c.versao)));
        EXPECT_EQ(answerer.Shown()[0].flags, mb::ICONERROR | mb::OK);
    }
    suite->Exec(QStringLiteral("DROP FUNCTION \"LOJARA\".version()"));
    EXPECT_TRUE(VersaoBancoCompativel());
}

TEST_F(AdminServidor, OneLoginPerMachineIsAnOracleCheck)
{
    EXPECT_FALSE(UsuarioJaConectado(QStringLiteral("ANA")));
    EXPECT_TRUE(answerer.Shown().isEmpty());
    // On Oracle the sessions are counted; when they cannot be, the login is refused.
    DefineTipoBanco(0);
    // True means the login is refused. The count cannot be made on this PostgreSQL server, and the
    // box expected is the one for a failed count, not one for a session already open.
    EXPECT_TRUE(UsuarioJaConectado(QStringLiteral("ana'")));
    ASSERT_EQ(answerer.Texts(), QStringList{QStringLiteral("Erro na contagem de acessos!")});
}

TEST_F(AdminServidor, DisabledTriggersAreReportedAndRepairedOnRequest)
{
    // The reference to tt_adm_pai makes PostgreSQL add internal constraint triggers to
    // tt_adm_filho beside tr_adm_filho. The function tt_adm_marca is used again further down for
    // the table of another role.
    suite->Exec(QStringLiteral(
        "CREATE TABLE tt_adm_pai (id integer PRIMARY KEY);"
        "CREATE TABLE tt_adm_filho (id integer PRIMARY KEY, pai integer REFERENCES tt_adm_pai, obs text);"
        "CREATE FUNCTION tt_adm_marca() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN NEW.obs := 'trigger'; RETURN NEW; END $$;"
        "CREATE TRIGGER tr_adm_filho BEFORE INSERT ON tt_adm_filho FOR EACH ROW EXECUTE FUNCTION tt_adm_marca();"));
    EXPECT_TRUE(VerificaObjetosInvalidos(true));
    EXPECT_TRUE(answerer.Shown().isEmpty());

    suite->Exec(QStringLiteral("ALTER TABLE tt_adm_filho DISABLE TRIGGER tr_adm_filho"));
    // With false the routine only reports: no answer is queued, and the single box is a notice
    // instead of the question.
    EXPECT_FALSE(VerificaObjetosInvalidos(false));
    EXPECT_EQ(answerer.Texts(), QStringList{QStringLiteral("Há trigger desabilitadas na base.\nInforme o administrador do banco de dados.")});

    answerer.Clear();
    answerer.Queue(mb::IDNO);
    EXPECT_FALSE(VerificaObjetosInvalidos(true));
    EXPECT_EQ(answerer.Texts(), QStringList{QStringLiteral("Há triggers desabilitadas no banco.\nDeseja que o sistema tente habilitá-las?")});
    // PostgreSQL stores D in tgenabled for a disabled trigger, so the answer No has left it as it
    // was.
    EXPECT_EQ(value(QStringLiteral("SELECT tgenabled FROM pg_trigger WHERE tgname = 'tr_adm_filho'")), QStringLiteral("D"));

    // The table also has the triggers of its foreign key, which only a superuser may switch:
    // the owner's repair enables the table's own triggers.
    answerer.Clear();
    answerer.Queue(mb::IDYES);
    EXPECT_TRUE(VerificaObjetosInvalidos(true));
    // Only the question is shown; a repair that works adds no second box.
    EXPECT_EQ(answerer.Shown().size(), 1);
    // O is the normal enabled state of a trigger.
    EXPECT_EQ(value(QStringLiteral("SELECT tgenabled FROM pg_trigger WHERE tgname = 'tr_adm_filho'")), QStringLiteral("O"));
    answerer.Clear();
    // Nothing is queued here: after the repair the check must pass without asking again.
    EXPECT_TRUE(VerificaObjetosInvalidos(true));
    EXPECT_TRUE(answerer.Shown().isEmpty());

    // A disabled trigger the owner may not enable (a table of another role): the repair
    // reports the server's message.
    testdb::superuserExec(suite->Name(),
                          QStringLiteral("CREATE TABLE \"LOJARA\".tt_adm_alheia (id integer);"
                                         "GRANT INSERT ON \"LOJARA\".tt_adm_alheia TO \"LOJARA\";"
                                         "CREATE TRIGGER tr_adm_alheia BEFORE INSERT ON \"LOJARA\".tt_adm_alheia"
                                         " FOR EACH ROW EXECUTE FUNCTION \"LOJARA\".tt_adm_marca();"
                                         "ALTER TABLE \"LOJARA\".tt_adm_alheia DISABLE TRIGGER tr_adm_alheia"));
    answerer.Clear();
    answerer.Queue(mb::IDYES);
    EXPECT_FALSE(VerificaObjetosInvalidos(true));
    // The question comes first and the failure second, so the server's message is looked for in
    // element 1.
    ASSERT_EQ(answerer.Shown().size(), 2);
    EXPECT_TRUE(answerer.Shown()[1].text.startsWith(
        QStringLiteral("Não foi possível habilitar as triggers na base.\nProvavelmente por falta de privilégios (createuser createdb).\n"
                       "Reporte esse problema ao administrador do banco de dados.\n")));
    // Only the table name is looked for in the server's part of the text, since its wording
    // depends on the server's language.
    EXPECT_TRUE(answerer.Shown()[1].text.contains(QStringLiteral("tt_adm_alheia"))) << answerer.Shown()[1].text.toStdString();
    // Dropping the table takes its disabled trigger along, so it cannot turn up in a later check
    // of this shared database.
    testdb::superuserExec(suite->Name(), QStringLiteral("DROP TABLE \"LOJARA\".tt_adm_alheia"));

    // Oracle's catalogue does not exist here: the check itself fails.
    DefineTipoBanco(0);
    answerer.Clear();
    EXPECT_FALSE(VerificaObjetosInvalidos(true));
    EXPECT_EQ(answerer.Texts(), QStringList{QStringLiteral("Não foi possível fazer verificação de rotina na base.\nProvavelmente por falta de "
                                                           "privilégios.\nReporte esse problema ao administrador do banco de dados.")});
    // In LIKE a bare underscore matches one character of any kind, and the escaped one only an
    // underscore. TT_COD fits the pattern, TOTAL does not, because its third character is a T.
    EXPECT_TRUE(SQLObjetosInvalidosOracle().contains(QStringLiteral(" AND TABLE_NAME LIKE 'T_\\_%' ESCAPE '\\'")));
}

TEST_F(AdminServidor, StatisticsAreAnOracleCheck)
{
    EXPECT_TRUE(VerificaEstatisticas(true));
    DefineTipoBanco(0);
    // With false the failed check is told only by the result; with true the same failure also
    // shows a box.
    EXPECT_FALSE(VerificaEstatisticas(false));
    EXPECT_TRUE(answerer.Shown().isEmpty());
    EXPECT_FALSE(VerificaEstatisticas(true));
    ASSERT_EQ(answerer.Shown().size(), 1);
    EXPECT_TRUE(answerer.Shown()[0].text.startsWith(QStringLiteral("Não foi possível verificar se as estatísticas")));
}

TEST_F(AdminServidor, ThirdConnectionOpensAndRegistersItsAccess)
{
    // A signing code of the test: the access row is signed with a fixed text.
    AccessSigning assinatura;
    // Written with a point, while verseg in tt_idf uses a comma. The registration must treat 7.00
    // and 7,00 as equal, and later refuse 7.00 against 9,00.
    assinatura.versao = [] { return QStringLiteral("7.00"); };
    assinatura.conecta = [](int codemp) { return 100 + codemp; };
    assinatura.defineConexaoAtual = [](const QString &) {};
    assinatura.assinaRegistroAcesso = [](int, const QString &, const QString &, const QDateTime &, int, const QString &,
                                         const QString &, int) { return QStringLiteral("0123456789ABCDEF0123456789ABCDEF"); };
    // Stays in force beyond this test's objects, so LibraryAccessSigning is put back at the end.
    SetAccessSigning(assinatura);
    // Starts from an empty tt_uid so that the counts below are exact.
    suite->Exec(QStringLiteral("DELETE FROM tt_uid; UPDATE tt_idf SET verseg = '7,00'"));

    Connection sd(QStringLiteral("sd-teste"));
    ConectaSQLDirect(sd, QStringLiteral("servidor digitado"), true);
    EXPECT_TRUE(sd.Connected());
    EXPECT_FALSE(sd.InTransaction());   // committed
    // A different server process shows that sd has a session of its own and does not borrow the
    // shared one.
    EXPECT_NE(sd.BackendPid(), suite->Geral().BackendPid());
    // the access row is committed, belongs to the third connection's session and names
    // this user, computer and program
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tt_uid")), QStringLiteral("1"));
    // In SQL a NULL in one joined column makes the whole text NULL, which value turns into
    // "<null>". The comparison therefore also fails when a column was left unfilled.
    EXPECT_EQ(value(QStringLiteral("SELECT session_id||'|'||useros||'|'||nommaq||'|'||versis||'|'||nomsis||'|'||termin||'|'||assina"
                                   "  FROM tt_uid")),
              QStringList({QString::number(sd.BackendPid()), NomeUsuarioWindows(), NomeComputador(), ObtemVersaoSistema(),
                           NomeSistema, QStringLiteral("F"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF")})
                  .join(QLatin1Char('|')));

    Connection semRegistro(QStringLiteral("sd-sem-registro"));
    // With false the connection opens without an access row, so the count stays at 1.
    ConectaSQLDirect(semRegistro, QString(), false);
    EXPECT_TRUE(semRegistro.Connected());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tt_uid")), QStringLiteral("1"));
    Query q(&semRegistro);
    q.SQL().Add(QStringLiteral("SELECT current_database() AS banco"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("banco")).AsString(), suite->Name());

    // A signing code older than the database demands stops the connection's registration:
    // the error reaches the caller and the connection is left outside a transaction.
    QTemporaryDir pasta;
    SetUserTemporaryFolder(pasta.path());
    suite->Exec(QStringLiteral("UPDATE tt_idf SET verseg = '9,00'"));
    Connection recusada(QStringLiteral("sd-recusada"));
    EXPECT_THROW(ConectaSQLDirect(recusada, QString(), true), EDLLError);
    EXPECT_FALSE(recusada.InTransaction());
    // The refused registration has left no row behind; the one counted is that of sd.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tt_uid")), QStringLiteral("1"));
    // The next lines undo the version, the folder and the signing functions, which would otherwise
    // reach later tests.
    suite->Exec(QStringLiteral("UPDATE tt_idf SET verseg = '7,00'"));
    SetUserTemporaryFolder(QString());
    SetAccessSigning(LibraryAccessSigning());
}

TEST_F(AdminServidor, ServerAndDatabaseOfAConnection)
{
    // Filled with x and y so that a field the call leaves untouched is noticed.
    TParametrosConexao p{QStringLiteral("x"), QStringLiteral("y")};
    GetConnDatabase(kSharedDatabaseName, p);
    EXPECT_EQ(p.Servidor, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(p.BancoDados, suite->Name());

    DefineTipoBanco(2);
    try {
        GetConnDatabase(kSharedDatabaseName, p);
        // Reached only if the call returns without throwing.
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Função [GetConnDatabase] não implementada para o [bdInterBase]."));
    }
    EXPECT_EQ(p.Servidor, QString());
}
