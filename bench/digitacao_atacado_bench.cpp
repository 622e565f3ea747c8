// The wholesale entry's four-way search of a typed code on the large store of
// bench/gera_estoque.sql: a grade reference, a basic reference, an extra barcode, a product code
// and a code that names nothing, each with another value every iteration on one session (the
// statement prepared once); the first search of a new session apart; and a plain select of a
// grade item by its reference in the same run. The plan's scans are printed once.
//
// Run only these with: bench/run.sh --benchmark_filter=DigitacaoAtacado
#include "fumaca.h"
#include "loja_estoque.h"
#include "planos.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "purchasing/ljddigat.h"
#include "support/testdb.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <memory>

namespace digitacao_atacado_bench {

Connection *novaConexao(const QString &banco)
{
    static int n = 0;
    auto *c = new Connection(QStringLiteral("DigitacaoAtacadoBench%1").arg(++n));
    c->Open(testdb::params(banco));
    return c;
}

QStringList valores(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.Open();
    QStringList v;
    for (q.First(); !q.Eof(); q.Next())
        v << q.Fields(0).AsString();
    if (v.isEmpty())
        v << QStringLiteral("SEM-VALOR");
    return v;
}

enum class Codigo { Grade, Basica, Barras, Produto, Nenhum };

// Ten codes of each kind, spread over the store.
const QStringList &codigos(Connection &c, Codigo tipo)
{
    static const QStringList grade = valores(
        c, QStringLiteral("SELECT refpro FROM tt_gra WHERE refpro IS NOT NULL ORDER BY sequen DESC NULLS LAST LIMIT 10"));
    static const QStringList basica =
        valores(c, QStringLiteral("SELECT refbas FROM tt_pro WHERE refbas IS NOT NULL ORDER BY codmat DESC LIMIT 10"));
    static const QStringList barras = valores(c, QStringLiteral("SELECT codean FROM tt_ean ORDER BY codean DESC LIMIT 10"));
    static const QStringList produto =
        valores(c, QStringLiteral("SELECT btrim(codmat) FROM tt_pro ORDER BY codmat DESC LIMIT 10"));
    static const QStringList nenhum = {QStringLiteral("NAO-EXISTE-1"), QStringLiteral("NAO-EXISTE-2")};
    switch (tipo) {
    case Codigo::Grade:
        return grade;
    case Codigo::Basica:
        return basica;
    case Codigo::Barras:
        return barras;
    case Codigo::Produto:
        return produto;
    case Codigo::Nenhum:
        break;
    }
    return nenhum;
}

void imprimePlano(TdmDigitacaoAtacado &dm, Connection &c)
{
    static bool impresso = false;
    if (impresso)
        return;
    impresso = true;
    Query &q = dm.qrDin_Busca();
    q.ParamByName(QStringLiteral("CODIGO")).SetAsString(codigos(c, Codigo::Grade).value(0));
    ImprimePlano("busca da digitação de atacado", q);
}

void busca(benchmark::State &state, Codigo tipo)
{
    std::unique_ptr<Connection> c(novaConexao(BancoLojaEstoque()));
    TdmDigitacaoAtacado dm(*c);
    imprimePlano(dm, *c);
    const QStringList &lista = codigos(*c, tipo);
    int i = 0, linhas = 0;
    for (auto _ : state) {
        dm.AbreBusca(lista.value(i++ % lista.size()));
        linhas += dm.qrDin_Busca().RecordCount();
    }
    state.counters["linhas"] = benchmark::Counter(linhas, benchmark::Counter::kAvgIterations);
}

void BM_DigitacaoAtacadoReferenciaGrade(benchmark::State &state) { busca(state, Codigo::Grade); }
BENCHMARK(BM_DigitacaoAtacadoReferenciaGrade)->Unit(benchmark::kMillisecond);
void BM_DigitacaoAtacadoReferenciaBasica(benchmark::State &state) { busca(state, Codigo::Basica); }
BENCHMARK(BM_DigitacaoAtacadoReferenciaBasica)->Unit(benchmark::kMillisecond);
void BM_DigitacaoAtacadoCodigoBarras(benchmark::State &state) { busca(state, Codigo::Barras); }
BENCHMARK(BM_DigitacaoAtacadoCodigoBarras)->Unit(benchmark::kMillisecond);
void BM_DigitacaoAtacadoCodigoProduto(benchmark::State &state) { busca(state, Codigo::Produto); }
BENCHMARK(BM_DigitacaoAtacadoCodigoProduto)->Unit(benchmark::kMillisecond);
void BM_DigitacaoAtacadoNadaEncontrado(benchmark::State &state) { busca(state, Codigo::Nenhum); }
BENCHMARK(BM_DigitacaoAtacadoNadaEncontrado)->Unit(benchmark::kMillisecond);

// The first search on a new session: prepared and planned there (connecting not timed).
void BM_DigitacaoAtacadoPrimeiraBusca(benchmark::State &state)
{
    const QString banco = BancoLojaEstoque();
    int i = 0, linhas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Connection> c(novaConexao(banco));
        const QStringList &lista = codigos(*c, Codigo::Grade);
        auto dm = std::make_unique<TdmDigitacaoAtacado>(*c);
        state.ResumeTiming();
        dm->AbreBusca(lista.value(i++ % lista.size()));
        linhas += dm->qrDin_Busca().RecordCount();
        state.PauseTiming();
        dm.reset();
        c.reset();
        state.ResumeTiming();
    }
    state.counters["linhas"] = benchmark::Counter(linhas, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DigitacaoAtacadoPrimeiraBusca)->Unit(benchmark::kMillisecond)->Iterations(Vezes(20));

// A plain select of a grade item by its reference, for comparison.
void BM_DigitacaoAtacadoSelectSimplesTT_GRA(benchmark::State &state)
{
    std::unique_ptr<Connection> c(novaConexao(BancoLojaEstoque()));
    const QStringList &lista = codigos(*c, Codigo::Grade);
    Query q(c.get());
    q.SQL().SetText(QStringLiteral("SELECT * FROM TT_GRA WHERE REFPRO = CAST(:REFPRO AS VARCHAR)"));
    int i = 0, linhas = 0;
    for (auto _ : state) {
        q.Close();
        q.ParamByName(QStringLiteral("REFPRO")).SetAsString(lista.value(i++ % lista.size()));
        q.Open();
        linhas += q.RecordCount();
    }
    state.counters["linhas"] = benchmark::Counter(linhas, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DigitacaoAtacadoSelectSimplesTT_GRA)->Unit(benchmark::kMillisecond);

} // namespace digitacao_atacado_bench
