#include "support/print.h"

#include "platform/report/output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <poppler-qt6.h>
#include <zbar.h>

using namespace zbar;

PrintedPdf::PrintedPdf(const QString &file)
{
    doc_ = Poppler::Document::load(file);
    if (doc_ && doc_->isLocked())
        doc_.reset();
}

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
    return p ? p->text(QRectF()) : QString();
}

QString PrintedPdf::Text() const
{
    QStringList pages;
    for (int i = 0; i < PageCount(); ++i)
        pages << PageText(i);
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
    return DecodeBarcodes(PageImage(page, dpi));
}

std::vector<DecodedBarcode> DecodeBarcodes(const QImage &image)
{
    std::vector<DecodedBarcode> out;
    if (image.isNull())
        return out;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const int w = gray.width(), h = gray.height();
    QByteArray raw(qsizetype(w) * h, '\0');
    for (int y = 0; y < h; ++y)
        memcpy(raw.data() + qsizetype(y) * w, gray.constScanLine(y), size_t(w));
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *img = zbar_image_create();
    zbar_image_set_format(img, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(img, unsigned(w), unsigned(h));
    zbar_image_set_data(img, raw.constData(), unsigned(raw.size()), nullptr);
    if (zbar_scan_image(scanner, img) > 0)
        for (const zbar_symbol_t *s = zbar_image_first_symbol(img); s; s = zbar_symbol_next(s))
            out.push_back({QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(s))),
                           QString::fromUtf8(zbar_symbol_get_data(s))});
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
    const QString dir = QStringLiteral(LJ_PRINTS_DIR);
    QDir().mkpath(dir);
    const QString suffix = QFileInfo(file).suffix();
    const QString target = QDir(dir).filePath(name + QLatin1Char('.') + (suffix.isEmpty() ? QStringLiteral("pdf") : suffix));
    QFile::remove(target);
    QFile::copy(file, target);
    return target;
}
