#include "platform/report/output.h"

#include "platform/answerer.h"
#include "platform/exception.h"
#include "platform/report/document.h"
#include "platform/sysutils.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QMarginsF>
#include <QMutex>
#include <QMutexLocker>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPointF>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRectF>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringConverter>
#include <QStringEncoder>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace report {

namespace {

QMutex settingsMutex;
QString &currentPrinter()
{
    static QString name;
    return name;
}
QString &printerFolder()
{
    static QString folder;
    return folder;
}
bool &printerFolderSet()
{
    static bool set = false;
    return set;
}
QAtomicInt jobCounter;

QPageLayout layoutOf(const QSizeF &size)
{
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Paints pages from..to (0-based, inclusive) onto a paged device at its resolution.
void paintPages(const Document &doc, QPagedPaintDevice &device, int resolution, int from, int to)
{
    if (doc.pages.empty())
        return;
    device.setPageLayout(layoutOf(doc.pages.at(from).size));
    QPainter painter;
    if (!painter.begin(&device))
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão de \"%1\".").arg(doc.name));
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            device.setPageLayout(layoutOf(doc.pages.at(i).size));
            device.newPage();
        }
        doc.PaintPage(painter, i, resolution / 25.4);
    }
    painter.end();
}

void checkWritable(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.absoluteDir().exists())
        throw Exception(QStringLiteral("A pasta de %1 não existe.").arg(fileName));
}

QString safeName(const QString &name)
{
    QString s = name.isEmpty() ? QStringLiteral("Relatorio") : name;
    for (QChar &c : s)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            c = QLatin1Char('_');
    return s;
}

// "IMGxxxxx.bmp" and page 3 -> "IMG00003.bmp"; a name without "xxxxx" gets the number before its extension.
QString pageFileName(const QString &fileName, int page)
{
    const QString number = QStringLiteral("%1").arg(page, 5, 10, QLatin1Char('0'));
    const QFileInfo info(fileName);
    QString base = info.fileName();
    const int at = int(base.indexOf(QLatin1String("xxxxx"), 0, Qt::CaseInsensitive));
    if (at >= 0) {
        base.replace(at, 5, number);
    } else {
        const int dot = int(base.lastIndexOf(QLatin1Char('.')));
        base.insert(dot < 0 ? base.size() : dot, number);
    }
    return info.dir().filePath(base);
}

void writeFile(const QString &fileName, const QByteArray &data)
{
    checkWritable(fileName);
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(fileName, f.errorString()));
}

QString htmlEscape(const QString &s)
{
    return s.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString pngDataUri(const QImage &img)
{
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Text items of a page, grouped in lines by their top (within 1 mm), each line left to right.
std::vector<std::vector<const Item *>> pageLines(const Page &page)
{
    std::vector<const Item *> texts;
    for (const Item &it : page.items)
        if (it.kind == Item::Text && !it.text.isEmpty())
            texts.push_back(&it);
    std::stable_sort(texts.begin(), texts.end(), [](const Item *a, const Item *b) {
        return a->rect.top() < b->rect.top();
    });
    std::vector<std::vector<const Item *>> lines;
    double top = -1e9;
    for (const Item *it : texts) {
        if (lines.empty() || it->rect.top() - top > 1.0) {
            lines.emplace_back();
            top = it->rect.top();
        }
        lines.back().push_back(it);
    }
    for (auto &l : lines)
        std::stable_sort(l.begin(), l.end(), [](const Item *a, const Item *b) { return a->rect.left() < b->rect.left(); });
    return lines;
}

// The image of a barcode or picture item alone, for the page devices that place pictures.
QImage itemImage(const Item &it, int dpi)
{
    if (it.kind == Item::Image)
        return it.image;
    const double dpm = dpi / 25.4;
    QImage img(QSize(std::max(1, int(it.rect.width() * dpm)), std::max(1, int(it.rect.height() * dpm))), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(dpi / 0.0254));
    img.setDotsPerMeterY(int(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    PaintBarcode(p, QRectF(QPointF(0, 0), img.size()), it.symbology, it.text, it.showText);
    p.end();
    return img;
}

} // namespace

QString CurrentPrinter()
{
    QMutexLocker lock(&settingsMutex);
    if (!currentPrinter().isEmpty())
        return currentPrinter();
    lock.unlock();
    return QPrinterInfo::defaultPrinter().printerName();
}

void SetCurrentPrinter(const QString &name)
{
    QMutexLocker lock(&settingsMutex);
    currentPrinter() = name;
}

QString PrinterFolder()
{
    QMutexLocker lock(&settingsMutex);
    if (printerFolderSet())
        return printerFolder();
    return qEnvironmentVariable("LJ_PRINTER_FOLDER");
}

void SetPrinterFolder(const QString &folder)
{
    QMutexLocker lock(&settingsMutex);
    printerFolder() = folder;
    printerFolderSet() = true;
}

bool Print(const Document &doc, bool showDialog, QString *jobFile, const QString &printerName)
{
    const QString folder = PrinterFolder();
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(doc.name);
    QString file;
    if (!folder.isEmpty()) {
        if (!QDir().mkpath(folder))
            throw Exception(QStringLiteral("Não foi possível criar a pasta de impressão %1.").arg(folder));
        do {
            file = QDir(folder).filePath(QStringLiteral("%1 %2.pdf").arg(jobCounter.fetchAndAddOrdered(1) + 1, 4, 10, QLatin1Char('0'))
                                             .arg(safeName(doc.name)));
        } while (QFile::exists(file));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else {
        if (!printerName.isEmpty() && QPrinterInfo::printerInfo(printerName).isNull())
            throw Exception(QStringLiteral("A impressora %1 não está instalada.").arg(printerName));
        const QString name = printerName.isEmpty() ? CurrentPrinter() : printerName;
        if (name.isEmpty())
            throw Exception(QStringLiteral("Nenhuma impressora instalada."));
        printer.setPrinterName(name);
    }
    if (!doc.pages.empty())
        printer.setPageLayout(layoutOf(doc.pages.front().size));
    int from = 0, to = doc.PageCount() - 1;
    if (showDialog) {
        QPrintDialog dialog(&printer);
        dialog.setMinMax(1, std::max(1, doc.PageCount()));
        if (ExecModal(dialog) != QDialog::Accepted)
            return false;
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            from = std::max(0, printer.fromPage() - 1);
            to = std::min(to, printer.toPage() - 1);
        }
        if (!folder.isEmpty()) {   // the folder stays the printer, whatever the dialog did
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
        }
    }
    if (doc.pages.empty() || from > to)
        return true;
    paintPages(doc, printer, printer.resolution(), from, to);
    if (jobFile)
        *jobFile = file;
    return true;
}

void WritePdf(const Document &doc, const QString &fileName)
{
    checkWritable(fileName);
    QPdfWriter writer(fileName);
    if (!QFileInfo(fileName).dir().exists())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(fileName));
    writer.setResolution(600);
    writer.setTitle(doc.name);
    writer.setCreator(QStringLiteral("Lojara"));
    if (doc.pages.empty()) {
        QPainter p(&writer);   // an empty document still makes a valid file
        return;
    }
    paintPages(doc, writer, writer.resolution(), 0, doc.PageCount() - 1);
    if (!QFileInfo::exists(fileName))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(fileName));
}

QStringList WriteImages(const Document &doc, const QString &fileName, int dpi)
{
    checkWritable(fileName);
    QStringList files;
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    for (int i = 0; i < doc.PageCount(); ++i) {
        const QString name = pageFileName(fileName, i + 1);
        if (!doc.PageImage(i, dpi).save(name, format.isEmpty() ? "BMP" : format.constData(), format == "jpg" ? 90 : -1))
            throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(name));
        files << name;
    }
    return files;
}

QStringList WriteHtml(const Document &doc, const QString &fileName, bool layers)
{
    checkWritable(fileName);
    QStringList files;
    for (int i = 0; i < doc.PageCount(); ++i) {
        const Page &page = doc.pages.at(i);
        QString h;
        h += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1 - %2</title></head>\n<body>\n")
                 .arg(htmlEscape(doc.name)).arg(i + 1);
        if (layers) {
            h += QStringLiteral("<div style=\"position:relative;width:%1mm;height:%2mm;\">\n")
                     .arg(page.size.width()).arg(page.size.height());
            for (const Item &it : page.items) {
                const QRectF &r = it.rect;
                const QString box = QStringLiteral("position:absolute;left:%1mm;top:%2mm;width:%3mm;height:%4mm;")
                                        .arg(r.left(), 0, 'f', 2).arg(r.top(), 0, 'f', 2)
                                        .arg(std::abs(r.width()), 0, 'f', 2).arg(std::abs(r.height()), 0, 'f', 2);
                switch (it.kind) {
                case Item::Text: {
                    const QString align = it.alignment & Qt::AlignRight ? QStringLiteral("right")
                                        : it.alignment & Qt::AlignHCenter ? QStringLiteral("center") : QStringLiteral("left");
                    h += QStringLiteral("<div style=\"%1font-family:'%2';font-size:%3pt;%4%5text-align:%6;white-space:pre;\">%7</div>\n")
                             .arg(box, it.font.family()).arg(it.font.pointSizeF())
                             .arg(it.font.bold() ? QStringLiteral("font-weight:bold;") : QString(),
                                  it.font.italic() ? QStringLiteral("font-style:italic;") : QString(), align, htmlEscape(it.text));
                    break;
                }
                case Item::Line:
                    h += QStringLiteral("<div style=\"position:absolute;left:%1mm;top:%2mm;width:%3mm;height:%4mm;%5\"></div>\n")
                             .arg(std::min(r.left(), r.right()), 0, 'f', 2).arg(std::min(r.top(), r.bottom()), 0, 'f', 2)
                             .arg(std::abs(r.width()), 0, 'f', 2).arg(std::abs(r.height()), 0, 'f', 2)
                             .arg(std::abs(r.height()) < 0.01 ? QStringLiteral("border-top:%1mm solid black;").arg(it.penWidth)
                                                              : QStringLiteral("border-left:%1mm solid black;").arg(it.penWidth));
                    break;
                case Item::Rect:
                case Item::RoundRect:
                    h += QStringLiteral("<div style=\"%1border:%2mm solid black;border-radius:%3mm;box-sizing:border-box;\"></div>\n")
                             .arg(box).arg(it.penWidth).arg(it.kind == Item::RoundRect ? it.radius : 0);
                    break;
                case Item::Image:
                case Item::Barcode:
                    h += QStringLiteral("<img style=\"%1\" alt=\"%2\" src=\"%3\">\n")
                             .arg(box, htmlEscape(it.kind == Item::Barcode ? it.text : QString()), pngDataUri(itemImage(it, 300)));
                    break;
                }
            }
            h += QStringLiteral("</div>\n");
        } else {
            h += QStringLiteral("<table>\n");
            for (const auto &line : pageLines(page)) {
                h += QStringLiteral("<tr>");
                for (const Item *it : line)
                    h += QStringLiteral("<td%1>%2</td>").arg(it->number ? QStringLiteral(" align=\"right\"") : QString(),
                                                             htmlEscape(it->text));
                h += QStringLiteral("</tr>\n");
            }
            h += QStringLiteral("</table>\n");
            for (const Item &it : page.items)
                if (it.kind == Item::Image || it.kind == Item::Barcode)
                    h += QStringLiteral("<p><img alt=\"%1\" src=\"%2\"></p>\n")
                             .arg(htmlEscape(it.kind == Item::Barcode ? it.text : QString()), pngDataUri(itemImage(it, 150)));
        }
        h += QStringLiteral("</body></html>\n");
        const QString name = pageFileName(fileName, i + 1);
        writeFile(name, h.toUtf8());
        files << name;
    }
    return files;
}

void WriteText(const Document &doc, const QString &fileName)
{
    constexpr double colWidth = 2.54, lineHeight = 25.4 / 6;
    QStringList pages;
    for (const Page &page : doc.pages) {
        std::map<int, QString> rows;
        for (const auto &line : pageLines(page)) {
            for (const Item *it : line) {
                const QStringList parts = it->text.split(QLatin1Char('\n'));
                int row = int(std::lround(line.front()->rect.top() / lineHeight));
                for (const QString &part : parts) {
                    QString &r = rows[row++];
                    int col = int(std::lround(it->rect.left() / colWidth));
                    if (it->alignment & Qt::AlignRight)
                        col = std::max(0, int(std::lround(it->rect.right() / colWidth)) - int(part.size()));
                    else if (it->alignment & Qt::AlignHCenter)
                        col = std::max(0, int(std::lround(it->rect.center().x() / colWidth)) - int(part.size()) / 2);
                    if (col < r.size())   // never over a text already on the line
                        col = int(r.size()) + 1;
                    r += QString(col - r.size(), QLatin1Char(' ')) + part;
                }
            }
        }
        QStringList lines;
        int n = rows.empty() ? 0 : rows.rbegin()->first + 1;
        for (int r = 0; r < n; ++r) {
            auto it = rows.find(r);
            lines << (it == rows.end() ? QString() : QString(it->second).remove(QRegularExpression(QStringLiteral("\\s+$"))));
        }
        pages << lines.join(QStringLiteral("\n"));
    }
    writeFile(fileName, (pages.join(QStringLiteral("\n\f")) + QStringLiteral("\n")).toUtf8());
}

void WriteRtf(const Document &doc, const QString &fileName)
{
    auto escape = [](const QString &s) { return RtfEscaped(s, QStringLiteral("\\line ")); };
    QString r = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\n");
    r += QStringLiteral("{\\info{\\title %1}}\n").arg(escape(doc.name));
    for (int i = 0; i < doc.PageCount(); ++i) {
        const Page &page = doc.pages.at(i);
        auto tw = [](double mm) { return int(std::lround(mm * 1440 / 25.4)); };
        r += QStringLiteral("\\sectd\\pgwsxn%1\\pghsxn%2\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0%3\n")
                 .arg(tw(page.size.width())).arg(tw(page.size.height()))
                 .arg(page.size.width() > page.size.height() ? QStringLiteral("\\lndscpsxn") : QString());
        for (const auto &line : pageLines(page)) {
            QString stops, text;
            for (const Item *it : line) {
                if (it->alignment & Qt::AlignRight)
                    stops += QStringLiteral("\\tqr\\tx%1").arg(tw(it->rect.right()));
                else
                    stops += QStringLiteral("\\tx%1").arg(tw(it->rect.left()));
                text += QStringLiteral("\\tab{\\fs%1%2 %3}").arg(int(std::lround(it->font.pointSizeF() * 2)))
                            .arg(it->font.bold() ? QStringLiteral("\\b") : QString(), escape(it->text));
            }
            r += QStringLiteral("\\pard\\plain%1 %2\\par\n").arg(stops, text);
        }
        if (i + 1 < doc.PageCount())
            r += QStringLiteral("\\sect\n");
    }
    r += QStringLiteral("}\n");
    writeFile(fileName, r.toLatin1());
}

std::vector<Cell> SheetCells(const Document &doc)
{
    // columns: the distinct left edges of the texts (1 mm apart), right-aligned texts by their right edge
    std::vector<double> edges;
    auto edgeOf = [](const Item *it) { return it->alignment & Qt::AlignRight ? it->rect.right() : it->rect.left(); };
    for (const Page &page : doc.pages)
        for (const auto &line : pageLines(page))
            for (const Item *it : line)
                edges.push_back(edgeOf(it));
    std::sort(edges.begin(), edges.end());
    std::vector<double> columns;
    for (double e : edges)
        if (columns.empty() || e - columns.back() > 1.0)
            columns.push_back(e);
    auto columnOf = [&](double e) {
        int best = 0;
        for (int c = 0; c < int(columns.size()); ++c)
            if (std::abs(columns[c] - e) < std::abs(columns[best] - e))
                best = c;
        return best;
    };
    std::vector<Cell> cells;
    int row = 0;
    for (const Page &page : doc.pages)
        for (const auto &line : pageLines(page)) {
            std::map<int, Cell> byColumn;
            for (const Item *it : line) {
                int c = columnOf(edgeOf(it));
                while (byColumn.count(c))
                    ++c;
                Cell cell{row, c, QString(it->text).replace(QLatin1Char('\n'), QLatin1Char(' ')), it->number, it->value};
                byColumn[c] = cell;
            }
            for (auto &[c, cell] : byColumn)
                cells.push_back(cell);
            ++row;
        }
    return cells;
}

namespace {

// Worksheet records of Lotus 1-2-3 release 2 (and of Quattro, which shares them): opcode and
// length as little-endian 16-bit words, then the body.
class Worksheet {
public:
    QByteArray data;
    void record(quint16 opcode, const QByteArray &body)
    {
        word(opcode);
        word(quint16(body.size()));
        data += body;
    }
    void word(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    }
    static QByteArray words(std::initializer_list<quint16> values)
    {
        QByteArray out;
        for (quint16 v : values) {
            char b[2];
            qToLittleEndian(v, b);
            out.append(b, 2);
        }
        return out;
    }
};

QByteArray worksheet(const Document &doc, quint16 version)
{
    const std::vector<Cell> cells = SheetCells(doc);
    int maxRow = 0, maxCol = 0;
    for (const Cell &c : cells) {
        maxRow = std::max(maxRow, c.row);
        maxCol = std::max(maxCol, c.column);
    }
    Worksheet w;
    w.record(0x0000, Worksheet::words({version}));                                   // BOF
    w.record(0x0006, Worksheet::words({0, 0, quint16(maxCol), quint16(maxRow)}));   // RANGE
    QStringEncoder latin1(QStringConverter::Latin1);
    for (const Cell &c : cells) {
        QByteArray body;
        if (c.number) {
            body.append(char(0x71));   // general format, unprotected
            body += Worksheet::words({quint16(c.column), quint16(c.row)});
            char d[8];
            qToLittleEndian(c.value, d);
            body.append(d, 8);
            w.record(0x000E, body);   // NUMBER
        } else {
            body.append(char(0x71));
            body += Worksheet::words({quint16(c.column), quint16(c.row)});
            body += '\'';
            body += QByteArray(latin1.encode(c.text.left(239)));
            body += '\0';
            w.record(0x000F, body);   // LABEL
        }
    }
    w.record(0x0001, QByteArray());   // EOF
    return w.data;
}

} // namespace

void WriteLotus(const Document &doc, const QString &fileName)
{
    writeFile(fileName, worksheet(doc, 0x0406));
}

void WriteQuattro(const Document &doc, const QString &fileName)
{
    writeFile(fileName, worksheet(doc, 0x5120));
}

void WriteSylk(const Document &doc, const QString &fileName)
{
    QStringList s;
    s << QStringLiteral("ID;PLojara");
    const std::vector<Cell> cells = SheetCells(doc);
    int maxRow = 0, maxCol = 0;
    for (const Cell &c : cells) {
        maxRow = std::max(maxRow, c.row);
        maxCol = std::max(maxCol, c.column);
    }
    s << QStringLiteral("B;Y%1;X%2").arg(maxRow + 1).arg(maxCol + 1);
    for (const Cell &c : cells) {
        QString value;
        if (c.number) {
            value = QString::number(c.value, 'g', 15);
        } else {
            QString t = c.text;
            t.replace(QLatin1Char(';'), QStringLiteral(";;"));
            t.replace(QLatin1Char('"'), QStringLiteral("'"));
            value = QLatin1Char('"') + t + QLatin1Char('"');
        }
        s << QStringLiteral("C;Y%1;X%2;K%3").arg(c.row + 1).arg(c.column + 1).arg(value);
    }
    s << QStringLiteral("E");
    QStringEncoder latin1(QStringConverter::Latin1);
    writeFile(fileName, latin1.encode(s.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

QStringList PrintToDevice(const Document &doc, const QString &device, const QString &fileName)
{
    const QString d = device.toLower();
    if (d == QLatin1String("printer")) {
        Print(doc, false);
        return {};
    }
    if (d == QLatin1String("graphicfile"))
        return WriteImages(doc, fileName);
    if (d == QLatin1String("htmlfile"))
        return WriteHtml(doc, fileName, false);
    if (d == QLatin1String("htmllayerfile"))
        return WriteHtml(doc, fileName, true);
    if (d == QLatin1String("rtffile"))
        WriteRtf(doc, fileName);
    else if (d == QLatin1String("lotusfile"))
        WriteLotus(doc, fileName);
    else if (d == QLatin1String("excelfile"))
        WriteSylk(doc, fileName);
    else if (d == QLatin1String("quattrofile"))
        WriteQuattro(doc, fileName);
    else if (d == QLatin1String("pdffile"))
        WritePdf(doc, fileName);
    else if (d == QLatin1String("archivefile")) {
        checkWritable(fileName);
        doc.SaveArchive(fileName);
    } else if (d == QLatin1String("reporttextfile"))
        WriteText(doc, fileName);
    else
        throw Exception(QStringLiteral("Dispositivo de impressão desconhecido: %1").arg(device));
    return {fileName};
}

} // namespace report
