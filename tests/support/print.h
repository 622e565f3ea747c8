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

// A worksheet cell as a spreadsheet reader sees it (rows and columns from 0).
struct SheetCellRead {
    int row = 0, column = 0;
    QString text;       // a label, without its alignment prefix
    bool number = false;
    double value = 0;
};
// Reads a worksheet of the Lotus 1-2-3 release 2 record format (WK1, and Quattro's WQ1): the
// BOF record's version, then LABEL, NUMBER and INTEGER cells up to the EOF record. A file
// that is not such a worksheet gives an error text and no cells.
std::vector<SheetCellRead> ReadWorksheet(const QString &file, int *version, QString *error);
// Reads a SYLK file: "ID" first, "C" records with Y/X positions and K values, "E" last.
std::vector<SheetCellRead> ReadSylk(const QString &file, QString *error);

// Copies a print to build/prints/<name>.pdf (or the file's own extension) and returns the copy.
QString KeepPrint(const QString &file, const QString &name);
