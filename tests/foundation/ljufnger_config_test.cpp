// The configuration helpers answering from rows of TT_IDF, TT_CFG, TD_FIL and TT_FUN.
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_dialeto.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QString>

// Checks that the configuration helpers give the right answer, or the right fallback, when the
// rows they read are present, blank, NULL, missing or unreadable. One database is built for the
// whole class and shared by its tests, which change rows or columns with plain SQL, call a helper
// and compare what it returns. A test that renames a column, empties tt_idf or closes the
// connection therefore restores it before ending. The bank type is set to 1 before a test and back
// to 0 after it, and the scripted answerer records the messages a helper shows.
class ConfigTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = new DatabaseSuite(QStringLiteral("config")); }
    static void TearDownTestSuite() { delete suite; suite = nullptr; }
    void SetUp() override { DefineTipoBanco(1); }
    void TearDown() override { DefineTipoBanco(0); }

    static DatabaseSuite *suite;
    ScriptedAnswerer answerer;
};
DatabaseSuite *ConfigTest::suite = nullptr;

TEST_F(ConfigTest, BaseRowsEveryDatabaseHas)
{
    Query q(&suite->Db());
    // The subselect on usuadm stands where one value is expected, so a second tt_idf row would
    // make the statement itself fail.
    q.SQL() << QStringLiteral("SELECT (SELECT COUNT(*) FROM tt_cfg) AS cfg, (SELECT COUNT(*) FROM tt_idf) AS idf,"
                              " (SELECT usuadm FROM tt_idf) AS dono, (SELECT COUNT(*) FROM tt_fun"
                              " WHERE nomfun = 'SEM_BDE') AS sembde");
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("cfg")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("idf")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("dono")).AsString(), testdb::kOwner);
    EXPECT_EQ(q.FieldByName(QStringLiteral("sembde")).AsInteger(), 1);
    EXPECT_THROW(suite->Exec(QStringLiteral("INSERT INTO tt_cfg (nomemp) VALUES ('OUTRA')")), EDatabaseError)
        << "one configuration row only";
}

TEST_F(ConfigTest, MaintenanceCheckFailsClosed)
{
    struct Case { const char *setup; bool expected; const char *message; int flags; };
    // The cases run in order on the same row and build on each other: the NOT NULL rule has to go
    // before manut can be NULL, and by the rename the table is already empty. A null message means
    // that nothing may be shown.
    const Case cases[] = {
        {"UPDATE tt_idf SET manut = 'F'", false, nullptr, 0},
        {"ALTER TABLE tt_idf ALTER COLUMN manut DROP NOT NULL; UPDATE tt_idf SET manut = NULL", false, nullptr, 0},
        {"UPDATE tt_idf SET manut = 'T'", true, "O sistema está em manutenção. Tente novamente mais tarde.",
         mb::ICONWARNING | mb::OK},
        {"DELETE FROM tt_idf", true, "Erro na verificação de manutenção!", mb::ICONERROR | mb::OK},
        {"ALTER TABLE tt_idf RENAME COLUMN manut TO manut_x", true, "Erro na verificação de manutenção!",
         mb::ICONERROR | mb::OK},
    };
    suite->Exec(QStringLiteral("CREATE TABLE idf_copia AS SELECT * FROM tt_idf"));
    for (const Case &c : cases) {
        // Without this, the message of the previous case would still count towards the single one
        // expected below.
        answerer.Clear();
        suite->Exec(QString::fromUtf8(c.setup));
        EXPECT_EQ(SistemaEmManutencao(), c.expected) << c.setup;
        if (c.message) {
            ASSERT_EQ(answerer.Shown().size(), 1) << c.setup;
            EXPECT_EQ(answerer.Shown().at(0).text, QString::fromUtf8(c.message));
            EXPECT_EQ(answerer.Shown().at(0).flags, c.flags);
        } else {
            EXPECT_TRUE(answerer.Shown().isEmpty()) << c.setup;
        }
    }
    // Column name first, then the row: the copy was taken before the first case, so it still holds
    // the original tt_idf row.
    suite->Exec(QStringLiteral("ALTER TABLE tt_idf RENAME COLUMN manut_x TO manut;"
                               " INSERT INTO tt_idf SELECT * FROM idf_copia; DROP TABLE idf_copia;"
                               " UPDATE tt_idf SET manut = 'F'"));
}

TEST_F(ConfigTest, ReleaseOnlyWithAnOpenDatabase)
{
    EXPECT_TRUE(SessaoBDEDisponivel());
    EXPECT_EQ(ReleaseBase(), 3);
    EXPECT_EQ(TextoReleaseBase(), QStringLiteral("base 3"));
    // A closed connection gives release 0 and not an error; it is opened again below because the
    // other tests use the same one.
    suite->Geral().Close();
    EXPECT_FALSE(SessaoBDEDisponivel());
    EXPECT_EQ(ReleaseBase(), 0);
    EXPECT_EQ(TextoReleaseBase(), QStringLiteral("base 0"));
    suite->Geral().Open();
}

TEST_F(ConfigTest, FeaturesAndWholesaleBranches)
{
    suite->Exec(QStringLiteral("DELETE FROM tt_fun; INSERT INTO tt_fun VALUES ('SEM_BDE'), ('CEE');"
                               "INSERT INTO td_fil (codfil, nomfil, digitacao_atacado) VALUES"
                               " ('010','ATACADO','T'), ('011','VAREJO','F'), ('012','SEM',NULL)"));
    struct Feature { const char *name; bool exists; };
    // Blanks around the name are ignored but case counts. The last name would match any row if it
    // were pasted into the SQL unquoted; taken as a plain value it matches none.
    const Feature features[] = {{"SEM_BDE", true}, {"  SEM_BDE  ", true}, {"CEE", true}, {"CEE       ", true},
                                {"ASSINS", false}, {"sem_bde", false}, {"' OR 1=1 --", false}};
    for (const Feature &f : features)
        EXPECT_EQ(ExisteFuncionalidade(QString::fromUtf8(f.name)), f.exists) << f.name;

    EXPECT_TRUE(FilialDigitacaoAtacado(QStringLiteral("010")));
    EXPECT_FALSE(FilialDigitacaoAtacado(QStringLiteral("011")));
    // A NULL flag and an unknown branch both count as no.
    EXPECT_FALSE(FilialDigitacaoAtacado(QStringLiteral("012")));
    EXPECT_FALSE(FilialDigitacaoAtacado(QStringLiteral("999")));
}

TEST_F(ConfigTest, ReportFolders)
{
    suite->Exec(QStringLiteral("UPDATE tt_cfg SET rbpath = NULL"));
    EXPECT_EQ(DiretorioRelatorios(), ProgramFolder());
    suite->Exec(QStringLiteral("UPDATE tt_cfg SET rbpath = ''"));
    EXPECT_EQ(DiretorioRelatorios(), ProgramFolder());
    // The result is the program folder, which already ends in a separator, then the part after "="
    // and a closing slash.
    EXPECT_EQ(CaminhoRelatorio(QStringLiteral("ETIQUETAS=Etiq"), QString()), ProgramFolder() + QStringLiteral("Etiq/"));

    suite->Exec(QStringLiteral("UPDATE tt_cfg SET rbpath = 'C:\\Rel\\'"));
    EXPECT_EQ(DiretorioRelatorios(), QStringLiteral("C:\\Rel\\"));
    EXPECT_EQ(CaminhoRelatorio(QStringLiteral("ETIQUETAS=Etiq"), QString()), QStringLiteral("C:\\Rel\\Etiq\\"));
    EXPECT_EQ(CaminhoRelatorio(QStringLiteral("ETIQUETAS=Etiq"), QStringLiteral("D:\\Outro")), QStringLiteral("D:\\Outro"));
    suite->Exec(QStringLiteral("UPDATE tt_cfg SET rbpath = NULL"));

    struct Case { const char *base, *setting, *explicitPath, *expected; };
    // These need no database. The folder is what follows the first "=", so "A=b=c" gives "b=c",
    // and no "=" gives the base alone. Separators are neither doubled nor lost: "C:\Rel" with
    // "\Etiq" becomes "C:\Rel\Etiq\". The style of slash follows the base. An explicit path wins
    // and is returned untouched, unless it is blank.
    const Case cases[] = {
        {"C:\\Rel\\", "ETIQUETAS=Etiq", "", "C:\\Rel\\Etiq\\"},
        {"C:\\Rel", "ETIQUETAS=Etiq", "", "C:\\Rel\\Etiq\\"},
        {"C:\\Rel", "ETIQUETAS=\\Etiq", "", "C:\\Rel\\Etiq\\"},
        {"C:\\Rel\\", "ETIQUETAS=Etiq\\", "", "C:\\Rel\\Etiq\\"},
        {"C:\\Rel\\", "ETIQUETAS", "", "C:\\Rel\\"},
        {"C:\\Rel\\", "A=b=c", "", "C:\\Rel\\b=c\\"},
        {"C:\\Rel\\", "ETIQUETAS=Etiq", "  ", "C:\\Rel\\Etiq\\"},
        {"C:\\Rel\\", "ETIQUETAS=Etiq", "X:\\Fixo", "X:\\Fixo"},
        {"/opt/lojara/", "ETIQUETAS=Etiq", "", "/opt/lojara/Etiq/"},
        {"/opt/lojara", "ETIQUETAS=/Etiq", "", "/opt/lojara/Etiq/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReportFolderPath(QString::fromUtf8(c.base), QString::fromUtf8(c.setting), QString::fromUtf8(c.explicitPath)),
                  QString::fromUtf8(c.expected))
            << c.base << " " << c.setting;
}

TEST_F(ConfigTest, ReportFolderFallsBackWhenTheQueryFails)
{
    // Renaming the column makes the query fail on the server; the helper must answer with the
    // program folder and let no exception out.
    suite->Exec(QStringLiteral("ALTER TABLE tt_cfg RENAME COLUMN rbpath TO rbpath_x"));
    EXPECT_EQ(DiretorioRelatorios(), ProgramFolder());
    suite->Exec(QStringLiteral("ALTER TABLE tt_cfg RENAME COLUMN rbpath_x TO rbpath"));
}
