#include "platform/report/template.h"

#include "platform/exception.h"
#include "platform/report/report.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QIODevice>
#include <QList>
#include <QRectF>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>
#include <vector>

namespace report {

QStringList TemplateExtensions()
{
    return {QStringLiteral(".RTM"), QStringLiteral(".R80"), QStringLiteral(".R40")};
}

namespace {

const char *const kElementKinds[] = {"Label", "DBText", "Variable", "SystemVariable", "Memo", "RichText",
                                     "Line", "Shape", "Image", "Barcode", "SubReport"};
const char *const kCalc[] = {"None", "Sum", "Count"};
const char *const kReset[] = {"Report", "Page", "Group"};
const char *const kSystem[] = {"PageNo", "PageCount", "PageNoOfCount", "Date", "Time", "DateTime"};
const char *const kShape[] = {"Rectangle", "RoundRect"};
const char *const kLine[] = {"Top", "Bottom", "Left", "Right"};
const char *const kBarcode[] = {"Code128", "EAN13"};

template <size_t N>
int enumIndex(const char *const (&names)[N], const QString &word)
{
    for (size_t i = 0; i < N; ++i)
        if (word.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString num(double v)
{
    return QString::number(v, 'g', 10);
}

QString quoted(const QString &s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

QString fontText(const QFont &f)
{
    QString s = quoted(f.family()) + QLatin1Char(' ') + num(f.pointSizeF());
    if (f.bold())
        s += QStringLiteral(" Bold");
    if (f.italic())
        s += QStringLiteral(" Italic");
    if (f.underline())
        s += QStringLiteral(" Underline");
    return s;
}

QString alignmentText(Qt::Alignment a)
{
    QString h = a & Qt::AlignRight ? QStringLiteral("Right") : a & Qt::AlignHCenter ? QStringLiteral("Center") : QStringLiteral("Left");
    QString v = a & Qt::AlignBottom ? QStringLiteral("Bottom") : a & Qt::AlignVCenter ? QStringLiteral("Middle") : QStringLiteral("Top");
    return h + QLatin1Char(' ') + v;
}

class Writer {
public:
    QString out;
    int depth = 0;
    void line(const QString &s) { out += QString(depth * 2, QLatin1Char(' ')) + s + QLatin1Char('\n'); }
    void prop(const QString &key, const QString &value) { line(key + QStringLiteral(" = ") + value); }
    void text(const QString &key, const QString &value) { if (!value.isEmpty()) prop(key, quoted(value)); }

    void report(const Report &r, bool outer)
    {
        line(QStringLiteral("object Report ") + (r.name.isEmpty() ? QStringLiteral("Report") : r.name));
        ++depth;
        text(QStringLiteral("DocumentName"), r.documentName);
        text(QStringLiteral("Pipeline"), r.pipeline);
        if (outer) {
            prop(QStringLiteral("Paper"), r.paperName);
            prop(QStringLiteral("PaperSize"), num(r.paperWidth) + QLatin1Char(' ') + num(r.paperHeight));
            prop(QStringLiteral("Orientation"), r.landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
            prop(QStringLiteral("Margins"), num(r.marginLeft) + QLatin1Char(' ') + num(r.marginTop) + QLatin1Char(' ')
                                                + num(r.marginRight) + QLatin1Char(' ') + num(r.marginBottom));
            if (r.columns > 1) {
                prop(QStringLiteral("Columns"), QString::number(r.columns));
                prop(QStringLiteral("ColumnWidth"), num(r.columnWidth));
                prop(QStringLiteral("ColumnSpacing"), num(r.columnSpacing));
            }
        }
        band(QStringLiteral("Title"), r.title.get());
        band(QStringLiteral("PageHeader"), r.pageHeader.get());
        for (const auto &g : r.groups) {
            line(QStringLiteral("object Group ") + g->name);
            ++depth;
            text(QStringLiteral("BreakField"), g->breakField);
            if (g->newPage)
                prop(QStringLiteral("NewPage"), QStringLiteral("True"));
            if (g->keepTogether)
                prop(QStringLiteral("KeepTogether"), QStringLiteral("True"));
            band(QStringLiteral("GroupHeader"), g->header.get());
            band(QStringLiteral("GroupFooter"), g->footer.get());
            --depth;
            line(QStringLiteral("end"));
        }
        band(QStringLiteral("Detail"), r.detail.get());
        band(QStringLiteral("Summary"), r.summary.get());
        band(QStringLiteral("PageFooter"), r.pageFooter.get());
        --depth;
        line(QStringLiteral("end"));
    }

    void band(const QString &kind, const Band *b)
    {
        if (!b)
            return;
        line(QStringLiteral("object ") + kind + (b->name.isEmpty() ? QString() : QLatin1Char(' ') + b->name));
        ++depth;
        prop(QStringLiteral("Height"), num(b->height));
        if (!b->visible)
            prop(QStringLiteral("Visible"), QStringLiteral("False"));
        text(QStringLiteral("OnBeforePrint"), b->onBeforePrint);
        for (const auto &e : b->elements)
            element(*e);
        --depth;
        line(QStringLiteral("end"));
    }

    void element(const Element &e)
    {
        line(QStringLiteral("object ") + QLatin1String(kElementKinds[int(e.kind)]) + QLatin1Char(' ') + e.name);
        ++depth;
        const QRectF &b = e.bounds;
        prop(QStringLiteral("Bounds"), num(b.left()) + QLatin1Char(' ') + num(b.top()) + QLatin1Char(' ') + num(b.width())
                                           + QLatin1Char(' ') + num(b.height()));
        if (!e.visible)
            prop(QStringLiteral("Visible"), QStringLiteral("False"));
        text(QStringLiteral("Text"), e.text);
        text(QStringLiteral("Pipeline"), e.pipeline);
        text(QStringLiteral("Field"), e.field);
        text(QStringLiteral("DisplayFormat"), e.displayFormat);
        switch (e.kind) {
        case ElementKind::Label: case ElementKind::DBText: case ElementKind::Variable: case ElementKind::SystemVariable:
        case ElementKind::Memo: case ElementKind::RichText:
            prop(QStringLiteral("Font"), fontText(e.font));
            prop(QStringLiteral("Alignment"), alignmentText(e.alignment));
            break;
        default:
            break;
        }
        if (e.stretch)
            prop(QStringLiteral("Stretch"), QStringLiteral("True"));
        if (e.kind == ElementKind::Variable) {
            prop(QStringLiteral("Calc"), QLatin1String(kCalc[int(e.calc)]));
            prop(QStringLiteral("Reset"), QLatin1String(kReset[int(e.reset)]));
            text(QStringLiteral("ResetGroup"), e.resetGroup);
        }
        if (e.kind == ElementKind::SystemVariable)
            prop(QStringLiteral("System"), QLatin1String(kSystem[int(e.system)]));
        if (e.kind == ElementKind::Shape) {
            prop(QStringLiteral("Shape"), QLatin1String(kShape[int(e.shape)]));
            prop(QStringLiteral("Radius"), num(e.radius));
        }
        if (e.kind == ElementKind::Line)
            prop(QStringLiteral("Line"), QLatin1String(kLine[int(e.line)]));
        if (e.kind == ElementKind::Shape || e.kind == ElementKind::Line)
            prop(QStringLiteral("PenWidth"), num(e.penWidth));
        if (e.kind == ElementKind::Barcode) {
            prop(QStringLiteral("Symbology"), QLatin1String(kBarcode[int(e.barcode)]));
            prop(QStringLiteral("ShowText"), e.showText ? QStringLiteral("True") : QStringLiteral("False"));
        }
        if (e.kind == ElementKind::Image)
            prop(QStringLiteral("KeepAspect"), e.keepAspect ? QStringLiteral("True") : QStringLiteral("False"));
        text(QStringLiteral("OnBeforePrint"), e.onBeforePrint);
        text(QStringLiteral("OnGetText"), e.onGetText);
        text(QStringLiteral("OnCalc"), e.onCalc);
        if (e.kind == ElementKind::SubReport) {
            QStringList links;
            for (const auto &l : e.links)
                links << l.first + QLatin1Char('=') + l.second;
            text(QStringLiteral("Links"), links.join(QLatin1Char(';')));
            if (e.sub)
                report(*e.sub, false);
        }
        --depth;
        line(QStringLiteral("end"));
    }
};

// ---- reading

struct Line {
    int number;
    QString keyword;   // "object", "end" or a property name
    QString kind, name;   // object lines
    QString value;        // property lines: the raw value text
};

class Parser {
public:
    Parser(const QString &text, const QString &source) : source_(source)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QString t = lines.at(i).trimmed();
            if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
                continue;
            Line l{i + 1, {}, {}, {}, {}};
            if (t == QLatin1String("end")) {
                l.keyword = t;
            } else if (t.startsWith(QLatin1String("object "))) {
                const QStringList parts = t.mid(7).simplified().split(QLatin1Char(' '));
                l.keyword = QStringLiteral("object");
                l.kind = parts.value(0);
                l.name = parts.value(1);
                if (parts.size() > 2)
                    fail(l.number, QStringLiteral("linha malformada: %1").arg(t));
            } else {
                const int eq = int(t.indexOf(QLatin1Char('=')));
                if (eq <= 0)
                    fail(l.number, QStringLiteral("linha malformada: %1").arg(t));
                l.keyword = t.left(eq).trimmed();
                l.value = t.mid(eq + 1).trimmed();
            }
            lines_.push_back(l);
        }
    }

    std::unique_ptr<Report> Parse()
    {
        if (lines_.empty() || lines_.front().keyword != QLatin1String("object")
            || lines_.front().kind.compare(QLatin1String("Report"), Qt::CaseInsensitive) != 0)
            fail(lines_.empty() ? 1 : lines_.front().number, QStringLiteral("o modelo não começa com \"object Report\"."));
        auto r = std::make_unique<Report>();
        const Line &first = next();
        report(*r, first);
        if (pos_ < lines_.size())
            fail(lines_.at(pos_).number, QStringLiteral("texto após o fim do relatório."));
        return r;
    }

private:
    [[noreturn]] void fail(int line, const QString &what) const
    {
        throw Exception(QStringLiteral("%1, linha %2: %3").arg(source_.isEmpty() ? QStringLiteral("Modelo") : source_)
                            .arg(line).arg(what));
    }

    const Line &next()
    {
        if (pos_ >= lines_.size())
            fail(lines_.empty() ? 1 : lines_.back().number, QStringLiteral("falta \"end\"."));
        return lines_.at(pos_++);
    }

    // A quoted string value with its escapes; "rest" gets what follows it.
    QString unquote(const Line &l, const QString &v, QString *rest = nullptr) const
    {
        if (!v.startsWith(QLatin1Char('"'))) {
            if (rest) {
                const int sp = int(v.indexOf(QLatin1Char(' ')));
                *rest = sp < 0 ? QString() : v.mid(sp + 1).trimmed();
                return sp < 0 ? v : v.left(sp);
            }
            return v;
        }
        QString out;
        int i = 1;
        for (; i < v.size(); ++i) {
            const QChar c = v.at(i);
            if (c == QLatin1Char('"'))
                break;
            if (c == QLatin1Char('\\') && i + 1 < v.size()) {
                const QChar n = v.at(++i);
                out += n == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : n == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                     : n == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : n;
            } else {
                out += c;
            }
        }
        if (i >= v.size())
            fail(l.number, QStringLiteral("texto sem aspas de fechamento."));
        if (rest)
            *rest = v.mid(i + 1).trimmed();
        else if (!v.mid(i + 1).trimmed().isEmpty())
            fail(l.number, QStringLiteral("texto após as aspas: %1").arg(v));
        return out;
    }

    QList<double> numbers(const Line &l, int count) const
    {
        const QStringList parts = l.value.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QList<double> out;
        for (const QString &p : parts) {
            bool ok = false;
            out << p.toDouble(&ok);
            if (!ok)
                fail(l.number, QStringLiteral("número inválido em %1: %2").arg(l.keyword, p));
        }
        if (out.size() != count)
            fail(l.number, QStringLiteral("%1 pede %2 números.").arg(l.keyword).arg(count));
        return out;
    }

    double number(const Line &l) const { return numbers(l, 1).first(); }

    bool boolean(const Line &l) const
    {
        if (l.value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (l.value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        fail(l.number, QStringLiteral("valor lógico inválido em %1: %2").arg(l.keyword, l.value));
    }

    template <size_t N>
    int choice(const Line &l, const char *const (&names)[N]) const
    {
        const int i = enumIndex(names, l.value);
        if (i < 0)
            fail(l.number, QStringLiteral("valor inválido em %1: %2").arg(l.keyword, l.value));
        return i;
    }

    [[noreturn]] void unknownProperty(const Line &l) const
    {
        fail(l.number, QStringLiteral("propriedade desconhecida: %1").arg(l.keyword));
    }

    bool is(const Line &l, const char *key) const { return l.keyword.compare(QLatin1String(key), Qt::CaseInsensitive) == 0; }

    void report(Report &r, const Line &head)
    {
        r.name = head.name;
        for (;;) {
            const Line &l = next();
            if (l.keyword == QLatin1String("end"))
                return;
            if (l.keyword == QLatin1String("object")) {
                const QString k = l.kind;
                auto bandInto = [&](std::unique_ptr<Band> &slot, BandKind kind) {
                    slot = std::make_unique<Band>(kind);
                    band(*slot, l);
                };
                if (k == QLatin1String("Title")) bandInto(r.title, BandKind::Title);
                else if (k == QLatin1String("PageHeader")) bandInto(r.pageHeader, BandKind::PageHeader);
                else if (k == QLatin1String("Detail")) bandInto(r.detail, BandKind::Detail);
                else if (k == QLatin1String("Summary")) bandInto(r.summary, BandKind::Summary);
                else if (k == QLatin1String("PageFooter")) bandInto(r.pageFooter, BandKind::PageFooter);
                else if (k == QLatin1String("Group")) group(r, l);
                else fail(l.number, QStringLiteral("objeto desconhecido no relatório: %1").arg(k));
                continue;
            }
            if (is(l, "DocumentName")) r.documentName = unquote(l, l.value);
            else if (is(l, "Pipeline")) r.pipeline = unquote(l, l.value);
            else if (is(l, "Paper")) { r.paperName = unquote(l, l.value); }
            else if (is(l, "PaperSize")) { auto n = numbers(l, 2); r.paperWidth = n[0]; r.paperHeight = n[1]; }
            else if (is(l, "Orientation")) {
                if (l.value.compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0) r.landscape = true;
                else if (l.value.compare(QLatin1String("Portrait"), Qt::CaseInsensitive) == 0) r.landscape = false;
                else fail(l.number, QStringLiteral("valor inválido em Orientation: %1").arg(l.value));
            }
            else if (is(l, "Margins")) { auto n = numbers(l, 4); r.marginLeft = n[0]; r.marginTop = n[1]; r.marginRight = n[2]; r.marginBottom = n[3]; }
            else if (is(l, "Columns")) r.columns = std::max(1, int(number(l)));
            else if (is(l, "ColumnWidth")) r.columnWidth = number(l);
            else if (is(l, "ColumnSpacing")) r.columnSpacing = number(l);
            else unknownProperty(l);
        }
    }

    void group(Report &r, const Line &head)
    {
        auto g = std::make_unique<Group>();
        g->name = head.name;
        for (;;) {
            const Line &l = next();
            if (l.keyword == QLatin1String("end"))
                break;
            if (l.keyword == QLatin1String("object")) {
                if (l.kind == QLatin1String("GroupHeader")) { g->header = std::make_unique<Band>(BandKind::GroupHeader); band(*g->header, l); }
                else if (l.kind == QLatin1String("GroupFooter")) { g->footer = std::make_unique<Band>(BandKind::GroupFooter); band(*g->footer, l); }
                else fail(l.number, QStringLiteral("objeto desconhecido no grupo: %1").arg(l.kind));
                continue;
            }
            if (is(l, "BreakField")) g->breakField = unquote(l, l.value);
            else if (is(l, "NewPage")) g->newPage = boolean(l);
            else if (is(l, "KeepTogether")) g->keepTogether = boolean(l);
            else unknownProperty(l);
        }
        r.groups.push_back(std::move(g));
    }

    void band(Band &b, const Line &head)
    {
        b.name = head.name;
        for (;;) {
            const Line &l = next();
            if (l.keyword == QLatin1String("end"))
                return;
            if (l.keyword == QLatin1String("object")) {
                const int kind = enumIndex(kElementKinds, l.kind);
                if (kind < 0)
                    fail(l.number, QStringLiteral("objeto desconhecido na faixa: %1").arg(l.kind));
                auto e = std::make_unique<Element>(ElementKind(kind));
                element(*e, l);
                b.elements.push_back(std::move(e));
                continue;
            }
            if (is(l, "Height")) b.height = number(l);
            else if (is(l, "Visible")) b.visible = boolean(l);
            else if (is(l, "OnBeforePrint")) b.onBeforePrint = unquote(l, l.value);
            else unknownProperty(l);
        }
    }

    void element(Element &e, const Line &head)
    {
        e.name = head.name;
        for (;;) {
            const Line &l = next();
            if (l.keyword == QLatin1String("end"))
                return;
            if (l.keyword == QLatin1String("object")) {
                if (e.kind != ElementKind::SubReport || l.kind != QLatin1String("Report"))
                    fail(l.number, QStringLiteral("objeto desconhecido em %1: %2").arg(e.name, l.kind));
                e.sub = std::make_unique<Report>();
                report(*e.sub, l);
                continue;
            }
            if (is(l, "Bounds")) { auto n = numbers(l, 4); e.bounds = QRectF(n[0], n[1], n[2], n[3]); }
            else if (is(l, "Visible")) e.visible = boolean(l);
            else if (is(l, "Text")) e.text = unquote(l, l.value);
            else if (is(l, "Pipeline")) e.pipeline = unquote(l, l.value);
            else if (is(l, "Field")) e.field = unquote(l, l.value);
            else if (is(l, "DisplayFormat")) e.displayFormat = unquote(l, l.value);
            else if (is(l, "Font")) font(e, l);
            else if (is(l, "Alignment")) alignment(e, l);
            else if (is(l, "Stretch")) e.stretch = boolean(l);
            else if (is(l, "Calc")) e.calc = CalcKind(choice(l, kCalc));
            else if (is(l, "Reset")) e.reset = ResetKind(choice(l, kReset));
            else if (is(l, "ResetGroup")) e.resetGroup = unquote(l, l.value);
            else if (is(l, "System")) e.system = SystemKind(choice(l, kSystem));
            else if (is(l, "Shape")) e.shape = ShapeKind(choice(l, kShape));
            else if (is(l, "Radius")) e.radius = number(l);
            else if (is(l, "Line")) e.line = LineKind(choice(l, kLine));
            else if (is(l, "PenWidth")) e.penWidth = number(l);
            else if (is(l, "Symbology")) e.barcode = BarcodeKind(choice(l, kBarcode));
            else if (is(l, "ShowText")) e.showText = boolean(l);
            else if (is(l, "KeepAspect")) e.keepAspect = boolean(l);
            else if (is(l, "OnBeforePrint")) e.onBeforePrint = unquote(l, l.value);
            else if (is(l, "OnGetText")) e.onGetText = unquote(l, l.value);
            else if (is(l, "OnCalc")) e.onCalc = unquote(l, l.value);
            else if (is(l, "Links")) {
                e.links.clear();
                for (const QString &pair : unquote(l, l.value).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                    const int eq = int(pair.indexOf(QLatin1Char('=')));
                    if (eq <= 0)
                        fail(l.number, QStringLiteral("ligação inválida: %1").arg(pair));
                    e.links.append({pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed()});
                }
            }
            else unknownProperty(l);
        }
    }

    void font(Element &e, const Line &l)
    {
        QString rest;
        const QString family = unquote(l, l.value, &rest);
        const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const double size = words.value(0).toDouble(&ok);
        if (!ok || size <= 0)
            fail(l.number, QStringLiteral("tamanho de fonte inválido: %1").arg(l.value));
        QFont f(family);
        f.setPointSizeF(size);
        for (int i = 1; i < words.size(); ++i) {
            const QString &w = words.at(i);
            if (w.compare(QLatin1String("Bold"), Qt::CaseInsensitive) == 0) f.setBold(true);
            else if (w.compare(QLatin1String("Italic"), Qt::CaseInsensitive) == 0) f.setItalic(true);
            else if (w.compare(QLatin1String("Underline"), Qt::CaseInsensitive) == 0) f.setUnderline(true);
            else fail(l.number, QStringLiteral("estilo de fonte desconhecido: %1").arg(w));
        }
        e.font = f;
    }

    void alignment(Element &e, const Line &l)
    {
        Qt::Alignment a;
        for (const QString &w : l.value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (w.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0) a |= Qt::AlignLeft;
            else if (w.compare(QLatin1String("Center"), Qt::CaseInsensitive) == 0) a |= Qt::AlignHCenter;
            else if (w.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0) a |= Qt::AlignRight;
            else if (w.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0) a |= Qt::AlignTop;
            else if (w.compare(QLatin1String("Middle"), Qt::CaseInsensitive) == 0) a |= Qt::AlignVCenter;
            else if (w.compare(QLatin1String("Bottom"), Qt::CaseInsensitive) == 0) a |= Qt::AlignBottom;
            else fail(l.number, QStringLiteral("alinhamento desconhecido: %1").arg(w));
        }
        e.alignment = a;
    }

    QString source_;
    std::vector<Line> lines_;
    size_t pos_ = 0;
};

} // namespace

QString TemplateText(const Report &report)
{
    Writer w;
    w.line(QStringLiteral("# Lojara report layout 1"));
    w.report(report, true);
    return w.out;
}

void SaveTemplate(const Report &report, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Não foi possível gravar o modelo %1: %2").arg(fileName, file.errorString()));
    file.write(TemplateText(report).toUtf8());
    if (!file.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o modelo %1: %2").arg(fileName, file.errorString()));
}

void LoadTemplateText(Report &report, const QString &text, const QString &source)
{
    Parser parser(text, source);
    std::unique_ptr<Report> loaded = parser.Parse();
    loaded->bindings = report.bindings;
    std::function<void(Report &)> share = [&](Report &r) {
        for (Band *b : r.Bands())
            for (const auto &e : b->elements)
                if (e->sub) {
                    e->sub->bindings = report.bindings;
                    share(*e->sub);
                }
    };
    share(*loaded);
    loaded->CheckBindings(source.isEmpty() ? QStringLiteral("Modelo") : source);
    Bindings *bindings = report.bindings;
    report = std::move(*loaded);
    report.bindings = bindings;
}

void LoadTemplate(Report &report, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Não foi possível abrir o modelo %1: %2").arg(fileName, file.errorString()));
    LoadTemplateText(report, QString::fromUtf8(file.readAll()), QFileInfo(fileName).fileName());
}

} // namespace report
