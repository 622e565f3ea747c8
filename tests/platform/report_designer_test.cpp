// The report layout designer driven as a user drives it: mouse drags on the canvas move and
// resize elements, arrow keys nudge them, the toolbar and a click on a band add elements,
// Delete removes them, the property panel edits them; a saved layout loads back and prints
// the same, a layout the report form cannot load is not saved, and closing with changes asks.
#include "platform/answerer.h"
#include "platform/exception.h"
#include "platform/report/designer.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "support/answerer_script.h"
#include "support/screenshot.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFont>
#include <QIODevice>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Shared by the rows' EAN column and the title's barcode, so the tests can compare the panel's
// barcode data and the printed texts with one constant.
const QString kEan = u"7891234567895"_s;

// The report form of the tests: an item listing over rows in memory, with a heading, totals,
// a barcode and "Página N de M".
class ItensForm {
public:
    // The bindings hold pointers to the two pipelines and the report holds a pointer to the
    // bindings, so these members refer to each other by address. A form therefore has to stay
    // where it was built for as long as its report is run or edited.
    ItensForm()
        : itens(u"plItens"_s, {u"CODIGO"_s, u"DESCRICAO"_s, u"VALOR"_s, u"EAN"_s}), empresa(u"plEmpresa"_s, {u"NOME"_s})
    {
        // Row 1 is code 1, "Item 001", 1.25. At the detail band's 6 mm, 90 rows come to 540 mm of
        // listing, longer than an A4 sheet.
        for (int i = 1; i <= 90; ++i)
            itens.AddRow({i, u"Item %1"_s.arg(i, 3, 10, QChar(u'0')), i * 1.25, kEan});
        empresa.AddRow({u"Loja Modelo Ltda"_s});
        bindings.AddPipeline(&itens);
        bindings.AddPipeline(&empresa);
        rp.bindings = &bindings;
        rp.name = u"rpItens"_s;
        rp.documentName = u"Itens"_s;
        rp.pipeline = u"plItens"_s;
        report::Band &title = rp.Title(16);
        auto t = report::MakeLabel(u"lbTitulo"_s, {0, 0, 120, 8}, u"Lista de itens"_s);
        t->font = QFont(u"DejaVu Sans"_s, 14, QFont::Bold);
        title.Add(std::move(t));
        // With no field given, the barcode takes its data from text, set through the reference
        // that Add returns. MakeBarcode needs no report:: because its BarcodeKind argument brings
        // that namespace into the lookup; MakeLabel and MakeField take only Qt types and must be
        // qualified.
        title.Add(MakeBarcode(u"bcEan"_s, {150, 0, 40, 14}, report::BarcodeKind::EAN13, QString(), QString())).text = kEan;
        report::Band &header = rp.PageHeader(8);
        header.Add(report::MakeLabel(u"lbCodigo"_s, {0, 0, 20, 5}, u"Código"_s));
        header.Add(report::MakeLabel(u"lbDescricao"_s, {25, 0, 60, 5}, u"Descrição"_s));
        header.Add(MakeLine(u"lnCabecalho"_s, {0, 6, 197, 1}, report::LineKind::Top));
        report::Band &d = rp.Detail(6);
        // The field names no pipeline and resolves to the report's own: the error expected in the
        // save test for such a field reads "plItens.VALORX". The footer's field below has to name
        // plEmpresa itself.
        d.Add(report::MakeField(u"dbCodigo"_s, {0, 0, 20, 5}, QString(), u"CODIGO"_s));
        d.Add(report::MakeField(u"dbDescricao"_s, {25, 0, 80, 5}, QString(), u"DESCRICAO"_s));
        auto valor = report::MakeField(u"dbValor"_s, {120, 0, 40, 5}, QString(), u"VALOR"_s, u"#,0.00"_s);
        valor->alignment = Qt::AlignRight | Qt::AlignTop;
        d.Add(std::move(valor));
        report::Band &s = rp.Summary(12);
        s.Add(MakeShape(u"shMoldura"_s, {85, 1, 80, 8}, report::ShapeKind::RoundRect));
        s.Add(report::MakeLabel(u"lbTotal"_s, {90, 2, 25, 5}, u"Total:"_s));
        // Sums VALOR over the whole report: 1.25 × (1 + 2 + … + 90) = 1.25 × 4095 = 5118.75.
        s.Add(MakeVariable(u"vrTotal"_s, {120, 2, 40, 5}, QString(), u"VALOR"_s, report::CalcKind::Sum, report::ResetKind::Report,
                           QString(), u"#,0.00"_s));
        report::Band &f = rp.PageFooter(8);
        f.Add(report::MakeField(u"dbEmpresa"_s, {0, 1, 80, 5}, u"plEmpresa"_s, u"NOME"_s));
        f.Add(MakeSystem(u"svPagina"_s, {140, 1, 50, 5}, report::SystemKind::PageNoOfCount));
    }

    // Declared in order of dependence: the pipelines outlive the bindings that point to them, and
    // the bindings outlive the report, since members are destroyed in reverse order.
    report::MemoryPipeline itens, empresa;
    report::Bindings bindings;
    report::Report rp;
};

// Two runs print the same: the same pages, texts and where each item is.
void ExpectSamePages(const report::Document &a, const report::Document &b)
{
    // The fatal checks on counts guard the indexing below. They leave this helper but not the test
    // that called it.
    ASSERT_EQ(a.PageCount(), b.PageCount());
    for (int p = 0; p < a.PageCount(); ++p) {
        EXPECT_EQ(a.PageTexts(p), b.PageTexts(p)) << "page " << p;
        ASSERT_EQ(a.pages[p].items.size(), b.pages[p].items.size()) << "page " << p;
        // Lines and shapes carry no text, so comparing texts alone would miss one that moved; kind
        // and rectangle are compared item by item, in printing order.
        for (size_t i = 0; i < a.pages[p].items.size(); ++i) {
            EXPECT_EQ(a.pages[p].items[i].kind, b.pages[p].items[i].kind) << p << ' ' << i;
            EXPECT_EQ(a.pages[p].items[i].rect, b.pages[p].items[i].rect) << p << ' ' << i;
        }
    }
}

// A press, a move with the button held and a release on the canvas.
void Drag(QWidget *canvas, QPoint from, QPoint to)
{
    // Points are in the canvas's own pixels. The move reaches the end in one event, with no
    // positions between, so a drag's result depends on its two ends alone.
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
}

// Finds a panel widget by object name and type. ASSERT macros need a function returning void, so a
// wrong name is recorded with EXPECT, which prints that name.
template <typename W>
W *Editor(const report::Designer &d, const char *name)
{
    W *w = d.findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// isVisibleTo asks whether the widget would show if the designer did, so a row hidden by the panel
// is told apart from a designer that is itself hidden. A name that is not found counts as not
// shown.
bool Shown(const report::Designer &d, const char *name)
{
    const QWidget *w = d.findChild<QWidget *>(QString::fromLatin1(name));
    return w && w->isVisibleTo(&d);
}

} // namespace

// Each test gets a new fixture, hence a freshly built form. The designer edits form.rp in place,
// which is why the tests check results directly on the report's elements.
class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The report is set before the window is shown, so the canvas has its bands and elements
        // laid out by the time a test asks for their positions.
        designer.SetReport(&form.rp);
        designer.resize(1100, 720);
        designer.show();
        canvas = designer.Canvas();
    }
    void TearDown() override { designer.hide(); }

    // Returns the report's own element, so a test sees later edits through the same reference. It
    // must not be used once that element has been removed.
    report::Element &Find(const QString &name)
    {
        report::Element *e = form.rp.FindElement(name);
        EXPECT_NE(e, nullptr) << name.toStdString();
        return *e;
    }

    // Stands in for the message boxes: it records what was shown and gives back the queued
    // answers, so no test waits for a user.
    ScriptedAnswerer answers;
    // Declared before the designer so that it is destroyed after it; the designer holds a pointer
    // to this form's report.
    ItensForm form;
    report::Designer designer;
    QWidget *canvas = nullptr;
};

TEST_F(DesignerTest, MouseMovesAndResizesTheSelectedElement)
{
    EXPECT_FALSE(designer.DeleteAction()->isEnabled());   // nothing selected yet
    report::Element &desc = Find(u"dbDescricao"_s);
    const double s = designer.Scale();
    // Three pixels to the millimetre. The pixel distances below rest on this, so the test stops
    // here if the default zoom changes.
    ASSERT_EQ(s, 3.0);

    // a drag from inside the element moves it by the distance in millimetres
    const QRect r = designer.ElementRect(desc);
    // 30 px and 3 px are 10 mm and 1 mm: left goes from 25 to 35 and top from 0 to 1, with the
    // size unchanged.
    Drag(canvas, r.center(), r.center() + QPoint(30, 3));
    EXPECT_EQ(designer.SelectedElement(), &desc);
    EXPECT_EQ(desc.bounds, QRectF(35, 1, 80, 5));
    EXPECT_TRUE(designer.Modified());
    EXPECT_TRUE(designer.windowTitle().endsWith(u" *"_s));
    EXPECT_DOUBLE_EQ(Editor<QDoubleSpinBox>(designer, "edEsquerda")->value(), 35);
    EXPECT_DOUBLE_EQ(Editor<QDoubleSpinBox>(designer, "edTopo")->value(), 1);

    // the bottom-right handle resizes it; the top-left one moves that corner only
    QRect now = designer.ElementRect(desc);
    // QRect::bottomRight() is the last pixel inside, so the handle sits one pixel further. From +1
    // to +16 is 15 px, or 5 mm of width (80 to 85); from +1 to +7 is 6 px, or 2 mm of height (5 to
    // 7).
    Drag(canvas, now.bottomRight() + QPoint(1, 1), now.bottomRight() + QPoint(16, 7));
    EXPECT_EQ(desc.bounds, QRectF(35, 1, 85, 7));
    EXPECT_DOUBLE_EQ(Editor<QDoubleSpinBox>(designer, "edLargura")->value(), 85);
    now = designer.ElementRect(desc);
    // The 5 mm added to the left edge come off the width, 85 to 80, so the right edge stays at
    // 120.
    Drag(canvas, now.topLeft(), now.topLeft() + QPoint(15, 0));
    EXPECT_EQ(desc.bounds, QRectF(40, 1, 80, 7));
    // a handle dragged past the opposite side leaves the smallest size, never a negative one
    now = designer.ElementRect(desc);
    // The middle handle of the right side ends 60 px left of the element. The left edge stays at
    // 40 and the width stops at 0.5 mm.
    Drag(canvas, QPoint(now.right() + 1, now.center().y()), QPoint(now.left() - 60, now.center().y()));
    EXPECT_DOUBLE_EQ(desc.bounds.left(), 40);
    EXPECT_DOUBLE_EQ(desc.bounds.width(), 0.5);

    // the page holds it: dragged far left it stops at the band's edge, far down at the band's
    // height (the band grows with what sticks out, as it prints)
    report::Element &codigo = Find(u"dbCodigo"_s);
    const QRect c = designer.ElementRect(codigo);
    // Asks for 100 mm left and 200 mm down. Left stops at 0 and top at 6, the height of the detail
    // band.
    Drag(canvas, c.center(), c.center() + QPoint(-300, 600));
    EXPECT_EQ(codigo.bounds, QRectF(0, 6, 20, 5));
    report::Element &valor = Find(u"dbValor"_s);
    const QRect v = designer.ElementRect(valor);
    // 200 mm right would take it off the page. Its right edge stops at the printable width, the
    // page less both margins, and its size is kept.
    Drag(canvas, v.center(), v.center() + QPoint(600, 0));
    EXPECT_NEAR(valor.bounds.right(), form.rp.PageWidth() - form.rp.marginLeft - form.rp.marginRight, 1e-9);

    // a click on a band's empty space selects the band
    report::Band &summary = *form.rp.summary;
    // BandPoint turns millimetres within a band into a canvas position. At 5 mm across and 10 mm
    // down the summary is empty: its elements start at 85 mm and the frame ends at 9 mm.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, designer.BandPoint(summary, {5, 10}));
    EXPECT_EQ(designer.SelectedElement(), nullptr);
    EXPECT_EQ(designer.SelectedBand(), &summary);
    EXPECT_TRUE(Shown(designer, "edAlturaFaixa"));
    EXPECT_FALSE(Shown(designer, "edEsquerda"));
    EXPECT_FALSE(designer.DeleteAction()->isEnabled());
}

TEST_F(DesignerTest, ArrowKeysMoveAndShiftArrowsResize)
{
    report::Element &total = Find(u"lbTotal"_s);
    const QRect r = designer.ElementRect(total);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, r.center());
    ASSERT_EQ(designer.SelectedElement(), &total);
    // The keys act on one element in turn, so each expected rectangle includes the steps before
    // it. Ctrl+Left, for example, starts from the 90.5 of the first step and gives 90.4.
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QRectF after;
    } keys[] = {
        {Qt::Key_Right, {}, {90.5, 2, 25, 5}},                           // half a millimetre
        {Qt::Key_Down, {}, {90.5, 2.5, 25, 5}},
        {Qt::Key_Left, Qt::ControlModifier, {90.4, 2.5, 25, 5}},        // a tenth with Ctrl
        {Qt::Key_Right, Qt::ShiftModifier, {90.4, 2.5, 25.5, 5}},       // Shift resizes
        {Qt::Key_Up, Qt::ShiftModifier, {90.4, 2.5, 25.5, 4.5}},
    };
    for (const Key &k : keys) {
        QTest::keyClick(canvas, k.key, k.mods);
        // QRectF's == compares approximately, so steps of a tenth, which binary fractions cannot
        // hold exactly, do not upset the check.
        EXPECT_EQ(total.bounds, k.after) << k.key;
    }
    EXPECT_TRUE(designer.Modified());
}

TEST_F(DesignerTest, EveryKindIsAddedWhereTheBandIsClickedAndRemovedWithDelete)
{
    report::Band &detail = *form.rp.detail;
    const size_t before = detail.elements.size();
    QStringList names;
    double x = 0;
    for (report::ElementKind kind : report::Designer::AddableKinds()) {
        QAction *add = designer.AddAction(kind);
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->text(), report::Designer::KindCaption(kind));
        // Adding takes two steps: the action chooses the kind, and the next click on a band places
        // the element there and selects it.
        add->trigger();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, designer.BandPoint(detail, {x, 1}));
        report::Element *e = designer.SelectedElement();
        ASSERT_NE(e, nullptr) << add->text().toStdString();
        EXPECT_EQ(e->kind, kind);
        // New elements go to the end of the band's list, after those already there.
        EXPECT_EQ(detail.elements.back().get(), e);
        // 197.3 mm is the printable width. The click gives the left edge unless the element would
        // stick out: one 40 mm wide clicked at 165 would land at 157.3.
        EXPECT_NEAR(e->bounds.left(), std::min(x, 197.3 - e->bounds.width()), 1e-9);
        EXPECT_DOUBLE_EQ(e->bounds.top(), 1);
        // Names are compared without regard to case, the same rule the name editor applies.
        EXPECT_FALSE(names.contains(e->name, Qt::CaseInsensitive)) << e->name.toStdString();
        EXPECT_EQ(form.rp.FindElement(e->name), e);
        names << e->name;
        x += 15;
    }
    EXPECT_EQ(detail.elements.size(), before + size_t(report::Designer::AddableKinds().size()));
    // a second field is named apart from the first
    report::Element *again = designer.AddElement(report::ElementKind::DBText, detail, {0, 0});
    EXPECT_EQ(again->name, u"db2"_s);
    // Delete removes the selected element; its band stays selected
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(form.rp.FindElement(u"db2"_s), nullptr);
    EXPECT_EQ(designer.SelectedElement(), nullptr);
    EXPECT_EQ(designer.SelectedBand(), &detail);
    // with its field named the new layout prints
    designer.SelectElement(form.rp.FindElement(u"db1"_s));
    // The field added in the loop has no source until one is chosen here, and a layout with a
    // field element lacking its field is refused on saving.
    Editor<QComboBox>(designer, "cbCampo")->setCurrentText(u"CODIGO"_s);
    EXPECT_NO_THROW(form.rp.Run());
    // and so does the toolbar's Excluir
    designer.SelectElement(&Find(u"lbTitulo"_s));
    EXPECT_TRUE(designer.DeleteAction()->isEnabled());
    designer.DeleteAction()->trigger();
    EXPECT_EQ(form.rp.FindElement(u"lbTitulo"_s), nullptr);
    EXPECT_FALSE(form.rp.Run().PageTexts(0).contains(u"Lista de itens"_s));
}

TEST_F(DesignerTest, PropertyPanelEditsTheSelectedElement)
{
    // a field: its source, format, font and alignment
    report::Element &valor = Find(u"dbValor"_s);
    designer.SelectElement(&valor);
    EXPECT_EQ(Editor<QLabel>(designer, "lbTipo")->text(), u"Campo"_s);
    // The panel shows the rows that apply to the selected kind: a field has a source and a format,
    // but no free text, line side, barcode type or calculation.
    for (const char *row : {"cbPipeline", "cbCampo", "edFormato", "cbFonte", "edTamanho", "cbAlinhamentoH"})
        EXPECT_TRUE(Shown(designer, row)) << row;
    for (const char *row : {"edTexto", "cbLado", "cbSimbologia", "cbCalculo"})
        EXPECT_FALSE(Shown(designer, row)) << row;
    auto *campo = Editor<QComboBox>(designer, "cbCampo");
    EXPECT_EQ(campo->currentText(), u"VALOR"_s);
    EXPECT_TRUE(campo->findText(u"DESCRICAO"_s) >= 0);   // the pipeline's fields are offered
    // The edit reaches the element at once; there is no apply step between the panel and the
    // report.
    campo->setCurrentText(u"CODIGO"_s);
    EXPECT_EQ(valor.field, u"CODIGO"_s);
    auto *formato = Editor<QLineEdit>(designer, "edFormato");
    formato->selectAll();
    // Selecting the old text first makes the typed characters replace it.
    QTest::keyClicks(formato, u"000000"_s);
    EXPECT_EQ(valor.displayFormat, u"000000"_s);
    // The two lists set separate halves of one flag value: index 1 replaces AlignRight with
    // AlignHCenter, and index 2 replaces AlignTop with AlignBottom.
    Editor<QComboBox>(designer, "cbAlinhamentoH")->setCurrentIndex(1);
    Editor<QComboBox>(designer, "cbAlinhamentoV")->setCurrentIndex(2);
    EXPECT_EQ(valor.alignment, Qt::AlignHCenter | Qt::AlignBottom);
    Editor<QDoubleSpinBox>(designer, "edTamanho")->setValue(12);
    Editor<QCheckBox>(designer, "ckNegrito")->click();
    EXPECT_DOUBLE_EQ(valor.font.pointSizeF(), 12);
    EXPECT_TRUE(valor.font.bold());
    Editor<QDoubleSpinBox>(designer, "edLargura")->setValue(44);
    EXPECT_DOUBLE_EQ(valor.bounds.width(), 44);
    // the other pipeline's fields once it is chosen
    auto *pipeline = Editor<QComboBox>(designer, "cbPipeline");
    // The pipeline is picked by the item's data, its name, and not by the text displayed. The
    // element still holds CODIGO, which plEmpresa lacks, so a field of the new pipeline has to be
    // chosen before the layout can be saved.
    pipeline->setCurrentIndex(pipeline->findData(u"plEmpresa"_s));
    EXPECT_EQ(valor.pipeline, u"plEmpresa"_s);
    EXPECT_TRUE(campo->findText(u"NOME"_s) >= 0);
    campo->setCurrentText(u"NOME"_s);
    EXPECT_EQ(valor.field, u"NOME"_s);

    // a label's text
    report::Element &total = Find(u"lbTotal"_s);
    designer.SelectElement(&total);
    auto *texto = Editor<QPlainTextEdit>(designer, "edTexto");
    EXPECT_EQ(texto->toPlainText(), u"Total:"_s);
    texto->selectAll();
    QTest::keyClicks(texto, u"Total geral:"_s);
    EXPECT_EQ(total.text, u"Total geral:"_s);

    // kind-specific choices
    report::Element &linha = Find(u"lnCabecalho"_s);
    designer.SelectElement(&linha);
    EXPECT_FALSE(Shown(designer, "cbCampo"));
    // The choices below go by list position, so reordering a list breaks these lines. Each index
    // differs from the form's starting value: Top becomes Bottom, Sum becomes Count, Report
    // becomes Page and EAN13 becomes Code128.
    Editor<QComboBox>(designer, "cbLado")->setCurrentIndex(1);
    Editor<QDoubleSpinBox>(designer, "edEspessura")->setValue(0.5);
    EXPECT_EQ(linha.line, report::LineKind::Bottom);
    EXPECT_DOUBLE_EQ(linha.penWidth, 0.5);
    report::Element &soma = Find(u"vrTotal"_s);
    designer.SelectElement(&soma);
    Editor<QComboBox>(designer, "cbCalculo")->setCurrentIndex(2);
    Editor<QComboBox>(designer, "cbReinicio")->setCurrentIndex(1);
    EXPECT_EQ(soma.calc, report::CalcKind::Count);
    EXPECT_EQ(soma.reset, report::ResetKind::Page);
    report::Element &ean = Find(u"bcEan"_s);
    designer.SelectElement(&ean);
    EXPECT_EQ(Editor<QLineEdit>(designer, "edDados")->text(), kEan);
    // The box starts checked, so one click turns the printed digits off.
    Editor<QCheckBox>(designer, "ckMostrarTexto")->click();
    EXPECT_FALSE(ean.showText);
    Editor<QComboBox>(designer, "cbSimbologia")->setCurrentIndex(0);
    EXPECT_EQ(ean.barcode, report::BarcodeKind::Code128);
    Editor<QCheckBox>(designer, "ckVisivel")->click();
    EXPECT_FALSE(ean.visible);

    // a band's height
    designer.SelectBand(form.rp.detail.get());
    Editor<QDoubleSpinBox>(designer, "edAlturaFaixa")->setValue(7.5);
    EXPECT_DOUBLE_EQ(form.rp.detail->height, 7.5);

    // every edit above survives a save and a load
    QTemporaryDir dir;
    designer.SetTemplateFile(dir.filePath(u"Itens.RTM"_s));
    ASSERT_TRUE(designer.Save()) << answers.Texts().join(u'\n').toStdString();
    // A second form with the same pipelines but the layout as built in code. Equal template text
    // after loading shows that the file carried the edits across.
    ItensForm other;
    LoadTemplate(other.rp, designer.TemplateFile());
    EXPECT_EQ(TemplateText(other.rp), TemplateText(form.rp));
}

TEST_F(DesignerTest, NamesStayUniqueAndValid)
{
    report::Element &valor = Find(u"dbValor"_s);
    designer.SelectElement(&valor);
    auto *nome = Editor<QLineEdit>(designer, "edNome");
    // The cases run in order on one element: the first renames it to dbPreco, and the three
    // refused names after it must leave dbPreco in place.
    struct Case {
        QString typed;
        QString name;       // the element's name afterwards
        QString message;    // the warning shown, empty for none
    } cases[] = {
        {u"dbPreco"_s, u"dbPreco"_s, {}},
        // another element's name, whatever its case
        {u"DBCODIGO"_s, u"dbPreco"_s, u"Já existe um elemento com o nome \"DBCODIGO\"."_s},
        // a name the template file could not hold
        {u"db Preco"_s, u"dbPreco"_s, u"Nome inválido: \"db Preco\". Use letras, números e _, começando por uma letra."_s},
        {u"1preco"_s, u"dbPreco"_s, u"Nome inválido: \"1preco\". Use letras, números e _, começando por uma letra."_s},
    };
    for (const Case &c : cases) {
        // Drops the previous case's warning, so the texts compared below belong to this case.
        answers.Clear();
        nome->selectAll();
        QTest::keyClicks(nome, c.typed);
        // Return commits the name. On a refusal the editor goes back to the element's current name
        // too, so the panel and the report agree.
        QTest::keyClick(nome, Qt::Key_Return);
        EXPECT_EQ(valor.name, c.name) << c.typed.toStdString();
        EXPECT_EQ(nome->text(), c.name);
        // With no warning the join gives an empty string, equal to the case's default message, so
        // an unexpected warning fails as well.
        EXPECT_EQ(answers.Texts().join(u'\n'), c.message) << c.typed.toStdString();
    }
}

TEST_F(DesignerTest, SavedLayoutLoadsBackAndRendersTheSame)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"Itens.RTM"_s);
    // a few edits a user makes: a moved column, a new label in the heading, a new field
    report::Element &desc = Find(u"dbDescricao"_s);
    const QRect r = designer.ElementRect(desc);
    // 15 px is 5 mm, the shift checked against the printed page at the end.
    Drag(canvas, r.center(), r.center() + QPoint(15, 0));
    designer.AddAction(report::ElementKind::Label)->trigger();
    // The new label is selected by being placed, so the text editor below already works on it.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, designer.BandPoint(*form.rp.pageHeader, {120, 0}));
    report::Element *label = designer.SelectedElement();
    ASSERT_NE(label, nullptr);
    auto *texto = Editor<QPlainTextEdit>(designer, "edTexto");
    texto->selectAll();
    QTest::keyClicks(texto, u"Valor"_s);
    designer.AddAction(report::ElementKind::DBText)->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, designer.BandPoint(*form.rp.detail, {170, 0}));
    Editor<QComboBox>(designer, "cbCampo")->setCurrentText(u"EAN"_s);
    SalvaTela(&designer, u"designer"_s);

    designer.SetTemplateFile(file);
    // Choosing a file leaves the unsaved mark on; saving is what clears it.
    EXPECT_EQ(designer.windowTitle(), u"Editor de relatórios - Itens.RTM *"_s);
    EXPECT_EQ(designer.SaveAction()->shortcut(), QKeySequence(QKeySequence::Save));
    designer.SaveAction()->trigger();
    ASSERT_TRUE(QFile::exists(file)) << answers.Texts().join(u'\n').toStdString();
    EXPECT_FALSE(designer.Modified());
    EXPECT_TRUE(designer.SavedOnce());
    EXPECT_EQ(designer.windowTitle(), u"Editor de relatórios - Itens.RTM"_s);

    const report::Document edited = form.rp.Run();
    EXPECT_TRUE(edited.PageTexts(0).contains(u"Valor"_s));
    EXPECT_TRUE(edited.PageTexts(0).contains(kEan));
    ItensForm other;
    LoadTemplate(other.rp, file);
    EXPECT_EQ(TemplateText(other.rp), TemplateText(form.rp));
    // Matching template text covers the stored layout; running both also shows that the loaded one
    // behaves the same in print.
    ExpectSamePages(other.rp.Run(), edited);
    // the moved column prints 5 mm further right than the layout built in code puts it
    const report::Document built = ItensForm().rp.Run();
    // Left edge of the first item on page one with exactly this text, or -1 if there is none. Were
    // the text missing from both documents, the difference would be 0 and not 5, so the check
    // would still fail.
    auto xOf = [](const report::Document &doc, const QString &text) {
        for (const report::Item &it : doc.pages[0].items)
            if (it.text == text)
                return it.rect.left();
        return -1.0;
    };
    EXPECT_NEAR(xOf(edited, u"Item 001"_s) - xOf(built, u"Item 001"_s), 5, 1e-9);
}

TEST_F(DesignerTest, SaveRefusesWhatTheFormCannotLoadAndHandEditedFieldsFailOnLoad)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"Itens.RTM"_s);
    designer.SetTemplateFile(file);
    struct Case {
        const char *what;
        // The edit runs later, inside the loop, and looks its element up then, because the layout
        // is loaded again between cases.
        std::function<void()> edit;
        QString message;
    } cases[] = {
        {"unknown field",
         [&] {
             designer.SelectElement(&Find(u"dbValor"_s));
             Editor<QComboBox>(designer, "cbCampo")->setCurrentText(u"VALORX"_s);
         },
         u"Itens.RTM: campo desconhecido: \"plItens.VALORX\" (em \"dbValor\")."_s},
        {"EAN-13 with letters",
         [&] {
             designer.SelectElement(&Find(u"bcEan"_s));
             auto *dados = Editor<QLineEdit>(designer, "edDados");
             dados->selectAll();
             QTest::keyClicks(dados, u"ABC"_s);
         },
         u"Itens.RTM: código de barras \"ABC\" (em \"bcEan\") inválido: "_s},
        {"field element with no field",
         [&] { designer.AddElement(report::ElementKind::DBText, *form.rp.detail, {100, 0}); },
         u"Itens.RTM: o elemento \"db1\" não tem campo."_s},
    };
    for (const Case &c : cases) {
        // Taken before the edit, so it can undo the whole case whatever the edit touched.
        const QString good = TemplateText(form.rp);
        answers.Clear();
        c.edit();
        EXPECT_FALSE(designer.Save()) << c.what;
        ASSERT_EQ(answers.Shown().size(), 1) << c.what;
        // Compared by its start because the barcode message goes on with a reason after the colon.
        EXPECT_TRUE(answers.Shown()[0].text.startsWith(c.message)) << answers.Shown()[0].text.toStdString();
        EXPECT_EQ(answers.Shown()[0].caption, u"Erro"_s);
        EXPECT_FALSE(QFile::exists(file)) << c.what;
        EXPECT_TRUE(designer.Modified()) << c.what;
        LoadTemplateText(form.rp, good);   // the next case starts from the good layout
        // The designer is given the report again after the reload, so that it does not go on with
        // a selection from the replaced layout.
        designer.SetReport(&form.rp);
    }

    // saved, then a field renamed by hand in the file: loading it names the field
    ASSERT_TRUE(designer.Save());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    // Without this check a change in how the file writes fields would make the replace do nothing,
    // and the failure would show up further on.
    ASSERT_TRUE(text.contains(u"Field = \"DESCRICAO\""_s));
    text.replace(u"Field = \"DESCRICAO\""_s, u"Field = \"DESCRICA\""_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    // Closing flushes the changed text to disk before the load below reads the file.
    f.close();
    ItensForm other;
    const QString before = TemplateText(other.rp);
    try {
        LoadTemplate(other.rp, file);
        ADD_FAILURE() << "loaded";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Itens.RTM: campo desconhecido: \"plItens.DESCRICA\" (em \"dbDescricao\")."_s);
    }
    // A refused load leaves the report exactly as it was, with nothing half applied.
    EXPECT_EQ(TemplateText(other.rp), before);
}

TEST_F(DesignerTest, ClosingWithChangesAsksAndNoPutsTheLayoutBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"Itens.RTM"_s);
    designer.SetTemplateFile(file);
    const QString original = TemplateText(form.rp);
    // Makes two changes, a nudge and a removal, so that No has to restore a missing element and
    // not just a position. It needs lbTotal in the report when called.
    auto change = [&] {
        designer.SelectElement(&Find(u"lbTotal"_s));
        QTest::keyClick(canvas, Qt::Key_Right);
        designer.RemoveSelected();
        ASSERT_TRUE(designer.Modified());
    };

    // Cancel: the designer stays open with the changes
    change();
    // The answer is queued first because reject() asks before it returns.
    answers.Queue(mb::IDCANCEL);
    designer.reject();
    EXPECT_TRUE(designer.isVisible());
    EXPECT_TRUE(designer.Modified());
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown()[0].text, u"O layout do relatório foi alterado. Gravar as alterações?"_s);
    EXPECT_EQ(answers.Shown()[0].flags, mb::YESNOCANCEL + mb::ICONQUESTION);

    // No: it closes and the report has its layout back, nothing written
    answers.Queue(mb::IDNO);
    // Nothing was edited since Cancel, so this closes over the same pending changes.
    designer.reject();
    EXPECT_FALSE(designer.isVisible());
    EXPECT_FALSE(designer.Modified());
    EXPECT_EQ(TemplateText(form.rp), original);
    EXPECT_FALSE(QFile::exists(file));

    // Yes: saved, then closed; unchanged, it closes without asking
    designer.SetReport(&form.rp);
    designer.show();
    change();
    answers.Clear();
    answers.Queue(mb::IDYES);
    designer.reject();
    EXPECT_FALSE(designer.isVisible());
    EXPECT_TRUE(designer.SavedOnce());
    ItensForm other;
    LoadTemplate(other.rp, file);
    // change() removed this element, so its absence from the file shows that the edited layout was
    // written.
    EXPECT_EQ(other.rp.FindElement(u"lbTotal"_s), nullptr);
    designer.show();
    answers.Clear();
    // No answer is queued here: after the save there is nothing to ask about, and the empty list
    // below confirms that no box appeared.
    designer.reject();
    EXPECT_TRUE(answers.Shown().isEmpty());
}
