// Posting manual stock entries on the large store of bench/gera_estoque.sql: 200 working rows
// (100 entries into the main stock, 100 transfers from the main stock to the show-room) through
// TLancamentoEstoque, timed by stage (the row checks, the stock sufficiency, the locks of the
// balance rows, the one statement that writes the 300 rows with the balance triggers, the
// commit), the statement beside the same 300 rows written by the same one statement into a copy
// of TT_LAN without triggers and into one with TT_LAN's five foreign keys, and beside what the
// balance triggers must write besides (the 200 balance rows and their 200 daily summaries, each
// updated by one statement), in the same run;
// a session's first exit beside its second and beside a new session's first row into the keyed
// copy; one exit of an item with a long history and of one with a short one, each beside its
// copy; one sale line of each beside an exit of each; one purchase line of each and its invoice
// getting its entry date, beside an exit of each; the only movement of a day cancelled, moved or
// deleted on each, and an invoice given its entry date on another day than its purchase date.
// Counters are medians in milliseconds.
//
// Environment as bench/estoque_bench.cpp (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS,
// LJ_BENCH_ESTOQUE_DB). Run only these with: bench/run.sh --benchmark_filter=Lancamento
#include "foundation/ljufnger_codigos.h"
#include "fumaca.h"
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace lancamento_bench {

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
        "CREATE TABLE IF NOT EXISTS bench_lan (LIKE tt_lan INCLUDING DEFAULTS INCLUDING INDEXES);"
        // the same copy with TT_LAN's foreign keys: what the row checks alone add to the insert
        "DO $$ BEGIN IF to_regclass('bench_lan_chaves') IS NULL THEN"
        " CREATE TABLE bench_lan_chaves (LIKE tt_lan INCLUDING DEFAULTS INCLUDING INDEXES);"
        " ALTER TABLE bench_lan_chaves ADD FOREIGN KEY (codfil) REFERENCES td_fil (codfil),"
        " ADD FOREIGN KEY (codmul) REFERENCES td_mul (codtab),"
        " ADD FOREIGN KEY (tiplan) REFERENCES td_lan (codtab),"
        " ADD FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES tt_gra (filmat, codmat, codcor, codtam),"
        " ADD FOREIGN KEY (fillot, seqlot) REFERENCES tt_lot (codfil, sequen);"
        " END IF; END $$"_s);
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

// The rows of a JSON array as the posting writes them, into a table shaped as TT_LAN, by one
// statement.
QString InsercaoJson(const QString &tabela)
{
    return u"INSERT INTO "_s + tabela + u" ("_s + kColunas + u") SELECT "_s + kColunas
           + u" FROM ROWS FROM (JSONB_POPULATE_RECORDSET(NULL::TT_LAN, CAST(:LINHAS AS JSONB)))"
             " WITH ORDINALITY AS R ORDER BY R.ORDINALITY"_s;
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
    std::vector<qint64> verificacoes, suficiencia, travas, insercao, gravacao, copia, copiaChaves, atualizaSaldos,
        atualizaResumos;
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
            (e == u"verificacoes"_s ? verificacoes
             : e == u"suficiencia"_s ? suficiencia
             : e == u"travas"_s      ? travas
             : e == u"insercao"_s    ? insercao
                                     : gravacao)
                .push_back(agora - marca);
            marca = agora;
        };
        respostas.Clear();
        relogio.start();
        if (!p.SalvaClick()) {
            state.SkipWithError(QString(u"posting refused: "_s + respostas.Texts().join(u" | "_s)).toStdString().c_str());
            return;
        }
        // The same rows, as written, into the copies by the same one statement, each in a
        // transaction of its own.
        state.PauseTiming();
        Query le(l.geral);
        le.SQL().SetText(u"SELECT "_s + kColunas + u" FROM tt_lan WHERE docume = :D ORDER BY sequen"_s);
        le.ParamByName(u"D"_s).SetAsString(docume);
        le.Open();
        if (le.RecordCount() != 300) {
            state.SkipWithError("the posting did not write 300 rows");
            return;
        }
        QJsonArray valores;
        for (le.First(); !le.Eof(); le.Next()) {
            QJsonObject o;
            for (int i = 0; i < le.FieldCount(); ++i) {
                const QVariant v = le.Fields(i).Value();
                o[le.Fields(i).FieldName().toLower()] =
                    v.isNull() || !v.isValid() ? QJsonValue()
                    : v.typeId() == QMetaType::QDateTime ? QJsonValue(v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s))
                                                          : QJsonValue::fromVariant(v);
            }
            valores.append(o);
        }
        const QString json = QString::fromUtf8(QJsonDocument(valores).toJson(QJsonDocument::Compact));
        state.ResumeTiming();
        for (const QString &tabela : {u"bench_lan"_s, u"bench_lan_chaves"_s}) {
            UnitOfWork unidade(*l.geral);
            Query ins(l.geral);
            ins.SQL().SetText(InsercaoJson(tabela));
            ins.ParamByName(u"LINHAS"_s).SetAsString(json);
            relogio.start();
            ins.ExecSQL();
            (tabela == u"bench_lan"_s ? copia : copiaChaves).push_back(relogio.nsecsElapsed());
            unidade.Commit();
        }
        // what the balance triggers must write besides: the rows' balance rows and their daily
        // summaries of the day, each by one statement, in a transaction undone afterwards
        {
            UnitOfWork desfeita(*l.geral);
            const QString chaves = u"(SELECT DISTINCT codfil, codmul, filmat, codmat, codcor, codtam, date_trunc('day', datmov) AS dia"
                                   "   FROM JSONB_POPULATE_RECORDSET(NULL::TT_LAN, CAST(:LINHAS AS JSONB))) k"_s;
            for (const bool resumos : {false, true}) {
                Query upd(l.geral);
                upd.SQL().SetText(
                    resumos ? u"UPDATE tr_mov t SET nummov = t.nummov + 0 FROM "_s + chaves
                                  + u" WHERE t.codfil = k.codfil AND t.codmul = k.codmul AND t.filmat = k.filmat"
                                    " AND t.codmat = k.codmat AND t.codcor = k.codcor AND t.codtam = k.codtam AND t.datmov = k.dia"_s
                            : u"UPDATE tt_sal t SET qtdest = t.qtdest + 0 FROM "_s + chaves
                                  + u" WHERE t.codfil = k.codfil AND t.codmul = k.codmul AND t.filmat = k.filmat"
                                    " AND t.codmat = k.codmat AND t.codcor = k.codcor AND t.codtam = k.codtam"_s);
                upd.ParamByName(u"LINHAS"_s).SetAsString(json);
                relogio.start();
                upd.ExecSQL();
                (resumos ? atualizaResumos : atualizaSaldos).push_back(relogio.nsecsElapsed());
            }
        }
    }
    state.counters["verificacoes_ms"] = Mediana(verificacoes);
    state.counters["suficiencia_ms"] = Mediana(suficiencia);
    state.counters["travas_ms"] = Mediana(travas);
    state.counters["insercao_ms"] = Mediana(insercao);
    state.counters["commit_ms"] = Mediana(gravacao);
    state.counters["copia_ms"] = Mediana(copia);
    state.counters["copia_com_chaves_ms"] = Mediana(copiaChaves);
    state.counters["saldos_ms"] = Mediana(atualizaSaldos);
    state.counters["resumos_ms"] = Mediana(atualizaResumos);
    state.counters["insercao_por_copia_com_chaves"] =
        Mediana(copiaChaves) > 0 ? Mediana(insercao) / Mediana(copiaChaves) : 0;
}
BENCHMARK(BM_LancamentoEstoque200Linhas)->Unit(benchmark::kMillisecond)->Iterations(Vezes(15));

// A session's first stock movement: one exit of one unit (one TT_LAN row, today) as the first
// statement of a new session, then a second one in that session, beside one row written into the
// keyed copy as the first statement of another new session (its five foreign keys looked up
// for the first time), in the same run.
void BM_LancamentoPrimeiroDaSessao(benchmark::State &state)
{
    LojaLancamentos &l = loja();
    const Item &it = l.itens.front();
    const QString valores = u" (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tipmov, sitmov,"
                            " docume, tiplan) VALUES ('001', :F, :M, CAST(:C AS INTEGER), CAST(:T AS INTEGER), 0,"
                            " localtimestamp(0), -1, -10, 'A', 'N', 'BENCH-PRIMEIRA', 1)"_s;
    std::vector<qint64> primeira, segunda, copia;
    QElapsedTimer relogio;
    int sessoes = 0;
    const auto insere = [&](Connection &c, const QString &tabela) {
        Query q(&c);
        q.SQL().SetText(u"INSERT INTO "_s + tabela + valores);
        q.ParamByName(u"F"_s).SetAsString(it.filmat);
        q.ParamByName(u"M"_s).SetAsString(it.codmat);
        q.ParamByName(u"C"_s).SetAsInteger(it.codcor);
        q.ParamByName(u"T"_s).SetAsInteger(it.codtam);
        relogio.start();
        q.ExecSQL();
        return relogio.nsecsElapsed();
    };
    for (auto _ : state) {
        state.PauseTiming();
        Connection nova(u"LancamentoBenchPrimeira%1"_s.arg(++sessoes));
        nova.Open(testdb::params(l.banco));
        Connection outra(u"LancamentoBenchCopiaPrimeira%1"_s.arg(sessoes));
        outra.Open(testdb::params(l.banco));
        state.ResumeTiming();
        primeira.push_back(insere(nova, u"tt_lan"_s));
        segunda.push_back(insere(nova, u"tt_lan"_s));
        copia.push_back(insere(outra, u"bench_lan_chaves"_s));
    }
    state.counters["primeira_ms"] = Mediana(primeira);
    state.counters["segunda_ms"] = Mediana(segunda);
    state.counters["copia_com_chaves_primeira_ms"] = Mediana(copia);
}
BENCHMARK(BM_LancamentoPrimeiroDaSessao)->Unit(benchmark::kMillisecond)->Iterations(Vezes(10));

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
BENCHMARK(BM_LancamentoSaidaComHistorico)->Apply(Argumentos<20000, 10>)->Unit(benchmark::kMillisecond)->Iterations(Vezes(30));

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
BENCHMARK(BM_LancamentoVendaComHistorico)->Apply(Argumentos<20000, 10>)->Unit(benchmark::kMillisecond)->Iterations(Vezes(30));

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
BENCHMARK(BM_LancamentoCompraComHistorico)->Apply(Argumentos<20000, 10>)->Unit(benchmark::kMillisecond)->Iterations(Vezes(30));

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
BENCHMARK(BM_LancamentoDiaEsvaziado)->Apply(Argumentos<20000, 10>)->Unit(benchmark::kMillisecond)->Iterations(Vezes(20));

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

} // namespace lancamento_bench
