// The checks of a code typed on the product registration screen, on the large store of
// bench/gera_estoque.sql: ValidaReferencia (the saved items' grade references and barcodes),
// VerificaReferenciaEmUso (the other products' basic references) and ItemEhKit (a grade item's
// components), each with values the server has not seen, for a grade reference and a barcode
// the store holds and for a free code. A new screen's first check (its statements prepared then)
// is timed apart from the later ones; beside them, in the same run, a select of one grade item by
// its key. The plans' scans and indexes are printed with the figures.
// Environment: as the stock benchmarks (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS, LJ_BENCH_ESTOQUE_DB).
// Run only this one with: bench/run.sh --benchmark_filter=Produto_Referencias
#include "conexoes_sessao.h"
#include "loja_estoque.h"
#include "mediana.h"
#include "planos.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "products/ljdcdpro.h"
#include "products/ljfcdpro.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace referencias_bench {

const int kRodadas = Tamanho(41, 1);

// Grade item n of the generated store (see bench/gera_estoque.sql).
QString Filmat(qint64 n) { return u"%1"_s.arg(1 + (n / 10) / 90000, 3, 10, QLatin1Char('0')); }
QString Codmat(qint64 n) { return u"%1"_s.arg((n / 10) % 90000 + 1, 5); }
QString Cor(qint64 n) { return QString::number((n % 10) / 2 + 1); }
QString Tam(qint64 n) { return QString::number(11 + n % 2); }

QStringList Plano(Connection *db, const QString &sql)
{
    Query q(db);
    q.SQL().SetText(u"EXPLAIN "_s + sql);
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas << q.Fields(0).AsString();
    return linhas;
}

void Produto_Referencias(benchmark::State &state)
{
    QTemporaryDir pasta;
    ConexoesSessaoEmprestadas conexoes;
    const QString banco = BancoLojaEstoque();
    for (Connection *c : {conexoes.geral, conexoes.db}) {
        c->Close();
        c->Open(testdb::params(banco));
    }
    SetUserTemporaryFolder(pasta.path() + u"/tmp"_s);
    DefineTipoBanco(1);
    ScriptedAnswerer respostas;
    qint64 itens = 0;
    {
        Query q(conexoes.geral);
        q.SQL().SetText(u"SELECT count(*) FROM tt_gra WHERE refpro LIKE 'R%'"_s);
        q.Open();
        itens = q.Fields(0).AsString().toLongLong();
    }
    // a different item each time, spread over the store
    qint64 proximo = 0;
    const auto item = [&proximo, itens] { return (proximo++ * 7919 + 13) % itens; };

    struct Medida {
        Medida(const char *n, std::function<void(TfrmProduto &, qint64)> c) : nome(n), chamada(std::move(c)) {}
        const char *nome;
        std::function<void(TfrmProduto &, qint64)> chamada;
        qint64 primeira = 0;
        std::vector<qint64> tempos;
    };
    std::vector<Medida> medidas{
        {"ValidaReferencia, referência de grade", [](TfrmProduto &t, qint64 n) { t.ValidaReferencia(u"R"_s + QString::number(n)); }},
        {"ValidaReferencia, código de barras",
         [](TfrmProduto &t, qint64 n) { t.ValidaReferencia(QString::number(7890000000000LL + n)); }},
        {"ValidaReferencia, código livre", [](TfrmProduto &t, qint64 n) { t.ValidaReferencia(u"LIVRE"_s + QString::number(n)); }},
        {"VerificaReferenciaEmUso, referência de grade",
         [](TfrmProduto &t, qint64 n) { t.VerificaReferenciaEmUso(QString(), u"R"_s + QString::number(n)); }},
        {"VerificaReferenciaEmUso, código de barras",
         [](TfrmProduto &t, qint64 n) { t.VerificaReferenciaEmUso(QString(), QString::number(7890000000000LL + n)); }},
        {"ItemEhKit", [](TfrmProduto &t, qint64 n) { t.ItemEhKit(Filmat(n), Codmat(n), Cor(n), Tam(n)); }},
    };
    Query porChave(conexoes.geral);
    porChave.SQL().SetText(u"SELECT * FROM TT_GRA WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"
                           u" AND CODCOR = CAST(:CODCOR AS INTEGER) AND CODTAM = CAST(:CODTAM AS INTEGER)"_s);
    const auto selectPorChave = [&porChave](qint64 n) {
        porChave.Close();
        porChave.ParamByName(u"FILMAT"_s).SetAsString(Filmat(n));
        porChave.ParamByName(u"CODMAT"_s).SetAsString(Codmat(n));
        porChave.ParamByName(u"CODCOR"_s).SetAsString(Cor(n));
        porChave.ParamByName(u"CODTAM"_s).SetAsString(Tam(n));
        porChave.Open();
    };
    qint64 primeiraChave = 0;
    std::vector<qint64> tChave;
    QElapsedTimer relogio;
    // a new screen's first check of each kind, the select's first run beside them
    {
        TdmProduto dm;
        TfrmProduto tela;
        tela.FormCreate();
        tela.FormShow();
        for (Medida &m : medidas) {
            const qint64 n = item();
            relogio.start();
            m.chamada(tela, n);
            m.primeira = relogio.nsecsElapsed();
        }
        relogio.start();
        selectPorChave(item());
        primeiraChave = relogio.nsecsElapsed();
    }
    TdmProduto dm;
    TfrmProduto tela;
    tela.FormCreate();
    tela.FormShow();
    for (Medida &m : medidas)
        m.chamada(tela, item());
    for (auto _ : state) {
        for (int r = 0; r < kRodadas; ++r) {
            for (Medida &m : medidas) {
                const qint64 n = item();
                relogio.start();
                m.chamada(tela, n);
                m.tempos.push_back(relogio.nsecsElapsed());
            }
            const qint64 n = item();
            relogio.start();
            selectPorChave(n);
            tChave.push_back(relogio.nsecsElapsed());
        }
    }
    std::fprintf(stderr, "\nverificações de um código digitado, %lld itens de grade, mediana de %zu rodadas\n",
                 itens, tChave.size());
    std::fprintf(stderr, "  %-46s %12s %12s\n", "", "primeira ms", "mediana ms");
    for (const Medida &m : medidas) {
        std::fprintf(stderr, "  %-46s %12.3f %12.3f\n", m.nome, m.primeira / 1e6, Mediana(m.tempos));
        state.counters[m.nome] = Mediana(m.tempos);
    }
    std::fprintf(stderr, "  %-46s %12.3f %12.3f\n", "select de um item pela chave", primeiraChave / 1e6, Mediana(tChave));
    state.counters["select_ms"] = Mediana(tChave);

    // the plans, the values written in
    const QString ref = dm.qrDin_REF->SQL().Text().replace(u":REFERENCIA"_s, u"'R12345'"_s);
    std::fprintf(stderr, "  plano de ValidaReferencia:\n");
    ImprimeVarredurasDoPlano(Plano(conexoes.geral, ref));
    std::fprintf(stderr, "  plano da referência básica:\n");
    ImprimeVarredurasDoPlano(Plano(conexoes.geral, u"SELECT PRO.FILMAT FROM TT_PRO PRO WHERE PRO.REFBAS = 'R12345'"_s));
    std::fprintf(stderr, "  plano da referência de grade de outro produto:\n");
    ImprimeVarredurasDoPlano(Plano(conexoes.geral, u"SELECT PRO.FILMAT FROM TT_PRO PRO JOIN TT_GRA GRA ON "
                                                   u"GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT "
                                                   u"WHERE GRA.REFPRO = 'R12345'"_s));
    std::fprintf(stderr, "  plano de ItemEhKit:\n");
    ImprimeVarredurasDoPlano(Plano(conexoes.geral, u"SELECT COUNT(*) FROM TT_KIT WHERE FILMAT = '001' AND CODMAT = '    1'"
                                                   u" AND CODCOR = 1 AND CODTAM = 11"_s));
    SetUserTemporaryFolder(QString());
}


BENCHMARK(Produto_Referencias)->Unit(benchmark::kMillisecond)->Iterations(Vezes(1));

} // namespace referencias_bench
