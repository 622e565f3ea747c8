// The stock balance screen and the movement history on the large store of
// bench/gera_estoque.sql (through loja_estoque.h): for sampled grade items, the history from
// search to filled grid (movements, opening balance, running balance) over one and two years,
// the balance search of today and of a past day, and the product data found by grade
// reference and by barcode; each beside a plain indexed SELECT of the item's stock entries
// (TT_LAN) in the same run. Medians in milliseconds and the plans go to stderr.
// Run only these with: bench/run.sh --benchmark_filter=BM_SaldoHistorico
#include "conexoes_sessao.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "loja_estoque.h"
#include "mediana.h"
#include "planos.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljdhismov.h"
#include "stock/ljdsalest.h"
#include "support/testdb.h"

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace saldo_historico_bench {

struct Item {
    QString refpro, codean, filmat, codmat;
    int codcor = 0, codtam = 0;
};

struct Ambiente {
    ConexoesSessaoEmprestadas conexoes;
    TDmHisMov *historico = nullptr;
    TdmSalEst *saldo = nullptr;
    std::vector<Item> itens;

    Ambiente()
    {
        const QString banco = BancoLojaEstoque();
        for (Connection *c : {conexoes.geral, conexoes.db}) {
            c->Close();
            c->Open(testdb::params(banco));
        }
        DefineTipoBanco(1);
        historico = new TDmHisMov(*conexoes.geral, nullptr);
        saldo = new TdmSalEst(*conexoes.geral, nullptr);
        saldo->AbreEstoques();
        // 32 grade items spread over the store, with one of their barcodes
        Query q(conexoes.geral);
        q.SQL().SetText(u"SELECT gra.refpro, (SELECT min(ean.codean) FROM tt_ean ean WHERE ean.filmat = gra.filmat"
                        "        AND ean.codmat = gra.codmat AND ean.codcor = gra.codcor AND ean.codtam = gra.codtam),"
                        "       gra.filmat, gra.codmat, gra.codcor, gra.codtam"
                        "  FROM tt_gra gra"
                        " WHERE gra.sequen IN (SELECT (g * 15331) % (SELECT max(sequen) FROM tt_gra) + 1"
                        "                        FROM generate_series(1, 32) g)"_s);
        q.Open();
        for (; !q.Eof(); q.Next())
            itens.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                             q.Fields(3).AsString(), q.Fields(4).AsInteger(), q.Fields(5).AsInteger()});
    }
    ~Ambiente()
    {
        delete historico;
        delete saldo;
        conexoes.Devolve();
    }
    CriteriosHistorico Criterios(const Item &it, int anos) const
    {
        CriteriosHistorico c;
        c.filmat = it.filmat;
        c.codmat = it.codmat;
        c.codcor = it.codcor;
        c.codtam = it.codtam;
        c.codfil = u"001"_s;
        c.codmul = u"0"_s;
        c.fim = QDate(2025, 12, 31);
        c.inicio = QDate(2026 - anos, 1, 1);
        return c;
    }
};

Ambiente &ambiente()
{
    static Ambiente *a = new Ambiente;
    return *a;
}

// Runs the step once per sampled item per iteration and reports the median per item.
template <typename Passo>
void Mede(benchmark::State &state, Passo passo)
{
    Ambiente &a = ambiente();
    std::vector<qint64> tempos;
    QElapsedTimer relogio;
    try {
        for (auto _ : state)
            for (const Item &it : a.itens) {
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

QString SelectSimples(const Item &it, const QDate &de, const QDate &ate)
{
    return u"SELECT datmov, qtdmov, docume FROM tt_lan WHERE filmat = '%1' AND codmat = '%2' AND codcor = %3"
           " AND codtam = %4 AND codfil = '001' AND codmul = 0 AND datmov >= DATE '%5'"
           " AND datmov < DATE '%6' + 1 ORDER BY datmov"_s.arg(it.filmat, it.codmat)
        .arg(it.codcor)
        .arg(it.codtam)
        .arg(de.toString(Qt::ISODate), ate.toString(Qt::ISODate));
}

void historico(benchmark::State &state, int anos)
{
    int linhas = 0;
    Mede(state, [anos, &linhas](Ambiente &a, const Item &it) {
        a.historico->Pesquisa(a.Criterios(it, anos));
        linhas += a.historico->qrDin_Estoque->RecordCount();
    });
    state.counters["linhas"] = benchmark::Counter(linhas, benchmark::Counter::kAvgIterations);
    static bool impresso[3] = {};
    if (!impresso[anos]) {
        impresso[anos] = true;
        Ambiente &a = ambiente();
        const CriteriosHistorico c = a.Criterios(a.itens.front(), anos);
        QString sql = TDmHisMov::TextoMovimentos(c).join(u'\n');
        sql.replace(u":FILMAT"_s, u"'"_s + c.filmat + u"'"_s).replace(u":CODMAT"_s, u"'"_s + c.codmat + u"'"_s);
        sql.replace(u":CODCOR"_s, QString::number(c.codcor)).replace(u":CODTAM"_s, QString::number(c.codtam));
        sql.replace(u":CODFIL"_s, u"'001'"_s).replace(u":CODMUL"_s, u"0"_s);
        ImprimePlano(a.conexoes.geral, "movimentos do histórico", sql);
    }
}
void BM_SaldoHistoricoMovimentacaoUmAno(benchmark::State &state) { historico(state, 1); }
BENCHMARK(BM_SaldoHistoricoMovimentacaoUmAno)->Unit(benchmark::kMillisecond)->Iterations(Vezes(2));
void BM_SaldoHistoricoMovimentacaoDoisAnos(benchmark::State &state) { historico(state, 2); }
BENCHMARK(BM_SaldoHistoricoMovimentacaoDoisAnos)->Unit(benchmark::kMillisecond)->Iterations(Vezes(2));

void selectSimples(benchmark::State &state, int anos)
{
    Mede(state, [anos](Ambiente &a, const Item &it) {
        Query q(a.conexoes.geral);
        q.SQL().SetText(SelectSimples(it, QDate(2026 - anos, 1, 1), QDate(2025, 12, 31)));
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    });
}
void BM_SaldoHistoricoSelectSimplesUmAno(benchmark::State &state) { selectSimples(state, 1); }
BENCHMARK(BM_SaldoHistoricoSelectSimplesUmAno)->Unit(benchmark::kMillisecond)->Iterations(Vezes(2));
void BM_SaldoHistoricoSelectSimplesDoisAnos(benchmark::State &state) { selectSimples(state, 2); }
BENCHMARK(BM_SaldoHistoricoSelectSimplesDoisAnos)->Unit(benchmark::kMillisecond)->Iterations(Vezes(2));

void saldo(benchmark::State &state, bool passado)
{
    Mede(state, [passado](Ambiente &a, const Item &it) {
        a.saldo->AbreSaldo(it.refpro, passado ? QDate(2025, 6, 30) : QDate::currentDate(), passado, false);
        benchmark::DoNotOptimize(a.saldo->Soma(u"QTD1"_s));
    });
}
void BM_SaldoHistoricoSaldoHoje(benchmark::State &state) { saldo(state, false); }
BENCHMARK(BM_SaldoHistoricoSaldoHoje)->Unit(benchmark::kMillisecond)->Iterations(Vezes(2));
void BM_SaldoHistoricoSaldoDiaPassado(benchmark::State &state) { saldo(state, true); }
BENCHMARK(BM_SaldoHistoricoSaldoDiaPassado)->Unit(benchmark::kMillisecond)->Iterations(Vezes(2));

// The product data of the screen: by grade reference and by barcode (the same union query).
void BM_SaldoHistoricoDetalheReferencia(benchmark::State &state)
{
    Mede(state, [](Ambiente &a, const Item &it) { a.saldo->AbreDetalhe(it.refpro); });
}
BENCHMARK(BM_SaldoHistoricoDetalheReferencia)->Unit(benchmark::kMillisecond)->Iterations(Vezes(4));
void BM_SaldoHistoricoDetalheBarras(benchmark::State &state)
{
    Mede(state, [](Ambiente &a, const Item &it) { a.saldo->AbreDetalhe(it.codean); });
}
BENCHMARK(BM_SaldoHistoricoDetalheBarras)->Unit(benchmark::kMillisecond)->Iterations(Vezes(4));
// The item by its key, as the history's LocalizaGrade finds it.
void BM_SaldoHistoricoItemPorReferencia(benchmark::State &state)
{
    Mede(state, [](Ambiente &a, const Item &it) { a.historico->AbreGrade(it.refpro); });
}
BENCHMARK(BM_SaldoHistoricoItemPorReferencia)->Unit(benchmark::kMillisecond)->Iterations(Vezes(4));

} // namespace saldo_historico_bench
