/*
 * Lays a report out into a document of pages holding positioned items, in millimetres. Report::Run
 * checks the names the layout uses against its bindings, shares those with the sub-reports and
 * hands over to an Engine, which walks the rows, finds group breaks and sends each band through
 * event, measuring, page break and drawing. Sub-reports run the same row loop from inside the
 * drawing of their band, so page breaks can happen at any depth; the page position and the running
 * variables are therefore shared by the whole run. The page count is filled in at the end, over
 * the finished pages.
 */
#include "platform/report/report.h"

#include "platform/exception.h"
#include "platform/report/document.h"
#include "platform/storedpicture.h"
#include "platform/sysutils.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPair>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace report {

// ---------------------------------------------------------------- model

Element &Band::Add(std::unique_ptr<Element> element)
{
    // The band owns the element. The reference stays good as more are added, because the vector
    // moves the owning pointers and not the elements.
    elements.push_back(std::move(element));
    return *elements.back();
}

void Bindings::AddPipeline(Pipeline *pipeline)
{
    // The key is the lower-case name, so a second pipeline whose name differs only in case
    // replaces the first.
    pipelines_[pipeline->Name().toLower()] = pipeline;
}

Pipeline *Bindings::FindPipeline(const QString &name) const
{
    return pipelines_.value(name.toLower(), nullptr);
}

QStringList Bindings::PipelineNames() const
{
    QStringList names;
    // Names come from the pipelines, not from the lower-case keys, so they keep the case they were
    // given.
    for (const Pipeline *p : pipelines_)
        names << p->Name();
    names.sort(Qt::CaseInsensitive);
    return names;
}

const PrintEvent *Bindings::FindPrintEvent(const QString &name) const
{
    // The result points into the registry itself, so use it at once and do not keep it across a
    // new registration; nullptr means no handler has that name.
    auto it = print_.constFind(name.toLower());
    return it == print_.cend() ? nullptr : &*it;
}

const GetTextEvent *Bindings::FindGetTextEvent(const QString &name) const
{
    auto it = getText_.constFind(name.toLower());
    return it == getText_.cend() ? nullptr : &*it;
}

const CalcEvent *Bindings::FindCalcEvent(const QString &name) const
{
    auto it = calc_.constFind(name.toLower());
    return it == calc_.cend() ? nullptr : &*it;
}

namespace {
QMutex converterMutex;
RichTextConverter &converter()
{
    // Built on first use, so a converter can be set during static initialization of another unit
    // without depending on the order of it.
    static RichTextConverter c;
    return c;
}
} // namespace

void SetRichTextConverter(RichTextConverter c)
{
    QMutexLocker lock(&converterMutex);
    converter() = std::move(c);
}

QString ConvertRichText(const QString &rtf)
{
    RichTextConverter c;
    {
        // The converter is copied under the lock and called outside it. A slow conversion then
        // blocks no other thread, and a converter that itself reaches this lock does not deadlock,
        // as QMutex is not recursive. Without a converter the text comes back unchanged.
        QMutexLocker lock(&converterMutex);
        c = converter();
    }
    return c ? c(rtf) : rtf;
}

// Asking for a band again starts it afresh: the old band is destroyed with its elements, and
// references to it taken earlier no longer hold.
static Band &replaceBand(std::unique_ptr<Band> &slot, BandKind kind, double height)
{
    slot = std::make_unique<Band>(kind, height);
    return *slot;
}

Band &Report::Title(double h) { return replaceBand(title, BandKind::Title, h); }
Band &Report::PageHeader(double h) { return replaceBand(pageHeader, BandKind::PageHeader, h); }
Band &Report::Detail(double h) { return replaceBand(detail, BandKind::Detail, h); }
Band &Report::Summary(double h) { return replaceBand(summary, BandKind::Summary, h); }
Band &Report::PageFooter(double h) { return replaceBand(pageFooter, BandKind::PageFooter, h); }

// The order of the calls is the nesting: the first group added is the outermost. Both bands are
// made even when a height is 0, so the caller can fill them later.
Group &Report::AddGroup(const QString &groupName, const QString &breakField, double headerHeight, double footerHeight)
{
    auto g = std::make_unique<Group>();
    g->name = groupName;
    g->breakField = breakField;
    g->header = std::make_unique<Band>(BandKind::GroupHeader, headerHeight);
    g->footer = std::make_unique<Band>(BandKind::GroupFooter, footerHeight);
    groups.push_back(std::move(g));
    return *groups.back();
}

void Report::SetPaper(const QString &paper)
{
    static const struct { const char *name; double w, h; } sizes[] = {
        {"A4", 210, 297}, {"A5", 148, 210}, {"A3", 297, 420}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}};
    for (const auto &s : sizes)
        if (paper.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0) {
            paperName = QLatin1String(s.name);
            paperWidth = s.w;
            paperHeight = s.h;
            return;
        }
    // An unknown name keeps the width and height already set and changes only the name, so custom
    // sizes can be given before or after this call.
    paperName = QStringLiteral("Custom");
}

// The bands in printing order, leaving out those not defined. Group footers run backwards to close
// the inner group first: with groups A and B the order is title, page header, header A, header B,
// detail, footer B, footer A, summary, page footer.
std::vector<Band *> Report::Bands() const
{
    std::vector<Band *> out;
    auto add = [&](Band *b) { if (b) out.push_back(b); };
    add(title.get());
    add(pageHeader.get());
    for (const auto &g : groups)
        add(g->header.get());
    add(detail.get());
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        add((*it)->footer.get());
    add(summary.get());
    add(pageFooter.get());
    return out;
}

// Searches depth first and returns the first match: an element holding a sub-report is compared
// before the search goes into that sub-report, and its contents come before the elements that
// follow it.
Element *Report::FindElement(const QString &elementName) const
{
    for (Band *b : Bands())
        for (const auto &e : b->elements) {
            if (e->name.compare(elementName, Qt::CaseInsensitive) == 0)
                return e.get();
            if (e->sub)
                if (Element *found = e->sub->FindElement(elementName))
                    return found;
        }
    return nullptr;
}

Band *Report::FindBand(const QString &bandName) const
{
    for (Band *b : Bands()) {
        if (b->name.compare(bandName, Qt::CaseInsensitive) == 0)
            return b;
        for (const auto &e : b->elements)
            if (e->sub)
                if (Band *found = e->sub->FindBand(bandName))
                    return found;
    }
    return nullptr;
}

namespace {

// The kinds that can read a field, and only when one is set; without a field a memo, image or
// barcode falls back on its own text and needs no pipeline.
bool usesPipeline(const Element &e)
{
    switch (e.kind) {
    case ElementKind::DBText: case ElementKind::Variable: case ElementKind::Memo: case ElementKind::RichText:
    case ElementKind::Image: case ElementKind::Barcode:
        return !e.field.isEmpty();
    default:
        return false;
    }
}

QString what(const Component &c)
{
    return c.name.isEmpty() ? QString() : QStringLiteral(" (em \"%1\")").arg(c.name);
}

void checkLevel(const Report &r, const Bindings *b, const QString &prefix, const Pipeline *master)
{
    // An empty name is allowed and gives nullptr, meaning the level has no rows of its own. A name
    // that is given must be registered, so without bindings any named pipeline throws.
    auto pipelineOf = [&](const QString &name) -> Pipeline * {
        if (name.isEmpty())
            return nullptr;
        Pipeline *p = b ? b->FindPipeline(name) : nullptr;
        if (!p)
            throw Exception(QStringLiteral("%1pipeline desconhecido: \"%2\".").arg(prefix, name));
        return p;
    };
    auto checkField = [&](const Pipeline *p, const QString &field, const Component &where) {
        // A pipeline that does not know its fields yet, such as a closed query, passes here;
        // Engine::checkFields looks at it again at the first row.
        if (p && p->FieldsKnown() && !p->HasField(field))
            throw Exception(QStringLiteral("%1campo desconhecido: \"%2.%3\"%4.").arg(prefix, p->Name(), field, what(where)));
    };
    auto checkEvent = [&](const QString &name, bool found, const Component &where) {
        if (!name.isEmpty() && !found)
            throw Exception(QStringLiteral("%1evento desconhecido: \"%2\"%3.").arg(prefix, name, what(where)));
    };
    Pipeline *own = pipelineOf(r.pipeline);
    for (const auto &g : r.groups) {
        // A group breaks when a field of the level's own pipeline changes, so it cannot exist
        // without one.
        if (!own)
            throw Exception(QStringLiteral("%1o grupo \"%2\" não tem pipeline.").arg(prefix, g->name));
        // A bare Component carries the group's name so that the error message can say where the
        // bad break field is.
        Component c;
        c.name = g->name;
        checkField(own, g->breakField, c);
    }
    for (Band *band : r.Bands()) {
        checkEvent(band->onBeforePrint, b && b->FindPrintEvent(band->onBeforePrint), *band);
        for (const auto &e : band->elements) {
            checkEvent(e->onBeforePrint, b && b->FindPrintEvent(e->onBeforePrint), *e);
            checkEvent(e->onGetText, b && b->FindGetTextEvent(e->onGetText), *e);
            checkEvent(e->onCalc, b && b->FindCalcEvent(e->onCalc), *e);
            if (usesPipeline(*e)) {
                // A pipeline named on the element wins over the one of its level.
                Pipeline *p = e->pipeline.isEmpty() ? own : pipelineOf(e->pipeline);
                if (!p)
                    throw Exception(QStringLiteral("%1o campo \"%2\"%3 não tem pipeline.").arg(prefix, e->field, what(*e)));
                checkField(p, e->field, *e);
            }
            if (e->kind == ElementKind::SubReport && e->sub) {
                Pipeline *child = pipelineOf(e->sub->pipeline);
                // In each link the first name is a field of this level's pipeline and the second a
                // field of the sub-report's.
                for (const auto &link : e->links) {
                    checkField(own, link.first, *e);
                    checkField(child, link.second, *e);
                }
                checkLevel(*e->sub, b, prefix, own);
            }
        }
    }
    Q_UNUSED(master);
}

} // namespace

// Throws at the first name that does not resolve, going down into sub-reports; source, when given,
// is put in front of the message to tell which layout it came from.
void Report::CheckBindings(const QString &source) const
{
    checkLevel(*this, bindings, source.isEmpty() ? QString() : source + QStringLiteral(": "), nullptr);
}

// ---------------------------------------------------------------- engine

namespace {

// Text measurement in millimetres, the same on every thread and device.
constexpr int kMeasureDpi = 1200;
const QImage &measureDevice()
{
    // Font metrics take their resolution from the paint device, so a one-pixel image fixed at 1200
    // dpi (1200 / 0.0254, rounded to 47244 dots per metre) makes line breaks independent of screen
    // and printer. Each thread has its own image, so none is shared.
    thread_local QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(kMeasureDpi / 0.0254 + 0.5));
        i.setDotsPerMeterY(int(kMeasureDpi / 0.0254 + 0.5));
        return i;
    }();
    return img;
}

// One measured pixel is 25.4 / 1200, about 0.0212 mm; widths and heights from the metrics are
// multiplied by this before they meet layout sizes.
constexpr double kPxToMm = 25.4 / kMeasureDpi;
const QChar kPageTotal(0x0001);   // stands for the page count until the last page is known

// Breaks text into lines no wider than width (mm), at blanks when it can.
QString wrap(const QString &text, const QFont &font, double width)
{
    const QFontMetricsF fm(font, &measureDevice());
    QStringList out;
    for (const QString &para : text.split(QLatin1Char('\n'))) {
        QString line;
        // Carriage returns are dropped so that text with CR LF line ends breaks once per line and
        // measures no stray character.
        const QStringList words = QString(para).remove(QLatin1Char('\r')).split(QLatin1Char(' '));
        for (const QString &word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The first word is taken whatever its width, so a line is never left empty by a word
            // that does not fit.
            if (line.isEmpty() || fm.horizontalAdvance(candidate) * kPxToMm <= width) {
                line = candidate;
                continue;
            }
            out << line;
            line = word;
        }
        // a single word wider than the line is cut by characters
        while (fm.horizontalAdvance(line) * kPxToMm > width && line.size() > 1) {
            // At least one character is taken off each time, which ends the loop even when the
            // width is narrower than a single character.
            int n = line.size() - 1;
            while (n > 1 && fm.horizontalAdvance(line.left(n)) * kPxToMm > width)
                --n;
            out << line.left(n);
            line = line.mid(n);
        }
        // An empty paragraph also adds its line, which keeps blank lines in the text.
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

// The first line counts its full height and each further one the line spacing, so three lines take
// height + 2 * lineSpacing. Empty text still measures as one line.
double textHeight(const QString &lines, const QFont &font)
{
    const QFontMetricsF fm(font, &measureDevice());
    const int n = int(lines.count(QLatin1Char('\n'))) + 1;
    return (fm.height() + (n - 1) * fm.lineSpacing()) * kPxToMm;
}

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// One report or sub-report while it is being laid out: its rows, its left edge and the variables
// that are calculated at each of its detail rows.
struct Level {
    Report *report;
    Pipeline *pipeline;
    double x;                       // left of the level's bands on the page
    std::vector<Element *> variables;
};

// What an element prints in this placement, resolved before the band is measured.
struct Prepared {
    QString text;
    double height = 0;
    QVariant raw;
    // Set for data fields with a value in a numeric field, so that draw stores the number in the
    // item next to its formatted text.
    bool number = false;
    QImage image;
};

// The state of one run. y_ is where the next band goes and pageNo_ the page being filled; every
// path that breaks a page goes through endPage and then newPage, in that order. Running totals
// live in the report's own Variable elements, so a run changes the report. Run moves the document
// out at its end, so an engine serves one run.
class Engine {
public:
    explicit Engine(Report &root) : root_(root), b_(root.bindings) {}

    Document Run()
    {
        doc_.name = root_.documentName.isEmpty() ? root_.name : root_.documentName;
        printTime_ = QDateTime::currentDateTime();
        left_ = root_.marginLeft;
        newPage();
        Level lv = level(root_, left_);
        if (root_.title)
            place(*root_.title, lv);
        // The title and the rows come before the summary, so that the summary's variables hold the
        // totals of the whole report.
        runRows(lv, nullptr, {});
        if (root_.summary)
            place(*root_.summary, lv);
        closeRow();
        endPage();
        // second pass: the page count is known now
        const QString total = QString::number(doc_.pages.size());
        // A text such as "Página 1 de " followed by the marker becomes "Página 1 de 3" on a
        // three-page document. The item's rectangle is left as it was laid out.
        for (Page &p : doc_.pages)
            for (Item &it : p.items)
                if (it.kind == Item::Text && it.text.contains(kPageTotal))
                    it.text.replace(kPageTotal, total);
        return std::move(doc_);
    }

private:
    // Enters a level and clears its variables, so a sub-report starts its totals anew for each
    // master row. As this runs once per master row, the set keeps a variable from being listed
    // twice in allVariables_.
    Level level(Report &r, double x)
    {
        Level lv{&r, r.pipeline.isEmpty() ? nullptr : b_->FindPipeline(r.pipeline), x, {}};
        for (Band *band : r.Bands())
            for (const auto &e : band->elements)
                if (e->kind == ElementKind::Variable) {
                    e->value = QVariant();
                    lv.variables.push_back(e.get());
                    if (!allVariableSet_.contains(e.get())) {
                        allVariableSet_.insert(e.get());
                        allVariables_.push_back(e.get());
                    }
                }
        return lv;
    }

    Pipeline *pipelineOf(const Element &e, const Level &lv) const
    {
        return e.pipeline.isEmpty() ? lv.pipeline : b_->FindPipeline(e.pipeline);
    }

    // The handler may change the component, for instance hide it, so callers fire the event first
    // and test visible afterwards.
    void fire(const QString &event, Component &c)
    {
        if (event.isEmpty())
            return;
        if (const PrintEvent *h = b_->FindPrintEvent(event))
            (*h)(c);
    }

    // Rows of a level (with the master's link values for a sub-report), their groups and details.
    void runRows(Level &lv, Pipeline *master, const QList<QPair<QString, QString>> &links)
    {
        Report &r = *lv.report;
        // A level without a pipeline prints its detail once, with no groups.
        if (!lv.pipeline) {
            if (r.detail)
                placeDetail(*r.detail, lv);
            return;
        }
        // The master's values are read once, before the sub-report's cursor moves, and compared as
        // text, so a number 7 matches a "7" held as a string.
        QVariantList linkValues;
        for (const auto &link : links)
            linkValues << master->Value(link.first);
        auto matches = [&]() {
            for (int i = 0; i < links.size(); ++i) {
                const QVariant v = lv.pipeline->Value(links.at(i).second);
                if (v.toString() != linkValues.at(i).toString())
                    return false;
            }
            return true;
        };
        const int ng = int(r.groups.size());
        QStringList last(ng);
        bool first = true;
        Pipeline &p = *lv.pipeline;
        // group footers print with the values of their group's last row
        int lastRow = -1;
        // Prints the footers from the innermost group out to the given one. The cursor steps back
        // to the last printed row for this and then returns. When the position here was -1, as at
        // the end of a query, there is nothing to return to and the cursor stays on that last row.
        auto footers = [&](int from) {
            const int here = p.Position();
            if (lastRow >= 0)
                p.SetPosition(lastRow);
            for (int i = ng - 1; i >= from; --i)
                groupFooter(*r.groups.at(i), lv);
            if (here >= 0)
                p.SetPosition(here);
        };
        // A group kept together is laid out where it falls; when it crossed a page and did not
        // start one, the layout goes back to its header and the group starts a new page.
        Attempt attempt;
        int retried = -1;       // the row whose group already moved to a new page
        int resumeHeader = -1;  // after going back: the headers still to place at that row
        // Called once the footers are printed, with the outermost group that ended. If the group
        // being kept together is still running, nothing happens. If it ended on the page where it
        // began, the attempt is closed; otherwise true tells the row loop to start over from the
        // row of the group's header.
        auto ended = [&](int from) {
            if (attempt.group < 0 || from > attempt.group)
                return false;
            const bool crossed = pageNo_ != attempt.pageNo;
            if (crossed) {
                // Going back comes first, so that endPage draws its footer on the page before the
                // group with the totals of that moment. The cursor and the break state then return
                // to the group's first row, as if that row had just been reached.
                restore(attempt);
                endPage();
                newPage();
                retried = attempt.row;
                resumeHeader = attempt.group;
                p.SetPosition(attempt.row);
                last = attempt.last;
                first = attempt.first;
                lastRow = attempt.lastRow;
            }
            attempt.group = -1;
            return crossed;
        };
        for (p.First();;) {
            if (p.Eof()) {
                // Footers print only when some row was laid out. The last group may be one kept
                // together, and going back then carries on the loop from its first row.
                if (!first && ng > 0) {
                    footers(0);
                    if (ended(0))
                        continue;
                }
                break;
            }
            // Rows that belong to another master row are passed over before they can touch groups,
            // totals or lastRow.
            if (!links.isEmpty() && !matches()) {
                p.Next();
                continue;
            }
            if (first)
                checkFields(lv);
            QStringList now;
            for (const auto &g : r.groups)
                now << p.Value(g->breakField).toString();
            // The outermost group whose value changed, or ng for none; the first row opens every
            // group. With groups country and city, going from BR/Rio to BR/Recife gives 1 and
            // closes only the city, while going to PT/Porto gives 0 and closes both.
            int breakAt = first ? 0 : ng;
            for (int i = 0; i < ng && !first; ++i)
                if (now.at(i) != last.at(i)) {
                    breakAt = i;
                    break;
                }
            // After going back, the footers of the previous groups are already on the earlier
            // page, since the snapshot was taken after them; printing them again would double
            // them.
            if (resumeHeader < 0 && !first && breakAt < ng) {
                footers(breakAt);
                if (ended(breakAt))
                    continue;
            }
            // After going back, headers outside the retried group are already placed too. If the
            // row opened groups 0 and 1 and only group 1 is kept together, header 0 stays on the
            // old page and the loop resumes at 1.
            for (int i = std::max(breakAt, resumeHeader); i < ng; ++i) {
                Group &g = *r.groups.at(i);
                // An attempt starts only if no outer group already has one, the pipeline can
                // return to this row and the page holds something, since a group at the top of a
                // page gains nothing by moving. The test against retried stops a group longer than
                // a page from moving again and again: the second time it simply flows on.
                if (g.keepTogether && attempt.group < 0 && p.Position() != retried && p.Position() >= 0
                    && !pageEmpty())
                    attempt = snapshot(i, p.Position(), last, first, lastRow);
                groupHeader(g, lv, first && i == breakAt);
            }
            resumeHeader = -1;
            last = now;
            first = false;
            if (r.detail)
                placeDetail(*r.detail, lv);
            // Taken before Next moves on, so that footers can return to this row.
            lastRow = p.Position();
            p.Next();
        }
    }

    // Where the layout stood before a group kept together: enough to lay it out again.
    struct Attempt {
        // -1 means that no attempt is open.
        int group = -1;
        int row = -1;
        // Counts are enough, not copies: layout only appends pages and items, so cutting both back
        // to these sizes undoes what came later.
        size_t pages = 0, items = 0;
        int pageNo = 0, column = 0;
        double y = 0, bottom = 0, bodyTop = 0, rowTop = 0, rowHeight = 0;
        std::vector<QVariant> values;
        QStringList last;
        bool first = false;
        int lastRow = -1;
    };

    Attempt snapshot(int group, int row, const QStringList &last, bool first, int lastRow) const
    {
        // The values are listed in the order in which the fields of Attempt are declared; a field
        // added there must be added here at the same place.
        Attempt a{group, row, doc_.pages.size(), page_->items.size(), pageNo_, column_, y_, bottom_, bodyTop_,
                  rowTop_, rowHeight_, {}, last, first, lastRow};
        for (const Element *v : allVariables_)
            a.values.push_back(v->value);
        return a;
    }

    void restore(const Attempt &a)
    {
        doc_.pages.resize(a.pages);
        // The page being filled was cut away with the later ones, so page_ must be taken again
        // before its items are trimmed.
        page_ = &doc_.pages.back();
        page_->items.resize(a.items);
        pageNo_ = a.pageNo;
        column_ = a.column;
        y_ = a.y;
        bottom_ = a.bottom;
        bodyTop_ = a.bodyTop;
        rowTop_ = a.rowTop;
        rowHeight_ = a.rowHeight;
        // Variables of a sub-report first entered after the snapshot sit behind these in
        // allVariables_ and keep their values; level clears them when the sub-report is entered
        // again. Print and calculation events fire once more for the rows laid out again.
        for (size_t i = 0; i < a.values.size(); ++i)
            allVariables_[i]->value = a.values[i];
    }

    // Fields of a pipeline opened after the layout was loaded are checked at its first row.
    void checkFields(const Level &lv)
    {
        // Once per report in a run, so a sub-report repeated for many master rows is checked at
        // its first one only.
        if (checked_.contains(lv.report))
            return;
        checked_.insert(lv.report);
        for (Band *band : lv.report->Bands())
            for (const auto &e : band->elements)
                if (usesPipeline(*e)) {
                    Pipeline *p = pipelineOf(*e, lv);
                    if (p && p->FieldsKnown() && !p->HasField(e->field))
                        throw Exception(QStringLiteral("%1: campo desconhecido: \"%2.%3\"%4.")
                                            .arg(root_.name, p->Name(), e->field, what(*e)));
                }
        for (const auto &g : lv.report->groups)
            if (!lv.pipeline->HasField(g->breakField))
                throw Exception(QStringLiteral("%1: campo desconhecido: \"%2.%3\" (em \"%4\").")
                                    .arg(root_.name, lv.pipeline->Name(), g->breakField, g->name));
    }

    void groupHeader(Group &g, Level &lv, bool firstOfReport)
    {
        if (g.newPage && !firstOfReport && !pageEmpty()) {
            // The row of labels is closed before the page changes. newPage leaves column_ alone,
            // so closing later would pull y_ back to the bottom of the old page's row.
            closeRow();
            endPage();
            newPage();
        }
        if (g.header)
            place(*g.header, lv);
    }

    void groupFooter(Group &g, Level &lv)
    {
        if (g.footer)
            place(*g.footer, lv);
        // The footer has just printed the totals, so they can be cleared now for the next group.
        // This happens even when the footer is hidden.
        for (Element *v : lv.variables)
            if (v->reset == ResetKind::Group && v->resetGroup.compare(g.name, Qt::CaseInsensitive) == 0)
                v->value = QVariant();
    }

    // Adds the current row to the level's variables. A null counts as 0, so 10, null and 2.5 sum
    // to 12.5, and an empty variable starts from 0. The onCalc handler runs last and may change
    // the result or, for a variable without Sum or Count, produce it.
    void calculate(Level &lv)
    {
        for (Element *v : lv.variables) {
            if (v->calc == CalcKind::Sum && !v->field.isEmpty()) {
                Pipeline *p = pipelineOf(*v, lv);
                const QVariant x = p ? p->Value(v->field) : QVariant();
                v->value = v->value.toDouble() + x.toDouble();
            } else if (v->calc == CalcKind::Count) {
                v->value = v->value.toLongLong() + 1;
            }
            if (!v->onCalc.isEmpty())
                if (const CalcEvent *h = b_->FindCalcEvent(v->onCalc))
                    (*h)(*v, v->value);
        }
    }

    // ---- pages

    bool pageEmpty() const { return y_ <= bodyTop_ + 1e-6 && column_ == 0; }

    void newPage()
    {
        doc_.pages.push_back(Page{QSizeF(root_.PageWidth(), root_.PageHeight()), {}});
        // Adding a page can move the others in memory, so the pointer is taken afresh each time.
        page_ = &doc_.pages.back();
        ++pageNo_;
        // The previous page's footer has already printed these totals, and the header below should
        // start from none. Variables of sub-reports are included.
        for (Element *v : allVariables_)
            if (v->reset == ResetKind::Page)
                v->value = QVariant();
        y_ = root_.marginTop;
        // The footer's room is reserved from the start of the page: a height of 297 with a bottom
        // margin of 10 and a footer of 8 leaves bands until 279.
        bottom_ = root_.PageHeight() - root_.marginBottom - (root_.pageFooter && root_.pageFooter->visible ? root_.pageFooter->height : 0);
        if (root_.pageHeader) {
            Level lv = rootLevelView();
            Band &h = *root_.pageHeader;
            fire(h.onBeforePrint, h);
            if (h.visible) {
                std::vector<Prepared> prep;
                const double height = prepare(h, lv, prep);
                draw(h, lv, y_, height, prep);   // leaves y_ below the header
            }
        }
        // pageEmpty compares y_ with this mark, so a page holding only its header still counts as
        // empty.
        bodyTop_ = y_;
    }

    // Draws the page footer at its fixed place above the bottom margin, with the variables as they
    // stand. This leaves y_ below the footer, so newPage must follow before another band is
    // placed.
    void endPage()
    {
        if (root_.pageFooter) {
            Level lv = rootLevelView();
            Band &f = *root_.pageFooter;
            fire(f.onBeforePrint, f);
            if (f.visible) {
                std::vector<Prepared> prep;
                const double height = prepare(f, lv, prep);
                draw(f, lv, root_.PageHeight() - root_.marginBottom - f.height, height, prep);
            }
        }
    }

    // Page headers and footers read the root's pipeline even when a sub-report breaks the page.
    // Unlike level, this clears no variables, which would otherwise lose their totals at each
    // page.
    Level rootLevelView()
    {
        return Level{&root_, root_.pipeline.isEmpty() ? nullptr : b_->FindPipeline(root_.pipeline), left_, {}};
    }

    // Ends a row of labels that is not full: y_ goes below its tallest label and the next band
    // starts at the left edge.
    void closeRow()
    {
        if (column_ > 0) {
            y_ = rowTop_ + rowHeight_;
            column_ = 0;
            rowHeight_ = 0;
        }
    }

    // ---- bands

    void place(Band &band, Level &lv)
    {
        closeRow();
        fire(band.onBeforePrint, band);
        if (!band.visible)
            return;
        std::vector<Prepared> prep;
        // The band is measured before the page is chosen, because stretched text can make it
        // taller than its design height. On an empty page it is drawn even if it does not fit,
        // since a new page would offer no more room.
        const double h = prepare(band, lv, prep);
        if (y_ + h > bottom_ + 1e-6 && !pageEmpty()) {
            endPage();
            newPage();
        }
        draw(band, lv, y_, h, prep);
    }

    void placeDetail(Band &band, Level &lv)
    {
        // Columns apply to the root's detail only; sub-reports run down in a single column.
        const bool labels = lv.report == &root_ && root_.columns > 1;
        if (!labels) {
            fire(band.onBeforePrint, band);
            if (!band.visible)
                return;
            std::vector<Prepared> prep;
            const double h = prepare(band, lv, prep);
            if (y_ + h > bottom_ + 1e-6 && !pageEmpty()) {
                endPage();
                newPage();
            }
            // Calculated after the page break and before drawing. A row that moves to a new page
            // then counts in that page's totals and not in those of the page just closed, and a
            // running total printed in the detail includes its own row.
            calculate(lv);
            draw(band, lv, y_, h, prep);
            return;
        }
        fire(band.onBeforePrint, band);
        if (!band.visible)
            return;
        std::vector<Prepared> prep;
        const double h = prepare(band, lv, prep);
        const double contentWidth = root_.PageWidth() - root_.marginLeft - root_.marginRight;
        // With a page 210 wide, margins of 10, three columns and a spacing of 5, each column is
        // (190 - 10) / 3 = 60 wide and they start 0, 65 and 130 from the left margin.
        const double colWidth = root_.columnWidth > 0
            ? root_.columnWidth
            : (contentWidth - (root_.columns - 1) * root_.columnSpacing) / root_.columns;
        // Only the first label of a row may break the page; the others go beside it at the same
        // rowTop_.
        if (column_ == 0) {
            if (y_ + h > bottom_ + 1e-6 && !pageEmpty()) {
                endPage();
                newPage();
            }
            rowTop_ = y_;
            rowHeight_ = 0;
        }
        calculate(lv);
        Level at = lv;
        at.x = lv.x + column_ * (colWidth + root_.columnSpacing);
        // draw moves y_ below the band, but the labels of a row share one top, so y_ is put back
        // until the row is full.
        const double saveY = y_;
        draw(band, at, rowTop_, h, prep);
        y_ = saveY;
        rowHeight_ = std::max(rowHeight_, h);
        if (++column_ >= root_.columns) {
            column_ = 0;
            y_ = rowTop_ + rowHeight_;
            rowHeight_ = 0;
        }
    }

    // Resolves what each element prints and returns the band's height.
    double prepare(Band &band, Level &lv, std::vector<Prepared> &prep)
    {
        double h = band.height;
        // Entries match the band's elements by index; a hidden element keeps an empty one, which
        // draw passes over.
        prep.resize(band.elements.size());
        for (size_t i = 0; i < band.elements.size(); ++i) {
            Element &e = *band.elements[i];
            fire(e.onBeforePrint, e);
            if (!e.visible)
                continue;
            Prepared &pr = prep[i];
            pr.height = e.bounds.height();
            switch (e.kind) {
            case ElementKind::Label:
                pr.text = e.text;
                break;
            case ElementKind::DBText: {
                Pipeline *p = pipelineOf(e, lv);
                pr.raw = p ? p->Value(e.field) : QVariant();
                // A null is not marked as a number, so it does not turn into a 0 in the item.
                pr.number = p && !pr.raw.isNull() && p->IsNumeric(e.field);
                pr.text = p ? p->DisplayText(e.field, e.displayFormat) : QString();
                break;
            }
            case ElementKind::Memo:
            case ElementKind::RichText: {
                QString t = e.text;
                // A field replaces the fixed text, even when its value is empty.
                if (!e.field.isEmpty())
                    if (Pipeline *p = pipelineOf(e, lv))
                        t = p->Value(e.field).toString();
                if (e.kind == ElementKind::RichText)
                    t = ConvertRichText(t);
                pr.text = t;
                break;
            }
            case ElementKind::Image:
                pr.image = image(e, lv);
                break;
            case ElementKind::Barcode: {
                QString data = e.text;
                // Blanks around a value, such as the padding of fixed-width columns, would
                // otherwise be encoded in the bars.
                if (!e.field.isEmpty())
                    if (Pipeline *p = pipelineOf(e, lv))
                        data = p->Value(e.field).toString().trimmed();
                pr.text = data;
                break;
            }
            default:
                break;
            }
            // The handler runs before the text is wrapped, so what it puts in is measured too.
            // Variables and system variables are left to draw, where their values are final.
            if (!e.onGetText.isEmpty() && e.kind != ElementKind::Variable && e.kind != ElementKind::SystemVariable)
                if (const GetTextEvent *g = b_->FindGetTextEvent(e.onGetText))
                    (*g)(e, pr.text);
            if (e.kind == ElementKind::Memo || e.kind == ElementKind::RichText) {
                pr.text = wrap(pr.text, e.font, e.bounds.width());
                // Stretching only grows the element. In a band of height 10, a memo at top 2 with
                // bounds 5 high and text needing 12 makes the band 14 high.
                if (e.stretch)
                    pr.height = std::max(e.bounds.height(), textHeight(pr.text, e.font));
            }
            h = std::max(h, e.bounds.top() + pr.height);
        }
        return h;
    }

    QImage image(const Element &e, const Level &lv)
    {
        QImage img;
        // A field decides alone: if its value is empty, the element's own file name is not used
        // instead, and the null image draws nothing.
        if (!e.field.isEmpty()) {
            Pipeline *p = pipelineOf(e, lv);
            const QVariant v = p ? p->Value(e.field) : QVariant();
            // a picture kept in the data, or the file it names: raster formats only, bounded
            if (v.typeId() == QMetaType::QByteArray)
                img = storedpicture::Read(v.toByteArray());
            else if (!v.toString().isEmpty())
                img = storedpicture::ReadFile(v.toString());
        } else if (!e.text.isEmpty()) {
            img = storedpicture::ReadFile(e.text);
        }
        return img;
    }

    QString systemText(const Element &e)
    {
        switch (e.system) {
        case SystemKind::PageNo:
            return QString::number(pageNo_);
        case SystemKind::PageCount:
            // The count is not known yet; the marker travels in the text until Run replaces it.
            return QString(kPageTotal);
        case SystemKind::PageNoOfCount:
            return QStringLiteral("Página %1 de %2").arg(pageNo_).arg(QString(kPageTotal));
        case SystemKind::Date:
            // The print time is read once at the start of the run, so all pages show the same
            // moment even if the layout passes midnight.
            return FormatValue(printTime_.date(), e.displayFormat);
        case SystemKind::Time:
            return FormatValue(printTime_.time(), e.displayFormat);
        case SystemKind::DateTime:
            // A full format is given here because FormatValue without one leaves out the time at
            // midnight.
            return FormatValue(printTime_, e.displayFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : e.displayFormat);
        }
        return QString();
    }

    void draw(Band &band, Level &lv, double y, double h, std::vector<Prepared> &prep)
    {
        double end = y + h;
        const int startPage = pageNo_;
        for (size_t i = 0; i < band.elements.size(); ++i) {
            Element &e = *band.elements[i];
            if (!e.visible)
                continue;
            const Prepared &pr = prep[i];
            // Element bounds are relative to the band, whose left edge is that of its level. The
            // height comes from prepare, so stretched text gets the room it was measured for.
            QRectF r(lv.x + e.bounds.left(), y + e.bounds.top(), e.bounds.width(), pr.height);
            Item it;
            it.rect = r;
            it.font = e.font;
            it.color = e.color;
            it.alignment = int(e.alignment);
            it.penWidth = e.penWidth;
            switch (e.kind) {
            case ElementKind::Label:
            case ElementKind::DBText:
            case ElementKind::Memo:
            case ElementKind::RichText:
                it.text = pr.text;
                if (e.kind == ElementKind::DBText && pr.number) {
                    it.number = true;
                    it.value = pr.raw.toDouble();
                }
                page_->items.push_back(std::move(it));
                break;
            case ElementKind::Variable:
            case ElementKind::SystemVariable: {
                // Variables are formatted only now, after the row was calculated and the page
                // chosen; the same delay gives system variables the right page number.
                QString text = e.kind == ElementKind::Variable ? FormatValue(e.value, e.displayFormat) : systemText(e);
                if (!e.onGetText.isEmpty())
                    if (const GetTextEvent *g = b_->FindGetTextEvent(e.onGetText))
                        (*g)(e, text);
                it.text = text;
                if (e.kind == ElementKind::Variable && isNumeric(e.value)) {
                    it.number = true;
                    it.value = e.value.toDouble();
                }
                page_->items.push_back(std::move(it));
                break;
            }
            case ElementKind::Line:
                it.kind = Item::Line;
                // A line is one edge of the element's rectangle, so its bounds can match those of
                // the area it borders.
                switch (e.line) {
                case LineKind::Top: it.rect = QRectF(r.topLeft(), r.topRight()); break;
                case LineKind::Bottom: it.rect = QRectF(r.bottomLeft(), r.bottomRight()); break;
                case LineKind::Left: it.rect = QRectF(r.topLeft(), r.bottomLeft()); break;
                case LineKind::Right: it.rect = QRectF(r.topRight(), r.bottomRight()); break;
                }
                page_->items.push_back(std::move(it));
                break;
            case ElementKind::Shape:
                it.kind = e.shape == ShapeKind::RoundRect ? Item::RoundRect : Item::Rect;
                it.radius = e.radius;
                page_->items.push_back(std::move(it));
                break;
            case ElementKind::Image:
                if (!pr.image.isNull()) {
                    it.kind = Item::Image;
                    it.image = pr.image;
                    if (e.keepAspect) {
                        // The picture is fitted inside the bounds and kept at their top left
                        // corner: 400 x 200 pixels in a 40 x 40 area become 40 x 20.
                        QSizeF s = QSizeF(pr.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                        it.rect = QRectF(r.topLeft(), s);
                    }
                    page_->items.push_back(std::move(it));
                }
                break;
            case ElementKind::Barcode:
                if (!pr.text.isEmpty()) {
                    // Data the symbology cannot hold stops the whole run with an error that names
                    // the element; an empty value prints no barcode at all.
                    const QString error = BarcodeError(int(e.barcode), pr.text);
                    if (!error.isEmpty())
                        throw Exception(QStringLiteral("Código de barras \"%1\"%2 inválido: %3").arg(pr.text, what(e), error));
                    it.kind = Item::Barcode;
                    it.text = pr.text;
                    it.symbology = int(e.barcode);
                    it.showText = e.showText;
                    page_->items.push_back(std::move(it));
                }
                break;
            // Handled in the second loop, once the band's other items are on the page, because a
            // sub-report may change the page.
            case ElementKind::SubReport:
                break;
            }
        }
        y_ = end;
        // sub-reports flow below their place in the band, across pages when they must
        for (const auto &e : band.elements) {
            if (e->kind != ElementKind::SubReport || !e->visible || !e->sub)
                continue;
            // Each sub-report starts at its own top in the band and not below the one before, so
            // two can stand side by side; the band ends below the longer one when the page did not
            // change.
            y_ = y + e->bounds.top();
            Level child = level(*e->sub, lv.x + e->bounds.left());
            if (e->sub->title)
                place(*e->sub->title, child);
            // This level's pipeline is the master: its current row supplies the link values that
            // choose the sub-report's rows.
            runRows(child, lv.pipeline, e->links);
            if (e->sub->summary)
                place(*e->sub->summary, child);
            // a sub-report that broke the page ends the band where its last band ended
            end = pageNo_ != startPage ? y_ : std::max(end, y_);
        }
        y_ = end;
    }

    Report &root_;
    Bindings *b_;
    Document doc_;
    Page *page_ = nullptr;
    QDateTime printTime_;
    double left_ = 0, y_ = 0, bottom_ = 0, bodyTop_ = 0;
    int pageNo_ = 0;
    int column_ = 0;
    // Meaningful only while a row of labels is open, that is, while column_ is above 0.
    double rowTop_ = 0, rowHeight_ = 0;
    // Only ever appended to during a run, because the values in an Attempt are matched to it by
    // index.
    std::vector<Element *> allVariables_;
    QSet<Element *> allVariableSet_;
    QSet<const Report *> checked_;
};

} // namespace

Document Report::Run()
{
    // The engine uses the bindings without testing them again, so they must be set before a run.
    if (!bindings)
        throw Exception(QStringLiteral("Relatório \"%1\" sem formulário: nenhum pipeline ligado.").arg(name));
    // Wrong names throw here, before any page is built or any event is fired.
    CheckBindings(name);
    // A std::function lets the lambda call itself for sub-reports inside sub-reports.
    std::function<void(Report &)> share = [&](Report &r) {
        for (Band *b : r.Bands())
            for (const auto &e : b->elements)
                if (e->sub) {
                    e->sub->bindings = bindings;
                    share(*e->sub);
                }
    };
    share(*this);
    Engine engine(*this);
    return engine.Run();
}

// ---------------------------------------------------------------- factories

QFont ReportFont(double points, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The caller owns the element until it is moved into a band with Band::Add; the same holds for the
// other factories.
std::unique_ptr<Element> MakeLabel(const QString &name, const QRectF &bounds, const QString &text)
{
    auto e = std::make_unique<Element>(ElementKind::Label);
    e->name = name;
    e->bounds = bounds;
    e->text = text;
    return e;
}

// An empty pipeline name means the pipeline of the report that holds the element.
std::unique_ptr<Element> MakeField(const QString &name, const QRectF &bounds, const QString &pipeline,
                                   const QString &field, const QString &displayFormat)
{
    auto e = std::make_unique<Element>(ElementKind::DBText);
    e->name = name;
    e->bounds = bounds;
    e->pipeline = pipeline;
    e->field = field;
    e->displayFormat = displayFormat;
    return e;
}

// Built as a field and then turned into a variable, since both read a pipeline field and print it
// in a format. The group name matters only when reset is Group, and must be the name of a group of
// the same report, whose footer clears the value.
std::unique_ptr<Element> MakeVariable(const QString &name, const QRectF &bounds, const QString &pipeline,
                                      const QString &field, CalcKind calc, ResetKind reset,
                                      const QString &resetGroup, const QString &displayFormat)
{
    auto e = MakeField(name, bounds, pipeline, field, displayFormat);
    e->kind = ElementKind::Variable;
    e->calc = calc;
    e->reset = reset;
    e->resetGroup = resetGroup;
    return e;
}

std::unique_ptr<Element> MakeSystem(const QString &name, const QRectF &bounds, SystemKind kind)
{
    auto e = std::make_unique<Element>(ElementKind::SystemVariable);
    e->name = name;
    e->bounds = bounds;
    e->system = kind;
    return e;
}

// The fixed text prints as long as no field is set on the element. The width of the bounds is
// where lines wrap.
std::unique_ptr<Element> MakeMemo(const QString &name, const QRectF &bounds, const QString &text)
{
    auto e = MakeLabel(name, bounds, text);
    e->kind = ElementKind::Memo;
    return e;
}

std::unique_ptr<Element> MakeShape(const QString &name, const QRectF &bounds, ShapeKind shape)
{
    auto e = std::make_unique<Element>(ElementKind::Shape);
    e->name = name;
    e->bounds = bounds;
    e->shape = shape;
    return e;
}

// The rectangle says where the line may lie and the kind which of its edges is drawn.
std::unique_ptr<Element> MakeLine(const QString &name, const QRectF &bounds, LineKind line)
{
    auto e = std::make_unique<Element>(ElementKind::Line);
    e->name = name;
    e->bounds = bounds;
    e->line = line;
    return e;
}

std::unique_ptr<Element> MakeBarcode(const QString &name, const QRectF &bounds, BarcodeKind kind,
                                     const QString &pipeline, const QString &field)
{
    auto e = MakeField(name, bounds, pipeline, field);
    e->kind = ElementKind::Barcode;
    e->barcode = kind;
    return e;
}

// The file name is kept as the element's text, which is used while no field is set.
std::unique_ptr<Element> MakeImage(const QString &name, const QRectF &bounds, const QString &file)
{
    auto e = MakeLabel(name, bounds, file);
    e->kind = ElementKind::Image;
    return e;
}

// The sub-report starts with no bands: the caller adds them through the element's sub, and adds
// links if its rows depend on the master's. Its bindings are filled in by Report::Run of the root.
std::unique_ptr<Element> MakeSubReport(const QString &name, const QRectF &bounds, const QString &pipeline)
{
    auto e = std::make_unique<Element>(ElementKind::SubReport);
    e->name = name;
    e->bounds = bounds;
    e->sub = std::make_unique<Report>();
    e->sub->name = name;
    e->sub->pipeline = pipeline;
    return e;
}

} // namespace report
