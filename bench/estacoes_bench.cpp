// Many stations on one store at once (tests/support/estacoes.h): each station a session of its own
// on a thread, running a seeded mix of what a store writes on a few items everybody sells, each in
// a transaction of its own, the sales, DAVs and invoices changed shared by every station. On the
// small store of the stock guard (seven items) and on the large store of bench/gera_estoque.sql
// (through loja_estoque.h: run it with LJ_BENCH_ITENS=100000 LJ_BENCH_MOVIMENTOS=1000000 for the
// 100,000-item store), for 2, 8, 16 and 64 stations: the transactions committed a second, beside the
// same stations running as many transactions that each read one balance row by its key (the
// ceiling: teto_s, and how many times the mix's rate it is), the deadlocks (a transaction refused
// by one is counted, not retried), other refusals, and the rows of the balances and daily
// summaries that differ from what the full rebuild (ATUALIZAMOV) gives afterwards; per committed
// transaction of the mix, the multixacts the server created (multixacts_commit), the transaction
// ids it gave out (xids_commit) and the processor milliseconds of the stations' server sessions
// (cpu_ms_commit), beside the ceiling's (teto_cpu_ms).
// BM_LancamentoContraCaixas: a posting of 300 balance rows (their rows locked, then written in one
// statement, as the posting screen does) on the large store, alone (parado) and while 8 tills
// sell those items back to back, each sale of one to three of them in a transaction of its own
// (contra_caixas, and how many times the time alone it is: vezes); medians in milliseconds.
// Run only these with: bench/run.sh --benchmark_filter='BM_Estacoes|BM_LancamentoContraCaixas'
#include "../tests/db/dbtest.h"
#include "fumaca.h"
#include "loja_estoque.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/estacoes.h"
#include "support/testdb.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <latch>
#include <random>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using testdb::ItemEstacao;

namespace estacoes_bench {

// The transactions of one run, shared out among its stations: the shared documents grow alike
// whatever the number of stations.
const int kTransacoes = Tamanho(960, 16);
// The numbers of stations (two alone in the smoke run).
const std::vector<std::int64_t> kEstacoes = Fumaca() ? std::vector<std::int64_t>{2} : std::vector<std::int64_t>{2, 8, 16, 64};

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

// The server's counters the mix is measured by: the multixacts created and the transaction ids
// given out so far (both cluster-wide; the benchmark's cluster serves nothing else meanwhile).
struct Contadores {
    double multixacts = 0, xids = 0;
};
Contadores LeContadores(Connection &c)
{
    Query q(&c);
    q.SQL().SetText(u"SELECT mxid_age(datminmxid)::float8, pg_snapshot_xmax(pg_current_snapshot())::text::float8"
                    " FROM pg_database WHERE datname = current_database()"_s);
    q.Open();
    return {q.Fields(0).AsFloat(), q.Fields(1).AsFloat()};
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
        const Contadores antes = LeContadores(*l.geral);
        state.ResumeTiming();
        const testdb::ResultadoEstacoes escrita =
            testdb::RodaEstacoes(l.banco, estacoes, kTransacoes / estacoes, 1000u * unsigned(estacoes), base, l.itens, false, true);
        state.PauseTiming();
        const Contadores depois = LeContadores(*l.geral);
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
        const double confirmadas = std::max(escrita.confirmadas, 1);
        state.counters["multixacts_commit"] = (depois.multixacts - antes.multixacts) / confirmadas;
        state.counters["xids_commit"] = (depois.xids - antes.xids) / confirmadas;
        state.counters["cpu_ms_commit"] = escrita.cpuServidor * 1000 / confirmadas;
        state.counters["teto_cpu_ms"] = teto.cpuServidor * 1000 / std::max(teto.confirmadas, 1);
    }
}
BENCHMARK(BM_EstacoesMistura)
    ->ArgNames({"loja", "estacoes"})
    ->ArgsProduct({{0, 1}, kEstacoes})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Vezes(1))
    ->UseRealTime();

// The 300 balance rows of the large store's main stock in branch 001 a posting moves, with the
// key of each as the posting's lock takes it.
struct Postagem {
    std::vector<ItemEstacao> itens;
    QString chaves;   // [{codfil, filmat, codmat, codcor, codtam, codmul}, ...]
};

Postagem &postagem()
{
    static Postagem *p = nullptr;
    if (p)
        return *p;
    p = new Postagem;
    Loja &l = loja(1);
    Query q(l.geral);
    q.SQL().SetText(u"SELECT sal.filmat, sal.codmat, sal.codcor, sal.codtam FROM tt_sal sal"
                    " WHERE sal.codfil = '001' AND sal.codmul = 0 AND sal.movest IS DISTINCT FROM 'F'"
                    "   AND sal.ctid IN (SELECT s.ctid FROM tt_sal s WHERE s.codfil = '001' AND s.codmul = 0"
                    "                     ORDER BY hashtext(s.codmat || s.codcor || '/' || s.codtam) LIMIT 300)"
                    " ORDER BY 1, 2, 3, 4"_s);
    q.Open();
    QJsonArray chaves;
    for (; !q.Eof(); q.Next()) {
        p->itens.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsInteger(), q.Fields(3).AsInteger()});
        chaves.append(QJsonObject{{u"codfil"_s, u"001"_s}, {u"filmat"_s, p->itens.back().filmat},
                                  {u"codmat"_s, p->itens.back().codmat}, {u"codcor"_s, p->itens.back().codcor},
                                  {u"codtam"_s, p->itens.back().codtam}, {u"codmul"_s, 0}});
    }
    p->chaves = QString::fromUtf8(QJsonDocument(chaves).toJson(QJsonDocument::Compact));
    return *p;
}

// One posting of every item of the list: its balance rows locked, then its rows written in one
// statement, in a transaction; the milliseconds it took.
double Posta(Connection &c, const Postagem &p)
{
    QStringList linhas;
    for (const ItemEstacao &it : p.itens)
        linhas << u"('001', '%1', '%2', %3, %4, 0, localtimestamp(0), 1, 10, 'A', 'N', 'BENCH-300', 1)"_s.arg(it.filmat, it.codmat)
                      .arg(it.codcor)
                      .arg(it.codtam);
    QElapsedTimer relogio;
    relogio.start();
    c.StartTransaction();
    {
        Query trava(&c);
        trava.SQL().SetText(u"SELECT trava_saldos(CAST(:CHAVES AS JSONB))"_s);
        trava.ParamByName(u"CHAVES"_s).SetAsString(p.chaves);
        trava.Open();
    }
    c.ExecuteDirect(u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tipmov, sitmov,"
                    " docume, tiplan) VALUES "_s + linhas.join(u", "_s));
    c.Commit();
    return double(relogio.nsecsElapsed()) / 1e6;
}

void BM_LancamentoContraCaixas(benchmark::State &state)
{
    Loja &l = loja(1);
    const Postagem &p = postagem();
    if (p.itens.size() < 300) {
        state.SkipWithError("a loja não tem 300 saldos na filial 001");
        return;
    }
    Connection c(u"LancamentoCaixas"_s);
    c.Open(testdb::params(l.banco));
    Posta(c, p);   // the session's statements planned
    const int kVezes = Tamanho(5, 1), kCaixas = 8;
    for (auto _ : state) {
        std::vector<double> parado, contra;
        for (int v = 0; v < kVezes; ++v)
            parado.push_back(Posta(c, p));
        // the tills: each sells one to three of the posting's items, a sale a transaction, until told
        std::atomic<bool> fim = false;
        std::atomic<int> vendas = 0, recusas = 0;
        std::latch prontas(kCaixas + 1);
        std::vector<std::thread> caixas;
        const QString base = u"%1"_s.arg(QDateTime::currentMSecsSinceEpoch() % 100000, 5, 10, QLatin1Char('0'));
        for (int k = 1; k <= kCaixas; ++k)
            caixas.emplace_back([&, k] {
                Connection t(u"Caixa%1"_s.arg(k));
                t.Open(testdb::params(l.banco));
                std::mt19937 gerador(unsigned(k) * 7919u);
                const auto ate = [&gerador](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gerador); };
                const auto vende = [&](int n) {
                    const QString sequen = u"'C%1%2%3'"_s.arg(base).arg(k).arg(n, 3, 10, QLatin1Char('0'));
                    QStringList itens;
                    for (int i = 1 + ate(3), numite = 1; i > 0; --i, ++numite) {
                        const ItemEstacao &it = p.itens[size_t(ate(int(p.itens.size())))];
                        itens << u"('001', %1, %2, '%3', '%4', %5, %6, 1, 30, 'S', localtimestamp(0), 0, 'N')"_s.arg(sequen)
                                     .arg(numite)
                                     .arg(it.filmat, it.codmat)
                                     .arg(it.codcor)
                                     .arg(it.codtam);
                    }
                    t.StartTransaction();
                    t.ExecuteDirect(u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja)"
                                    " VALUES ('001', %1, '1', '001', '%2', localtimestamp(0), 'A', 1, 'T');"
                                    "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov,"
                                    " lanest, ven_dathor, codmul, sitmov) VALUES "_s.arg(sequen).arg(n)
                                    + itens.join(u", "_s));
                    t.Commit();
                };
                int n = 0;
                try {
                    vende(++n);   // the session's statements planned
                } catch (const EDatabaseError &) {
                }
                if (t.InTransaction())
                    t.Rollback();
                prontas.arrive_and_wait();
                while (!fim) {
                    try {
                        vende(++n);
                        ++vendas;
                    } catch (const EDatabaseError &) {
                        if (t.InTransaction())
                            t.Rollback();
                        ++recusas;
                    }
                }
            });
        prontas.arrive_and_wait();
        for (int v = 0; v < kVezes; ++v)
            contra.push_back(Posta(c, p));
        fim = true;
        for (std::thread &t : caixas)
            t.join();
        std::sort(parado.begin(), parado.end());
        std::sort(contra.begin(), contra.end());
        state.counters["parado_ms"] = parado[kVezes / 2];
        state.counters["contra_caixas_ms"] = contra[kVezes / 2];
        state.counters["contra_caixas_max_ms"] = contra.back();
        state.counters["vezes"] = contra[kVezes / 2] / parado[kVezes / 2];
        state.counters["vendas_caixas"] = vendas.load();
        state.counters["recusas_caixas"] = recusas.load();
    }
}
BENCHMARK(BM_LancamentoContraCaixas)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace estacoes_bench
