/*
 * Turns finished output files back into values a test can compare. A loaded PDF yields page text
 * and page images, and an image's grey pixels go to zbar for its barcodes. The two spreadsheet
 * readers parse the records themselves and give either 0-based cells or an error text with an
 * empty list. A fixture points the report engine at a temporary folder and puts the earlier folder
 * back when it is destroyed.
 */
#include "support/paths.h"
#include "support/print.h"

#include "platform/report/output.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>
#include <poppler-qt6.h>
#include <zbar.h>
#include <memory>
#include <vector>

PrintedPdf::PrintedPdf(const QString &file)
{
    doc_ = Poppler::Document::load(file);
    // A document still locked by a password counts as not loaded, so Valid() is false and the
    // readers below return empty results.
    if (doc_ && doc_->isLocked())
        doc_.reset();
}

// Defined here because the header only forward declares Poppler::Document, and unique_ptr needs
// the complete type to delete it.
PrintedPdf::~PrintedPdf() = default;

int PrintedPdf::PageCount() const
{
    return doc_ ? doc_->numPages() : 0;
}

QString PrintedPdf::PageText(int page) const
{
    if (!doc_ || page < 0 || page >= doc_->numPages())
        return QString();
    std::unique_ptr<Poppler::Page> p = doc_->page(page);
    // A null rectangle asks Poppler for the text of the whole page.
    return p ? p->text(QRectF()) : QString();
}

QString PrintedPdf::Text() const
{
    QStringList pages;
    for (int i = 0; i < PageCount(); ++i)
        pages << PageText(i);
    // A page without text still adds an empty entry, so a blank first page leaves a leading line
    // break.
    return pages.join(QLatin1Char('\n'));
}

QImage PrintedPdf::PageImage(int page, int dpi) const
{
    if (!doc_ || page < 0 || page >= doc_->numPages())
        return QImage();
    std::unique_ptr<Poppler::Page> p = doc_->page(page);
    return p ? p->renderToImage(dpi, dpi) : QImage();
}

std::vector<DecodedBarcode> PrintedPdf::Barcodes(int page, int dpi) const
{
    // A page out of range gives a null image, which decodes to an empty list.
    return DecodeBarcodes(PageImage(page, dpi));
}

std::vector<DecodedBarcode> DecodeBarcodes(const QImage &image)
{
    using namespace zbar;   // zbar.h declares its C interface inside this namespace
    std::vector<DecodedBarcode> out;
    if (image.isNull())
        return out;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const int w = gray.width(), h = gray.height();
    // QImage pads each line to a multiple of 4 bytes, while zbar expects the rows back to back. A
    // picture 10 pixels wide has 12-byte lines, so each row is copied alone; one block copy would
    // skew the picture.
    QByteArray raw(qsizetype(w) * h, '\0');
    for (int y = 0; y < h; ++y)
        memcpy(raw.data() + qsizetype(y) * w, gray.constScanLine(y), size_t(w));
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    // ZBAR_NONE applies the setting to all symbologies at once.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *img = zbar_image_create();
    zbar_image_set_format(img, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(img, unsigned(w), unsigned(h));
    // No cleanup handler is given: the pixels stay owned by raw, which must outlive img.
    zbar_image_set_data(img, raw.constData(), unsigned(raw.size()), nullptr);
    if (zbar_scan_image(scanner, img) > 0)
        for (const zbar_symbol_t *s = zbar_image_first_symbol(img); s; s = zbar_symbol_next(s))
            out.push_back({QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(s))),
                           QString::fromUtf8(zbar_symbol_get_data(s))});
    // The symbols read above belong to zbar, so their names and texts are copied into out before
    // this.
    zbar_image_destroy(img);
    zbar_image_scanner_destroy(scanner);
    return out;
}

struct PrinterFolderFixture::Impl {
    QTemporaryDir dir;
    QString previous;
};

PrinterFolderFixture::PrinterFolderFixture() : d_(std::make_unique<Impl>())
{
    d_->previous = report::PrinterFolder();
    report::SetPrinterFolder(d_->dir.path());
}

PrinterFolderFixture::~PrinterFolderFixture()
{
    // Runs before d_ is released, so the engine has left the temporary folder by the time
    // QTemporaryDir removes it.
    report::SetPrinterFolder(d_->previous);
}

QString PrinterFolderFixture::Path() const
{
    return d_->dir.path();
}

QStringList PrinterFolderFixture::Jobs() const
{
    QStringList out;
    const QDir dir(d_->dir.path());
    // Sorting by name is what stands for job order here, and LastJob() relies on it.
    for (const QString &f : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        out << dir.filePath(f);
    return out;
}

QString PrinterFolderFixture::LastJob() const
{
    const QStringList jobs = Jobs();
    return jobs.isEmpty() ? QString() : jobs.last();
}

QString KeepPrint(const QString &file, const QString &name)
{
    const QString dir = testpaths::PrintsDir();
    QDir().mkpath(dir);
    const QString suffix = QFileInfo(file).suffix();
    const QString target = QDir(dir).filePath(name + QLatin1Char('.') + (suffix.isEmpty() ? QStringLiteral("pdf") : suffix));
    // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(target);
    QFile::copy(file, target);
    return target;
}

std::vector<SheetCellRead> ReadWorksheet(const QString &file, int *version, QString *error)
{
    std::vector<SheetCellRead> cells;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return {};
    }
    const QByteArray data = f.readAll();
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    qsizetype at = 0;
    bool bof = false, eof = false;
    // Each record is a 2-byte opcode, a 2-byte body length and the body, little-endian. A first
    // record with a 2-byte body therefore puts the next header at offset 6.
    while (!eof) {
        if (at + 4 > data.size()) {
            *error = QStringLiteral("record header past the end at %1").arg(at);
            return {};
        }
        const quint16 opcode = qFromLittleEndian<quint16>(p + at), length = qFromLittleEndian<quint16>(p + at + 2);
        const uchar *body = p + at + 4;
        if (at + 4 + length > data.size()) {
            *error = QStringLiteral("record %1 longer than the file").arg(opcode);
            return {};
        }
        if (!bof && opcode != 0x0000) {
            *error = QStringLiteral("no BOF record");
            return {};
        }
        // Cell bodies share a layout: byte 0 is passed over, the column is at 1, the row at 3 and
        // the content starts at 5.
        auto cellAt = [&](SheetCellRead &c) {
            c.column = qFromLittleEndian<quint16>(body + 1);
            c.row = qFromLittleEndian<quint16>(body + 3);
        };
        switch (opcode) {
        case 0x0000:
            bof = true;
            *version = qFromLittleEndian<quint16>(body);
            break;
        case 0x0001:
            eof = true;
            break;
        case 0x000D: {   // INTEGER
            SheetCellRead c;
            cellAt(c);
            c.number = true;
            c.value = qFromLittleEndian<qint16>(body + 5);
            cells.push_back(c);
            break;
        }
        case 0x000E: {   // NUMBER
            SheetCellRead c;
            cellAt(c);
            c.number = true;
            c.value = qFromLittleEndian<double>(body + 5);
            cells.push_back(c);
            break;
        }
        case 0x000F: {   // LABEL: alignment prefix, text, NUL
            SheetCellRead c;
            cellAt(c);
            const QByteArray raw(reinterpret_cast<const char *>(body + 5), length - 5);
            if (raw.isEmpty() || !raw.endsWith('\0') || !QByteArray("'\"^\\").contains(raw.at(0))) {
                *error = QStringLiteral("malformed label at row %1").arg(c.row);
                return {};
            }
            // Drops the prefix and the closing NUL: for 'Ana plus NUL, raw has 5 bytes and mid(1,
            // 3) gives Ana.
            c.text = QString::fromLatin1(raw.mid(1, raw.size() - 2));
            cells.push_back(c);
            break;
        }
        // Other record types are stepped over by their length.
        default:
            break;
        }
        at += 4 + length;
    }
    if (at != data.size()) {
        *error = QStringLiteral("data after the EOF record");
        return {};
    }
    return cells;
}

std::vector<SheetCellRead> ReadSylk(const QString &file, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return {};
    }
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (lines.isEmpty() || !lines.first().startsWith(QStringLiteral("ID;")) || lines.last() != QStringLiteral("E")) {
        *error = QStringLiteral("not a SYLK file");
        return {};
    }
    std::vector<SheetCellRead> cells;
    // The position carries over between records: C;Y2;X1;K5 followed by C;X2;K6 puts the second
    // cell at row 1, column 1. Starting at 0 makes a cell fail the check below until both
    // coordinates have been given.
    int x = 0, y = 0;
    for (const QString &line : lines) {
        if (!line.startsWith(QStringLiteral("C;")))
            continue;
        // fields split at single semicolons (";;" is a semicolon inside a value)
        QStringList fields;
        QString cur;
        // Starts after "C;". The text K"a;;b" stays one field and becomes K"a;b".
        for (int i = 2; i < line.size(); ++i) {
            if (line.at(i) == QLatin1Char(';')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char(';')) {
                    cur += QLatin1Char(';');
                    ++i;
                    continue;
                }
                fields << cur;
                cur.clear();
            } else {
                cur += line.at(i);
            }
        }
        // The last field has no semicolon after it to close it.
        fields << cur;
        SheetCellRead c;
        bool hasValue = false;
        for (const QString &fld : fields) {
            if (fld.startsWith(QLatin1Char('Y')))
                y = fld.mid(1).toInt();
            else if (fld.startsWith(QLatin1Char('X')))
                x = fld.mid(1).toInt();
            else if (fld.startsWith(QLatin1Char('K'))) {
                hasValue = true;
                const QString v = fld.mid(1);
                if (v.startsWith(QLatin1Char('"'))) {
                    // Takes off the surrounding quotes; an unquoted value must parse as a number.
                    c.text = v.mid(1, v.size() - 2);
                } else {
                    bool ok = false;
                    c.value = v.toDouble(&ok);
                    if (!ok) {
                        *error = QStringLiteral("bad number: %1").arg(v);
                        return {};
                    }
                    c.number = true;
                }
            }
        }
        if (!hasValue || x < 1 || y < 1) {
            *error = QStringLiteral("bad cell record: %1").arg(line);
            return {};
        }
        // SYLK counts from 1, SheetCellRead from 0.
        c.row = y - 1;
        c.column = x - 1;
        cells.push_back(c);
    }
    return cells;
}
