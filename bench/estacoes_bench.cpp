// Many stations on one store at once (the large store of bench/gera_estoque.sql, through
// loja_estoque.h): each station a session of its own on a thread, running a seeded mix of what a
// store writes on a few items everybody sells: postings, new sales, lines added to sales already
// written, those sales cancelled, reopened and moved, DAV items reserving, raised and given up,
// purchase lines and their invoices' entry dates; each in a transaction of its own, the sales,
// DAVs and invoices changed shared by every station. For 2, 8 and 16 stations: the transactions
// committed a second, the deadlocks (a transaction refused by one is counted, not retried), other
// refusals, and the rows of the balances and daily summaries of those items that differ from what
// the full rebuild (ATUALIZAMOV) gives afterwards.
// Run only these with: bench/run.sh --benchmark_filter=BM_Estacoes
#include "loja_estoque.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/testdb.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct ItemEstacao {
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
};

// The shared documents of one run of the mix: sales, DAVs and invoices numbered from `base`.
constexpr int kVendas = 12, kDavs = 6, kCompras = 4, kItens = 10, kTransacoes = 60;

struct Loja {
    QString banco;
    Connection *geral = nullptr;
    std::vector<ItemEstacao> itens;   // the items every station sells
};

Loja &loja()
{
    static Loja *l = nullptr;
    if (l)
        return *l;
    l = new Loja;
    l->banco = BancoLojaEstoque();
    l->geral = new Connection(u"EstacoesBenchGeral"_s);
    l->geral->Open(testdb::params(l->banco));
    Query q(l->geral);
    q.SQL().SetText(u"SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam FROM tt_gra gra"
                    " WHERE gra.sequen IN (SELECT (g * 104729) % (SELECT max(sequen) FROM tt_gra) + 1"
                    "                        FROM generate_series(1, 200) g)"
                    "   AND EXISTS (SELECT 1 FROM tt_sal sal WHERE sal.codfil = '001' AND sal.codmul = 0"
                    "                  AND sal.filmat = gra.filmat AND sal.codmat = gra.codmat"
                    "                  AND sal.codcor = gra.codcor AND sal.codtam = gra.codtam)"
                    " ORDER BY gra.sequen LIMIT 10"_s);
    q.Open();
    for (; !q.Eof(); q.Next())
        l->itens.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsInteger(),
                            q.Fields(3).AsInteger()});
    return *l;
}

QString Chave(const ItemEstacao &it)
{
    return u"'%1', '%2', %3, %4"_s.arg(it.filmat, it.codmat).arg(it.codcor).arg(it.codtam);
}

// The balance rows and daily summaries of the items, one line each.
QSet<QString> Foto(Connection &c, const std::vector<ItemEstacao> &itens)
{
    QStringList chaves;
    for (const ItemEstacao &it : itens)
        chaves << u"(%1)"_s.arg(Chave(it));
    const QString onde = u" WHERE (x.filmat, x.codmat, x.codcor, x.codtam) IN (VALUES "_s + chaves.join(u", "_s) + u")"_s;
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
    QStringList chaves;
    for (const ItemEstacao &it : itens)
        chaves << u"(%1)"_s.arg(Chave(it));
    c.ExecuteDirect(u"SELECT count(atualizamov(s.codfil, s.filmat, s.codmat, s.codcor, s.codtam, s.codmul))"
                    " FROM (SELECT * FROM tt_sal WHERE (filmat, codmat, codcor, codtam) IN (VALUES "_s +
                    chaves.join(u", "_s) + u") ORDER BY codfil, filmat, codmat, codcor, codtam, codmul) s"_s);
}

// One station's transactions: a seeded mix over the items and the shared documents.
class Mistura {
public:
    Mistura(unsigned semente, int estacao, const QString &base, const std::vector<ItemEstacao> &itens)
        : gerador_(semente), estacao_(estacao), base_(base), itens_(itens)
    {
    }
    int Ate(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gerador_); }
    const ItemEstacao &UmItem() { return itens_[size_t(Ate(int(itens_.size())))]; }
    QString Venda(int i) const { return u"'%1V%2'"_s.arg(base_).arg(i, 3, 10, QLatin1Char('0')); }
    QString Dav(int i) const { return u"'%1%2'"_s.arg(base_.right(4)).arg(i, 4, 10, QLatin1Char('0')); }
    QString Compra(int i) const { return u"'%1C%2'"_s.arg(base_).arg(i, 3, 10, QLatin1Char('0')); }
    // a number of this station's own, for new lines and documents
    int Proximo() { return estacao_ * 10000 + ++contador_; }

    // Sale lines numbered from `numite`, in one statement as a sale's save writes them.
    QString Linhas(const QString &venda, int numite, int quantas)
    {
        QStringList v;
        for (int i = 0; i < quantas; ++i) {
            const ItemEstacao &it = UmItem();
            const bool reserva = Ate(4) == 0;
            v << u"('001', %1, %2, %3, %4, %4 * 30, %5, %6, %7, localtimestamp(0), %8, 'N')"_s.arg(venda)
                     .arg(numite + i)
                     .arg(Chave(it))
                     .arg(1 + Ate(3))
                     .arg(reserva ? u"'R'"_s : u"'S'"_s, reserva ? u"3"_s : u"NULL"_s, reserva ? u"1"_s : u"NULL"_s,
                          Ate(4) == 0 ? u"1"_s : u"0"_s);
        }
        return u"INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, qtdpen,"
               " qtdfut, ven_dathor, codmul, sitmov) VALUES "_s + v.join(u", "_s);
    }
    QString Transacao()
    {
        const int r = Ate(100);
        if (r < 30) {   // a posting of one to three rows
            QStringList v;
            for (int i = 1 + Ate(3); i > 0; --i) {
                const ItemEstacao &it = UmItem();
                const int q = Ate(3) == 0 ? -1 - Ate(2) : 1 + Ate(3);
                v << u"('001', %1, %2, localtimestamp(0), %3, %3 * 10, 'A', 'N', 'BENCH-EST', %4)"_s.arg(Chave(it))
                         .arg(Ate(4) == 0 ? 1 : 0)
                         .arg(q)
                         .arg(q > 0 ? 1 : 4);
            }
            return u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tipmov,"
                   " sitmov, docume, tiplan) VALUES "_s + v.join(u", "_s);
        }
        if (r < 48) {   // a new sale of its own, its lines in one statement
            const int n = Proximo();
            const QString venda = u"'%1N%2%3'"_s.arg(base_.left(3)).arg(estacao_, 2, 10, QLatin1Char('0')).arg(
                n % 10000, 4, 10, QLatin1Char('0'));
            return u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja)"
                   " VALUES ('001', %1, '1', '001', '%2', localtimestamp(0), 'A', 1, 'T');"_s.arg(venda).arg(n)
                   + Linhas(venda, 1, 1 + Ate(3));
        }
        if (r < 63)   // a line added to a shared sale
            return Linhas(Venda(Ate(kVendas)), Proximo(), 1);
        if (r < 73) {   // a shared sale cancelled or reopened, or moved within the day
            const QString v = Venda(Ate(kVendas));
            return Ate(2) == 0
                       ? u"UPDATE tt_ven SET flgest = CASE flgest WHEN 'C' THEN 'A' ELSE 'C' END WHERE codfil = '001' AND sequen = %1"_s.arg(v)
                       : u"UPDATE tt_ven SET dathor = date_trunc('day', localtimestamp(0)) + %1 * interval '1 minute'"
                         " WHERE codfil = '001' AND sequen = %2"_s.arg(480 + Ate(300)).arg(v);
        }
        if (r < 85) {   // a shared DAV: an item added or raised, the DAV given up or taken back
            const QString d = Dav(Ate(kDavs));
            switch (Ate(3)) {
            case 0: {
                const ItemEstacao &it = UmItem();
                return u"INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest)"
                       " VALUES ('001', 'O', %1, %2, %3, %4, 'R')"_s.arg(d).arg(Proximo()).arg(Chave(it)).arg(1 + Ate(2));
            }
            case 1:
                return u"UPDATE tt_ior SET qtdite = qtdite + 1 WHERE codfil = '001' AND tipped = 'O' AND numped = %1"
                       " AND numite = 1"_s.arg(d);
            default:
                return u"UPDATE tt_orc SET flgest = CASE flgest WHEN 'C' THEN 'A' ELSE 'C' END"
                       " WHERE codfil = '001' AND tipped = 'O' AND numped = %1"_s.arg(d);
            }
        }
        if (r < 94) {   // a purchase line on a shared invoice
            const ItemEstacao &it = UmItem();
            return u"INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, vlrmov, cusrep,"
                   " cusfre, sitmov) VALUES ('001', %1, %2, %3, 0, %4, %4 * 7, 7.5, 0.4, 'N')"_s.arg(Compra(Ate(kCompras)))
                .arg(Proximo())
                .arg(Chave(it))
                .arg(1 + Ate(5));
        }
        // a shared invoice's entry date moved within the day
        return u"UPDATE tt_com SET datope = date_trunc('day', localtimestamp(0)) + %1 * interval '1 minute'"
               " WHERE codfil = '001' AND sequen = %2"_s.arg(420 + Ate(300)).arg(Compra(Ate(kCompras)));
    }

private:
    std::mt19937 gerador_;
    int estacao_;
    int contador_ = 0;
    QString base_;
    const std::vector<ItemEstacao> &itens_;
};

void BM_EstacoesMistura(benchmark::State &state)
{
    Loja &l = loja();
    if (l.itens.size() < size_t(kItens)) {
        state.SkipWithError("a loja não tem itens com saldo na filial 001");
        return;
    }
    const int estacoes = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // the shared documents of this run, each with a line; the items' rows as the rebuild gives them
        const QString base = u"%1"_s.arg(QDateTime::currentMSecsSinceEpoch() % 1000000, 6, 10, QLatin1Char('0'));
        Mistura preparo(7u, 0, base, l.itens);
        QStringList s;
        for (int i = 0; i < kVendas; ++i) {
            s << u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja)"
                 " VALUES ('001', %1, '1', '001', '%2', localtimestamp(0), 'A', 1, 'T')"_s.arg(preparo.Venda(i)).arg(i);
            s << preparo.Linhas(preparo.Venda(i), 1, 1);
        }
        for (int i = 0; i < kDavs; ++i) {
            s << u"INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) VALUES ('001', 'O', %1, 'A', localtimestamp(0))"_s
                     .arg(preparo.Dav(i));
            s << u"INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest)"
                 " VALUES ('001', 'O', %1, 1, %2, 2, 'R')"_s.arg(preparo.Dav(i), Chave(preparo.UmItem()));
        }
        for (int i = 0; i < kCompras; ++i)
            s << u"INSERT INTO tt_com (codfil, sequen, codser, numnot, datope) VALUES ('001', %1, '1', '%2', localtimestamp(0))"_s
                     .arg(preparo.Compra(i))
                     .arg(i);
        l.geral->ExecuteDirect(s.join(u";"_s));
        Reconstroi(*l.geral, l.itens);

        std::atomic<int> commits{0}, deadlocks{0}, recusas{0};
        std::mutex travaErros;
        QMap<QString, int> erros;   // each refusal's first line, how many times
        std::vector<std::thread> fios;
        state.ResumeTiming();
        QElapsedTimer relogio;
        relogio.start();
        for (int e = 1; e <= estacoes; ++e)
            fios.emplace_back([&, e] {
                Connection c(u"EstacaoBench%1"_s.arg(e));
                c.Open(testdb::params(l.banco));
                Mistura m(1000u * unsigned(estacoes) + unsigned(e), e, base, l.itens);
                for (int t = 0; t < kTransacoes; ++t) {
                    const QString sql = m.Transacao();
                    try {
                        c.StartTransaction();
                        c.ExecuteDirect(sql);
                        c.Commit();
                        ++commits;
                    } catch (const EDatabaseError &erro) {
                        if (c.InTransaction())
                            c.Rollback();
                        if (erro.SqlState() == u"40P01"_s)
                            ++deadlocks;
                        else
                            ++recusas;
                        const std::lock_guard<std::mutex> guarda(travaErros);
                        ++erros[erro.SqlState() + u" "_s + erro.FullText().section(u"CONTEXT:"_s, 1).simplified().left(300)];
                    }
                }
                c.Close();
            });
        for (std::thread &f : fios)
            f.join();
        const double segundos = double(relogio.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        const QSet<QString> antes = Foto(*l.geral, l.itens);
        Reconstroi(*l.geral, l.itens);
        const QSet<QString> depois = Foto(*l.geral, l.itens);
        const qsizetype diferentes = (antes - depois).size() + (depois - antes).size();
        for (auto it = erros.cbegin(); it != erros.cend(); ++it)
            std::fprintf(stderr, "%d estações, %d vezes: %s\n", estacoes, it.value(), qPrintable(it.key()));
        state.ResumeTiming();
        state.counters["transacoes_s"] = commits.load() / segundos;
        state.counters["confirmadas"] = commits.load();
        state.counters["deadlocks"] = deadlocks.load();
        state.counters["outras_recusas"] = recusas.load();
        state.counters["linhas_diferentes"] = double(diferentes);
    }
}
BENCHMARK(BM_EstacoesMistura)->Arg(2)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
