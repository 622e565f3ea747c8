// Report rendering to PDF: the grouped sales listing (title, page header, groups with footer
// totals, barcodes, "Página N de M") over 300 and 5,000 rows of a real query, against the same
// rows drawn as plain text lines into the same PDF writer. Both report pages per second.
// Run only these with: bench/run.sh --benchmark_filter=Pdf
#include "fumaca.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/report/document.h"
#include "platform/report/output.h"
#include "platform/report/report.h"
#include "support/testdb.h"

#include <QFont>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointF>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>


namespace report_bench {

// Times turning the rows of one sales table into PDF in two ways, through the report engine and as
// bare text lines, so that the engine's cost can be read against the writer's. Both benchmarks
// take their row count from the benchmark argument, select the rows through openRows before timing
// starts and write into one shared temporary directory. The report path describes its layout once
// with build, then repeats layout and writing in each iteration. The database is created on first
// use and shared by both; it is held by a pointer that is not deleted, so its destructor does not
// run at exit.
DatabaseSuite &suite()
{
    static DatabaseSuite *s = [] {
        auto *d = new DatabaseSuite(QStringLiteral("report_bench"));
        // Codes run from 1 to 5000 without gaps, 50 to a category: code 50 falls in CAT001, 51 in
        // CAT002 and 5000 in CAT100. The zero padding makes text order agree with numeric order.
        d->Exec(QStringLiteral(
            "CREATE TABLE tb_vendas (codigo integer PRIMARY KEY, categoria varchar(10) NOT NULL,"
            " descricao varchar(40), qtd integer, valor numeric(12,2));"
            "INSERT INTO tb_vendas SELECT g, 'CAT' || lpad(((g - 1) / 50 + 1)::text, 3, '0'),"
            " 'Item ' || lpad(g::text, 4, '0'), g % 7 + 1, round((g * 37 % 1000) / 7.0, 2)"
            " FROM generate_series(1, 5000) g;"
            "ANALYZE tb_vendas"));
        return d;
    }();
    return *s;
}

// The directory lives until static destruction at exit, which removes it with the PDFs in it.
QTemporaryDir &outDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Only describes the layout; no row is read here. The caller must set bindings whose pipelines
// carry the names used here, plVendas and plFiltros.
void build(report::Report &r)
{
    r.pipeline = QStringLiteral("plVendas");
    r.documentName = QStringLiteral("Vendas");
    report::Band &title = r.Title(24);
    title.Add(report::MakeLabel(QStringLiteral("lbTitulo"), {0, 0, 150, 8}, QStringLiteral("Relatório de Vendas")));
    // No pipeline or field is given, so the fixed text is set on the element that Add returns. Its
    // last digit, 5, is the valid EAN-13 check digit for the twelve before it.
    title.Add(MakeBarcode(QStringLiteral("bcEan"), {150, 0, 40, 20}, report::BarcodeKind::EAN13, QString(), QString())).text =
        QStringLiteral("7891234567895");
    report::Band &header = r.PageHeader(12);
    header.Add(report::MakeField(QStringLiteral("dbFiltros"), {0, 0, 190, 5}, QStringLiteral("plFiltros"), QStringLiteral("FILTROS")));
    header.Add(report::MakeLabel(QStringLiteral("lbVersao"), {0, 6, 20, 5}, QStringLiteral("Versão 5.6.0")));
    header.Add(MakeLine(QStringLiteral("lnCabecalho"), {0, 11.5, 197, 0.5}, report::LineKind::Top));
    report::Group &g = r.AddGroup(QStringLiteral("grCategoria"), QStringLiteral("categoria"), 20, 8);
    g.header->Add(report::MakeField(QStringLiteral("dbCategoria"), {0, 2, 40, 6}, QString(), QStringLiteral("categoria")));
    // Code 128 can encode letters, which values such as CAT001 need and EAN-13 could not hold.
    g.header->Add(MakeBarcode(QStringLiteral("bcCategoria"), {80, 1, 50, 17}, report::BarcodeKind::Code128, QString(),
                              QStringLiteral("categoria")));
    // This sum restarts with each grCategoria group, while vrTotal in the summary adds the same
    // field over the whole report.
    g.footer->Add(MakeVariable(QStringLiteral("vrTotalGrupo"), {140, 1, 40, 5}, QString(), QStringLiteral("valor"),
                               report::CalcKind::Sum, report::ResetKind::Group, QStringLiteral("grCategoria"), QStringLiteral("#,0.00")));
    report::Band &d = r.Detail(5);
    d.Add(report::MakeField(QStringLiteral("dbCodigo"), {0, 0, 15, 5}, QString(), QStringLiteral("codigo")));
    d.Add(report::MakeField(QStringLiteral("dbDescricao"), {20, 0, 60, 5}, QString(), QStringLiteral("descricao")));
    d.Add(report::MakeField(QStringLiteral("dbQtd"), {90, 0, 20, 5}, QString(), QStringLiteral("qtd")));
    d.Add(report::MakeField(QStringLiteral("dbValor"), {140, 0, 40, 5}, QString(), QStringLiteral("valor"), QStringLiteral("#,0.00")));
    r.Summary(8).Add(MakeVariable(QStringLiteral("vrTotal"), {140, 2, 40, 5}, QString(), QStringLiteral("valor"),
                                  report::CalcKind::Sum, report::ResetKind::Report, QString(), QStringLiteral("#,0.00")));
    r.PageFooter(8).Add(MakeSystem(QStringLiteral("svPagina"), {150, 2, 47, 5}, report::SystemKind::PageNoOfCount));
}

// Since the codes have no gaps, the limit yields exactly that many rows, up to 5000. Ordering by
// category first keeps each group's rows together; otherwise a category could be split over
// several groups.
void openRows(Query &q, int rows)
{
    q.SQL().Add(QStringLiteral("SELECT codigo, categoria, descricao, qtd, valor FROM tb_vendas WHERE codigo <= :n"
                               " ORDER BY categoria, codigo"));
    q.ParamByName(QStringLiteral("n")).SetAsInteger(rows);
    q.Open();
}

// The report: layout over the query, then PDF (the query is read once, outside the timing).
void BM_ReportToPdf(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Query vendas(&suite().Geral()), filtros(&suite().Geral());
    openRows(vendas, rows);
    filtros.SQL().Add(QStringLiteral("SELECT 'Categoria: todas' AS FILTROS"));
    filtros.Open();
    // The pipelines point to the queries, and the report to the bindings, so each is declared
    // after what it uses and destroyed before it.
    report::QueryPipeline plVendas(QStringLiteral("plVendas"), &vendas), plFiltros(QStringLiteral("plFiltros"), &filtros);
    report::Bindings b;
    b.AddPipeline(&plVendas);
    b.AddPipeline(&plFiltros);
    report::Report r;
    r.bindings = &b;
    build(r);
    const QString file = outDir().filePath(QStringLiteral("report.pdf"));
    qint64 pages = 0;
    for (auto _ : state) {
        const report::Document doc = r.Run();
        WritePdf(doc, file);
        // Pages add up over all iterations; the counter below divides them back to pages per
        // document.
        pages += doc.PageCount();
    }
    state.counters["pages"] = double(pages) / double(state.iterations());
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
// The rate counter divides by elapsed time, which UseRealTime makes wall clock time, so waiting on
// file output counts too.
BENCHMARK(BM_ReportToPdf)->Apply(Argumentos<300, 5000>)->Unit(benchmark::kMillisecond)->MinTime(TempoMinimo(2))->UseRealTime();

// The same rows as plain text lines, 5 mm apart, on A4 pages of the same PDF writer.
void BM_PlainLinesToPdf(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Query vendas(&suite().Geral());
    openRows(vendas, rows);
    const QString file = outDir().filePath(QStringLiteral("plain.pdf"));
    qint64 pages = 0;
    for (auto _ : state) {
        QPdfWriter writer(file);
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        // Converts millimetres to device dots at the writer's 600 dpi, about 23.6 dots per mm.
        const double dpm = 600 / 25.4;
        double y = 6.35;
        // Starting to paint already opens the first page, so newPage is called only for the later
        // ones.
        int count = 1;
        // Returns to the first row, as the previous iteration left the open query at its end.
        for (vendas.First(); !vendas.Eof(); vendas.Next()) {
            // Breaks before a line that would cross the bottom margin. The 57th line would end at
            // 291.35 mm, past 290.65, so a page holds 56: 300 rows take 6 pages and 5000 take 90.
            if (y + 5 > 297 - 6.35) {
                writer.newPage();
                ++count;
                y = 6.35;
            }
            const QString line = vendas.FieldByName(QStringLiteral("codigo")).AsString() + QLatin1Char(' ')
                               + vendas.FieldByName(QStringLiteral("descricao")).AsString() + QLatin1Char(' ')
                               + vendas.FieldByName(QStringLiteral("qtd")).AsString() + QLatin1Char(' ')
                               + vendas.FieldByName(QStringLiteral("valor")).DisplayText();
            // drawText takes the baseline, so the text sits 4 mm below the top of its line.
            p.drawText(QPointF(6.35 * dpm, (y + 4) * dpm), line);
            y += 5;
        }
        // Ending the painter finishes the PDF inside the timed iteration.
        p.end();
        pages += count;
    }
    state.counters["pages"] = double(pages) / double(state.iterations());
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLinesToPdf)->Apply(Argumentos<300, 5000>)->Unit(benchmark::kMillisecond)->MinTime(TempoMinimo(2))->UseRealTime();

} // namespace report_bench
