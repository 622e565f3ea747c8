/*
 * Packs a list of files one after another into a single archive, shrinking each with a table-based
 * byte predictor. Compacta wraps the work in the progress window and the start and end callbacks,
 * while packFiles does the writing. Each entry header is written twice: first to reserve its
 * place, then over itself once the stored size and checksum are known. A source that cannot be
 * opened or is too large is skipped, but a read or write failure raises EInOutError and ends the
 * whole run.
 */
#include "foundation/ucompact.h"
#include "foundation/ljucrmd5.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIODevice>
#include <QObject>
#include <QProgressBar>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <cstdint>
#include <vector>

namespace {
constexpr int kBlockSize = 32768;
constexpr int kMaxStoredName = 255;
// The sizes are 32-bit fields and the predictor may store up to 9 bytes for 8: a larger file
// cannot be described by its entry.
constexpr qint64 kMaxSourceSize = 0xE0000000LL;

// Built once, on the first call. Entry n is the CRC-32 remainder of the single byte n after eight
// shifts, so updateCrc can handle a whole byte per lookup.
const std::array<std::uint32_t, 256> &crcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Takes and returns the raw running value, so blocks can be chained. The caller starts from
// 0xFFFFFFFF and inverts the result after the last block.
std::uint32_t updateCrc(std::uint32_t crc, const char *data, qint64 count)
{
    const auto &table = crcTable();
    for (qint64 i = 0; i < count; ++i)
        crc = table[(crc ^ std::uint8_t(data[i])) & 0xFF] ^ (crc >> 8);
    return crc;
}

void put16(QByteArray &out, std::uint32_t v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The packed DOS date and time (date in the high word); 0 outside 1980..2107.
std::uint32_t dosDateTime(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    if (!when.isValid() || d.year() < 1980 || d.year() > 2107)
        return 0;
    // The year has seven bits counted from 1980, hence the range check above. 2024-03-15 gives (44
    // << 9) | (3 << 5) | 15 = 0x586F.
    const std::uint32_t date = std::uint32_t(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
    // Seconds are stored halved to fit five bits, so odd seconds are rounded down: 14:30:45 gives
    // 0x73D6, which reads back as 14:30:44.
    const std::uint32_t time = std::uint32_t((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    return (date << 16) | time;
}

// The length of bytes() depends on the name alone. That lets packFiles overwrite a header in place
// after changing sizes and checksum, provided the name stays the same between both writes.
struct EntryHeader {
    std::uint8_t method = 1;
    std::uint32_t storedSize = 0;
    std::uint32_t sourceSize = 0;
    std::uint32_t dateTime = 0;
    std::uint32_t fileCount = 0;
    std::uint32_t crc = 0;
    QByteArray name;   // stored name in the single-byte code page, without its terminator

    QByteArray bytes() const
    {
        QByteArray out;
        out.append("\xFF\xAA\x46\x4C", 4);
        put16(out, 0);
        put16(out, 0);
        out.append(char(119));
        out.append(char(method));
        put32(out, storedSize);
        put32(out, sourceSize);
        put32(out, dateTime);
        put32(out, fileCount);
        put32(out, crc);
        // The length includes the terminating zero: a three-byte name is written as 4, and the
        // longest allowed name as 256, which needs the 16-bit field.
        put16(out, std::uint32_t(name.size() + 1));
        out.append(name);
        out.append('\0');
        out.append(char(11));
        out.append("5830172946", 10);
        out.append('\0');
        out.append(char(4));
        out.append("002", 3);
        out.append('\0');
        put16(out, 0);
        return out;
    }
};

// The order-2 predictor of method 1: all state starts afresh for each file.
class PredictorEncoder {
public:
    // The index in feed stays below 0x8000, so 32768 slots cover every pair of preceding bytes.
    // The fill value is part of the format, because unpacking must start from the same table.
    PredictorEncoder() : table_(32768, 0x20) {}

    // Guesses each byte from the two before it. Group state lives in the members, so block
    // boundaries do not affect the output. Eight letters "a" miss three times while the contexts
    // fill, then hit five times, giving the flag byte F8 and three literals: four bytes for eight.
    void feed(const char *data, qint64 count, QByteArray &out)
    {
        for (qint64 i = 0; i < count; ++i) {
            const std::uint8_t c = std::uint8_t(data[i]);
            const unsigned index = (unsigned(p2_) << 7) ^ p1_;
            if (table_[index] == c) {
                flags_ |= std::uint8_t(1u << groupCount_);
            } else {
                table_[index] = c;
                literals_[literalCount_++] = char(c);
            }
            // The history moves only after the lookup, and p2_ must take the old p1_ before that
            // is overwritten.
            p2_ = p1_;
            p1_ = c;
            if (++groupCount_ == 8)
                writeGroup(out);
        }
    }

    // Writes the last, incomplete group, if there is one. Its unused flag bits stay zero, like
    // those of misses, so the source size in the header is what tells where the data ends.
    void finish(QByteArray &out)
    {
        if (groupCount_ > 0)
            writeGroup(out);
    }

private:
    void writeGroup(QByteArray &out)
    {
        // The flag byte precedes its literals, so these wait in literals_ until the group is
        // complete. A group takes from one byte (all predicted) to nine (none predicted).
        out.append(char(flags_));
        out.append(literals_, literalCount_);
        flags_ = 0;
        groupCount_ = 0;
        literalCount_ = 0;
    }

    std::vector<std::uint8_t> table_;
    std::uint8_t p1_ = 0;
    std::uint8_t p2_ = 0;
    std::uint8_t flags_ = 0;
    int groupCount_ = 0;
    int literalCount_ = 0;
    char literals_[8] = {};
};

QString quoted(const QString &path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

// A short write counts as a failure too. QFile buffers, so some errors show up only at the flush
// that ends packFiles.
void writeAll(QFile &archive, const QByteArray &bytes)
{
    if (archive.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Erro ao gravar o arquivo ") + quoted(archive.fileName())
                          + QLatin1Char('.'));
}
} // namespace

TCompactFile::TCompactFile(QObject *owner) : QObject(owner) {}

TCompactFile::~TCompactFile() { closeProgress(); }

QString TCompactFile::StoredName(const QString &path, const QStringList &renames)
{
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    QString name = path;
    for (const QString &entry : renames) {
        const int eq = entry.indexOf(QLatin1Char('='));
        // The match ignores case, and the first matching entry ends the search even when its new
        // name is empty. For "nota.tar.gz" the base name is "nota.tar", so "NOTA.TAR=x" gives
        // "x.gz".
        if (eq > 0 && entry.left(eq).compare(base, Qt::CaseInsensitive) == 0) {
            const QString renamed = entry.mid(eq + 1);
            if (!renamed.isEmpty()) {
                const QString suffix = info.suffix();
                // A file name ending in a dot has an empty suffix but still keeps its dot after
                // the rename.
                name = suffix.isEmpty() && !info.fileName().endsWith(QLatin1Char('.'))
                           ? renamed
                           : renamed + QLatin1Char('.') + suffix;
            }
            break;
        }
    }
    const int colon = name.indexOf(QLatin1Char(':'));
    // Drops the drive letter, the colon and the separator: "C:\dados\a.txt" becomes "dados\a.txt".
    if (colon >= 0)
        name = name.mid(colon + 2);
    return name;
}

void TCompactFile::Compacta(const QString &arquivo)
{
    // The window needs a widget application; without one the files are packed silently.
    if (mostreProgresso_ && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        progress_ = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                             | Qt::WindowSystemMenuHint);
        progress_->setObjectName(QStringLiteral("frmProgresso"));
        progress_->setWindowTitle(QStringLiteral("Processando..."));
        progress_->setFixedSize(350, 75);
        progressBar_ = new QProgressBar(progress_);
        progressBar_->setObjectName(QStringLiteral("ProgressBar"));
        progressBar_->setGeometry(21, 13, 305, 19);
        progressBar_->setTextVisible(false);
        // The bar starts at 1 and moves once per listed file: with three files it runs from 1 to 4
        // in a range ending at 5.
        progressBar_->setRange(0, int(files_.size()) + 2);
        progressBar_->setValue(1);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            progress_->move(screen->availableGeometry().center() - progress_->rect().center());
        progress_->show();
        // Lets the window paint at once, while user input is held back so that no click or key is
        // handled in the middle of packing.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    try {
        // Called inside the try block, so an exception from OnInicio also leads to OnFim and
        // closes the window.
        if (OnInicio)
            OnInicio(this);
        packFiles(arquivo);
    } catch (...) {
        if (OnFim)
            OnFim(this);
        closeProgress();
        throw;
    }
    if (OnFim)
        OnFim(this);
    closeProgress();
}

void TCompactFile::packFiles(const QString &arquivo)
{
    QFile archive(arquivo);
    if (!archive.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Não foi possível criar o arquivo ") + quoted(arquivo)
                          + QLatin1Char('.'));
    // The explicit length is needed because the signature contains zero bytes, at which a plain C
    // string would end.
    writeAll(archive, QByteArray("\x4E\x44\x44\xFF\x00\x00", 6));

    QByteArray in(kBlockSize, '\0');
    QByteArray out;
    for (const QString &path : std::as_const(files_)) {
        QFile source(path);
        QString failure;
        if (!source.open(QIODevice::ReadOnly))
            failure = QStringLiteral("Não foi possível abrir o arquivo ") + quoted(path) + QLatin1Char('.');
        else if (source.size() > kMaxSourceSize)
            failure = QStringLiteral("O arquivo ") + quoted(path)
                      + QStringLiteral(" é grande demais para o arquivo compactado.");
        if (!failure.isEmpty()) {
            if (OnFileInfo)
                OnFileInfo(this, path, failure);
            // Skipped files advance the bar as well, which keeps it in step with the list.
            advanceProgress();
            continue;
        }
        if (OnFileInfo)
            OnFileInfo(this, path, QString());
        advanceProgress();

        EntryHeader header;
        QByteArray name = SingleByteText(StoredName(path, filesNovoNome_));
        if (name.size() > kMaxStoredName)   // keep the end of the path: the file's own name
            name = name.right(kMaxStoredName);
        header.name = name;
        header.sourceSize = std::uint32_t(source.size());
        header.dateTime = dosDateTime(QFileInfo(source).lastModified());
        header.fileCount = std::uint32_t(files_.size());
        // Remembered so that the final header can replace this provisional one.
        const qint64 headerPos = archive.pos();
        writeAll(archive, header.bytes());

        std::uint32_t crc = 0xFFFFFFFFu;
        std::uint64_t stored = 0;
        std::uint64_t read = 0;
        PredictorEncoder encoder;
        for (;;) {
            const qint64 n = source.read(in.data(), kBlockSize);
            if (n < 0)
                throw EInOutError(QStringLiteral("Erro ao ler o arquivo ") + quoted(path)
                                  + QLatin1Char('.'));
            if (n == 0)
                break;
            read += std::uint64_t(n);
            crc = updateCrc(crc, in.constData(), n);
            encoder.feed(in.constData(), n, out);
            // One block can add up to 36864 bytes (4096 groups of nine), so the buffer may pass
            // the block size before it is written.
            if (out.size() >= kBlockSize) {
                writeAll(archive, out);
                stored += std::uint64_t(out.size());
                out.clear();
            }
        }
        encoder.finish(out);
        writeAll(archive, out);
        stored += std::uint64_t(out.size());
        out.clear();
        source.close();

        // At the source size limit, 0xE0000000, the worst case is 0xFC000000 stored bytes, which
        // still fits the 32-bit field.
        header.storedSize = std::uint32_t(stored);
        // The count of bytes actually read replaces the size taken at opening, since the file may
        // have changed in between.
        header.sourceSize = std::uint32_t(read);
        header.crc = ~crc;
        const qint64 end = archive.pos();
        if (!archive.seek(headerPos))
            throw EInOutError(QStringLiteral("Erro ao gravar o arquivo ") + quoted(arquivo)
                              + QLatin1Char('.'));
        writeAll(archive, header.bytes());
        // Returns behind the entry's data; otherwise the next entry would overwrite it.
        if (!archive.seek(end))
            throw EInOutError(QStringLiteral("Erro ao gravar o arquivo ") + quoted(arquivo)
                              + QLatin1Char('.'));
    }
    // Forces buffered data out while an error can still be raised, as close() returns no result.
    if (!archive.flush())
        throw EInOutError(QStringLiteral("Erro ao gravar o arquivo ") + quoted(arquivo)
                          + QLatin1Char('.'));
    archive.close();
}

void TCompactFile::advanceProgress()
{
    if (progressBar_) {
        progressBar_->setValue(progressBar_->value() + 1);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TCompactFile::closeProgress()
{
    // Deleting the window also deletes the bar, its child. Clearing both pointers makes a repeated
    // call harmless and turns advanceProgress into a no-op.
    delete progress_;
    progress_ = nullptr;
    progressBar_ = nullptr;
}
