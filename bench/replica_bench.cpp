// The target search of the grade replication on the large store of bench/gera_estoque.sql
// (its products: description 'PRODUTO ' || p, basic reference 'B' || p, all of one grade type):
// the statement the dialog builds for a name "Contém" text and for a basic reference, run for
// several products the server has not seen, once each, rows read through; beside them, in the
// same run, the median of an indexed select of the same products by key from TT_PRO. The
// medians, the ratio and each statement's scans are printed.
// Environment: as the stock benchmarks (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS, LJ_BENCH_ESTOQUE_DB).
// Run only this one with: bench/run.sh --benchmark_filter=Replica
#include "conexoes_sessao.h"
#include "loja_estoque.h"
#include "mediana.h"
#include "planos.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "products/ljdrepgra.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>
#include <functional>

using namespace Qt::StringLiterals;

namespace replica_bench {

const int kValores = Tamanho(7, 1);

// The generated product p's key.
QString Filmat(qint64 p) { return u"%1"_s.arg(1 + p / 90000, 3, 10, QLatin1Char('0')); }
QString Codmat(qint64 p) { return QString::number(p % 90000 + 1).rightJustified(5, u' '); }

qint64 Roda(Query &q)
{
    QElapsedTimer relogio;
    relogio.start();
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
    }
    const qint64 ns = relogio.nsecsElapsed();
    q.Close();
    return ns;
}

void BM_ReplicaPesquisa(benchmark::State &state)
{
    const QString banco = BancoLojaEstoque();
    ConexoesSessaoEmprestadas conexoes;
    conexoes.geral->Close();
    conexoes.geral->Open(testdb::params(banco));
    DefineTipoBanco(1);
    Connection *db = conexoes.geral;
    qint64 produtos = 0;
    {
        Query q(db);
        q.SQL().SetText(u"SELECT count(*) FROM tt_pro WHERE refbas LIKE 'B%'"_s);
        q.Open();
        produtos = q.Fields(0).AsString().toLongLong();
    }
    {
        TdmReplicaGrade dm(*db);
        struct Modo {
            const char *nome;
            std::function<void(FiltroReplica &, qint64)> preenche;
        };
        const Modo modos[] = {
            {"nome \"Contém\"", [](FiltroReplica &f, qint64 p) { f.nomeContem = u"DUTO %1"_s.arg(p); }},
            {"nome \"Inicia com\"", [](FiltroReplica &f, qint64 p) { f.nomeInicia = u"PRODUTO %1"_s.arg(p); }},
            {"referência básica", [](FiltroReplica &f, qint64 p) {
                 f.modoReferencia = true;
                 f.referencia = u"B%1"_s.arg(p);
             }}};
        for (auto _ : state) {
            for (size_t m = 0; m < std::size(modos); ++m) {
                std::vector<qint64> pesquisa, chave;
                QString texto;
                int linhas = 0;
                for (int k = 0; k < kValores; ++k) {
                    const qint64 p = produtos / 2 + 7 + qint64(m) * 101 + k * (produtos / 23);
                    FiltroReplica f;
                    f.codgra = u"1"_s;
                    // the source: an item of the first product
                    f.tupla = u"('001','    1',1,11)"_s;
                    modos[m].preenche(f, p);
                    texto = TdmReplicaGrade::MontaPesquisa(f);
                    QElapsedTimer relogio;
                    relogio.start();
                    const bool achou = dm.Pesquisa(texto);
                    linhas = 0;
                    if (achou)
                        for (dm.qr_Pro->First(); !dm.qr_Pro->Eof(); dm.qr_Pro->Next())
                            ++linhas;
                    pesquisa.push_back(relogio.nsecsElapsed());
                    dm.qr_Pro->Close();
                    if (!achou)
                        std::fprintf(stderr, "  %s: produto %lld não achado\n", modos[m].nome, p);
                    Query porChave(db);
                    porChave.SQL().SetText(u"SELECT PRO.* FROM TT_PRO PRO WHERE PRO.FILMAT = '%1' AND PRO.CODMAT = '%2'"_s
                                               .arg(Filmat(p), Codmat(p)));
                    chave.push_back(Roda(porChave));
                }
                const double mp = Mediana(pesquisa), mc = Mediana(chave);
                std::fprintf(stderr, "%s (%lld produtos): %d linha(s); pesquisa %.2f ms, por chave %.2f ms, razão %.1f\n",
                             modos[m].nome, produtos, linhas, mp, mc, mc > 0 ? mp / mc : 0.0);
                ImprimePlano(db, modos[m].nome, texto);
                state.counters[std::string("ms_") + std::to_string(m)] = mp;
            }
        }
    }
    DefineTipoBanco(0);
    conexoes.Devolve();
}
BENCHMARK(BM_ReplicaPesquisa)->Unit(benchmark::kMillisecond)->Iterations(Vezes(1));

} // namespace replica_bench
