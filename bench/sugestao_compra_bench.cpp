// The purchase suggestion on the large store of bench/gera_estoque.sql with what
// bench/gera_sugestao.sql adds: one supplier's search and one department and class's search,
// each company-wide and per branch (three branches), thirteen months with turnover. For each:
// the median time of a repeated search (its figures worked out as sets first, then its
// statement, prepared once, its rows read), of the figures alone and, in the same rounds, of
// the statement with its routines working row by row (sem_figuras_ms), a new
// connection's first search with how its time split between the routines (the function counts
// of its own transaction), planning and execution apart (EXPLAIN ANALYZE, and the planning as
// the search plans it: a session's first search and each later one), the rows; beside
// it, in the same run, the base level alone with the same filters, the plain indexed select of
// the items the search returns (plana_itens_ms, its floor) and that of one grade item's
// balances. At the end, the split of all the run's searches together (pg_stat_user_functions)
// and the plans' scans.
// Environment: as the stock benchmarks (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS,
// LJ_BENCH_ESTOQUE_DB); LJ_BENCH_SUGESTAO_ESTATISTICAS=n analyses the store first at that
// statistics target; LJ_BENCH_SUGESTAO_ANALISE=0 plans without running (EXPLAIN SUMMARY:
// the planning time alone, execution then read as the median less it), one search fewer
// where a search takes minutes. Run only these with: bench/run.sh --benchmark_filter=Sugestao
#include "fumaca.h"
#include "loja_estoque.h"
#include "mediana.h"
#include "planos.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "purchasing/ljusugcom_sql.h"
#include "support/testdb.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace sugestao_compra_bench {

struct Ambiente {
    QString banco;
    Connection *geral = nullptr;
    QStringList planos;   // name and statement of each plan printed at the end

    Ambiente()
    {
        banco = BancoLojaEstoque();
        const double s = RodaScriptBench(banco, u"gera_sugestao.sql"_s, {});
        std::fprintf(stderr, "gera_sugestao.sql: %.1f s\n", s);
        // LJ_BENCH_SUGESTAO_ESTATISTICAS=n: the store analysed first with statistics of that
        // target (default_statistics_target), the searches and their floors planned on them
        if (const int alvo = qEnvironmentVariableIntValue("LJ_BENCH_SUGESTAO_ESTATISTICAS"); alvo > 0) {
            QElapsedTimer relogio;
            relogio.start();
            testdb::superuserExec(banco, u"SET default_statistics_target = %1; ANALYZE"_s.arg(alvo));
            std::fprintf(stderr, "ANALYZE com default_statistics_target %d: %.1f s\n", alvo, relogio.elapsed() / 1000.0);
        }
        testdb::superuserExec(banco, u"ALTER DATABASE \"%1\" SET track_functions = 'all'"_s.arg(banco));
        geral = new Connection(u"bench_sugestao"_s);
        geral->Open(testdb::params(banco));
    }
};

Ambiente &ambiente()
{
    static Ambiente a;
    return a;
}

TConfiguracaoSugestao configuracao(bool fornecedor, bool porFilial)
{
    TConfiguracaoSugestao c;
    c.periodoInicio = QDate(2025, 1, 1);
    c.periodoFim = QDate(2025, 12, 31);
    c.estoqueAte = QDate(2026, 1, 31);
    c.meses = 13;
    c.mesAtual = true;
    c.giroEstoque = true;
    c.comparativo = 2;
    c.comSemSaldoDeposito = true;
    c.comSemNecessidade = true;
    c.usuario = u"BENCH"_s;
    c.ordenacao = 0;
    if (fornecedor) {
        c.filfor = u"001"_s;
        c.codfor = u"800001"_s;
    } else {
        c.departamento = 7;
        c.classes[0] = 7;
    }
    if (porFilial)
        c.filiais = {u"001"_s, u"002"_s, u"003"_s};
    return c;
}

// The base level alone: its lines from "SELECT FIL.CODFIL," to its GROUP BY, with the values
// of the parameters it holds.
void nivelBase(Query &completa, Query &base)
{
    const QStringList linhas = completa.SQL().Lines();
    const int de = int(linhas.indexOf(u"SELECT FIL.CODFIL,"_s));
    const int ate = int(linhas.indexOf(u"IDF.CODDEP, IDF.CODLOJ"_s));
    base.SQL().Assign(linhas.mid(de, ate - de + 1));
    for (Param *p : base.Params())
        p->SetValue(completa.ParamByName(p->Name()).Value());
}

// The floor of a search: a plain select of the items it returns, with its filters, each table
// read by its key's index. The supplier's rows of TT_PXF by ix_pxf_fornecedor, or the
// department and class's products, then their grade items, products and the branches' balances
// of the stock tables marked for suggestions, by key; one row per item and branch per branch,
// one per item with the branches' balances added company-wide, as the search returns them.
void planaItens(const TConfiguracaoSugestao &cfg, Query &q)
{
    const bool fornecedor = !cfg.codfor.isEmpty();
    const bool porFilial = cfg.PorFilial();
    QStringList sql;
    sql << (porFilial ? u"SELECT SAL.CODFIL, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,"_s
                      : u"SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,"_s);
    sql << (porFilial ? u"GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT, SAL.QTDEST, SAL.RESERV, SAL.QTDMIN, SAL.QTDMAX"_s
                      : u"MIN(GRA.REFPRO) AS REFPRO, MIN(PRO.DESMAT) AS DESMAT, MIN(PRO.ESPMAT) AS ESPMAT,"
                        u" SUM(SAL.QTDEST) AS QTDEST, SUM(SAL.RESERV) AS RESERV, SUM(SAL.QTDMIN) AS QTDMIN,"
                        u" SUM(SAL.QTDMAX) AS QTDMAX"_s);
    if (fornecedor) {
        sql << u"FROM TT_PXF PXF"_s
            << u"INNER JOIN TT_GRA GRA ON GRA.FILMAT = PXF.FILMAT AND GRA.CODMAT = PXF.CODMAT"_s
            << u"AND GRA.CODCOR = PXF.CODCOR AND GRA.CODTAM = PXF.CODTAM"_s
            << u"INNER JOIN TT_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"_s;
    } else {
        sql << u"FROM TT_PRO PRO"_s
            << u"INNER JOIN TT_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT"_s;
    }
    sql << u"INNER JOIN TT_SAL SAL ON SAL.FILMAT = GRA.FILMAT AND SAL.CODMAT = GRA.CODMAT"_s
        << u"AND SAL.CODCOR = GRA.CODCOR AND SAL.CODTAM = GRA.CODTAM"_s
        << u"INNER JOIN TD_FIL FIL ON FIL.CODFIL = SAL.CODFIL"_s
        << u"INNER JOIN TD_MUL MUL ON MUL.CODTAB = SAL.CODMUL"_s
        << u"WHERE FIL.FILATI = 'T' AND SAL.FAZCMP = 'T' AND MUL.SUGEST = 'T' AND GRA.FORLIN = 'F'"_s
        << u"AND CASE WHEN PRO.SIGNAT < 0 OR GRA.SIGNAT < 0 THEN -ABS(PRO.SIGNAT) ELSE PRO.SIGNAT END >= 0"_s
        << u"AND NOT EXISTS (SELECT 1 FROM TT_KIT KIT WHERE KIT.FILMAT = GRA.FILMAT"_s
        << u"AND KIT.CODMAT = GRA.CODMAT AND KIT.CODCOR = GRA.CODCOR AND KIT.CODTAM = GRA.CODTAM)"_s;
    if (fornecedor)
        sql << u"AND PXF.FILFOR = CAST(:FILFOR AS CHAR(3)) AND PXF.CODFOR = CAST(:CODFOR AS CHAR(6))"_s;
    else
        sql << u"AND PRO.DEPART = CAST(:DEPART AS INTEGER) AND PRO.CLASS1 = CAST(:CLASS1 AS INTEGER)"_s;
    QStringList filiais;
    for (int i = 0; i < cfg.filiais.size(); ++i)
        filiais << u"CAST(:FILIAL%1 AS CHAR(3))"_s.arg(i + 1);
    if (!filiais.isEmpty())
        sql << u"AND FIL.CODFIL IN (%1)"_s.arg(filiais.join(u", "_s));
    if (!porFilial)
        sql << u"GROUP BY GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM"_s;
    q.SQL().Assign(sql);
    if (fornecedor) {
        q.ParamByName(u"FILFOR"_s).SetAsString(cfg.filfor);
        q.ParamByName(u"CODFOR"_s).SetAsString(cfg.codfor);
    } else {
        q.ParamByName(u"DEPART"_s).SetAsInteger(*cfg.departamento);
        q.ParamByName(u"CLASS1"_s).SetAsInteger(*cfg.classes[0]);
    }
    for (int i = 0; i < cfg.filiais.size(); ++i)
        q.ParamByName(u"FILIAL%1"_s.arg(i + 1)).SetAsString(cfg.filiais.at(i));
}

int leLinhas(Query &q)
{
    q.Open();
    int n = 0;
    for (; !q.Eof(); q.Next())
        ++n;
    q.Close();
    return n;
}

bool analisa() { return qEnvironmentVariable("LJ_BENCH_SUGESTAO_ANALISE") != u"0"_s; }

// The statement's text with $1, $2... for its parameters, and their values as literals in that
// order (to PREPARE and EXECUTE it by hand).
QString textoPreparado(Query &q, QStringList &valores)
{
    QString texto = q.SQL().Text();
    QList<Param *> params = q.Params();
    // the longest names first, so that :CODPRE1 is not taken for :CODPRE
    std::sort(params.begin(), params.end(), [](Param *a, Param *b) { return a->Name().size() > b->Name().size(); });
    for (Param *p : params) {
        valores << (p->IsNull() ? u"NULL"_s : u"'"_s + p->Value().toString().replace(u'\'', u"''"_s) + u"'"_s);
        texto.replace(u':' + p->Name(), u"$"_s + QString::number(valores.size()), Qt::CaseInsensitive);
    }
    return texto;
}

// LJ_BENCH_SUGESTAO_TEXTOS=folder: each search's statement written there with its values as
// literals (name.sql), to be planned by hand; nothing is run then.
void escreveTexto(const QString &nome, Query &q)
{
    const QString pasta = qEnvironmentVariable("LJ_BENCH_SUGESTAO_TEXTOS");
    if (pasta.isEmpty())
        return;
    {
        // the statement prepared with its values apart (PREPARE s AS ...; EXECUTE s(...))
        QStringList valores;
        const QString preparado = textoPreparado(q, valores);
        QFile f(pasta + u'/' + nome + u"_preparado.sql"_s);
        if (f.open(QIODevice::WriteOnly))
            f.write((u"PREPARE s AS\n"_s + preparado + u";\n-- EXECUTE s("_s + valores.join(u", "_s) + u");\n"_s).toUtf8());
    }
    // and with its values written in
    QString texto = q.SQL().Text();
    QList<Param *> params = q.Params();
    std::sort(params.begin(), params.end(), [](Param *a, Param *b) { return a->Name().size() > b->Name().size(); });
    for (Param *p : params)
        texto.replace(u':' + p->Name(), p->IsNull() ? u"NULL"_s : u"'"_s + p->Value().toString().replace(u'\'', u"''"_s) + u"'"_s,
                      Qt::CaseInsensitive);
    QFile f(pasta + u'/' + nome + u".sql"_s);
    if (f.open(QIODevice::WriteOnly))
        f.write(texto.toUtf8());
}

// Planning and execution times of EXPLAIN ANALYZE with the same values (execution left as it
// is when the statement is only planned).
void planejamento(Connection &c, Query &q, double *plan, double *exec)
{
    Query e(&c);
    e.SQL().Assign(QStringList{analisa() ? u"EXPLAIN (ANALYZE, SUMMARY)"_s : u"EXPLAIN (SUMMARY)"_s} + q.SQL().Lines());
    for (Param *p : e.Params())
        p->SetValue(q.ParamByName(p->Name()).Value());
    e.Open();
    for (; !e.Eof(); e.Next()) {
        const QString l = e.Fields(0).AsString().trimmed();
        if (l.startsWith(u"Planning Time:"_s))
            *plan = l.section(u' ', 2, 2).toDouble();
        if (l.startsWith(u"Execution Time:"_s))
            *exec = l.section(u' ', 2, 2).toDouble();
    }
}

// The statement's planning as the search plans it (PlanoSugestao: one generic plan for the
// session): the statement prepared with its values apart on a new session, EXPLAIN EXECUTE
// twice; the first plans it (the planning a session's first search pays), the second finds
// the plan made (what every later search pays).
void planejamentoGenerico(const QString &banco, const TConfiguracaoSugestao &cfg, double *primeira, double *seguinte)
{
    Connection c(u"bench_sugestao_plano"_s);
    c.Open(testdb::params(banco));
    const PlanoSugestao plano(c, cfg);
    Query q(&c);
    MontaSQLSugestao(q, cfg);
    QStringList valores;
    c.ExecuteDirect(u"PREPARE sugestao_plano AS "_s + textoPreparado(q, valores));
    for (double *t : {primeira, seguinte}) {
        Query e(&c);
        e.SQL().SetText(u"EXPLAIN (SUMMARY) EXECUTE sugestao_plano("_s + valores.join(u", "_s) + u")"_s);
        e.Open();
        for (; !e.Eof(); e.Next())
            if (const QString l = e.Fields(0).AsString().trimmed(); l.startsWith(u"Planning Time:"_s))
                *t = l.section(u' ', 2, 2).toDouble();
    }
}

void medeSugestao(benchmark::State &state, bool fornecedor, bool porFilial)
{
    Ambiente &a = ambiente();
    const TConfiguracaoSugestao cfg = configuracao(fornecedor, porFilial);
    // planned as the screen plans it (and, in each round, prepared as it prepares it)
    PlanoSugestao plano(*a.geral, cfg);
    Query q(a.geral), base(a.geral), itens(a.geral), plana(a.geral);
    MontaSQLSugestao(q, cfg);
    nivelBase(q, base);
    planaItens(cfg, itens);
    if (!qEnvironmentVariable("LJ_BENCH_SUGESTAO_TEXTOS").isEmpty()) {
        escreveTexto(QString::fromLatin1(fornecedor ? "fornecedor" : "departamento") + (porFilial ? u"_filiais"_s : u"_empresa"_s), q);
        state.SkipWithError("statement written");
        return;
    }
    plana.SQL().SetText(u"SELECT * FROM TT_SAL WHERE FILMAT = '001' AND CODMAT = '  777' AND CODCOR = 1 AND CODTAM = 11"_s);

    // a new connection's first search (its statement prepared there), in a transaction of its
    // own whose function counts are that search's alone
    double primeira = 0;
    QString rotinas;
    {
        Connection nova(u"bench_sugestao_nova"_s);
        nova.Open(testdb::params(a.banco));
        Query qn(&nova);
        MontaSQLSugestao(qn, cfg);
        PlanoSugestao planoNova(nova, cfg);
        nova.StartTransaction();
        QElapsedTimer t;
        t.start();
        planoNova.PreparaFiguras();
        leLinhas(qn);
        primeira = t.nsecsElapsed() / 1e6;
        Query f(&nova);
        f.SQL().SetText(u"SELECT funcname, calls, round(total_time::numeric, 1), round(self_time::numeric, 1)"
                        " FROM pg_stat_xact_user_functions ORDER BY self_time DESC LIMIT 12"_s);
        f.Open();
        for (; !f.Eof(); f.Next())
            rotinas += u"    %1 %2 %3 %4\n"_s.arg(f.Fields(0).AsString(), -24)
                           .arg(f.Fields(1).AsString(), 10)
                           .arg(f.Fields(2).AsString(), 12)
                           .arg(f.Fields(3).AsString(), 12);
        f.Close();
        nova.Commit();
    }

    std::vector<qint64> tempos, temposBase, temposItens, temposPlana, temposFiguras, temposSemFiguras;
    int linhas = 0, linhasBase = 0, linhasItens = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        plano.PreparaFiguras();
        temposFiguras.push_back(t.nsecsElapsed());
        linhas = leLinhas(q);
        tempos.push_back(t.nsecsElapsed());   // the figures and the statement
        a.geral->ExecuteDirect(u"SELECT sugestao_termina()"_s);
        // the same search with its routines working row by row, as before the figures
        t.restart();
        leLinhas(q);
        temposSemFiguras.push_back(t.nsecsElapsed());
        state.SetIterationTime(tempos.back() / 1e9);
        t.restart();
        linhasBase = leLinhas(base);
        temposBase.push_back(t.nsecsElapsed());
        t.restart();
        linhasItens = leLinhas(itens);
        temposItens.push_back(t.nsecsElapsed());
        t.restart();
        leLinhas(plana);
        temposPlana.push_back(t.nsecsElapsed());
    }
    double plan = 0, exec = 0, planBase = 0, execBase = 0, planPrimeira = 0, planSeguinte = 0;
    planejamentoGenerico(a.banco, cfg, &planPrimeira, &planSeguinte);
    planejamento(*a.geral, q, &plan, &exec);
    planejamento(*a.geral, base, &planBase, &execBase);
    const double med = Mediana(tempos), medBase = Mediana(temposBase), medItens = Mediana(temposItens);
    if (!analisa()) {
        exec = med - plan;
        execBase = medBase - planBase;
    }
    state.counters["linhas"] = linhas;
    state.counters["base_ms"] = medBase;
    state.counters["plana_itens_ms"] = medItens;
    state.counters["exec/plana_itens"] = medItens > 0 ? exec / medItens : 0;
    state.counters["busca/plana_itens"] = medItens > 0 ? med / medItens : 0;
    state.counters["plana_ms"] = Mediana(temposPlana);
    state.counters["primeira_ms"] = primeira;
    state.counters["figuras_ms"] = Mediana(temposFiguras);
    state.counters["sem_figuras_ms"] = Mediana(temposSemFiguras);
    state.counters["planej_ms"] = plan;
    state.counters["planej_sessao_ms"] = planPrimeira;
    state.counters["planej_seguinte_ms"] = planSeguinte;
    state.counters["exec_ms"] = exec;
    std::fprintf(stderr,
                 "%s %s: median %.1f ms (its figures worked out first %.1f ms; the routines row by row instead %.1f ms; base level %.1f ms, ratio %.1f; plain select of its items %.1f ms, "
                 "ratio of the execution %.1f; of one item %.3f ms), first on a new connection %.1f ms, planning "
                 "%.1f ms / execution %.1f ms%s (base %.1f / %.1f), rows %d (base %d, plain select %d)\n",
                 fornecedor ? "supplier" : "department", porFilial ? "per branch" : "company-wide", med,
                 Mediana(temposFiguras), Mediana(temposSemFiguras), medBase,
                 medBase > 0 ? med / medBase : 0, medItens, medItens > 0 ? exec / medItens : 0,
                 Mediana(temposPlana), primeira, plan, exec, analisa() ? "" : " (the median less planning)",
                 planBase, execBase, linhas, linhasBase, linhasItens);
    std::fprintf(stderr, "  planning as the search plans it: %.1f ms its session's first search, %.2f ms each later one\n",
                 planPrimeira, planSeguinte);
    std::fprintf(stderr, "  the first search's routines (calls, total ms, self ms):\n%s", qPrintable(rotinas));
    a.planos << (fornecedor ? u"fornecedor"_s : u"departamento"_s) + (porFilial ? u" por filial"_s : QString())
             << q.SQL().Text();
}

void BM_Sugestao_FornecedorEmpresa(benchmark::State &s) { medeSugestao(s, true, false); }
void BM_Sugestao_FornecedorFiliais(benchmark::State &s) { medeSugestao(s, true, true); }
void BM_Sugestao_DepartamentoEmpresa(benchmark::State &s) { medeSugestao(s, false, false); }
void BM_Sugestao_DepartamentoFiliais(benchmark::State &s) { medeSugestao(s, false, true); }

// How the searches' time split between the routines (self time of each, in ms), then the
// plans' scans of each search.
void BM_Sugestao_Rotinas(benchmark::State &state)
{
    Ambiente &a = ambiente();
    for (auto _ : state) {
    }
    Query f(a.geral);
    f.SQL().SetText(u"SELECT funcname, calls, round(total_time::numeric, 1) AS total, round(self_time::numeric, 1) AS self"
                    " FROM pg_stat_user_functions ORDER BY self_time DESC LIMIT 20"_s);
    f.Open();
    std::fprintf(stderr, "routines (calls, total ms, self ms):\n");
    for (; !f.Eof(); f.Next())
        std::fprintf(stderr, "    %-24s %10s %12s %12s\n", qPrintable(f.Fields(0).AsString()),
                     qPrintable(f.Fields(1).AsString()), qPrintable(f.Fields(2).AsString()),
                     qPrintable(f.Fields(3).AsString()));
    for (int i = 0; i + 1 < a.planos.size(); i += 2) {
        std::fprintf(stderr, "plan of the %s search:\n", qPrintable(a.planos[i]));
        const TConfiguracaoSugestao cfg =
            configuracao(a.planos[i].startsWith(u"fornecedor"_s), a.planos[i].endsWith(u"filial"_s));
        const PlanoSugestao planejado(*a.geral, cfg);
        Query q(a.geral), e(a.geral);
        MontaSQLSugestao(q, cfg);
        e.SQL().Assign(QStringList{u"EXPLAIN"_s} + q.SQL().Lines());
        for (Param *p : e.Params())
            p->SetValue(q.ParamByName(p->Name()).Value());
        e.Open();
        QStringList plano;
        for (; !e.Eof(); e.Next())
            plano << e.Fields(0).AsString();
        ImprimeVarredurasDoPlano(plano);
    }
}


// LJ_BENCH_SUGESTAO_RODADAS: the rounds of each search (a full-size store takes minutes a search).
int rodadas(int padrao)
{
    return qEnvironmentVariableIsSet("LJ_BENCH_SUGESTAO_RODADAS") ? qEnvironmentVariableIntValue("LJ_BENCH_SUGESTAO_RODADAS")
                                                                  : padrao;
}

BENCHMARK(BM_Sugestao_FornecedorEmpresa)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(rodadas(5)));
BENCHMARK(BM_Sugestao_FornecedorFiliais)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(rodadas(5)));
BENCHMARK(BM_Sugestao_DepartamentoEmpresa)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(rodadas(3)));
BENCHMARK(BM_Sugestao_DepartamentoFiliais)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(rodadas(3)));
BENCHMARK(BM_Sugestao_Rotinas)->Iterations(Vezes(1));

} // namespace sugestao_compra_bench
