#include "platform/storedhtml.h"

#include <QByteArray>
#include <QChar>
#include <QHash>
#include <QString>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <vector>

using namespace Qt::StringLiterals;

namespace storedhtml {
namespace {

// The parser reads the text as UTF-8 whatever a <meta> inside it says, mends what it can and says
// nothing. It stops at 256 nested elements (the rest of such a text is not shown): past that depth
// each end tag it cannot match is looked for through every open element, and a text of them took
// seconds to read.
constexpr int kParseOptions = HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC;

const QString kNoticeCut = u"[Texto extenso ou complexo demais: mostrado só até aqui.]"_s;

// What an element of the stored text becomes.
enum class Role {
    Transparent,   // its content only
    Skip,          // nothing: neither the element nor its content (head, scripts, style sheets)
    Picture,       // the placeholder, its content left out
    Paragraph,     // p, h1-h6: kept, with their alignment
    Division,      // div and the other blocks: a div with its alignment
    Inline,        // b, i, u and their synonyms
    Font,          // font: kept with its colour, when that is one of the subset's
    List,          // ul, ol
    Item,          // li
    Table,
    Row,
    Cell,          // td, th
    Break,         // br
    Rule,          // hr: a line break
    WordBreak,     // wbr: a place to break
};

struct Kind {
    Role role;
    const char *tag;   // the element written, when it is kept
};

const QHash<QByteArray, Kind> &kinds()
{
    static const QHash<QByteArray, Kind> table = [] {
        QHash<QByteArray, Kind> t;
        for (const char *n : {"head", "title", "script", "style", "template", "noscript", "noframes", "frameset",
                              "select", "datalist", "textarea", "meta", "link", "base", "param", "source", "track",
                              "area", "map", "math", "input"})
            t.insert(n, {Role::Skip, nullptr});
        for (const char *n : {"img", "image", "picture", "svg", "object", "embed", "iframe", "frame", "video", "audio",
                              "canvas", "applet"})
            t.insert(n, {Role::Picture, nullptr});
        for (const char *n : {"p", "h1", "h2", "h3", "h4", "h5", "h6"})
            t.insert(n, {Role::Paragraph, n});
        for (const char *n : {"div", "center", "blockquote", "section", "article", "header", "footer", "main", "aside",
                              "nav", "figure", "figcaption", "address", "pre", "listing", "xmp", "plaintext", "dl",
                              "dt", "dd", "fieldset", "form", "details", "summary", "hgroup", "legend"})
            t.insert(n, {Role::Division, "div"});
        for (const char *n : {"b", "strong"})
            t.insert(n, {Role::Inline, "b"});
        for (const char *n : {"i", "em"})
            t.insert(n, {Role::Inline, "i"});
        for (const char *n : {"u", "ins"})
            t.insert(n, {Role::Inline, "u"});
        t.insert("font", {Role::Font, "font"});
        t.insert("ul", {Role::List, "ul"});
        t.insert("ol", {Role::List, "ol"});
        t.insert("dir", {Role::List, "ul"});
        t.insert("menu", {Role::List, "ul"});
        t.insert("li", {Role::Item, "li"});
        t.insert("table", {Role::Table, "table"});
        t.insert("tr", {Role::Row, "tr"});
        t.insert("td", {Role::Cell, "td"});
        t.insert("th", {Role::Cell, "th"});
        t.insert("br", {Role::Break, "br"});
        t.insert("hr", {Role::Rule, nullptr});
        t.insert("wbr", {Role::WordBreak, nullptr});
        return t;
    }();
    return table;
}

Kind kindOf(xmlNodePtr n)
{
    const QByteArray name = QByteArray(reinterpret_cast<const char *>(n->name)).toLower();
    return kinds().value(name, {Role::Transparent, nullptr});
}

QByteArray attribute(xmlNodePtr n, const char *name)
{
    xmlChar *value = xmlGetProp(n, BAD_CAST name);
    if (!value)
        return {};
    const QByteArray r = QByteArray(reinterpret_cast<const char *>(value)).trimmed().toLower();
    xmlFree(value);
    return r;
}

bool hasAttribute(xmlNodePtr n, const char *name) { return xmlHasProp(n, BAD_CAST name) != nullptr; }

// " align=..." for the four alignments a paragraph or a cell may have; empty for anything else.
QString alignment(xmlNodePtr n)
{
    const QByteArray a = attribute(n, "align");
    for (const char *v : {"left", "center", "right", "justify"})
        if (a == v)
            return u" align=\"%1\""_s.arg(QLatin1String(v));
    return xmlStrcasecmp(n->name, BAD_CAST "center") == 0 ? u" align=\"center\""_s : QString();
}

// " color=#rrggbb" for a colour written as #rgb, #rrggbb or one of the basic names; empty otherwise.
QString colour(xmlNodePtr n)
{
    static const QHash<QByteArray, const char *> names = {
        {"black", "000000"}, {"white", "ffffff"}, {"gray", "808080"},  {"grey", "808080"},   {"silver", "c0c0c0"},
        {"red", "ff0000"},   {"maroon", "800000"}, {"green", "008000"}, {"lime", "00ff00"},  {"olive", "808000"},
        {"yellow", "ffff00"}, {"blue", "0000ff"},  {"navy", "000080"},  {"purple", "800080"}, {"fuchsia", "ff00ff"},
        {"aqua", "00ffff"},  {"teal", "008080"},  {"orange", "ffa500"}};
    const QByteArray c = attribute(n, "color");
    QByteArray hex;
    if (const auto i = names.constFind(c); i != names.constEnd())
        hex = i.value();
    else if (c.startsWith('#') && (c.size() == 4 || c.size() == 7)
             && std::all_of(c.begin() + 1, c.end(), [](char d) { return std::isxdigit(static_cast<unsigned char>(d)); }))
        for (qsizetype i = 1; i < c.size(); ++i)
            hex += c.size() == 7 ? QByteArray(1, c.at(i)) : QByteArray(2, c.at(i));
    return hex.isEmpty() ? QString() : u" color=\"#%1\""_s.arg(QLatin1String(hex));
}

// A cell's column span: a whole number from 1 to the columns of a table, anything else 1.
int columnSpan(xmlNodePtr n)
{
    bool ok = false;
    const int span = attribute(n, "colspan").toInt(&ok);
    return ok && span > 1 ? std::min(span, kMaxColumns) : 1;
}

bool named(xmlNodePtr n, const char *name) { return n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, BAD_CAST name) == 0; }

// The columns a table needs: its widest row (cells weighted by their spans), 1 to kMaxColumns.
// Rows are the table's own tr and those of its head, body and foot; cells outside a row make one.
int tableColumns(xmlNodePtr table)
{
    int widest = 1, rows = 0;
    const auto rowWidth = [](xmlNodePtr row) {
        int width = 0;
        for (xmlNodePtr c = row->children; c && width < kMaxColumns; c = c->next)
            if (named(c, "td") || named(c, "th"))
                width += columnSpan(c);
        return std::min(width, kMaxColumns);
    };
    int loose = 0;
    for (xmlNodePtr c = table->children; c && rows < kMaxCells && widest < kMaxColumns; c = c->next) {
        if (named(c, "tr")) {
            widest = std::max(widest, rowWidth(c));
            ++rows;
        } else if (named(c, "thead") || named(c, "tbody") || named(c, "tfoot")) {
            for (xmlNodePtr r = c->children; r && rows < kMaxCells; r = r->next)
                if (named(r, "tr")) {
                    widest = std::max(widest, rowWidth(r));
                    ++rows;
                }
        } else if (named(c, "td") || named(c, "th")) {
            loose = std::min(loose + columnSpan(c), kMaxColumns);
            widest = std::max(widest, loose);
        }
    }
    return widest;
}

// The writer of the subset: a walk over libxml2's tree (without recursion, so any depth is walked)
// that writes the elements it keeps and every bound it counts.
class Writer {
public:
    explicit Writer(Subset &s) : s_(s) {}

    void Walk(xmlDocPtr doc)
    {
        const xmlNodePtr end = reinterpret_cast<xmlNodePtr>(doc);
        for (xmlNodePtr n = doc->children; n && !stop_;) {
            bool down = false;
            if (n->type == XML_ELEMENT_NODE)
                down = enter(n);
            else if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
                text(n->content);
            if (down && n->children && !stop_) {
                n = n->children;
                continue;
            }
            // leave the node, and every parent whose last child it was
            for (;;) {
                if (n->type == XML_ELEMENT_NODE)
                    leave();
                if (stop_)
                    break;
                if (n->next) {
                    n = n->next;
                    break;
                }
                n = n->parent;
                if (!n || n == end) {
                    n = nullptr;
                    break;
                }
            }
        }
    }

    void Finish()
    {
        closeTo(0);
        // the one element kept back for it
        if (s_.cut) {
            s_.html += u"<p>"_s + kNoticeCut + u"</p>"_s;
            ++s_.elements;
        }
    }

private:
    enum class Shape { Block, Inline, List, Item, Table, Row, Cell };
    struct Open {
        const char *tag;
        Shape shape;
        quint64 serial;
    };
    // What leaving an element of the tree does.
    enum class End { Nothing, Close, CloseRow, Break, Table };
    struct Frame {
        End end = End::Nothing;
        int index = -1;   // the element written, in open_
        quint64 serial = 0;
    };
    // A table of the tree: written (while its element is open) or laid flat, its cells' text
    // following each other and its rows separated by line breaks.
    struct TableState {
        bool written = false;
        int index = -1;
        quint64 serial = 0;
        int columns = 1, maxRows = 0, rows = 0, used = 0;
    };

    // ---- the elements written

    bool isOpen(int index, quint64 serial) const
    {
        return index >= 0 && index < int(open_.size()) && open_[size_t(index)].serial == serial;
    }
    bool live(const TableState &t) const { return t.written && isOpen(t.index, t.serial); }

    // Room for n more elements (one is kept for the notice of a text cut) n levels deeper.
    bool room(int n, int deeper) const
    {
        return s_.elements + n <= kMaxElements - 1 && int(open_.size()) + deeper <= kMaxDepth;
    }

    bool open(const char *tag, Shape shape, const QString &attributes = QString())
    {
        if (!room(1, 1))
            return false;
        s_.html += u'<' + QLatin1String(tag) + attributes + u'>';
        open_.push_back({tag, shape, ++serial_});
        ++s_.elements;
        s_.depth = std::max(s_.depth, int(open_.size()));
        if (shape != Shape::Inline)
            boundary();
        return true;
    }

    void closeTo(int index)
    {
        while (int(open_.size()) > std::max(index, 0)) {
            const Open &o = open_.back();
            s_.html += u"</"_s + QLatin1String(o.tag) + u'>';
            if (o.shape != Shape::Inline)
                boundary();
            open_.pop_back();
        }
    }

    // A block starts or ends: blanks at its edges are not shown.
    void boundary()
    {
        space_ = true;
        atBreak_ = true;
    }

    Shape top() const { return open_.empty() ? Shape::Block : open_.back().shape; }
    // Inside a table or a row, but outside their cells.
    bool inTable() const { return !open_.empty() && (top() == Shape::Table || top() == Shape::Row); }

    // ---- tables

    TableState *liveTable()
    {
        for (auto t = tables_.rbegin(); t != tables_.rend(); ++t)
            if (live(*t))
                return &*t;
        return nullptr;
    }

    bool openRow(TableState &t)
    {
        closeTo(t.index + 1);
        if (t.rows >= t.maxRows || !room(2, 2)) {
            // no room for more rows: the table ends here and the rest is laid flat
            closeTo(t.index);
            t.written = false;
            return false;
        }
        open("tr", Shape::Row);
        ++t.rows;
        t.used = 0;
        s_.cells += t.columns;
        return true;
    }

    bool openCell(TableState &t, const char *tag, int span)
    {
        const bool inRow = int(open_.size()) > t.index + 1 && open_[size_t(t.index + 1)].shape == Shape::Row;
        if (!inRow && !openRow(t))
            return false;
        const bool cellOpen = int(open_.size()) > t.index + 2;
        if (t.used >= t.columns || !room(1, 1)) {
            // the row is full: what follows joins its last cell
            if (!cellOpen) {
                closeTo(t.index);
                t.written = false;
                return false;
            }
            closeTo(t.index + 3);
            space();
            return true;
        }
        closeTo(t.index + 2);
        span = std::min(span, t.columns - t.used);
        open(tag, Shape::Cell, span > 1 ? u" colspan=\"%1\""_s.arg(span) : QString());
        t.used += span;
        return true;
    }

    // Text and elements go into a cell: inside a table or a row outside a cell, a cell is opened.
    void ensureFlow()
    {
        while (!open_.empty() && (top() == Shape::Table || top() == Shape::Row)) {
            TableState *t = liveTable();
            if (!t || !openCell(*t, "td", 1))
                return;
        }
    }

    // ---- text

    // A blank, where one shows: never twice, nor at a block's edge, nor between a table's or a
    // list's rows and items.
    void space()
    {
        if (space_ || inTable() || top() == Shape::List || s_.characters >= kMaxCharacters)
            return;
        s_.html += u' ';
        space_ = true;
        run_ = 0;
        ++s_.characters;
    }

    // No room for n more characters: the rest of the text is not shown.
    bool full(int n)
    {
        if (s_.characters + n <= kMaxCharacters)
            return false;
        s_.cut = true;
        stop_ = true;
        return true;
    }

    // One more character that breaks nowhere; past the bound a zero-width space gives the line a
    // place to break first.
    void runCharacter()
    {
        if (run_ >= kMaxRun) {
            s_.html += QChar(0x200B);
            run_ = 0;
        }
        s_.longestRun = std::max(s_.longestRun, ++run_);
    }

    void text(const xmlChar *content)
    {
        if (!content)
            return;
        const QString t = QString::fromUtf8(reinterpret_cast<const char *>(content));
        for (qsizetype i = 0; i < t.size() && !stop_; ++i) {
            const QChar c = t.at(i);
            const bool noBreak = c == QChar(0x00A0) || c == QChar(0x2007) || c == QChar(0x202F);
            if (c.isSpace() && !noBreak) {
                space();
                continue;
            }
            if (c.category() == QChar::Other_Control)
                continue;
            // a place to break the text gives itself
            if (c == QChar(0x200B)) {
                if (!inTable() && run_ > 0) {
                    s_.html += c;
                    run_ = 0;
                }
                continue;
            }
            const bool pair = c.isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate();
            ensureFlow();
            if (inTable() || full(pair ? 2 : 1))
                return;
            runCharacter();
            if (c == u'&')
                s_.html += u"&amp;"_s;
            else if (c == u'<')
                s_.html += u"&lt;"_s;
            else if (c == u'>')
                s_.html += u"&gt;"_s;
            else if (c.isSurrogate() && !pair)
                s_.html += QChar(QChar::ReplacementCharacter);
            else
                s_.html += c;
            if (pair)
                s_.html += t.at(++i);
            space_ = false;
            atBreak_ = false;
            s_.characters += pair ? 2 : 1;
        }
    }

    // A line break: <br> while there is room for one, else a blank.
    void lineBreak()
    {
        ensureFlow();
        if (inTable())
            return;
        if (!room(1, 0)) {
            space();
            return;
        }
        s_.html += u"<br>"_s;
        ++s_.elements;
        space_ = true;
        atBreak_ = true;
        run_ = 0;
    }

    // The content of a block not written keeps to lines of its own.
    void softBreak()
    {
        if (!atBreak_)
            lineBreak();
    }

    void picture()
    {
        ensureFlow();
        if (inTable() || !room(1, 0) || s_.pictures >= kMaxPictures) {
            space();
            return;
        }
        runCharacter();
        s_.html += u"<img src=\""_s + QString::fromUtf16(kPicturePlaceholder) + u"\">"_s;
        ++s_.elements;
        ++s_.pictures;
        space_ = false;
        atBreak_ = false;
    }

    // ---- the walk

    // Writes what an element of the tree starts; true to walk into its content.
    bool enter(xmlNodePtr n)
    {
        const Kind k = kindOf(n);
        Frame f;
        bool down = true;
        switch (k.role) {
        case Role::Transparent:
            break;
        case Role::Skip:
            down = false;
            break;
        case Role::Picture:
            picture();
            down = false;
            break;
        case Role::Break:
            lineBreak();
            down = false;
            break;
        case Role::Rule:
            softBreak();
            down = false;
            break;
        case Role::WordBreak:
            run_ = 0;
            down = false;
            break;
        case Role::Inline:
        case Role::Font: {
            const QString attributes = k.role == Role::Font ? colour(n) : QString();
            if (k.role == Role::Font && attributes.isEmpty())
                break;
            ensureFlow();
            if (open(k.tag, Shape::Inline, attributes))
                f = {End::Close, int(open_.size()) - 1, serial_};
            break;
        }
        case Role::Paragraph:
        case Role::Division:
        case Role::List:
        case Role::Item: {
            ensureFlow();
            const bool item = k.role == Role::Item;
            const Shape shape = k.role == Role::List ? Shape::List : item ? Shape::Item : Shape::Block;
            const QString attributes = shape == Shape::Block ? alignment(n) : QString();
            if ((!item || s_.listItems < kMaxListItems) && open(k.tag, shape, attributes)) {
                s_.listItems += item ? 1 : 0;
                f = {End::Close, int(open_.size()) - 1, serial_};
            } else {
                softBreak();
                f.end = End::Break;
            }
            break;
        }
        case Role::Table:
            enterTable(n);
            f.end = End::Table;
            break;
        case Role::Row:
            if (TableState *t = tables_.empty() ? nullptr : &tables_.back(); t && live(*t) && openRow(*t))
                f = {End::CloseRow, int(open_.size()) - 1, serial_};
            else
                f.end = End::Break;
            break;
        case Role::Cell:
            if (TableState *t = tables_.empty() ? nullptr : &tables_.back(); t && live(*t)) {
                if (!openCell(*t, k.tag, columnSpan(n)))
                    space();
            } else {
                space();
            }
            break;
        }
        frames_.push_back(f);
        return down;
    }

    void enterTable(xmlNodePtr n)
    {
        TableState t;
        const bool another = std::any_of(open_.begin(), open_.end(), [](const Open &o) { return o.shape == Shape::Table; });
        if (!another && room(3, 3)) {
            t.columns = tableColumns(n);
            t.maxRows = (kMaxCells - s_.cells) / t.columns;
        }
        if (t.maxRows > 0) {
            ensureFlow();
            const QString border = hasAttribute(n, "border") && attribute(n, "border") != "0" ? u" border=\"1\""_s : QString();
            t.written = room(3, 3) && open("table", Shape::Table, border);
            t.index = int(open_.size()) - 1;
            t.serial = serial_;
        }
        if (!t.written)
            softBreak();
        tables_.push_back(t);
    }

    void leave()
    {
        const Frame f = frames_.back();
        frames_.pop_back();
        switch (f.end) {
        case End::Nothing:
            break;
        case End::Close:
        case End::CloseRow:
            if (isOpen(f.index, f.serial))
                closeTo(f.index);
            break;
        case End::Break:
            softBreak();
            break;
        case End::Table: {
            const TableState t = tables_.back();
            tables_.pop_back();
            if (live(t))
                closeTo(t.index);
            else
                softBreak();
            break;
        }
        }
    }

    Subset &s_;
    std::vector<Open> open_;
    std::vector<Frame> frames_;
    std::vector<TableState> tables_;
    quint64 serial_ = 0;
    int run_ = 0;
    bool space_ = true;     // the last character written is a blank, or none was written yet
    bool atBreak_ = true;   // the last thing written ends a line
    bool stop_ = false;
};

// Where a start tag longer than kMaxTagCharacters begins (the parser compares each attribute of a
// tag with every one before it, and a tag of thousands took seconds to read); -1 when none does. A
// quote inside a tag hides what follows up to the next one of its kind, as in an attribute's
// value; a tag that is never closed runs to the end of the text.
qsizetype longTag(const QString &source)
{
    for (qsizetype i = source.indexOf(u'<'); i >= 0 && i + 1 < source.size(); i = source.indexOf(u'<', i + 1)) {
        const QChar next = source.at(i + 1);
        if (!(next.unicode() < 128 && next.isLetter()))
            continue;
        QChar quote;
        qsizetype end = i + 1;
        for (; end < source.size() && end - i <= kMaxTagCharacters; ++end) {
            const QChar c = source.at(end);
            if (!quote.isNull())
                quote = c == quote ? QChar() : quote;
            else if (c == u'"' || c == u'\'')
                quote = c;
            else if (c == u'>')
                break;
        }
        if (end - i > kMaxTagCharacters)
            return i;
        i = end;
    }
    return -1;
}

}  // namespace

Subset Rewrite(const QString &stored)
{
    Subset s;
    QString source = stored.left(kMaxSourceCharacters);
    s.cut = stored.size() > kMaxSourceCharacters;
    if (const qsizetype tag = longTag(source); tag >= 0) {
        source.truncate(tag);
        s.cut = true;
    }
    // the parser stops at a NUL; a text shows none
    source.replace(QChar(0), u' ');
    const QByteArray utf8 = source.toUtf8();
    xmlInitParser();
    htmlParserCtxtPtr context = htmlNewParserCtxt();
    if (!context)
        return s;
    htmlDocPtr doc = htmlCtxtReadMemory(context, utf8.constData(), int(utf8.size()), nullptr, "UTF-8", kParseOptions);
    // a fatal error stopped the parser before the end of the text
    const xmlError *error = xmlCtxtGetLastError(context);
    if (error && error->level == XML_ERR_FATAL)
        s.cut = true;
    htmlFreeParserCtxt(context);
    Writer writer(s);
    if (doc) {
        writer.Walk(doc);
        xmlFreeDoc(doc);
    }
    writer.Finish();
    return s;
}

}  // namespace storedhtml
