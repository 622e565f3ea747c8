// The load-content printing on a year of a busy store (bench/gera_entregas.sql, through
// loja_entregas.h), on its last day with the day's loads filled (every delivery item of the
// day's DAVs picked onto the load of its customer): the link of the delivery items to their
// manifests, the search of all the day's loads, the check list's report query beside a plain
// SELECT of the same delivery items, and the rendering of the check list of every load to PDF
// with its pages per second. The loads are emptied again at the end.
// Run only these with: bench/run.sh --benchmark_filter=Impcar
#include "conexoes_sessao.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "logistics/ljdimpcar.h"
#include "logistics/ljrimpcar.h"
#include "loja_entregas.h"
#include "media_passo.h"
#include "planos.h"
#include "support/testdb.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/report/document.h"
#include "platform/report/output.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace impcar_bench {

// The day's delivery items of DAVs still on no load go picked onto one of the day's open loads
// (by customer); the rows changed are kept to be put back.
const QString kEnche = uR"SQL(
CREATE TABLE IF NOT EXISTS bench_impcar_cheias (filvol char(3), sequen char(10), flgest char(1), contem numeric);
WITH cargas AS (
  SELECT codfil, sequen, row_number() OVER (ORDER BY sequen) - 1 AS n, count(*) OVER () AS total
    FROM tt_rom WHERE flgest = 'A' AND datope >= TIMESTAMP '%1' AND datope < TIMESTAMP '%1' + interval '1 day'
), itens AS (
  SELECT ivo.filvol, ivo.sequen, ivo.flgest, ivo.contem, ior.qtdite, trim(orc.codcli)::bigint AS cli
    FROM tt_ivo ivo
    JOIN tt_ior ior ON ior.codfil = ivo.filped AND ior.tipped = ivo.tipped AND ior.numped = ivo.numped
                   AND ior.numite = ivo.numite
    JOIN tt_orc orc ON orc.codfil = ior.codfil AND orc.tipped = ior.tipped AND orc.numped = ior.numped
   WHERE ivo.filrom IS NULL AND ivo.flgest = 'A'
     AND orc.ped_em >= TIMESTAMP '%1' AND orc.ped_em < TIMESTAMP '%1' + interval '1 day'
), guardadas AS (
  INSERT INTO bench_impcar_cheias SELECT filvol, sequen, flgest, contem FROM itens RETURNING 1
)
UPDATE tt_ivo ivo SET filrom = c.codfil, seqrom = c.sequen, flgest = 'P', contem = i.qtdite
  FROM itens i JOIN cargas c ON c.n = i.cli % c.total
 WHERE ivo.filvol = i.filvol AND ivo.sequen = i.sequen;
ANALYZE tt_ivo;
)SQL"_s;
const QString kEsvazia = uR"SQL(
UPDATE tt_ivo ivo SET filrom = NULL, seqrom = NULL, flgest = g.flgest, contem = g.contem
  FROM bench_impcar_cheias g WHERE ivo.filvol = g.filvol AND ivo.sequen = g.sequen;
DROP TABLE bench_impcar_cheias;
ANALYZE tt_ivo;
)SQL"_s;

struct Ambiente {
    QString banco;
    ConexoesSessaoEmprestadas conexoes;
    ScriptedAnswerer *respostas = nullptr;
    TdmIMPCAR *dm = nullptr;
    FiltrosCarga filtros;
    QTemporaryDir pasta;
    int cheias = 0;

    Ambiente()
    {
        banco = BancoLojaEntregas();
        for (Connection *c : {conexoes.geral, conexoes.db}) {
            c->Close();
            c->Open(testdb::params(banco));
        }
        conexoes.geral->ExecuteDirect(kEnche.arg(kHojeLojaEntregas.toString(u"yyyy-MM-dd"_s)));
        DefineTipoBanco(1);
        FilialTrabalho = u"001"_s;
        respostas = new ScriptedAnswerer;
        dm = new TdmIMPCAR;
        Query q(conexoes.geral);
        q.SQL().SetText(u"SELECT count(*) FROM bench_impcar_cheias"_s);
        q.Open();
        cheias = q.Fields(0).AsInteger();
        // every load created on the store's last day, for the check list
        filtros.tipoRelatorio = u"S"_s;
        filtros.criacao = {true, kHojeLojaEntregas, kHojeLojaEntregas};
    }
    ~Ambiente()
    {
        delete dm;
        delete respostas;
        conexoes.geral->ExecuteDirect(kEsvazia);
        conexoes.Devolve();
    }
};

Ambiente *&ambiente()
{
    static Ambiente *a = nullptr;
    return a;
}
Ambiente &amb()
{
    if (!ambiente())
        ambiente() = new Ambiente;
    return *ambiente();
}

double g_vincula = 0, g_pesquisa = 0, g_relatorio = 0, g_varredura = 0, g_render = 0, g_paginas = 0;
int g_cargas = 0, g_linhas = 0;

void BM_ImpcarVinculaRomaneio(benchmark::State &state)
{
    Ambiente &a = amb();
    g_vincula = MediaPasso(state, [&] {
        if (!a.dm->VinculaRomaneio())
            throw Exception(u"VINCULA_ROMANEIO falhou"_s);
    });
}
BENCHMARK(BM_ImpcarVinculaRomaneio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(5));

void BM_ImpcarPesquisa(benchmark::State &state)
{
    Ambiente &a = amb();
    g_pesquisa = MediaPasso(state, [&] { a.dm->Pesquisa(a.filtros); });
    g_cargas = a.dm->qr_carga->RecordCount();
    state.counters["cargas"] = g_cargas;
}
BENCHMARK(BM_ImpcarPesquisa)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(5));

void BM_ImpcarConsultaRelatorio(benchmark::State &state)
{
    Ambiente &a = amb();
    a.dm->MarcaTodos();
    if (a.dm->QuantidadeMarcadas() == 0) {
        state.SkipWithError("nenhuma carga do dia encontrada");
        return;
    }
    g_relatorio = MediaPasso(state, [&] { a.dm->AbreRelatorio(u"S"_s); });
    g_linhas = a.dm->qr_con->RecordCount();
    state.counters["linhas"] = g_linhas;
}
BENCHMARK(BM_ImpcarConsultaRelatorio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(5));

// A plain SELECT of the same delivery items: the marked loads' rows of TT_IVO.
void BM_ImpcarVarreduraItens(benchmark::State &state)
{
    Ambiente &a = amb();
    if (a.dm->QuantidadeMarcadas() == 0) {
        state.SkipWithError("nenhuma carga do dia encontrada");
        return;
    }
    Query q(a.conexoes.geral);
    q.SQL().SetText(u"SELECT * FROM TT_IVO WHERE (FILROM,SEQROM) IN "_s + a.dm->ListaCargasMarcadas());
    g_varredura = MediaPasso(state, [&] {
        q.Close();
        q.Open();
    });
    state.counters["linhas"] = q.RecordCount();
}
BENCHMARK(BM_ImpcarVarreduraItens)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(5));

// The built-in check list laid out and written to PDF, as the viewer's export does.
void BM_ImpcarRenderizacaoPdf(benchmark::State &state)
{
    Ambiente &a = amb();
    TfrmRIMPCAR form(*a.dm);
    const QString arquivo = a.pasta.filePath(u"conferencia.pdf"_s);
    int paginas = 0;
    g_render = MediaPasso(state, [&] {
        const report::Document doc = form.rp_conf.Run();
        report::PrintToDevice(doc, u"PDFFile"_s, arquivo);
        paginas = doc.PageCount();
    });
    g_paginas = paginas;
    state.counters["paginas"] = paginas;
    state.counters["paginas/s"] = g_render > 0 ? paginas / g_render : 0;
}
BENCHMARK(BM_ImpcarRenderizacaoPdf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(3));

// The figures together, the report query's plan; the loads emptied again.
void BM_ImpcarRazoes(benchmark::State &state)
{
    for (auto _ : state) {
    }
    Ambiente &a = amb();
    std::fprintf(stderr, "impcar: %d itens do dia postos nas cargas; %d cargas, %d linhas na conferência\n", a.cheias,
                 g_cargas, g_linhas);
    if (g_linhas > 0)
        ImprimePlano(a.conexoes.geral, "consulta da conferência", a.dm->qr_con->SQL().Text());
    if (g_varredura > 0 && g_render > 0) {
        state.counters["consulta_x_select"] = g_relatorio / g_varredura;
        std::fprintf(stderr,
                     "impcar: VINCULA_ROMANEIO %.1f ms; pesquisa %.1f ms; consulta da conferência %.1f ms (%.1f x o "
                     "SELECT dos mesmos itens, %.1f ms); renderização em PDF %.1f ms, %.0f páginas, %.1f páginas/s\n",
                     g_vincula * 1e3, g_pesquisa * 1e3, g_relatorio * 1e3, g_relatorio / g_varredura,
                     g_varredura * 1e3, g_render * 1e3, g_paginas, g_paginas / g_render);
    }
    delete ambiente();
    ambiente() = nullptr;
}
BENCHMARK(BM_ImpcarRazoes)->Iterations(Vezes(1));

} // namespace impcar_bench
