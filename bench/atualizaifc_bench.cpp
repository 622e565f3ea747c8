// The recalculation of the suppliers' taxes after a change of the buying branch ("CFG"): every
// TT_IFC row deleted, inserted again for the new branch and calculated by the tax engine, in one
// transaction. Beside it, as many single-row updates of TT_IFC in one transaction, the floor of
// any per-row rewrite. The store: the demo with its T-shirt (six grade items, one supplier)
// copied to enough products for LJ_BENCH_IFC rows (20,000 by default, 60 in the smoke run).
// Run only this with: bench/run.sh --benchmark_filter=BM_AtualizaIFC
#include "support/paths.h"
#include "conexoes_sessao.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/folders.h"
#include "pricing/ljfatuifc.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace atualizaifc_bench {

// Copies of the T-shirt %1 .. %2 (codes 10000 up), with their grade, supplier prices, supplier
// taxes and TT_IFC rows; run as the superuser with the queue triggers and key checks off.
const char *const kCopias = R"(
SET session_replication_role = replica;
INSERT INTO tt_pro SELECT (jsonb_populate_record(NULL::tt_pro, to_jsonb(p)
         || jsonb_build_object('codmat', lpad(g::text, 5), 'refbas', 'B' || g))).*
  FROM tt_pro p, generate_series(%1, %2) g WHERE p.filmat = '001' AND p.codmat = '    1';
INSERT INTO tt_gra SELECT (jsonb_populate_record(NULL::tt_gra, to_jsonb(x)
         || jsonb_build_object('codmat', lpad(g::text, 5), 'refpro', 'B' || g || '-' || x.codcor || '-' || x.codtam,
                               'sequen', nextval('sq_gra')))).*
  FROM tt_gra x, generate_series(%1, %2) g WHERE x.filmat = '001' AND x.codmat = '    1';
INSERT INTO tt_pxf SELECT (jsonb_populate_record(NULL::tt_pxf, to_jsonb(x)
         || jsonb_build_object('codmat', lpad(g::text, 5)))).*
  FROM tt_pxf x, generate_series(%1, %2) g WHERE x.filmat = '001' AND x.codmat = '    1';
INSERT INTO tt_ifo SELECT (jsonb_populate_record(NULL::tt_ifo, to_jsonb(x)
         || jsonb_build_object('codmat', lpad(g::text, 5), 'sequen', nextval('sq_ifo')))).*
  FROM tt_ifo x, generate_series(%1, %2) g WHERE x.filmat = '001' AND x.codmat = '    1';
INSERT INTO tt_ifc SELECT (jsonb_populate_record(NULL::tt_ifc, to_jsonb(x)
         || jsonb_build_object('codmat', lpad(g::text, 5)))).*
  FROM tt_ifc x, generate_series(%1, %2) g WHERE x.filmat = '001' AND x.codmat = '    1';
UPDATE tt_pxf SET presim = 18.5 + (codmat::int % 50), dacsim = 0, fresim = 0 WHERE tipfor = 'F';
DELETE FROM tm_ifc;
ANALYZE;
)";

// The first three space-separated fields of /proc/loadavg, the load averages over 1, 5 and 15
// minutes. Where the file can't be opened the result is an empty string, so the report still
// prints, just without the load.
QString carga()
{
    QFile f(u"/proc/loadavg"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}

// Setup, both measurements and the report share one database created here. The nested blocks fix
// the order of teardown: statements and screen go first, then the borrowed connections are given
// back, and only then is the database dropped.
void BM_AtualizaIFC_CFG(benchmark::State &state)
{
    // A variable that is set but isn't a number reads as 0. That gives zero copies and an empty
    // generate_series, so the run measures only the rows the demo itself loads.
    const int pedidas = qEnvironmentVariableIsSet("LJ_BENCH_IFC") ? qEnvironmentVariableIntValue("LJ_BENCH_IFC") : Tamanho(20000, 60);
    QTemporaryDir pasta;
    SetUserTemporaryFolder(pasta.path() + u"/tmp"_s);
    DefineTipoBanco(1);
    const QString banco = testdb::createDatabase(u"atuifc_bench"_s);
    {
        ConexoesSessaoEmprestadas conexoes;
        // The session's connections may already be open on another benchmark's database, so each
        // is closed before it is pointed at this one.
        conexoes.geral->Close();
        conexoes.geral->Open(testdb::params(banco));
        conexoes.db->Close();
        conexoes.db->Open(testdb::params(banco));
        {
            const auto papeis = testdb::lockClusterRoles();
            // The demo scripts run in file name order, so a script may rely on what the ones
            // before it created.
            for (const QString &a :
                 QDir(testpaths::SourceDir() + QStringLiteral("/db/demo")).entryList({u"*.sql"_s}, QDir::Files, QDir::Name))
                conexoes.geral->ExecuteDirect(LeArquivoProjeto(u"db/demo/"_s + a));
        }
        // Rounds up to whole products of six rows: 20,000 asked gives 3334 copies, codes 10000 to
        // 13333, and 20,004 new rows; 60 gives exactly 10 copies. Codes must stay within five
        // digits, because lpad cuts longer ones and they would collide.
        const int copias = (pedidas + 5) / 6;
        testdb::superuserExec(banco, QString::fromUtf8(kCopias).arg(10000).arg(10000 + copias - 1));
        auto contaLinhas = [&] {
            Query q(conexoes.geral);
            q.SQL().SetText(u"SELECT count(*) FROM tt_ifc"_s);
            q.Open();
            return q.Fields(0).AsInteger();
        };
        // Counted rather than computed, since the total also includes the demo's own rows and the
        // rounding up.
        const int linhas = contaLinhas();
        ScriptedAnswerer respostas;
        const QString cargaAntes = carga();
        // Each iteration overwrites these, so the report shows the last one.
        double segundosCfg = 0, segundosUpdates = 0;
        for (auto _ : state) {
            // kCopias emptied TM_IFC, so at the first iteration this row is the only one queued
            // there. It is inserted before the clock starts.
            conexoes.geral->ExecuteDirect(u"INSERT INTO tm_ifc (origem, regist, flgest) VALUES ('CFG', 'CFG', 'N')"_s);
            // The library's own time covers the whole loop body, both halves and the preparation
            // between them, so each half is timed separately here.
            QElapsedTimer relogio;
            relogio.start();
            {
                // The block makes construction and destruction of the screen part of the measured
                // time.
                TfrmAtualizaIFC tela;
                tela.ProcessaFila();
                // SkipWithError marks the benchmark as failed but doesn't leave the body; the
                // updates below still run.
                if (tela.Estado() != 'S')
                    state.SkipWithError("the run failed");
            }
            segundosCfg = relogio.nsecsElapsed() / 1e9;

            // the floor: one UPDATE per row, each its own statement, in one transaction
            Query chaves(conexoes.db);
            // Read after the recalculation, because that run replaces the rows.
            chaves.SQL().SetText(u"SELECT filmat, codmat, codcor, codtam, filfor, codfor, uf_ori, filcmp FROM tt_ifc"_s);
            chaves.Open();
            QStringList comandos;
            // All statements are built before the clock restarts, keeping the reading and
            // formatting out of the floor. The eight values go through one arg call, which
            // substitutes in a single pass, so a percent sign inside a key can't be taken for a
            // placeholder.
            for (chaves.First(); !chaves.Eof(); chaves.Next())
                comandos << u"UPDATE TT_IFC SET BASICM = 1, VLRICM = 0.18 WHERE FILMAT = '%1' AND CODMAT = '%2'"
                            u" AND CODCOR = %3 AND CODTAM = %4 AND FILFOR = '%5' AND CODFOR = '%6'"
                            u" AND UF_ORI = '%7' AND FILCMP = '%8'"_s.arg(chaves.Fields(0).AsString(), chaves.Fields(1).AsString(),
                                                                     chaves.Fields(2).AsString(), chaves.Fields(3).AsString(),
                                                                     chaves.Fields(4).AsString(), chaves.Fields(5).AsString(),
                                                                     chaves.Fields(6).AsString(), chaves.Fields(7).AsString());
            chaves.Close();
            relogio.start();
            {
                // Opened on the same connection that executes the updates, so they all belong to
                // this transaction; its commit is timed too.
                UnitOfWork unidade(*conexoes.db);
                for (const QString &c : std::as_const(comandos))
                    conexoes.db->ExecuteDirect(c);
                unidade.Commit();
            }
            segundosUpdates = relogio.nsecsElapsed() / 1e9;
        }
        const int depois = contaLinhas();
        state.counters["linhas"] = linhas;
        state.counters["cfg_ms_linha"] = linhas ? segundosCfg * 1000 / linhas : 0;
        state.counters["update_ms_linha"] = linhas ? segundosUpdates * 1000 / linhas : 0;
        // How many times the floor the recalculation costs: 30 s against 10 s gives 3.
        state.counters["razao"] = segundosUpdates > 0 ? segundosCfg / segundosUpdates : 0;
        std::fprintf(stderr,
                     "\n\"CFG\" sobre %d linhas de TT_IFC (%d depois): %.2f s, %.3f ms por linha; %d updates de uma linha"
                     " numa transação: %.2f s, %.3f ms por linha (carga antes %s, depois %s)\n",
                     linhas, depois, segundosCfg, segundosCfg * 1000 / qMax(1, linhas), depois, segundosUpdates,
                     segundosUpdates * 1000 / qMax(1, depois), qPrintable(cargaAntes), qPrintable(carga()));
        // PostgreSQL refuses to drop a database that still has sessions, so the connections leave
        // it first. The destructor's second call finds null pointers and returns.
        conexoes.Devolve();
    }
    // Reset before pasta goes out of scope and deletes the directory the setting points into.
    SetUserTemporaryFolder(QString());
    testdb::dropDatabase(banco);
}
// A fixed iteration count keeps the library from calling the function repeatedly to settle one,
// which would rebuild the whole store each time.
BENCHMARK(BM_AtualizaIFC_CFG)->Iterations(Vezes(1))->Unit(benchmark::kMillisecond);

} // namespace atualizaifc_bench
