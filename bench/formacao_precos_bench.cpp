// The recalculation of the price-formation work rows as the search restores every row (the
// stored profit typed back, price from profit, then the multiplied price), over 10,000
// generated rows held in memory: without the IT-goods evaluation, and with it on a sale date
// where the evaluation forms sets. Beside it, the same pass copying as many columns of each
// row in the same dataset; "x_copia" is the time of a pass over the copy's.
// Run only these with: bench/run.sh --benchmark_filter=BM_FormacaoPrecos
#include "fumaca.h"
#include "pricing/linhafpv.h"
#include "media_passo.h"
#include "pricing/ljuhelperfpv.h"
#include "pricing/ljumpbem.h"
#include "support/answerer_script.h"

#include <benchmark/benchmark.h>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace formacao_precos_bench {

const int kLinhas = Tamanho(10000, 100);

// Rows of varied cost, taxes and profit; a quarter of them IT goods (tablets, CPUs,
// notebooks), some with a multiplier.
std::unique_ptr<Query> geraLinhas()
{
    auto q = linhafpv::CriaLinhas();
    const char *const ncms[] = {"84714150", "84715010", "84713012", "61091000"};
    for (int i = 0; i < kLinhas; ++i) {
        const double custo = 10 + (i * 37) % 3000 + (i % 100) / 100.0;
        linhafpv::Adiciona(*q, {{"CUSAQS", custo},
                                {"VENPIS", 1.65},
                                {"VENCOF", 7.6},
                                {"PERIVE", i % 3 ? 18.0 : 12.0},
                                {"PERCOM", 2.5},
                                {"PEROPE", 3},
                                {"PEROPEFIX", 4},
                                {"PERSOC", 1.08},
                                {"PERIRE", 1.2},
                                {"PERLUC", 10 + i % 30},
                                {"VLRMRK", custo},
                                {"MULTIP", i % 7 ? 1.0 : 1.1},
                                {"VLRUNI", custo * 0.9},
                                {"FREITE", custo * 0.03},
                                {"VLRIPI", custo * 0.05},
                                {"CODNCM", QString::fromLatin1(ncms[i % 4])},
                                {"TIPMPB", i % 4 == 0 ? u"T"_s : QString()},
                                {"PPB", u"T"_s}});
    }
    return q;
}

// The columns a recalculation writes, and the columns the copy takes them from.
const char *const kGravadas[] = {
    "PARVLR", "PARDES", "PARDESESP", "PARFRE", "PARIPI", "PARICM", "PARSUB", "VLRRET_PAR", "PICFRE", "PSTFRE",
    "PARMAR", "PARALI", "PARSEG", "PAROUT", "PARTAX", "PAR_PISCOF", "PFRPIS", "PARICMAGR", "PARAQS", "PARAPRBON",
    "VLR_VENPIS", "VLR_VENCOF", "VLRIRE", "VLRSOC", "VLRIVE", "VLROPE", "VLRCOM", "PAR_VENPIS", "PAR_VENCOF",
    "PARIRE", "PARCTS", "PARIVE", "PAROPE", "PARCOM", "TOTVEN", "ISEMPB", "TEXTO_MPDOBEM", "ACRFIN", "VLRLUC",
    "VLROPEFIX", "CUSFIN", "EDPRECAL", "EDPERLUC", "MARKUPCAL", "EDPREMUL", "PRESUG"};

double segundosCopia = 0;

void passo(Query &q, const std::function<void()> &linha)
{
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
        q.Edit();
        q.FieldByName(u"EDPERLUC"_s).SetValue(q.FieldByName(u"PERLUC"_s).Value());
        linha();
        q.Post();
    }
    q.EnableControls();
}

void BM_FormacaoPrecos_CopiaColunas(benchmark::State &state)
{
    auto q = geraLinhas();
    std::vector<Field *> origem, destino;
    for (const char *c : kGravadas) {
        destino.push_back(&q->FieldByName(QString::fromLatin1(c)));
        origem.push_back(&q->FieldByName(QStringLiteral("CUSAQS")));
    }
    const double s = MediaPasso(state, [&] {
        passo(*q, [&] {
            for (size_t i = 0; i < destino.size(); ++i)
                destino[i]->SetValue(origem[i]->Value());
        });
    });
    segundosCopia = s;
    state.counters["linhas_por_s"] = s > 0 ? kLinhas / s : 0;
}
BENCHMARK(BM_FormacaoPrecos_CopiaColunas)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(5));

void recalcula(benchmark::State &state, bool comClassificador)
{
    ScriptedAnswerer respostas;
    auto q = geraLinhas();
    TMPBem mpbem(QString{}, QString{}, QString{}, QString{}, QString{});
    FpvContext ctx;
    ctx.Itens = q.get();
    ctx.MPBem = &mpbem;
    ctx.UsaMPBem = comClassificador;
    ctx.Relogio = [] { return QDateTime(QDate(2015, 6, 1), QTime(10, 0)); };
    int recusadas = 0;
    const double s = MediaPasso(state, [&] {
        passo(*q, [&] {
            if (!THelperFPV::Recalcula(ctx, TCalculadorFPV::kPrecoPeloLucro, 5))
                ++recusadas;
        });
    });
    if (recusadas > 0)
        state.SkipWithError("linhas recusadas");
    state.counters["linhas_por_s"] = s > 0 ? kLinhas / s : 0;
    state.counters["x_copia"] = segundosCopia > 0 ? s / segundosCopia : 0;
}

void BM_FormacaoPrecos_RecalculaSemClassificador(benchmark::State &state) { recalcula(state, false); }
BENCHMARK(BM_FormacaoPrecos_RecalculaSemClassificador)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(5));

void BM_FormacaoPrecos_RecalculaComClassificador(benchmark::State &state) { recalcula(state, true); }
BENCHMARK(BM_FormacaoPrecos_RecalculaComClassificador)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(5));

} // namespace formacao_precos_bench
