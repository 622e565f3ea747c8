// Opening the items of a purchase order of 100 items (branch 001, number 900001) on the large
// store of bench/gera_estoque.sql: with the six months of sales and the turnover ("Busca
// Estatísticas") and without, on a session that opened them before and on a new session (the
// statement prepared and planned anew), beside a plain select of the order's TT_IPE rows by
// its key in the same run. The plans' scans are printed once.
//
// Run only these with: bench/run.sh --benchmark_filter=PedidoCompra
#include "foundation/ljufnger_codigos.h"
#include "fumaca.h"
#include "loja_estoque.h"
#include "planos.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljdcdped_sql.h"
#include "support/testdb.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <benchmark/benchmark.h>
#include <memory>

namespace pedido_compra_bench {

const QString kSelectSimples = QStringLiteral(
    "SELECT * FROM TT_IPE WHERE CODFIL = CAST(:CODFIL AS BPCHAR) AND NUMPED = CAST(:NUMPED AS BPCHAR)"
    " AND CODMUL = 0 ORDER BY ORDITE");

ParametrosItens parametros(bool busca)
{
    ParametrosItens p;
    p.codfil = QStringLiteral("001");
    p.numped = QStringLiteral("900001");
    p.filpre = QStringLiteral("001");
    p.codpre = 1;
    p.filfor = QStringLiteral("001");
    p.codfor = QStringLiteral("800001");
    p.filial = QStringLiteral("001");
    p.busca = busca;
    // the store's movements run over 2024-2025
    p.periodos = PeriodosVendas::DoMes(QDateTime(QDate(2026, 1, 10), QTime(10, 0)));
    return p;
}

Connection *novaConexao(const QString &banco)
{
    static int n = 0;
    auto *c = new Connection(QStringLiteral("PedidoCompraBench%1").arg(++n));
    c->Open(testdb::params(banco));
    return c;
}

void imprimePlanos(Connection &c)
{
    static bool impresso = false;
    if (impresso)
        return;
    impresso = true;
    for (const bool busca : {false, true}) {
        const ParametrosItens p = parametros(busca);
        Query q(&c);
        q.SQL().SetText(QStringLiteral("EXPLAIN ") + pedcompra_sql::Item);
        q.ParamByName(QStringLiteral("CODFIL")).SetAsString(p.codfil);
        q.ParamByName(QStringLiteral("NUMPED")).SetAsString(TdmPedCompra::NumeroPedido(p.numped));
        q.ParamByName(QStringLiteral("FILPRE")).SetAsString(p.filpre);
        q.ParamByName(QStringLiteral("CODPRE")).SetAsInteger(p.codpre);
        q.ParamByName(QStringLiteral("FILFOR")).SetAsString(p.filfor);
        q.ParamByName(QStringLiteral("CODFOR")).SetAsString(p.codfor);
        q.ParamByName(QStringLiteral("FILIAL")).SetAsString(p.filial);
        q.ParamByName(QStringLiteral("BUSCA")).SetAsString(busca ? QStringLiteral("T") : QStringLiteral("F"));
        for (int k = 0; k < 6; ++k) {
            q.ParamByName(QStringLiteral("DT%1INI").arg(k + 1)).SetAsDateTime(p.periodos.inicio[k]);
            q.ParamByName(QStringLiteral("DT%1FIM").arg(k + 1)).SetAsDateTime(p.periodos.fim[k]);
        }
        q.Open();
        QStringList plano;
        for (q.First(); !q.Eof(); q.Next())
            plano << q.Fields(0).AsString();
        std::fprintf(stderr, "  plano dos itens, Busca Estatísticas %s:\n", busca ? "ligada" : "desligada");
        ImprimeVarredurasDoPlano(plano);
    }
    // what the statistics' functions read for one item
    ImprimePlanoRotina(BancoLojaEstoque(), "TOTALVENDA e GIROESTOQUE de um item",
                       QStringLiteral("SELECT TOTALVENDA(timestamp '2025-12-01', timestamp '2025-12-31', ipe.filmat, "
                                      "ipe.codmat, ipe.codcor, ipe.codtam, '001'), GIROESTOQUE(timestamp '2025-07-01', "
                                      "timestamp '2025-12-31', ipe.filmat, ipe.codmat, ipe.codcor, ipe.codtam, '001') "
                                      "FROM tt_ipe ipe WHERE ipe.codfil = '001' AND ipe.numped = '  900001' AND ipe.numite = 1"),
                       0);
    ImprimePlano(&c, "TT_IPE do pedido",
                 QStringLiteral("SELECT * FROM TT_IPE WHERE CODFIL = '001' AND NUMPED = '  900001' AND CODMUL = 0 ORDER BY ORDITE"));
}

// The order's items opened again and again on one session.
void itens(benchmark::State &state, bool busca)
{
    const QString banco = BancoLojaEstoque();
    std::unique_ptr<Connection> c(novaConexao(banco));
    imprimePlanos(*c);
    TdmPedCompra dm(*c);
    const ParametrosItens p = parametros(busca);
    int linhas = 0;
    for (auto _ : state) {
        dm.AbreItens(p);
        linhas += dm.Item->RecordCount();
    }
    state.counters["linhas"] = benchmark::Counter(linhas, benchmark::Counter::kAvgIterations);
}

void BM_PedidoCompraItensComEstatisticas(benchmark::State &state) { itens(state, true); }
BENCHMARK(BM_PedidoCompraItensComEstatisticas)->Unit(benchmark::kMillisecond);

void BM_PedidoCompraItensSemEstatisticas(benchmark::State &state) { itens(state, false); }
BENCHMARK(BM_PedidoCompraItensSemEstatisticas)->Unit(benchmark::kMillisecond);

// The first opening on a new session: the statement is prepared and planned there (connecting
// is not timed).
void primeiraAbertura(benchmark::State &state, bool busca)
{
    const QString banco = BancoLojaEstoque();
    const ParametrosItens p = parametros(busca);
    int linhas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Connection> c(novaConexao(banco));
        auto dm = std::make_unique<TdmPedCompra>(*c);
        state.ResumeTiming();
        dm->AbreItens(p);
        linhas += dm->Item->RecordCount();
        state.PauseTiming();
        dm.reset();
        c.reset();
        state.ResumeTiming();
    }
    state.counters["linhas"] = benchmark::Counter(linhas, benchmark::Counter::kAvgIterations);
}

void BM_PedidoCompraItensPrimeiraAberturaComEstatisticas(benchmark::State &state) { primeiraAbertura(state, true); }
BENCHMARK(BM_PedidoCompraItensPrimeiraAberturaComEstatisticas)->Unit(benchmark::kMillisecond)->Iterations(Vezes(20));

void BM_PedidoCompraItensPrimeiraAberturaSemEstatisticas(benchmark::State &state) { primeiraAbertura(state, false); }
BENCHMARK(BM_PedidoCompraItensPrimeiraAberturaSemEstatisticas)->Unit(benchmark::kMillisecond)->Iterations(Vezes(20));

// The plain select of the order's rows by their key, for comparison.
void BM_PedidoCompraSelectSimplesTT_IPE(benchmark::State &state)
{
    const QString banco = BancoLojaEstoque();
    std::unique_ptr<Connection> c(novaConexao(banco));
    Query q(c.get());
    q.SQL().SetText(kSelectSimples);
    int linhas = 0;
    for (auto _ : state) {
        q.Close();
        q.ParamByName(QStringLiteral("CODFIL")).SetAsString(QStringLiteral("001"));
        q.ParamByName(QStringLiteral("NUMPED")).SetAsString(QStringLiteral("  900001"));
        q.Open();
        linhas += q.RecordCount();
    }
    state.counters["linhas"] = benchmark::Counter(linhas, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PedidoCompraSelectSimplesTT_IPE)->Unit(benchmark::kMillisecond);

} // namespace pedido_compra_bench
