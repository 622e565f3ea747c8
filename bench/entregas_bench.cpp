// The delivery routines on a year of a busy store (bench/gera_entregas.sql, through
// loja_entregas.h): VINCULA_ROMANEIO and CRIA_SEPARACAO('F') with nothing left to do, as the
// load distribution, the load-content printing and the DAV history call them at every opening,
// and QTD_A_SEPARAR over every open delivery item, as the distribution computes the quantity
// to pick; each beside a plain scan of TT_IVO of the same database. The plans (of the
// statements inside the routines too) and the ratios are printed at the end.
// Run only these with: bench/run.sh --benchmark_filter=Entregas
#include "fumaca.h"
#include "loja_entregas.h"
#include "planos.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace entregas_bench {

Connection &conexao()
{
    static Connection *c = [] {
        auto *con = new Connection(u"EntregasBench"_s);
        // (the store comes vacuumed, as the server would have it a minute after a bulk change)
        con->Open(testdb::params(BancoLojaEntregas()));
        return con;
    }();
    return *c;
}

const QString kVarredura = u"SELECT count(*), sum(COALESCE(CONTEM, 0)) FROM TT_IVO"_s;
const QString kVincula = u"SELECT VINCULA_ROMANEIO()"_s;
const QString kCria = u"SELECT CRIA_SEPARACAO('F')"_s;
const QString kQtdASeparar = u"SELECT count(*), sum(QTD_A_SEPARAR(FILIVE, SEQIVE, NUMIVE, FILPED, TIPPED, NUMPED, NUMITE))"
                             "  FROM TT_IVO WHERE FLGEST = 'A'"_s;
// What the routines would change: the delivery items, their loads and stamps.
const QString kRetrato = u"SELECT count(*) || '/' || count(FILROM) || '/' || max(DATHOR)::text FROM TT_IVO"_s;

// Mean seconds of the statement (the benchmark's own time, too), each run in a transaction rolled
// back afterwards; a run that changes the delivery items (there was something left to do) is
// reported as an error.
double mede(benchmark::State &state, const QString &sql)
{
    Connection &c = conexao();
    Query q(&c), retrato(&c);
    q.SQL().SetText(sql);
    retrato.SQL().SetText(kRetrato);
    QElapsedTimer relogio;
    qint64 total = 0;
    try {
        for (auto _ : state) {
            c.StartTransaction();
            retrato.Open();
            const QString antes = retrato.Fields(0).AsString();
            retrato.Close();
            relogio.start();
            q.Open();
            const qint64 ns = relogio.nsecsElapsed();
            total += ns;
            state.SetIterationTime(double(ns) / 1e9);
            q.Close();
            retrato.Open();
            const bool mudou = retrato.Fields(0).AsString() != antes;
            retrato.Close();
            c.Rollback();
            if (mudou) {
                state.SkipWithError("a rotina mudou itens de entrega: havia o que fazer");
                return 0;
            }
        }
    } catch (const Exception &e) {
        if (c.InTransaction())
            c.Rollback();
        state.SkipWithError(e.Message().toStdString().c_str());
        return 0;
    }
    return double(total) / 1e9 / double(state.iterations());
}

double g_varredura = 0, g_vincula = 0, g_cria = 0, g_qtd = 0;

void BM_EntregasVarreduraIvo(benchmark::State &state) { g_varredura = mede(state, kVarredura); }
BENCHMARK(BM_EntregasVarreduraIvo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(20));

void BM_EntregasVinculaRomaneio(benchmark::State &state) { g_vincula = mede(state, kVincula); }
BENCHMARK(BM_EntregasVinculaRomaneio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(5));

void BM_EntregasCriaSeparacao(benchmark::State &state) { g_cria = mede(state, kCria); }
BENCHMARK(BM_EntregasCriaSeparacao)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(5));

void BM_EntregasQtdASeparar(benchmark::State &state) { g_qtd = mede(state, kQtdASeparar); }
BENCHMARK(BM_EntregasQtdASeparar)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(5));

// Prints the sizes, the plans and the ratios.
void BM_EntregasRazoes(benchmark::State &state)
{
    for (auto _ : state) {
    }
    Connection &c = conexao();
    const QString banco = BancoLojaEntregas();
    Query q(&c);
    q.SQL().SetText(u"SELECT (SELECT count(*) FROM TT_IVO), (SELECT count(*) FROM TT_IVO WHERE FLGEST = 'A'),"
                    "       (SELECT count(*) FROM TT_IOR), (SELECT count(*) FROM TT_IVE), (SELECT count(*) FROM TT_ROM),"
                    "       (SELECT count(*) FROM TT_IRO)"_s);
    q.Open();
    std::fprintf(stderr, "entregas: TT_IVO %d linhas (%d abertas), TT_IOR %d, TT_IVE %d, TT_ROM %d, TT_IRO %d\n",
                 q.Fields(0).AsInteger(), q.Fields(1).AsInteger(), q.Fields(2).AsInteger(), q.Fields(3).AsInteger(),
                 q.Fields(4).AsInteger(), q.Fields(5).AsInteger());
    ImprimePlano(&c, "varredura de TT_IVO", kVarredura);
    ImprimePlanoRotina(banco, "VINCULA_ROMANEIO", kVincula);
    ImprimePlanoRotina(banco, "CRIA_SEPARACAO('F')", kCria);
    ImprimePlano(&c, "QTD_A_SEPARAR dos itens abertos", kQtdASeparar);
    ImprimePlanoRotina(banco, "QTD_A_SEPARAR de um item aberto de DAV",
                       u"SELECT QTD_A_SEPARAR(FILIVE, SEQIVE, NUMIVE, FILPED, TIPPED, NUMPED, NUMITE)"
                       "  FROM TT_IVO WHERE FLGEST = 'A' AND ORIGEM = 'O' LIMIT 1"_s,
                       0);
    if (g_varredura > 0) {
        state.counters["vincula_x_varredura"] = g_vincula / g_varredura;
        state.counters["cria_x_varredura"] = g_cria / g_varredura;
        state.counters["qtd_x_varredura"] = g_qtd / g_varredura;
        std::fprintf(stderr,
                     "entregas: varredura de TT_IVO %.1f ms; VINCULA_ROMANEIO %.1f ms (%.1f x); "
                     "CRIA_SEPARACAO('F') %.1f ms (%.1f x); QTD_A_SEPARAR dos abertos %.1f ms (%.1f x)\n",
                     g_varredura * 1e3, g_vincula * 1e3, g_vincula / g_varredura, g_cria * 1e3, g_cria / g_varredura,
                     g_qtd * 1e3, g_qtd / g_varredura);
    }
}
BENCHMARK(BM_EntregasRazoes)->Iterations(Vezes(1));

} // namespace entregas_bench
