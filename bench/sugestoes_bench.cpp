// "&Sugere" on the large store of bench/gera_estoque.sql with many suggestion rules of each kind
// (a thousand naming one grade item, a thousand naming one product, a hundred rules by
// department and class of one grade item, about 610 000 pairs in all), beside writing the same
// rows into the summary from a plain table, so the cost of expanding the rules stands apart.
// Run only these with: bench/run.sh --benchmark_filter=Sugere
#include "fumaca.h"
#include "loja_estoque.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "products/ljfcdpro.h"
#include "support/testdb.h"

#include <benchmark/benchmark.h>
#include <QString>

using namespace Qt::StringLiterals;

namespace sugestoes_bench {

// The rules, written once, and the plain copy of what they expand to (%1: the store's products).
const char *const kRegras = R"SQL(
DELETE FROM tt_cxg;
-- one grade item: product p suggests item 1/11 of product p + 1
INSERT INTO tt_cxg (codfil, filmat, codmat, filcxg, codcxg, corcxg, tamcxg)
SELECT '001', to_char(1 + p / 90000, 'FM000'), lpad((p % 90000 + 1)::text, 5),
       to_char(1 + (p + 1) / 90000, 'FM000'), lpad(((p + 1) % 90000 + 1)::text, 5), 1, 11
  FROM generate_series(0, %1 - 100, 100) p;
-- one product: product p suggests every item of product p + 1
INSERT INTO tt_cxg (codfil, filmat, codmat, filcxg, codcxg)
SELECT '001', to_char(1 + p / 90000, 'FM000'), lpad((p % 90000 + 1)::text, 5),
       to_char(1 + (p + 1) / 90000, 'FM000'), lpad(((p + 1) % 90000 + 1)::text, 5)
  FROM generate_series(50, %1 - 50, 100) p;
-- rules: item 1/11 of product p suggests every item of a department and class
INSERT INTO tt_cxg (codfil, filmat, codmat, codcor, codtam, depart, class1)
SELECT '001', to_char(1 + p / 90000, 'FM000'), lpad((p % 90000 + 1)::text, 5), 1, 11,
       (p / 1000 * 2 % 200) % 20, p / 1000 * 2 % 200
  FROM generate_series(0, %1 - 1, 1000) p;
ANALYZE tt_cxg;
DROP TABLE IF EXISTS tw_cxg_base;
CREATE TABLE tw_cxg_base AS SELECT * FROM tv_cxg;
GRANT SELECT ON tw_cxg_base TO PUBLIC;
)SQL";

Connection &conexao()
{
    static Connection *c = [] {
        const QString banco = BancoLojaEstoque();
        auto *con = new Connection(u"SugestoesBench"_s);
        con->Open(testdb::params(banco));
        Query produtos(con);
        produtos.SQL().SetText(u"SELECT count(*) FROM tt_pro"_s);
        produtos.Open();
        testdb::superuserExec(banco, QString::fromUtf8(kRegras).arg(produtos.Fields(0).AsInteger()));
        return con;
    }();
    return *c;
}

int linhasResumo()
{
    Query q(&conexao());
    q.SQL().SetText(u"SELECT count(*) FROM tr_cxg"_s);
    q.Open();
    return q.Fields(0).AsInteger();
}

void BM_Sugere(benchmark::State &state)
{
    try {
        // the store and the rules are made before the timing
        Connection &c = conexao();
        for (auto _ : state)
            TfrmProduto::GeraSugestoesVenda(c);
    } catch (const Exception &e) {
        state.SkipWithError(e.Message().toStdString().c_str());
        return;
    }
    state.counters["linhas"] = linhasResumo();
}
BENCHMARK(BM_Sugere)->Unit(benchmark::kMillisecond)->Iterations(Vezes(3));

// The same rows into the summary from a plain table, in the same kind of unit.
void BM_SugereBase(benchmark::State &state)
{
    try {
        Connection &c = conexao();
        for (auto _ : state) {
            UnitOfWork trabalho(c);
            Query q(&c);
            for (const QString &comando :
                 {u"LOCK TABLE TR_CXG IN EXCLUSIVE MODE"_s, u"DELETE FROM TR_CXG"_s,
                  u"INSERT INTO TR_CXG (FILMAT, CODMAT, CODCOR, CODTAM, FILCXG, CODCXG, CORCXG, TAMCXG)"
                  u" SELECT FILMAT, CODMAT, CODCOR, CODTAM, FILCXG, CODCXG, CORCXG, TAMCXG FROM TW_CXG_BASE"_s}) {
                q.SQL().SetText(comando);
                q.ExecSQL();
            }
            trabalho.Commit();
        }
    } catch (const Exception &e) {
        state.SkipWithError(e.Message().toStdString().c_str());
        return;
    }
    state.counters["linhas"] = linhasResumo();
}
BENCHMARK(BM_SugereBase)->Unit(benchmark::kMillisecond)->Iterations(Vezes(3));

} // namespace sugestoes_bench
