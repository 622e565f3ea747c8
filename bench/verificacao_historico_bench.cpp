// The stock entry screen's sufficiency check and the movement history of a busy item, on the
// store of bench/gera_estoque.sql (loja_estoque.h; LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS and
// LJ_BENCH_ESTOQUE_DB as there), each beside a plain select of the same rows in the same run:
// - the check of 100 working rows, each taking one unit of its own item out of the main stock
//   of branch 001 (TLancamentoEstoque::ValidaEstoque), beside one select of those 100 balance
//   rows by their keys;
// - the history of an item with 20,000 stock entries over 2024-2025 in branch 001, main stock,
//   from the search to the running balance (TDmHisMov::Pesquisa), beside a select of those
//   20,000 entries by the item's key and the period.
// Medians in milliseconds. Run only these with: bench/run.sh --benchmark_filter=Verificacao
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljuvalidacaoestoque.h"
#include "fumaca.h"
#include "loja_estoque.h"
#include "mediana.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "stock/lancamentoestoque.h"
#include "stock/ljdhismov.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace verificacao_historico_bench {

struct Item {
    QString refpro, filmat, codmat;
    int codcor = 0, codtam = 0;
};

// The item of 20,000 movements: a product of its own, so that no other movement is listed.
const Item kMovimentado{u"VERIF-HIST-20000"_s, u"001"_s, u"99999"_s, 1, 11};
constexpr int kMovimentos = 20000;

struct Loja {
    Connection *conexao = nullptr;
    std::vector<Item> itens;   // 100 items with a balance row in branch 001, main stock
    QString selectSaldos;      // the plain select of their balance rows
    std::unique_ptr<TDmHisMov> historico;
};

Loja &loja()
{
    static Loja *l = nullptr;
    if (l)
        return *l;
    l = new Loja;
    const QString banco = BancoLojaEstoque();
    l->conexao = new Connection(u"VerificacaoBench"_s);
    l->conexao->Open(testdb::params(banco));
    DefineTipoBanco(1);
    Query q(l->conexao);
    q.SQL().SetText(
        u"SELECT gra.refpro, gra.filmat, gra.codmat, gra.codcor, gra.codtam"
        "  FROM tt_gra gra"
        " WHERE gra.sequen IN (SELECT (g * 7919) % (SELECT max(sequen) FROM tt_gra) + 1 FROM generate_series(1, 400) g)"
        "   AND EXISTS (SELECT 1 FROM tt_sal sal WHERE sal.codfil = '001' AND sal.codmul = 0 AND sal.filmat = gra.filmat"
        "                  AND sal.codmat = gra.codmat AND sal.codcor = gra.codcor AND sal.codtam = gra.codtam)"
        " ORDER BY gra.sequen LIMIT 100"_s);
    q.Open();
    QStringList chaves;
    for (; !q.Eof(); q.Next()) {
        l->itens.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                            q.Fields(3).AsInteger(), q.Fields(4).AsInteger()});
        const Item &it = l->itens.back();
        chaves << u"('%1', '%2', %3, %4)"_s.arg(it.filmat, it.codmat).arg(it.codcor).arg(it.codtam);
    }
    l->selectSaldos = u"SELECT sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.qtdest, sal.reserv FROM tt_sal sal"
                      " WHERE sal.codfil = '001' AND sal.codmul = 0"
                      "   AND (sal.filmat, sal.codmat, sal.codcor, sal.codtam) IN (VALUES "_s
                      + chaves.join(u", "_s) + u')';
    // The busy item, made once per store: its 20,000 entries in one statement (the balance
    // triggers rebuild its history once).
    Query existe(l->conexao);
    existe.SQL().SetText(u"SELECT count(*) FROM tt_lan WHERE filmat = '001' AND codmat = '99999'"_s);
    existe.Open();
    if (existe.Fields(0).AsInteger() < kMovimentos) {
        const Item &m = kMovimentado;
        l->conexao->ExecuteDirect(
            u"INSERT INTO tt_pro (filmat, codmat, desmat, refbas, codgra, unidad)"
            " VALUES ('%1', '%2', 'PRODUTO MOVIMENTADO', 'VERIF-HIST', 1, 'UN') ON CONFLICT DO NOTHING;"
            "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('%1', '%2', %3, %4, '%5')"
            " ON CONFLICT DO NOTHING;"
            "INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan,"
            "                    docume, sitmov, tipmov)"
            " SELECT '001', '%1', '%2', %3, %4, 0,"
            "        timestamp '2024-01-01' + ((g * 7919) % (730 * 86400)) * interval '1 second',"
            "        CASE WHEN g % 3 = 0 THEN -2 ELSE 3 END, 10, CASE WHEN g % 3 = 0 THEN 4 ELSE 1 END,"
            "        'HIST ' || g, 'N', 'A'"
            "   FROM generate_series(1, %6) g;"
            "ANALYZE tt_lan"_s.arg(m.filmat, m.codmat)
                .arg(m.codcor)
                .arg(m.codtam)
                .arg(m.refpro)
                .arg(kMovimentos));
    }
    l->historico = std::make_unique<TDmHisMov>(*l->conexao, nullptr);
    return *l;
}

// The 100 working rows, each one unit out of its item's main stock in branch 001.
void Preenche(TLancamentoEstoque &p, const std::vector<Item> &itens)
{
    Query &q = p.Lancamento();
    for (const Item &it : itens) {
        q.Append();
        const std::pair<const char *, QVariant> valores[] = {
            {"CODFIL", u"001"_s}, {"REFERENCIA", it.refpro}, {"FILMAT", it.filmat}, {"CODMAT", it.codmat},
            {"CODCOR", it.codcor}, {"CODTAM", it.codtam},    {"DESMAT", u"PRODUTO"_s}, {"SINAL", u"-"_s},
            {"QTDDIG", 1.0},       {"CODMUL", 0},            {"VALEST", u"T"_s}};
        for (const auto &[campo, valor] : valores)
            q.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        q.Post();
    }
}

// Times the step once per iteration; the median in milliseconds.
template <typename Passo>
void Mede(benchmark::State &state, Passo passo)
{
    std::vector<qint64> tempos;
    QElapsedTimer relogio;
    for (auto _ : state) {
        relogio.start();
        passo();
        tempos.push_back(relogio.nsecsElapsed());
    }
    state.counters["mediana_ms"] = Mediana(tempos);
}

void BM_VerificacaoSuficiencia100Itens(benchmark::State &state)
{
    Loja &l = loja();
    if (l.itens.size() < 100) {
        state.SkipWithError("a loja não tem 100 itens com saldo na filial 001");
        return;
    }
    TLancamentoEstoque p(*l.conexao, *l.conexao);
    Preenche(p, l.itens);
    Mede(state, [&] {
        TValidacaoEstoqueRetorno r;
        p.ValidaEstoque(r);
        benchmark::DoNotOptimize(r.Valido);
    });
}
BENCHMARK(BM_VerificacaoSuficiencia100Itens)->Unit(benchmark::kMillisecond)->Iterations(Vezes(50));

void BM_VerificacaoSelectSaldos100Itens(benchmark::State &state)
{
    Loja &l = loja();
    Mede(state, [&] {
        Query q(l.conexao);
        q.SQL().SetText(l.selectSaldos);
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    });
}
BENCHMARK(BM_VerificacaoSelectSaldos100Itens)->Unit(benchmark::kMillisecond)->Iterations(Vezes(50));

CriteriosHistorico Criterios()
{
    const Item &m = kMovimentado;
    return {.filmat = m.filmat, .codmat = m.codmat, .codcor = m.codcor, .codtam = m.codtam, .codfil = u"001"_s,
            .codmul = u"0"_s, .inicio = QDate(2024, 1, 1), .fim = QDate(2025, 12, 31)};
}

void BM_VerificacaoHistorico20000Movimentos(benchmark::State &state)
{
    Loja &l = loja();
    int linhas = 0;
    Mede(state, [&] {
        l.historico->Pesquisa(Criterios());
        linhas = l.historico->qrDin_Estoque->RecordCount();
    });
    l.historico->Fecha();
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_VerificacaoHistorico20000Movimentos)->Unit(benchmark::kMillisecond)->Iterations(Vezes(5));

void BM_VerificacaoSelectMovimentos20000(benchmark::State &state)
{
    Loja &l = loja();
    const Item &m = kMovimentado;
    const QString sql = u"SELECT datmov, qtdmov, docume FROM tt_lan WHERE filmat = '%1' AND codmat = '%2'"
                        " AND codcor = %3 AND codtam = %4 AND codfil = '001' AND codmul = 0"
                        " AND datmov >= DATE '2024-01-01' AND datmov < DATE '2026-01-01' ORDER BY datmov"_s
                            .arg(m.filmat, m.codmat)
                            .arg(m.codcor)
                            .arg(m.codtam);
    int linhas = 0;
    Mede(state, [&] {
        Query q(l.conexao);
        q.SQL().SetText(sql);
        q.Open();
        linhas = q.RecordCount();
    });
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_VerificacaoSelectMovimentos20000)->Unit(benchmark::kMillisecond)->Iterations(Vezes(5));

} // namespace verificacao_historico_bench
