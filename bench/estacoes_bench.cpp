// Many stations on one store at once (tests/support/estacoes.h): each station a session of its own
// on a thread, running a seeded mix of what a store writes on a few items everybody sells, each in
// a transaction of its own, the sales, DAVs and invoices changed shared by every station. On the
// small store of the stock guard (seven items) and on the large store of bench/gera_estoque.sql
// (through loja_estoque.h: run it with LJ_BENCH_ITENS=100000 LJ_BENCH_MOVIMENTOS=1000000 for the
// 100,000-item store), for 2, 8 and 16 stations: the transactions committed a second, beside the
// same stations running as many transactions that each read one balance row by its key (the
// ceiling: teto_s, and how many times the mix's rate it is), the deadlocks (a transaction refused
// by one is counted, not retried), other refusals, and the rows of the balances and daily
// summaries that differ from what the full rebuild (ATUALIZAMOV) gives afterwards.
// Run only these with: bench/run.sh --benchmark_filter=BM_Estacoes
#include "../tests/db/dbtest.h"
#include "fumaca.h"
#include "loja_estoque.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "support/estacoes.h"
#include "support/testdb.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using testdb::ItemEstacao;

namespace estacoes_bench {

// The transactions of one run, shared out among its stations: the shared documents grow alike
// whatever the number of stations.
const int kTransacoes = Tamanho(960, 16);
// The numbers of stations (two alone in the smoke run).
const std::vector<std::int64_t> kEstacoes = Fumaca() ? std::vector<std::int64_t>{2} : std::vector<std::int64_t>{2, 8, 16};

struct Loja {
    QString banco;
    Connection *geral = nullptr;
    std::vector<ItemEstacao> itens;   // the items every station sells
    bool pequena = false;             // the whole store is rebuilt afterwards
};

// 0: the small store; 1: the large one.
Loja &loja(int qual)
{
    static Loja *lojas[2] = {nullptr, nullptr};
    if (lojas[qual])
        return *lojas[qual];
    Loja *l = lojas[qual] = new Loja;
    if (qual == 0) {
        l->banco = testdb::createDatabase(u"estacoes_pequena"_s);
        l->pequena = true;
    } else {
        l->banco = BancoLojaEstoque();
    }
    l->geral = new Connection(u"EstacoesBenchGeral%1"_s.arg(qual));
    l->geral->Open(testdb::params(l->banco));
    if (qual == 0) {
        l->geral->ExecuteDirect(QString::fromUtf8(dbtest::kLojaFixture));
        l->geral->ExecuteDirect(u"INSERT INTO td_nat (codtab, nature, natden, natfor) VALUES (1, 'VENDA', '5102', '6102')"_s);
    } else {
        l->geral->ExecuteDirect(u"INSERT INTO td_nat (codtab, nature, natden, natfor) VALUES (1, 'VENDA', '5102', '6102') "
                                "ON CONFLICT DO NOTHING"_s);
    }
    Query q(l->geral);
    q.SQL().SetText(qual == 0 ? u"SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam FROM tt_gra gra"
                                " WHERE gra.codmat IN ('  174', '  175', '  177') ORDER BY 1, 2, 3, 4"_s
                              : u"SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam FROM tt_gra gra"
                                " WHERE gra.sequen IN (SELECT (g * 104729) % (SELECT max(sequen) FROM tt_gra) + 1"
                                "                        FROM generate_series(1, 200) g)"
                                "   AND EXISTS (SELECT 1 FROM tt_sal sal WHERE sal.codfil = '001' AND sal.codmul = 0"
                                "                  AND sal.filmat = gra.filmat AND sal.codmat = gra.codmat"
                                "                  AND sal.codcor = gra.codcor AND sal.codtam = gra.codtam)"
                                " ORDER BY gra.sequen LIMIT 10"_s);
    q.Open();
    for (; !q.Eof(); q.Next())
        l->itens.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsInteger(), q.Fields(3).AsInteger()});
    l->geral->ExecuteDirect(u"ANALYZE"_s);
    return *l;
}

QString ondeItens(const std::vector<ItemEstacao> &itens)
{
    QStringList chaves;
    for (const ItemEstacao &it : itens)
        chaves << u"('%1', '%2', %3, %4)"_s.arg(it.filmat, it.codmat).arg(it.codcor).arg(it.codtam);
    return u" WHERE (x.filmat, x.codmat, x.codcor, x.codtam) IN (VALUES "_s + chaves.join(u", "_s) + u")"_s;
}

// The balance rows and daily summaries of the items, one line each.
QSet<QString> Foto(Connection &c, const std::vector<ItemEstacao> &itens)
{
    const QString onde = ondeItens(itens);
    Query q(&c);
    q.SQL().SetText(u"SELECT 'sal' || (x.codfil, x.filmat, x.codmat, x.codcor, x.codtam, x.codmul, x.qtdest, x.reserv,"
                    " x.precmp, x.repcmp, x.frecmp)::text FROM tt_sal x"_s + onde +
                    u" UNION ALL SELECT 'mov' || (x.codfil, x.codmul, x.filmat, x.codmat, x.codcor, x.codtam, x.datmov,"
                    " x.salant, x.qtdven, x.vlrven, x.qtdcom, x.vlrcom, x.qtdout, x.vlrout, x.venfis, x.venfin, x.nummov,"
                    " x.filico, x.seqico, x.numico, x.filfre, x.seqfre, x.numfre)::text FROM tr_mov x"_s + onde);
    q.Open();
    QSet<QString> linhas;
    for (; !q.Eof(); q.Next())
        linhas.insert(q.Fields(0).AsString());
    return linhas;
}

// Rebuilds every balance row of the items (ATUALIZAMOV).
void Reconstroi(Connection &c, const std::vector<ItemEstacao> &itens)
{
    c.ExecuteDirect(u"SELECT count(atualizamov(x.codfil, x.filmat, x.codmat, x.codcor, x.codtam, x.codmul))"
                    " FROM (SELECT * FROM tt_sal x"_s + ondeItens(itens) +
                    u" ORDER BY codfil, filmat, codmat, codcor, codtam, codmul) x"_s);
}

// The rows of the items' balances that differ from the rebuild (the whole small store's).
qsizetype Diferentes(Loja &l)
{
    if (l.pequena) {
        const QString d = dbtest::DiferencaDaReconstrucao(*l.geral);
        return d.isEmpty() ? 0 : d.count(u'\n') + 1;
    }
    const QSet<QString> antes = Foto(*l.geral, l.itens);
    Reconstroi(*l.geral, l.itens);
    const QSet<QString> depois = Foto(*l.geral, l.itens);
    return (antes - depois).size() + (depois - antes).size();
}

void BM_EstacoesMistura(benchmark::State &state)
{
    Loja &l = loja(int(state.range(0)));
    if (l.itens.size() < 7) {
        state.SkipWithError("a loja não tem itens com saldo na filial 001");
        return;
    }
    const int estacoes = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        // the shared documents of this run, each with a line; the items' rows as the rebuild gives them
        const QString base = u"%1"_s.arg(QDateTime::currentMSecsSinceEpoch() % 1000000, 6, 10, QLatin1Char('0'));
        testdb::MisturaEstacoes preparo(7u, 0, base, l.itens);
        l.geral->ExecuteDirect(preparo.DocumentosPartilhados());
        if (!l.pequena)
            Reconstroi(*l.geral, l.itens);
        state.ResumeTiming();
        const testdb::ResultadoEstacoes escrita =
            testdb::RodaEstacoes(l.banco, estacoes, kTransacoes / estacoes, 1000u * unsigned(estacoes), base, l.itens, false, true);
        state.PauseTiming();
        const testdb::ResultadoEstacoes teto =
            testdb::RodaEstacoes(l.banco, estacoes, kTransacoes / estacoes, 1000u * unsigned(estacoes), base, l.itens, true, true);
        const qsizetype diferentes = Diferentes(l);
        for (auto it = escrita.erros.cbegin(); it != escrita.erros.cend(); ++it)
            std::fprintf(stderr, "%d estações, %d vezes: %s\n", estacoes, it.value(), qPrintable(it.key()));
        state.ResumeTiming();
        const double taxa = escrita.confirmadas / escrita.segundos;
        const double tetoTaxa = teto.confirmadas / teto.segundos;
        state.counters["transacoes_s"] = taxa;
        state.counters["teto_s"] = tetoTaxa;
        state.counters["teto_vezes"] = taxa > 0 ? tetoTaxa / taxa : 0;
        state.counters["confirmadas"] = escrita.confirmadas;
        state.counters["deadlocks"] = escrita.deadlocks;
        state.counters["outras_recusas"] = escrita.recusas;
        state.counters["linhas_diferentes"] = double(diferentes);
    }
}
BENCHMARK(BM_EstacoesMistura)
    ->ArgNames({"loja", "estacoes"})
    ->ArgsProduct({{0, 1}, kEstacoes})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Vezes(1))
    ->UseRealTime();

} // namespace estacoes_bench
