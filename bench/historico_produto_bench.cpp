// The product history on the large store of bench/gera_estoque.sql (through loja_estoque.h):
// for sampled grade items, the first showing of each page after a search — the charts monthly
// over two years, weekly and daily over one; the balances with the average-cost recalculation;
// the cost page; the latest purchases — and the item found by its grade reference, each beside
// a plain indexed SELECT of the item's day summaries (TR_MOV) in the same run. Medians in
// milliseconds and the plans (the charts', the item look-up's) go to stderr.
// Run only these with: bench/run.sh --benchmark_filter=BM_HistoricoProduto
#include "conexoes_sessao.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "loja_estoque.h"
#include "mediana.h"
#include "planos.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljdhispro.h"
#include "support/testdb.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTime>
#include <benchmark/benchmark.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace historico_produto_bench {

// One store connection, data module and item sample shared by the benchmarks here, so their
// figures describe the same grade items and can be set against the plain SELECT.
struct Ambiente {
    ConexoesSessaoEmprestadas conexoes;
    TDmhispro *dm = nullptr;
    std::vector<ItemHistorico> itens;
    QList<int> estoques;

    Ambiente()
    {
        const QString banco = BancoLojaEstoque();
        // Both session connections move to the bench store before the module is built and before
        // the sampling query runs on one of them.
        for (Connection *c : {conexoes.geral, conexoes.db}) {
            c->Close();
            c->Open(testdb::params(banco));
        }
        DefineTipoBanco(1);
        dm = new TDmhispro(*conexoes.geral, nullptr);
        // Keeps the first member of each pair; the balance page is later opened for this whole
        // list.
        for (const auto &e : dm->Estoques())
            estoques << e.first;
        Query q(conexoes.geral);
        // Spreads up to 32 picks over the table without randomness, so runs on the same store
        // measure the same items. The modulo plus one stays within 1 and max(sequen): with a
        // maximum of 100000, g = 1 gives 15332 and g = 7 gives 107317 % 100000 + 1 = 7318. A
        // number with no row, or one reached twice, just makes the sample smaller.
        q.SQL().SetText(u"SELECT gra.refpro, gra.filmat, gra.codmat, gra.codcor, gra.codtam FROM tt_gra gra"
                        " WHERE gra.sequen IN (SELECT (g * 15331) % (SELECT max(sequen) FROM tt_gra) + 1"
                        "                        FROM generate_series(1, 32) g)"_s);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            ItemHistorico it;
            it.refpro = q.Fields(0).AsString();
            it.filmat = q.Fields(1).AsString();
            it.codmat = q.Fields(2).AsString();
            it.codcor = q.Fields(3).AsInteger();
            it.codtam = q.Fields(4).AsInteger();
            itens.push_back(it);
        }
    }
    ~Ambiente()
    {
        // The module works on a borrowed connection, so it goes before the connections are given
        // back.
        delete dm;
        conexoes.Devolve();
    }
};

// Built on the first call, inside whichever benchmark runs first, and kept until the process ends;
// later calls get the same object.
Ambiente &ambiente()
{
    static Ambiente *a = new Ambiente;
    return *a;
}

// Runs the step for every sampled item in each iteration. The time the library reports is
// therefore for the whole sample, while mediana_ms is per item: 32 items over two iterations give
// a median of 64 readings. An exception from a step ends the benchmark as an error, with no
// median.
template <typename Passo>
void Mede(benchmark::State &state, Passo passo)
{
    Ambiente &a = ambiente();
    std::vector<qint64> tempos;
    QElapsedTimer relogio;
    try {
        for (auto _ : state)
            for (const ItemHistorico &it : a.itens) {
                // Restarted for each item, so storing the previous reading stays out of the next
                // one.
                relogio.start();
                passo(a, it);
                tempos.push_back(relogio.nsecsElapsed());
            }
    } catch (const std::exception &e) {
        state.SkipWithError(ExceptionText(e).toStdString().c_str());
        return;
    }
    state.counters["mediana_ms"] = Mediana(tempos);
}

// Whole calendar years ending with 2025, whatever today's date: anos = 2 starts on 2024-01-01,
// anos = 1 on 2025-01-01. The end carries 23:59:59 so that movements during the last day still
// fall inside. Callers pass apresentacao 0 for monthly, 1 for weekly and 2 for daily.
CriteriosGrafico Criterios(int apresentacao, int anos)
{
    CriteriosGrafico c;
    c.inicio = QDate(2026 - anos, 1, 1);
    c.fim = QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59));
    c.apresentacao = apresentacao;
    return c;
}

void grafico(benchmark::State &state, int apresentacao, int anos)
{
    Mede(state, [=](Ambiente &a, const ItemHistorico &it) {
        a.dm->MontaGrafico(it, Criterios(apresentacao, anos));
        benchmark::DoNotOptimize(a.dm->qrDin_Grafico->RecordCount());
    });
    // Shared by the three chart benchmarks, so the plans come out once per process, after the
    // first of them to run and outside its timed loop. They are the monthly two-year ones even
    // when the filter picks only the weekly or daily chart.
    static bool impresso = false;
    if (!impresso) {
        impresso = true;
        Ambiente &a = ambiente();
        // The loop leaves the statements of its last item in the queries; composing again sets
        // them to the first item before their text is read.
        a.dm->ComporGrafico(a.itens.front(), Criterios(0, 2));
        ImprimePlano(a.conexoes.geral, "gráfico mensal", a.dm->qrDin_Grafico->SQL().Text());
        ImprimePlano(a.conexoes.geral, "giro mensal", a.dm->qrDin_Giro->SQL().Text());
    }
}
void BM_HistoricoProdutoGraficoMensalDoisAnos(benchmark::State &state) { grafico(state, 0, 2); }
// A fixed iteration count keeps the library from choosing its own; each iteration already covers
// the whole sample.
BENCHMARK(BM_HistoricoProdutoGraficoMensalDoisAnos)->Unit(benchmark::kMillisecond)->Iterations(Vezes(2));
void BM_HistoricoProdutoGraficoSemanalUmAno(benchmark::State &state) { grafico(state, 1, 1); }
BENCHMARK(BM_HistoricoProdutoGraficoSemanalUmAno)->Unit(benchmark::kMillisecond)->Iterations(Vezes(2));
void BM_HistoricoProdutoGraficoDiarioUmAno(benchmark::State &state) { grafico(state, 2, 1); }
BENCHMARK(BM_HistoricoProdutoGraficoDiarioUmAno)->Unit(benchmark::kMillisecond)->Iterations(Vezes(2));

// The balance page: the recalculation in every branch, then the balances as of a past day.
void BM_HistoricoProdutoSaldosComRecalculo(benchmark::State &state)
{
    // Both calls fall in one reading, so the median is for recalculation and balances together.
    Mede(state, [](Ambiente &a, const ItemHistorico &it) {
        a.dm->RecalculaCustoMedio(it);
        a.dm->AbreSaldo(it.refpro, a.estoques, false, QDate(2025, 12, 31), QDate(2025, 12, 31));
        benchmark::DoNotOptimize(a.dm->qrDin_Saldo->RecordCount());
    });
}
BENCHMARK(BM_HistoricoProdutoSaldosComRecalculo)->Unit(benchmark::kMillisecond)->Iterations(Vezes(2));

void BM_HistoricoProdutoCustoMedio(benchmark::State &state)
{
    Mede(state, [](Ambiente &a, const ItemHistorico &it) {
        a.dm->AbreCustoMedio(u"001"_s, it, QDate(2025, 1, 1), QDate(2025, 12, 31), false);
        benchmark::DoNotOptimize(a.dm->qrDin_CusMed->RecordCount());
    });
}
BENCHMARK(BM_HistoricoProdutoCustoMedio)->Unit(benchmark::kMillisecond)->Iterations(Vezes(2));

void BM_HistoricoProdutoUltimasCompras(benchmark::State &state)
{
    Mede(state, [](Ambiente &a, const ItemHistorico &it) {
        // Purchases cover the same two years as the monthly chart, again up to the last second of
        // the final day.
        a.dm->AbreCompras(it, QDate(2024, 1, 1), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)));
        benchmark::DoNotOptimize(a.dm->Compras->RecordCount());
    });
}
BENCHMARK(BM_HistoricoProdutoUltimasCompras)->Unit(benchmark::kMillisecond)->Iterations(Vezes(2));

void BM_HistoricoProdutoItemPorReferencia(benchmark::State &state)
{
    Mede(state, [](Ambiente &a, const ItemHistorico &it) { a.dm->AbreProduto(it.refpro); });
    static bool impresso = false;
    // The first item supplies the plan's value, so an empty sample prints none.
    if (!impresso && !ambiente().itens.empty()) {
        impresso = true;
        Ambiente &a = ambiente();
        // The plan is asked from bare text with no parameter bound, hence the quoted reference in
        // place of :REFPRO.
        ImprimePlano(a.conexoes.geral, "item por referência",
                     a.dm->Produto->SQL().Text().replace(u":REFPRO"_s, QuotedStr(a.itens.front().refpro)));
    }
}
BENCHMARK(BM_HistoricoProdutoItemPorReferencia)->Unit(benchmark::kMillisecond)->Iterations(Vezes(4));

// The plain indexed select beside them: the item's day summaries over two years.
void BM_HistoricoProdutoSelectSimples(benchmark::State &state)
{
    // Creating the query and formatting its text count in the reading, along with opening it.
    Mede(state, [](Ambiente &a, const ItemHistorico &it) {
        Query q(a.conexoes.geral);
        // The two-string arg fills %1 and %2 in one pass, then the colour takes %3 and the size
        // %4. BETWEEN includes both ends, which makes 731 days (2024 is a leap year), the same
        // span as the monthly chart.
        q.SQL().SetText(u"SELECT codfil, codmul, datmov, qtdven, qtdcom FROM tr_mov WHERE filmat = '%1'"
                        " AND codmat = '%2' AND codcor = %3 AND codtam = %4"
                        " AND datmov BETWEEN DATE '2024-01-01' AND DATE '2025-12-31'"_s.arg(it.filmat, it.codmat)
                            .arg(it.codcor)
                            .arg(it.codtam));
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    });
}
BENCHMARK(BM_HistoricoProdutoSelectSimples)->Unit(benchmark::kMillisecond)->Iterations(Vezes(2));

} // namespace historico_produto_bench
