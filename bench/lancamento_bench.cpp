// Posting manual stock entries on the large store of bench/gera_estoque.sql: 200 working rows
// (100 entries into the main stock, 100 transfers from the main stock to the show-room) through
// TLancamentoEstoque, timed by stage (the row checks, the stock sufficiency, the insert
// transaction with the balance triggers), beside the same 300 rows (with the mirrored ones)
// inserted into a copy of TT_LAN without triggers, and beside a plain select of one balance
// row by its key, all in the same run; and one exit of an item with a long history and of one
// with a short one, each beside its copy; one sale line of each beside an exit of each; one
// purchase line of each and its invoice getting its entry date, beside an exit of each; the only
// movement of a day cancelled, moved or deleted on each, and an invoice given its entry date on
// another day than its purchase date.
// Counters are medians in milliseconds.
//
// Environment as bench/estoque_bench.cpp (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS,
// LJ_BENCH_ESTOQUE_DB). Run only these with: bench/run.sh --benchmark_filter=Lancamento
#include "foundation/ljufnger_codigos.h"
#include "loja_estoque.h"
#include "mediana.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/lancamentoestoque.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QBitArray>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Item {
    QString refpro, filmat, codmat;
    int codcor = 0, codtam = 0;
};

// The 24 columns the posting writes, as the copy receives them.
const QString kColunas = u"codfil, filmat, codmat, codcor, codtam, datmov, atu_em, qtdmov, vlrmov, codmul, tipmov, "
                         "numext, sitmov, docume, tiplan, filusu, codusu, observ, filori, codori, fildes, coddes, "
                         "fillot, seqlot"_s;

struct LojaLancamentos {
    QString banco;
    Connection *geral = nullptr;    // the shared database, where the rows are written
    Connection *sessao = nullptr;   // the session, where balances are read
    std::vector<Item> itens;        // 100 items with stock in branch 001, main stock
};

LojaLancamentos &loja()
{
    static LojaLancamentos *l = nullptr;
    if (l)
        return *l;
    l = new LojaLancamentos;
    l->banco = BancoLojaEstoque();
    l->geral = new Connection(u"LancamentoBenchGeral"_s);
    l->geral->Open(testdb::params(l->banco));
    l->sessao = new Connection(u"LancamentoBenchSessao"_s);
    l->sessao->Open(testdb::params(l->banco));
    // The user who posts, a transfer reason, and the copy of TT_LAN without triggers.
    l->geral->ExecuteDirect(
        u"INSERT INTO tt_usu (filusu, codusu, apeusu) SELECT '001', 'BENCH', 'BENCH'"
        " WHERE NOT EXISTS (SELECT 1 FROM tt_usu WHERE apeusu = 'BENCH');"
        "INSERT INTO td_lan (codtab, deslan, sinlan, lanati, lanedi, lanvlr) VALUES (9, 'TRANSFERÊNCIA', '*', 'T', 'T', 'G')"
        " ON CONFLICT (codtab) DO NOTHING;"
        "CREATE TABLE IF NOT EXISTS bench_lan (LIKE tt_lan INCLUDING DEFAULTS INCLUDING INDEXES)"_s);
    Query q(l->geral);
    q.SQL().SetText(
        u"SELECT gra.refpro, gra.filmat, gra.codmat, gra.codcor, gra.codtam"
        "  FROM tt_gra gra"
        " WHERE gra.sequen IN (SELECT (g * 7919) % (SELECT max(sequen) FROM tt_gra) + 1 FROM generate_series(1, 400) g)"
        "   AND EXISTS (SELECT 1 FROM tt_sal sal WHERE sal.codfil = '001' AND sal.codmul = 0 AND sal.filmat = gra.filmat"
        "                  AND sal.codmat = gra.codmat AND sal.codcor = gra.codcor AND sal.codtam = gra.codtam"
        "                  AND sal.qtdest >= 1)"
        " LIMIT 100"_s);
    q.Open();
    for (; !q.Eof(); q.Next())
        l->itens.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                            q.Fields(3).AsInteger(), q.Fields(4).AsInteger()});
    return *l;
}

void Sessao()
{
    FilialTrabalho = u"001"_s;
    UsuarioFilial = u"001"_s;
    UsuarioCodigo = u"BENCH"_s;
    UsuarioApelido = u"BENCH"_s;
    PermissoesSessao = QBitArray(1000, true);
}

// The 200 working rows of one posting, under one document per iteration.
void Preenche(TLancamentoEstoque &p, const std::vector<Item> &itens, const QString &docume)
{
    Query &q = p.Lancamento();
    for (int transf = 0; transf < 2; ++transf)
        for (const Item &it : itens) {
            q.Append();
            auto f = [&](const char *n) -> Field & { return q.FieldByName(QString::fromLatin1(n)); };
            f("CODFIL").SetAsString(u"001"_s);
            f("REFERENCIA").SetAsString(it.refpro);
            f("REFPRO").SetAsString(it.refpro);
            f("FILMAT").SetAsString(it.filmat);
            f("CODMAT").SetAsString(it.codmat);
            f("CODCOR").SetAsInteger(it.codcor);
            f("CODTAM").SetAsInteger(it.codtam);
            f("TIPLAN").SetAsInteger(transf ? 9 : 1);
            f("SINAL").SetAsString(transf ? u"*"_s : u"+"_s);
            f("LANEDI").SetAsString(u"T"_s);
            f("QTDDIG").SetAsFloat(1);
            f("VLRUNT").SetAsFloat(10);
            f("VLRDIG").SetAsFloat(10);
            f("DOCUME").SetAsString(docume);
            f("CODMUL").SetAsInteger(0);
            if (transf)
                f("CODMULPARA").SetAsInteger(1);
            f("VALEST").SetAsString(u"T"_s);
            q.Post();
        }
}

void BM_LancamentoEstoque200Linhas(benchmark::State &state)
{
    LojaLancamentos &l = loja();
    Sessao();
    ScriptedAnswerer respostas;
    if (l.itens.size() < 100) {
        state.SkipWithError("a loja não tem 100 itens com estoque na filial 001");
        return;
    }
    std::vector<qint64> verificacoes, suficiencia, gravacao, copia;
    int n = 0;
    // the server's day: the user's entry-date window is counted on the server's clock
    Query hoje(l.geral);
    hoje.SQL().SetText(u"SELECT TRUNC(Agora()) AS HOJE"_s);
    hoje.Open();
    const QDate dia = hoje.Fields(0).AsDateTime().date();
    QElapsedTimer relogio;
    for (auto _ : state) {
        const QString docume = u"BENCH-%1-%2"_s.arg(QDateTime::currentMSecsSinceEpoch()).arg(++n);
        TLancamentoEstoque p(*l.geral, *l.sessao);
        p.DataLancamento = QDateTime(dia, QTime(10, 0));
        Preenche(p, l.itens, docume);
        qint64 marca = 0;
        p.AoConcluirEtapa = [&](const char *etapa) {
            const qint64 agora = relogio.nsecsElapsed();
            const QString e = QString::fromLatin1(etapa);
            (e == u"verificacoes"_s ? verificacoes : e == u"suficiencia"_s ? suficiencia : gravacao).push_back(agora - marca);
            marca = agora;
        };
        respostas.Clear();
        relogio.start();
        if (!p.SalvaClick()) {
            state.SkipWithError(QString(u"posting refused: "_s + respostas.Texts().join(u" | "_s)).toStdString().c_str());
            return;
        }
        // The same rows, as written, into the copy without triggers, in one transaction.
        state.PauseTiming();
        Query le(l.geral);
        le.SQL().SetText(u"SELECT "_s + kColunas + u" FROM tt_lan WHERE docume = :D ORDER BY sequen"_s);
        le.ParamByName(u"D"_s).SetAsString(docume);
        le.Open();
        state.ResumeTiming();
        relogio.start();
        {
            UnitOfWork unidade(*l.geral);
            QStringList params;
            for (int i = 0; i < le.FieldCount(); ++i)
                params << u":P%1"_s.arg(i);
            Query ins(l.geral);
            ins.SQL().SetText(u"INSERT INTO bench_lan ("_s + kColunas + u") VALUES ("_s + params.join(u", "_s) + u')');
            for (le.First(); !le.Eof(); le.Next()) {
                for (int i = 0; i < le.FieldCount(); ++i)
                    ins.ParamByName(u"P%1"_s.arg(i)).SetValue(le.Fields(i).Value());
                ins.ExecSQL();
            }
            unidade.Commit();
        }
        copia.push_back(relogio.nsecsElapsed());
        if (le.RecordCount() != 300) {
            state.SkipWithError("the posting did not write 300 rows");
            return;
        }
    }
    state.counters["verificacoes_ms"] = Mediana(verificacoes);
    state.counters["suficiencia_ms"] = Mediana(suficiencia);
    state.counters["transacao_ms"] = Mediana(gravacao);
    state.counters["copia_sem_gatilhos_ms"] = Mediana(copia);
}
BENCHMARK(BM_LancamentoEstoque200Linhas)->Unit(benchmark::kMillisecond)->Iterations(15);

// One of two items of their own, out of those the postings use (the last grade items: the
// first for a long history, the second for a short one), with a history of `movimentos` stock
// entries spread over two years in branch 001, written in one statement the first time only
// (what the item already holds counts).
struct ItemComHistorico {
    QString filmat, codmat;
    int codcor = 0, codtam = 0;

    ItemComHistorico(LojaLancamentos &l, int movimentos)
    {
        Query it(l.geral);
        it.SQL().SetText(u"SELECT filmat, codmat, codcor, codtam FROM tt_gra ORDER BY sequen DESC"
                         " OFFSET CAST(:O AS INTEGER) LIMIT 1"_s);
        it.ParamByName(u"O"_s).SetAsInteger(movimentos > 1000 ? 0 : 1);
        it.Open();
        filmat = it.Fields(0).AsString();
        codmat = it.Fields(1).AsString();
        codcor = it.Fields(2).AsInteger();
        codtam = it.Fields(3).AsInteger();
        Query h(l.geral);
        h.SQL().SetText(
            u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tipmov, sitmov,"
            "                     docume, tiplan)"
            " SELECT '001', :F, :M, CAST(:C AS INTEGER), CAST(:T AS INTEGER), 0,"
            "        timestamp '2024-01-01 10:00' + (g % 700) * interval '1 day', CASE WHEN g % 2 = 0 THEN 3 ELSE -2 END,"
            "        10, 'A', 'N', 'BENCH-HIST', 1"
            "   FROM generate_series(1, CAST(:N AS INTEGER) - (SELECT count(*) FROM tt_lan WHERE filmat = :F AND codmat = :M"
            "                          AND codcor = CAST(:C AS INTEGER) AND codtam = CAST(:T AS INTEGER))) g"_s);
        Vincula(h);
        h.ParamByName(u"N"_s).SetAsInteger(movimentos);
        h.ExecSQL();
    }

    // Binds the item's key to :F, :M, :C and :T.
    void Vincula(Query &q) const
    {
        q.ParamByName(u"F"_s).SetAsString(filmat);
        q.ParamByName(u"M"_s).SetAsString(codmat);
        q.ParamByName(u"C"_s).SetAsInteger(codcor);
        q.ParamByName(u"T"_s).SetAsInteger(codtam);
    }
};

// One exit of one unit of an item (one TT_LAN row, today) whose history holds state.range(0)
// stock entries spread over two years, beside the same row inserted into the copy without
// triggers, in the same run: the balance triggers add the change, whatever the item's past.
// The history is written once per store, in one statement.
void BM_LancamentoSaidaComHistorico(benchmark::State &state)
{
    LojaLancamentos &l = loja();
    const int movimentos = static_cast<int>(state.range(0));
    const ItemComHistorico item(l, movimentos);
    const auto binds = [&item](Query &q) { item.Vincula(q); };
    const QString colunas = u"codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tipmov, sitmov,"
                            " docume, tiplan"_s;
    const QString valores = u" VALUES ('001', :F, :M, CAST(:C AS INTEGER), CAST(:T AS INTEGER), 0, localtimestamp(0), -1,"
                            " -10, 'A', 'N', 'BENCH-SAIDA', 1)"_s;
    std::vector<qint64> saida, copia;
    QElapsedTimer relogio;
    for (auto _ : state) {
        for (const QString &tabela : {u"tt_lan"_s, u"bench_lan"_s}) {
            relogio.start();
            Query q(l.geral);
            q.SQL().SetText(u"INSERT INTO "_s + tabela + u" ("_s + colunas + u')' + valores);
            binds(q);
            q.ExecSQL();
            (tabela == u"tt_lan"_s ? saida : copia).push_back(relogio.nsecsElapsed());
        }
    }
    state.counters["saida_ms"] = Mediana(saida);
    state.counters["copia_sem_gatilhos_ms"] = Mediana(copia);
}
BENCHMARK(BM_LancamentoSaidaComHistorico)->Arg(20000)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(30);

// One sale line of one unit of the same items (their history written by the exit above when it
// ran first, else here), under a sale header of its own written before the clock starts, beside
// the exit of one unit by a stock entry row in the same run: the sale line's triggers add its
// movement to the balance and the day's summary, whatever the item's past.
void BM_LancamentoVendaComHistorico(benchmark::State &state)
{
    LojaLancamentos &l = loja();
    const int movimentos = static_cast<int>(state.range(0));
    const ItemComHistorico item(l, movimentos);
    const auto binds = [&item](Query &q) { item.Vincula(q); };
    static int vendas = 0;
    std::vector<qint64> venda, saida;
    QElapsedTimer relogio;
    for (auto _ : state) {
        state.PauseTiming();
        const QString numero = QString::number(980000 + ++vendas);
        const QString sequen = numero.rightJustified(10, u' ');
        {
            Query v(l.geral);
            v.SQL().SetText(u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, ufloja)"
                            " VALUES ('001', :S, '1', '001', :N, localtimestamp(0), 'A', 'T')"_s);
            v.ParamByName(u"S"_s).SetAsString(sequen);
            v.ParamByName(u"N"_s).SetAsString(numero);
            v.ExecSQL();
        }
        state.ResumeTiming();
        relogio.start();
        Query q(l.geral);
        q.SQL().SetText(u"INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov,"
                        " lanest, sitmov, ven_dathor)"
                        " VALUES ('001', :S, 1, :F, :M, CAST(:C AS INTEGER), CAST(:T AS INTEGER), 1, 30, 'S', 'N',"
                        " localtimestamp(0))"_s);
        binds(q);
        q.ParamByName(u"S"_s).SetAsString(sequen);
        q.ExecSQL();
        venda.push_back(relogio.nsecsElapsed());
        relogio.start();
        Query s(l.geral);
        s.SQL().SetText(u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov,"
                        " tipmov, sitmov, docume, tiplan)"
                        " VALUES ('001', :F, :M, CAST(:C AS INTEGER), CAST(:T AS INTEGER), 0, localtimestamp(0), -1,"
                        " -10, 'A', 'N', 'BENCH-SAIDA', 1)"_s);
        binds(s);
        s.ExecSQL();
        saida.push_back(relogio.nsecsElapsed());
    }
    state.counters["venda_ms"] = Mediana(venda);
    state.counters["saida_ms"] = Mediana(saida);
}
BENCHMARK(BM_LancamentoVendaComHistorico)->Arg(20000)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(30);

// One purchase line of one unit of the same items (their history written by the exits above when
// they ran first, else here), on an invoice of its own written before the clock starts with its
// purchase date only; then that invoice getting its entry date (the line moves to the new moment);
// beside the exit of one unit by a stock entry row, in the same run: the purchase triggers add the
// line's movement and move the last purchase pointers of the days up to the next purchase only,
// whatever the item's past.
void BM_LancamentoCompraComHistorico(benchmark::State &state)
{
    LojaLancamentos &l = loja();
    const int movimentos = static_cast<int>(state.range(0));
    const ItemComHistorico item(l, movimentos);
    const auto binds = [&item](Query &q) { item.Vincula(q); };
    std::vector<qint64> compra, entrada, saida;
    QElapsedTimer relogio;
    for (auto _ : state) {
        state.PauseTiming();
        // an invoice number of this run: the store outlives the run
        const QString sequen = u"BC%1"_s.arg(QDateTime::currentMSecsSinceEpoch() % 100000000, 8, 10, QLatin1Char('0'));
        {
            Query c(l.geral);
            c.SQL().SetText(u"INSERT INTO tt_com (codfil, sequen, codser, numnot, datope, datcmp)"
                            " VALUES ('001', :S, '1', :N, NULL, localtimestamp(0) - interval '1 hour')"_s);
            c.ParamByName(u"S"_s).SetAsString(sequen);
            c.ParamByName(u"N"_s).SetAsString(sequen.mid(2));
            c.ExecSQL();
        }
        state.ResumeTiming();
        relogio.start();
        Query q(l.geral);
        q.SQL().SetText(u"INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov,"
                        " cusrep, cusfre, sitmov)"
                        " VALUES ('001', :S, 1, :F, :M, CAST(:C AS INTEGER), CAST(:T AS INTEGER), 1, 7, 7, 0.5, 'N')"_s);
        binds(q);
        q.ParamByName(u"S"_s).SetAsString(sequen);
        q.ExecSQL();
        compra.push_back(relogio.nsecsElapsed());
        relogio.start();
        Query e(l.geral);
        e.SQL().SetText(u"UPDATE tt_com SET datope = localtimestamp(0) WHERE codfil = '001' AND sequen = :S"_s);
        e.ParamByName(u"S"_s).SetAsString(sequen);
        e.ExecSQL();
        entrada.push_back(relogio.nsecsElapsed());
        relogio.start();
        Query s(l.geral);
        s.SQL().SetText(u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov,"
                        " tipmov, sitmov, docume, tiplan)"
                        " VALUES ('001', :F, :M, CAST(:C AS INTEGER), CAST(:T AS INTEGER), 0, localtimestamp(0), -1,"
                        " -10, 'A', 'N', 'BENCH-SAIDA', 1)"_s);
        binds(s);
        s.ExecSQL();
        saida.push_back(relogio.nsecsElapsed());
    }
    state.counters["compra_ms"] = Mediana(compra);
    state.counters["data_entrada_ms"] = Mediana(entrada);
    state.counters["saida_ms"] = Mediana(saida);
}
BENCHMARK(BM_LancamentoCompraComHistorico)->Arg(20000)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(30);

// A day left with nothing on the same items (a history of state.range(0) stock entries): the only
// movement of a day of its own (far from the history, one day per iteration and kind) cancelled,
// moved to another day of its own, or deleted, each emptying its day; and an invoice whose purchase
// date is a day of its own given its entry date today, which empties the purchase date's day.
// The long item's figures beside the short one's in the same run.
void BM_LancamentoDiaEsvaziado(benchmark::State &state)
{
    LojaLancamentos &l = loja();
    const int movimentos = static_cast<int>(state.range(0));
    const ItemComHistorico item(l, movimentos);
    // the days of this run: the store outlives it
    static int dia = int(QDateTime::currentSecsSinceEpoch() % 20000);
    const auto umDia = []() -> QString { return QDate(2030, 1, 1).addDays(++dia).toString(Qt::ISODate) + u" 10:00"_s; };
    const auto executa = [](const QString &sql, const QList<std::pair<QString, QVariant>> &binds) {
        Query q(loja().geral);
        q.SQL().SetText(sql);
        for (const auto &[nome, valor] : binds)
            q.ParamByName(nome).SetValue(valor);
        q.ExecSQL();
    };
    // one unit in on a day of its own; its key
    const auto lanca = [&item, &umDia]() {
        Query q(loja().geral);
        q.SQL().SetText(u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tipmov,"
                        " sitmov, docume, tiplan) VALUES ('001', :F, :M, CAST(:C AS INTEGER), CAST(:T AS INTEGER), 0,"
                        " CAST(:D AS TIMESTAMP), 1, 10, 'A', 'N', 'BENCH-DIA', 1) RETURNING sequen"_s);
        item.Vincula(q);
        q.ParamByName(u"D"_s).SetAsString(umDia());
        q.Open();
        return q.Fields(0).AsInteger();
    };
    std::vector<qint64> cancela, move, exclui, compra;
    QElapsedTimer relogio;
    for (auto _ : state) {
        // the rows by their key
        const QString porChave = u" WHERE codfil = '001' AND sequen = CAST(:S AS INTEGER)"_s;
        state.PauseTiming();
        const int cancelado = lanca(), movido = lanca(), excluido = lanca();
        const QString sequen = u"BD%1"_s.arg(QDateTime::currentMSecsSinceEpoch() % 100000000, 8, 10, QLatin1Char('0'));
        {
            Query c(l.geral);
            c.SQL().SetText(u"INSERT INTO tt_com (codfil, sequen, codser, numnot, datope, datcmp)"
                            " VALUES ('001', :S, '1', :N, NULL, CAST(:D AS TIMESTAMP))"_s);
            c.ParamByName(u"S"_s).SetAsString(sequen);
            c.ParamByName(u"N"_s).SetAsString(sequen.mid(2));
            c.ParamByName(u"D"_s).SetAsString(umDia());
            c.ExecSQL();
        }
        {
            Query i(l.geral);
            i.SQL().SetText(u"INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov,"
                            " cusrep, cusfre, sitmov) VALUES ('001', :S, 1, :F, :M, CAST(:C AS INTEGER), CAST(:T AS INTEGER),"
                            " 1, 7, 7, 0.5, 'N')"_s);
            item.Vincula(i);
            i.ParamByName(u"S"_s).SetAsString(sequen);
            i.ExecSQL();
        }
        const QString outroDia = umDia();
        state.ResumeTiming();

        relogio.start();
        executa(QString(u"UPDATE tt_lan SET sitmov = 'C'"_s + porChave), {{u"S"_s, cancelado}});
        cancela.push_back(relogio.nsecsElapsed());
        relogio.start();
        executa(QString(u"UPDATE tt_lan SET datmov = CAST(:D AS TIMESTAMP)"_s + porChave), {{u"S"_s, movido}, {u"D"_s, outroDia}});
        move.push_back(relogio.nsecsElapsed());
        relogio.start();
        executa(QString(u"DELETE FROM tt_lan"_s + porChave), {{u"S"_s, excluido}});
        exclui.push_back(relogio.nsecsElapsed());
        relogio.start();
        executa(u"UPDATE tt_com SET datope = localtimestamp(0) WHERE codfil = '001' AND sequen = :S"_s, {{u"S"_s, sequen}});
        compra.push_back(relogio.nsecsElapsed());
    }
    state.counters["cancela_ms"] = Mediana(cancela);
    state.counters["move_ms"] = Mediana(move);
    state.counters["exclui_ms"] = Mediana(exclui);
    state.counters["entrada_outro_dia_ms"] = Mediana(compra);
}
BENCHMARK(BM_LancamentoDiaEsvaziado)->Arg(20000)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(20);

// A plain select of one balance row by its key, in the same run.
void BM_LancamentoSelectIndexado(benchmark::State &state)
{
    LojaLancamentos &l = loja();
    std::vector<qint64> tempos;
    QElapsedTimer relogio;
    size_t i = 0;
    for (auto _ : state) {
        const Item &it = l.itens[i++ % l.itens.size()];
        relogio.start();
        Query q(l.sessao);
        q.SQL().SetText(u"SELECT qtdest FROM tt_sal WHERE codfil = '001' AND filmat = :F AND codmat = :M"
                        " AND codcor = CAST(:C AS INTEGER) AND codtam = CAST(:T AS INTEGER) AND codmul = 0"_s);
        q.ParamByName(u"F"_s).SetAsString(it.filmat);
        q.ParamByName(u"M"_s).SetAsString(it.codmat);
        q.ParamByName(u"C"_s).SetAsInteger(it.codcor);
        q.ParamByName(u"T"_s).SetAsInteger(it.codtam);
        q.Open();
        benchmark::DoNotOptimize(q.Fields(0).AsFloat());
        tempos.push_back(relogio.nsecsElapsed());
    }
    state.counters["mediana_ms"] = Mediana(tempos);
}
BENCHMARK(BM_LancamentoSelectIndexado)->Unit(benchmark::kMillisecond);

} // namespace
