// Generating an inventory on the large store of bench/gera_estoque.sql: one department's items
// and a whole branch's, sub-stock 1 (header, the insert-from-select of the grouped balance
// rows, the open-inventory check, one commit; the inventory deleted again outside the timing),
// beside a plain select of the same balance rows.
// Run only these with: bench/run.sh --benchmark_filter=Geracao
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "loja_estoque.h"
#include "planos.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "stock/ljdacpro.h"
#include "support/testdb.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QString>

using namespace Qt::StringLiterals;

namespace inventario_geracao_bench {

// Set up once for both benchmarks: it opens the connection they share and, before any timing,
// hands the select behind the one-department insert to ImprimePlano.
struct AmbienteGeracao {
    Connection *geral = nullptr;
    AmbienteGeracao()
    {
        const QString banco = BancoLojaEstoque();
        DefineTipoBanco(1);
        geral = new Connection(u"GeracaoInventarioBench"_s);
        geral->Open(testdb::params(banco));
        SelecaoInventario s = selecao(0);
        // The parameters become literals and the INSERT header is cut away, leaving a select that
        // stands alone without bound values. Each replace matches exact text, line break included,
        // and changes nothing when SqlItens words that piece differently.
        ImprimePlano(geral, "geração (departamento)",
                     TdmAcaoProd::SqlItens(s, false)
                         .replace(u"CAST(:CODFIL AS TEXT)"_s, u"'001'"_s)
                         .replace(u"CAST(:SEQUEN AS TEXT)"_s, u"'     99999'"_s)
                         .replace(u"CAST(:CODMUL AS INTEGER)"_s, u"1"_s)
                         .replace(u"CAST(:DEPART AS INTEGER)"_s, u"3"_s)
                         .replace(u"INSERT INTO TT_IIN (NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDEST, RESERV, CODFIL, SEQUEN)\n"_s,
                                  QString()));
    }
    // Maps the benchmark argument to a selection: 0 narrows it to department 3, any other value
    // leaves depart at its default. Static, so the constructor can call it while the object is
    // still being built.
    static SelecaoInventario selecao(int64_t qual)
    {
        SelecaoInventario s;
        s.titulo = u"BENCH GERACAO"_s;
        s.codmul = 1;
        s.somenteAtivos = false;
        if (qual == 0)
            s.depart = 3;
        return s;
    }
};

// Built on the first call and never deleted, so a run whose filter leaves these benchmarks out
// does not open the store, and the connection stays valid for every benchmark that follows.
AmbienteGeracao &ambiente()
{
    static AmbienteGeracao *a = new AmbienteGeracao;
    return *a;
}

void BM_GeracaoInventario(benchmark::State &state)
{
    AmbienteGeracao &a = ambiente();
    TdmAcaoProd dm(nullptr, a.geral);
    const SelecaoInventario s = AmbienteGeracao::selecao(state.range(0));
    int itens = 0;
    for (auto _ : state) {
        QString sequen;
        const auto r = dm.GeraInventario(s, u"001"_s, QString(), QString(), sequen);
        // Only GeraInventario is timed. The count must come before the deletes, which remove this
        // inventory so that the next pass starts from the same tables.
        state.PauseTiming();
        if (r != TdmAcaoProd::Resultado::Gerado) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("a geração não gerou");
            break;
        }
        Query q(a.geral);
        q.SQL().SetText(u"SELECT count(*) FROM TT_IIN WHERE CODFIL = '001' AND SEQUEN = CAST(:S AS TEXT)"_s);
        q.ParamByName(u"S"_s).SetAsString(sequen);
        q.Open();
        itens = q.Fields(0).AsInteger();
        // Both statements go in one call, and the single arg fills every %1 with the number
        // GeraInventario returned in sequen.
        a.geral->ExecuteDirect(u"DELETE FROM tt_iin WHERE codfil = '001' AND sequen = '%1';"
                               "DELETE FROM tt_inv WHERE codfil = '001' AND sequen = '%1'"_s.arg(sequen));
        state.ResumeTiming();
    }
    state.counters["itens"] = itens;
}
BENCHMARK(BM_GeracaoInventario)->Arg(0)->Arg(1)->Iterations(Vezes(3))->Unit(benchmark::kMillisecond);

// The same balance rows read by a plain indexed select.
void BM_GeracaoSelectSaldos(benchmark::State &state)
{
    AmbienteGeracao &a = ambiente();
    Query q(a.geral);
    QString sql = u"SELECT SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, SAL.QTDEST, SAL.RESERV FROM TT_SAL SAL"
                  " JOIN TT_PRO PRO ON PRO.FILMAT = SAL.FILMAT AND PRO.CODMAT = SAL.CODMAT"
                  " WHERE SAL.CODFIL = '001' AND SAL.CODMUL = 1"_s;
    // Keeps the arguments comparable with selecao: 0 adds department 3, 1 reads the whole branch.
    // Branch 001 and CODMUL 1 are likewise repeated here by hand, so a change there must be made
    // here too.
    if (state.range(0) == 0)
        sql += u" AND PRO.DEPART = 3"_s;
    q.SQL().SetText(sql);
    for (auto _ : state) {
        q.Close();
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
    // The query is still open after the last pass, so its row count can be read outside the
    // timing.
    state.counters["linhas"] = q.RecordCount();
}
BENCHMARK(BM_GeracaoSelectSaldos)->Arg(0)->Arg(1)->Iterations(Vezes(3))->Unit(benchmark::kMillisecond);

} // namespace inventario_geracao_bench
