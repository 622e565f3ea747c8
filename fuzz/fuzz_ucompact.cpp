// Feeds arbitrary file contents through TCompactFile and restores them with the test decoder:
// any crash, malformed archive or restored byte that differs is a failure.
#include "foundation/ucompact.h"
#include "ucompact_decoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // A short write aborts too, since the bytes compared at the end must be the ones on disk.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        std::abort();
}

[[noreturn]] void mismatch(const char *why)
{
    std::fprintf(stderr, "fuzz_ucompact: %s\n", why);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // One directory serves the whole process, so inputs reuse the same file names; an arquivo1.bin
    // left by an earlier input is not packed unless files lists it.
    static QTemporaryDir dir;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first byte splits the rest into two files, so entries follow entries.
    QList<QByteArray> contents;
    if (input.isEmpty()) {
        // Empty input still packs one file of zero bytes, the single-entry case.
        contents << QByteArray();
    } else {
        const QByteArray rest = input.mid(1);
        // Scales the first byte to a position: with 10 bytes left, 0 cuts at 0, 128 at 5 (1280 /
        // 255) and 255 at 10, so either file can be empty.
        const qsizetype cut = rest.isEmpty() ? 0 : qsizetype(std::uint8_t(input[0])) * rest.size() / 255;
        contents << rest.left(cut) << rest.mid(cut);
    }
    QStringList files;
    for (int i = 0; i < contents.size(); ++i) {
        files << dir.filePath(QStringLiteral("arquivo%1.bin").arg(i));
        writeFile(files.last(), contents[i]);
    }
    const QString archivePath = dir.filePath(QStringLiteral("saida.cpt"));
    TCompactFile compact;
    compact.SetMostreProgresso(false);
    compact.SetFiles(files);
    compact.Compacta(archivePath);

    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        mismatch("archive not written");
    const DecodedArchive decoded = DecodeArchive(archive.readAll());
    if (!decoded.ok)
        mismatch(qPrintable(decoded.error));
    // Checked before the loop, which indexes entries by position in contents.
    if (decoded.entries.size() != std::size_t(contents.size()))
        mismatch("entry count");
    for (int i = 0; i < contents.size(); ++i) {
        const DecodedEntry &e = decoded.entries[std::size_t(i)];
        // An entry must hold the full path in Latin-1 and the total number of files, so with two
        // files both entries say 2.
        if (e.data != contents[i] || e.name != files[i].toLatin1() || e.fileCount != std::uint32_t(files.size()))
            mismatch("restored entry differs");
    }
    return 0;
}
