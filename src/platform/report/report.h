// The banded report: page setup, bands (title, page header, group headers and footers,
// detail, summary, page footer), the elements printed in them and the sub-reports that list
// a child pipeline's rows under each master row. A report names its pipelines and its event
// handlers; the report form that owns it registers both under those names (Bindings), so a
// layout built in code and one loaded from a template behave alike. Sizes are millimetres.
#pragma once
#include "platform/report/pipeline.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class Report;
class Document;

// What a band or an element has in common: a name, visibility and its before-print event.
class Component {
public:
    virtual ~Component() = default;
    QString name;
    bool visible = true;
    QString onBeforePrint;   // name of a PrintEvent
};

enum class ElementKind { Label, DBText, Variable, SystemVariable, Memo, RichText, Line, Shape, Image, Barcode, SubReport };
enum class CalcKind { None, Sum, Count };
enum class ResetKind { Report, Page, Group };
enum class SystemKind { PageNo, PageCount, PageNoOfCount, Date, Time, DateTime };
enum class ShapeKind { Rectangle, RoundRect };
enum class LineKind { Top, Bottom, Left, Right };
enum class BarcodeKind { Code128, EAN13 };

// The font family of the elements (DejaVu Sans) in a size, bold when asked.
QFont ReportFont(double points, bool bold = false);

class Element : public Component {
public:
    explicit Element(ElementKind kind) : kind(kind) {}
    ElementKind kind;
    QRectF bounds;                 // within the band
    QFont font = ReportFont(10);
    QColor color = Qt::black;      // of a printed text (set at run time, not kept in templates)
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool stretch = false;          // Memo, RichText: the band grows with the text
    QString text;                  // Label, Memo: the text; Image: a picture file; Barcode: fixed data
    QString pipeline;              // DBText, Variable, Memo, RichText, Image, Barcode: source
    QString field;
    QString displayFormat;
    // Variable
    CalcKind calc = CalcKind::None;
    ResetKind reset = ResetKind::Report;
    QString resetGroup;            // name of the group whose break resets it
    // SystemVariable
    SystemKind system = SystemKind::PageNo;
    // Shape, Line
    ShapeKind shape = ShapeKind::Rectangle;
    LineKind line = LineKind::Top;
    double penWidth = 0.25;        // mm
    double radius = 2;             // mm, rounded rectangles
    // Barcode
    BarcodeKind barcode = BarcodeKind::Code128;
    bool showText = true;
    // Image
    bool keepAspect = true;
    // events
    QString onGetText;             // GetTextEvent
    QString onCalc;                // CalcEvent (Variable)
    // SubReport: the child report and the links from master fields to its pipeline's fields
    std::unique_ptr<Report> sub;
    QList<QPair<QString, QString>> links;   // master field, detail field

    // The variable's value while a report runs.
    QVariant value;
};

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

class Band : public Component {
public:
    explicit Band(BandKind kind, double height = 10) : kind(kind), height(height) {}
    BandKind kind;
    double height;
    std::vector<std::unique_ptr<Element>> elements;
    Element &Add(std::unique_ptr<Element> element);
};

class Group {
public:
    QString name;
    QString breakField;            // of the report's pipeline
    bool newPage = false;          // each group starts a page
    // The group moves to a new page rather than break across pages (unless it starts one).
    bool keepTogether = false;
    std::unique_ptr<Band> header;
    std::unique_ptr<Band> footer;
};

// Handlers a report form registers by name.
using PrintEvent = std::function<void(Component &)>;
using GetTextEvent = std::function<void(Element &, QString &text)>;
using CalcEvent = std::function<void(Element &, QVariant &value)>;

// What a report form lends its reports: its pipelines and its event handlers, by name.
class Bindings {
public:
    void AddPipeline(Pipeline *pipeline);
    Pipeline *FindPipeline(const QString &name) const;
    QStringList PipelineNames() const;   // as registered, sorted
    void AddPrintEvent(const QString &name, PrintEvent handler) { print_[name.toLower()] = std::move(handler); }
    void AddGetTextEvent(const QString &name, GetTextEvent handler) { getText_[name.toLower()] = std::move(handler); }
    void AddCalcEvent(const QString &name, CalcEvent handler) { calc_[name.toLower()] = std::move(handler); }
    const PrintEvent *FindPrintEvent(const QString &name) const;
    const GetTextEvent *FindGetTextEvent(const QString &name) const;
    const CalcEvent *FindCalcEvent(const QString &name) const;

private:
    QHash<QString, Pipeline *> pipelines_;
    QHash<QString, PrintEvent> print_;
    QHash<QString, GetTextEvent> getText_;
    QHash<QString, CalcEvent> calc_;
};

// Turns rich text (RTF) into the plain text a rich-text element prints. The program installs
// its converter at start-up; without one the text prints as it is stored.
using RichTextConverter = std::function<QString(const QString &)>;
void SetRichTextConverter(RichTextConverter converter);
QString ConvertRichText(const QString &rtf);

class Report {
public:
    QString name;
    QString documentName;          // print job name
    QString pipeline;              // the rows the detail band prints
    // Page (only the outer report's are used)
    QString paperName = QStringLiteral("A4");
    double paperWidth = 210, paperHeight = 297;    // portrait sizes
    bool landscape = false;
    double marginLeft = 6.35, marginTop = 6.35, marginRight = 6.35, marginBottom = 6.35;
    // Label sheets: the detail band repeated across, then down
    int columns = 1;
    double columnWidth = 0;        // 0: the page width divided by the columns
    double columnSpacing = 0;
    // Bands
    std::unique_ptr<Band> title, pageHeader, detail, summary, pageFooter;
    std::vector<std::unique_ptr<Group>> groups;    // outermost first

    Bindings *bindings = nullptr;  // the report form's (sub-reports use their parent's)

    // Band factories (replace the band of that kind).
    Band &Title(double height);
    Band &PageHeader(double height);
    Band &Detail(double height);
    Band &Summary(double height);
    Band &PageFooter(double height);
    Group &AddGroup(const QString &name, const QString &breakField, double headerHeight, double footerHeight);

    double PageWidth() const { return landscape ? paperHeight : paperWidth; }
    double PageHeight() const { return landscape ? paperWidth : paperHeight; }
    void SetPaper(const QString &name);   // "A4", "Letter", "Legal", "A5"

    // Every band, in print order of kind (title, page header, groups, detail, summary, footer).
    std::vector<Band *> Bands() const;
    // The element of that name in this report or its sub-reports (case-insensitive), or null.
    Element *FindElement(const QString &name) const;
    Band *FindBand(const QString &name) const;

    // Checks that every pipeline, field and event the layout names is bound; raises
    // Exception naming the first one missing. Fields of a pipeline whose fields are not
    // known yet (a query still closed) are checked when the report runs.
    void CheckBindings(const QString &source = QString()) const;

    // Lays the report out over its pipeline and returns the pages. Raises Exception on an
    // unbound name or a field its pipeline lacks.
    Document Run();
};

// Element factories for layouts built in code.
std::unique_ptr<Element> MakeLabel(const QString &name, const QRectF &bounds, const QString &text);
std::unique_ptr<Element> MakeField(const QString &name, const QRectF &bounds, const QString &pipeline,
                                   const QString &field, const QString &displayFormat = QString());
std::unique_ptr<Element> MakeVariable(const QString &name, const QRectF &bounds, const QString &pipeline,
                                      const QString &field, CalcKind calc, ResetKind reset,
                                      const QString &resetGroup = QString(), const QString &displayFormat = QString());
std::unique_ptr<Element> MakeSystem(const QString &name, const QRectF &bounds, SystemKind kind);
std::unique_ptr<Element> MakeMemo(const QString &name, const QRectF &bounds, const QString &text);
std::unique_ptr<Element> MakeShape(const QString &name, const QRectF &bounds, ShapeKind shape);
std::unique_ptr<Element> MakeLine(const QString &name, const QRectF &bounds, LineKind line);
std::unique_ptr<Element> MakeBarcode(const QString &name, const QRectF &bounds, BarcodeKind kind,
                                     const QString &pipeline, const QString &field);
std::unique_ptr<Element> MakeImage(const QString &name, const QRectF &bounds, const QString &file);
std::unique_ptr<Element> MakeSubReport(const QString &name, const QRectF &bounds, const QString &pipeline);

} // namespace report
