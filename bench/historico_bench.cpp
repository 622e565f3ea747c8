// The DAV history on a year of a busy store (bench/gera_entregas.sql, through loja_entregas.h):
// the link of the delivery items to their manifests (VINCULA_ROMANEIO, timed apart), the search
// of the DAVs of the customer with the most DAVs and of the last month, each beside a plain
// SELECT of the same DAVs by key, and the detail pages of one DAV as the cursor reaches it.
// Run only these with: bench/run.sh --benchmark_filter=BM_Historico
#include "conexoes_sessao.h"
#include "documents/ljdhiorc.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "loja_entregas.h"
#include "media_passo.h"
#include "planos.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace historico_bench {

struct Ambiente {
    ConexoesSessaoEmprestadas conexoes;
    ScriptedAnswerer respostas;
    TdmHistoricoOrcamento *dm = nullptr;
    FiltrosHistorico cliente, mes;

    Ambiente()
    {
        const QString banco = BancoLojaEntregas();
        for (Connection *c : {conexoes.geral, conexoes.db}) {
            c->Close();
            c->Open(testdb::params(banco));
        }
        DefineTipoBanco(1);
        FilialTrabalho = u"001"_s;
        dm = new TdmHistoricoOrcamento;
        // the customer with the most DAVs, as typed in the client filter
        Query q(conexoes.geral);
        q.SQL().SetText(u"SELECT FILCLI, CODCLI FROM TT_ORC GROUP BY FILCLI, CODCLI ORDER BY count(*) DESC, 2 LIMIT 1"_s);
        q.Open();
        cliente.filcli = q.FieldByName(u"FILCLI"_s).AsString();
        cliente.codcli = q.FieldByName(u"CODCLI"_s).AsString();
        // the store's last month
        mes.periodo = true;
        mes.de = QDate(kHojeLojaEntregas.year(), kHojeLojaEntregas.month(), 1);
        mes.ate = kHojeLojaEntregas;
    }
    ~Ambiente()
    {
        delete dm;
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

// A plain SELECT of the DAVs the search found, by their keys.
QString selectDasChaves(Query &achados)
{
    QStringList chaves;
    for (int linha = 0; linha < achados.RecordCount(); ++linha) {
        // typed as the key's columns, so the key's index serves the join
        auto valor = [&](const char *campo) -> QString {
            return QuotedStr(achados.ValueAt(linha, achados.FieldByName(QString::fromLatin1(campo)).Index()).toString())
                   + u"::bpchar"_s;
        };
        chaves << u"(%1, %2, %3)"_s.arg(valor("CODFIL"), valor("TIPPED"), valor("NUMPED"));
    }
    if (chaves.isEmpty())
        return QString();
    return u"SELECT ORC.* FROM TT_ORC ORC JOIN (VALUES "_s + chaves.join(u", "_s)
           + u") K (CODFIL, TIPPED, NUMPED) ON ORC.CODFIL = K.CODFIL AND ORC.TIPPED = K.TIPPED AND ORC.NUMPED = K.NUMPED"_s;
}

struct Medida {
    double pesquisa = 0, select = 0;
    int davs = 0;
    QString sql;
};
double g_vincula = 0, g_detalhes = 0;
Medida g_cliente, g_mes;

void pesquisa(benchmark::State &state, const FiltrosHistorico &filtros, Medida &m)
{
    Ambiente &a = amb();
    m.pesquisa = MediaPasso(state, [&] { a.dm->Pesquisa(filtros); });
    m.davs = a.dm->qrOrcamento->Active() ? a.dm->qrOrcamento->RecordCount() : 0;
    m.sql = a.dm->qrOrcamento->SQL().Text();
    state.counters["davs"] = m.davs;
}

void select(benchmark::State &state, const FiltrosHistorico &filtros, Medida &m)
{
    Ambiente &a = amb();
    a.dm->Pesquisa(filtros);
    Query q(a.conexoes.geral);
    q.SQL().SetText(selectDasChaves(*a.dm->qrOrcamento));
    if (q.SQL().Text().isEmpty()) {
        state.SkipWithError("nenhum DAV encontrado");
        return;
    }
    m.select = MediaPasso(state, [&] {
        q.Close();
        q.Open();
    });
    state.counters["davs"] = q.RecordCount();
}

void BM_HistoricoVinculaRomaneio(benchmark::State &state)
{
    Ambiente &a = amb();
    g_vincula = MediaPasso(state, [&] {
        if (!a.dm->VinculaRomaneio())
            throw Exception(u"VINCULA_ROMANEIO falhou: "_s + a.respostas.Texts().join(u" | "_s));
    });
}
BENCHMARK(BM_HistoricoVinculaRomaneio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(5));

void BM_HistoricoPesquisaCliente(benchmark::State &state) { pesquisa(state, amb().cliente, g_cliente); }
BENCHMARK(BM_HistoricoPesquisaCliente)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(10));

void BM_HistoricoSelectCliente(benchmark::State &state) { select(state, amb().cliente, g_cliente); }
BENCHMARK(BM_HistoricoSelectCliente)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(10));

void BM_HistoricoPesquisaMes(benchmark::State &state) { pesquisa(state, amb().mes, g_mes); }
BENCHMARK(BM_HistoricoPesquisaMes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(3));

void BM_HistoricoSelectMes(benchmark::State &state) { select(state, amb().mes, g_mes); }
BENCHMARK(BM_HistoricoSelectMes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(3));

// The five detail pages of the customer's first DAV, as moving the cursor onto it reloads them.
void BM_HistoricoDetalhes(benchmark::State &state)
{
    Ambiente &a = amb();
    a.dm->Pesquisa(a.cliente);
    g_detalhes = MediaPasso(state, [&] { a.dm->qrOrcamentoAfterScroll(); });
    state.counters["itens"] = a.dm->qrItensOrcamento->RecordCount();
    state.counters["entregas"] = a.dm->qr_Ivo->RecordCount();
}
BENCHMARK(BM_HistoricoDetalhes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(10));

// The figures together, and the searches' plans.
void BM_HistoricoRazoes(benchmark::State &state)
{
    for (auto _ : state) {
    }
    Ambiente &a = amb();
    // the statements with their values in place of the parameters
    ImprimePlano(a.conexoes.geral, "pesquisa por cliente",
                 QString(g_cliente.sql)
                     .replace(u":FILCLI"_s, QuotedStr(a.cliente.filcli))
                     .replace(u":CODCLI"_s, QuotedStr(a.cliente.codcli)));
    ImprimePlano(a.conexoes.geral, "pesquisa por mês",
                 QString(g_mes.sql)
                     .replace(u":DATADE"_s, QuotedStr(a.mes.de.toString(u"dd/MM/yyyy"_s)))
                     .replace(u":DATAATE"_s, QuotedStr(a.mes.ate.toString(u"dd/MM/yyyy"_s))));
    if (g_cliente.select > 0 && g_mes.select > 0) {
        state.counters["cliente_x_select"] = g_cliente.pesquisa / g_cliente.select;
        state.counters["mes_x_select"] = g_mes.pesquisa / g_mes.select;
        std::fprintf(stderr,
                     "historico: VINCULA_ROMANEIO %.1f ms; por cliente %d DAVs em %.1f ms (SELECT pelas chaves "
                     "%.1f ms, %.1f x); por mês %d DAVs em %.1f ms (SELECT pelas chaves %.1f ms, %.1f x); "
                     "páginas de um DAV %.1f ms\n",
                     g_vincula * 1e3, g_cliente.davs, g_cliente.pesquisa * 1e3, g_cliente.select * 1e3,
                     g_cliente.pesquisa / g_cliente.select, g_mes.davs, g_mes.pesquisa * 1e3, g_mes.select * 1e3,
                     g_mes.pesquisa / g_mes.select, g_detalhes * 1e3);
    }
    delete ambiente();
    ambiente() = nullptr;
}
BENCHMARK(BM_HistoricoRazoes)->Iterations(Vezes(1));

} // namespace historico_bench
