// The grade-item lookup's search on the large store of bench/gera_estoque.sql: by basic
// reference prefix ("Referência Básica" with "%"), by barcode ("Referência Venda") and by words
// ("Palavras associadas ao produto", through produtos_nomes), each worked through the dialog
// offscreen (its Pesquisar as the user's F4) and each beside the plain select by key of the
// same grade items. The store gets a retail price per item (the search reads the configured
// price table) the first time. The plans' scans and the ratios are printed at the end.
// Environment: as the stock benchmarks (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS, LJ_BENCH_ESTOQUE_DB).
// Run only these with: bench/run.sh --benchmark_filter=Grade
#include "conexoes_sessao.h"
#include "planos.h"
#include "foundation/ljufnger_dialeto.h"
#include "loja_estoque.h"
#include "lookups/ljdlcgra.h"
#include "lookups/ljflcgra.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Retail prices of every item in table 001/1, the configuration pointing at it, and a brand
// and especificação for the words (idempotent: a reused store keeps what it has).
const char *const kPrecos = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
INSERT INTO tt_tpr (codfil, codpre, despre, codmoe, varejo) VALUES ('001', 1, 'VAREJO', 'R', 1)
ON CONFLICT DO NOTHING;
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, flgest)
SELECT '001', 1, gra.filmat, gra.codmat, gra.codcor, gra.codtam, 10 + gra.sequen % 90, 'T'
  FROM tt_gra gra
 WHERE NOT EXISTS (SELECT 1 FROM tt_pre p WHERE p.filpre = '001' AND p.codpre = 1);
UPDATE tt_pro SET espmat = 'MODELO ' || (CASE WHEN codmat::int % 2 = 0 THEN 'BÁSICO' ELSE 'ESPECIAL' END)
 WHERE espmat IS NULL;
UPDATE tt_cfg SET filpre = '001', codpre = '1';
ANALYZE tt_pre;
ANALYZE tt_pro;
)SQL";

struct Ambiente {
    QString banco;
    QTemporaryDir pasta;
    ConexoesSessaoEmprestadas conexoes;
    Connection *db = nullptr;
    QString apelidoAntes;
    ScriptedAnswerer *respostas = nullptr;
    TdmAchaGra *dm = nullptr;
    QString basica, barras, palavras;

    Ambiente()
    {
        banco = BancoLojaEstoque();
        QElapsedTimer relogio;
        relogio.start();
        testdb::superuserExec(banco, QString::fromUtf8(kPrecos));
        std::fprintf(stderr, "preços e configuração: %.1f s\n", relogio.elapsed() / 1000.0);
        SetUserTemporaryFolder(pasta.path() + u"/tmp"_s);
        conexoes.geral->Close();
        conexoes.geral->Open(testdb::params(banco));
        db = conexoes.db;
        db->Close();
        db->Open(testdb::params(banco));
        DefineTipoBanco(1);
        apelidoAntes = UsuarioApelido;
        UsuarioApelido = u"BENCH"_s;
        respostas = new ScriptedAnswerer();
        dm = new TdmAchaGra(*db);
        // a product from the middle of the store
        Query q(db);
        q.SQL().SetText(u"SELECT pro.refbas, pro.desmat, min(ean.codean)"
                        "  FROM tt_pro pro JOIN tt_ean ean ON ean.filmat = pro.filmat AND ean.codmat = pro.codmat"
                        " WHERE pro.refbas = (SELECT 'B' || (count(*) / 2 + 7) FROM tt_pro)"
                        " GROUP BY pro.refbas, pro.desmat"_s);
        q.Open();
        basica = q.Fields(0).AsString() + u'%';                 // B50007%: the product and B50007x
        palavras = q.Fields(1).AsString().toLower() + u" basico"_s;   // "produto 50007 basico"
        barras = q.Fields(2).AsString();
    }
    ~Ambiente()
    {
        SetModalRunner(nullptr);
        delete dm;
        delete respostas;
        UsuarioApelido = apelidoAntes;
        DefineTipoBanco(0);
        conexoes.Devolve();
        SetUserTemporaryFolder(QString());
    }
};

Ambiente *ambiente = nullptr;
Ambiente &amb()
{
    if (!ambiente)
        ambiente = new Ambiente();
    return *ambiente;
}

struct Medida {
    double pesquisa = 0, chave = 0;   // mean seconds
    int linhas = 0;
    QString sqlPesquisa, sqlChave;
    QStringList chaves;
};
Medida g_basica, g_barras, g_palavras;

// The search through the dialog: the box ticked (when one), the text typed, Pesquisar timed,
// the result read through.
void MedePesquisa(benchmark::State &state, const char *caixa, const char *edit, const QString &texto, Medida &m)
{
    Ambiente &a = amb();
    auto *form = new TfrmAchaGra;
    QElapsedTimer relogio;
    qint64 total = 0;
    SetModalRunner([&](QDialog &d) {
        d.setResult(QDialog::Rejected);
        d.show();
        if (caixa)
            form->findChild<QCheckBox *>(QString::fromLatin1(caixa))->setChecked(true);
        form->findChild<QLineEdit *>(QString::fromLatin1(edit))->setText(texto);
        for (auto _ : state) {
            a.respostas->Clear();
            relogio.start();
            form->Pesquisar();
            Query &q = a.dm->qrDin_Grade();
            for (q.First(); !q.Eof(); q.Next()) {
            }
            total += relogio.nsecsElapsed();
        }
        d.hide();
        return d.result();
    });
    QString nada;
    form->LocalizaGrade(nada);
    SetModalRunner(nullptr);
    Query &q = a.dm->qrDin_Grade();
    m.sqlPesquisa = form->TextoPesquisa();
    m.chaves.clear();
    if (q.Active())
        for (q.First(); !q.Eof(); q.Next())
            m.chaves << u"('%1'::char(3),'%2'::char(5),%3,%4)"_s.arg(q.FieldByName(u"FILMAT"_s).AsString(),
                                                                    q.FieldByName(u"CODMAT"_s).AsString(),
                                                                    q.FieldByName(u"CODCOR"_s).AsString(),
                                                                    q.FieldByName(u"CODTAM"_s).AsString());
    m.linhas = int(m.chaves.size());
    if (m.chaves.isEmpty())
        state.SkipWithError("a pesquisa não achou itens");
    m.pesquisa = state.iterations() ? double(total) / 1e9 / double(state.iterations()) : 0;
    state.counters["linhas"] = m.linhas;
    delete form;
}

// The same items by key: the view's columns the grid shows and the price, rows read through.
void MedeChave(benchmark::State &state, Medida &m)
{
    Ambiente &a = amb();
    if (m.chaves.isEmpty()) {
        state.SkipWithError("sem chaves (a pesquisa não rodou)");
        return;
    }
    m.sqlChave = u"SELECT IPR.REFPRO,IPR.DESMAT,IPR.ESPMAT,IPR.ITEDIV,IPR.ITESUB,IPR.REFBAS,IPR.FILMAT,IPR.CODMAT,"
                 "IPR.CODCOR,IPR.CODTAM,IPR.SIGNAT,PRE.PRECOV"
                 "  FROM (VALUES %1) CHA (FILMAT, CODMAT, CODCOR, CODTAM)"
                 "  JOIN TV_IPR_FAST IPR ON IPR.FILMAT = CHA.FILMAT AND IPR.CODMAT = CHA.CODMAT"
                 "   AND IPR.CODCOR = CHA.CODCOR AND IPR.CODTAM = CHA.CODTAM"
                 "  JOIN TT_PRE PRE ON PRE.FILMAT = IPR.FILMAT AND PRE.CODMAT = IPR.CODMAT"
                 "   AND PRE.CODCOR = IPR.CODCOR AND PRE.CODTAM = IPR.CODTAM AND PRE.FILPRE = '001' AND PRE.CODPRE = 1"
                 " ORDER BY IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB"_s.arg(m.chaves.join(u','));
    Query q(a.db);
    q.SQL().SetText(m.sqlChave);
    QElapsedTimer relogio;
    qint64 total = 0;
    for (auto _ : state) {
        q.Close();
        relogio.start();
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
        }
        total += relogio.nsecsElapsed();
    }
    if (q.RecordCount() != m.chaves.size())
        state.SkipWithError("o select por chave não leu as mesmas linhas");
    m.chave = double(total) / 1e9 / double(state.iterations());
}

void BM_GradePesquisaBasica(benchmark::State &state) { MedePesquisa(state, "ckREFBAS", "edREFBAS", amb().basica, g_basica); }
BENCHMARK(BM_GradePesquisaBasica)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_GradeBasicaPorChave(benchmark::State &state) { MedeChave(state, g_basica); }
BENCHMARK(BM_GradeBasicaPorChave)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GradePesquisaBarras(benchmark::State &state) { MedePesquisa(state, "ckREFEAN", "edREFEAN", amb().barras, g_barras); }
BENCHMARK(BM_GradePesquisaBarras)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_GradeBarrasPorChave(benchmark::State &state) { MedeChave(state, g_barras); }
BENCHMARK(BM_GradeBarrasPorChave)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GradePesquisaPalavras(benchmark::State &state)
{
    MedePesquisa(state, nullptr, "edFonetica", amb().palavras, g_palavras);
}
BENCHMARK(BM_GradePesquisaPalavras)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_GradePalavrasPorChave(benchmark::State &state) { MedeChave(state, g_palavras); }
BENCHMARK(BM_GradePalavrasPorChave)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GradeRazoes(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const std::pair<const char *, Medida *> medidas[] = {
        {"referência básica", &g_basica}, {"código de barras", &g_barras}, {"palavras", &g_palavras}};
    for (const auto &[nome, m] : medidas) {
        ImprimePlano(amb().db, nome, m->sqlPesquisa);
        const QByteArray porChave = QByteArray(nome) + " por chave";
        ImprimePlano(amb().db, porChave.constData(), m->sqlChave);
        std::fprintf(stderr, "%s: %d linhas, pesquisa %.1f ms, por chave %.1f ms, razão %.1f\n", nome, m->linhas,
                     m->pesquisa * 1000, m->chave * 1000, m->chave > 0 ? m->pesquisa / m->chave : 0.0);
        if (m->chave > 0)
            state.counters[nome] = m->pesquisa / m->chave;
    }
    delete ambiente;
    ambiente = nullptr;
}
BENCHMARK(BM_GradeRazoes)->Iterations(1);

}  // namespace
