// The price formation screen on the large store of bench/gera_estoque.sql (through
// loja_estoque.h): the list's statement by purchase document and by supplier (the rows read,
// before they are restored) beside a plain indexed SELECT of the same rows from the view; and
// the whole search of about 20,000 purchase rows (five weeks of purchases, both price tables:
// the average-cost refresh of every item and branch, the statement and every row restored from
// its stored profit) beside a plain SELECT of them; and the floor under the supplier's search,
// its work rows read from the table alone. Plans go to stderr.
// Run only these with: bench/run.sh --benchmark_filter=BM_FormacaoPreco
#include "conexoes_sessao.h"
#include "foundation/ljcitemfiltrodata.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "loja_estoque.h"
#include "planos.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "platform/sysutils.h"
#include "pricing/ljdfmcpr.h"
#include "pricing/ljffmcpr.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace formacao_preco_bench {

const QString kOrdem = u" ORDER BY FPV.DOCUME, FPV.DESMAT, FPV.ESPMAT, FPV.ORDDIV, FPV.ORDSUB, FPV.DESPRE, FPV.PRECAL "_s;
// The five weeks of purchases the whole search lists.
const QDate kDesde(2024, 3, 1), kAte(2024, 4, 4);

struct Ambiente {
    ConexoesSessaoEmprestadas conexoes;
    QTemporaryDir pasta;
    TdmFmcPre *dm = nullptr;
    QStringList notas;         // "codfil|numnot" of sampled purchases
    QStringList fornecedores;  // codfor of sampled suppliers

    Ambiente()
    {
        const QString banco = BancoLojaEstoque();
        for (Connection *c : {conexoes.geral, conexoes.db}) {
            c->Close();
            c->Open(testdb::params(banco));
        }
        SetUserTemporaryFolder(pasta.filePath(u"tmp"_s));
        DefineTipoBanco(1);
        FilialTrabalho = u"001"_s;
        dm = new TdmFmcPre(nullptr, conexoes.db);
        Query q(conexoes.db);
        q.SQL().SetText(u"SELECT codfil, numnot FROM tt_com WHERE sequen IN (SELECT lpad(((g * 7919) % 20000 + 1)::text, 10)"
                        u" FROM generate_series(1, 64) g)"_s);
        q.Open();
        for (; !q.Eof(); q.Next())
            notas << q.Fields(0).AsString() + u'|' + q.Fields(1).AsString();
        for (int g = 1; g <= 64; ++g)
            fornecedores << QString::number(800000 + (g * 37) % 1000 + 1);   // gera_estoque.sql's suppliers
    }
    ~Ambiente()
    {
        delete dm;
        conexoes.Devolve();
        SetUserTemporaryFolder(QString());
    }
};

Ambiente &ambiente()
{
    static Ambiente *a = new Ambiente;
    return *a;
}

// Each search timed apart: the first (on the session's first use, its catalogue still cold) and
// the median, which a slow turn of a shared machine does not move as it moves the mean.
struct Voltas {
    std::vector<double> ms;
    QElapsedTimer relogio;
    void Inicia() { relogio.start(); }
    void Termina() { ms.push_back(double(relogio.nsecsElapsed()) / 1e6); }
    void Conta(benchmark::State &state)
    {
        if (ms.empty())
            return;
        state.counters["primeira_ms"] = ms.front();
        std::sort(ms.begin(), ms.end());
        state.counters["mediana_ms"] = ms[ms.size() / 2];
    }
};

// The conditions the screen writes for a purchase document (series 1, no sub-series) and for a
// supplier, with the active tables.
QStringList PorDocumento(const QString &codfil, const QString &numnot)
{
    return {u"   AND FPV.CODFIL     = %1"_s.arg(QuotedStr(codfil)), u"   AND FPV.CODSER     = '1 '"_s,
            u"   AND FPV.SUBSER IS NULL"_s, u"   AND FPV.NUMNOT     = %1"_s.arg(QuotedStr(numnot)),
            u"   AND FPV.ATUCUS <> 'F'"_s, u"   AND FPV.TPR_SIGNAT >= 0"_s};
}
QStringList PorFornecedor(const QString &codfor)
{
    return {u"   AND FPV.FILFOR = '001'  AND FPV.CODFOR =  %1"_s.arg(QuotedStr(codfor)), u"   AND FPV.ATUCUS <> 'F'"_s,
            u"   AND FPV.TPR_SIGNAT >= 0"_s};
}
QStringList Periodo()
{
    return {u"   AND FPV.ATUCUS <> 'F'"_s,
            u" AND (FPV.DATCMP BETWEEN TO_DATE('%1 00:00:00', 'DD/MM/YYYY HH24:MI:SS') AND TO_DATE('%2 23:59:59', "
            u"'DD/MM/YYYY HH24:MI:SS'))"_s.arg(kDesde.toString(u"dd/MM/yyyy"_s), kAte.toString(u"dd/MM/yyyy"_s)),
            u"   AND FPV.TPR_SIGNAT >= 0"_s};
}

void BM_FormacaoPrecoListaPorDocumento(benchmark::State &state)
{
    Ambiente &a = ambiente();
    int i = 0;
    Voltas voltas;
    for (auto _ : state) {
        const QStringList nota = a.notas.at(i++ % a.notas.size()).split(u'|');
        voltas.Inicia();
        a.dm->AbreItens(kVisaoCompra, false, PorDocumento(nota[0], nota[1]), kOrdem);
        benchmark::DoNotOptimize(a.dm->qrDin_ItensCompra->RecordCount());
        voltas.Termina();
    }
    voltas.Conta(state);
    const QStringList nota = a.notas.first().split(u'|');
    ImprimePlano(a.conexoes.db, "lista por documento", TdmFmcPre::SqlItens(kVisaoCompra, false, PorDocumento(nota[0], nota[1]), kOrdem));
}
BENCHMARK(BM_FormacaoPrecoListaPorDocumento)->Unit(benchmark::kMillisecond)->Iterations(Vezes(200));

void BM_FormacaoPrecoSelectSimplesPorDocumento(benchmark::State &state)
{
    Ambiente &a = ambiente();
    int i = 0;
    Voltas voltas;
    for (auto _ : state) {
        const QStringList nota = a.notas.at(i++ % a.notas.size()).split(u'|');
        voltas.Inicia();
        Query q(a.conexoes.db);
        q.SQL().SetText(u"SELECT * FROM TV_FPV WHERE CODFIL = :CODFIL AND NUMNOT = :NUMNOT"_s);
        q.ParamByName(u"CODFIL"_s).SetAsString(nota[0]);
        q.ParamByName(u"NUMNOT"_s).SetAsString(nota[1]);
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
        voltas.Termina();
    }
    voltas.Conta(state);
}
BENCHMARK(BM_FormacaoPrecoSelectSimplesPorDocumento)->Unit(benchmark::kMillisecond)->Iterations(Vezes(200));

void BM_FormacaoPrecoListaPorFornecedor(benchmark::State &state)
{
    Ambiente &a = ambiente();
    int i = 0;
    qint64 linhas = 0;
    Voltas voltas;
    for (auto _ : state) {
        voltas.Inicia();
        a.dm->AbreItens(kVisaoCompra, false, PorFornecedor(a.fornecedores.at(i++ % a.fornecedores.size())), kOrdem);
        linhas += a.dm->qrDin_ItensCompra->RecordCount();
        voltas.Termina();
    }
    voltas.Conta(state);
    state.counters[u"linhas"_s.toStdString()] = double(linhas) / double(state.iterations());
    ImprimePlano(a.conexoes.db, "lista por fornecedor", TdmFmcPre::SqlItens(kVisaoCompra, false, PorFornecedor(a.fornecedores.first()), kOrdem));
}
BENCHMARK(BM_FormacaoPrecoListaPorFornecedor)->Unit(benchmark::kMillisecond)->Iterations(Vezes(50));

// A plain SELECT of one supplier's rows at a time from `origem`, the rows counted.
void SelectSimplesPorFornecedor(benchmark::State &state, const QString &origem)
{
    Ambiente &a = ambiente();
    int i = 0;
    qint64 linhas = 0;
    Voltas voltas;
    for (auto _ : state) {
        voltas.Inicia();
        Query q(a.conexoes.db);
        q.SQL().SetText(u"SELECT * FROM %1 WHERE FILFOR = '001' AND CODFOR = :CODFOR"_s.arg(origem));
        q.ParamByName(u"CODFOR"_s).SetAsString(a.fornecedores.at(i++ % a.fornecedores.size()));
        q.Open();
        linhas += q.RecordCount();
        voltas.Termina();
    }
    voltas.Conta(state);
    state.counters["linhas"] = double(linhas) / double(state.iterations());
}

void BM_FormacaoPrecoSelectSimplesPorFornecedor(benchmark::State &state) { SelectSimplesPorFornecedor(state, u"TV_FPV"_s); }
BENCHMARK(BM_FormacaoPrecoSelectSimplesPorFornecedor)->Unit(benchmark::kMillisecond)->Iterations(Vezes(50));

// The floor under the supplier's search: the same supplier's work rows read from the table alone,
// without the product, price table, colour, size and supplier the view adds to each.
void BM_FormacaoPrecoTabelaPorFornecedor(benchmark::State &state) { SelectSimplesPorFornecedor(state, u"TW_FPV"_s); }
BENCHMARK(BM_FormacaoPrecoTabelaPorFornecedor)->Unit(benchmark::kMillisecond)->Iterations(Vezes(50));

// The whole search as the user starts it: five weeks of purchase dates in "Compra", every table.
void BM_FormacaoPrecoPesquisaCompleta(benchmark::State &state)
{
    Ambiente &a = ambiente();
    ScriptedAnswerer respostas;
    for (auto _ : state) {
        state.PauseTiming();
        auto *tela = new TfrmFmcPre;
        tela->resize(1280, 760);
        tela->show();
        auto *tabela = tela->findChild<QComboBox *>(u"cmbSelecionaTabela"_s);
        tabela->setCurrentIndex(tabela->findData(u"A"_s));
        auto *de = tela->findChild<TljItemFiltroData *>(u"CompraDesde"_s);
        auto *ate = tela->findChild<TljItemFiltroData *>(u"CompraAte"_s);
        de->SetChecked(true);
        de->SetDateTime(QDateTime(kDesde, QTime(0, 0)));
        ate->SetChecked(true);
        ate->SetDateTime(QDateTime(kAte, QTime(0, 0)));
        state.ResumeTiming();
        tela->btPesquisarClick();
        state.PauseTiming();
        state.counters["linhas"] = tela->ItensCompra().Active() ? tela->ItensCompra().RecordCount() : -1;
        if (!tela->ItensCompra().Active())
            state.SkipWithError(respostas.Texts().join(u'|').toStdString().c_str());
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        delete tela;
        state.ResumeTiming();
    }
    ImprimePlano(a.conexoes.db, "custo medio: itens da pesquisa", TdmFmcPre::SqlItensCusto(kVisaoCompra, Periodo()));
    ImprimePlano(a.conexoes.db, "lista de cinco semanas", TdmFmcPre::SqlItens(kVisaoCompra, false, Periodo(), kOrdem));
}
BENCHMARK(BM_FormacaoPrecoPesquisaCompleta)->Unit(benchmark::kMillisecond)->Iterations(Vezes(1));

// Parts of the whole search: the average-cost refresh alone, and the list's statement alone.
void BM_FormacaoPrecoCustoMedio(benchmark::State &state)
{
    Ambiente &a = ambiente();
    for (auto _ : state)
        state.counters["itens"] = a.dm->AtualizaCustoMedio(kVisaoCompra, Periodo());
}
BENCHMARK(BM_FormacaoPrecoCustoMedio)->Unit(benchmark::kMillisecond)->Iterations(Vezes(1));

void BM_FormacaoPrecoListaPeriodo(benchmark::State &state)
{
    Ambiente &a = ambiente();
    for (auto _ : state) {
        a.dm->AbreItens(kVisaoCompra, false, Periodo(), kOrdem);
        state.counters["linhas"] = a.dm->qrDin_ItensCompra->RecordCount();
    }
}
BENCHMARK(BM_FormacaoPrecoListaPeriodo)->Unit(benchmark::kMillisecond)->Iterations(Vezes(3));

void BM_FormacaoPrecoSelectSimplesPeriodo(benchmark::State &state)
{
    Ambiente &a = ambiente();
    for (auto _ : state) {
        Query q(a.conexoes.db);
        q.SQL().SetText(u"SELECT * FROM TV_FPV WHERE ATUCUS <> 'F' AND DATCMP BETWEEN :DE AND :ATE"_s);
        q.ParamByName(u"DE"_s).SetAsDateTime(QDateTime(kDesde, QTime(0, 0)));
        q.ParamByName(u"ATE"_s).SetAsDateTime(QDateTime(kAte, QTime(23, 59, 59)));
        q.Open();
        state.counters["linhas"] = q.RecordCount();
    }
}
BENCHMARK(BM_FormacaoPrecoSelectSimplesPeriodo)->Unit(benchmark::kMillisecond)->Iterations(Vezes(3));

} // namespace formacao_preco_bench
