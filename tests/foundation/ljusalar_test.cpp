/*
 * Runs the store that copies a file into a public folder, optionally compressed and filed by date,
 * against real files in a throwaway directory. The source file and the flags go to the
 * constructor; the folders and the date are set through public members before Salva runs. Salva
 * returns the stored path through an out parameter or raises an Exception with a Portuguese
 * message. The file passes through the temporary folder, so both folders are checked. A taken name
 * gets a number instead of being replaced. The last test leaves the public folder unset, and the
 * store reads it from the database.
 */
#include "foundation/ljusalar.h"
#include "platform/data/connection.h"
#include "platform/exception.h"
#include "support/testdb.h"
#include "ucompact_decoder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// A file that cannot be opened gives the same empty array as an empty file, so comparisons need a
// source known to have content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and a failure leaves just this helper: the calling
// test goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    // Missing parents are made first: writing "Emails/2024" under the public folder creates the
    // folder Emails and then the plain file 2024.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// The store on a temporary public folder and temporary folder, on 5 March 2024; no database
// is read because the public folder is given.
class FileStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        publico_ = root_.filePath(QStringLiteral("servidor/publico"));
        temporaria_ = root_.filePath(QStringLiteral("tmp"));
        // The temporary folder has to exist before Salva runs. The public folder is deliberately
        // not made here, so the store must create it.
        QDir().mkpath(temporaria_);
        origem_ = root_.filePath(QStringLiteral("origem/Relatorio.pdf"));
        writeFile(origem_, "%PDF-1.4 relatorio de teste");
    }

    // Builds a new store for each call, so the numbering seen between calls comes from the files
    // on disk. An empty arquivo stands for origem_.
    QString salva(const QString &subpasta, bool compacta, bool porData, bool caminhoCompleto = true,
                  const QString &arquivo = QString())
    {
        TljSalvaArqServidor store(QCoreApplication::instance(), &session_, subpasta,
                                  arquivo.isEmpty() ? origem_ : arquivo, compacta, porData);
        store.CaminhoPublico = publico_;
        store.PastaTemporaria = temporaria_;
        // Fixes the date, so dated paths end in 2024/03/05 whatever day the test runs.
        store.Hoje = QDate(2024, 3, 5);
        QString result;
        store.Salva(caminhoCompleto, QString(), result);
        return result;
    }

    // The message of the exception Salva raises (empty when it succeeds).
    QString failure(TljSalvaArqServidor &store)
    {
        // The marker text shows that a Salva that raises leaves the out parameter unassigned.
        QString result = QStringLiteral("inalterado");
        try {
            store.Salva(true, QString(), result);
        } catch (const Exception &e) {
            EXPECT_EQ(result, QLatin1String("inalterado"));
            return e.Message();
        }
        return QString();
    }

    // Removes the whole tree when the fixture is destroyed, so one test's files cannot change the
    // numbering in the next.
    QTemporaryDir root_;
    QString publico_;
    QString temporaria_;
    QString origem_;
    // Needed even though nothing is queried: the store refuses a null session also when the public
    // folder is given.
    Connection session_{QStringLiteral("salvaarq_sem_banco")};   // never opened
};
} // namespace

TEST_F(FileStore, DatedArchivesAreNumberedOnCollision)
{
    const QString dia = publico_ + QStringLiteral("/Emails/2024/03/05/");
    EXPECT_EQ(salva(QStringLiteral("Emails"), true, true), dia + QStringLiteral("Relatorio.pdf.cpt"));
    // The number goes after the base name of the original file, before .pdf and not before .cpt.
    EXPECT_EQ(salva(QStringLiteral("Emails"), true, true), dia + QStringLiteral("Relatorio1.pdf.cpt"));
    // With caminhoCompleto false the result is relative to the public folder, but the two archives
    // already there still count.
    EXPECT_EQ(salva(QStringLiteral("Emails"), true, true, false),
              QStringLiteral("Emails/2024/03/05/Relatorio2.pdf.cpt"));

    // Each archive holds the file under the temporary copy's name, and restores it.
    const DecodedArchive decoded = DecodeArchive(readFile(dia + QStringLiteral("Relatorio1.pdf.cpt")));
    ASSERT_TRUE(decoded.ok) << decoded.error.toStdString();
    // Fatal, because entries[0] is read below.
    ASSERT_EQ(decoded.entries.size(), 1u);
    // The entry name is the full temporary path in Latin-1; it carries the archive's number 1 but
    // not .cpt.
    EXPECT_EQ(decoded.entries[0].name, (temporaria_ + QStringLiteral("/Relatorio1.pdf")).toLatin1());
    EXPECT_EQ(decoded.entries[0].data, readFile(origem_));
    EXPECT_TRUE(QFile::exists(temporaria_ + QStringLiteral("/Relatorio1.pdf")));   // left there
    // QDir sorts by name and the dot sorts before the digits, so this order is stable. The exact
    // list also proves that no uncompressed copy stays beside the archives.
    EXPECT_EQ(QDir(dia).entryList(QDir::Files),
              QStringList({QStringLiteral("Relatorio.pdf.cpt"), QStringLiteral("Relatorio1.pdf.cpt"),
                           QStringLiteral("Relatorio2.pdf.cpt")}));
}

TEST_F(FileStore, CopiesNeverReplaceAnExistingFile)
{
    // With Relatorio.pdf taken beforehand, the two calls below get the numbers 1 and 2. Without a
    // sub folder the relative result is the bare file name.
    writeFile(publico_ + QStringLiteral("/Relatorio.pdf"), "antigo");
    EXPECT_EQ(salva(QString(), false, false), publico_ + QStringLiteral("/Relatorio1.pdf"));
    EXPECT_EQ(salva(QString(), false, false, false), QStringLiteral("Relatorio2.pdf"));
    EXPECT_EQ(readFile(publico_ + QStringLiteral("/Relatorio.pdf")), QByteArray("antigo"));
    EXPECT_EQ(readFile(publico_ + QStringLiteral("/Relatorio2.pdf")), readFile(origem_));

    // A file without extension gets its number at the end.
    const QString leiame = root_.filePath(QStringLiteral("origem/LEIAME"));
    writeFile(leiame, "x");
    EXPECT_EQ(salva(QString(), false, false, false, leiame), QStringLiteral("LEIAME"));
    EXPECT_EQ(salva(QString(), false, false, false, leiame), QStringLiteral("LEIAME1"));

    // Compressed: a plain name already taken is numbered first, the archive's name again.
    EXPECT_EQ(salva(QString(), true, false, false), QStringLiteral("Relatorio3.pdf.cpt"));
    // The plain name Relatorio3.pdf is free, its archive's name is not: a second number.
    EXPECT_EQ(salva(QString(), true, false, false), QStringLiteral("Relatorio31.pdf.cpt"));
    // Relatorio3.pdf is still free as a plain name, but Relatorio3.pdf.cpt and Relatorio31.pdf.cpt
    // exist. The second number counts up from the base Relatorio3, which gives 32.
    EXPECT_EQ(salva(QString(), true, false, false), QStringLiteral("Relatorio32.pdf.cpt"));
}

TEST_F(FileStore, PublicFolderAndSubFolderForms)
{
    struct Case { QString publico; QString subpasta; QString expected; };
    const QString base = root_.filePath(QStringLiteral("formas"));
    // The joined path has one separator whether the public folder ends in a slash, a backslash or
    // neither. A sub folder made of blanks counts as none, and the missing levels of "/d/e/f" are
    // created together with Emails.
    const Case cases[] = {
        {base + QStringLiteral("/a/"), QString(), base + QStringLiteral("/a/Relatorio.pdf")},
        {base + QStringLiteral("/b\\"), QString(), base + QStringLiteral("/b/Relatorio.pdf")},
        {base + QStringLiteral("/c"), QStringLiteral("   "), base + QStringLiteral("/c/Relatorio.pdf")},
        {base + QStringLiteral("/d/e/f"), QStringLiteral("Emails"), base + QStringLiteral("/d/e/f/Emails/Relatorio.pdf")},
    };
    // The cases use different public folders, so no collision can add a number to the expected
    // names.
    for (const Case &c : cases) {
        TljSalvaArqServidor store(QCoreApplication::instance(), &session_, c.subpasta, origem_, false, false);
        store.CaminhoPublico = c.publico;
        store.PastaTemporaria = temporaria_;
        QString result;
        store.Salva(true, QString(), result);
        EXPECT_EQ(result, c.expected) << c.publico.toStdString();
        // An unreadable result would read as empty and differ from the source, so this also proves
        // that the returned path exists.
        EXPECT_EQ(readFile(result), readFile(origem_));
    }
}

TEST_F(FileStore, ChecksAndFolderFailuresRaiseTheirMessages)
{
    writeFile(root_.filePath(QStringLiteral("arquivo_comum")), "x");
    // No folder can be created below a plain file, which forces the failure for the public folder
    // itself.
    const QString underFile = root_.filePath(QStringLiteral("arquivo_comum/publico"));
    struct Case {
        const char *what;
        // False for app or session passes a null pointer to the store.
        bool app; bool session; QString arquivo; QString publico; QString subpasta;
        QString occupied;   // a plain file where a folder is wanted, relative to the public folder
        QString expected;
    };
    const QString missing = root_.filePath(QStringLiteral("origem/nao_existe.pdf"));
    // The texts differ in the path they show: the sub folder, year and month messages give it
    // relative to the public folder, while the public folder and day messages give the full path.
    // The path stands on its own line after a CR LF.
    const Case cases[] = {
        {"no application", false, true, origem_, publico_, QString(), QString(),
         QStringLiteral("Informe um objeto Application.")},
        {"no session", true, false, origem_, publico_, QString(), QString(),
         QStringLiteral("Informe um objeto Session.")},
        {"no file", true, true, QString(), publico_, QString(), QString(),
         QStringLiteral("Informe um arquivo para a copia.")},
        {"missing file", true, true, missing, publico_, QString(), QString(),
         QStringLiteral("Arquivo inexistente. Arquivo: ") + kCrLf + missing},
        {"blank public folder", true, true, origem_, QStringLiteral("   "), QString(), QString(),
         QStringLiteral("Informe um caminho público em TT_CFG.PATH_ARQUIVOS.")},
        {"public folder", true, true, origem_, underFile, QString(), QString(),
         QStringLiteral("Erro ao criar o diretório público para os Arquivos. Caminho Atual: ") + kCrLf + underFile},
        {"sub folder", true, true, origem_, publico_, QStringLiteral("Emails"), QStringLiteral("Emails"),
         QStringLiteral("Erro ao criar o diretório público \"Emails\" para os Arquivos. Caminho Atual: ") + kCrLf
             + QStringLiteral("Emails")},
        {"year", true, true, origem_, publico_, QStringLiteral("Emails"), QStringLiteral("Emails/2024"),
         QStringLiteral("Erro ao criar o diretório público de ano para os Arquivos. Caminho Atual: ") + kCrLf
             + QStringLiteral("Emails/2024")},
        {"month", true, true, origem_, publico_, QStringLiteral("Emails"), QStringLiteral("Emails/2024/03"),
         QStringLiteral("Erro ao criar o diretório público de mes para os Arquivos. Caminho Atual: ") + kCrLf
             + QStringLiteral("Emails/2024/03")},
        {"day", true, true, origem_, publico_, QStringLiteral("Emails"), QStringLiteral("Emails/2024/03/05"),
         QStringLiteral("Erro ao criar o diretório público de dia para os Arquivos. Caminho Atual: ") + kCrLf
             + publico_ + QStringLiteral("/Emails/2024/03/05")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's obstacle: the plain file Emails of the "sub folder" case
        // would otherwise block the "year" case, which needs Emails to be a folder.
        QDir(publico_).removeRecursively();
        if (!c.occupied.isEmpty())
            writeFile(publico_ + QLatin1Char('/') + c.occupied, "ocupado");
        // Dating is switched on so that the year, month and day folders are reached.
        TljSalvaArqServidor store(c.app ? QCoreApplication::instance() : nullptr, c.session ? &session_ : nullptr,
                                  c.subpasta, c.arquivo, true, true);
        store.CaminhoPublico = c.publico;
        store.PastaTemporaria = temporaria_;
        store.Hoje = QDate(2024, 3, 5);
        EXPECT_EQ(failure(store), c.expected);
        // Applies to the first four cases, where a missing argument or source file must be
        // reported before anything is created on disk.
        if (c.occupied.isEmpty() && c.publico == publico_) {
            EXPECT_FALSE(QFileInfo::exists(publico_)) << "a folder was created";
        }
    }
}

TEST_F(FileStore, FailedCopyRaisesInsteadOfReturningAPath)
{
    TljSalvaArqServidor store(QCoreApplication::instance(), &session_, QString(), origem_, false, false);
    store.CaminhoPublico = publico_;
    // The store does not create a missing temporary folder, so the first copy step fails.
    store.PastaTemporaria = root_.filePath(QStringLiteral("nao/existe"));
    EXPECT_EQ(failure(store), QStringLiteral("Erro ao copiar o arquivo \"") + origem_
                                  + QStringLiteral("\" para o diretório temporário. Caminho Atual: ") + kCrLf
                                  + root_.filePath(QStringLiteral("nao/existe/Relatorio.pdf")));
    // The failure comes before the public copy, so no file may appear there.
    EXPECT_FALSE(QFile::exists(publico_ + QStringLiteral("/Relatorio.pdf")));
}

TEST_F(FileStore, SourceAlreadyInTheTemporaryFolderIsKept)
{
    // The report viewer writes the temporary folder's Relatorio.pdf and stores that file.
    const QString report = temporaria_ + QStringLiteral("/Relatorio.pdf");
    // The source has the very path that the temporary copy would get, so copying it blindly could
    // damage the original.
    writeFile(report, "conteudo do relatorio");
    // In the first pass the temporary name is the source itself; in the second the archive's name
    // is taken and number 1 is used.
    for (const char *expected : {"Relatorio.pdf.cpt", "Relatorio1.pdf.cpt"}) {
        const QString stored = salva(QStringLiteral("Emails"), true, false, true, report);
        EXPECT_EQ(stored, publico_ + QStringLiteral("/Emails/") + QLatin1String(expected));
        const DecodedArchive decoded = DecodeArchive(readFile(stored));
        ASSERT_TRUE(decoded.ok) << decoded.error.toStdString();
        ASSERT_EQ(decoded.entries.size(), 1u);
        EXPECT_EQ(decoded.entries[0].data, QByteArray("conteudo do relatorio"));
    }
    EXPECT_EQ(readFile(report), QByteArray("conteudo do relatorio"));
    // The public folder itself holds no Relatorio.pdf yet, as the archives went to Emails, so the
    // plain name is free.
    EXPECT_EQ(salva(QString(), false, false, false, report), QStringLiteral("Relatorio.pdf"));
    EXPECT_EQ(readFile(report), QByteArray("conteudo do relatorio"));
}

// The public folder comes from the configuration row when the caller gives none.
TEST(FileStoreConfiguration, ReadsPathArquivosTrimmed)
{
    DatabaseSuite suite(QStringLiteral("salvaarq"));
    // A session table of the same name hides any configuration table of the schema.
    suite.Exec(QStringLiteral("CREATE TEMP TABLE tt_cfg (path_arquivos varchar(200))"));
    // A table without rows gives an empty path, not an exception.
    EXPECT_EQ(ReadPublicFolder(suite.Geral()), QString());

    QTemporaryDir root;
    const QString publico = root.filePath(QStringLiteral("publico"));
    // Blanks around the value are dropped, but ReadPublicFolder keeps the trailing slash; Salva
    // removes it later.
    suite.Exec(QStringLiteral("INSERT INTO tt_cfg VALUES ('  ") + publico + QStringLiteral("/  ')"));
    EXPECT_EQ(ReadPublicFolder(suite.Geral()), publico + QLatin1Char('/'));

    const QString origem = root.filePath(QStringLiteral("Relatorio.pdf"));
    writeFile(origem, "x");
    TljSalvaArqServidor store(QCoreApplication::instance(), &suite.Geral(), QStringLiteral("Emails"), origem,
                              false, false);
    // CaminhoPublico stays unset here, which makes Salva read the row. The temporary folder is
    // also the source's own folder.
    store.PastaTemporaria = root.path();
    QString result;
    store.Salva(true, QString(), result);
    EXPECT_EQ(result, publico + QStringLiteral("/Emails/Relatorio.pdf"));
    // Salva leaves the path it read in the member, now without the trailing slash.
    EXPECT_EQ(store.CaminhoPublico, publico);

    // A row of blanks ends in the same message as a blank folder given by the caller.
    suite.Exec(QStringLiteral("UPDATE tt_cfg SET path_arquivos = '   '"));
    TljSalvaArqServidor blank(QCoreApplication::instance(), &suite.Geral(), QString(), origem, false, false);
    try {
        blank.Salva(true, QString(), result);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Informe um caminho público em TT_CFG.PATH_ARQUIVOS."));
    }
}
