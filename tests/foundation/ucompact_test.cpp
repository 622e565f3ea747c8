/*
 * Runs TCompactFile over files written to a temporary folder and judges the archives in two ways:
 * byte for byte against entries assembled by entryBytes, or by restoring them with DecodeArchive
 * and comparing the contents. writeFile gives the sources one fixed modification time, which makes
 * the date field of an entry predictable. The options, file list and callbacks are set before
 * Compacta, which does the work and calls back while it runs. Other cases cover the stored names,
 * skipped files, the progress window and an archive that cannot be created.
 */
#include "foundation/ucompact.h"
#include "ucompact_decoder.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>

namespace {
// 5 March 2024 14:30:10, local time: DOS date 0x5865, time 0x73C5.
const QDateTime kStamp(QDate(2024, 3, 5), QTime(14, 30, 10));

// Returns the path it was given, so a call can be used directly where a source path is needed. The
// content is flushed before the time is set, because a buffered write reaching the disk later
// would replace kStamp with the current time.
QString writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.flush();
    f.setFileTime(kStamp, QFileDevice::FileModificationTime);
    f.close();
    return path;
}

// A file that cannot be opened reads as empty, so a missing archive shows up as a mismatch or as a
// decoding error on its header.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray le16(unsigned v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }
QByteArray le32(quint32 v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// An entry as the format describes it, written out field by field.
QByteArray entryBytes(quint32 stored, quint32 size, quint32 count, quint32 crc, const QByteArray &name,
                      const QByteArray &data)
{
    // fromHex skips the blanks between the groups. The constant C5736558 is kStamp in
    // little-endian order, 0x586573C5, with the date in the high half and the time in the low
    // half. The name length includes the terminating zero, and the explicit array sizes keep the
    // zeros that a plain C string would lose.
    return QByteArray::fromHex("FFAA464C 0000 0000 77 01") + le32(stored) + le32(size)
           + QByteArray::fromHex("C5736558") + le32(count) + le32(crc) + le16(unsigned(name.size() + 1))
           + name + QByteArray(1, '\0') + QByteArray::fromHex("0B") + QByteArray("5830172946", 10)
           + QByteArray(1, '\0') + QByteArray::fromHex("04") + QByteArray("002", 3) + QByteArray(3, '\0')
           + data;
}

const QByteArray kArchiveHeader = QByteArray::fromHex("4E4444FF0000");

// The temporary folder belongs to one test and is removed with it, so the tests can reuse file
// names such as saida.cpt.
class CompactFile : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};
} // namespace

TEST_F(CompactFile, GoldenArchives)
{
    struct Case { const char *what; QByteArray content; QByteArray data; quint32 crc; };
    // The expected data follows from the flag bits, lowest bit first. "A" is a clear flag and a
    // literal, 00 41. Nine blanks are all predicted: eight set bits give FF, and the ninth opens a
    // second flag byte with just its first bit set, 01. An empty file has no data at all, not even
    // a flag byte.
    const Case cases[] = {
        {"empty file", QByteArray(), QByteArray(), 0},
        {"one byte", "A", QByteArray::fromHex("0041"), 0xD3D99E8Bu},
        {"eight blanks", QByteArray(8, ' '), QByteArray::fromHex("FF"), 0xA3114325u},
        {"ten bytes: a full group and a group of two", "ABCDEFGHIJ",
         QByteArray::fromHex("00") + "ABCDEFGH" + QByteArray::fromHex("00") + "IJ", 0x321E6D05u},
        {"nine blanks: the ninth starts a group of one", QByteArray(9, ' '), QByteArray::fromHex("FF01"),
         ReferenceCrc32(QByteArray(9, ' '))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The source and the archive keep the same names from case to case, so Compacta must also
        // replace what the previous round left.
        const QString source = writeFile(path(QStringLiteral("dados.txt")), c.content);
        TCompactFile compact;
        compact.SetMostreProgresso(false);
        compact.SetFiles({source});
        const QString out = path(QStringLiteral("saida.cpt"));
        compact.Compacta(out);
        const QByteArray expected =
            kArchiveHeader + entryBytes(quint32(c.data.size()), quint32(c.content.size()), 1, c.crc,
                                        source.toLatin1(), c.data);
        // Hex text with blanks makes a failure show which byte differs.
        EXPECT_EQ(readFile(out).toHex(' '), expected.toHex(' '));
    }

    // An empty list gives the archive header alone, replacing a longer file.
    writeFile(path(QStringLiteral("vazio.cpt")), QByteArray(100, 'x'));
    TCompactFile compact;
    compact.SetMostreProgresso(false);
    compact.Compacta(path(QStringLiteral("vazio.cpt")));
    EXPECT_EQ(readFile(path(QStringLiteral("vazio.cpt"))), kArchiveHeader);
}

TEST_F(CompactFile, RenamedEntriesAndTheFileCount)
{
    const QString um = writeFile(path(QStringLiteral("um.txt")), "A");
    const QString dois = writeFile(path(QStringLiteral("Relatorio.pdf")), QByteArray(8, ' '));
    TCompactFile compact;
    compact.SetMostreProgresso(false);
    compact.SetFiles({um, dois});
    // The rename matches Relatorio.pdf in spite of the different case and leaves um.txt alone. The
    // renamed entry is stored as Anexo.pdf, without its folder, while the other keeps its full
    // path. Both entries carry the file count 2.
    compact.SetFilesNovoNome({QStringLiteral("RELATORIO=Anexo")});
    compact.Compacta(path(QStringLiteral("saida.cpt")));
    const QByteArray expected =
        kArchiveHeader + entryBytes(2, 1, 2, 0xD3D99E8Bu, um.toLatin1(), QByteArray::fromHex("0041"))
        + entryBytes(1, 8, 2, 0xA3114325u, "Anexo.pdf", QByteArray::fromHex("FF"));
    EXPECT_EQ(readFile(path(QStringLiteral("saida.cpt"))).toHex(' '), expected.toHex(' '));
}

TEST(CompactFileStoredName, RenamesAndDriveLetters)
{
    struct Case { const char *path; QStringList renames; const char *stored; };
    // The part compared with a rename is the file name up to its last dot, so copia.tar.gz answers
    // to "copia.tar" and keeps .gz, and LEIAME has no extension to keep. A drive letter goes
    // together with what stands before it and the separator after it, as /mnt/c:/x/a.txt becomes
    // x/a.txt. This also holds for a drive in the new name: D:\novo gives novo.pdf.
    const Case cases[] = {
        {"/srv/dados/Relatorio.pdf", {}, "/srv/dados/Relatorio.pdf"},
        {"/srv/dados/Relatorio.pdf", {QStringLiteral("Relatorio=Anexo")}, "Anexo.pdf"},
        {"/srv/dados/Relatorio.pdf", {QStringLiteral("relatorio=Anexo")}, "Anexo.pdf"},
        {"/srv/dados/Relatorio.pdf", {QStringLiteral("Outro=Anexo")}, "/srv/dados/Relatorio.pdf"},
        {"/srv/dados/copia.tar.gz", {QStringLiteral("copia.tar=novo")}, "novo.gz"},
        {"/srv/dados/LEIAME", {QStringLiteral("LEIAME=leia")}, "leia"},
        {"C:\\Dados\\Relatorio.pdf", {}, "Dados\\Relatorio.pdf"},
        {"/mnt/c:/x/a.txt", {}, "x/a.txt"},
        {"/srv/Relatorio.pdf", {QStringLiteral("Relatorio=D:\\novo")}, "novo.pdf"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCompactFile::StoredName(QString::fromUtf8(c.path), c.renames), QString::fromUtf8(c.stored))
            << c.path;
}

TEST_F(CompactFile, UnreadableFilesAreReportedAndLeftOut)
{
    const QString a = writeFile(path(QStringLiteral("a.txt")), "primeiro");
    const QString missing = path(QStringLiteral("nao_existe.txt"));
    const QString folder = path(QStringLiteral("pasta"));
    QDir().mkpath(folder);
    const QString b = writeFile(path(QStringLiteral("b.txt")), "segundo arquivo");
    // A (sparse) file too large for the entry's 32-bit sizes.
    const QString huge = path(QStringLiteral("enorme.bin"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is set without writing any content, so the test needs neither the time nor
        // the disk space of more than 3.7 billion bytes. The enclosing block closes the file
        // before the compaction opens it.
        ASSERT_TRUE(f.resize(0xE0000001LL));
    }

    QStringList events;
    TCompactFile compact;
    compact.SetMostreProgresso(false);
    compact.SetFiles({a, missing, folder, huge, b});
    compact.OnInicio = [&](QObject *) { events << QStringLiteral("inicio"); };
    // The error is empty for a file that went in. The skipped paths are reported through the same
    // callback, in list order, so the event list proves both the messages and that the work goes
    // on after a failure.
    compact.OnFileInfo = [&](QObject *sender, const QString &name, const QString &error) {
        EXPECT_EQ(sender, &compact);
        events << QFileInfo(name).fileName() + QLatin1Char('|') + error;
    };
    compact.OnFim = [&](QObject *) { events << QStringLiteral("fim"); };
    compact.Compacta(path(QStringLiteral("saida.cpt")));

    EXPECT_EQ(events, QStringList({QStringLiteral("inicio"), QStringLiteral("a.txt|"),
                                   QStringLiteral("nao_existe.txt|Não foi possível abrir o arquivo \"")
                                       + missing + QStringLiteral("\"."),
                                   QStringLiteral("pasta|Não foi possível abrir o arquivo \"") + folder
                                       + QStringLiteral("\"."),
                                   QStringLiteral("enorme.bin|O arquivo \"") + huge
                                       + QStringLiteral("\" é grande demais para o arquivo compactado."),
                                   QStringLiteral("b.txt|"), QStringLiteral("fim")}));
    const DecodedArchive decoded = DecodeArchive(readFile(path(QStringLiteral("saida.cpt"))));
    ASSERT_TRUE(decoded.ok) << decoded.error.toStdString();
    ASSERT_EQ(decoded.entries.size(), 2u);
    EXPECT_EQ(decoded.entries[0].data, QByteArray("primeiro"));
    EXPECT_EQ(decoded.entries[1].data, QByteArray("segundo arquivo"));
    EXPECT_EQ(decoded.entries[1].name, b.toLatin1());
    for (const DecodedEntry &e : decoded.entries)
        EXPECT_EQ(e.fileCount, 5u);   // the number of paths given, skipped ones included
}

TEST_F(CompactFile, RandomFilesRoundTrip)
{
    // The fixed seed gives the same contents on each run, so a failure can be repeated.
    QRandomGenerator random(20240305);
    auto randomBytes = [&](int size) {
        QByteArray b(size, '\0');
        for (int i = 0; i < size; ++i)
            b[i] = char(random.bounded(256));
        return b;
    };
    auto textLike = [&](int size) {   // many bytes predicted, some not
        static const char *words[] = {"produto ", "grade ", "REF-0012 ", "\r\n", "separação ", "12,50 "};
        QByteArray b;
        while (b.size() < size)
            b += words[random.bounded(6)];
        return b.left(size);
    };
    // The sizes sit on and around the group of eight bytes that shares a flag byte and the 32768
    // slots of the predictor table, then grow to a few megabytes. With three kinds of content this
    // makes 42 files in one archive.
    const int sizes[] = {1, 2, 7, 8, 9, 15, 16, 17, 32767, 32768, 32769, 100003, 1 << 20, 3 * (1 << 20) + 5};
    QStringList files;
    QList<QByteArray> contents;
    for (int size : sizes) {
        for (int kind = 0; kind < 3; ++kind) {
            // Random bytes are mostly literals, the word mix is partly predicted, and a single
            // repeated byte is predicted almost throughout.
            const QByteArray content = kind == 0 ? randomBytes(size)
                                       : kind == 1 ? textLike(size)
                                                   : QByteArray(size, char(random.bounded(256)));
            files << writeFile(path(QStringLiteral("f%1_%2.bin").arg(size).arg(kind)), content);
            contents << content;
        }
    }
    TCompactFile compact;
    compact.SetMostreProgresso(false);
    compact.SetFiles(files);
    compact.Compacta(path(QStringLiteral("saida.cpt")));

    const DecodedArchive decoded = DecodeArchive(readFile(path(QStringLiteral("saida.cpt"))));
    ASSERT_TRUE(decoded.ok) << decoded.error.toStdString();
    ASSERT_EQ(decoded.entries.size(), std::size_t(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        const DecodedEntry &e = decoded.entries[std::size_t(i)];
        EXPECT_EQ(e.name, files[i].toLatin1());
        EXPECT_EQ(e.sourceSize, quint32(contents[i].size()));
        EXPECT_EQ(e.crc, ReferenceCrc32(contents[i]));
        EXPECT_EQ(e.dateTime, 0x586573C5u);
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of content.
        EXPECT_TRUE(e.data == contents[i]) << files[i].toStdString();
    }
}

TEST_F(CompactFile, LongStoredNamesKeepTheirEnd)
{
    const QString source = writeFile(path(QStringLiteral("um.txt")), "abc");
    TCompactFile compact;
    compact.SetMostreProgresso(false);
    compact.SetFiles({source});
    compact.SetFilesNovoNome({QStringLiteral("um=") + QString(300, QLatin1Char('n'))});
    compact.Compacta(path(QStringLiteral("saida.cpt")));
    const DecodedArchive decoded = DecodeArchive(readFile(path(QStringLiteral("saida.cpt"))));
    ASSERT_TRUE(decoded.ok) << decoded.error.toStdString();
    ASSERT_EQ(decoded.entries.size(), 1u);
    // The new name has 300 letters plus ".txt", 304 characters. The stored one has 255, so 49
    // letters are cut from the front and the extension survives.
    EXPECT_EQ(decoded.entries[0].name, QByteArray(251, 'n') + ".txt");
    EXPECT_EQ(decoded.entries[0].data, QByteArray("abc"));
}

TEST_F(CompactFile, ProgressWindowAndFailureToCreateTheArchive)
{
    const QString a = writeFile(path(QStringLiteral("a.txt")), "abc");
    TCompactFile compact;
    // SetMostreProgresso is not called here, so this also shows that the progress window is on by
    // default.
    compact.SetFiles({a, path(QStringLiteral("nao_existe.txt"))});
    QStringList seen;
    // The window can be inspected just from inside a callback, since ProgressWindow() is null
    // again once Compacta returns. A failed ASSERT leaves the lambda alone, not the test, but then
    // no value is added and the check on seen fails as well.
    compact.OnFileInfo = [&](QObject *, const QString &, const QString &) {
        QDialog *window = compact.ProgressWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QLatin1String("Processando..."));
        EXPECT_EQ(window->size(), QSize(350, 75));
        auto *bar = window->findChild<QProgressBar *>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->geometry(), QRect(21, 13, 305, 19));
        EXPECT_EQ(bar->maximum(), 4);   // file count + 2
        seen << QString::number(bar->value());
    };
    compact.Compacta(path(QStringLiteral("saida.cpt")));
    // The bar has already advanced when a file is reported, and the missing file counts as a step
    // like the other one.
    EXPECT_EQ(seen, QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(compact.ProgressWindow(), nullptr);

    // The archive cannot be created: the error reaches the caller after OnFim, and the
    // progress window is gone.
    bool fim = false;
    // The flag is set from OnFim and read after the catch, which proves that the closing event
    // arrives even when Compacta throws.
    compact.OnFim = [&](QObject *) { fim = true; };
    const QString bad = path(QStringLiteral("sem/pasta/saida.cpt"));
    try {
        compact.Compacta(bad);
        FAIL() << "no error";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Não foi possível criar o arquivo \"") + bad + QStringLiteral("\"."));
    }
    EXPECT_TRUE(fim);
    EXPECT_EQ(compact.ProgressWindow(), nullptr);
}
