// The goods receipt's searches on the purchasing store of bench/gera_estoque.sql (a receipt
// for every tenth order): the receipt by its supplier invoice key as the receiving screen reads
// it (header, then its items), the lookup dialog's search of a period with and without a
// supplier, and the import's search of a supplier's order items, all of them and by a typed
// order key. Each is timed on a data module that searched before (median of the rounds) and,
// apart, as a new dialog's first search on a new session (its statements prepared and planned
// there; connecting is not timed); beside them, in the same run, a plain select of one receipt
// by its primary key. Each statement's plan, with the values bound, is printed once.
//
// Environment as bench/estoque_bench.cpp (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS,
// LJ_BENCH_ESTOQUE_DB). Run only these with: bench/run.sh --benchmark_filter=Recepcao
#include "loja_estoque.h"
#include "mediana.h"
#include "planos.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "purchasing/ljdrecpro.h"
#include "purchasing/ljfacharec.h"
#include "support/testdb.h"

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One stored receipt of the store, its order and the supplier's.
struct Loja {
    QString banco;
    std::unique_ptr<Connection> geral;
    ChaveRecepcao chave;
    QString codfil, sequen;
    QDate data;
    // an authorised order (the import lists those and the delivered ones) and its supplier
    QString chavePedido, filfor, codfor;
};

Connection *novaConexao(const QString &banco)
{
    static int n = 0;
    auto *c = new Connection(u"RecepcaoBench%1"_s.arg(++n));
    c->Open(testdb::params(banco));
    return c;
}

Loja &loja()
{
    static Loja *l = nullptr;
    if (l)
        return *l;
    l = new Loja;
    l->banco = BancoLojaEstoque();
    l->geral.reset(novaConexao(l->banco));
    // a receipt without subseries from the middle of the generated ones, and its order
    Query q(l->geral.get());
    q.SQL().SetText(u"SELECT rcp.codfil, rcp.sequen, rcp.filfor, rcp.codfor, rcp.codser, rcp.numnot,"
                    "       CAST(rcp.datrcp AS DATE) AS dia"
                    "  FROM tt_rcp rcp"
                    " WHERE rcp.subser IS NULL"
                    " ORDER BY rcp.sequen OFFSET (SELECT count(*) / 4 FROM tt_rcp) LIMIT 1"_s);
    q.Open();
    if (q.IsEmpty())
        qFatal("a loja não tem recepções");
    l->codfil = q.FieldByName(u"CODFIL"_s).AsString();
    l->sequen = q.FieldByName(u"SEQUEN"_s).AsString();
    l->chave = ChaveRecepcao{q.FieldByName(u"FILFOR"_s).AsString(), q.FieldByName(u"CODFOR"_s).AsString(),
                             q.FieldByName(u"CODSER"_s).AsString(), QString(), q.FieldByName(u"NUMNOT"_s).AsString()};
    l->data = q.FieldByName(u"DIA"_s).AsDateTime().date();
    Query p(l->geral.get());
    p.SQL().SetText(u"SELECT codfil || numped, filfor, codfor FROM tt_ped WHERE flgest = '2' AND btrim(numped) ~ '^[0-9]+$'"
                    " ORDER BY btrim(numped)::integer OFFSET (SELECT count(*) / 2 FROM tt_ped WHERE flgest = '2') LIMIT 1"_s);
    p.Open();
    l->chavePedido = p.Fields(0).AsString();
    l->filfor = p.Fields(1).AsString();
    l->codfor = p.Fields(2).AsString();
    Query n(l->geral.get());
    n.SQL().SetText(u"SELECT (SELECT count(*) FROM tt_rcp), (SELECT count(*) FROM tt_ped),"
                    " (SELECT count(*) FROM tt_ped WHERE filfor = :F AND codfor = :C)"_s);
    n.ParamByName(u"F"_s).SetAsString(l->filfor);
    n.ParamByName(u"C"_s).SetAsString(l->codfor);
    n.Open();
    std::fprintf(stderr,
                 "recepção %s/%s: fornecedor %s/%s, nota %s, %s; pedido autorizado %s do fornecedor %s/%s (recepções %s, "
                 "pedidos %s, do fornecedor %s)\n",
                 qPrintable(l->codfil), qPrintable(l->sequen), qPrintable(l->chave.filfor), qPrintable(l->chave.codfor),
                 qPrintable(l->chave.numnot), qPrintable(l->data.toString(u"dd/MM/yyyy"_s)),
                 qPrintable(l->chavePedido), qPrintable(l->filfor), qPrintable(l->codfor),
                 qPrintable(n.Fields(0).AsString()), qPrintable(n.Fields(1).AsString()),
                 qPrintable(n.Fields(2).AsString()));
    return *l;
}

// The searches, each on the data modules given; the rows it found.
struct Modulos {
    TdmRecProduto *rec;
    TdmAchaRecProduto *acha;
};
using Busca = std::function<int(Modulos &)>;

int porChave(Modulos &m)
{
    Loja &l = loja();
    m.rec->AbreRecepcao(l.chave);
    const QString sequen = m.rec->qrDin_Recepcao->FieldByName(u"SEQUEN"_s).AsString();
    m.rec->AbreItens(m.rec->qrDin_Recepcao->FieldByName(u"CODFIL"_s).AsString(), sequen);
    return m.rec->qrDin_Recepcao->RecordCount() + m.rec->Item->RecordCount();
}

int periodo(Modulos &m, bool fornecedor)
{
    Loja &l = loja();
    // a month around the receipt (with the supplier: the whole two years of the store)
    const QDate de = fornecedor ? QDate(2024, 1, 1) : l.data.addDays(-15);
    const QDate ate = fornecedor ? QDate(2025, 12, 31) : l.data.addDays(15);
    m.acha->Pesquisa(de, ate, fornecedor ? l.chave.filfor : QString(), fornecedor ? l.chave.codfor : QString());
    return m.acha->qrDin_Recepcao->RecordCount();
}

int importacao(Modulos &m, bool todos)
{
    Loja &l = loja();
    m.rec->BuscaPedidos(l.filfor, l.codfor, todos ? QStringList() : QStringList{l.chavePedido}, todos, false);
    return m.rec->qrDin_BuscaPedidos->RecordCount();
}

void imprimePlano(const char *nome, const Query &q)
{
    static QStringList impressos;
    if (impressos.contains(QString::fromLatin1(nome)))
        return;
    impressos << QString::fromLatin1(nome);
    ImprimePlano(nome, q);
}

// Repeated searches on one session; a new session's first search apart.
void mede(benchmark::State &state, const char *nome, const Busca &busca, const std::function<const Query &(Modulos &)> &consulta)
{
    Loja &l = loja();
    TdmRecProduto rec(*l.geral);
    TdmAchaRecProduto acha(*l.geral);
    Modulos m{&rec, &acha};
    busca(m);
    imprimePlano(nome, consulta(m));

    double primeira = 0;
    {
        std::unique_ptr<Connection> nova(novaConexao(l.banco));
        TdmRecProduto rec2(*nova);
        TdmAchaRecProduto acha2(*nova);
        Modulos m2{&rec2, &acha2};
        QElapsedTimer t;
        t.start();
        busca(m2);
        primeira = t.nsecsElapsed() / 1e6;
    }

    Query plana(l.geral.get());
    plana.SQL().SetText(u"SELECT * FROM TT_RCP WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"_s);
    std::vector<qint64> tempos, temposPlana;
    int linhas = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        linhas = busca(m);
        tempos.push_back(t.nsecsElapsed());
        state.SetIterationTime(tempos.back() / 1e9);
        t.start();
        plana.Close();
        plana.ParamByName(u"CODFIL"_s).SetAsString(l.codfil);
        plana.ParamByName(u"SEQUEN"_s).SetAsString(l.sequen);
        plana.Open();
        benchmark::DoNotOptimize(plana.RecordCount());
        temposPlana.push_back(t.nsecsElapsed());
    }
    state.counters["mediana_ms"] = Mediana(tempos);
    state.counters["primeira_ms"] = primeira;
    state.counters["select_ms"] = Mediana(temposPlana);
    state.counters["linhas"] = linhas;
    std::fprintf(stderr, "%s: mediana %.3f ms (primeira de um diálogo novo %.3f ms), select simples %.3f ms, %d linhas\n",
                 nome, Mediana(tempos), primeira, Mediana(temposPlana), linhas);
}

void BM_RecepcaoPorChave(benchmark::State &s)
{
    mede(s, "recepção pela chave da nota (cabeçalho e itens)", porChave,
         [](Modulos &m) -> const Query & { return *m.rec->qrDin_Recepcao; });
}
void BM_RecepcaoPesquisaPeriodo(benchmark::State &s)
{
    mede(s, "pesquisa de um mês", [](Modulos &m) { return periodo(m, false); },
         [](Modulos &m) -> const Query & { return *m.acha->qrDin_Recepcao; });
}
void BM_RecepcaoPesquisaFornecedor(benchmark::State &s)
{
    mede(s, "pesquisa de um fornecedor em dois anos", [](Modulos &m) { return periodo(m, true); },
         [](Modulos &m) -> const Query & { return *m.acha->qrDin_Recepcao; });
}
void BM_RecepcaoImportaPedidosFornecedor(benchmark::State &s)
{
    mede(s, "importação: todos os pedidos do fornecedor", [](Modulos &m) { return importacao(m, true); },
         [](Modulos &m) -> const Query & { return *m.rec->qrDin_BuscaPedidos; });
}
void BM_RecepcaoImportaPedidoDigitado(benchmark::State &s)
{
    mede(s, "importação: um pedido digitado", [](Modulos &m) { return importacao(m, false); },
         [](Modulos &m) -> const Query & { return *m.rec->qrDin_BuscaPedidos; });
}

} // namespace

BENCHMARK(BM_RecepcaoPorChave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_RecepcaoPesquisaPeriodo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_RecepcaoPesquisaFornecedor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_RecepcaoImportaPedidosFornecedor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_RecepcaoImportaPedidoDigitado)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
