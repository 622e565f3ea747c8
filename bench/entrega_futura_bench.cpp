// The future-delivery confirmation on a generated store: a catalogue of 99,000 products,
// 20,000 sales of 5 items each (100,000 sale items and DAV items) of 2,000 of them (50 items
// each), one sale in two for future delivery (50,000 items listed when no filter is set), the
// items of the others delivered (a picking row each), 2,000 customers, 300,000 purchase links
// (3 per sale item: received, ordered, still to order). The screen's search by document and by
// customer (with the pending quantity and the address text per row) beside a plain indexed
// SELECT of the same sale items, the search of every future item beside a plain SELECT of
// them, and the save of 100 marked rows each moving part of its quantity to another delivery
// type (its purchase links released) beside a plain SELECT of those rows' items and links.
// A search is measured twice: the first one of a newly opened screen (its datasets new, their
// statements those the session prepared for an earlier screen: a user typically searches once
// per set of filters) and the same screen searching again and again (from the sixth time the
// server keeps a plan). The plain select likewise: a new dataset each time, and one dataset
// opened again.
// Run only these with: bench/run.sh --benchmark_filter=EntregaFutura
#include "fumaca.h"
#include "logistics/ljdeffut.h"
#include "logistics/ljfeffut.h"
#include "logistics/loja_logistica.h"
#include "mediana.h"
#include "planos.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QString>
#include <QTime>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace entrega_futura_bench {

// The sales (%1; 20,000, 200 in the smoke run), the last product (%2) and the customers (%3, a
// tenth of the sales) of the store.
const int kVendas = Tamanho(20000, 200);
const int kClientes = kVendas / 10;
const char kGera[] = R"SQL(
INSERT INTO td_ent (tipent, desent) VALUES ('0', 'RETIRA'), ('2', 'ENTREGA'), ('3', 'MONTAGEM'), ('5', 'FUTURA'), ('7', 'SEM LOTE');
INSERT INTO td_mul (codtab, desmul, mulati) SELECT v.c, 'SUB ' || v.c, 'T' FROM (VALUES (0), (2), (3), (5), (7)) v(c)
 WHERE NOT EXISTS (SELECT 1 FROM td_mul WHERE codtab = v.c);
INSERT INTO td_nat (codtab, nature, natden, natfor) VALUES (5922, 'VENDA ENTREGA FUTURA', '5922', '6922');
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom)
SELECT '001', lpad((10000 + g)::text, 6), 'CLIENTE ' || g, 'SOBRENOME' FROM generate_series(1, %3) g;
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere, bairro, nomcid, sigest)
SELECT '001', lpad((10000 + g)::text, 6), '001', n, 'RUA ' || g || '-' || n, 'CENTRO', 'SAO PAULO', 'SP'
  FROM generate_series(1, %3) g, generate_series(1, 2) n;
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, depart, decima)
SELECT '001', lpad(p::text, 5), 'PRODUTO ' || p, 'MODELO ' || p, 'P' || p, 1, 1, 'F' FROM generate_series(1000, %2) p;
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, pesbru, volume, qtdmul, unidad)
SELECT '001', lpad(p::text, 5), 1, 11, 'REF' || p, 10, 1, 1, 'UN' FROM generate_series(1000, %2) p;
INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, filent, nument, ped_em, datent, vlrtot)
SELECT '001', 'O', lpad((100000 + s)::text, 8, '0'), 'E', '001', lpad((10000 + s % %3 + 1)::text, 6), '001', 1,
       TIMESTAMP '2025-01-01' + s * interval '20 minutes', TIMESTAMP '2025-02-01' + s * interval '20 minutes', 100
  FROM generate_series(1, %1) s;
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, flgest, filcli, codcli, dathor, vlrnot, vlrliq,
                    codnat, filven, codven)
SELECT '001', lpad((100000 + s)::text, 10), '001', '1 ', lpad(s::text, 6), 0, 'Q', '001',
       lpad((10000 + s % %3 + 1)::text, 6), TIMESTAMP '2025-01-01' + s * interval '20 minutes', 100, 100, 5922,
       '001', '     2'
  FROM generate_series(1, %1) s;
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, sitkit, sitmov, lanest, qtdmov,
                    vlrmov, vlruni, qtdfut, qtdpen, qtd_cm, flgfut, signat, vlrdes)
SELECT '001', lpad((100000 + s)::text, 10), i, '001', lpad((1000 + (s * 5 + i) % 2000)::text, 5), 1, 11, 0,
       '2', 'N', 'R', 10, 100.00, 10, 10, 10, 10, 'F', 1, 0
  FROM generate_series(1, %1) s, generate_series(1, 5) i;
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, filend, numend,
                    codmul, qtdite, qtdent, vlrite, vlrcus, vlrpgt, flgest, filive, seqive, numive)
SELECT '001', 'O', lpad((100000 + s)::text, 8, '0'), i, i, '001', lpad((1000 + (s * 5 + i) % 2000)::text, 5),
       1, 11, CASE WHEN s % 2 = 0 THEN '5' ELSE '2' END, '001', 1, 5, 10, 0, 10, 60.00, 100.00, 'E', '001',
       lpad((100000 + s)::text, 10), i
  FROM generate_series(1, %1) s, generate_series(1, 5) i;
INSERT INTO tt_ivo (filvol, sequen, filive, seqive, numive, contem, qtdfal, flgest, signat)
SELECT '001', lpad((s * 5 + i)::text, 10), '001', lpad((100000 + s)::text, 10), i, 10, 0, 'F', 1
  FROM generate_series(1, %1) s, generate_series(1, 5) i
 WHERE s % 2 = 1;
INSERT INTO tt_ivexipe (codfil, sequen, filive, seqive, numive, filmat, codmat, codcor, codtam, qtdenc, flgest)
SELECT '001', (s * 5 + i) * 3 + k, '001', lpad((100000 + s)::text, 10), i, '001',
       lpad((1000 + (s * 5 + i) % 2000)::text, 5), 1, 11, CASE k WHEN 0 THEN 4 ELSE 3 END, (ARRAY['R', 'E', 'A'])[k + 1]
  FROM generate_series(1, %1) s, generate_series(1, 5) i, generate_series(0, 2) k;
SELECT setval('sq_ivexipe', 400000);
)SQL";

DatabaseSuite *suite = nullptr;
ScriptedAnswerer *respostas = nullptr;
TfrmEfetivaEntregaFutura *tela = nullptr;

void Prepara()
{
    if (suite)
        return;
    suite = new DatabaseSuite(u"entrega_futura_bench"_s);
    suite->Exec(QString::fromUtf8(kLojaLogistica));
    // the rows go in with the triggers off (their work is not what is measured here)
    testdb::superuserExec(suite->Name(), u"SET session_replication_role = replica;\n"_s
                                                    + QString::fromUtf8(kGera).arg(kVendas).arg(Tamanho(99999, 2999)).arg(kClientes));
    // as a store's tables are once autovacuum has been by: rows marked committed, statistics read
    testdb::superuserExec(suite->Name(), u"VACUUM (ANALYZE)"_s);
    respostas = new ScriptedAnswerer;
    tela = new TfrmEfetivaEntregaFutura;
    tela->UsaConexao(suite->Geral());
    tela->resize(1200, 600);
    tela->show();
}

template <typename T>
T *W(const char *nome)
{
    return tela->findChild<T *>(QString::fromLatin1(nome));
}

void Filtros(bool documento, bool parceiro, bool previsao)
{
    if (W<QCheckBox>("ckDocumento")->isChecked() != documento)
        W<QCheckBox>("ckDocumento")->click();
    if (W<QCheckBox>("CheckBoxPar")->isChecked() != parceiro)
        W<QCheckBox>("CheckBoxPar")->click();
    if (W<QCheckBox>("ck_previsao")->isChecked() != previsao)
        W<QCheckBox>("ck_previsao")->click();
}

void Volta()
{
    respostas->Queue(6);
    W<QAbstractButton>("btCancelar")->click();
}

// a customer of future-delivery sales: sale s is of customer 10001 + s % kClientes, for future
// delivery when s is even, so each customer of an even remainder has 10 such sales
QString Cliente(int i) { return QString::number(10000 + 1 + (i * 14) % kClientes).rightJustified(6, u' '); }

// a future-delivery sale (even numbers)
QString Nota(int i) { return QString::number(2 + (i * 7919) % (kVendas - 2) / 2 * 2).rightJustified(6, u' '); }

// The search of `tela` (a new screen for every sample when `novaTela`) with the filters `filtra`
// sets for the sample's number; the median of the clicks on "Pesquisar", each expected to list
// `linhas` rows.
void MedePesquisa(benchmark::State &state, bool novaTela, const std::function<void(int)> &filtra, int linhas,
                  const char *erro)
{
    Prepara();
    // a pass over the same rows first, untimed: the rows a store searches are in the server's
    // cache, and the plain select measured beside the search reads them warm too
    for (int i = 1; i <= state.max_iterations; ++i) {
        filtra(i);
        W<QAbstractButton>("btPesquisar")->click();
        Volta();
    }
    int i = 0;
    std::vector<qint64> tempos;
    TfrmEfetivaEntregaFutura *principal = tela;
    for (auto _ : state) {
        state.PauseTiming();
        if (novaTela) {
            tela = new TfrmEfetivaEntregaFutura;
            tela->UsaConexao(suite->Geral());
            tela->resize(1200, 600);
            tela->show();
        }
        filtra(++i);
        state.ResumeTiming();
        QElapsedTimer relogio;
        relogio.start();
        W<QAbstractButton>("btPesquisar")->click();
        tempos.push_back(relogio.nsecsElapsed());
        state.PauseTiming();
        if (tela->Dados().qrDinNotas->RecordCount() != linhas)
            state.SkipWithError(erro);
        Volta();
        if (novaTela) {
            delete tela;
            tela = principal;
        }
        state.ResumeTiming();
    }
    state.counters["mediana_ms"] = Mediana(tempos);
}

void FiltraDocumento(int i)
{
    Filtros(true, false, false);
    W<QLineEdit>("edCODSER")->setText(u"1 "_s);
    W<QLineEdit>("edNUMECF")->setText(u"001"_s);
    W<QLineEdit>("edNUMNOT")->setText(Nota(i));
}

// The partner's branch is chosen as the user does (the filter needs branch and code; without
// the branch the search lists every future item).
void FiltraParceiro(int i)
{
    Filtros(false, true, false);
    auto *filial = W<QComboBox>("edParFil");
    filial->setCurrentIndex(filial->findData(u"001"_s));
    W<QLineEdit>("ComboDlgPar")->setText(Cliente(i));
}

void BM_EntregaFuturaPesquisaPorDocumento(benchmark::State &state)
{
    MedePesquisa(state, false, FiltraDocumento, 5, "a sale of 5 items expected");
    ImprimePlano(&suite->Geral(), "pesquisa por documento", tela->TextoPesquisa()
                                                             .replace(u":CODSER"_s, u"'1 '"_s)
                                                             .replace(u":NUMECF"_s, u"'001'"_s)
                                                             .replace(u":NUMNOT"_s, u"'   100'"_s)
                                                             .replace(u":CODFIL"_s, u"'001'"_s));
}
BENCHMARK(BM_EntregaFuturaPesquisaPorDocumento)->Unit(benchmark::kMillisecond)->Iterations(Vezes(200));

void BM_EntregaFuturaPrimeiraPesquisaPorDocumento(benchmark::State &state)
{
    MedePesquisa(state, true, FiltraDocumento, 5, "a sale of 5 items expected");
}
BENCHMARK(BM_EntregaFuturaPrimeiraPesquisaPorDocumento)->Unit(benchmark::kMillisecond)->Iterations(Vezes(100));

const QString kSelectSimples =
    u"SELECT IVE.* FROM TT_VEN VEN JOIN TT_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN"_s;

// The plain select of the same TT_IVE rows a search lists, its parameters set by `liga` for
// the iteration's number; the median of the opening times. `novaConsulta`: a new dataset
// every time (as a new screen's first search); otherwise one dataset opened again.
void MedeSelectSimples(benchmark::State &state, bool novaConsulta, const QString &condicao,
                       const std::function<void(Query &, int)> &liga)
{
    Prepara();
    for (int i = 1; i <= state.max_iterations; ++i) {
        Query aquece(&suite->Geral());
        aquece.SQL().Assign({kSelectSimples, condicao});
        liga(aquece, i);
        aquece.Open();
    }
    int i = 0;
    std::vector<qint64> tempos;
    std::unique_ptr<Query> q;
    for (auto _ : state) {
        if (!q || novaConsulta) {
            q = std::make_unique<Query>(&suite->Geral());
            q->SQL().Assign({kSelectSimples, condicao});
        }
        q->Close();
        liga(*q, ++i);
        QElapsedTimer relogio;
        relogio.start();
        q->Open();
        tempos.push_back(relogio.nsecsElapsed());
        benchmark::DoNotOptimize(q->RecordCount());
    }
    state.counters["mediana_ms"] = Mediana(tempos);
}

const QString kPorDocumento =
    u" WHERE VEN.CODFIL = :CODFIL AND VEN.NUMECF = :NUMECF AND VEN.CODSER = :CODSER AND VEN.NUMNOT = :NUMNOT"_s;
void LigaDocumento(Query &q, int i)
{
    q.ParamByName(u"CODFIL"_s).SetAsString(u"001"_s);
    q.ParamByName(u"NUMECF"_s).SetAsString(u"001"_s);
    q.ParamByName(u"CODSER"_s).SetAsString(u"1 "_s);
    q.ParamByName(u"NUMNOT"_s).SetAsString(Nota(i));
}

void BM_EntregaFuturaSelectSimplesPorDocumento(benchmark::State &state)
{
    MedeSelectSimples(state, true, kPorDocumento, LigaDocumento);
}
BENCHMARK(BM_EntregaFuturaSelectSimplesPorDocumento)->Unit(benchmark::kMillisecond)->Iterations(Vezes(200));

void BM_EntregaFuturaSelectSimplesRepetidoPorDocumento(benchmark::State &state)
{
    MedeSelectSimples(state, false, kPorDocumento, LigaDocumento);
}
BENCHMARK(BM_EntregaFuturaSelectSimplesRepetidoPorDocumento)->Unit(benchmark::kMillisecond)->Iterations(Vezes(200));

void BM_EntregaFuturaPesquisaPorParceiro(benchmark::State &state)
{
    MedePesquisa(state, false, FiltraParceiro, 50, "the 10 future sales of 5 items of the customer expected");
    ImprimePlano(&suite->Geral(), "pesquisa por parceiro", tela->TextoPesquisa()
                                                            .replace(u":FILCLI"_s, u"'001'"_s)
                                                            .replace(u":CODCLI"_s, u"' 10101'"_s));
}
BENCHMARK(BM_EntregaFuturaPesquisaPorParceiro)->Unit(benchmark::kMillisecond)->Iterations(Vezes(100));

void BM_EntregaFuturaPrimeiraPesquisaPorParceiro(benchmark::State &state)
{
    MedePesquisa(state, true, FiltraParceiro, 50, "the 10 future sales of 5 items of the customer expected");
}
BENCHMARK(BM_EntregaFuturaPrimeiraPesquisaPorParceiro)->Unit(benchmark::kMillisecond)->Iterations(Vezes(100));

const QString kPorParceiro = u" WHERE VEN.FILCLI = :FILCLI AND VEN.CODCLI = :CODCLI"_s;
void LigaParceiro(Query &q, int i)
{
    q.ParamByName(u"FILCLI"_s).SetAsString(u"001"_s);
    q.ParamByName(u"CODCLI"_s).SetAsString(Cliente(i));
}

void BM_EntregaFuturaSelectSimplesPorParceiro(benchmark::State &state)
{
    MedeSelectSimples(state, true, kPorParceiro, LigaParceiro);
}
BENCHMARK(BM_EntregaFuturaSelectSimplesPorParceiro)->Unit(benchmark::kMillisecond)->Iterations(Vezes(100));

void BM_EntregaFuturaSelectSimplesRepetidoPorParceiro(benchmark::State &state)
{
    MedeSelectSimples(state, false, kPorParceiro, LigaParceiro);
}
BENCHMARK(BM_EntregaFuturaSelectSimplesRepetidoPorParceiro)->Unit(benchmark::kMillisecond)->Iterations(Vezes(100));

void BM_EntregaFuturaPesquisaTudo(benchmark::State &state)
{
    Prepara();
    Filtros(false, false, false);
    for (auto _ : state) {
        W<QAbstractButton>("btPesquisar")->click();
        state.PauseTiming();
        benchmark::DoNotOptimize(tela->Dados().qrDinNotas->RecordCount());
        Volta();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EntregaFuturaPesquisaTudo)->Unit(benchmark::kMillisecond)->Iterations(Vezes(3));

void BM_EntregaFuturaSelectSimplesTudo(benchmark::State &state)
{
    Prepara();
    for (auto _ : state) {
        Query q(&suite->Geral());
        q.SQL().Assign({u"SELECT IVE.* FROM TT_IVE IVE JOIN TT_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN"_s,
                        u" AND IOR.NUMIVE = IVE.NUMITE WHERE IOR.TIPENT = '5'"_s});
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
}
BENCHMARK(BM_EntregaFuturaSelectSimplesTudo)->Unit(benchmark::kMillisecond)->Iterations(Vezes(3));

// The forecast day of the save's i-th window: 40 sales of 20 minutes each in a window of 800
// minutes, 20 of them for future delivery.
QDate DiaJanela(int janela)
{
    return QDateTime(QDate(2025, 2, 1), QTime()).addSecs(qint64(janela) * 800 * 60 * 2).date();
}

// 100 rows (20 sales of a forecast window) each moving 1 of its 10 to type 2, the first of its
// purchase links (still to order, 3) reduced by it; every iteration on a window of its own.
void BM_EntregaFuturaGrava100Movimentos(benchmark::State &state)
{
    Prepara();
    Filtros(false, false, true);
    int janela = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QDate dia = DiaJanela(++janela);
        W<QDateEdit>("DataInicial")->setDate(dia);
        W<QDateEdit>("DataFinal")->setDate(dia);
        W<QAbstractButton>("btPesquisar")->click();
        Query &q = *tela->Dados().qrDinNotas;
        int marcadas = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            if (marcadas < 100) {
                tela->DefineCampo(u"TIPENT"_s, u"2"_s);
                tela->DefineCampo(u"ENTREGAR"_s, 1);
                ++marcadas;
            } else {
                q.Edit();
                q.FieldByName(u"APLICA"_s).SetValue(u"F"_s);
                q.Post();
            }
        }
        if (marcadas < 100)
            state.SkipWithError("fewer than 100 rows found");
        state.ResumeTiming();
        if (!tela->btOkClick())
            state.SkipWithError("the save was refused");
    }
}
BENCHMARK(BM_EntregaFuturaGrava100Movimentos)->Unit(benchmark::kMillisecond)->Iterations(Vezes(5));

// Beside the save: one SELECT of 100 sale items of a window as the save moves them, their DAV
// items and their purchase links, by their keys (windows of their own, after those of the save).
void BM_EntregaFuturaSelectSimples100ItensComVinculos(benchmark::State &state)
{
    Prepara();
    int janela = Tamanho(100, 1);
    std::vector<qint64> tempos;
    for (auto _ : state) {
        Query q(&suite->Geral());
        q.SQL().Assign({u"SELECT IVE.*, IOR.*, IXI.*"_s,
                        u"  FROM (SELECT IOR.* FROM TT_ORC ORC"_s,
                        u"          JOIN TT_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = ORC.NUMPED"_s,
                        u"         WHERE ORC.DATENT BETWEEN :DE AND :ATE AND IOR.TIPENT = '5'"_s,
                        u"         ORDER BY ORC.DATENT, IOR.NUMITE LIMIT 100) IOR"_s,
                        u"  JOIN TT_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE"_s,
                        u"  JOIN TT_IVEXIPE IXI ON IXI.FILIVE = IVE.CODFIL AND IXI.SEQIVE = IVE.SEQUEN AND IXI.NUMIVE = IVE.NUMITE"_s});
        const QDate dia = DiaJanela(++janela);
        q.ParamByName(u"DE"_s).SetAsDateTime(QDateTime(dia, QTime()));
        q.ParamByName(u"ATE"_s).SetAsDateTime(QDateTime(dia, QTime(23, 59, 59)));
        QElapsedTimer relogio;
        relogio.start();
        q.Open();
        tempos.push_back(relogio.nsecsElapsed());
        if (q.RecordCount() != 300)
            state.SkipWithError("the 100 items of a window with 3 links each expected");
    }
    state.counters["mediana_ms"] = Mediana(tempos);
}
BENCHMARK(BM_EntregaFuturaSelectSimples100ItensComVinculos)->Unit(benchmark::kMillisecond)->Iterations(Vezes(20));

} // namespace entrega_futura_bench
