/*
 * Turns finished report pages, whose item positions are in millimetres, into painted output, page
 * images, ordered text and a binary archive. Painting is centred on one routine that scales a page
 * to the target resolution; the image export prepares a canvas and calls it, and barcode items go
 * on to a vector painter built on the Zint library. Checking barcode data and drawing it share one
 * encoding step, so both apply the same tests. The archive writer and reader mirror each other
 * field by field. Failures in painting a barcode or in archive access are raised as exceptions.
 */
#include "platform/report/document.h"

#include "platform/exception.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <zint.h>
#include <vector>

namespace report {

namespace {

constexpr quint32 kArchiveMagic = 0x4c4a5246;   // "LJRF"
// Raise this when the field sequence in SaveArchive changes, since LoadArchive accepts only an
// exact match.
constexpr quint16 kArchiveVersion = 1;

// Owns the Zint symbol, so it is freed on every exit, including when PaintBarcode throws.
struct ZintSymbol {
    zint_symbol *s = ZBarcode_Create();
    ~ZintSymbol() { ZBarcode_Delete(s); }
};

// Encodes the data; the symbol holds the vector drawing. Returns the error text, empty on success.
QString encode(ZintSymbol &sym, int symbology, const QString &data, bool showText)
{
    // Only 1 selects EAN; any other value is encoded as Code 128.
    sym.s->symbology = symbology == 1 ? BARCODE_EANX : BARCODE_CODE128;
    sym.s->input_mode = UNICODE_MODE;
    sym.s->show_hrt = showText ? 1 : 0;
    const QByteArray utf8 = data.toUtf8();
    // Empty data is refused before Zint is called, and the returned text makes callers treat it as
    // an error.
    if (utf8.isEmpty())
        return QStringLiteral("sem dados");
    const int err = ZBarcode_Encode_and_Buffer_Vector(sym.s, reinterpret_cast<const unsigned char *>(utf8.constData()),
                                                      int(utf8.size()), 0);
    // Zint codes below ZINT_ERROR are warnings: the symbol was still produced, so they count as
    // success.
    if (err >= ZINT_ERROR)
        return QString::fromLatin1(sym.s->errtxt);
    return QString();
}

} // namespace

QString BarcodeError(int symbology, const QString &data)
{
    ZintSymbol sym;
    return encode(sym, symbology, data, false);
}

void PaintBarcode(QPainter &painter, const QRectF &rect, int symbology, const QString &data, bool showText)
{
    ZintSymbol sym;
    const QString error = encode(sym, symbology, data, showText);
    if (!error.isEmpty())
        throw Exception(QStringLiteral("Código de barras \"%1\" inválido: %2").arg(data, error));
    const zint_vector *v = sym.s->vector;
    // Also protects the divisions below from a zero size; nothing is drawn and no error is raised.
    if (!v || v->width <= 0 || v->height <= 0)
        return;
    // The axes scale independently so the symbol fills the rectangle: a 200 x 100 drawing in a 400
    // x 100 rectangle gets sx = 2 and sy = 1.
    const double sx = rect.width() / v->width, sy = rect.height() / v->height;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour == 8)
            continue;   // white
        painter.drawRect(QRectF(rect.left() + r->x * sx, rect.top() + r->y * sy, r->width * sx, r->height * sy));
    }
    painter.setPen(Qt::black);
    for (const zint_vector_string *s = v->strings; s; s = s->next) {
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        // The smaller scale keeps text from outgrowing the tighter axis, and the minimum of 1 is
        // needed because Qt rejects a pixel size of zero.
        f.setPixelSize(std::max(1, int(s->fsize * std::min(sx, sy))));
        painter.setFont(f);
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length);
        const QFontMetricsF fm(f, painter.device());
        const double w = fm.horizontalAdvance(text);
        double x = rect.left() + s->x * sx;
        // The x from Zint is an anchor: 0 centres the text on it, 2 ends it there, otherwise it
        // starts there. With x = 100 and a width of 40, drawing starts at 80, 60 or 100.
        if (s->halign == 0)
            x -= w / 2;
        else if (s->halign == 2)
            x -= w;
        painter.drawText(QPointF(x, rect.top() + s->y * sy), text);
    }
    painter.restore();
}

void Document::PaintPage(QPainter &painter, int page, double dotsPerMm, QPointF offset) const
{
    const Page &p = pages.at(page);
    // Qt converts points to pixels with the device's own DPI, so fonts need correcting to follow
    // the page scale. At 4 dots per mm on a 96 DPI device the factor is about 1.058: 10 pt becomes
    // 10.58 pt, or 14.1 pixels, which is 3.53 mm on the page.
    const double fontScale = dotsPerMm * 25.4 / painter.device()->logicalDpiY();
    auto map = [&](const QRectF &r) {
        return QRectF(offset.x() + r.left() * dotsPerMm, offset.y() + r.top() * dotsPerMm,
                      r.width() * dotsPerMm, r.height() * dotsPerMm);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Item &it : p.items) {
        const QRectF r = map(it.rect);
        QPen pen(Qt::black);
        // Thin lines stay at least one dot wide: 0.1 mm at 4 dots per mm would be 0.4.
        pen.setWidthF(std::max(1.0, it.penWidth * dotsPerMm));
        switch (it.kind) {
        case Item::Text: {
            QFont f = it.font;
            f.setPointSizeF(f.pointSizeF() * fontScale);
            painter.setFont(f);
            painter.setPen(it.color);
            // Text larger than its rectangle is drawn past the edges instead of being cut.
            painter.drawText(r, it.alignment | Qt::TextDontClip, it.text);
            break;
        }
        case Item::Line:
            painter.setPen(pen);
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case Item::Rect:
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            break;
        case Item::RoundRect:
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // Smoothing is on only for the curved corners, then off again for the items that
            // follow.
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.drawRoundedRect(r, it.radius * dotsPerMm, it.radius * dotsPerMm);
            painter.setRenderHint(QPainter::Antialiasing, false);
            break;
        case Item::Image:
            if (!it.image.isNull())
                painter.drawImage(r, it.image);
            break;
        case Item::Barcode:
            PaintBarcode(painter, r, it.symbology, it.text, it.showText);
            break;
        }
    }
    painter.restore();
}

QImage Document::PageImage(int page, int dpi) const
{
    const Page &p = pages.at(page);
    const double dpm = dpi / 25.4;
    // Adding 0.5 rounds to the nearest pixel: 210 mm at 300 DPI is 2480.3, giving 2480.
    QImage img(QSize(int(p.size.width() * dpm + 0.5), int(p.size.height() * dpm + 0.5)), QImage::Format_RGB32);
    // Must precede the painter: PaintPage reads this resolution back as the device DPI, which
    // makes its font factor practically 1.
    img.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    img.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    // A new QImage has uninitialised pixels.
    img.fill(Qt::white);
    QPainter painter(&img);
    PaintPage(painter, page, dpm);
    painter.end();
    return img;
}

QStringList Document::PageTexts(int page) const
{
    std::vector<const Item *> texts;
    for (const Item &it : pages.at(page).items)
        if (it.kind == Item::Text && !it.text.isEmpty())
            texts.push_back(&it);
    // Reading order, with tops rounded to half millimetres so slightly uneven items share a row:
    // 10.1 and 10.2 both give 20 and sort by left edge, while 10.3 gives 21 and comes later.
    std::stable_sort(texts.begin(), texts.end(), [](const Item *a, const Item *b) {
        const int ya = qRound(a->rect.top() * 2), yb = qRound(b->rect.top() * 2);
        return ya != yb ? ya < yb : a->rect.left() < b->rect.left();
    });
    QStringList out;
    for (const Item *it : texts)
        out << it->text;
    return out;
}

void Document::SaveArchive(const QString &fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(fileName, file.errorString()));
    QDataStream out(&file);
    // Pins the encoding of Qt types such as fonts and images; LoadArchive must set the same value.
    out.setVersion(QDataStream::Qt_6_0);
    out << kArchiveMagic << kArchiveVersion << name << quint32(pages.size());
    for (const Page &p : pages) {
        out << p.size << quint32(p.items.size());
        for (const Item &it : p.items)
            out << qint32(it.kind) << it.rect << it.text << it.font << qint32(it.alignment) << it.penWidth
                << it.radius << it.image << qint32(it.symbology) << it.showText << it.number << it.value;
    }
    // Flushing here brings out write errors, such as a full disk, while they can still be
    // reported.
    if (out.status() != QDataStream::Ok || !file.flush())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(fileName, file.errorString()));
}

Document Document::LoadArchive(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(fileName, file.errorString()));
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, count = 0;
    quint16 version = 0;
    Document doc;
    in >> magic >> version;
    // A file too short for the header also ends here, because failed reads leave zeros.
    if (magic != kArchiveMagic || version != kArchiveVersion)
        throw Exception(QStringLiteral("O arquivo %1 não é um relatório gravado.").arg(fileName));
    in >> doc.name >> count;
    // Checking the status each round stops a damaged count from driving the loop past the end of
    // the data.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        Page p;
        quint32 n = 0;
        in >> p.size >> n;
        for (quint32 k = 0; k < n && in.status() == QDataStream::Ok; ++k) {
            Item it;
            qint32 kind = 0, align = 0, sym = 0;
            in >> kind >> it.rect >> it.text >> it.font >> align >> it.penWidth >> it.radius >> it.image >> sym
                >> it.showText >> it.number >> it.value;
            it.kind = Item::Kind(kind);
            it.alignment = align;
            it.symbology = sym;
            p.items.push_back(std::move(it));
        }
        doc.pages.push_back(std::move(p));
    }
    // Pages read before the failure are discarded with the exception, so callers never receive a
    // partial document.
    if (in.status() != QDataStream::Ok)
        throw Exception(QStringLiteral("O arquivo %1 está incompleto ou danificado.").arg(fileName));
    return doc;
}

} // namespace report
