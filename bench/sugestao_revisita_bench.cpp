// "&Sugestão" (Alt+S) on a purchase order of 300 items (branch 001, number 900300, supplier
// 800001, made here from the generator's grade items as order 900001) on the large store of
// bench/gera_estoque.sql: the suggestion dialog is cancelled at once, so what is timed is the
// totals and the revisit of every item (each reloaded from its grade reference, its values
// worked out again, the branch's purchase rule read), with "Busca Estatísticas" on and off.
// Each run opens the order on a new screen first (not timed). Beside it, in the same run, the
// plain select of the order's 300 TT_IPE rows by its key and the order's items opened again as
// the screen opens them (with "Busca Estatísticas" as the run has it).
//
// Environment as bench/estoque_bench.cpp (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS,
// LJ_BENCH_ESTOQUE_DB). Run only these with: bench/run.sh --benchmark_filter=SugestaoRevisita
#include "conexoes_sessao.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljusessao.h"
#include "fumaca.h"
#include "loja_estoque.h"
#include "mediana.h"
#include "lookups/ljdlcgra.h"
#include "lookups/ljdlcref.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflcref.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/ljfsgcom.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace sugestao_revisita_bench {

const int kItens = 300;

// Order 900300: 900001's header, 300 items of distinct grade items spread over the store.
const char *const kPedido300 = R"SQL(
DELETE FROM tt_ipe WHERE codfil = '001' AND numped = '  900300';
DELETE FROM tt_ped WHERE codfil = '001' AND numped = '  900300';
CREATE TEMP TABLE pedido_300 AS SELECT * FROM tt_ped WHERE codfil = '001' AND numped = '  900001';
UPDATE pedido_300 SET numped = '  900300';
INSERT INTO tt_ped SELECT * FROM pedido_300;
DROP TABLE pedido_300;
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest, qtdped,
                    valcon, qtdite, unicom, univen, vlruni, vlrdes, vlrite, vlrfre, ipiite, icmite, filent, codmul,
                    codmoe, qtdcan, qtdent)
SELECT '001', '  900300', row_number() OVER (ORDER BY g.refpro), row_number() OVER (ORDER BY g.refpro),
       lpad(nextval('sqipe')::text, 10, ' '), g.filmat, g.codmat, g.codcor, g.codtam, g.refpro, 'A', 12, 1, 12,
       'CX', 'UN', 10.5, 0, 126, 0, 5, 18, '001', 0, 0, 0, 0
  FROM (SELECT gra.* FROM tt_gra gra ORDER BY gra.refpro LIMIT 300) g;
)SQL";

// The order screen's operations of other units: the save never runs here.
class AcoesBench : public AcoesPedCompra {
public:
    bool SalvaPedido() override { return false; }
};

struct Ambiente {
    QString banco;
    ConexoesSessaoEmprestadas conexoes;
    ScriptedAnswerer respostas;
    std::unique_ptr<TdmAchaGra> dmGra;
    std::unique_ptr<TfrmAchaGra> achaGra;
    std::unique_ptr<TdmAchaRef> dmRef;
    std::unique_ptr<TdmBuscaProdRef> dmBusca;
    std::unique_ptr<TFrmBuscaProdRef> busca;
    std::unique_ptr<TfrmAchaRef> achaRef;

    Ambiente()
    {
        banco = BancoLojaEstoque();
        conexoes.geral->Close();
        conexoes.geral->Open(testdb::params(banco));
        conexoes.db->Close();
        conexoes.db->Open(testdb::params(banco));
        conexoes.geral->ExecuteDirect(QString::fromUtf8(kPedido300));
        InicializaSessao();
        DefineTipoBanco(1);
        TipoBancoLogin = 1;
        FilialTrabalho = UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     1"_s;
        UsuarioApelido = u"BENCH"_s;
        PermissoesSessao.fill(true, NumeroPermissoes);
        dmGra = std::make_unique<TdmAchaGra>(*conexoes.geral);
        achaGra = std::make_unique<TfrmAchaGra>();
        dmRef = std::make_unique<TdmAchaRef>(*conexoes.geral);
        dmBusca = std::make_unique<TdmBuscaProdRef>(*conexoes.geral);
        busca = std::make_unique<TFrmBuscaProdRef>();
        achaRef = std::make_unique<TfrmAchaRef>();
        // the suggestion dialog (and any other) is cancelled as soon as it shows
        SetModalRunner([](QDialog &) { return int(QDialog::Rejected); });
    }
    ~Ambiente()
    {
        SetModalRunner(nullptr);
        delete Frmsugcom;
        Frmsugcom = nullptr;
        achaRef.reset();
        busca.reset();
        dmBusca.reset();
        dmRef.reset();
        achaGra.reset();
        dmGra.reset();
        conexoes.Devolve();
    }
};

Ambiente &ambiente()
{
    static Ambiente *a = new Ambiente;
    return *a;
}

// The screen with order 900300 open on its items tab.
struct Tela {
    AcoesBench acoes;
    std::unique_ptr<TdmPedCompra> dm;
    std::unique_ptr<TfrmPedCompra> frm;

    Tela(Ambiente &a, bool estatisticas)
    {
        dm = std::make_unique<TdmPedCompra>(*a.conexoes.geral);
        frm = std::make_unique<TfrmPedCompra>(nullptr, dm.get());
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        frm->SetAcoes(&acoes);
        frm->resize(1100, 640);
        frm->show();
        QApplication::setActiveWindow(frm.get());
        QApplication::processEvents();
        frm->findChild<QCheckBox *>(u"ckEstatisticas"_s)->setChecked(estatisticas);
        auto *e = frm->findChild<QLineEdit *>(u"EditCodigo"_s);
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, u"900300"_s);
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
        frm->findChild<QTabWidget *>(u"pcPedido"_s)->setCurrentIndex(1);
        QApplication::processEvents();
    }
    ~Tela()
    {
        if (dm->Item->Active() && dm->Item->Editing())
            dm->Item->Cancel();
        frm.reset();
        dm.reset();
    }
};

qint64 selectSimples(Connection &c)
{
    QElapsedTimer t;
    t.start();
    Query q(&c);
    q.SQL().SetText(u"SELECT * FROM TT_IPE WHERE CODFIL = CAST(:CODFIL AS BPCHAR) AND NUMPED = CAST(:NUMPED AS BPCHAR)"
                    " AND CODMUL = 0 ORDER BY ORDITE"_s);
    q.ParamByName(u"CODFIL"_s).SetAsString(u"001"_s);
    q.ParamByName(u"NUMPED"_s).SetAsString(u"  900300"_s);
    q.Open();
    benchmark::DoNotOptimize(q.RecordCount());
    return t.nsecsElapsed();
}

void BM_SugestaoRevisita(benchmark::State &state)
{
    Ambiente &a = ambiente();
    const bool estatisticas = state.range(0) != 0;
    state.SetLabel(estatisticas ? "estatísticas ligadas" : "estatísticas desligadas");
    std::vector<qint64> tempos, simples, reabertura;
    int itens = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tela = std::make_unique<Tela>(a, estatisticas);
        if (!tela->frm->EmEdicao || tela->dm->Item->RecordCount() != kItens) {
            state.SkipWithError("o pedido 900300 não abriu com 300 itens");
            return;
        }
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        tela->acoes.Sugestao();
        tempos.push_back(t.nsecsElapsed());
        state.SetIterationTime(tempos.back() / 1e9);
        state.PauseTiming();
        itens = tela->dm->Item->RecordCount();
        // the order's items opened again as the screen opens them (its statistics as chosen)
        t.restart();
        tela->dm->AbreItens(tela->frm->DefineParametrosItens());
        reabertura.push_back(t.nsecsElapsed());
        tela.reset();
        simples.push_back(selectSimples(*a.conexoes.geral));
        state.ResumeTiming();
    }
    if (!a.respostas.Texts().isEmpty()) {
        std::fprintf(stderr, "  mensagens: %s\n", qPrintable(a.respostas.Texts().join(u" | "_s)));
        a.respostas.Clear();
    }
    state.counters["mediana_ms"] = Mediana(tempos);
    state.counters["select_ms"] = Mediana(simples);
    state.counters["reabertura_ms"] = Mediana(reabertura);
    state.counters["itens"] = itens;
    std::fprintf(stderr, "Alt+S num pedido de %d itens, estatísticas %s: mediana %.1f ms (%.2f ms por item), "
                         "select simples dos itens %.3f ms, os itens abertos de novo pela tela %.1f ms\n",
                 itens, estatisticas ? "ligadas" : "desligadas", Mediana(tempos), Mediana(tempos) / std::max(itens, 1),
                 Mediana(simples), Mediana(reabertura));
}
BENCHMARK(BM_SugestaoRevisita)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(5));

} // namespace sugestao_revisita_bench
