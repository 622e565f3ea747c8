// The automatic DAV printing per DAV for DAVs of 50, 200 and 800 goods items (the demo store's
// products over and over): loading the print data (InicializaQuery), rendering the graphic DAV to
// PDF from the loaded datasets, and rendering the same report with the same rows held in memory
// pipelines; then a worker's whole run over ten such DAVs (its connection, the loads, the prints
// into a printer folder), per DAV.
// Run only these with: bench/run.sh --benchmark_filter=Dav
#include "documents/datasource.h"
#include "documents/dav_fixture.h"
#include "documents/ljdhiorc.h"
#include "documents/ljrhiorc.h"
#include "documents/ljuimpaut.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/document.h"
#include "platform/report/output.h"
#include "platform/report/report.h"
#include "shell/ljfprinc_sessao.h"
#include "support/testdb.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>


namespace dav_bench {

// The number of the DAV of that many items.
QString numero(int itens) { return u"%1"_s.arg(itens, 8, 10, QLatin1Char('0')); }

// DAV 001-O/<n items, zero-padded> of the demo's customer, its items cycling through every
// grade item that has a price in the retail table.
DatabaseSuite &suite()
{
    static DatabaseSuite *s = [] {
        auto *d = new DatabaseSuite(u"dav_bench"_s);
        CarregaLojaDemo(*d);
        for (int n : {50, 200, 800}) {
            d->Exec(uR"(INSERT INTO tt_orc (codfil, tipped, numped, flgest, filpre, codpre, filcli, codcli, filent, nument,
                    filfat, numfat, filcob, numcob, filven, codven, filpgt, codpgt, datapr, vlrtot, aprova, predav)
VALUES ('001', 'O', '%1', 'A', '001', 1, '001', '   201', '001', 1, '001', 1, '001', 1, '001', '     3', '001', '  1',
        TIMESTAMP '2000-01-01 00:00:00', 0, 'A', 'D');
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, codmul, qtdite,
                    qtdent, vlrite, vlrent, vlrcus, vlrpgt, flgest, flgenc)
SELECT '001', 'O', '%1', g, g, p.filmat, p.codmat, p.codcor, p.codtam, (g % 4)::text, 0, 1 + g % 3, 0, p.precov,
       p.precov, p.precov * (1 + g % 3), p.precov * (1 + g % 3), CASE WHEN g % 10 = 0 THEN 'C' ELSE 'A' END, 'F'
  FROM generate_series(1, %2) g
  JOIN (SELECT row_number() OVER (ORDER BY codmat, codcor, codtam) - 1 AS i, count(*) OVER () AS n, pre.*
          FROM tt_pre pre WHERE filpre = '001' AND codpre = 1) p ON p.i = g % p.n;
ANALYZE tt_ior;)"_s.arg(numero(n)).arg(n));
        }
        return d;
    }();
    return *s;
}

QTemporaryDir &saida()
{
    static QTemporaryDir dir;
    return dir;
}

// The print data of the DAV of that many items, loaded, and the report form bound to it.
struct DavCarregado {
    TdmHistoricoOrcamento dados{suite().Db()};
    TfrmImpMovDav form;

    explicit DavCarregado(int itens)
    {
        dados.InicializaQuery(u"001"_s, u"O"_s, numero(itens));
        SetDMFormReport(form, dados);
        form.dsGraficoDAVCreate();
    }
};

// The timed part of a rendering: the report's pages, then the PDF.
void renderiza(benchmark::State &state, TfrmImpMovDav &form)
{
    const QString arquivo = saida().filePath(u"dav.pdf"_s);
    qint64 paginas = 0;
    for (auto _ : state) {
        const report::Document doc = form.rpGraficoDAV->Run();
        WritePdf(doc, arquivo);
        paginas += doc.PageCount();
    }
    state.counters["paginas"] = double(paginas) / double(state.iterations());
}

void BM_DavCarga(benchmark::State &state)
{
    TdmHistoricoOrcamento dados(suite().Db());
    for (auto _ : state)
        dados.InicializaQuery(u"001"_s, u"O"_s, numero(int(state.range(0))));
    state.counters["itens"] = double(dados.qrdyn_Item->RecordCount());
}
BENCHMARK(BM_DavCarga)->Apply(Argumentos<50, 200, 800>)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DavRenderizacao(benchmark::State &state)
{
    DavCarregado dav(int(state.range(0)));
    renderiza(state, dav.form);
}
BENCHMARK(BM_DavRenderizacao)->Apply(Argumentos<50, 200, 800>)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows of the loaded datasets copied into memory pipelines of the same names: the report
// engine alone, without the datasets behind its pipelines.
void BM_DavRenderizacaoMemoria(benchmark::State &state)
{
    DavCarregado dav(int(state.range(0)));
    TfrmImpMovDav &form = dav.form;
    std::vector<std::unique_ptr<report::MemoryPipeline>> memoria;
    for (TDataPipeline *p : form.findChildren<TDataPipeline *>()) {
        Query *q = p->DataSet();
        if (!q || !q->Active())
            continue;
        auto m = std::make_unique<report::MemoryPipeline>(p->Name(), q->FieldNames());
        for (q->First(); !q->Eof(); q->Next()) {
            QVariantList linha;
            for (int i = 0; i < q->FieldCount(); ++i)
                linha << q->Fields(i).Value();
            m->AddRow(linha);
        }
        form.bindings.AddPipeline(m.get());
        memoria.push_back(std::move(m));
    }
    renderiza(state, form);
}
BENCHMARK(BM_DavRenderizacaoMemoria)->Apply(Argumentos<50, 200, 800>)->Unit(benchmark::kMillisecond)->UseRealTime();

// A worker's run printing ten DAVs of that size into a printer folder; time per DAV.
void BM_DavImpressaoAutomatica(benchmark::State &state)
{
    suite();
    const QString anterior = report::PrinterFolder();
    QTemporaryDir fila;
    report::SetPrinterFolder(fila.path());
    const int kDavs = Tamanho(10, 2);
    for (auto _ : state) {
        TLJIMPAUT trabalhador;
        trabalhador.Filial = u"009"_s;   // a branch without DAVs: the read adds none
        trabalhador.UltimaLeitura = QDateTime::currentDateTime();
        trabalhador.Conexao = suite().Geral().Params();
        for (int i = 0; i < kDavs; ++i)
            trabalhador.Lista().Adiciona(new TOrcamento(u"001"_s, u"O"_s, numero(int(state.range(0)))));
        trabalhador.Execute();
    }
    report::SetPrinterFolder(anterior);
    state.SetItemsProcessed(state.iterations() * kDavs);
    state.counters["s/DAV"] = benchmark::Counter(double(state.iterations() * kDavs),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DavImpressaoAutomatica)->Apply(Argumentos<50, 200, 800>)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace dav_bench
