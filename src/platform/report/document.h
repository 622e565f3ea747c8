// The pages a report run produces: per page, what is drawn where (texts, lines, frames,
// pictures, barcodes), in millimetres. Every output paints or reads these pages: the screen,
// the printer, PDF, page images, HTML, text and the spreadsheets. The engine's own page file
// (".raf") stores them, so a saved report prints again without its data.
#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;
class QPaintDevice;

namespace report {

struct Item {
    enum Kind { Text, Line, Rect, RoundRect, Image, Barcode };
    Kind kind = Text;
    QRectF rect;                   // mm on the page; a line goes from topLeft to bottomRight
    QString text;                  // Text: the lines to print; Barcode: the data
    QFont font;
    QColor color = Qt::black;      // Text (not kept in the page file)
    int alignment = 0;             // Qt::Alignment
    double penWidth = 0.25;        // mm
    double radius = 0;             // RoundRect
    QImage image;
    int symbology = 0;             // Barcode: BarcodeKind
    bool showText = true;
    bool number = false;           // Text: a number (spreadsheets write it as a value)
    double value = 0;
};

struct Page {
    QSizeF size;                   // mm
    std::vector<Item> items;
};

class Document {
public:
    QString name;
    std::vector<Page> pages;

    int PageCount() const { return int(pages.size()); }
    // Paints a page onto a painter whose device draws at the given dots per millimetre;
    // offset (device units) moves the page on the device.
    void PaintPage(QPainter &painter, int page, double dotsPerMm, QPointF offset = {}) const;
    // The page as a picture at the given resolution, white background.
    QImage PageImage(int page, int dpi) const;
    // The texts of a page in reading order (top to bottom, then left to right).
    QStringList PageTexts(int page) const;

    // The engine's page file: saves and loads the pages. Load raises Exception on a file that
    // is not one.
    void SaveArchive(const QString &fileName) const;
    static Document LoadArchive(const QString &fileName);
};

// Draws a barcode into the rectangle (device units): bars, and its readable text when asked.
// Raises Exception when the data cannot be encoded in the symbology (an EAN-13 with letters).
void PaintBarcode(QPainter &painter, const QRectF &rect, int symbology, const QString &data, bool showText);
// Checks that data encodes in the symbology; the message names what is wrong, empty when it does.
QString BarcodeError(int symbology, const QString &data);

} // namespace report
