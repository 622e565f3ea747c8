// The volume assembly at the scanner on a generated order of 1,000 picked lines of 2 units:
// every unit packed through the screen offscreen (the reference typed into the entry field,
// Enter, the grids painted again), a first pass over the lines into volumes 1 to 20 and a
// second one into volumes 21 to 40, so that each item ends spread over two volumes. Beside it,
// one Locate of a reference on the same document lines. The medians and their ratio are
// printed at the end.
// Run only these with: bench/run.sh --benchmark_filter=Volume
#include "fumaca.h"
#include "mediana.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shipping/ljdvolum.h"
#include "shipping/ljfvolum.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace volume_bench {

const int kLinhas = Tamanho(1000, 5);     // lines of the order, 2 units each
const int kPorVolume = Tamanho(50, 5);    // units per volume
const QString kPedido = u"P001O00099999"_s;

// 112 products of the colour-and-size grade, 9 items each: the first kLinhas items (%1) are the
// order's lines, picked (2 units) and closed.
const char *const kDocumento = R"SQL(
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, codgra, tippro, unidad)
SELECT '001', lpad((100 + g)::text, 5), 'PRODUTO DE TESTE ' || g, 'MODELO ' || g, 1, '0', 'UN'
  FROM generate_series(1, 112) g;
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro)
SELECT '001', lpad((100 + g)::text, 5), c, t, 'X' || lpad(g::text, 4, '0') || '-' || c || '-' || t
  FROM generate_series(1, 112) g CROSS JOIN (VALUES (1), (2), (3)) cor(c) CROSS JOIN (VALUES (11), (12), (13)) tam(t);
CREATE TEMPORARY TABLE itens AS
SELECT row_number() OVER (ORDER BY refpro)::integer AS numite, filmat, codmat, codcor, codtam
  FROM tt_gra WHERE refpro LIKE 'X%' ORDER BY refpro LIMIT %1;
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite)
SELECT '001', 'O', '00099999', numite, filmat, codmat, codcor, codtam, 2 FROM itens;
INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, contem, flgest, filusu, codusu)
SELECT '001', '001', 'O', '00099999', numite, 2, 'E', '001', '     1' FROM itens;
ANALYZE tt_ivo;
ANALYZE tt_ior;
ANALYZE tt_gra;
)SQL";

struct Ambiente {
    QString banco;
    Connection *conexao = nullptr;
    ScriptedAnswerer *respostas = nullptr;
    TdmVolume *dm = nullptr;
    TfrmVolume *tela = nullptr;
    QStringList referencias;   // the order's references, in line order

    Ambiente()
    {
        banco = testdb::createDatabase(u"volume_bench"_s);
        testdb::superuserExec(banco, LeArquivoProjeto(u"db/demo/070_loja_demo.sql"_s));
        testdb::superuserExec(banco, QString::fromUtf8(kDocumento).arg(kLinhas));
        conexao = new Connection(u"VolumeBench"_s);
        conexao->Open(testdb::params(banco));
        respostas = new ScriptedAnswerer();
        dm = new TdmVolume(*conexao);
        tela = new TfrmVolume(*dm);
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1200, 760);
        tela->show();
        Query q(conexao);
        q.SQL().SetText(u"SELECT gra.refpro FROM tt_ior ior JOIN tt_gra gra ON gra.filmat = ior.filmat "
                        "AND gra.codmat = ior.codmat AND gra.codcor = ior.codcor AND gra.codtam = ior.codtam "
                        "WHERE ior.numped = '00099999' ORDER BY ior.numite"_s);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            referencias << q.Fields(0).AsString();
    }
    ~Ambiente()
    {
        delete tela;
        delete dm;
        delete respostas;
        delete conexao;
        testdb::dropDatabase(banco);
    }
    void Entra(const QString &texto)
    {
        auto *entrada = tela->findChild<QLineEdit *>(u"ed_EntradaDado"_s);
        QTest::keyClicks(entrada, texto);
        QTest::keyClick(entrada, Qt::Key_Return);
    }
};

double g_leitura = 0, g_locate = 0;

// One Locate of a reference, case-insensitive as the packing's own, on the document lines of
// the opened order, the references taken in turn over the whole set.
void BM_VolumeLocate(benchmark::State &state)
{
    Ambiente a;
    a.Entra(kPedido);
    Query &doc = *a.dm->qr_ItemPedido;
    if (doc.RecordCount() != kLinhas) {
        state.SkipWithError("o pedido não abriu");
        return;
    }
    std::vector<qint64> tempos;
    QElapsedTimer relogio;
    int i = 0;
    for (auto _ : state) {
        const QString &referencia = a.referencias.at((i++ * 7) % kLinhas);
        relogio.start();
        const bool achou = doc.Locate(u"REFPRO"_s, referencia, {true, false});
        tempos.push_back(relogio.nsecsElapsed());
        benchmark::DoNotOptimize(achou);
    }
    g_locate = Mediana(tempos);
    state.counters["mediana_ms"] = g_locate;
}
BENCHMARK(BM_VolumeLocate)->Unit(benchmark::kMicrosecond)->Iterations(Vezes(2000));

// Each unit of the order packed by its reference, Enter to the grids painted; a new volume
// ("G", not timed) every 50 units.
void BM_VolumeLeituraEmpacotada(benchmark::State &state)
{
    Ambiente a;
    a.Entra(kPedido);
    if (!a.tela->DocumentoAberto()) {
        state.SkipWithError("o pedido não abriu");
        return;
    }
    auto *entrada = a.tela->findChild<QLineEdit *>(u"ed_EntradaDado"_s);
    std::vector<qint64> tempos;
    QElapsedTimer relogio;
    int unidade = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (unidade > 0 && unidade % kPorVolume == 0)
            a.Entra(u"G"_s);
        const QString &referencia = a.referencias.at(unidade % kLinhas);
        QTest::keyClicks(entrada, referencia);
        ++unidade;
        state.ResumeTiming();
        relogio.start();
        QTest::keyClick(entrada, Qt::Key_Return);
        QApplication::processEvents();
        tempos.push_back(relogio.nsecsElapsed());
    }
    if (a.dm->qr_ItemPedido->RecordCount() != 0 || a.tela->QuantidadeVolumes() != 2 * kLinhas / kPorVolume)
        state.SkipWithError("as leituras não empacotaram o pedido inteiro");
    g_leitura = Mediana(tempos);
    state.counters["mediana_ms"] = g_leitura;
    state.counters["volumes"] = a.tela->QuantidadeVolumes();
    if (g_locate > 0)
        std::fprintf(stderr, "volumes: mediana por leitura %.3f ms, por Locate %.4f ms, razão %.0f\n", g_leitura,
                     g_locate, g_leitura / g_locate);
}
// (a reading an iteration: the order packed whole however many lines it has)
BENCHMARK(BM_VolumeLeituraEmpacotada)->Unit(benchmark::kMillisecond)->Iterations(2 * kLinhas);

} // namespace volume_bench
