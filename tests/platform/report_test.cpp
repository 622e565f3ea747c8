// The report engine against the real server: a grouped report over a query printed to the
// printer folder and read back as a user's tools read it (Poppler, zbar), the export devices,
// label sheets, sub-reports, printing from a worker thread, template files and their errors.
#include "foundation/ljufnger_texto.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/report/document.h"
#include "platform/report/output.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "platform/sysutils.h"
#include "support/print.h"
#include "support/testdb.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QIODevice>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <vector>


namespace {

// Lays out reports from layouts built in code or loaded from template text, and checks the result
// at two levels. Running a report gives a document of pages and placed items, whose texts and
// positions can be compared directly; that same document is then printed or exported and read back
// from the file. A layout finds its rows and its event handlers by name through a bindings object,
// so the data sources must be registered there before the report runs. The tests that need a
// server share one set of tables, filled once and then only read.
const QString kFiltro = QStringLiteral("Categoria: todas | Loja 'Centro' | Período: 01/05/2024 a 31/05/2024");
// The last digit must be a correct EAN-13 check digit. For 789123456789 the odd places add up to
// 36 and the even ones to 33, so 36 + 3 * 33 = 135, and 5 brings it to the next ten.
const QString kEan = QStringLiteral("7891234567895");

// The sales listing of the tests: title, page header with the filter text and the version,
// groups by category with their totals, the rows, a summary and "Página N de M".
class VendasForm {
public:
    // `where` is pasted as it stands between the table name and ORDER BY, so a caller passes a
    // whole clause, the WHERE keyword included, or nothing. The rows must come sorted by
    // categoria, because a group ends as soon as its break field changes: unsorted rows would give
    // several headers and partial totals for one category.
    explicit VendasForm(Connection &conn, const QString &filtro = kFiltro, const QString &where = QString())
        : vendas(&conn), filtros(&conn), idf(&conn),
          plVendas(QStringLiteral("plVendas"), &vendas), plFiltros(QStringLiteral("plFiltros"), &filtros),
          plIDFCFG(QStringLiteral("plIDFCFG"), &idf)
    {
        vendas.SQL().Add(QStringLiteral("SELECT codigo, categoria, descricao, qtd, valor FROM tr_vendas ") + where
                         + QStringLiteral(" ORDER BY categoria, codigo"));
        vendas.Open();
        // The filter text travels as a parameter, so the quotes in 'Centro' cannot end an SQL
        // literal. The CAST gives the parameter a type, which a bare SELECT of a parameter would
        // not show. The query gives one row, which the page header reads on each page.
        filtros.SQL().Add(QStringLiteral("SELECT CAST(:FILTROS AS text) AS FILTROS"));
        filtros.ParamByName(QStringLiteral("FILTROS")).SetAsString(filtro);
        filtros.Open();
        idf.SQL().Add(QStringLiteral("SELECT '001' AS CODFIL, '5.6.0' AS VERSAO, 'ADMIN' AS APEUSU"));
        idf.Open();
        // The layout refers to the pipelines by the names given to their constructors, not by
        // these members, so a renamed pipeline must also be renamed in Build and in the texts the
        // error tests expect.
        bindings.AddPipeline(&plVendas);
        bindings.AddPipeline(&plFiltros);
        bindings.AddPipeline(&plIDFCFG);
        rp.bindings = &bindings;
        Build(rp);
    }

    // Needs no open query, as it only describes the layout. Rectangles are left, top, width and
    // height in millimetres, measured from the band's own corner. An element with an empty
    // pipeline name reads the pipeline of the report, here plVendas; the header fields name theirs
    // because they read other queries.
    static void Build(report::Report &r)
    {
        r.name = QStringLiteral("rpVendas");
        r.documentName = QStringLiteral("Vendas por categoria");
        r.pipeline = QStringLiteral("plVendas");
        // The band's height has to cover its tallest content: the barcode ends at 20 mm and the
        // frame at 10 + 16 = 26 mm, both within the 30 mm.
        report::Band &title = r.Title(30);
        auto t = report::MakeLabel(QStringLiteral("lbTitulo"), {0, 0, 150, 8}, QStringLiteral("Relatório de Vendas"));
        t->font = QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold);
        title.Add(std::move(t));
        // Pipeline and field are both empty, so the barcode has no data source and takes the fixed
        // text set on the element that Add returns.
        title.Add(MakeBarcode(QStringLiteral("bcEan"), {150, 0, 40, 20}, report::BarcodeKind::EAN13, QString(), QString()))
            .text = kEan;
        title.Add(MakeShape(QStringLiteral("shQuadro"), {0, 10, 140, 16}, report::ShapeKind::RoundRect));
        title.Add(MakeSystem(QStringLiteral("svData"), {2, 12, 60, 5}, report::SystemKind::Date));
        report::Band &header = r.PageHeader(12);
        header.Add(report::MakeField(QStringLiteral("dbFiltros"), {0, 0, 190, 5}, QStringLiteral("plFiltros"), QStringLiteral("FILTROS")));
        header.Add(report::MakeLabel(QStringLiteral("lbVersao"), {0, 6, 20, 5}, QStringLiteral("Versão")));
        header.Add(report::MakeField(QStringLiteral("dbVersao"), {20, 6, 30, 5}, QStringLiteral("plIDFCFG"), QStringLiteral("VERSAO")));
        header.Add(MakeLine(QStringLiteral("lnCabecalho"), {0, 11.5, 197, 0.5}, report::LineKind::Top));
        // A new group starts when categoria changes from one row to the next. The 22 mm header
        // leaves room for the barcode, which runs from 1 to 19 mm; the 8 mm footer holds the
        // total.
        report::Group &g = r.AddGroup(QStringLiteral("grCategoria"), QStringLiteral("categoria"), 22, 8);
        g.header->Add(report::MakeLabel(QStringLiteral("lbCategoria"), {0, 2, 30, 6}, QStringLiteral("Categoria:")));
        g.header->Add(report::MakeField(QStringLiteral("dbCategoria"), {30, 2, 40, 6}, QString(), QStringLiteral("categoria")));
        g.header->Add(MakeBarcode(QStringLiteral("bcCategoria"), {80, 1, 50, 18}, report::BarcodeKind::Code128, QString(),
                                  QStringLiteral("categoria")));
        g.footer->Add(report::MakeLabel(QStringLiteral("lbTotalGrupo"), {90, 1, 40, 5}, QStringLiteral("Total da categoria:")));
        // The sum starts again with each group, and the group is found by name, so this text must
        // match the one given to AddGroup. The last argument is the display mask; the money helper
        // uses the same one for the expected totals.
        auto tot = MakeVariable(QStringLiteral("vrTotalGrupo"), {140, 1, 40, 5}, QString(), QStringLiteral("valor"),
                                report::CalcKind::Sum, report::ResetKind::Group, QStringLiteral("grCategoria"), QStringLiteral("#,0.00"));
        // Set before the element is handed over: after the move the band owns it and `tot` no
        // longer points to anything.
        tot->alignment = Qt::AlignRight | Qt::AlignTop;
        g.footer->Add(std::move(tot));
        report::Band &d = r.Detail(5);
        d.Add(report::MakeField(QStringLiteral("dbCodigo"), {0, 0, 15, 5}, QString(), QStringLiteral("codigo")));
        d.Add(report::MakeField(QStringLiteral("dbDescricao"), {20, 0, 60, 5}, QString(), QStringLiteral("descricao")));
        d.Add(report::MakeField(QStringLiteral("dbQtd"), {90, 0, 20, 5}, QString(), QStringLiteral("qtd")));
        auto valor = report::MakeField(QStringLiteral("dbValor"), {140, 0, 40, 5}, QString(), QStringLiteral("valor"), QStringLiteral("#,0.00"));
        // Right alignment makes values of different lengths end in one column, which the text file
        // test relies on.
        valor->alignment = Qt::AlignRight | Qt::AlignTop;
        d.Add(std::move(valor));
        report::Band &s = r.Summary(12);
        s.Add(report::MakeLabel(QStringLiteral("lbTotalGeral"), {90, 2, 40, 5}, QStringLiteral("Total geral:")));
        // The same sum over the same field as in the group footer, but reset once per run, so it
        // carries on across categories and pages.
        auto geral = MakeVariable(QStringLiteral("vrTotalGeral"), {140, 2, 40, 5}, QString(), QStringLiteral("valor"),
                                  report::CalcKind::Sum, report::ResetKind::Report, QString(), QStringLiteral("#,0.00"));
        geral->alignment = Qt::AlignRight | Qt::AlignTop;
        s.Add(std::move(geral));
        s.Add(report::MakeLabel(QStringLiteral("lbLinhas"), {90, 7, 40, 5}, QStringLiteral("Linhas:")));
        // A count needs no field: it goes up by one for each row, which gives 300 for the whole
        // table.
        s.Add(MakeVariable(QStringLiteral("vrLinhas"), {140, 7, 40, 5}, QString(), QString(), report::CalcKind::Count,
                           report::ResetKind::Report));
        report::Band &f = r.PageFooter(8);
        // The element needs the total number of pages, which is known only after the last row has
        // been placed. Its right edge, 150 + 47 = 197 mm, stays inside the 197.3 mm left between
        // the side margins of an A4 page.
        f.Add(MakeSystem(QStringLiteral("svPagina"), {150, 2, 47, 5}, report::SystemKind::PageNoOfCount));
    }

    // The order of these members matters. The pipelines are built from the addresses of the
    // queries, the bindings take the pipelines and the report points to the bindings, so each is
    // built after what it uses and destroyed before it.
    Query vendas, filtros, idf;
    report::QueryPipeline plVendas, plFiltros, plIDFCFG;
    report::Bindings bindings;
    report::Report rp;
};

// "1234.5" as the report prints it with "#,0.00".
QString money(const QString &numericText)
{
    // Takes the server's numeric as text and applies the mask of the layout, so the expected
    // totals get the same separators as the printed ones: 5.29 becomes "5,29".
    return FormatFloat(QStringLiteral("#,0.00"), numericText);
}


} // namespace

// Holds one database for all tests of the suite, as creating and filling it for each test would
// repeat the same work. A test that changed these rows would disturb the ones that run after it,
// so tests only select from them.
class ReportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(QStringLiteral("report"));
        // The rows are computed so that results can be worked out by hand. Each run of 50 codes is
        // one category: code 51 gives (51 - 1) / 50 + 1 = 2, so CAT02, and code 300 gives CAT06.
        // Code 1 has quantity 1 % 7 + 1 = 2 and value 37 / 7.0, rounded to 5.29. Order 2 has no
        // items on purpose, for the sub-report with nothing to list. Order numbers are padded to
        // six places in both tables, so that they match.
        suite->Exec(QStringLiteral(
            "CREATE TABLE tr_vendas (codigo integer PRIMARY KEY, categoria varchar(10) NOT NULL,"
            " descricao varchar(40), qtd integer, valor numeric(12,2));"
            "INSERT INTO tr_vendas SELECT g, 'CAT' || lpad(((g - 1) / 50 + 1)::text, 2, '0'),"
            " 'Item ' || lpad(g::text, 3, '0'), g % 7 + 1, round((g * 37 % 1000) / 7.0, 2)"
            " FROM generate_series(1, 300) g;"
            "CREATE TABLE tr_pedidos (numped char(6) PRIMARY KEY, cliente varchar(30));"
            "INSERT INTO tr_pedidos VALUES ('     1', 'Ana'), ('     2', 'Bruno'), ('     3', 'Carla');"
            "CREATE TABLE tr_itens (pedido char(6), item integer, produto varchar(30), PRIMARY KEY (pedido, item));"
            "INSERT INTO tr_itens VALUES ('     1', 1, 'Camisa'), ('     1', 2, 'Calça'), ('     3', 1, 'Meia'),"
            " ('     3', 2, 'Boné'), ('     3', 3, 'Cinto');"));
    }
    static void TearDownTestSuite() { delete suite; suite = nullptr; }
    static DatabaseSuite *suite;
};
DatabaseSuite *ReportTest::suite = nullptr;

// Layouts built in code name their fonts by size and weight; a new element has the same
// family at 10 points.
TEST(ReportFont, FamilyOfTheElementsBySizeAndWeight)
{
    const QFont titulo = report::ReportFont(12, true), texto = report::ReportFont(7.5);
    EXPECT_EQ(titulo.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(titulo.pointSizeF(), 12.0);
    EXPECT_TRUE(titulo.bold());
    // Read with pointSizeF because pointSize gives a whole number and could not show the half
    // point.
    EXPECT_EQ(texto.pointSizeF(), 7.5);
    EXPECT_FALSE(texto.bold());
    const auto rotulo = report::MakeLabel(QStringLiteral("lbTitulo"), {0, 0, 50, 5}, QStringLiteral("Carga"));
    // The label gets no font of its own here, so this ties the default of new elements to the
    // helper: 10 points, not bold.
    EXPECT_EQ(rotulo->font, report::ReportFont(10));
}

TEST_F(ReportTest, GroupedReportPrintsToThePrinterAndReadsBack)
{
    // Has to exist before Print is called, since it sends the job to a folder instead of a real
    // printer.
    PrinterFolderFixture printer;
    VendasForm form(suite->Geral());
    const report::Document doc = form.rp.Run();
    QString job;
    // The second argument turns the print dialog off, and `job` receives the path of the file
    // written. The checks below read that file, so a failure here ends the test.
    ASSERT_TRUE(Print(doc, false, &job));
    ASSERT_EQ(printer.Jobs(), QStringList{job});
    KeepPrint(job, QStringLiteral("relatorio_vendas"));

    PrintedPdf pdf(job);
    ASSERT_TRUE(pdf.Valid());
    const int pages = pdf.PageCount();
    EXPECT_EQ(pages, doc.PageCount());
    // A page has 297 - 12.7 mm of margins - 12 of header - 8 of footer = 264.3 mm for the body.
    // Rows and groups need 300 * 5 + 6 * (22 + 8) = 1680 mm, well above the 1057.2 mm of four
    // pages.
    EXPECT_GE(pages, 5);   // 300 rows of 5 mm and 6 groups do not fit in four A4 pages
    for (int p = 0; p < pages; ++p) {
        const QString text = pdf.PageText(p);
        // Pages are counted from 0 in the code and from 1 on paper. The total is taken from the
        // PDF itself, so a wrong "de M" on one page is noticed.
        EXPECT_TRUE(text.contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages))) << p;
        EXPECT_TRUE(text.contains(kFiltro)) << "the filter heads every page, quote and all: " << p;
        // Label and value are two separate elements, so the space between them in the extracted
        // text depends on their positions; the pattern accepts any run of white space.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Versão\\s+5\\.6\\.0")))) << p;
    }
    EXPECT_TRUE(pdf.PageText(0).contains(QStringLiteral("Relatório de Vendas")));
    EXPECT_TRUE(pdf.PageText(0).contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));

    const QString all = pdf.Text();
    // Codes are padded to three digits as in the table, so 7 is looked for as "Item 007". The
    // assert stops at the first missing row rather than reporting up to 300 of them.
    for (int i = 1; i <= 300; ++i)
        ASSERT_TRUE(all.contains(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')))) << i;

    // each category's footer total and the grand total are the server's sums
    Query sums(&suite->Geral());
    // Ordered by category like the report, so the sums line up with the footers in the order they
    // are printed.
    sums.SQL().Add(QStringLiteral("SELECT categoria, sum(valor) AS total FROM tr_vendas GROUP BY categoria ORDER BY 1"));
    sums.Open();
    ASSERT_EQ(sums.RecordCount(), 6);
    QStringList footers;
    const QRegularExpression footer(QStringLiteral("Total da categoria:\\s+([0-9.,]+)"));
    // Collects the footers over the whole text, not page by page. A footer that was missing,
    // printed twice or out of order would make the list differ from the server's.
    for (auto m = footer.globalMatch(all); m.hasNext();)
        footers << m.next().captured(1);
    QStringList expected;
    for (sums.First(); !sums.Eof(); sums.Next())
        expected << money(sums.FieldByName(QStringLiteral("total")).AsString());
    EXPECT_EQ(footers, expected);
    Query total(&suite->Geral());
    total.SQL().Add(QStringLiteral("SELECT sum(valor) AS total FROM tr_vendas"));
    total.Open();
    // The summary follows the last row, so it is looked for on the last page.
    const QString last = pdf.PageText(pages - 1);
    const QRegularExpression geral(QStringLiteral("Total geral:\\s+([0-9.,]+)"));
    EXPECT_EQ(geral.match(last).captured(1), money(total.FieldByName(QStringLiteral("total")).AsString()));
    // The word boundary keeps a longer number such as 3001 from passing as 300.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Linhas:\\s+300\\b")).match(last).hasMatch());

    // the barcodes decode from the printed page: the title's EAN-13 and each category's Code 128
    std::vector<DecodedBarcode> codes = pdf.Barcodes(0);
    // Compares both the symbology and the content, so a code that reads correctly but was drawn as
    // another kind does not pass.
    auto has = [&](const QString &type, const QString &text) {
        return std::any_of(codes.begin(), codes.end(), [&](const DecodedBarcode &b) { return b.type == type && b.text == text; });
    };
    EXPECT_TRUE(has(QStringLiteral("EAN-13"), kEan));
    EXPECT_TRUE(has(QStringLiteral("CODE-128"), QStringLiteral("CAT01")));
    EXPECT_TRUE(pdf.PageText(0).contains(QStringLiteral("CAT01"))) << "readable text under the Code 128";
    // The page where the last category starts depends on how the rows break, so the pages are
    // searched in turn until its barcode turns up.
    bool cat06 = false;
    for (int p = 0; p < pages && !cat06; ++p)
        for (const DecodedBarcode &b : pdf.Barcodes(p))
            cat06 = cat06 || (b.type == QStringLiteral("CODE-128") && b.text == QStringLiteral("CAT06"));
    EXPECT_TRUE(cat06);
}

TEST_F(ReportTest, EveryExportDeviceWritesAFileItsReaderOpens)
{
    // The first 80 codes give all 50 rows of CAT01 and 30 of CAT02. They need 80 * 5 + 2 * 30 + 30
    // + 12 = 502 mm, more than one page body of 264.3 mm and less than two, which fixes the page
    // count at 2.
    VendasForm form(suite->Geral(), kFiltro, QStringLiteral("WHERE codigo <= 80"));
    const report::Document doc = form.rp.Run();
    ASSERT_EQ(doc.PageCount(), 2);
    QTemporaryDir dir;
    const QDir out(dir.path());

    // picture pages: "IMGxxxxx" numbered per page, each a real picture of an A4 page
    for (const QString &ext : {QStringLiteral("bmp"), QStringLiteral("jpg")}) {
        // The run of x in the name is replaced by the page number, padded to five digits and
        // starting at 1. The returned list is in page order.
        const QStringList files = PrintToDevice(doc, QStringLiteral("GraphicFile"), out.filePath(QStringLiteral("IMGxxxxx.") + ext));
        ASSERT_EQ(files, (QStringList{out.filePath(QStringLiteral("IMG00001.") + ext), out.filePath(QStringLiteral("IMG00002.") + ext)}));
        // The second file is opened, not the first, to show that later pages are written as whole
        // pictures too.
        QImage img(files.at(1));
        ASSERT_FALSE(img.isNull()) << ext.toStdString();
        // A4 has a ratio of 297 / 210 = 1.414; the margin allows for sides rounded to whole
        // pixels.
        EXPECT_NEAR(double(img.height()) / img.width(), 297.0 / 210.0, 0.01);
    }
    // both HTML forms: one page each, the page's texts readable by an HTML reader
    for (const QString &device : {QStringLiteral("HTMLFile"), QStringLiteral("HTMLLayerFile")}) {
        // The two forms get different extensions, so the files of one do not replace those of the
        // other in the shared folder.
        const QString ext = device == QStringLiteral("HTMLFile") ? QStringLiteral(".html") : QStringLiteral(".htm");
        const QStringList files = PrintToDevice(doc, device, out.filePath(QStringLiteral("IMGxxxxx") + ext));
        ASSERT_EQ(files.size(), 2) << device.toStdString();
        QFile f(files.at(0));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QTextDocument html;
        // Parsing the page as HTML turns entities back into characters, so the filter text with
        // its quotes and accents can be compared as it was typed.
        html.setHtml(QString::fromUtf8(f.readAll()));
        const QString text = html.toPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("Relatório de Vendas"))) << device.toStdString();
        EXPECT_TRUE(text.contains(kFiltro)) << device.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Item 001"))) << device.toStdString();
    }
    // PDF through Poppler
    PrintToDevice(doc, QStringLiteral("PDFFile"), out.filePath(QStringLiteral("vendas.pdf")));
    // Also serves as the reference for the archive below, whose own PDF must have the same text
    // and as many barcodes.
    PrintedPdf pdf(out.filePath(QStringLiteral("vendas.pdf")));
    ASSERT_EQ(pdf.PageCount(), 2);
    EXPECT_TRUE(pdf.PageText(1).contains(QStringLiteral("Página 2 de 2")));
    // the engine's page file prints again, the same text, without the data
    PrintToDevice(doc, QStringLiteral("ArchiveFile"), out.filePath(QStringLiteral("vendas.raf")));
    // The loaded document holds pages already laid out; neither the form nor its queries take part
    // in printing it.
    const report::Document again = report::Document::LoadArchive(out.filePath(QStringLiteral("vendas.raf")));
    WritePdf(again, out.filePath(QStringLiteral("raf.pdf")));
    EXPECT_EQ(PrintedPdf(out.filePath(QStringLiteral("raf.pdf"))).Text(), pdf.Text());
    EXPECT_EQ(PrintedPdf(out.filePath(QStringLiteral("raf.pdf"))).Barcodes(0).size(), pdf.Barcodes(0).size());
    // the text file: the page's lines, a form feed between pages, numbers right-aligned in a column
    PrintToDevice(doc, QStringLiteral("ReportTextFile"), out.filePath(QStringLiteral("vendas.txt")));
    QFile txt(out.filePath(QStringLiteral("vendas.txt")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    // Exactly two parts means that the form feed stands between the pages: one after the last page
    // would add an empty third part.
    const QStringList txtPages = QString::fromUtf8(txt.readAll()).split(QLatin1Char('\f'));
    ASSERT_EQ(txtPages.size(), 2);
    EXPECT_TRUE(txtPages.at(1).contains(QStringLiteral("Página 2 de 2")));
    const QStringList lines = txtPages.at(0).split(QLatin1Char('\n'));
    const QString item1 = *std::find_if(lines.begin(), lines.end(), [](const QString &l) { return l.contains(QStringLiteral("Item 001")); });
    const QString item2 = *std::find_if(lines.begin(), lines.end(), [](const QString &l) { return l.contains(QStringLiteral("Item 002")); });
    EXPECT_TRUE(item1.startsWith(QStringLiteral("1 ")) || item1.contains(QRegularExpression(QStringLiteral("^\\s*1\\s+Item 001"))));
    // The values differ in length, "5,29" for code 1 and "10,57" for code 2 (74 / 7.0), so the
    // lines are equally long only if the shorter value is padded on its left.
    EXPECT_EQ(item1.size(), item2.size()) << "values end in one column";
    // the worksheet cells every spreadsheet writer writes
    const std::vector<report::Cell> cells = SheetCells(doc);
    auto cellAt = [&](const QString &text) {
        return *std::find_if(cells.begin(), cells.end(), [&](const report::Cell &c) { return c.text == text; });
    };
    const report::Cell first = cellAt(QStringLiteral("Item 001"));
    std::vector<report::Cell> row;
    // Cells carry their sheet row, so the cells of one detail line can be gathered from the flat
    // list. They come in column order, which the indexes below depend on.
    std::copy_if(cells.begin(), cells.end(), std::back_inserter(row), [&](const report::Cell &c) { return c.row == first.row; });
    ASSERT_EQ(row.size(), 4u);   // código, descrição, quantidade, valor
    // Code, quantity and value are numbers that a spreadsheet can add up; the description at index
    // 1 is text.
    EXPECT_TRUE(row[0].number && row[2].number && row[3].number);
    EXPECT_EQ(row[0].value, 1);
    EXPECT_EQ(row[2].value, 2);
    EXPECT_DOUBLE_EQ(row[3].value, 5.29);   // round(37 / 7.0, 2), a number, not the text "5,29"
    // the three spreadsheet files hold those cells, read back from their records
    struct Sheet {
        // Pairs each device with its file and with the version its reader should find.
        const char *device, *file;
        int version;   // BOF of the Lotus record formats; 0 for SYLK
    } sheets[] = {{"LotusFile", "vendas.wk1", 0x0406}, {"QuattroFile", "vendas.wq1", 0x5120}, {"ExcelFile", "vendas.xls", 0}};
    for (const Sheet &sh : sheets) {
        const QString file = out.filePath(QLatin1String(sh.file));
        PrintToDevice(doc, QLatin1String(sh.device), file);
        QString error;
        // Stays 0 for SYLK, whose reader is not given this variable, and so matches the 0 in the
        // table of sheets.
        int version = 0;
        const std::vector<SheetCellRead> read = sh.version ? ReadWorksheet(file, &version, &error) : ReadSylk(file, &error);
        ASSERT_EQ(error, QString()) << sh.device;
        EXPECT_EQ(version, sh.version) << sh.device;
        // The loop below indexes both lists with one counter, so their sizes must agree before it
        // starts.
        ASSERT_EQ(read.size(), cells.size()) << sh.device;
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(read[i].row, cells[i].row) << sh.device << ' ' << i;
            EXPECT_EQ(read[i].column, cells[i].column) << sh.device << ' ' << i;
            EXPECT_EQ(read[i].number, cells[i].number) << sh.device << ' ' << i;
            // Only the member that applies to the cell is compared: the value of a number or the
            // text of anything else. The flag itself was compared just above.
            if (cells[i].number)
                EXPECT_DOUBLE_EQ(read[i].value, cells[i].value) << sh.device << ' ' << i;
            else
                EXPECT_EQ(read[i].text, cells[i].text) << sh.device << ' ' << i;
        }
    }
    // Rich Text read by the program's RTF reader: the texts, each page's lines in order
    PrintToDevice(doc, QStringLiteral("RTFFile"), out.filePath(QStringLiteral("vendas.rtf")));
    QFile rtf(out.filePath(QStringLiteral("vendas.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    // fromLatin1 maps each byte to one character and leaves the RTF markup untouched for the
    // converter. The accents in the title and the filter show that special characters survive the
    // trip.
    const QString rtfText = ConverteRTFTexto(QString::fromLatin1(rtf.readAll()));
    EXPECT_TRUE(rtfText.contains(QStringLiteral("Relatório de Vendas")));
    EXPECT_TRUE(rtfText.contains(kFiltro));
    // A tab stands before each column, the first one included, so the row begins with a tab rather
    // than with its code.
    EXPECT_TRUE(rtfText.contains(QStringLiteral("\t1\tItem 001\t2\t5,29")));
    // The footer of page 1 has to come after its rows and before the footer of page 2; the three
    // positions together show that pages are written one after the other.
    EXPECT_LT(rtfText.indexOf(QStringLiteral("Item 001")), rtfText.indexOf(QStringLiteral("Página 1 de 2")));
    EXPECT_LT(rtfText.indexOf(QStringLiteral("Página 1 de 2")), rtfText.indexOf(QStringLiteral("Página 2 de 2")));
}

TEST_F(ReportTest, LabelSheetFillsAcrossThenDown)
{
    report::MemoryPipeline pl(QStringLiteral("plEtiquetas"), {QStringLiteral("CODIGO"), QStringLiteral("NOME")});
    for (int i = 1; i <= 25; ++i)
        pl.AddRow({QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Etiqueta %1").arg(i)});
    report::Bindings b;
    b.AddPipeline(&pl);
    report::Report r;
    r.bindings = &b;
    r.name = QStringLiteral("rpEtiquetas");
    r.pipeline = QStringLiteral("plEtiquetas");
    // Three columns with two gaps take 3 * 63.5 + 2 * 2.5 = 195.5 mm, which fits the 197.3 mm
    // between the margins. A wider label or gap would soon no longer fit.
    r.columns = 3;
    r.columnWidth = 63.5;
    r.columnSpacing = 2.5;
    // The band height is the step from one row of labels to the next. The frame is 36 mm high,
    // which leaves 2.1 mm between labels.
    report::Band &d = r.Detail(38.1);
    d.Add(MakeShape(QStringLiteral("shEtiqueta"), {0, 0, 63.5, 36}, report::ShapeKind::RoundRect));
    d.Add(report::MakeField(QStringLiteral("dbCodigo"), {3, 3, 50, 6}, QString(), QStringLiteral("CODIGO")));
    d.Add(report::MakeField(QStringLiteral("dbNome"), {3, 10, 55, 6}, QString(), QStringLiteral("NOME")));
    const report::Document doc = r.Run();
    // 297 - 12.7 mm hold 7 rows of 38.1 mm: 21 labels on the first page, 4 on the second
    ASSERT_EQ(doc.PageCount(), 2);
    // Gathers the positions of the code fields in the order the document holds them. The pattern
    // asks for E and two digits, so names such as "Etiqueta 12" and the frames are left out.
    std::vector<QPointF> at;
    for (const report::Page &p : doc.pages)
        for (const report::Item &it : p.items)
            if (it.kind == report::Item::Text && QRegularExpression(QStringLiteral("^E\\d\\d$")).match(it.text).hasMatch())
                at.push_back(it.rect.topLeft());
    ASSERT_EQ(at.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        // Turns the label number into its place on the sheet. For i = 22, the label E23, onPage is
        // 1, so column 1 and row 0: left is 6.35 + 3 + 66 = 75.35 mm and top is 9.35 mm, on the
        // second page.
        const int onPage = i % 21, col = onPage % 3, row = onPage / 3;
        // 6.35 is the page margin and 3 the field's own offset inside the label; 66 is the column
        // width of 63.5 plus the gap of 2.5.
        EXPECT_NEAR(at[i].x(), 6.35 + 3 + col * 66.0, 0.001) << i;
        EXPECT_NEAR(at[i].y(), 6.35 + 3 + row * 38.1, 0.001) << i;
    }
    PrinterFolderFixture printer;
    QString job;
    Print(doc, false, &job);
    KeepPrint(job, QStringLiteral("etiquetas"));
    PrintedPdf pdf(job);
    ASSERT_EQ(pdf.PageCount(), 2);
    // Label 21 fills the first page, so 22 must not be there. The printed file is checked as well
    // as the document, in case the printing itself moved something.
    EXPECT_TRUE(pdf.PageText(0).contains(QStringLiteral("E21")));
    EXPECT_FALSE(pdf.PageText(0).contains(QStringLiteral("E22")));
    EXPECT_TRUE(pdf.PageText(1).contains(QStringLiteral("E25")));
}

// The rows start right under the page header, on the first page and on the next ones.
TEST_F(ReportTest, RowsStartUnderThePageHeader)
{
    report::MemoryPipeline pl(QStringLiteral("plLinhas"), {QStringLiteral("NOME")});
    // Thirty rows are more than the first page holds: 24 go there and 6 to the second, so both
    // kinds of page are checked.
    for (int i = 1; i <= 30; ++i)
        pl.AddRow({QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0'))});
    report::Bindings b;
    b.AddPipeline(&pl);
    report::Report r;
    r.bindings = &b;
    r.pipeline = QStringLiteral("plLinhas");
    r.PageHeader(40).Add(report::MakeLabel(QStringLiteral("lbTitulo"), {0, 0, 60, 6}, QStringLiteral("Cabeçalho")));
    r.Detail(10).Add(report::MakeField(QStringLiteral("dbNome"), {0, 0, 60, 6}, QString(), QStringLiteral("NOME")));
    const report::Document doc = r.Run();
    // 297 - 12.7 - 40 mm hold 24 rows of 10 mm
    ASSERT_EQ(doc.PageCount(), 2);
    for (const report::Page &p : doc.pages) {
        // Starts at -1 to mean that no row has been found yet, so a page without rows fails the
        // check below. The header text begins with C, so the first text starting with L is the
        // first row.
        double primeira = -1;
        for (const report::Item &it : p.items)
            if (it.text.startsWith(QLatin1Char('L')) && primeira < 0)
                primeira = it.rect.top();
        EXPECT_NEAR(primeira, 6.35 + 40, 0.001);
    }
}

TEST_F(ReportTest, BandsFollowThePageHeaderAndGroupFootersShowTheirGroupsLastRow)
{
    report::MemoryPipeline pl(QStringLiteral("plItens"), {QStringLiteral("GRUPO"), QStringLiteral("ITEM")});
    // The first letter of each item is its group, which makes it easy to see in the expected texts
    // which row a footer has read.
    for (const char *item : {"A1", "A2", "B1"})
        pl.AddRow({QString::fromLatin1(item).left(1), QString::fromLatin1(item)});
    report::Bindings b;
    b.AddPipeline(&pl);
    report::Report r;
    r.bindings = &b;
    r.name = QStringLiteral("rpGrupos");
    r.pipeline = QStringLiteral("plItens");
    r.PageHeader(20).Add(report::MakeLabel(QStringLiteral("lbCabecalho"), {0, 0, 50, 5}, QStringLiteral("Cabeçalho")));
    report::Group &g = r.AddGroup(QStringLiteral("grGrupo"), QStringLiteral("GRUPO"), 6, 6);
    g.header->Add(report::MakeField(QStringLiteral("dbGrupo"), {0, 0, 30, 5}, QString(), QStringLiteral("GRUPO")));
    // The footer reads a plain field, not a total. The end of group A shows only when B1 is
    // reached, yet its footer must still print A2.
    g.footer->Add(report::MakeField(QStringLiteral("dbUltimo"), {0, 0, 30, 5}, QString(), QStringLiteral("ITEM")));
    r.Detail(5).Add(report::MakeField(QStringLiteral("dbItem"), {10, 0, 30, 5}, QString(), QStringLiteral("ITEM")));
    const report::Document doc = r.Run();
    ASSERT_EQ(doc.PageCount(), 1);
    QStringList textos;
    std::vector<double> topos;
    // Texts and tops are taken in the order the items were placed, so both lists check the
    // sequence of bands as well as their content.
    for (const report::Item &it : doc.pages[0].items) {
        textos << it.text;
        topos.push_back(it.rect.top());
    }
    // each footer prints its own group's last item, not the next group's first
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Cabeçalho"), QStringLiteral("A"), QStringLiteral("A1"),
                                   QStringLiteral("A2"), QStringLiteral("A2"), QStringLiteral("B"),
                                   QStringLiteral("B1"), QStringLiteral("B1")}));
    // the first group starts right below the page header: header, group, two items, footer...
    const std::vector<double> esperados = {6.35, 26.35, 32.35, 37.35, 42.35, 48.35, 54.35, 59.35};
    // Each top is the one before plus the height of the band before: 6.35 + 20 = 26.35 for the
    // first group header, + 6 for A1, + 5 for A2, + 5 for the footer, + 6 for the header of B, and
    // so on.
    ASSERT_EQ(topos.size(), esperados.size());
    for (size_t i = 0; i < topos.size(); ++i)
        EXPECT_NEAR(topos[i], esperados[i], 0.001) << i;
}

TEST_F(ReportTest, AGroupKeptTogetherStartsANewPageRatherThanBreak)
{
    // A: 20 rows, B: 10, C: 30 (more than a page); 10 mm each, every row worth 1
    report::MemoryPipeline pl(QStringLiteral("plItens"), {QStringLiteral("GRUPO"), QStringLiteral("ITEM"), QStringLiteral("VALOR")});
    for (const auto &[grupo, linhas] : {std::pair{"A", 20}, std::pair{"B", 10}, std::pair{"C", 30}})
        for (int i = 1; i <= linhas; ++i)
            pl.AddRow({QString::fromLatin1(grupo), QStringLiteral("%1%2").arg(QLatin1String(grupo)).arg(i), 1});
    report::Bindings b;
    b.AddPipeline(&pl);
    report::Report r;
    r.bindings = &b;
    r.name = QStringLiteral("rpJuntos");
    r.pipeline = QStringLiteral("plItens");
    r.PageHeader(10).Add(report::MakeLabel(QStringLiteral("lbCabecalho"), {0, 0, 50, 5}, QStringLiteral("Cabeçalho")));
    report::Group &g = r.AddGroup(QStringLiteral("grGrupo"), QStringLiteral("GRUPO"), 10, 5);
    // With a 10 mm header and a 5 mm footer, A takes 215 mm and B 115 mm. The page body is 297 -
    // 12.7 - 10 - 8 = 266.3 mm, so B would break after A. C needs 315 mm and cannot fit on any
    // page.
    g.keepTogether = true;
    g.header->Add(report::MakeField(QStringLiteral("dbGrupo"), {0, 0, 30, 5}, QString(), QStringLiteral("GRUPO")));
    g.footer->Add(MakeVariable(QStringLiteral("vrGrupo"), {0, 0, 30, 5}, QString(), QStringLiteral("VALOR"), report::CalcKind::Sum,
                               report::ResetKind::Group, QStringLiteral("grGrupo")));
    r.Detail(10).Add(report::MakeField(QStringLiteral("dbItem"), {10, 0, 30, 5}, QString(), QStringLiteral("ITEM")));
    // A sum that starts again on each page. As each row is worth 1, the footer shows how many rows
    // its page printed, which tells whether a row moved to the next page was counted too early.
    r.PageFooter(8).Add(MakeVariable(QStringLiteral("vrPagina"), {0, 0, 30, 5}, QString(), QStringLiteral("VALOR"),
                                     report::CalcKind::Sum, report::ResetKind::Page));
    // the flag is kept in the template
    const QString modelo = TemplateText(r);
    EXPECT_TRUE(modelo.contains(QStringLiteral("KeepTogether = True"))) << modelo.toStdString();
    // Loading replaces the layout of the same report, so the group is looked up in r.groups from
    // here on and the reference `g` is not used again. The bindings stay, as they are not part of
    // the template.
    LoadTemplateText(r, modelo);
    ASSERT_TRUE(r.groups.at(0)->keepTogether);

    const report::Document doc = r.Run();
    // Gives the texts of one page in placing order: the page header label is at index 0 and the
    // footer's sum is last. Searching the list compares whole texts, so "B" does not match "B10".
    auto textos = [&](int pagina) {
        QStringList out;
        for (const report::Item &it : doc.pages[size_t(pagina)].items)
            out << it.text;
        return out;
    };
    // The fourth page is read below, so it must exist.
    ASSERT_GE(doc.PageCount(), 4);
    // B does not fit below A: it starts page 2 whole, and each page sums only what it printed
    const QStringList p1 = textos(0), p2 = textos(1), p3 = textos(2);
    EXPECT_TRUE(p1.contains(QStringLiteral("A20")));
    EXPECT_FALSE(p1.contains(QStringLiteral("B")));
    EXPECT_EQ(p1.last(), QStringLiteral("20"));
    EXPECT_EQ(p2.at(1), QStringLiteral("B"));
    EXPECT_TRUE(p2.contains(QStringLiteral("B10")));
    EXPECT_EQ(p2.last(), QStringLiteral("10"));
    // C, longer than a page, starts a page and then breaks across pages
    EXPECT_FALSE(p2.contains(QStringLiteral("C")));
    // Index 1 comes right after the page header, so the group header is the first thing in the
    // body of its page.
    EXPECT_EQ(p3.at(1), QStringLiteral("C"));
    EXPECT_FALSE(textos(3).contains(QStringLiteral("C")));
    // C puts its header and 25 rows on page 3, 260 of the 266.3 mm, and the rest on page 4, where
    // the group header is not printed again.
    EXPECT_TRUE(textos(3).contains(QStringLiteral("C30")));
}

TEST_F(ReportTest, SubReportListsEachMastersRows)
{
    Query pedidos(&suite->Geral()), itens(&suite->Geral());
    pedidos.SQL().Add(QStringLiteral("SELECT numped, cliente FROM tr_pedidos ORDER BY numped"));
    itens.SQL().Add(QStringLiteral("SELECT pedido, item, produto FROM tr_itens ORDER BY pedido, item"));
    pedidos.Open();
    itens.Open();
    report::QueryPipeline plPedidos(QStringLiteral("plPedidos"), &pedidos), plItens(QStringLiteral("plItens"), &itens);
    report::Bindings b;
    b.AddPipeline(&plPedidos);
    b.AddPipeline(&plItens);
    report::Report r;
    r.bindings = &b;
    r.pipeline = QStringLiteral("plPedidos");
    report::Band &d = r.Detail(8);
    d.Add(report::MakeField(QStringLiteral("dbCliente"), {0, 0, 60, 6}, QString(), QStringLiteral("cliente")));
    // The 1 mm height is only a starting size: the sub-report takes the room its rows need, and
    // the next customer follows below it.
    report::Element &sub = d.Add(report::MakeSubReport(QStringLiteral("srItens"), {10, 7, 150, 1}, QStringLiteral("plItens")));
    // Each link pairs a column of the master with one of the sub-report's pipeline. Only items
    // whose pedido equals the current numped are listed.
    sub.links = {{QStringLiteral("NUMPED"), QStringLiteral("PEDIDO")}};
    report::Band &sd = sub.sub->Detail(6);
    // An empty pipeline name inside a sub-report means the sub-report's own pipeline, plItens, not
    // the master's.
    sd.Add(report::MakeField(QStringLiteral("dbProduto"), {0, 0, 60, 5}, QString(), QStringLiteral("produto")));
    report::Band &ss = sub.sub->Summary(6);
    // For a sub-report, a reset per report means a reset for each master row: Ana shows 2 and
    // Carla 3, not a running 5. Bruno's count leaves no text, which is why the expected list drops
    // its empty entry.
    ss.Add(MakeVariable(QStringLiteral("vrItens"), {0, 0, 60, 5}, QString(), QString(), report::CalcKind::Count, report::ResetKind::Report));
    const report::Document doc = r.Run();
    ASSERT_EQ(doc.PageCount(), 1);
    PrinterFolderFixture printer;
    QString job;
    Print(doc, false, &job);
    KeepPrint(job, QStringLiteral("subrelatorio"));
    const QString printed = PrintedPdf(job).Text();
    // Each name must be found further on than the one before. A missing text gives -1, which is
    // never greater than `at`, so it fails as well.
    int at = -1;
    for (const char *text : {"Ana", "Camisa", "Calça", "Bruno", "Carla", "Meia", "Boné", "Cinto"}) {
        const int next = int(printed.indexOf(QString::fromUtf8(text)));
        EXPECT_GT(next, at) << text;
        at = next;
    }
    // Bruno's order has no items: its summary counts none
    EXPECT_EQ(doc.PageTexts(0), (QStringList{QStringLiteral("Ana"), QStringLiteral("Camisa"), QStringLiteral("Calça"), QStringLiteral("2"),
                                             QStringLiteral("Bruno"), QString(),
                                             QStringLiteral("Carla"), QStringLiteral("Meia"), QStringLiteral("Boné"),
                                             QStringLiteral("Cinto"), QStringLiteral("3")})
                                    .filter(QRegularExpression(QStringLiteral(".+"))));
}

TEST_F(ReportTest, AWorkerThreadPrintsOnItsOwnConnection)
{
    PrinterFolderFixture printer;
    // Both are filled by the worker through references, and the test reads them only after the
    // thread has ended.
    QString job, error;
    const QString database = suite->Name();
    // The connection is created, opened, used and closed inside this function, so it belongs
    // wholly to the worker and shares nothing with the suite's own connection but the database.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            Connection conn(QStringLiteral("report_worker"));
            conn.Open(testdb::params(database));
            {
                // The inner block ends the life of the form, and of the queries in it, before the
                // connection they use is closed.
                VendasForm form(conn);
                Print(form.rp.Run(), false, &job);
            }
            conn.Close();
        } catch (const Exception &e) {
            // An exception must not leave the thread's function, as that would end the program.
            // Its message is kept and checked on the main thread.
            error = e.Message();
        }
    }));
    worker->start();
    // Waits up to 300000 ms, five minutes, so a print that hangs fails the test instead of
    // blocking the run.
    ASSERT_TRUE(worker->wait(QDeadlineTimer(300000)));
    ASSERT_EQ(error, QString());
    EXPECT_EQ(printer.Jobs(), QStringList{job});
    KeepPrint(job, QStringLiteral("relatorio_thread"));
    PrintedPdf pdf(job);
    EXPECT_GE(pdf.PageCount(), 5);
    EXPECT_TRUE(pdf.Text().contains(QStringLiteral("Item 300")));
}

TEST_F(ReportTest, PrintDialogCancelledPrintsNothing)
{
    PrinterFolderFixture printer;
    VendasForm form(suite->Geral(), kFiltro, QStringLiteral("WHERE codigo <= 10"));
    const report::Document doc = form.rp.Run();
    int shown = 0;
    // Answers the dialog in place of a user. The cast counts only print dialogs, so another dialog
    // in its place would leave the count short.
    SetModalRunner([&](QDialog &d) {
        shown += qobject_cast<QPrintDialog *>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    // Cancelling is reported by the return value, not by an exception, and leaves no file behind.
    EXPECT_FALSE(Print(doc, true));
    EXPECT_TRUE(printer.Jobs().isEmpty());
    SetModalRunner([&](QDialog &d) {
        shown += qobject_cast<QPrintDialog *>(&d) != nullptr;
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(Print(doc, true));
    // The runner refers to the local `shown`, so it has to be removed before the test ends.
    SetModalRunner({});
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(printer.Jobs().size(), 1);
    KeepPrint(printer.LastJob(), QStringLiteral("relatorio_dialogo"));
    EXPECT_TRUE(PrintedPdf(printer.LastJob()).Text().contains(QStringLiteral("Item 010")));
}

TEST_F(ReportTest, LayoutSavedToATemplateRendersTheSameFromItsFile)
{
    PrinterFolderFixture printer;
    QTemporaryDir dir;
    VendasForm form(suite->Geral());
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Vendas.RTM"));
    // The template is saved before the report runs, so nothing the run leaves in the layout can
    // reach the file.
    SaveTemplate(form.rp, file);
    const report::Document built = form.rp.Run();

    VendasForm other(suite->Geral());
    other.rp.Title(1);   // the layout in place before loading is replaced whole
    other.rp.groups.clear();
    LoadTemplate(other.rp, file);
    // Writing both layouts back to text compares all that a template stores in one step, even
    // properties that do not show in the printed result.
    EXPECT_EQ(TemplateText(other.rp), TemplateText(form.rp));
    const report::Document loaded = other.rp.Run();
    // The loops below index both documents with the same numbers, so page and item counts are
    // asserted first.
    ASSERT_EQ(loaded.PageCount(), built.PageCount());
    for (int p = 0; p < built.PageCount(); ++p) {
        EXPECT_EQ(loaded.PageTexts(p), built.PageTexts(p)) << p;
        ASSERT_EQ(loaded.pages[p].items.size(), built.pages[p].items.size()) << p;
        for (size_t i = 0; i < built.pages[p].items.size(); ++i)
            EXPECT_EQ(loaded.pages[p].items[i].rect, built.pages[p].items[i].rect) << p << ' ' << i;
    }
    QString a, b;
    Print(built, false, &a);
    Print(loaded, false, &b);
    KeepPrint(b, QStringLiteral("relatorio_vendas_modelo"));
    // The document comparison above covers the layout; this one shows that both also give the same
    // printed text.
    EXPECT_EQ(PrintedPdf(a).Text(), PrintedPdf(b).Text());
}

TEST_F(ReportTest, TemplateErrorsNameWhatIsWrong)
{
    VendasForm form(suite->Geral());
    // A handler that does nothing, registered so that the form knows one event name. The "event"
    // case asks for another name and must fail; the load after the loop uses this one and must
    // pass.
    form.bindings.AddGetTextEvent(QStringLiteral("dbQtdGetText"), [](report::Element &, QString &) {});
    const QString good = TemplateText(form.rp);
    // One damaged template: `from` is replaced by `to` in a good text, and loading it must fail
    // with exactly `message`.
    struct Case {
        const char *what;
        QString from, to;
        QString message;   // the error names this
    } cases[] = {
        // a field the pipeline does not have
        {"field", QStringLiteral("Field = \"valor\""), QStringLiteral("Field = \"valorx\""),
         QStringLiteral("Vendas.RTM: campo desconhecido: \"plVendas.valorx\" (em \"vrTotalGrupo\").")},
        // a group breaking on an unknown field
        {"break", QStringLiteral("BreakField = \"categoria\""), QStringLiteral("BreakField = \"catx\""),
         QStringLiteral("Vendas.RTM: campo desconhecido: \"plVendas.catx\" (em \"grCategoria\").")},
        // an event the report form did not register
        {"event", QStringLiteral("Field = \"qtd\""), QStringLiteral("Field = \"qtd\"\n OnGetText = \"dbQtdTexto\""),
         QStringLiteral("Vendas.RTM: evento desconhecido: \"dbQtdTexto\" (em \"dbQtd\").")},
        // a pipeline the report form does not have
        {"pipeline", QStringLiteral("Pipeline = \"plIDFCFG\""), QStringLiteral("Pipeline = \"plIDF\""),
         QStringLiteral("Vendas.RTM: pipeline desconhecido: \"plIDF\".")},
        // a property this engine does not know, with its line
        {"property", QStringLiteral("Height = 5\n"), QStringLiteral("Height = 5\n    Cor = 12\n"),
         QStringLiteral("Vendas.RTM, linha %1: propriedade desconhecida: Cor")},
    };
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Vendas.RTM"));
    for (const Case &c : cases) {
        QString text = good;
        // Without this check, a change in how templates are written could leave the text
        // undamaged, and the case would test nothing.
        ASSERT_TRUE(text.contains(c.from)) << c.what;
        // Replaces only the first match. The field "valor" is used by several elements, and the
        // expected message names vrTotalGrupo because its group footer is written before the
        // detail and the summary.
        text.replace(text.indexOf(c.from), c.from.size(), c.to);
        QString message = c.message;
        if (message.contains(QLatin1String("%1")))
            message = message.arg(text.left(text.indexOf(QStringLiteral("Cor ="))).count(QLatin1Char('\n')) + 1);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        f.close();
        // A snapshot taken before the load, to show below that an error leaves the earlier layout
        // whole and not half replaced.
        const QString before = TemplateText(form.rp);
        try {
            LoadTemplate(form.rp, file);
            ADD_FAILURE() << c.what << " loaded";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), message) << c.what;
        }
        EXPECT_EQ(TemplateText(form.rp), before) << c.what << ": a failed load keeps the layout";
    }
    // the same event registered loads
    QString text = good;
    text.replace(QStringLiteral("Field = \"qtd\""), QStringLiteral("Field = \"qtd\"\n OnGetText = \"dbQtdGetText\""));
    EXPECT_NO_THROW(LoadTemplateText(form.rp, text));
    // a query opened after the layout was loaded: its unknown field stops the print at its first row
    form.vendas.Close();
    text.replace(QStringLiteral("Field = \"descricao\""), QStringLiteral("Field = \"descricaox\""));
    // While the query is closed its columns are not known, so the wrong field name passes the
    // load. It comes to light in Run, once the query is open.
    LoadTemplateText(form.rp, text);
    form.vendas.Open();
    try {
        form.rp.Run();
        ADD_FAILURE() << "printed";
    } catch (const Exception &e) {
        // The message begins with the report's name here, where the load errors begin with the
        // file's.
        EXPECT_EQ(e.Message(), QStringLiteral("rpVendas: campo desconhecido: \"plVendas.descricaox\" (em \"dbDescricao\")."));
    }
}

TEST_F(ReportTest, EventsBoundByNameRunAsTheReportPrints)
{
    report::MemoryPipeline pl(QStringLiteral("plItens"), {QStringLiteral("FLGEST"), QStringLiteral("VLRCUS"), QStringLiteral("APROVA")});
    pl.AddRow({QStringLiteral("A"), QStringLiteral("10.00"), QStringLiteral("A")});
    pl.AddRow({QStringLiteral("C"), QStringLiteral("99.00"), QStringLiteral("R")});
    // The third row has no APROVA, so the text handler matches neither case and nothing is printed
    // for it.
    pl.AddRow({QStringLiteral("A"), QStringLiteral("5.50"), QString()});
    report::Bindings b;
    b.AddPipeline(&pl);
    bool entrega = false;
    report::Report r;
    r.bindings = &b;
    // The handlers must be registered before the layout is loaded, because an unknown event name
    // makes the load fail. This one reads `entrega` through a reference, so changing the variable
    // later affects the next run without loading again.
    b.AddPrintEvent(QStringLiteral("lbEntregaPrint"), [&](report::Component &c) { c.visible = entrega; });
    b.AddGetTextEvent(QStringLiteral("dbAprovaGetText"), [](report::Element &, QString &text) {
        if (text == QStringLiteral("A")) text = QStringLiteral("Aprovado");
        else if (text == QStringLiteral("R")) text = QStringLiteral("Reprovado");
    });
    // Keeps a running sum in `value`, which starts out empty and so counts as 0. It reads the
    // pipeline's current row itself and skips type C: 10.00 + 5.50 = 15.50, with the 99.00 left
    // out.
    b.AddCalcEvent(QStringLiteral("vrBrutoCalc"), [&](report::Element &, QVariant &value) {
        if (pl.Value(QStringLiteral("FLGEST")).toString() != QStringLiteral("C"))
            value = value.toDouble() + pl.Value(QStringLiteral("VLRCUS")).toDouble();
    });
    // Calc = None leaves the arithmetic to the OnCalc handler, which runs once for each row even
    // though the variable sits in the summary.
    const QString layout = QStringLiteral(R"(# a report form's layout with its events
object Report rpEventos
  Pipeline = "plItens"
  object Detail
    Height = 6
    object Label lbEntrega
      Bounds = 0 0 30 5
      Text = "Entrega"
      OnBeforePrint = "lbEntregaPrint"
    end
    object DBText dbAprova
      Bounds = 40 0 40 5
      Field = "APROVA"
      OnGetText = "dbAprovaGetText"
    end
  end
  object Summary
    Height = 6
    object Variable vrBruto
      Bounds = 0 0 40 5
      Calc = None
      OnCalc = "vrBrutoCalc"
      DisplayFormat = "#,0.00"
    end
  end
end
)");
    LoadTemplateText(r, layout, QStringLiteral("Eventos.RTM"));
    report::Document doc = r.Run();
    // The label is hidden on all three rows and the third approval is empty, so two texts and the
    // total are all that remains.
    EXPECT_EQ(doc.PageTexts(0), (QStringList{QStringLiteral("Aprovado"), QStringLiteral("Reprovado"), QStringLiteral("15,50")}));
    entrega = true;
    doc = r.Run();
    // One label for each row, now that the handler makes it visible. It sets the flag both ways,
    // so a label hidden in the first run comes back.
    EXPECT_EQ(doc.PageTexts(0).count(QStringLiteral("Entrega")), 3);
    EXPECT_EQ(doc.PageTexts(0).last(), QStringLiteral("15,50")) << "variables start again at each run";
}

TEST_F(ReportTest, MemoWrapsRichTextConvertsAndBandsStretch)
{
    const QString longText = QStringLiteral("Entregar no período da tarde, portão lateral. Cliente pede aviso por telefone "
                                            "meia hora antes; não deixar com o porteiro em hipótese alguma.");
    // The picture is twice as wide as it is high, the same shape as its 20 by 10 mm frame, so it
    // covers the frame without gaps.
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file extension to tell it.
    red.save(&buf, "PNG");
    report::MemoryPipeline pl(QStringLiteral("plObs"), {QStringLiteral("OBSERV"), QStringLiteral("RTF"), QStringLiteral("FOTO")});
    pl.AddRow({longText, QStringLiteral("{\\rtf1\\ansi Observação em RTF}"), png});
    report::Bindings b;
    b.AddPipeline(&pl);
    report::Report r;
    r.bindings = &b;
    r.pipeline = QStringLiteral("plObs");
    report::Band &d = r.Detail(10);
    report::Element &memo = d.Add(report::MakeField(QStringLiteral("mmObs"), {0, 0, 60, 5}, QString(), QStringLiteral("OBSERV")));
    memo.kind = report::ElementKind::Memo;
    // Lets the element grow past its 5 mm when the text wraps; the band then has to grow with it
    // and push the summary down.
    memo.stretch = true;
    report::Element &rich = d.Add(report::MakeField(QStringLiteral("rtObs"), {70, 0, 60, 5}, QString(), QStringLiteral("RTF")));
    rich.kind = report::ElementKind::RichText;
    report::Element &foto = d.Add(report::MakeField(QStringLiteral("imFoto"), {140, 0, 20, 10}, QString(), QStringLiteral("FOTO")));
    foto.kind = report::ElementKind::Image;
    report::Band &s = r.Summary(5);
    s.Add(report::MakeLabel(QStringLiteral("lbFim"), {0, 0, 30, 5}, QStringLiteral("Fim")));
    // The converter is set for the whole report module, not for this report. This small one only
    // strips the opening marks and the closing brace, enough for the one text used here.
    report::SetRichTextConverter([](const QString &rtf) {
        QString t = rtf;
        return t.remove(QRegularExpression(QStringLiteral("^\\{\\\\rtf1\\\\ansi |\\}$")));
    });
    const report::Document doc = r.Run();
    // Cleared before any check, so that a failed assert, which leaves the test at once, cannot
    // carry the converter over into later tests.
    report::SetRichTextConverter({});
    const report::Page &p = doc.pages.at(0);
    // These point into the document's own items, so `doc` has to stay alive and unchanged while
    // they are used.
    const report::Item *memoItem = nullptr, *fim = nullptr, *richItem = nullptr, *image = nullptr;
    for (const report::Item &it : p.items) {
        if (it.text.startsWith(QStringLiteral("Entregar"))) memoItem = &it;
        if (it.text == QStringLiteral("Fim")) fim = &it;
        if (it.text.startsWith(QStringLiteral("Observação"))) richItem = &it;
        if (it.kind == report::Item::Image) image = &it;
    }
    ASSERT_TRUE(memoItem && fim && richItem && image);
    EXPECT_EQ(richItem->text, QStringLiteral("Observação em RTF"));
    EXPECT_GE(memoItem->text.count(QLatin1Char('\n')), 3) << "60 mm hold a few words a line";
    // Each line break stands where a space was, so turning the breaks back into spaces must give
    // the original text.
    EXPECT_EQ(QString(memoItem->text).replace(QLatin1Char('\n'), QLatin1Char(' ')), longText) << "no word lost";
    EXPECT_GT(fim->rect.top(), memoItem->rect.bottom() - 0.01) << "the band grew with the memo";
    // More than 10 mm means that the memo has outgrown both its own 5 mm and the 10 mm band it was
    // placed in.
    EXPECT_GT(memoItem->rect.height(), 10);
    EXPECT_EQ(image->rect.size(), QSizeF(20, 10));
    // the picture prints where it is placed
    PrinterFolderFixture printer;
    QString job;
    Print(doc, false, &job);
    KeepPrint(job, QStringLiteral("memo_imagem"));
    const QImage page = PrintedPdf(job).PageImage(0, 100);
    // The middle of the picture, in pixels at 100 dpi. Across, the margin plus 140 + 10 mm gives
    // 156.35 / 25.4 * 100 = 615; down, 11.35 mm gives 44. The middle keeps clear of blurred edges.
    const QPoint inPicture(int((6.35 + 150) / 25.4 * 100), int((6.35 + 5) / 25.4 * 100));
    const QColor pixel = page.pixelColor(inPicture);
    // Allows a small drift from pure red, as the page has been rendered to a picture again.
    EXPECT_TRUE(pixel.red() > 240 && pixel.green() < 16 && pixel.blue() < 16) << pixel.name().toStdString();
}

TEST_F(ReportTest, InvalidBarcodeDataFailsNamingIt)
{
    report::MemoryPipeline pl(QStringLiteral("plCodigos"), {QStringLiteral("CODEAN")});
    // The length of 13 is right, so it is the two letters that make the value invalid for EAN-13.
    pl.AddRow({QStringLiteral("78912345678AB")});
    report::Bindings b;
    b.AddPipeline(&pl);
    report::Report r;
    r.bindings = &b;
    r.pipeline = QStringLiteral("plCodigos");
    r.Detail(20).Add(MakeBarcode(QStringLiteral("bcEan"), {0, 0, 40, 18}, report::BarcodeKind::EAN13, QString(), QStringLiteral("CODEAN")));
    try {
        r.Run();
        ADD_FAILURE() << "printed";
    } catch (const Exception &e) {
        // Compares only the start of the message: the bad value and the element's name are what a
        // user needs to find the row.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Código de barras \"78912345678AB\" (em \"bcEan\") inválido"))) << e.what();
    }
}

TEST_F(ReportTest, BodyStartsBelowThePageHeaderAndGroupFootersReadTheirGroup)
{
    // the same rows in memory and from the server: a footer prints the last row of its group,
    // not the first row of the next one
    report::MemoryPipeline memoria(QStringLiteral("plLinhas"), {QStringLiteral("grupo"), QStringLiteral("nome")});
    for (const auto &[grupo, nome] : {std::pair{"A", "a1"}, std::pair{"A", "a2"}, std::pair{"B", "b1"}})
        memoria.AddRow({QString::fromLatin1(grupo), QString::fromLatin1(nome)});
    Query linhas(&suite->Geral());
    linhas.SQL().Add(QStringLiteral("SELECT * FROM (VALUES ('A', 'a1'), ('A', 'a2'), ('B', 'b1')) t(grupo, nome) ORDER BY 1, 2"));
    linhas.Open();
    report::QueryPipeline consulta(QStringLiteral("plLinhas"), &linhas);
    // The two sources have different types and meet as pointers to their common base. Both carry
    // the name plLinhas, so one layout serves either.
    for (report::Pipeline *p : std::initializer_list<report::Pipeline *>{&memoria, &consulta}) {
        report::Bindings b;
        b.AddPipeline(p);
        report::Report r;
        r.bindings = &b;
        r.name = QStringLiteral("rpLinhas");
        r.pipeline = QStringLiteral("plLinhas");
        r.PageHeader(12).Add(report::MakeLabel(QStringLiteral("lbCabecalho"), {0, 0, 50, 5}, QStringLiteral("Cabeçalho")));
        // A header height of 0 makes a group without a header, so the first row comes straight
        // after the page header.
        report::Group &g = r.AddGroup(QStringLiteral("grGrupo"), QStringLiteral("grupo"), 0, 6);
        g.footer->Add(report::MakeLabel(QStringLiteral("lbFim"), {0, 0, 30, 5}, QStringLiteral("Fim de")));
        g.footer->Add(report::MakeField(QStringLiteral("dbGrupo"), {30, 0, 20, 5}, QString(), QStringLiteral("grupo")));
        g.footer->Add(report::MakeField(QStringLiteral("dbUltimo"), {50, 0, 20, 5}, QString(), QStringLiteral("nome")));
        r.Detail(5).Add(report::MakeField(QStringLiteral("dbNome"), {0, 0, 40, 5}, QString(), QStringLiteral("nome")));
        const report::Document doc = r.Run();
        ASSERT_EQ(doc.PageCount(), 1);
        // The texts come in printing order: after a1 and a2 the footer gives "Fim de A a2", with
        // both the group and its last row, and only then comes b1.
        EXPECT_EQ(doc.PageTexts(0).join(u' '), QStringLiteral("Cabeçalho a1 a2 Fim de A a2 b1 Fim de B b1"));
        for (const report::Item &it : doc.pages[0].items)
            if (it.text == QStringLiteral("a1"))
                EXPECT_NEAR(it.rect.top(), r.marginTop + 12, 0.001) << "the body starts right below the header";
    }
}

TEST(ReportOutput, APrinterChosenByNameMustBeInstalled)
{
    report::Document doc;
    doc.name = QStringLiteral("Teste");
    // One A4 page without items is enough, as the test is about choosing the printer and not about
    // what is printed.
    doc.pages.push_back(report::Page{QSizeF(210, 297), {}});
    const QString nome = QStringLiteral("Impressora que não existe");
    {
        const QString antes = report::PrinterFolder();
        // An empty folder name turns the folder off, so Print has to look the printer up among the
        // installed ones. The earlier value is put back afterwards for the tests that follow.
        report::SetPrinterFolder(QString());
        EXPECT_THROW(Print(doc, false, nullptr, nome), Exception);
        report::SetPrinterFolder(antes);
    }
    // a printer folder still takes the job of a named printer
    PrinterFolderFixture printer;
    QString job;
    // With a folder set the same unknown name is accepted, since the job goes to the folder and no
    // printer is needed.
    EXPECT_TRUE(Print(doc, false, &job, nome));
    EXPECT_EQ(printer.Jobs(), QStringList{job});
}
