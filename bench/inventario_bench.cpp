// Inventories on the large store of bench/gera_estoque.sql: loading the items of an inventory
// of one department and of a whole branch in each order of the screen, applying each (in a
// transaction rolled back, so every run applies the same counts), beside a plain select of the
// inventory's TT_IIN rows by key; finding an inventory and an item by number.
// Run only these with: bench/run.sh --benchmark_filter=Inventario
#include "loja_estoque.h"
#include "planos.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "stock/ljdinven.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Two open inventories of branch 001, main stock, with two counts in three typed: the
// department 3 and every balance row of the branch.
const char kInventarios[] = R"(
SET search_path = "LOJARA", public, oracle, pg_catalog;
INSERT INTO td_med (codtab, unimed) VALUES ('UN', 'UNIDADE') ON CONFLICT DO NOTHING;
DELETE FROM tt_iin WHERE codfil = '001' AND sequen IN ('     90001', '     90002');
DELETE FROM tt_inv WHERE codfil = '001' AND sequen IN ('     90001', '     90002');
INSERT INTO tt_inv (codfil, sequen, titinv, flgest, codmul) VALUES
  ('001', '     90001', 'DEPARTAMENTO 3', 'A', 0), ('001', '     90002', 'FILIAL INTEIRA', 'A', 0);
INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv, conult)
SELECT '001', '     90001', row_number() OVER (ORDER BY sal.filmat, sal.codmat, sal.codcor, sal.codtam),
       sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.qtdest, sal.reserv,
       CASE WHEN sal.sequen % 3 <> 0 THEN sal.qtdest + sal.sequen % 3 - 1 END
  FROM tt_sal sal JOIN tt_pro pro ON pro.filmat = sal.filmat AND pro.codmat = sal.codmat
 WHERE sal.codfil = '001' AND sal.codmul = 0 AND pro.depart = 3;
INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv, conult)
SELECT '001', '     90002', row_number() OVER (ORDER BY sal.filmat, sal.codmat, sal.codcor, sal.codtam),
       sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.qtdest, sal.reserv,
       CASE WHEN sal.sequen % 3 <> 0 THEN sal.qtdest + sal.sequen % 3 - 1 END
  FROM tt_sal sal WHERE sal.codfil = '001' AND sal.codmul = 0;
ANALYZE tt_inv;
ANALYZE tt_iin;
)";

const QString kDepartamento = u"     90001"_s;
const QString kFilial = u"     90002"_s;

struct Ambiente {
    QString banco;
    Connection *geral = nullptr;
    Ambiente()
    {
        banco = BancoLojaEstoque();
        QElapsedTimer relogio;
        relogio.start();
        testdb::superuserExec(banco, QString::fromUtf8(kInventarios));
        std::fprintf(stderr, "inventários: %.1f s\n", relogio.elapsed() / 1000.0);
        geral = new Connection(u"InventarioBench"_s);
        geral->Open(testdb::params(banco));
        ImprimePlano(geral, "itens do inventário (Nome)",
                     TdmInventario::SqlItens(0, false)
                         .replace(u"CAST(:CODFIL AS TEXT)"_s, u"'001'"_s)
                         .replace(u"CAST(:SEQUEN AS TEXT)"_s, u"'     90001'"_s));
    }
};

Ambiente &ambiente()
{
    static Ambiente *a = new Ambiente;
    return *a;
}

QString numero(int64_t qual) { return qual == 0 ? kDepartamento : kFilial; }

void BM_InventarioCarga(benchmark::State &state)
{
    Ambiente &a = ambiente();
    TdmInventario dm(nullptr, a.geral);
    const QString seq = numero(state.range(0));
    for (auto _ : state) {
        dm.AbreItens(u"001"_s, seq, 0, int(state.range(1)), false);
        benchmark::DoNotOptimize(dm.quDin_ItensInventario->RecordCount());
    }
    state.counters["itens"] = dm.quDin_ItensInventario->RecordCount();
}
BENCHMARK(BM_InventarioCarga)
    ->ArgsProduct({{0}, {0, 1, 2, 3, 4, 5, 6, 7, 8}})
    ->Args({1, 0})
    ->Args({1, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The same rows by key, without joins: what the load adds to reading them.
void BM_InventarioSelectIIN(benchmark::State &state)
{
    Ambiente &a = ambiente();
    Query q(a.geral);
    q.SQL().SetText(u"SELECT * FROM TT_IIN WHERE CODFIL = CAST(:CODFIL AS TEXT) AND SEQUEN = CAST(:SEQUEN AS TEXT)"_s);
    for (auto _ : state) {
        q.Close();
        q.ParamByName(u"CODFIL"_s).SetAsString(u"001"_s);
        q.ParamByName(u"SEQUEN"_s).SetAsString(numero(state.range(0)));
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
    state.counters["itens"] = q.RecordCount();
}
BENCHMARK(BM_InventarioSelectIIN)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Applying: the header locked, the entries of every counted item written in one statement, the
// header closed; rolled back at the end of each run.
void BM_InventarioAplica(benchmark::State &state)
{
    Ambiente &a = ambiente();
    TdmInventario dm(nullptr, a.geral);
    const QString seq = numero(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        dm.AbreCabecalho(u"001"_s, seq);
        dm.quInventario->Edit();
        dm.AbreItens(u"001"_s, seq, 0, 0, false);
        a.geral->StartTransaction();
        state.ResumeTiming();
        dm.Aplica(false, false, u"001"_s, u"     2"_s);
        state.PauseTiming();
        a.geral->Rollback();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InventarioAplica)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// An inventory by its number, and one item of it by number.
void BM_InventarioPorNumero(benchmark::State &state)
{
    Ambiente &a = ambiente();
    TdmInventario dm(nullptr, a.geral);
    for (auto _ : state)
        benchmark::DoNotOptimize(dm.AbreCabecalho(u"001"_s, kFilial));
}
BENCHMARK(BM_InventarioPorNumero)->Unit(benchmark::kMillisecond);

void BM_InventarioItemPorNumero(benchmark::State &state)
{
    Ambiente &a = ambiente();
    Query q(a.geral);
    q.SQL().SetText(u"SELECT * FROM TT_IIN WHERE CODFIL = CAST(:CODFIL AS TEXT) AND SEQUEN = CAST(:SEQUEN AS TEXT)"
                    " AND NUMITE = CAST(:NUMITE AS INTEGER)"_s);
    int n = 0;
    for (auto _ : state) {
        q.Close();
        q.ParamByName(u"CODFIL"_s).SetAsString(u"001"_s);
        q.ParamByName(u"SEQUEN"_s).SetAsString(kFilial);
        q.ParamByName(u"NUMITE"_s).SetAsInteger(1 + (n++ * 7919) % 1000);
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
}
BENCHMARK(BM_InventarioItemPorNumero)->Unit(benchmark::kMillisecond);

} // namespace
