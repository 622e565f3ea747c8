// The settings file: line-keeping INI code, the seeded path, the nickname substitution and
// the per-user copy in TT_INI on the real server.
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_ini.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "support/outrasessao.h"
#include "support/testdb.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// ---------------------------------------------------------------------------------------
// IniFile and the file's path
// ---------------------------------------------------------------------------------------

TEST(IniFileTest, KeepsOrderRepeatedSectionsAndUntouchedLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.INI"));
    writeBytes(path, "; comentario\r\n[ZETA]\r\nb=2\r\na=1\r\n\r\n[ALFA]\r\nx= um valor \r\n[ZETA]\r\nb=outro\r\nc=3\r\n");
    IniFile ini(path);

    EXPECT_EQ(ini.ReadSections(), QStringList({"ZETA", "ALFA", "ZETA"}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("zeta"), QStringLiteral("B"), QString()), QStringLiteral("2"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ALFA"), QStringLiteral("x"), QString()), QStringLiteral("um valor"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ZETA"), QStringLiteral("c"), QStringLiteral("d")), QStringLiteral("d"))
        << "only the first occurrence of a section is read";
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("ZETA")), QStringList({"b=2", "a=1"}));

    ini.WriteString(QStringLiteral("ZETA"), QStringLiteral("a"), QStringLiteral("9"));   // in place
    ini.WriteString(QStringLiteral("ZETA"), QStringLiteral("c"), QStringLiteral("4"));   // where it is read: the first ZETA
    ini.WriteString(QStringLiteral("ALFA"), QStringLiteral("novo"), QStringLiteral("s"));  // end of its section
    ini.WriteInteger(QStringLiteral("BETA"), QStringLiteral("n"), 7);                     // new section at the end
    EXPECT_EQ(readBytes(path), QByteArray("; comentario\r\n[ZETA]\r\nb=2\r\na=9\r\nc=4\r\n\r\n[ALFA]\r\nx= um valor \r\nnovo=s\r\n"
                                          "[ZETA]\r\nb=outro\r\nc=3\r\n[BETA]\r\nn=7\r\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ZETA"), QStringLiteral("c"), QString()), QStringLiteral("4"));

    ini.EraseSection(QStringLiteral("ZETA"));   // the first occurrence only
    EXPECT_EQ(ini.ReadSections(), QStringList({"ALFA", "ZETA", "BETA"}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ZETA"), QStringLiteral("b"), QString()), QStringLiteral("outro"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ZETA"), QStringLiteral("c"), QString()), QStringLiteral("3"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("BETA"), QStringLiteral("n"), 0), 7);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("BETA"), QStringLiteral("n"), false));
}

TEST(IniFileTest, FirstWriteCreatesTheFileWithAccentsIntact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("novo.INI"));
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("GERAL"), QStringLiteral("ULTIMO_USUARIO"), QStringLiteral("x")),
              QStringLiteral("x"));
    ini.WriteString(QStringLiteral("GERAL"), QStringLiteral("ULTIMO_USUARIO"), QStringLiteral("JOÃO"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("GERAL"), QStringLiteral("ULTIMO_USUARIO"), QString()),
              QStringLiteral("JOÃO"));
}

namespace {

// The file's identity on disk: a file written anew is another file put in its place.
quint64 inode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

} // namespace

// A value written as the file already holds it leaves the file untouched (the same file on disk,
// its bytes as they were, mixed line ends too); a value that differs writes the file anew.
// Writes gathered between BeginUpdate and EndUpdate read back as they are made and reach the
// file in one rewrite, or in none when they leave it as it was; left unfinished (a write
// refused), none of them does.
TEST(IniFileTest, WritesReachTheFileOnlyWhenTheyChangeIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grade.INI"));
    const QByteArray antes("[GRADE]\r\nlargura=120\ncolunas=REFPRO;QTDITE\r\n[OUTRA]\r\nx=1\r\n");
    writeBytes(path, antes);
    const quint64 original = inode(path);
    ASSERT_NE(original, 0u);
    IniFile ini(path);
    ini.WriteString(QStringLiteral("GRADE"), QStringLiteral("largura"), QStringLiteral("120"));
    ini.WriteInteger(QStringLiteral("GRADE"), QStringLiteral("largura"), 120);
    ini.WriteLines(ini.ReadLines());
    EXPECT_EQ(inode(path), original);
    EXPECT_EQ(readBytes(path), antes);

    // the section written again whole, as a grid's layout is: nothing changes on disk
    ini.BeginUpdate();
    ini.EraseSection(QStringLiteral("GRADE"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("GRADE")));
    ini.WriteString(QStringLiteral("GRADE"), QStringLiteral("largura"), QStringLiteral("120"));
    ini.WriteString(QStringLiteral("GRADE"), QStringLiteral("colunas"), QStringLiteral("REFPRO;QTDITE"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("GRADE"), QStringLiteral("largura"), QString()), QStringLiteral("120"));
    EXPECT_EQ(readBytes(path), antes);
    ini.EndUpdate();
    EXPECT_EQ(readBytes(path), QByteArray("[OUTRA]\r\nx=1\r\n[GRADE]\r\nlargura=120\r\ncolunas=REFPRO;QTDITE\r\n"));
    const quint64 movida = inode(path);
    ini.BeginUpdate();
    ini.EraseSection(QStringLiteral("GRADE"));
    ini.WriteString(QStringLiteral("GRADE"), QStringLiteral("largura"), QStringLiteral("120"));
    ini.WriteString(QStringLiteral("GRADE"), QStringLiteral("colunas"), QStringLiteral("REFPRO;QTDITE"));
    ini.EndUpdate();
    EXPECT_EQ(inode(path), movida);

    // a value that differs
    ini.WriteString(QStringLiteral("GRADE"), QStringLiteral("largura"), QStringLiteral("121"));
    EXPECT_NE(inode(path), movida);
    EXPECT_EQ(readBytes(path), QByteArray("[OUTRA]\r\nx=1\r\n[GRADE]\r\nlargura=121\r\ncolunas=REFPRO;QTDITE\r\n"));

    // a batch left when a write is refused
    const QByteArray escrito = readBytes(path);
    {
        IniFile lote(path);
        lote.BeginUpdate();
        lote.WriteString(QStringLiteral("GRADE"), QStringLiteral("largura"), QStringLiteral("200"));
        EXPECT_THROW(lote.WriteString(QStringLiteral("GRADE"), QStringLiteral("a=b"), QStringLiteral("1")), Exception);
    }
    EXPECT_EQ(readBytes(path), escrito);
}

namespace {

// Every key of every section (first occurrence) as "SECTION/key=value", in file order.
QStringList allValues(const IniFile &ini)
{
    QStringList out;
    QStringList seen;
    for (const QString &section : ini.ReadSections()) {
        if (seen.contains(section, Qt::CaseInsensitive))
            continue;
        seen << section;
        for (const QString &key : ini.ReadSection(section))
            out << section + QLatin1Char('/') + key + QLatin1Char('=') + ini.ReadString(section, key, QStringLiteral("?"));
    }
    return out;
}

// The text in UTF-16 LE with its byte order mark.
QByteArray utf16le(const QString &text)
{
    return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

} // namespace

TEST(IniFileTest, EachLineReadInItsEncodingAndTheMarkKept)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        QStringList values;        // as read, before and after a write of another key
        QByteArray afterWrite;     // the file after GERAL/NOVO=ç is written ("" = not checked)
    };
    const Case cases[] = {
        {"Windows-1252 with the characters Latin-1 lacks",
         "[GERAL]\r\nMOEDA=\x80 5\r\nASPAS=\x93ok\x94 \x96 fim\r\nNOME=Jo\xE3o\r\n",
         {u"GERAL/MOEDA=€ 5"_s, u"GERAL/ASPAS=“ok” – fim"_s, u"GERAL/NOME=João"_s},
         "[GERAL]\r\nMOEDA=\xE2\x82\xAC 5\r\nASPAS=\xE2\x80\x9Cok\xE2\x80\x9D \xE2\x80\x93 fim\r\nNOME=Jo\xC3\xA3o\r\nNOVO=\xC3\xA7\r\n"},
        {"a UTF-8 mark before bytes that are not UTF-8: the first section is still there",
         "\xEF\xBB\xBF[GERAL]\nA=1\n[IMP]\nB=caf\xE9\n",
         {u"GERAL/A=1"_s, u"IMP/B=café"_s},
         "\xEF\xBB\xBF[GERAL]\nA=1\nNOVO=\xC3\xA7\n[IMP]\nB=caf\xC3\xA9\n"},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF[GERAL]\nA=A\xC3\xA7\xC3\xA3o\n",
         {u"GERAL/A=Ação"_s},
         "\xEF\xBB\xBF[GERAL]\nA=A\xC3\xA7\xC3\xA3o\nNOVO=\xC3\xA7\n"},
        {"UTF-16 with its mark", utf16le(u"[GERAL]\r\nA=Ação\r\n"_s), {u"GERAL/A=Ação"_s},
         utf16le(u"[GERAL]\r\nA=Ação\r\nNOVO=ç\r\n"_s)},
        {"UTF-8 without a mark", "[GERAL]\nA=A\xC3\xA7\xC3\xA3o\n", {u"GERAL/A=Ação"_s},
         "[GERAL]\nA=A\xC3\xA7\xC3\xA3o\nNOVO=\xC3\xA7\n"},
        {"UTF-8 with one line another program wrote in Windows-1252",
         "[GERAL]\r\nEMPRESA=Cal\xC3\xA7" "ados S\xC3\xA3o Jo\xC3\xA3o\r\nCIDADE=S\xE3o Paulo \x96 SP\r\n"
         "[IMP]\r\nRODAPE=\xE2\x82\xAC ok\r\n",
         {u"GERAL/EMPRESA=Calçados São João"_s, u"GERAL/CIDADE=São Paulo – SP"_s, u"IMP/RODAPE=€ ok"_s},
         "[GERAL]\r\nEMPRESA=Cal\xC3\xA7" "ados S\xC3\xA3o Jo\xC3\xA3o\r\nCIDADE=S\xC3\xA3o Paulo \xE2\x80\x93 SP\r\n"
         "NOVO=\xC3\xA7\r\n[IMP]\r\nRODAPE=\xE2\x82\xAC ok\r\n"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.INI"));
    for (const Case &c : cases) {
        writeBytes(path, c.bytes);
        IniFile ini(path);
        EXPECT_EQ(allValues(ini), c.values) << c.what;
        ini.WriteString(QStringLiteral("GERAL"), QStringLiteral("NOVO"), u"ç"_s);
        EXPECT_EQ(readBytes(path), c.afterWrite) << c.what;
        QStringList depois = allValues(ini), esperados = QStringList(c.values) << u"GERAL/NOVO=ç"_s;
        depois.sort();
        esperados.sort();
        EXPECT_EQ(depois, esperados) << c.what;
    }
}

TEST(IniFileTest, ALineEndingInCarriageReturnKeepsItsText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cr.INI"));
    writeBytes(path, "[GERAL]\nA=1\rB=2\nC=3\r\n[IMP]\rD=4\n");
    IniFile ini(path);
    const QStringList before{"GERAL/A=1", "GERAL/B=2", "GERAL/C=3", "IMP/D=4"};
    EXPECT_EQ(allValues(ini), before);
    ini.WriteString(QStringLiteral("GERAL"), QStringLiteral("A"), QStringLiteral("5"));
    EXPECT_EQ(allValues(ini), QStringList({"GERAL/A=5", "GERAL/B=2", "GERAL/C=3", "IMP/D=4"}));
    EXPECT_EQ(readBytes(path), QByteArray("[GERAL]\nA=5\nB=2\nC=3\n[IMP]\nD=4\n"));
}

TEST(IniFileTest, NamesAndValuesThatCannotReadBackAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.INI"));
    const QByteArray original("[GERAL]\nA=1\n[IMP]\nB=2\n");
    struct Case { const char *section, *key, *value; };
    const Case refused[] = {
        {"GERAL", "A", "1\nB=9"},          // a line break would add a key
        {"GERAL", "A", "1\r[IMP]"},        // or a section
        {"GERAL", "A=B", "1"},
        {"GERAL", ";A", "1"},
        {"GERAL", "[IMP]", "1"},
        {"GERAL", "A]", "1"},
        {"GERAL", "A\nB", "1"},
        {"GERAL", " ", "1"},
        {"GE]RAL", "A", "1"},
        {"GERAL\n[IMP", "A", "1"},
    };
    for (const Case &c : refused) {
        writeBytes(path, original);
        IniFile ini(path);
        try {
            ini.WriteString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value));
            ADD_FAILURE() << "written: " << c.section << " " << c.key << " " << c.value;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(u"arquivo de configuração"_s)) << e.Message().toStdString();
        }
        EXPECT_EQ(readBytes(path), original) << c.section << " " << c.key << " " << c.value;
    }

    // "=", ";" and "[" in a section name, and any of them in a value, are kept and read back.
    writeBytes(path, original);
    IniFile ini(path);
    ini.WriteString(QStringLiteral("A=B"), QStringLiteral("X"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("A;B"), QStringLiteral("X"), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("[A"), QStringLiteral("X"), QStringLiteral("3"));
    ini.WriteString(QStringLiteral("GERAL"), QStringLiteral("V"), QStringLiteral("x=[y];z"));
    EXPECT_EQ(allValues(ini), QStringList({"GERAL/A=1", "GERAL/V=x=[y];z", "IMP/B=2", "A=B/X=1", "A;B/X=2", "[A/X=3"}));
}

TEST(SettingsFilePathTest, SeedsTheTemporaryCopyOnlyWhenItIsMissing)
{
    QTemporaryDir program, temp;
    const QString prog = program.path() + QLatin1Char('/'), tmp = temp.path() + QLatin1Char('/');

    // No file beside the program: the path in the temporary folder, nothing created.
    EXPECT_EQ(SettingsFilePath(prog, tmp, QStringLiteral("LJDELIVY.EXE")), tmp + QStringLiteral("LJDELIVY.INI"));
    EXPECT_FALSE(QFile::exists(tmp + QStringLiteral("LJDELIVY.INI")));

    // A seed beside the program is copied once...
    writeBytes(prog + QStringLiteral("lojara.INI"), "[GERAL]\nsemente=1\n");
    const QString path = SettingsFilePath(prog, tmp, QStringLiteral("lojara"));
    EXPECT_EQ(path, tmp + QStringLiteral("lojara.INI"));
    EXPECT_EQ(readBytes(path), QByteArray("[GERAL]\nsemente=1\n"));
    // ...and an existing temporary copy is never replaced.
    writeBytes(path, "[GERAL]\nlocal=1\n");
    SettingsFilePath(prog, tmp, QStringLiteral("lojara"));
    EXPECT_EQ(readBytes(path), QByteArray("[GERAL]\nlocal=1\n"));

    // The program's own file lives in the user's temporary folder.
    SetUserTemporaryFolder(temp.path());
    EXPECT_EQ(ArquivoIni(), tmp + ProgramFileName() + QStringLiteral(".INI"));
    SetUserTemporaryFolder(QString());
}

TEST(SubstituiNomeUsuarioTest, ReplacesUnlessTheOccurrenceIsInsideAWord)
{
    struct Case { const char *line, *old, *neu, *expected; };
    const Case cases[] = {
        {"[ana]", "ana", "bob", "[bob]"},
        {"[_frmXgdItensANA]", "ana", "bob", "[_frmXgdItensbob]"},   // glued to the end of a name
        {"tela1=frmAnalise", "ana", "bob", "tela1=frmAnalise"},     // inside a word
        {"ANA=Ana;ana", "ana", "bob", "bob=bob;bob"},
        {"x1ANA2y", "ana", "bob", "x1ANA2y"},                       // digits on both sides
        {"_frmAchaParANApnl", "ana", "bob", "_frmAchaParANApnl"},
        {"ANAx e xANA", "ana", "bob", "bobx e xbob"},               // one side free is enough
        {"Tela=Ana", "", "bob", "Tela=Ana"},                        // no old nickname
        {"[maria]status1=2", "MARIA", "jo", "[jo]status1=2"},
        {"ÁANA", "ana", "bob", "Ábob"},                             // only A-Z and digits block
    };
    for (const Case &c : cases)
        EXPECT_EQ(SubstituiNomeUsuario(QString::fromUtf8(c.line), QString::fromUtf8(c.old), QString::fromUtf8(c.neu)),
                  QString::fromUtf8(c.expected))
            << c.line;
}

// ---------------------------------------------------------------------------------------
// The copy in TT_INI
// ---------------------------------------------------------------------------------------

class IniBancoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = new DatabaseSuite(QStringLiteral("iniBanco")); }
    static void TearDownTestSuite() { delete suite; suite = nullptr; }

    void SetUp() override
    {
        DefineTipoBanco(1);
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("lojara.INI"));
        suite->Exec(QStringLiteral(
            "SET client_min_messages = warning; DROP TRIGGER IF EXISTS tg_recusa ON tt_ini; DROP TRIGGER IF EXISTS tg_recusa_commit ON tt_ini;"
            "DELETE FROM tt_ini; DELETE FROM tt_usu;"
            "INSERT INTO tt_usu (filusu, codusu, apeusu, cfgini, filini, codini) VALUES"
            " ('001','1','ana','T',NULL,NULL),"
            " ('001','2','bob','T','001','1'),"      // template user ana
            " ('001','3','caio','F','',''),"
            " ('002','1','dora','T','',NULL)"));
    }
    void TearDown() override { DefineTipoBanco(0); }

    static QString regini(const QString &filusu, const QString &codusu)
    {
        Query q(&suite->Db());
        q.SQL() << QStringLiteral("SELECT regini FROM tt_ini WHERE filusu = :F AND codusu = :C AND modulo = 'SD'");
        q.ParamByName(QStringLiteral("F")).SetAsString(filusu);
        q.ParamByName(QStringLiteral("C")).SetAsString(codusu);
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<sem linha>") : q.FieldByName(QStringLiteral("regini")).AsString();
    }
    static int rowCount()
    {
        Query q(&suite->Db());
        q.SQL() << QStringLiteral("SELECT COUNT(*) AS n FROM tt_ini");
        q.Open();
        return q.FieldByName(QStringLiteral("n")).AsInteger();
    }

    static DatabaseSuite *suite;
    QTemporaryDir dir;
    QString path;
};
DatabaseSuite *IniBancoTest::suite = nullptr;

TEST_F(IniBancoTest, RoundTripsTheUserSectionsUnchanged)
{
    const QByteArray original =
        "[MENU]\nLayoutNovo=1\n\n[ana]\ntela1=frmProduto\nstatus1=2\n[_frmProdutogdItensana]\n"
        "Col=CODMAT\t5\tC\xc3\xb3" "digo\tF\n[MENU]\nrepetida=1\n[GERAL]\nULTIMO_USUARIO=ana\nMenuClaro=1\n[IMP]\nporta=LPT1\n";
    writeBytes(path, original);

    EXPECT_EQ(GravaIniBanco(path, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
              QString());
    EXPECT_FALSE(suite->Geral().InTransaction());
    EXPECT_EQ(regini(QStringLiteral("001"), QStringLiteral("1")),
              QString::fromUtf8("[MENU]\rLayoutNovo=1\r\r[ana]\rtela1=frmProduto\rstatus1=2\r[_frmProdutogdItensana]\r"
                                "Col=CODMAT\t5\tCódigo\tF\r[MENU]\rrepetida=1\r"));
    // the file keeps the station's sections, marked as cut down by a session's end
    EXPECT_EQ(readBytes(path), QByteArray("[GERAL]\nULTIMO_USUARIO=ana\nMenuClaro=1\nSECOES_NO_BANCO=1\n[IMP]\nporta=LPT1\n"));

    IniFile ini(path);
    EXPECT_EQ(CarregaIniBanco(ini, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
              QString());
    EXPECT_EQ(readBytes(path), original);

    // A second session stores over the same row.
    ini.WriteString(QStringLiteral("ana"), QStringLiteral("tela2"), QStringLiteral("frmVolume"));
    EXPECT_EQ(GravaIniBanco(path, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
              QString());
    EXPECT_EQ(rowCount(), 1);
    EXPECT_TRUE(regini(QStringLiteral("001"), QStringLiteral("1")).contains(QStringLiteral("status1=2\rtela2=frmVolume\r")));
}

TEST_F(IniBancoTest, StationSectionsAreTakenWhereverTheyAreAndQuotesAreSwapped)
{
    writeBytes(path, "[IMP]\nimpressora=HP\n[ana]\nfiltro=NOMCLI LIKE 'A%'\n[GERAL]\nULTIMO_SERVIDOR=srv\n"
                     "[MENU]\ntitulo=dito \"assim\"\n[GERAL]\nMenuClaro=0\n");
    ASSERT_EQ(GravaIniBanco(path, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
              QString());
    // Single quotes travel as double quotes; the repeated GERAL sections become one.
    EXPECT_EQ(regini(QStringLiteral("001"), QStringLiteral("1")),
              QStringLiteral("[ana]\rfiltro=NOMCLI LIKE \"A%\"\r[MENU]\rtitulo=dito \"assim\"\r"));
    EXPECT_EQ(readBytes(path), QByteArray("[GERAL]\nULTIMO_SERVIDOR=srv\nMenuClaro=0\nSECOES_NO_BANCO=1\n[IMP]\nimpressora=HP\n"));

    IniFile ini(path);
    ASSERT_EQ(CarregaIniBanco(ini, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
              QString());
    // A double quote of a setting comes back as a single quote.
    EXPECT_EQ(readBytes(path), QByteArray("[ana]\nfiltro=NOMCLI LIKE 'A%'\n[MENU]\ntitulo=dito 'assim'\n"
                                          "[GERAL]\nULTIMO_SERVIDOR=srv\nMenuClaro=0\n[IMP]\nimpressora=HP\n"));
}

TEST_F(IniBancoTest, AFailedDatabaseWriteLeavesTheFileWhole)
{
    const QByteArray original = "[ana]\ntela1=frmProduto\n[GERAL]\nULTIMO_USUARIO=ana\n";
    // Refused by the statement, and refused only at commit: both leave the file as it was.
    const QString triggers[] = {
        QStringLiteral("CREATE TRIGGER tg_recusa BEFORE INSERT OR UPDATE ON tt_ini FOR EACH ROW EXECUTE FUNCTION recusa_ini()"),
        QStringLiteral("CREATE CONSTRAINT TRIGGER tg_recusa_commit AFTER INSERT OR UPDATE ON tt_ini"
                       " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION recusa_ini()"),
    };
    suite->Exec(QStringLiteral("CREATE OR REPLACE FUNCTION recusa_ini() RETURNS trigger LANGUAGE plpgsql AS"
                               " $$ BEGIN RAISE EXCEPTION 'gravação recusada'; END $$"));
    for (const QString &trigger : triggers) {
        suite->Exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_recusa ON tt_ini; DROP TRIGGER IF EXISTS tg_recusa_commit ON tt_ini;"));
        suite->Exec(trigger);
        writeBytes(path, original);
        EXPECT_EQ(GravaIniBanco(path, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
                  QStringLiteral("Erro: gravação recusada"))
            << qPrintable(trigger);
        EXPECT_EQ(readBytes(path), original) << qPrintable(trigger);
        EXPECT_FALSE(suite->Geral().InTransaction());
        EXPECT_EQ(rowCount(), 0);
    }
}

TEST_F(IniBancoTest, WritesAndCommitsTheCallersOpenTransaction)
{
    writeBytes(path, "[ana]\ntela1=frmProduto\n");
    suite->Geral().StartTransaction();
    EXPECT_EQ(GravaIniBanco(path, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
              QString());
    EXPECT_FALSE(suite->Geral().InTransaction());
    EXPECT_EQ(regini(QStringLiteral("001"), QStringLiteral("1")), QStringLiteral("[ana]\rtela1=frmProduto\r"));   // seen by another session
    EXPECT_EQ(readBytes(path), QByteArray("[GERAL]\nSECOES_NO_BANCO=1\n"));
}

TEST_F(IniBancoTest, TemplateUserGetsTheTemplatesSectionsUnderHisOwnName)
{
    suite->Exec(QStringLiteral("INSERT INTO tt_ini (filusu, codusu, modulo, regini) VALUES ('001','1','SD',"
                               " E'[ana]\\rtela1=frmAnalise\\rstatus1=2\\r[_frmXgdItensANA]\\r\\rCol=x\\r[MENU]\\rnome=\"ana\"\\r')"));
    writeBytes(path, "[bob]\ntela1=frmVolume\n[GERAL]\nULTIMO_USUARIO=bob\n[IMP]\nporta=1\n");
    IniFile ini(path);
    ASSERT_EQ(CarregaIniBanco(ini, QStringLiteral("bob"), QStringLiteral("001"), QStringLiteral("2"), QStringLiteral("SD")),
              QString());
    EXPECT_EQ(readBytes(path), QByteArray("[bob]\ntela1=frmAnalise\nstatus1=2\n[_frmXgdItensbob]\n\nCol=x\n[MENU]\nnome='bob'\n"
                                          "[GERAL]\nULTIMO_USUARIO=bob\n[IMP]\nporta=1\n"));

    // At the session's end his own settings are not stored, and the file keeps only the
    // station's sections.
    ASSERT_EQ(GravaIniBanco(path, QStringLiteral("bob"), QStringLiteral("001"), QStringLiteral("2"), QStringLiteral("SD")),
              QString());
    EXPECT_EQ(regini(QStringLiteral("001"), QStringLiteral("2")), QStringLiteral("<sem linha>"));
    EXPECT_EQ(readBytes(path), QByteArray("[GERAL]\nULTIMO_USUARIO=bob\nSECOES_NO_BANCO=1\n[IMP]\nporta=1\n"));
}

TEST_F(IniBancoTest, UsersWhoDoNotKeepSettingsAndEmptyCopies)
{
    // CFGINI 'F' and no template (empty texts): nothing stored, nothing loaded.
    const QByteArray caio = "[caio]\ntela1=frmProduto\n[GERAL]\nULTIMO_USUARIO=caio\n";
    writeBytes(path, caio);
    EXPECT_EQ(GravaIniBanco(path, QStringLiteral("caio"), QStringLiteral("001"), QStringLiteral("3"), QStringLiteral("SD")),
              QString());
    IniFile ini(path);
    EXPECT_EQ(CarregaIniBanco(ini, QStringLiteral("caio"), QStringLiteral("001"), QStringLiteral("3"), QStringLiteral("SD")),
              QString());
    EXPECT_EQ(readBytes(path), caio);
    EXPECT_EQ(rowCount(), 0);

    // CFGINI 'T' with an empty stored copy (FILINI empty, CODINI null: no template): the file
    // keeps GERAL and IMP only.
    suite->Exec(QStringLiteral("INSERT INTO tt_ini (filusu, codusu, modulo, regini) VALUES ('002','1','SD','')"));
    writeBytes(path, "[dora]\ntela1=frmProduto\n[IMP]\nporta=2\n[GERAL]\nx=1\n");
    EXPECT_EQ(CarregaIniBanco(ini, QStringLiteral("dora"), QStringLiteral("002"), QStringLiteral("1"), QStringLiteral("SD")),
              QString());
    EXPECT_EQ(readBytes(path), QByteArray("[GERAL]\nx=1\n[IMP]\nporta=2\n"));
}

TEST_F(IniBancoTest, ErrorsComeBackAsText)
{
    writeBytes(path, "[ana]\nx=1\n");
    IniFile ini(path);
    // A user that does not exist (the nickname must match the key).
    EXPECT_EQ(GravaIniBanco(path, QStringLiteral("bob"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
              QStringLiteral("Erro: Usuário bob não encontrado."));
    EXPECT_EQ(CarregaIniBanco(ini, QStringLiteral("ana'--"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
              QStringLiteral("Erro: Usuário ana'-- não encontrado."));
    EXPECT_EQ(readBytes(path), QByteArray("[ana]\nx=1\n"));
}

TEST_F(IniBancoTest, OracleDialectStoresThroughTheUpdateObject)
{
    DefineTipoBanco(0);
    writeBytes(path, "[ana]\nx='1'\n");
    ASSERT_EQ(GravaIniBanco(path, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
              QString());
    EXPECT_EQ(regini(QStringLiteral("001"), QStringLiteral("1")), QStringLiteral("[ana]\rx=\"1\"\r"));
    writeBytes(path, "[ana]\nx=2\n");   // the existing row is edited
    ASSERT_EQ(GravaIniBanco(path, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
              QString());
    EXPECT_EQ(regini(QStringLiteral("001"), QStringLiteral("1")), QStringLiteral("[ana]\rx=2\r"));
    EXPECT_EQ(rowCount(), 1);
}

// ---------------------------------------------------------------------------------------
// Two ends of a session of one user: two stations, or two programs on one station
// ---------------------------------------------------------------------------------------

namespace {

// A station's settings file in the middle of a session: the user's windows, a grid layout, the
// menu, and the station's own sections.
QByteArray settingsOf(const char *tela)
{
    return QByteArray("[ana]\ntela0=") + tela + "\nstatus0=2\n[_frmProdutogdItensana]\nCol=CODMAT\t5\tCódigo\tF\n"
           "[MENU]\nLayoutNovo=1\n[GERAL]\nULTIMO_USUARIO=ana\n[IMP]\nporta=LPT1\n";
}

QString storedOf(const char *tela)
{
    return QString::fromUtf8(QByteArray("[ana]\rtela0=") + tela
                             + "\rstatus0=2\r[_frmProdutogdItensana]\rCol=CODMAT\t5\tCódigo\tF\r[MENU]\rLayoutNovo=1\r");
}

const QByteArray kCutDown = "[GERAL]\nULTIMO_USUARIO=ana\nSECOES_NO_BANCO=1\n[IMP]\nporta=LPT1\n";

} // namespace

// Both closings reach the user's TT_INI row while it does not exist yet: the first is held at the
// table (another session holds it), the second comes meanwhile. Neither fails, the row is created
// once; on two stations the last closing's settings are stored, on one station the file's.
TEST_F(IniBancoTest, TwoClosingsStartingTogetherNeitherFailsNorEmptiesTheCopy)
{
    struct Case {
        const char *what;
        bool oneFile;
    };
    const Case cases[] = {
        {"two stations, each its file", false},
        {"two programs on one station, one file", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        suite->Exec(QStringLiteral("DELETE FROM tt_ini"));
        QTemporaryDir outra;
        const QString primeiro = path;
        const QString segundo = c.oneFile ? path : outra.filePath(QStringLiteral("lojara.INI"));
        writeBytes(primeiro, settingsOf("frmProduto"));
        if (!c.oneFile)
            writeBytes(segundo, settingsOf("frmVolume"));

        Connection &trava = suite->Db();
        trava.StartTransaction();
        trava.ExecuteDirect(QStringLiteral("LOCK TABLE tt_ini IN SHARE MODE"));
        const auto fecha = [](const QString &arquivo) {
            return [arquivo](Connection &db) {
                return GravaIniBanco(db, arquivo, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"),
                                     QStringLiteral("SD"));
            };
        };
        testdb::OutraSessao a(suite->Name(), fecha(primeiro));
        ASSERT_TRUE(a.EsperaUmBloqueio(suite->Geral())) << a.Resultado().toStdString();
        testdb::OutraSessao b(suite->Name(), fecha(segundo));
        ASSERT_TRUE(b.EsperaUmBloqueio(suite->Geral())) << b.Resultado().toStdString();
        trava.Commit();

        EXPECT_EQ(a.Resultado(), QString());
        EXPECT_EQ(b.Resultado(), QString());
        EXPECT_EQ(rowCount(), 1);
        EXPECT_EQ(regini(QStringLiteral("001"), QStringLiteral("1")), storedOf(c.oneFile ? "frmProduto" : "frmVolume"));
        EXPECT_EQ(readBytes(primeiro), kCutDown);
        EXPECT_EQ(readBytes(segundo), kCutDown);
    }
}

// One station, two programs of the same user: the second ends its session after the first has
// stored the settings and cut the file down, having written to the file since (or not). What the
// second stores joins the stored copy key by key; the next login brings everything back.
TEST_F(IniBancoTest, AClosingAfterAnotherOnTheSameFileKeepsTheStoredCopy)
{
    struct Case {
        const char *what;
        std::function<void(IniFile &)> writesSince;
        QString stored;
    };
    const Case cases[] = {
        {"nothing written since", [](IniFile &) {}, storedOf("frmProduto")},
        {"its windows and the menu written since",
         [](IniFile &ini) {
             ini.EraseSection(QStringLiteral("ana"));
             ini.WriteString(QStringLiteral("ana"), QStringLiteral("tela0"), QStringLiteral("frmVolume"));
             ini.WriteString(QStringLiteral("MENU"), QStringLiteral("LayoutNovo"), QStringLiteral("0"));
         },
         QString::fromUtf8("[ana]\rtela0=frmVolume\rstatus0=2\r[_frmProdutogdItensana]\rCol=CODMAT\t5\tCódigo\tF\r"
                           "[MENU]\rLayoutNovo=0\r")},
        {"a grid's layout it never had written since",
         [](IniFile &ini) { ini.WriteString(QStringLiteral("_frmVolumegdItensana"), QStringLiteral("Col"), QStringLiteral("x")); },
         storedOf("frmProduto") + QStringLiteral("[_frmVolumegdItensana]\rCol=x\r")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        suite->Exec(QStringLiteral("DELETE FROM tt_ini"));
        writeBytes(path, settingsOf("frmProduto"));
        ASSERT_EQ(GravaIniBanco(path, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
                  QString());
        IniFile ini(path);
        c.writesSince(ini);
        EXPECT_EQ(GravaIniBanco(path, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
                  QString());
        EXPECT_EQ(regini(QStringLiteral("001"), QStringLiteral("1")), c.stored);
        EXPECT_EQ(readBytes(path), kCutDown);

        // the next login: the stored copy back in the file, the mark of the cut gone
        ASSERT_EQ(CarregaIniBanco(ini, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
                  QString());
        QString esperado = c.stored;
        esperado.replace(u'\r', u'\n');
        EXPECT_EQ(QString::fromUtf8(readBytes(path)), esperado + u"[GERAL]\nULTIMO_USUARIO=ana\n[IMP]\nporta=LPT1\n"_s);
    }
}

// Another program of the station writes a setting while a closing holds the file (read, being
// stored, not yet cut down): the write waits for the closing and lands in the cut-down file, and
// that program's own closing adds it to the stored copy.
TEST_F(IniBancoTest, ASettingWrittenDuringAClosingIsKept)
{
    writeBytes(path, settingsOf("frmProduto"));
    Connection &trava = suite->Db();
    trava.StartTransaction();
    trava.ExecuteDirect(QStringLiteral("LOCK TABLE tt_ini IN SHARE MODE"));
    testdb::OutraSessao fechamento(suite->Name(), [this](Connection &db) {
        return GravaIniBanco(db, path, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD"));
    });
    // held at the database with the file read
    ASSERT_TRUE(fechamento.EsperaUmBloqueio(suite->Geral())) << fechamento.Resultado().toStdString();
    QString erroEscrita;
    std::thread outroPrograma([this, &erroEscrita] {
        try {
            IniFile(path).WriteString(QStringLiteral("ana"), QStringLiteral("tela1"), QStringLiteral("frmInventario"));
        } catch (const Exception &e) {
            erroEscrita = e.Message();
        }
    });
    trava.Commit();
    EXPECT_EQ(fechamento.Resultado(), QString());
    outroPrograma.join();
    EXPECT_EQ(erroEscrita, QString());
    EXPECT_EQ(regini(QStringLiteral("001"), QStringLiteral("1")), storedOf("frmProduto"));
    EXPECT_EQ(readBytes(path), kCutDown + "[ana]\ntela1=frmInventario\n");

    EXPECT_EQ(GravaIniBanco(path, QStringLiteral("ana"), QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("SD")),
              QString());
    EXPECT_EQ(regini(QStringLiteral("001"), QStringLiteral("1")),
              QString::fromUtf8("[ana]\rtela0=frmProduto\rstatus0=2\rtela1=frmInventario\r[_frmProdutogdItensana]\r"
                                "Col=CODMAT\t5\tCódigo\tF\r[MENU]\rLayoutNovo=1\r"));
}

// A lock file left by a program that ended (its process gone) is taken over by the next write.
TEST(IniFileLockTest, ALockLeftByAProgramThatEndedIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lojara.INI"));
    QProcess encerrado;
    encerrado.start(QStringLiteral("true"), {});
    ASSERT_TRUE(encerrado.waitForStarted());
    const qint64 pid = encerrado.processId();
    ASSERT_TRUE(encerrado.waitForFinished());
    writeBytes(path + QStringLiteral(".lock"),
               QByteArray::number(pid) + "\nlojara\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    IniFile ini(path);
    ini.WriteString(QStringLiteral("GERAL"), QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_EQ(readBytes(path), QByteArray("[GERAL]\nx=1\n"));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".lock")));
}
