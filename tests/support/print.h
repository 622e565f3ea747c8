// Reads printed reports the way a user's tools do: a PDF's pages and the text of each page
// through Poppler, a page as a picture, and the barcodes on a picture decoded by zbar. Also
// the printer folder a test prints into, and the copy of each print kept for a person to see.
#pragma once
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace Poppler {
class Document;
}

struct DecodedBarcode {
    QString type;   // zbar's name: "CODE-128", "EAN-13", ...
    QString text;
};

class PrintedPdf {
public:
    explicit PrintedPdf(const QString &file);
    ~PrintedPdf();
    bool Valid() const { return doc_ != nullptr; }
    int PageCount() const;
    QString PageText(int page) const;   // 0-based
    QString Text() const;               // every page, in order
    QImage PageImage(int page, int dpi = 300) const;
    std::vector<DecodedBarcode> Barcodes(int page, int dpi = 300) const;

private:
    std::unique_ptr<Poppler::Document> doc_;
};

// The barcodes zbar finds in a picture.
std::vector<DecodedBarcode> DecodeBarcodes(const QImage &image);

// A private folder the report engine prints into while the object lives (one PDF per job).
class PrinterFolderFixture {
public:
    PrinterFolderFixture();
    ~PrinterFolderFixture();
    QString Path() const;
    QStringList Jobs() const;   // full paths, in job order
    QString LastJob() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Copies a print to build/prints/<name>.pdf (or the file's own extension) and returns the copy.
QString KeepPrint(const QString &file, const QString &name);
