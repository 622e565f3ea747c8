// The purchase-order lookup's search on the large store of bench/gera_estoque.sql (with its
// purchasing of bench/gera_compras.sql): by supplier, by the supplier's order number and by a
// product reference, each with another value every iteration (the statement prepared once per
// shape); the first search of a new dialog on a new session apart; and a plain select of one
// order by its key in the same run. The plans' scans are printed once.
//
// Run only these with: bench/run.sh --benchmark_filter=PedidoCompraBusca
#include "fumaca.h"
#include "loja_estoque.h"
#include "planos.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "purchasing/ljdlcped.h"
#include "support/testdb.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace pedido_compra_busca_bench {

Connection *novaConexao(const QString &banco)
{
    static int n = 0;
    auto *c = new Connection(QStringLiteral("PedidoCompraBuscaBench%1").arg(++n));
    c->Open(testdb::params(banco));
    return c;
}

// Ten values of a column the searches use, read once from the store.
QStringList valores(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.Open();
    QStringList v;
    for (q.First(); !q.Eof(); q.Next())
        v << q.Fields(0).AsString();
    return v;
}

struct Amostras {
    QStringList fornecedores, pedfor, referencias, numeros;
};

const Amostras &amostras(Connection &c)
{
    static const Amostras a{
        valores(c, QStringLiteral("SELECT DISTINCT codfor FROM tt_ped WHERE filfor = '001' ORDER BY codfor LIMIT 10")),
        valores(c, QStringLiteral("SELECT pedfor FROM tt_ped WHERE pedfor IS NOT NULL ORDER BY numped LIMIT 10")),
        valores(c, QStringLiteral("SELECT gra.refpro FROM tt_ipe ipe JOIN tt_gra gra ON gra.filmat = ipe.filmat"
                                  " AND gra.codmat = ipe.codmat AND gra.codcor = ipe.codcor AND gra.codtam = ipe.codtam"
                                  " ORDER BY ipe.codfil, ipe.numped, ipe.numite LIMIT 10")),
        valores(c, QStringLiteral("SELECT numped FROM tt_ped WHERE codfil = '001' ORDER BY numped LIMIT 10")),
    };
    return a;
}

enum class Filtro { Fornecedor, PedFor, Referencia };

FiltrosPedido filtros(Filtro tipo, const Amostras &a, int i)
{
    FiltrosPedido f;
    f.estados = {QStringLiteral("E"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("2"), QStringLiteral("0")};
    f.inicio = QDate(2024, 1, 1);
    f.fim = QDate(2026, 12, 31);
    switch (tipo) {
    case Filtro::Fornecedor:
        f.porFornecedor = true;
        f.filfor = QStringLiteral("001");
        f.codfor = a.fornecedores.value(i % a.fornecedores.size());
        break;
    case Filtro::PedFor:
        f.pedfor = a.pedfor.value(i % a.pedfor.size());
        break;
    case Filtro::Referencia:
        f.porReferencia = true;
        f.refpro = a.referencias.value(i % a.referencias.size());
        break;
    }
    return f;
}

void imprimePlanos(TdmAchaPed &dm, const Amostras &a)
{
    static bool impresso = false;
    if (impresso)
        return;
    impresso = true;
    const std::pair<const char *, Filtro> casos[] = {{"busca por fornecedor", Filtro::Fornecedor},
                                                     {"busca por PEDFOR", Filtro::PedFor},
                                                     {"busca por referência", Filtro::Referencia}};
    for (const auto &[nome, tipo] : casos) {
        dm.MontaPesquisa(filtros(tipo, a, 0));
        ImprimePlano(nome, *dm.qrDin_Pedido);
    }
}

// One shape of search run again and again on one session, another value each time.
void busca(benchmark::State &state, Filtro tipo)
{
    std::unique_ptr<Connection> c(novaConexao(BancoLojaEstoque()));
    const Amostras &a = amostras(*c);
    TdmAchaPed dm(*c);
    imprimePlanos(dm, a);
    int i = 0, linhas = 0;
    for (auto _ : state) {
        dm.MontaPesquisa(filtros(tipo, a, i++));
        dm.qrDin_Pedido->Open();
        linhas += dm.qrDin_Pedido->RecordCount();
    }
    state.counters["linhas"] = benchmark::Counter(linhas, benchmark::Counter::kAvgIterations);
}

void BM_PedidoCompraBuscaFornecedor(benchmark::State &state) { busca(state, Filtro::Fornecedor); }
BENCHMARK(BM_PedidoCompraBuscaFornecedor)->Unit(benchmark::kMillisecond);
void BM_PedidoCompraBuscaPedFor(benchmark::State &state) { busca(state, Filtro::PedFor); }
BENCHMARK(BM_PedidoCompraBuscaPedFor)->Unit(benchmark::kMillisecond);
void BM_PedidoCompraBuscaReferencia(benchmark::State &state) { busca(state, Filtro::Referencia); }
BENCHMARK(BM_PedidoCompraBuscaReferencia)->Unit(benchmark::kMillisecond);

// The first search of a new dialog on a new session: prepared and planned there (connecting
// not timed).
void BM_PedidoCompraBuscaPrimeiraFornecedor(benchmark::State &state)
{
    const QString banco = BancoLojaEstoque();
    int i = 0, linhas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Connection> c(novaConexao(banco));
        const Amostras &a = amostras(*c);
        auto dm = std::make_unique<TdmAchaPed>(*c);
        state.ResumeTiming();
        dm->MontaPesquisa(filtros(Filtro::Fornecedor, a, i++));
        dm->qrDin_Pedido->Open();
        linhas += dm->qrDin_Pedido->RecordCount();
        state.PauseTiming();
        dm.reset();
        c.reset();
        state.ResumeTiming();
    }
    state.counters["linhas"] = benchmark::Counter(linhas, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PedidoCompraBuscaPrimeiraFornecedor)->Unit(benchmark::kMillisecond)->Iterations(Vezes(20));

// A plain select of one order by its key, for comparison.
void BM_PedidoCompraBuscaSelectSimplesTT_PED(benchmark::State &state)
{
    std::unique_ptr<Connection> c(novaConexao(BancoLojaEstoque()));
    const Amostras &a = amostras(*c);
    Query q(c.get());
    q.SQL().SetText(QStringLiteral("SELECT * FROM TT_PED WHERE CODFIL = CAST(:CODFIL AS BPCHAR) AND NUMPED = CAST(:NUMPED AS BPCHAR)"));
    int i = 0, linhas = 0;
    for (auto _ : state) {
        q.Close();
        q.ParamByName(QStringLiteral("CODFIL")).SetAsString(QStringLiteral("001"));
        q.ParamByName(QStringLiteral("NUMPED")).SetAsString(a.numeros.value(i++ % a.numeros.size()));
        q.Open();
        linhas += q.RecordCount();
    }
    state.counters["linhas"] = benchmark::Counter(linhas, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PedidoCompraBuscaSelectSimplesTT_PED)->Unit(benchmark::kMillisecond);

} // namespace pedido_compra_busca_bench
