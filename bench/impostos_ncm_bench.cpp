// The NCM tax model's copy on the large store of bench/gera_estoque.sql: 3,000 products given one
// NCM, the model holding state rows for four states (one in both regimes), two city rows and four
// supplier rows; the copy to the other 2,999 (their federal fields, then their state, city and
// supplier rows) in its own unit of work, committed as the product save does; beside it, in the
// same round, one plain INSERT ... SELECT of the same state, city and supplier rows into work
// tables (rolled back). The supplier-tax queue entries the copy leaves (tm_ifc, by the triggers)
// are then recalculated by the queue's screen on the session connections (the simulated price
// formation switched on for the run), timed apart. Medians of
// five rounds; entries queued before the first round are run once,
// untimed.
// Environment: as the stock benchmarks (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS, LJ_BENCH_ESTOQUE_DB).
// Run only these with: bench/run.sh --benchmark_filter=ModeloNCM
#include "conexoes_sessao.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "loja_estoque.h"
#include "mediana.h"
#include "platform/folders.h"
#include "pricing/ljfatuifc.h"
#include "support/answerer_script.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "products/ljfcdpro.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace impostos_ncm_bench {

const int kProdutos = Tamanho(3000, 30);

// The NCM, its model and the model's rows (idempotent).
const char *const kModelo = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
INSERT INTO tt_ncm (codncm, nomncm, filmat, codmat) VALUES ('99887766', 'BENCH NCM', '001', '    1')
ON CONFLICT (codncm) DO UPDATE SET filmat = '001', codmat = '    1';
UPDATE tt_pro SET codncm = '99887766'
 WHERE filmat = '001' AND codmat IN (SELECT lpad(p::text, 5) FROM generate_series(1, %1) p);
UPDATE tt_pro SET obsmpb = 'MODELO D''ÁGUA', vlrpis = 0.65, sitpis = '02' WHERE filmat = '001' AND codmat = '    1';
DELETE FROM tt_iuf WHERE filmat = '001' AND codmat = '    1';
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm, subtri, calsub, flgred, mvaven) VALUES
  ('001', '    1', 'SP', 0, 1, '0', 'D', 'C', 40), ('001', '    1', 'SP', 1, 1, '0', 'D', 'C', 40),
  ('001', '    1', 'RJ', 0, 1, '3', 'R', 'C', 35), ('001', '    1', 'MG', 0, 1, '0', 'D', 'J', 30),
  ('001', '    1', 'PR', 0, 1, '2', 'D', 'C', 0);
DELETE FROM tt_imu WHERE filmat = '001' AND codmat = '    1';
INSERT INTO tt_imu (filmat, codmat, codcid, sittri) VALUES ('001', '    1', 3550308, 'R'), ('001', '    1', 3304557, 'N');
DELETE FROM tt_ifo WHERE filmat = '001' AND codmat = '    1';
INSERT INTO tt_ifo (codfil, filmat, codmat, filfor, codfor, uf_ori, icmtip, pericm_int_orig, pericm_int_dest,
                    pericm_for_dest, permva, peripi)
SELECT '001', '001', '    1', '001', (800000 + f)::text, uf, '0', 18, 18, 12, 0, 5
  FROM generate_series(1, 2) f CROSS JOIN (VALUES ('SP'), ('MG')) u(uf);
CREATE UNLOGGED TABLE IF NOT EXISTS bench_iuf AS SELECT * FROM tt_iuf WITH NO DATA;
CREATE UNLOGGED TABLE IF NOT EXISTS bench_imu AS SELECT * FROM tt_imu WITH NO DATA;
CREATE UNLOGGED TABLE IF NOT EXISTS bench_ifo AS SELECT * FROM tt_ifo WITH NO DATA;
GRANT ALL ON bench_iuf, bench_imu, bench_ifo TO PUBLIC;
ANALYZE tt_pro;
)SQL";

// The plain copy of the same rows: every other product of the NCM times the model's rows.
const QString kSimples = uR"(WITH outros AS (SELECT filmat, codmat FROM tt_pro
                 WHERE codncm = '99887766' AND (filmat <> '001' OR codmat <> '    1')),
     a AS (INSERT INTO bench_iuf (filmat, codmat, estado, regesp, resicm, subtri, calsub, flgred, mvaven)
           SELECT o.filmat, o.codmat, m.estado, m.regesp, m.resicm, m.subtri, m.calsub, m.flgred, m.mvaven
             FROM outros o CROSS JOIN tt_iuf m WHERE m.filmat = '001' AND m.codmat = '    1' RETURNING 1),
     b AS (INSERT INTO bench_imu (filmat, codmat, codcid, sittri)
           SELECT o.filmat, o.codmat, m.codcid, m.sittri
             FROM outros o CROSS JOIN tt_imu m WHERE m.filmat = '001' AND m.codmat = '    1' RETURNING 1),
     c AS (INSERT INTO bench_ifo (codfil, sequen, filmat, codmat, filfor, codfor, uf_ori, pericm_int_orig)
           SELECT m.codfil, m.sequen, o.filmat, o.codmat, m.filfor, m.codfor, m.uf_ori, m.pericm_int_orig
             FROM outros o CROSS JOIN tt_ifo m WHERE m.filmat = '001' AND m.codmat = '    1' RETURNING 1)
SELECT (SELECT count(*) FROM a) + (SELECT count(*) FROM b) + (SELECT count(*) FROM c))"_s;

void ModeloNCM(benchmark::State &state)
{
    const QString banco = BancoLojaEstoque();
    testdb::superuserExec(banco, QString::fromUtf8(kModelo).arg(kProdutos));
    QTemporaryDir pasta;
    SetUserTemporaryFolder(pasta.path() + u"/tmp"_s);
    DefineTipoBanco(1);
    ScriptedAnswerer respostas;
    ConexoesSessaoEmprestadas conexoes;
    for (Connection *c : {conexoes.geral, conexoes.db}) {
        c->Close();
        c->Open(testdb::params(banco));
    }
    Connection db(u"ModeloNCMBench"_s);
    db.Open(testdb::params(banco));
    const auto contaFila = [&db] {
        Query q(&db);
        q.SQL().SetText(u"SELECT count(*) FROM tm_ifc WHERE flgest = 'N'"_s);
        q.Open();
        return q.Fields(0).AsInteger();
    };
    // the queue's run, true when it ended well
    const auto recalcula = [] {
        TfrmAtualizaIFC tela;
        tela.ProcessaFila();
        return tela.Estado() == 'S';
    };
    // the queue is worked only with the simulated price formation on: on for this run, as it stood after
    Query cfg(&db);
    cfg.SQL().SetText(u"SELECT FPV_PRECO_SIMULADO FROM TT_CFG"_s);
    cfg.Open();
    const QString simuladoAntes = cfg.Fields(0).AsString();
    cfg.Close();
    const auto defineSimulado = [&db](const QString &valor) {
        Query q(&db);
        q.SQL().SetText(u"UPDATE TT_CFG SET FPV_PRECO_SIMULADO = :VALOR"_s);
        q.ParamByName(u"VALOR"_s).SetAsString(valor);
        q.ExecSQL();
    };
    defineSimulado(u"T"_s);
    QElapsedTimer relogio;
    const int filaAntes = contaFila();
    relogio.start();
    const bool antesOk = filaAntes == 0 || recalcula();
    const double msAntes = relogio.nsecsElapsed() / 1e6;
    std::vector<qint64> copias, simples, recalculos;
    int fila = 0;
    qint64 linhas = 0;
    for (auto _ : state) {
        relogio.restart();
        TfrmProduto::CopiaModeloNCM(db, u"001"_s, u"    1"_s, u"99887766"_s);
        copias.push_back(relogio.nsecsElapsed());
        fila = contaFila();

        db.StartTransaction();
        Query q(&db);
        relogio.restart();
        q.SQL().SetText(kSimples);
        q.Open();
        simples.push_back(relogio.nsecsElapsed());
        linhas = q.Fields(0).AsLargeInt();
        q.Close();
        db.Rollback();

        relogio.restart();
        if (!recalcula())
            state.SkipWithError("the queue's run failed");
        recalculos.push_back(relogio.nsecsElapsed());
        if (contaFila() != 0)
            state.SkipWithError("the queue's run left entries");
    }
    state.counters["copia_ms"] = Mediana(copias);
    state.counters["simples_ms"] = Mediana(simples);
    state.counters["razao"] = Mediana(simples) > 0 ? Mediana(copias) / Mediana(simples) : 0;
    state.counters["linhas"] = double(linhas);
    state.counters["fila_ifc"] = fila;
    state.counters["recalculo_ms"] = Mediana(recalculos);
    std::fprintf(stderr,
                 "modelo NCM: %d produtos, cópia mediana %.1f ms, cópia simples mediana %.1f ms (%lld linhas); fila "
                 "deixada %d entradas, recálculo mediana %.1f ms (fila anterior %d entradas, %.1f ms, %s)\n",
                 kProdutos, Mediana(copias), Mediana(simples), static_cast<long long>(linhas), fila,
                 Mediana(recalculos), filaAntes, msAntes, antesOk ? "ok" : "falhou");
    if (!respostas.Texts().isEmpty())
        std::fprintf(stderr, "  mensagens: %s\n", qPrintable(respostas.Texts().join(u" | "_s)));
    defineSimulado(simuladoAntes);
    conexoes.Devolve();
    SetUserTemporaryFolder(QString());
}


BENCHMARK(ModeloNCM)->Iterations(Vezes(5))->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace impostos_ncm_bench
