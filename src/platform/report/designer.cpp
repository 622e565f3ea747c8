/*
 * Lets the user edit a report layout on screen: a canvas draws the bands and their elements at 3
 * pixels per millimetre, a side panel edits the values of the selection, and a dialog joins the
 * two and saves. The canvas holds the selection; the dialog passes it to the panel, which writes
 * edits straight into the report. Bounds from mouse, keys and panel go through place(), which
 * rounds and clamps them. Edits end in Changed(), which marks the layout modified and rebuilds the
 * canvas strips. A text snapshot lets closing without saving restore the layout. Selection and
 * strips are raw pointers into the report, so they must be dropped or rebuilt when its bands or
 * elements go away.
 */
#include "platform/report/designer.h"

#include "platform/answerer.h"
#include "platform/exception.h"
#include "platform/report/document.h"
#include "platform/report/template.h"
#include "platform/storedpicture.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSizeF>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <optional>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace report {

namespace {

constexpr double kScale = 3.0;       // canvas pixels per millimetre
constexpr int kPad = 12;             // canvas border around the page
constexpr int kCaption = 18;         // height of a band's caption bar
constexpr int kHandle = 7;           // size of a resize handle
// place() enforces this for width and height, so an element cannot be shrunk until it can no
// longer be seen or grabbed.
constexpr double kMinSize = 0.5;     // mm
constexpr double kStep = 0.5;        // mm, arrow keys (0.1 with Ctrl)

// Layout positions are kept to a tenth of a millimetre: 12.34 becomes 12.3. One canvas pixel is a
// third of a millimetre, so raw mouse positions would otherwise leave long fractions in the
// bounds.
double Round1(double mm)
{
    return std::round(mm * 10) / 10;
}

// Decides which elements get the font and alignment rows in the panel.
bool IsText(ElementKind k)
{
    switch (k) {
    case ElementKind::Label: case ElementKind::DBText: case ElementKind::Variable: case ElementKind::SystemVariable:
    case ElementKind::Memo: case ElementKind::RichText:
        return true;
    default:
        return false;
    }
}

// Decides which elements get the pipeline and field rows. SystemVariable is left out because its
// content comes from the element's system kind, not from data.
bool HasField(ElementKind k)
{
    switch (k) {
    case ElementKind::DBText: case ElementKind::Variable: case ElementKind::Memo: case ElementKind::RichText:
    case ElementKind::Image: case ElementKind::Barcode:
        return true;
    default:
        return false;
    }
}

// Start of the names UniqueName() makes and end of the toolbar actions' object names, so changing
// one changes both.
const char *Prefix(ElementKind k)
{
    switch (k) {
    case ElementKind::Label: return "lb";
    case ElementKind::DBText: return "db";
    case ElementKind::Variable: return "vr";
    case ElementKind::SystemVariable: return "sv";
    case ElementKind::Memo: return "mm";
    case ElementKind::RichText: return "rt";
    case ElementKind::Line: return "ln";
    case ElementKind::Shape: return "sh";
    case ElementKind::Image: return "im";
    case ElementKind::Barcode: return "bc";
    case ElementKind::SubReport: return "sr";
    }
    return "el";
}

// What a text element shows on the canvas.
QString CanvasText(const Element &e)
{
    // Names where the data comes from: pipeline "itens" with field "valor" gives "itens.valor",
    // the field alone when the element names no pipeline, and "?" while no field is chosen.
    auto source = [&] {
        QString f = e.field.isEmpty() ? u"?"_s : e.field;
        return e.pipeline.isEmpty() ? f : e.pipeline + u'.' + f;
    };
    switch (e.kind) {
    case ElementKind::Label:
    case ElementKind::Memo:
        return e.text;
    case ElementKind::RichText:
        return e.field.isEmpty() ? e.text : u"["_s + source() + u']';
    case ElementKind::DBText:
        return u"["_s + source() + u']';
    // A sum shows its source, such as "Soma(itens.valor)"; a count needs no field and so shows
    // none.
    case ElementKind::Variable:
        switch (e.calc) {
        case CalcKind::Sum: return u"Soma("_s + source() + u')';
        case CalcKind::Count: return u"Contagem"_s;
        case CalcKind::None: break;
        }
        return u"Variável"_s;
    case ElementKind::SystemVariable:
        switch (e.system) {
        case SystemKind::PageNo: return u"Nº da página"_s;
        case SystemKind::PageCount: return u"Total de páginas"_s;
        case SystemKind::PageNoOfCount: return u"Página N de M"_s;
        case SystemKind::Date: return u"Data"_s;
        case SystemKind::Time: return u"Hora"_s;
        case SystemKind::DateTime: return u"Data e hora"_s;
        }
        break;
    default:
        break;
    }
    // Reached by kinds that have no text of their own, which paintElement() draws in other ways.
    return {};
}

// What the engine would stop on that the binding check does not see: a field or a sum with no
// field named, fixed barcode data its symbology cannot encode.
void CheckElements(const Report &r, const QString &source)
{
    // Stops at the first problem by throwing, so the caller must run it before anything is
    // written.
    for (Band *b : r.Bands())
        for (const auto &e : b->elements) {
            // Only a plain field or a sum needs a field name; a count passes without one.
            if (e->field.isEmpty()
                && (e->kind == ElementKind::DBText || (e->kind == ElementKind::Variable && e->calc == CalcKind::Sum)))
                throw Exception(u"%1: o elemento \"%2\" não tem campo."_s.arg(source, e->name));
            // Only fixed data can be checked here: with a field, the value is not known until the
            // report runs. Empty fixed data passes too.
            if (e->kind == ElementKind::Barcode && e->field.isEmpty() && !e->text.isEmpty()) {
                const QString error = BarcodeError(int(e->barcode), e->text);
                if (!error.isEmpty())
                    throw Exception(u"%1: código de barras \"%2\" (em \"%3\") inválido: %4"_s.arg(source, e->text, e->name, error));
            }
            // Elements of a sub-report sit in its own bands, so the check goes down into it, at
            // any depth, under the same source name.
            if (e->sub)
                CheckElements(*e->sub, source);
        }
}

} // namespace

// ---------------------------------------------------------------- canvas

// The page: each band of the report as a caption bar over a white strip as tall as the band,
// its elements drawn where they print. Click selects, drag moves, the handles resize.
class DesignerCanvas : public QWidget {
public:
    explicit DesignerCanvas(Designer *designer) : QWidget(designer), d_(designer)
    {
        setObjectName(u"pnCanvas"_s);
        // The canvas needs the keyboard focus for Delete, Escape and the arrow keys, and takes it
        // by click or Tab.
        setFocusPolicy(Qt::StrongFocus);
        // Without tracking, moves with no button held would not arrive and updateCursor() could
        // not show what a press would do.
        setMouseTracking(true);
        setAutoFillBackground(false);
    }

    // Where one band lies on the canvas, in pixels. The pointer is borrowed from the report, so a
    // strip is valid only until the bands change; Relayout() then builds the list again.
    struct Strip {
        Band *band;
        int captionTop;
        int bodyTop;
        int bodyHeight;
    };

    // Read from the dialog at each use rather than stored, so the canvas follows SetReport()
    // without being told.
    Report *report() const { return d_->report_; }

    // Stacks the bands from top to bottom and sizes the widget to hold them. A first band of 20 mm
    // gets its caption at y 12, its body at 30 with a height of 60, and the next caption at 90.
    // Must run after a band is resized or replaced, since hit tests and drawing rely on the
    // strips.
    void Relayout()
    {
        strips_.clear();
        int y = kPad;
        if (Report *r = report()) {
            for (Band *b : r->Bands()) {
                // A band of height 0 still gets two pixels, so its strip stays visible under the
                // caption.
                const int h = std::max(2, int(std::lround(b->height * kScale)));
                strips_.push_back({b, y, y + kCaption, h});
                y += kCaption + h;
            }
            // The fixed size is what the scroll area goes by, so it must be set again whenever the
            // total height changes.
            setFixedSize(int(std::lround(r->PageWidth() * kScale)) + 2 * kPad, y + kPad);
        } else {
            setFixedSize(200, 100);
        }
        update();
    }

    // Pixel position of the left margin, where an element with left 0 is drawn. A margin of 10 mm
    // gives 12 + 30 = 42.
    double originX() const { return kPad + (report() ? report()->marginLeft * kScale : 0); }
    // Width in millimetres between the margins, the limit place() keeps elements within; 0 without
    // a report.
    double printableWidth() const
    {
        const Report *r = report();
        return r ? r->PageWidth() - r->marginLeft - r->marginRight : 0;
    }

    // Returns null for a null band, so the result of bandOf() can be passed in unchecked. The
    // pointer lasts until the next Relayout().
    const Strip *stripOf(const Band *b) const
    {
        for (const Strip &s : strips_)
            if (s.band == b)
                return &s;
        return nullptr;
    }

    // Compares addresses only and never reads through the argument, so null is allowed and gives
    // null. Elements inside a sub-report are not found, because only the outer report's bands have
    // strips.
    Band *bandOf(const Element *e) const
    {
        for (const Strip &s : strips_)
            for (const auto &el : s.band->elements)
                if (el.get() == e)
                    return s.band;
        return nullptr;
    }

    // Element bounds are millimetres from the left margin and the top of the band. With the margin
    // at pixel 42, a left of 10 gives x 72. An element without a strip gives an empty rectangle.
    QRectF elementRectF(const Element &e) const
    {
        const Strip *s = stripOf(bandOf(&e));
        if (!s)
            return {};
        return QRectF(originX() + e.bounds.left() * kScale, s->bodyTop + e.bounds.top() * kScale,
                      e.bounds.width() * kScale, e.bounds.height() * kScale);
    }

    // The same conversion as elementRectF(), for a single point of a band.
    QPointF bandPoint(const Band &b, QPointF mm) const
    {
        const Strip *s = stripOf(&b);
        if (!s)
            return {};
        return {originX() + mm.x() * kScale, s->bodyTop + mm.y() * kScale};
    }

    // Tests the height only, so a click beside the page still finds the band at that level. The
    // caption counts as part of its band.
    const Strip *stripAt(QPoint p) const
    {
        for (const Strip &s : strips_)
            if (p.y() >= s.captionTop && p.y() < s.bodyTop + s.bodyHeight)
                return &s;
        return nullptr;
    }

    // Searches in the reverse of the painting order, so that of two overlapping elements the one
    // on top is found. The margin of 3 pixels makes thin elements possible to hit: one 0.5 mm high
    // is only 1.5 pixels on the canvas.
    Element *elementAt(QPoint p) const
    {
        for (auto s = strips_.rbegin(); s != strips_.rend(); ++s)
            for (auto e = s->band->elements.rbegin(); e != s->band->elements.rend(); ++e)
                if (elementRectF(**e).adjusted(-3, -3, 3, 3).contains(p))
                    return e->get();
        return nullptr;
    }

    // The handles of the selected element: 0 top-left, then clockwise.
    QList<QRectF> handles() const
    {
        // The order of the points is relied on by mouseMoveEvent() and updateCursor(), which
        // choose edges and cursors by index.
        QList<QRectF> out;
        if (!selected_)
            return out;
        const QRectF r = elementRectF(*selected_);
        const QPointF pts[] = {r.topLeft(), {r.center().x(), r.top()}, r.topRight(), {r.right(), r.center().y()},
                               r.bottomRight(), {r.center().x(), r.bottom()}, r.bottomLeft(), {r.left(), r.center().y()}};
        // Each handle is centred on its point and keeps its pixel size whatever the size of the
        // element.
        for (const QPointF &p : pts)
            out << QRectF(p.x() - kHandle / 2.0, p.y() - kHandle / 2.0, kHandle, kHandle);
        return out;
    }

    // On a tiny element the handles overlap and the lowest index wins, so top-left comes first.
    // Returns -1 when no handle is hit or nothing is selected.
    int handleAt(QPoint p) const
    {
        const auto hs = handles();
        for (int i = 0; i < hs.size(); ++i)
            if (hs[i].adjusted(-1, -1, 1, 1).contains(p))
                return i;
        return -1;
    }

    // With an element given, the band argument is ignored and the element's own band is recorded.
    // So selectedBand_ is also set while an element is selected, and code meant for a band alone
    // must test selected_ too. This does not refresh the panel; Designer's SelectElement() and
    // SelectBand() do.
    void setSelection(Element *e, Band *b)
    {
        selected_ = e;
        selectedBand_ = e ? bandOf(e) : b;
        update();
    }

    // Moves or resizes the selected element to these bounds (mm), kept on the page and inside
    // its band's top; returns whether they changed.
    bool place(QRectF bounds)
    {
        if (!selected_)
            return false;
        // Looked up through the strips, so Relayout() must already have seen the band.
        const Band *band = bandOf(selected_);
        const double width = printableWidth();
        // The size is settled first because the limit for the left edge depends on it.
        bounds.setWidth(std::max(kMinSize, Round1(bounds.width())));
        bounds.setHeight(std::max(kMinSize, Round1(bounds.height())));
        // With 190 mm between the margins, an element 30 mm wide can start at 160 at most. One
        // wider than the page would give a negative limit; the inner max turns that into 0, as
        // std::clamp needs a lower bound no greater than the upper one.
        bounds.moveLeft(std::clamp(Round1(bounds.left()), 0.0, std::max(0.0, Round1(width - bounds.width()))));
        // Only the top edge is held within the band: it may go as far down as the band's height,
        // and the element may reach past the bottom. Without a band it stays at 0.
        bounds.moveTop(std::clamp(Round1(bounds.top()), 0.0, band ? std::max(0.0, band->height) : 0.0));
        // Tells callers that rounding or clamping left nothing to do, so they do not mark the
        // layout as modified.
        if (bounds == selected_->bounds)
            return false;
        selected_->bounds = bounds;
        update();
        return true;
    }

    // Borrowed from the report and null when no element is selected. It must be cleared before the
    // element is deleted or the report replaced.
    Element *selected_ = nullptr;
    Band *selectedBand_ = nullptr;
    // The kind waiting for a click on a band. While set, a left press inserts instead of
    // selecting.
    std::optional<ElementKind> adding_;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x8a, 0x90, 0x99));
        const Report *r = report();
        if (!r)
            return;
        const double pageW = r->PageWidth() * kScale;
        const double x0 = originX();
        const double x1 = x0 + printableWidth() * kScale;
        for (const Strip &s : strips_) {
            // The caption is highlighted only when the band itself is selected, not when one of
            // its elements is.
            const bool current = s.band == selectedBand_ && !selected_;
            const QRectF caption(kPad, s.captionTop, pageW, kCaption);
            p.fillRect(caption, current ? QColor(0x9f, 0xb7, 0xdc) : QColor(0xd8, 0xdd, 0xe6));
            p.setPen(QColor(0x40, 0x40, 0x40));
            QFont f = font();
            f.setPixelSize(11);
            p.setFont(f);
            p.drawText(caption.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       u"%1  (%2 mm)"_s.arg(Designer::BandCaption(*s.band, *r)).arg(s.band->height));
            const QRectF body(kPad, s.bodyTop, pageW, s.bodyHeight);
            // Grey over the full page width first, then the printable part on top, which leaves
            // the margins grey.
            p.fillRect(body, QColor(0xee, 0xee, 0xee));
            // A band that is not visible gets a tinted strip but can still be edited.
            p.fillRect(QRectF(x0, s.bodyTop, x1 - x0, s.bodyHeight), s.band->visible ? Qt::white : QColor(0xf6, 0xf0, 0xf0));
            // a faint line every centimetre
            p.setPen(QColor(0xe4, 0xe8, 0xee));
            // Starts one step in, so no line falls on the margin itself: 10 mm is 30 pixels.
            for (double x = x0 + 10 * kScale; x < x1; x += 10 * kScale)
                p.drawLine(QPointF(x, s.bodyTop), QPointF(x, s.bodyTop + s.bodyHeight));
            for (double y = s.bodyTop + 10 * kScale; y < s.bodyTop + s.bodyHeight; y += 10 * kScale)
                p.drawLine(QPointF(x0, y), QPointF(x1, y));
        }
        // Drawn after the whole set of strips, so an element that reaches below its band is not
        // covered by the next strip.
        for (const Strip &s : strips_)
            for (const auto &e : s.band->elements)
                paintElement(p, *e);
        // Drawn last, so that the frame and handles stay visible when another element lies over
        // the selected one.
        if (selected_) {
            // Keeps the one-pixel frame and the handles sharp instead of blurred over two pixels.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(QColor(0x1e, 0x5a, 0xc8), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(elementRectF(*selected_));
            p.setPen(QColor(0x1e, 0x5a, 0xc8));
            p.setBrush(Qt::white);
            for (const QRectF &h : handles())
                p.drawRect(h);
        }
    }

    // Draws one element at its canvas position. The painter is saved and restored around it
    // because opacity, clip, font and brush set here would otherwise carry over to the next
    // element.
    void paintElement(QPainter &p, const Element &e)
    {
        const QRectF r = elementRectF(e);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Drawn faintly rather than skipped, so that a hidden element can still be seen, selected
        // and shown again.
        if (!e.visible)
            p.setOpacity(0.35);
        // A pen of 0.1 mm would be 0.3 pixels wide, so it is raised to one pixel to stay visible.
        const double pen = std::max(1.0, e.penWidth * kScale);
        // Stands in for content that cannot be drawn here. The rectangle is filled, so it also
        // covers a partly drawn element.
        auto placeholder = [&](const QString &text) {
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
            p.setBrush(QColor(0xf4, 0xf6, 0xfa));
            p.drawRect(r);
            QFont f = font();
            f.setPixelSize(10);
            p.setFont(f);
            p.setPen(QColor(0x50, 0x50, 0x50));
            p.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextWordWrap, text);
        };
        switch (e.kind) {
        case ElementKind::Line: {
            p.setPen(QPen(Qt::black, pen));
            // A line element occupies a rectangle, and this picks which of its four sides is
            // drawn.
            switch (e.line) {
            case LineKind::Top: p.drawLine(r.topLeft(), r.topRight()); break;
            case LineKind::Bottom: p.drawLine(r.bottomLeft(), r.bottomRight()); break;
            case LineKind::Left: p.drawLine(r.topLeft(), r.bottomLeft()); break;
            case LineKind::Right: p.drawLine(r.topRight(), r.bottomRight()); break;
            }
            break;
        }
        case ElementKind::Shape:
            p.setPen(QPen(Qt::black, pen));
            p.setBrush(Qt::NoBrush);
            if (e.shape == ShapeKind::RoundRect)
                p.drawRoundedRect(r, e.radius * kScale, e.radius * kScale);
            else
                p.drawRect(r);
            break;
        case ElementKind::Image: {
            QImage img;
            // Only a fixed file can be shown; with a field the picture depends on the data, and
            // the placeholder names the field instead.
            if (e.field.isEmpty() && !e.text.isEmpty())
                img = storedpicture::ReadFile(e.text);
            // Also the way out for a file that gives no image.
            if (img.isNull()) {
                placeholder(u"Imagem"_s + (e.field.isEmpty() ? QString() : u"\n["_s + e.field + u']'));
            } else {
                // Keeping the proportion, a 100 x 50 image in a 75 x 75 box is drawn 75 x 37.5,
                // from the top left corner. Otherwise it is stretched to fill the box.
                const QSizeF s = e.keepAspect ? QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio) : r.size();
                p.drawImage(QRectF(r.topLeft(), s), img);
            }
            break;
        }
        case ElementKind::Barcode: {
            // A barcode bound to a field is drawn with sample digits. The EAN-13 sample must carry
            // a valid check digit: its weighted sum is 36 + 3 x 33 = 135, and the final 5 brings
            // it to 140, a multiple of ten.
            const QString data = e.field.isEmpty() ? e.text
                                 : e.barcode == BarcodeKind::EAN13 ? u"7891234567895"_s : u"123456789012"_s;
            bool drawn = false;
            // Fixed data may be invalid while the user is still typing it, so it is checked before
            // painting.
            if (!data.isEmpty() && BarcodeError(int(e.barcode), data).isEmpty()) {
                // An exception leaves drawn false, and the filled placeholder then goes over
                // whatever was already painted. Painting must not let it out of the paint event.
                try {
                    p.fillRect(r, Qt::white);
                    PaintBarcode(p, r, int(e.barcode), data, e.showText);
                    drawn = true;
                } catch (const Exception &) {
                }
            }
            if (!drawn)
                placeholder(u"Código de barras"_s);
            // Written over the sample bars, so the user can tell that the digits are not the real
            // data.
            if (!e.field.isEmpty()) {
                QFont f = font();
                f.setPixelSize(9);
                p.setFont(f);
                p.setPen(QColor(0x1e, 0x5a, 0xc8));
                p.drawText(r.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, u"["_s + e.field + u']');
            }
            break;
        }
        case ElementKind::SubReport:
            placeholder(u"Sub-relatório"_s + (e.sub && !e.sub->pipeline.isEmpty() ? u": "_s + e.sub->pipeline : QString()));
            break;
        default: {
            // texts: a faint frame, the text in the element's font at the canvas's scale
            p.setPen(QPen(QColor(0xb8, 0xc0, 0xcc), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            QFont f = e.font;
            // The canvas does not use the screen's resolution, so the point size goes through
            // millimetres: 10 pt is 3.53 mm, or 10.6 pixels, rounded to 11. At least 1, since Qt
            // does not accept a pixel size of 0.
            f.setPixelSize(std::max(1, int(std::lround(e.font.pointSizeF() * 25.4 / 72 * kScale))));
            p.setFont(f);
            // Label and Memo show their own text, in black; the other text kinds are set in blue.
            p.setPen(e.kind == ElementKind::Label || e.kind == ElementKind::Memo ? Qt::black : QColor(0x10, 0x40, 0xa0));
            int flags = int(e.alignment);
            if (e.kind == ElementKind::Memo || e.kind == ElementKind::RichText)
                flags |= Qt::TextWordWrap;
            // Long text is cut at the frame instead of running over its neighbours. The restore
            // below lifts the clip again.
            p.setClipRect(r.adjusted(-1, -1, 1, 1));
            p.drawText(r, flags, CanvasText(e));
            break;
        }
        }
        p.restore();
    }

    // Inserts when a kind is waiting, else starts a drag or changes the selection. The drag state
    // set here is what the move and release handlers work from.
    void mousePressEvent(QMouseEvent *event) override
    {
        setFocus(Qt::MouseFocusReason);
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint pos = event->position().toPoint();
        if (adding_) {
            const ElementKind kind = *adding_;
            // Cleared before the band is looked up, so a click outside the bands ends the
            // insertion too.
            adding_.reset();
            unsetCursor();
            if (const Strip *s = stripAt(pos)) {
                // A click on the caption lies above the body and would give a negative top, so it
                // counts as the top of the band. With the margin at pixel 42, a click at x 72
                // gives 10 mm.
                const QPointF mm((pos.x() - originX()) / kScale, std::max(0, pos.y() - s->bodyTop) / kScale);
                d_->AddElement(kind, *s->band, QPointF(std::max(0.0, mm.x()), mm.y()));
            }
            return;
        }
        drag_ = Drag::None;
        // Handles are tried before elements: they stick out of the selected element and may lie
        // over a neighbour, which would otherwise take the press.
        if (selected_) {
            handle_ = handleAt(pos);
            if (handle_ >= 0)
                drag_ = Drag::Resize;
        }
        if (drag_ == Drag::None) {
            // Selecting and dragging start with the same press, so an element need not be clicked
            // first to be moved.
            if (Element *e = elementAt(pos)) {
                d_->SelectElement(e);
                drag_ = Drag::Move;
            } else if (const Strip *s = stripAt(pos)) {
                d_->SelectBand(s->band);
            } else {
                // A press above or below the bands clears the selection.
                d_->SelectBand(nullptr);
            }
        }
        // Being in a drag implies that an element is selected: a resize needs handles, and a move
        // has just selected one.
        if (drag_ != Drag::None) {
            pressPos_ = pos;
            startBounds_ = selected_->bounds;
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        const QPoint pos = event->position().toPoint();
        // No drag is going on, or its button is no longer held, so only the cursor is updated.
        if (drag_ == Drag::None || !selected_ || !(event->buttons() & Qt::LeftButton)) {
            updateCursor(pos);
            return;
        }
        // Measured from the press, not from the last event. Adding up small steps would lose or
        // gain a little at each one through the rounding to 0.1 mm in place().
        const double dx = (pos.x() - pressPos_.x()) / kScale;
        const double dy = (pos.y() - pressPos_.y()) / kScale;
        QRectF b = startBounds_;
        if (drag_ == Drag::Move) {
            b.translate(dx, dy);
        } else {
            double left = b.left(), top = b.top(), right = b.right(), bottom = b.bottom();
            // Handles 0, 6 and 7 lie on the left side. The edge stops at the margin and at 0.5 mm
            // before the right edge, so a resize can never turn the element inside out; the other
            // three edges are held apart the same way.
            if (handle_ == 0 || handle_ == 6 || handle_ == 7)
                left = std::min(std::max(0.0, left + dx), right - kMinSize);
            // Handles 2 to 4 lie on the right side.
            if (handle_ >= 2 && handle_ <= 4)
                right = std::max(right + dx, left + kMinSize);
            // Handles 0 to 2 lie on the top side. The index is not negative here, because a resize
            // only starts with a handle hit.
            if (handle_ <= 2)
                top = std::min(std::max(0.0, top + dy), bottom - kMinSize);
            // Handles 4 to 6 lie on the bottom side. A corner such as 4 matches two of the four
            // tests and moves both of its edges.
            if (handle_ >= 4 && handle_ <= 6)
                bottom = std::max(bottom + dy, top + kMinSize);
            b = QRectF(QPointF(left, top), QPointF(right, bottom));
        }
        // During the drag only the numbers in the panel are refreshed; Changed() waits for the
        // release, so one drag counts as one change.
        if (place(b))
            d_->GeometryChanged();   // the panel follows the drag
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || drag_ == Drag::None)
            return;
        drag_ = Drag::None;
        // A plain click, or a drag that ends where it began, leaves the layout unmodified.
        if (selected_ && selected_->bounds != startBounds_)
            d_->Changed();
    }

    // Keys not used here go to the base class, which lets them travel on to the dialog. So Escape
    // first cancels a waiting insertion and only otherwise closes the dialog.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && adding_) {
            adding_.reset();
            unsetCursor();
            return;
        }
        if (!selected_) {
            QWidget::keyPressEvent(event);
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            d_->RemoveSelected();
            return;
        }
        // 0.1 mm is also the precision place() rounds to, so a smaller step would have no effect.
        const double step = event->modifiers() & Qt::ControlModifier ? 0.1 : kStep;
        double dx = 0, dy = 0;
        switch (event->key()) {
        case Qt::Key_Left: dx = -step; break;
        case Qt::Key_Right: dx = step; break;
        case Qt::Key_Up: dy = -step; break;
        case Qt::Key_Down: dy = step; break;
        default:
            QWidget::keyPressEvent(event);
            return;
        }
        QRectF b = selected_->bounds;
        // With Shift the top left corner stays and the right or bottom edge moves; the minimum
        // size is left to place().
        if (event->modifiers() & Qt::ShiftModifier) {
            b.setWidth(b.width() + dx);
            b.setHeight(b.height() + dy);
        } else {
            b.translate(dx, dy);
        }
        // An arrow key against the edge of the page changes nothing and does not mark the layout
        // as modified.
        if (place(b)) {
            d_->GeometryChanged();
            d_->Changed();
        }
    }

private:
    // Shows what a press at this point would do, testing in the same order as mousePressEvent():
    // insertion, handle, element.
    void updateCursor(QPoint pos)
    {
        if (adding_) {
            setCursor(Qt::CrossCursor);
            return;
        }
        switch (handleAt(pos)) {
        // Opposite handles pull along the same direction and so share a cursor; top-left and
        // bottom-right are 0 and 4.
        case 0: case 4: setCursor(Qt::SizeFDiagCursor); return;
        case 2: case 6: setCursor(Qt::SizeBDiagCursor); return;
        case 1: case 5: setCursor(Qt::SizeVerCursor); return;
        case 3: case 7: setCursor(Qt::SizeHorCursor); return;
        default: break;
        }
        // elementAt() gives the topmost element. Where another one covers the selected element, a
        // press would select that other one, so no move cursor is shown.
        if (selected_ && elementAt(pos) == selected_)
            setCursor(Qt::SizeAllCursor);
        else
            unsetCursor();
    }

    Designer *d_;
    std::vector<Strip> strips_;
    enum class Drag { None, Move, Resize } drag_ = Drag::None;
    // Index of the handle being dragged, as numbered by handles(); meaningful only during a
    // resize.
    int handle_ = -1;
    // Pointer position and element bounds at the press. Moves are computed from this pair, and the
    // release compares against the bounds to see whether anything changed.
    QPoint pressPos_;
    QRectF startBounds_;
};

// ---------------------------------------------------------------- properties

// The selected element's (or band's) properties; every change is written to the layout at once.
class DesignerProperties : public QWidget {
public:
    explicit DesignerProperties(Designer *designer) : QWidget(designer), d_(designer)
    {
        setObjectName(u"pnPropriedades"_s);
        form_ = new QFormLayout(this);
        form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

        lbTipo_ = new QLabel(this);
        lbTipo_->setObjectName(u"lbTipo"_s);
        QFont bold = lbTipo_->font();
        bold.setBold(true);
        lbTipo_->setFont(bold);
        form_->addRow(lbTipo_);

        edNome_ = line(u"edNome"_s, u"Nome"_s);
        // The name is checked when editing ends and not at each key, because a half-typed name may
        // be invalid or clash with another.
        connect(edNome_, &QLineEdit::editingFinished, this, [this] { applyName(); });
        edEsquerda_ = spin(u"edEsquerda"_s, u"Esquerda (mm)"_s);
        edTopo_ = spin(u"edTopo"_s, u"Topo (mm)"_s);
        edLargura_ = spin(u"edLargura"_s, u"Largura (mm)"_s);
        edAltura_ = spin(u"edAltura"_s, u"Altura (mm)"_s);
        // The four boxes share one handler that reads them together, since place() needs the
        // complete rectangle.
        for (QDoubleSpinBox *s : {edEsquerda_, edTopo_, edLargura_, edAltura_})
            connect(s, &QDoubleSpinBox::valueChanged, this, [this] { applyGeometry(); });
        edAlturaFaixa_ = spin(u"edAlturaFaixa"_s, u"Altura da faixa (mm)"_s);
        connect(edAlturaFaixa_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
            // Writes the band directly. Changed() then lays the strips out again, which moves the
            // bands below it.
            if (Band *b = band(); b && !loading_ && b->height != v) {
                b->height = v;
                d_->Changed();
            }
        });
        ckVisivel_ = check(u"ckVisivel"_s, u"Visível"_s, [this](bool on) {
            // The element is tried first because the band is also set while one of its elements is
            // selected; the other order would hide the whole band.
            if (Element *e = element())
                e->visible = on;
            else if (Band *b = band())
                b->visible = on;
        });

        edTexto_ = new QPlainTextEdit(this);
        edTexto_->setObjectName(u"edTexto"_s);
        edTexto_->setFixedHeight(64);
        // Tab then leaves the box for the next row instead of inserting a tab character.
        edTexto_->setTabChangesFocus(true);
        form_->addRow(u"Texto"_s, edTexto_);
        connect(edTexto_, &QPlainTextEdit::textChanged, this, [this] {
            edit([this](Element &e) { e.text = edTexto_->toPlainText(); });
        });
        // The image file, the fixed barcode data and the text box above are three views of the
        // same text member. Refresh() shows at most one of these rows for a kind.
        edArquivo_ = line(u"edArquivo"_s, u"Arquivo da imagem"_s);
        connect(edArquivo_, &QLineEdit::textEdited, this, [this](const QString &t) { edit([&](Element &e) { e.text = t; }); });
        edDados_ = line(u"edDados"_s, u"Dados fixos"_s);
        connect(edDados_, &QLineEdit::textEdited, this, [this](const QString &t) { edit([&](Element &e) { e.text = t; }); });

        cbPipeline_ = combo(u"cbPipeline"_s, u"Pipeline"_s, {});
        connect(cbPipeline_, &QComboBox::currentIndexChanged, this, [this] {
            // The data of an entry is used, not its caption: the first entry reads "(o do
            // relatório)" but carries an empty name, which means the report's own pipeline.
            edit([this](Element &e) { e.pipeline = cbPipeline_->currentData().toString(); });
            // Another pipeline offers other fields. fillFields() keeps the field text already
            // entered.
            if (!loading_)
                fillFields();
        });
        cbCampo_ = combo(u"cbCampo"_s, u"Campo"_s, {});
        // Editable so that a field can be typed that the pipeline does not list, or when there are
        // no bindings to list any.
        cbCampo_->setEditable(true);
        cbCampo_->setInsertPolicy(QComboBox::NoInsert);
        connect(cbCampo_, &QComboBox::currentTextChanged, this,
                [this](const QString &t) { edit([&](Element &e) { e.field = t.trimmed(); }); });
        edFormato_ = line(u"edFormato"_s, u"Formato"_s);
        edFormato_->setPlaceholderText(u"#,0.00  ou  dd/mm/yyyy"_s);
        connect(edFormato_, &QLineEdit::textEdited, this,
                [this](const QString &t) { edit([&](Element &e) { e.displayFormat = t; }); });

        cbFonte_ = new QFontComboBox(this);
        cbFonte_->setObjectName(u"cbFonte"_s);
        cbFonte_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cbFonte_->setMinimumContentsLength(12);
        form_->addRow(u"Fonte"_s, cbFonte_);
        connect(cbFonte_, &QFontComboBox::currentFontChanged, this,
                [this](const QFont &f) { edit([&](Element &e) { e.font.setFamily(f.family()); }); });
        edTamanho_ = spin(u"edTamanho"_s, u"Tamanho (pt)"_s);
        // Set before the handler is connected, because the range pushes the new box's value from 0
        // up to 4.
        edTamanho_->setRange(4, 96);
        connect(edTamanho_, &QDoubleSpinBox::valueChanged, this,
                [this](double v) { edit([&](Element &e) { e.font.setPointSizeF(v); }); });
        // Makes one style box. Whichever is toggled, the handler writes the three styles from the
        // three boxes; it cannot run before they all exist, as it only runs on a toggle.
        auto style = [this](QCheckBox *&box, const QString &name, const QString &label) {
            box = new QCheckBox(label, this);
            box->setObjectName(name);
            form_->addRow(QString(), box);
            connect(box, &QCheckBox::toggled, this, [this] {
                edit([this](Element &e) {
                    e.font.setBold(ckNegrito_->isChecked());
                    e.font.setItalic(ckItalico_->isChecked());
                    e.font.setUnderline(ckSublinhado_->isChecked());
                });
            });
        };
        style(ckNegrito_, u"ckNegrito"_s, u"Negrito"_s);
        style(ckItalico_, u"ckItalico"_s, u"Itálico"_s);
        style(ckSublinhado_, u"ckSublinhado"_s, u"Sublinhado"_s);
        cbAlinhamentoH_ = combo(u"cbAlinhamentoH"_s, u"Alinhamento"_s, {u"Esquerda"_s, u"Centro"_s, u"Direita"_s});
        cbAlinhamentoV_ = combo(u"cbAlinhamentoV"_s, u"Alinhamento vertical"_s, {u"Topo"_s, u"Meio"_s, u"Base"_s});
        for (QComboBox *c : {cbAlinhamentoH_, cbAlinhamentoV_})
            connect(c, &QComboBox::currentIndexChanged, this, [this] {
                edit([this](Element &e) {
                    const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
                    const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
                    // The arrays follow the order of the entries, left-centre-right and
                    // top-middle-bottom. Both parts are written together, and an index of -1 (no
                    // entry) counts as the first.
                    e.alignment = h[std::max(0, cbAlinhamentoH_->currentIndex())] | v[std::max(0, cbAlinhamentoV_->currentIndex())];
                });
            });
        ckExpandir_ = check(u"ckExpandir"_s, u"Expandir com o texto"_s, [this](bool on) {
            if (Element *e = element())
                e->stretch = on;
        });

        // The entry's position is cast straight to the enumeration, and Refresh() casts back, so
        // the captions must stay in the order of the enumeration's values. The same holds for the
        // other choice() boxes below.
        cbCalculo_ = choice(u"cbCalculo"_s, u"Cálculo"_s, {u"Nenhum"_s, u"Soma"_s, u"Contagem"_s},
                            [](Element &e, int i) { e.calc = CalcKind(i); });
        cbReinicio_ = choice(u"cbReinicio"_s, u"Reinicia a cada"_s, {u"Relatório"_s, u"Página"_s, u"Grupo"_s},
                             [](Element &e, int i) { e.reset = ResetKind(i); });
        cbGrupo_ = combo(u"cbGrupo"_s, u"Grupo"_s, {});
        connect(cbGrupo_, &QComboBox::currentIndexChanged, this,
                [this] { edit([this](Element &e) { e.resetGroup = cbGrupo_->currentData().toString(); }); });
        cbSistema_ = choice(u"cbSistema"_s, u"Conteúdo"_s,
                            {u"Número da página"_s, u"Total de páginas"_s, u"Página N de M"_s, u"Data"_s, u"Hora"_s,
                             u"Data e hora"_s},
                            [](Element &e, int i) { e.system = SystemKind(i); });
        cbForma_ = choice(u"cbForma"_s, u"Forma"_s, {u"Retângulo"_s, u"Retângulo arredondado"_s},
                          [](Element &e, int i) { e.shape = ShapeKind(i); });
        edRaio_ = spin(u"edRaio"_s, u"Raio (mm)"_s);
        connect(edRaio_, &QDoubleSpinBox::valueChanged, this, [this](double v) { edit([&](Element &e) { e.radius = v; }); });
        cbLado_ = choice(u"cbLado"_s, u"Lado"_s, {u"Superior"_s, u"Inferior"_s, u"Esquerdo"_s, u"Direito"_s},
                         [](Element &e, int i) { e.line = LineKind(i); });
        edEspessura_ = spin(u"edEspessura"_s, u"Espessura (mm)"_s);
        edEspessura_->setSingleStep(0.05);
        connect(edEspessura_, &QDoubleSpinBox::valueChanged, this,
                [this](double v) { edit([&](Element &e) { e.penWidth = v; }); });
        cbSimbologia_ = choice(u"cbSimbologia"_s, u"Simbologia"_s, {u"Code 128"_s, u"EAN-13"_s},
                               [](Element &e, int i) { e.barcode = BarcodeKind(i); });
        ckMostrarTexto_ = check(u"ckMostrarTexto"_s, u"Mostrar o texto"_s, [this](bool on) {
            if (Element *e = element())
                e->showText = on;
        });
        ckProporcao_ = check(u"ckProporcao"_s, u"Manter a proporção"_s, [this](bool on) {
            if (Element *e = element())
                e->keepAspect = on;
        });
        // Reads the selection through the dialog's canvas, which therefore has to exist before
        // this panel is built.
        Refresh();
    }

    Element *element() const { return d_->SelectedElement(); }
    Band *band() const { return d_->SelectedBand(); }

    // Shows the selection's values and the rows that apply to it.
    void Refresh()
    {
        // Filling the editors fires their change signals. Unguarded, the first box set would write
        // the editors' remaining old values, left from the previous selection, into the new one.
        loading_ = true;
        Element *e = element();
        Band *b = band();
        const Report *r = d_->report_;
        // Label is only a filler when no element is selected; the tests below also ask for an
        // element.
        const ElementKind k = e ? e->kind : ElementKind::Label;
        // Hides the whole row, label included.
        auto show = [this](QWidget *w, bool on) { form_->setRowVisible(w, on); };
        if (e)
            lbTipo_->setText(Designer::KindCaption(k));
        else if (b && r)
            lbTipo_->setText(u"Faixa: "_s + Designer::BandCaption(*b, *r));
        else
            lbTipo_->setText(u"Selecione um elemento ou uma faixa."_s);
        show(edNome_, e);
        for (QDoubleSpinBox *s : {edEsquerda_, edTopo_, edLargura_, edAltura_})
            show(s, e);
        // The band is set for a selected element too, so a band's height is offered only when no
        // element is selected.
        show(edAlturaFaixa_, !e && b);
        show(ckVisivel_, e || b);
        show(edTexto_, e && (k == ElementKind::Label || k == ElementKind::Memo || k == ElementKind::RichText));
        show(edArquivo_, e && k == ElementKind::Image);
        show(edDados_, e && k == ElementKind::Barcode);
        show(cbPipeline_, e && HasField(k));
        show(cbCampo_, e && HasField(k));
        show(edFormato_, e && (k == ElementKind::DBText || k == ElementKind::Variable || k == ElementKind::SystemVariable));
        for (QWidget *w : {static_cast<QWidget *>(cbFonte_), static_cast<QWidget *>(edTamanho_),
                           static_cast<QWidget *>(ckNegrito_), static_cast<QWidget *>(ckItalico_),
                           static_cast<QWidget *>(ckSublinhado_), static_cast<QWidget *>(cbAlinhamentoH_),
                           static_cast<QWidget *>(cbAlinhamentoV_)})
            show(w, e && IsText(k));
        show(ckExpandir_, e && (k == ElementKind::Memo || k == ElementKind::RichText));
        for (QWidget *w : {cbCalculo_, cbReinicio_, cbGrupo_})
            show(w, e && k == ElementKind::Variable);
        show(cbSistema_, e && k == ElementKind::SystemVariable);
        show(cbForma_, e && k == ElementKind::Shape);
        show(edRaio_, e && k == ElementKind::Shape);
        show(cbLado_, e && k == ElementKind::Line);
        show(edEspessura_, e && (k == ElementKind::Shape || k == ElementKind::Line));
        show(cbSimbologia_, e && k == ElementKind::Barcode);
        show(ckMostrarTexto_, e && k == ElementKind::Barcode);
        show(ckProporcao_, e && k == ElementKind::Image);

        if (b && !e) {
            edAlturaFaixa_->setValue(b->height);
            ckVisivel_->setChecked(b->visible);
        }
        if (e) {
            edNome_->setText(e->name);
            ShowGeometry();
            ckVisivel_->setChecked(e->visible);
            // Setting the text, even to the same value, would reset the cursor and the undo
            // history of the box.
            if (edTexto_->toPlainText() != e->text)
                edTexto_->setPlainText(e->text);
            edArquivo_->setText(e->text);
            edDados_->setText(e->text);
            cbPipeline_->clear();
            cbPipeline_->addItem(u"(o do relatório)"_s, QString());
            if (r && r->bindings)
                for (const QString &name : r->bindings->PipelineNames())
                    cbPipeline_->addItem(name, name);
            // Index 0 stands for the report's pipeline and for "not found" alike; the test after
            // the loop tells the two apart by whether the element names a pipeline.
            int pi = 0;
            for (int i = 1; i < cbPipeline_->count(); ++i)
                if (cbPipeline_->itemData(i).toString().compare(e->pipeline, Qt::CaseInsensitive) == 0)
                    pi = i;
            if (pi == 0 && !e->pipeline.isEmpty()) {   // a pipeline the form does not have: shown as it is
                cbPipeline_->addItem(e->pipeline, e->pipeline);
                pi = cbPipeline_->count() - 1;
            }
            cbPipeline_->setCurrentIndex(pi);
            // Needs nothing from the combo above, as it reads the pipeline from the element. It
            // must come before the field text is set, since it rebuilds the list.
            fillFields();
            cbCampo_->setCurrentText(e->field);
            edFormato_->setText(e->displayFormat);
            cbFonte_->setCurrentFont(e->font);
            edTamanho_->setValue(e->font.pointSizeF());
            ckNegrito_->setChecked(e->font.bold());
            ckItalico_->setChecked(e->font.italic());
            ckSublinhado_->setChecked(e->font.underline());
            // Right is tested first, then centre; alignment with neither shows as left.
            cbAlinhamentoH_->setCurrentIndex(e->alignment & Qt::AlignRight ? 2 : e->alignment & Qt::AlignHCenter ? 1 : 0);
            cbAlinhamentoV_->setCurrentIndex(e->alignment & Qt::AlignBottom ? 2 : e->alignment & Qt::AlignVCenter ? 1 : 0);
            ckExpandir_->setChecked(e->stretch);
            cbCalculo_->setCurrentIndex(int(e->calc));
            cbReinicio_->setCurrentIndex(int(e->reset));
            cbGrupo_->clear();
            cbGrupo_->addItem(QString(), QString());
            if (r)
                for (const auto &g : r->groups)
                    cbGrupo_->addItem(g->name, g->name);
            // Compared without regard to case. An element that resets on no particular group
            // matches the empty entry.
            int gi = cbGrupo_->findData(e->resetGroup, Qt::UserRole, Qt::MatchFixedString);
            // A group the report does not have is added as it stands, so that showing the element
            // does not lose its value.
            if (gi < 0) {
                cbGrupo_->addItem(e->resetGroup, e->resetGroup);
                gi = cbGrupo_->count() - 1;
            }
            cbGrupo_->setCurrentIndex(gi);
            cbSistema_->setCurrentIndex(int(e->system));
            cbForma_->setCurrentIndex(int(e->shape));
            edRaio_->setValue(e->radius);
            cbLado_->setCurrentIndex(int(e->line));
            edEspessura_->setValue(e->penWidth);
            cbSimbologia_->setCurrentIndex(int(e->barcode));
            ckMostrarTexto_->setChecked(e->showText);
            ckProporcao_->setChecked(e->keepAspect);
        }
        loading_ = false;
    }

    // Refreshes the four boxes alone, cheaply enough to follow a drag, without rebuilding the
    // combos.
    void ShowGeometry()
    {
        const Element *e = element();
        if (!e)
            return;
        // Puts back the earlier value instead of clearing the flag, because Refresh() calls this
        // midway and still needs it set afterwards.
        const bool was = loading_;
        loading_ = true;
        edEsquerda_->setValue(e->bounds.left());
        edTopo_->setValue(e->bounds.top());
        edLargura_->setValue(e->bounds.width());
        edAltura_->setValue(e->bounds.height());
        loading_ = was;
    }

private:
    QLineEdit *line(const QString &name, const QString &label)
    {
        auto *w = new QLineEdit(this);
        w->setObjectName(name);
        form_->addRow(label, w);
        return w;
    }

    QDoubleSpinBox *spin(const QString &name, const QString &label)
    {
        auto *w = new QDoubleSpinBox(this);
        w->setObjectName(name);
        w->setDecimals(2);
        w->setRange(0, 2000);
        w->setSingleStep(0.5);
        // Reports a typed value only when it is finished. Otherwise typing 125 would apply 1, then
        // 12, and applyGeometry() would rewrite the box between keys.
        w->setKeyboardTracking(false);
        form_->addRow(label, w);
        return w;
    }

    // Used for boxes that apply to an element or a band; the callback picks the target, and the
    // layout is marked as changed after it.
    QCheckBox *check(const QString &name, const QString &label, std::function<void(bool)> apply)
    {
        auto *w = new QCheckBox(label, this);
        w->setObjectName(name);
        form_->addRow(QString(), w);
        connect(w, &QCheckBox::toggled, this, [this, apply](bool on) {
            if (loading_ || (!element() && !band()))
                return;
            apply(on);
            d_->Changed();
        });
        return w;
    }

    // The entries are added before a caller connects a handler, so the index moving from -1 to 0
    // writes nothing.
    QComboBox *combo(const QString &name, const QString &label, const QStringList &items)
    {
        auto *w = new QComboBox(this);
        w->setObjectName(name);
        w->addItems(items);
        form_->addRow(label, w);
        return w;
    }

    QComboBox *choice(const QString &name, const QString &label, const QStringList &items,
                      std::function<void(Element &, int)> apply)
    {
        QComboBox *w = combo(name, label, items);
        connect(w, &QComboBox::currentIndexChanged, this, [this, apply](int i) {
            // Clearing a combo reports index -1, which is no value of the enumeration.
            if (i >= 0)
                edit([&](Element &e) { apply(e, i); });
        });
        return w;
    }

    // Writes an editor's value into the selected element.
    void edit(const std::function<void(Element &)> &apply)
    {
        // Ignores signals that come from filling the editors rather than from the user.
        if (loading_)
            return;
        if (Element *e = element()) {
            apply(*e);
            d_->Changed();
        }
    }

    // Takes over the typed rectangle. Entering 12.34 as the left edge stores 12.3, and the box is
    // then set to show 12.3 too.
    void applyGeometry()
    {
        if (loading_ || !element())
            return;
        const QRectF b(edEsquerda_->value(), edTopo_->value(), edLargura_->value(), edAltura_->value());
        if (d_->canvas_->place(b))
            d_->Changed();
        // Called even when place() changed nothing, since the box may still show a value that was
        // rounded or clamped away.
        ShowGeometry();   // what the page allowed
    }

    void applyName()
    {
        Element *e = element();
        if (loading_ || !e)
            return;
        const QString name = edNome_->text().trimmed();
        if (name == e->name)
            return;
        QString problem;
        static const QRegularExpression valid(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
        // Finding the element itself under the new name is no clash, hence the comparison with e.
        if (!valid.match(name).hasMatch())
            problem = u"Nome inválido: \"%1\". Use letras, números e _, começando por uma letra."_s.arg(name);
        else if (Element *other = d_->report_->FindElement(name); other && other != e)
            problem = u"Já existe um elemento com o nome \"%1\"."_s.arg(name);
        if (!problem.isEmpty()) {
            const QSignalBlocker block(edNome_);
            // The old name goes back before the message is shown. The message box takes the focus,
            // which can end the editing a second time, and that call then finds the name unchanged
            // and returns.
            edNome_->setText(e->name);
            ShowMessageBox(problem, u"Aviso"_s, mb::OK + mb::ICONWARNING);
            return;
        }
        e->name = name;
        d_->Changed();
    }

    // Lists the fields of the element's pipeline, or of the report's when it names none. Without
    // bindings or a matching pipeline the list stays empty and the field can still be typed.
    void fillFields()
    {
        const Element *e = element();
        const Report *r = d_->report_;
        const bool was = loading_;
        loading_ = true;
        // Clearing the combo also clears its text. It is put back under the loading flag, so the
        // element's field is not overwritten by an empty one on the way.
        const QString current = cbCampo_->currentText();
        cbCampo_->clear();
        if (e && r && r->bindings) {
            const QString name = e->pipeline.isEmpty() ? r->pipeline : e->pipeline;
            if (const Pipeline *p = r->bindings->FindPipeline(name))
                cbCampo_->addItems(p->FieldNames());
        }
        cbCampo_->setCurrentText(current);
        loading_ = was;
    }

    Designer *d_;
    QFormLayout *form_;
    // True while the editors are filled by code; their handlers then must not write to the layout.
    bool loading_ = false;
    QLabel *lbTipo_;
    QLineEdit *edNome_, *edArquivo_, *edDados_, *edFormato_;
    QDoubleSpinBox *edEsquerda_, *edTopo_, *edLargura_, *edAltura_, *edAlturaFaixa_, *edTamanho_, *edRaio_, *edEspessura_;
    QCheckBox *ckVisivel_, *ckNegrito_, *ckItalico_, *ckSublinhado_, *ckExpandir_, *ckMostrarTexto_, *ckProporcao_;
    QPlainTextEdit *edTexto_;
    QComboBox *cbPipeline_, *cbCampo_, *cbAlinhamentoH_, *cbAlinhamentoV_, *cbCalculo_, *cbReinicio_, *cbGrupo_,
        *cbSistema_, *cbForma_, *cbLado_, *cbSimbologia_;
    QFontComboBox *cbFonte_;
};

// ---------------------------------------------------------------- designer

Designer::Designer(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmDesigner"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1100, 720);

    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(u"tbDesigner"_s);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    saveAction_ = toolbar->addAction(u"&Gravar"_s);
    saveAction_->setObjectName(u"acGravar"_s);
    saveAction_->setShortcut(QKeySequence::Save);
    saveAction_->setToolTip(u"Grava o layout no arquivo do modelo (Ctrl+S)"_s);
    connect(saveAction_, &QAction::triggered, this, [this] { Save(); });
    QAction *close = toolbar->addAction(u"&Fechar"_s);
    close->setObjectName(u"acFechar"_s);
    connect(close, &QAction::triggered, this, &Designer::reject);
    toolbar->addSeparator();
    toolbar->addWidget(new QLabel(u" Inserir: "_s, toolbar));
    // Each action is appended in the order of AddableKinds(), and AddAction() finds it again by
    // that position.
    for (ElementKind k : AddableKinds()) {
        QAction *a = toolbar->addAction(KindCaption(k));
        a->setObjectName(u"acInserir"_s + QLatin1String(Prefix(k)));
        a->setToolTip(u"Insere: %1 (clique depois na faixa)"_s.arg(KindCaption(k)));
        connect(a, &QAction::triggered, this, [this, k] { StartAdding(k); });
        addActions_ << a;
    }
    toolbar->addSeparator();
    deleteAction_ = toolbar->addAction(u"E&xcluir"_s);
    deleteAction_->setObjectName(u"acExcluir"_s);
    deleteAction_->setToolTip(u"Exclui o elemento selecionado (Del)"_s);
    connect(deleteAction_, &QAction::triggered, this, &Designer::RemoveSelected);

    // The canvas comes before the panel, because the panel's constructor already asks for the
    // selection held by the canvas.
    canvas_ = new DesignerCanvas(this);
    area_ = new QScrollArea(this);
    area_->setObjectName(u"sbPagina"_s);
    area_->setWidget(canvas_);
    area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area_->setBackgroundRole(QPalette::Dark);

    properties_ = new DesignerProperties(this);
    auto *side = new QScrollArea(this);
    side->setObjectName(u"sbPropriedades"_s);
    side->setWidget(properties_);
    // Lets the form take the width of the side pane; only its height scrolls.
    side->setWidgetResizable(true);
    side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    side->setMinimumWidth(360);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(area_);
    splitter->addWidget(side);
    // Extra width goes to the page, while the panel keeps its own.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);

    status_ = new QLabel(this);
    status_->setObjectName(u"lbStatus"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);
    layout->addWidget(status_);
    // Sets the initial empty state. It touches the canvas, the panel, the delete action and the
    // status line, so it has to come last.
    SetReport(nullptr);
}

Designer::~Designer() = default;

// Kinds the toolbar offers. Sub-reports are not among them: those already in a layout are drawn
// and can be moved, but new ones cannot be inserted.
QList<ElementKind> Designer::AddableKinds()
{
    return {ElementKind::Label, ElementKind::DBText, ElementKind::Variable, ElementKind::SystemVariable,
            ElementKind::Memo, ElementKind::RichText, ElementKind::Line, ElementKind::Shape,
            ElementKind::Image, ElementKind::Barcode};
}

QString Designer::KindCaption(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Label: return u"Texto"_s;
    case ElementKind::DBText: return u"Campo"_s;
    case ElementKind::Variable: return u"Variável"_s;
    case ElementKind::SystemVariable: return u"Data/Página"_s;
    case ElementKind::Memo: return u"Memo"_s;
    case ElementKind::RichText: return u"Texto formatado"_s;
    case ElementKind::Line: return u"Linha"_s;
    case ElementKind::Shape: return u"Retângulo"_s;
    case ElementKind::Image: return u"Imagem"_s;
    case ElementKind::Barcode: return u"Código de barras"_s;
    case ElementKind::SubReport: return u"Sub-relatório"_s;
    }
    return {};
}

QString Designer::BandCaption(const Band &band, const Report &report)
{
    // A band knows its kind but not its group, so the group is found by comparing addresses with
    // the header and footer of each one; empty when none matches.
    auto groupOf = [&]() -> QString {
        for (const auto &g : report.groups)
            if (g->header.get() == &band || g->footer.get() == &band)
                return g->name;
        return {};
    };
    switch (band.kind) {
    case BandKind::Title: return u"Título"_s;
    case BandKind::PageHeader: return u"Cabeçalho da página"_s;
    case BandKind::GroupHeader: return u"Cabeçalho do grupo %1"_s.arg(groupOf());
    case BandKind::Detail: return u"Detalhe"_s;
    case BandKind::GroupFooter: return u"Rodapé do grupo %1"_s.arg(groupOf());
    case BandKind::Summary: return u"Resumo"_s;
    case BandKind::PageFooter: return u"Rodapé da página"_s;
    }
    return {};
}

void Designer::SetReport(Report *report)
{
    // The selection points into the old report, so it goes first, before the pointer is replaced
    // and anything is drawn or refreshed.
    canvas_->setSelection(nullptr, nullptr);
    canvas_->adding_.reset();
    report_ = report;
    // The text form of the whole layout, from which reject() restores it when the user declines to
    // save.
    snapshot_ = report ? TemplateText(*report) : QString();
    modified_ = false;
    savedOnce_ = false;
    canvas_->Relayout();
    SelectionChanged();
    status_->clear();
    UpdateTitle();
}

// Only the name is taken over; nothing is loaded. While it is empty, Save() asks for a file.
void Designer::SetTemplateFile(const QString &fileName)
{
    templateFile_ = fileName;
    UpdateTitle();
}

void Designer::UpdateTitle()
{
    QString title = u"Editor de relatórios"_s;
    if (!templateFile_.isEmpty())
        title += u" - "_s + QFileInfo(templateFile_).fileName();
    if (modified_)
        title += u" *"_s;
    setWindowTitle(title);
}

// To be called after an edit has been written. The layout is rebuilt each time, because a change
// of band height moves the strips that follow.
void Designer::Changed()
{
    modified_ = true;
    canvas_->Relayout();
    UpdateTitle();
    Q_EMIT layoutChanged();
}

// Used when the bounds were changed on the canvas. It does not mark the layout as modified; the
// caller does that once the change is final.
void Designer::GeometryChanged()
{
    properties_->ShowGeometry();
}

// Brings the panel and the delete action in line with the canvas. setSelection() does not do this
// by itself.
void Designer::SelectionChanged()
{
    properties_->Refresh();
    deleteAction_->setEnabled(canvas_->selected_ != nullptr);
}

Element *Designer::SelectedElement() const
{
    return canvas_->selected_;
}

Band *Designer::SelectedBand() const
{
    return canvas_->selectedBand_;
}

void Designer::SelectElement(Element *element)
{
    canvas_->setSelection(element, nullptr);
    SelectionChanged();
}

void Designer::SelectBand(Band *band)
{
    canvas_->setSelection(nullptr, band);
    SelectionChanged();
}

QString Designer::UniqueName(ElementKind kind) const
{
    const QString prefix = QLatin1String(Prefix(kind));
    // Counts up from 1 to the first free number: with lb1 and lb3 taken, a new label becomes lb2.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!report_ || !report_->FindElement(name))
            return name;
    }
}

// Inserts a new element with a size and content suited to its kind, selects it and returns it;
// null without a report. The band must belong to that report, or the canvas will not find the
// element.
Element *Designer::AddElement(ElementKind kind, Band &band, QPointF position)
{
    if (!report_)
        return nullptr;
    auto e = std::make_unique<Element>(kind);
    e->name = UniqueName(kind);
    QSizeF size(30, 5);
    switch (kind) {
    case ElementKind::Label:
        e->text = u"Texto"_s;
        break;
    case ElementKind::Variable:
        // A count works at once, whereas a sum without a field would be refused by CheckElements()
        // on saving.
        e->calc = CalcKind::Count;
        break;
    case ElementKind::SystemVariable:
        e->system = SystemKind::PageNoOfCount;
        size = {40, 5};
        break;
    case ElementKind::Memo:
    case ElementKind::RichText:
        e->text = u"Texto"_s;
        size = {60, 15};
        break;
    case ElementKind::Line:
        size = {50, 1};
        break;
    case ElementKind::Shape:
        size = {40, 15};
        break;
    case ElementKind::Image:
        size = {25, 25};
        break;
    case ElementKind::Barcode:
        e->text = u"123456"_s;
        size = {40, 15};
        break;
    default:
        break;
    }
    e->bounds = QRectF(QPointF(Round1(position.x()), Round1(position.y())), size);
    // Ownership passes to the band. The element sits behind its own pointer, so the reference
    // stays good when the band's list grows.
    Element &added = band.Add(std::move(e));
    canvas_->Relayout();
    SelectElement(&added);
    // Clamps against the selected element's band, so it must follow the selection. A label 30 mm
    // wide dropped at 180 on a 190 mm page moves back to 160.
    canvas_->place(added.bounds);   // kept on the page
    // The selection filled the panel before the bounds were clamped, so the numbers are shown
    // again.
    properties_->ShowGeometry();
    status_->setText(u"Inserido: %1 \"%2\"."_s.arg(KindCaption(kind), added.name));
    Changed();
    return &added;
}

void Designer::RemoveSelected()
{
    Element *e = canvas_->selected_;
    // Gives null when nothing is selected, which the next test catches.
    Band *band = canvas_->bandOf(e);
    if (!e || !band)
        return;
    // Copied now, because the element is gone by the time the message is written.
    const QString name = e->name;
    // The selection moves to the band before the erase; otherwise the canvas would hold a pointer
    // to a deleted element.
    canvas_->setSelection(nullptr, band);
    std::erase_if(band->elements, [e](const std::unique_ptr<Element> &el) { return el.get() == e; });
    SelectionChanged();
    status_->setText(u"Excluído: \"%1\"."_s.arg(name));
    Changed();
}

// Only arms the canvas; the element is made by the next left click on a band. The focus goes to
// the canvas so that Escape can cancel.
void Designer::StartAdding(ElementKind kind)
{
    canvas_->adding_ = kind;
    canvas_->setCursor(Qt::CrossCursor);
    canvas_->setFocus();
    status_->setText(u"Clique na faixa onde inserir: %1."_s.arg(KindCaption(kind)));
}

QWidget *Designer::Canvas() const
{
    return canvas_;
}

double Designer::Scale() const
{
    return kScale;
}

// In canvas pixels, rounded to whole ones.
QRect Designer::ElementRect(const Element &element) const
{
    return canvas_->elementRectF(element).toRect();
}

QPoint Designer::BandPoint(const Band &band, QPointF mm) const
{
    return canvas_->bandPoint(band, mm).toPoint();
}

// Null for a kind the toolbar does not offer, such as a sub-report.
QAction *Designer::AddAction(ElementKind kind) const
{
    const int i = int(AddableKinds().indexOf(kind));
    return i < 0 ? nullptr : addActions_.value(i);
}

// Returns true only when the file was written. After a cancelled dialog, a failed check or a
// failed write, the file name, the snapshot and the modified mark stay as they were.
bool Designer::Save()
{
    if (!report_)
        return false;
    QString file = templateFile_;
    if (file.trimmed().isEmpty()) {
        QFileDialog dialog(this, u"Gravar modelo de relatório"_s);
        dialog.setObjectName(u"dlgGravarModelo"_s);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(u"Modelos de relatório (*.rtm *.RTM *.r80 *.R80 *.r40 *.R40)"_s);
        dialog.setDefaultSuffix(u"rtm"_s);
        if (ExecModal(dialog) != QDialog::Accepted)
            return false;
        // value(0) gives an empty string when the list is empty, which the next test treats as a
        // cancel.
        file = dialog.selectedFiles().value(0);
        if (file.isEmpty())
            return false;
    }
    const QString source = QFileInfo(file).fileName();
    try {
        // a layout the report form cannot load back is not written
        report_->CheckBindings(source);
        CheckElements(*report_, source);
        SaveTemplate(*report_, file);
    } catch (const Exception &e) {
        ShowMessageBox(e.Message(), u"Erro"_s, mb::OK + mb::ICONERROR);
        return false;
    }
    // Kept only now, after the write, so that a failed first save asks for a name again.
    templateFile_ = file;
    // A later close without saving goes back to this state, not to the one first opened.
    snapshot_ = TemplateText(*report_);
    modified_ = false;
    // Stays set when later changes are discarded, since the file has been written all the same;
    // only SetReport() clears it.
    savedOnce_ = true;
    status_->setText(u"Modelo gravado em %1."_s.arg(file));
    UpdateTitle();
    return true;
}

// Also reached through Escape and the window's close button, so the question about unsaved changes
// cannot be passed by.
void Designer::reject()
{
    if (modified_ && report_) {
        const int answer = ShowMessageBox(u"O layout do relatório foi alterado. Gravar as alterações?"_s,
                                          u"Confirmação"_s, mb::YESNOCANCEL + mb::ICONQUESTION);
        if (answer == mb::IDCANCEL)
            return;
        if (answer == mb::IDYES) {
            // A save that failed or was cancelled keeps the dialog open, with the changes still in
            // it.
            if (!Save())
                return;
        } else {
            // back to the layout as it was opened (or last saved)
            canvas_->setSelection(nullptr, nullptr);
            try {
                // Rewrites the caller's report in place. The selection was dropped just before, as
                // its pointers may not outlive the load.
                LoadTemplateText(*report_, snapshot_);
            } catch (const Exception &e) {
                ShowMessageBox(e.Message(), u"Erro"_s, mb::OK + mb::ICONERROR);
            }
            modified_ = false;
            // The strips still point to the bands from before the load and have to be rebuilt
            // before the next paint.
            canvas_->Relayout();
            SelectionChanged();
            UpdateTitle();
        }
    }
    // The dialog may be shown again, and a waiting insertion must not act on its first click.
    canvas_->adding_.reset();
    QDialog::reject();
}

} // namespace report
