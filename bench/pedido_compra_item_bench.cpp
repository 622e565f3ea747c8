// An item entered into the purchase order of 100 items (branch 001, number 900001, supplier
// 800001) on the large store of bench/gera_estoque.sql, by each kind of code the buyer types:
// the grade reference, the supplier's reference, the barcode, the product code and the basic
// reference of a product of ten grade items (the last two open the colour and size choice,
// which is cancelled; they are timed as lookups only). Two measures per kind: the lookup alone (what LocalizaReferencia reads before
// the item is known), and the whole entry as the buyer makes it on the screen (Insert, the code
// typed into the search cell, Enter: lookup, PreencheItem with the supplier's row, the simulated
// taxes and the product's detail), with "Busca Estatísticas" on and off, the screen's first
// entry (its statements prepared then) apart. Beside them, in the same run, a plain select of
// the grade item by its key. The lookup's plans are printed once.
//
// Environment as bench/estoque_bench.cpp (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS,
// LJ_BENCH_ESTOQUE_DB). Run only these with: bench/run.sh --benchmark_filter=PedidoItem
#include "conexoes_sessao.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljusessao.h"
#include "fumaca.h"
#include "loja_estoque.h"
#include "mediana.h"
#include "planos.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "lookups/ljdlcgra.h"
#include "lookups/ljdlcref.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljflcref.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/ljfdescontos.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QPushButton>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace pedido_compra_item_bench {

// The grade item the codes name: item n = 123000 of the generator (product 12300, supplier
// 800001, as n % 1000 = 0; item 1000, product 100, in the smoke run's store), and its codes.
struct Codigo {
    const char *tipo;
    QString texto;
};
const qint64 kItem = Tamanho(123000, 1000);
const QString kCodigoProduto = QString::number(kItem / 10 + 1);
const Codigo kCodigos[] = {
    {"referência da grade", u"R"_s + QString::number(kItem)},
    {"referência do fornecedor", u"F1-"_s + QString::number(kItem)},
    {"código de barras", QString::number(7890000000000 + kItem)},
    {"código do produto", kCodigoProduto},
    {"referência básica (10 itens)", u"B"_s + QString::number(kItem / 10)},
};

// The operations of other units the entry calls, doing nothing.
class AcoesBench : public AcoesPedCompra {
public:
    bool SalvaPedido() override { return false; }
    void CarregaPoliticasFreteFornecedor() override {}
    void CalculaDescontoPedido() override {}
    void AtualizaTotaisPedido() override {}
    bool CalculaFretePedido(bool, bool) override { return true; }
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
    std::unique_ptr<TfrmAchaPar> achaPar;   // the supplier typed on a new order

    Ambiente()
    {
        banco = BancoLojaEstoque();
        conexoes.geral->Close();
        conexoes.geral->Open(testdb::params(banco));
        conexoes.db->Close();
        conexoes.db->Open(testdb::params(banco));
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
        achaPar = std::make_unique<TfrmAchaPar>();
        // every dialog the entry would open (the basic reference's choice) is cancelled
        SetModalRunner([](QDialog &) { return int(QDialog::Rejected); });
    }
    ~Ambiente()
    {
        SetModalRunner(nullptr);
        achaPar.reset();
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

// The plain select of the grade item by its key, timed.
qint64 selectSimples(Connection &c)
{
    QElapsedTimer t;
    t.start();
    Query q(&c);
    q.SQL().SetText(u"SELECT * FROM TT_GRA WHERE FILMAT = :F AND CODMAT = :M AND CODCOR = CAST(:C AS INTEGER)"
                    " AND CODTAM = CAST(:T AS INTEGER)"_s);
    q.ParamByName(u"F"_s).SetAsString(u"001"_s);
    q.ParamByName(u"M"_s).SetAsString(kCodigoProduto.rightJustified(5));
    q.ParamByName(u"C"_s).SetAsInteger(1);
    q.ParamByName(u"T"_s).SetAsInteger(11);
    q.Open();
    benchmark::DoNotOptimize(q.RecordCount());
    return t.nsecsElapsed();
}

// The lookup alone, per kind of code.
void BM_PedidoItemLocaliza(benchmark::State &state)
{
    Ambiente &a = ambiente();
    const Codigo &codigo = kCodigos[state.range(0)];
    state.SetLabel(codigo.tipo);
    std::vector<qint64> tempos, simples;
    QString achado;
    for (auto _ : state) {
        QString c = codigo.texto;
        QElapsedTimer t;
        t.start();
        const bool achou = a.achaRef->LocalizaReferencia(c, u"001"_s, u"800001"_s, u"F"_s);
        tempos.push_back(t.nsecsElapsed());
        state.SetIterationTime(tempos.back() / 1e9);
        achado = achou ? c : u"(nenhum)"_s;
        simples.push_back(selectSimples(*a.conexoes.geral));
    }
    if (!a.respostas.Texts().isEmpty()) {
        std::fprintf(stderr, "  mensagens: %s\n", qPrintable(a.respostas.Texts().join(u" | "_s)));
        a.respostas.Clear();
    }
    state.counters["mediana_ms"] = Mediana(tempos);
    state.counters["select_ms"] = Mediana(simples);
    std::fprintf(stderr, "localiza %s (%s): mediana %.3f ms, select simples %.3f ms, achou %s\n", codigo.tipo,
                 qPrintable(codigo.texto), Mediana(tempos), Mediana(simples), qPrintable(achado));
}
BENCHMARK(BM_PedidoItemLocaliza)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(30));

// The screen with order 900001 open on its items tab, or a new order of supplier 800001.
struct Tela {
    Ambiente &a;
    AcoesBench acoes;
    std::unique_ptr<TdmPedCompra> dm;
    std::unique_ptr<TfrmPedCompra> frm;

    Tela(Ambiente &amb, bool estatisticas, bool novo = false) : a(amb)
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
        if (novo) {
            QTest::mouseClick(frm->findChild<QPushButton *>(u"btNovo"_s), Qt::LeftButton);
            QApplication::processEvents();
            auto *filial = frm->findChild<DBComboBox *>(u"DBComboFILFOR"_s);
            const int indice = filial->findData(u"001"_s);
            filial->setCurrentIndex(indice);
            Q_EMIT filial->activated(indice);
            QApplication::setActiveWindow(frm.get());
            auto *codigo = frm->findChild<QLineEdit *>(u"DBCODFOR"_s);
            codigo->setFocus();
            codigo->selectAll();
            QTest::keyClicks(codigo, u"800001"_s);
            QTest::keyClick(codigo, Qt::Key_Return);
        } else {
            auto *e = frm->findChild<QLineEdit *>(u"EditCodigo"_s);
            e->setFocus();
            e->clear();
            QTest::keyClicks(e, u"900001"_s);
            QTest::keyClick(e, Qt::Key_Return);
        }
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
    DBGrid *grade() const { return frm->findChild<DBGrid *>(u"DBGridItens"_s); }
    // Insert, the code into the new row's search cell, Enter; true when a row was added.
    bool entra(const QString &codigo)
    {
        Query &q = *dm->Item;
        const int antes = q.RecordCount();
        DBGrid *g = grade();
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Insert);
        QApplication::processEvents();
        const int linha = q.InsertingAt() >= 0 ? q.InsertingAt() : q.RecNo() - 1;
        const QModelIndex i = g->model()->index(linha, g->ColumnIndex(u"CODBUS"_s));
        g->setCurrentIndex(i);
        g->edit(i);
        auto *e = g->findChild<QLineEdit *>();
        if (!e)
            return false;
        QTest::keyClicks(e, codigo);
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return q.RecordCount() == antes + 1;
    }
    // The entered row taken out again (never saved), so that each entry meets the same order.
    void desfaz()
    {
        Query &q = *dm->Item;
        if (q.Editing())
            q.Post();
        if (q.RecordCount() > 100) {
            q.Last();
            q.Delete();
        }
    }
};

void BM_PedidoItemEntrada(benchmark::State &state)
{
    Ambiente &a = ambiente();
    const Codigo &codigo = kCodigos[state.range(0)];
    const bool estatisticas = state.range(1) != 0;
    state.SetLabel(QStringLiteral("%1, estatísticas %2").arg(QString::fromUtf8(codigo.tipo),
                                                             estatisticas ? u"ligadas"_s : u"desligadas"_s)
                       .toStdString());
    // a new screen's first entry
    double primeira = 0;
    {
        Tela nova(a, estatisticas);
        if (!nova.frm->EmEdicao) {
            state.SkipWithError("o pedido 900001 não abriu");
            return;
        }
        QElapsedTimer t;
        t.start();
        const bool entrou = nova.entra(codigo.texto);
        primeira = t.nsecsElapsed() / 1e6;
        if (!entrou) {
            const std::string erro = QString(u"o item não entrou: "_s + a.respostas.Texts().join(u" | "_s)).toStdString();
            state.SkipWithError(erro.c_str());
            return;
        }
        nova.desfaz();
    }
    Tela tela(a, estatisticas);
    tela.entra(codigo.texto);
    tela.desfaz();
    std::vector<qint64> tempos, simples;
    int linhas = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        tela.entra(codigo.texto);
        tempos.push_back(t.nsecsElapsed());
        state.SetIterationTime(tempos.back() / 1e9);
        linhas = tela.dm->Item->RecordCount();
        tela.desfaz();
        simples.push_back(selectSimples(*a.conexoes.geral));
    }
    if (!a.respostas.Texts().isEmpty()) {
        std::fprintf(stderr, "  mensagens: %s\n", qPrintable(a.respostas.Texts().join(u" | "_s)));
        a.respostas.Clear();
    }
    state.counters["mediana_ms"] = Mediana(tempos);
    state.counters["primeira_ms"] = primeira;
    state.counters["select_ms"] = Mediana(simples);
    state.counters["itens"] = linhas;
    std::fprintf(stderr,
                 "entrada por %s, estatísticas %s: mediana %.3f ms (primeira de uma tela nova %.3f ms), select simples "
                 "%.3f ms, %d itens\n",
                 codigo.tipo, estatisticas ? "ligadas" : "desligadas", Mediana(tempos), primeira, Mediana(simples),
                 linhas);
}
BENCHMARK(BM_PedidoItemEntrada)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Vezes(20));

// Items entered one after another into a new order of supplier 800001 as the buyer enters them
// (Insert, the grade reference typed into the grid, Enter; the quantity; the item's discounts,
// the supplier's for the item accepted in their dialog), kSequencia of them (the grade items
// n = 0, 1000, 2000... of the store, the supplier's): the median entry of the first kFaixa beside
// that of the last kFaixa, with the requests to the server of each. An entry should cost the
// same at the thousandth item as at the first.
const int kSequencia = Tamanho(1000, 20);
const int kFaixa = Tamanho(50, 5);
const int kPasso = Tamanho(1000, 1);   // item n = k * kPasso

// The supplier's discount of each item of the sequence, which the item's discounts copy
// (idempotent): %1 items, %2 apart.
const char *const kDescontosSequencia = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
INSERT INTO tt_dxg (codfil, filmat, codmat, codcor, codtam, filfor, codfor, numdes, descon, tipdes)
SELECT '001', i.filmat, i.codmat, i.codcor, i.codtam, '001', '800001', 1, 5, '1'
  FROM (SELECT to_char(1 + (n / 10) / 90000, 'FM000') AS filmat, lpad(((n / 10) % 90000 + 1)::text, 5) AS codmat,
               (n % 10) / 2 + 1 AS codcor, 11 + n % 2 AS codtam
          FROM generate_series(0, %1 - 1) k, LATERAL (SELECT k * %2 AS n) x) i
 WHERE NOT EXISTS (SELECT 1 FROM tt_dxg d WHERE d.codfil = '001' AND d.filmat = i.filmat AND d.codmat = i.codmat
                      AND d.codcor = i.codcor AND d.codtam = i.codtam AND d.filfor = '001' AND d.codfor = '800001');
)SQL";

void BM_PedidoItemEntradaSequencia(benchmark::State &state)
{
    Ambiente &a = ambiente();
    testdb::superuserExec(a.banco, QString::fromUtf8(kDescontosSequencia).arg(kSequencia).arg(kPasso));
    std::vector<qint64> primeiras, ultimas, cpuPrimeiras, cpuUltimas;
    std::vector<qint64> idasPrimeiras, idasUltimas;
    // the program's own time (this thread's processor time), apart from the server's
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    int linhas = 0;
    // the discounts' dialog closed with its OK, any other cancelled
    SetModalRunner([](QDialog &d) {
        if (auto *descontos = qobject_cast<TFrmDescontos *>(&d)) {
            descontos->btOkClick();
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    const auto volta = qScopeGuard([] { SetModalRunner([](QDialog &) { return int(QDialog::Rejected); }); });
    for (auto _ : state) {
        Tela tela(a, false, true);
        if (!tela.frm->EmEdicao) {
            state.SkipWithError("o pedido novo não abriu");
            return;
        }
        QElapsedTimer total;
        total.start();
        for (int k = 0; k < kSequencia; ++k) {
            const QString referencia = u"R"_s + QString::number(qint64(k) * kPasso);
            const quint64 idas = a.conexoes.geral->RoundTrips() + a.conexoes.db->RoundTrips();
            QElapsedTimer t;
            t.start();
            const qint64 cpuAntes = cpu();
            if (!tela.entra(referencia)) {
                const std::string erro =
                    QString(u"o item %1 não entrou: "_s.arg(referencia) + a.respostas.Texts().join(u" | "_s)).toStdString();
                state.SkipWithError(erro.c_str());
                return;
            }
            tela.frm->DefineCampoItem(u"QTDPED"_s, 3);
            tela.frm->AbrirDescontos();
            const qint64 tempo = t.nsecsElapsed(), tempoCpu = cpu() - cpuAntes;
            const qint64 n = qint64(a.conexoes.geral->RoundTrips() + a.conexoes.db->RoundTrips() - idas);
            if (k < kFaixa) {
                primeiras.push_back(tempo);
                cpuPrimeiras.push_back(tempoCpu);
                idasPrimeiras.push_back(n);
            } else if (k >= kSequencia - kFaixa) {
                ultimas.push_back(tempo);
                cpuUltimas.push_back(tempoCpu);
                idasUltimas.push_back(n);
            }
        }
        state.SetIterationTime(total.nsecsElapsed() / 1e9);
        linhas = tela.dm->Item->RecordCount();
        if (tela.dm->Item->Editing())
            tela.dm->Item->Cancel();
    }
    if (!a.respostas.Texts().isEmpty()) {
        std::fprintf(stderr, "  mensagens: %s\n", qPrintable(a.respostas.Texts().join(u" | "_s)));
        a.respostas.Clear();
    }
    const double p = Mediana(primeiras), u = Mediana(ultimas), cp = Mediana(cpuPrimeiras), cu = Mediana(cpuUltimas);
    state.counters["primeiras_ms"] = p;
    state.counters["ultimas_ms"] = u;
    state.counters["razao"] = p > 0 ? u / p : 0;
    state.counters["cpu_primeiras_ms"] = cp;
    state.counters["cpu_ultimas_ms"] = cu;
    state.counters["itens"] = linhas;
    // (Mediana takes nanoseconds and gives milliseconds: the counts come back as they were)
    std::fprintf(stderr,
                 "entrada de %d itens num pedido novo: itens 1-%d mediana %.3f ms (CPU do programa %.3f ms, %.0f idas), "
                 "itens %d-%d mediana %.3f ms (CPU %.3f ms, %.0f idas), razão %.2f (CPU %.2f)\n",
                 kSequencia, kFaixa, p, cp, Mediana(idasPrimeiras) * 1e6, kSequencia - kFaixa + 1, kSequencia, u, cu,
                 Mediana(idasUltimas) * 1e6, p > 0 ? u / p : 0.0, cp > 0 ? cu / cp : 0.0);
}
BENCHMARK(BM_PedidoItemEntradaSequencia)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The lookup's statements with the codes' values, their plans (once).
void BM_PedidoItemPlanos(benchmark::State &state)
{
    Ambiente &a = ambiente();
    for (auto _ : state) {
    }
    Connection &c = *a.conexoes.geral;
    for (const Codigo &codigo : kCodigos) {
        const QString v = QuotedStr(codigo.texto);
        ImprimePlano(&c, codigo.tipo,
                     u"SELECT GRA.REFPRO FROM TT_GRA GRA WHERE GRA.REFPRO = %1"
                     " UNION ALL SELECT PRO.CODMAT FROM TT_GRA GRA JOIN TT_PRO PRO ON GRA.FILMAT = PRO.FILMAT"
                     " AND GRA.CODMAT = PRO.CODMAT WHERE PRO.REFBAS = %1"
                     " UNION ALL SELECT EAN.CODMAT FROM TT_EAN EAN WHERE EAN.CODEAN = %1"
                     " UNION ALL SELECT PRO.CODMAT FROM TT_GRA GRA JOIN TT_PRO PRO ON GRA.FILMAT = PRO.FILMAT"
                     " AND GRA.CODMAT = PRO.CODMAT WHERE PRO.CODMAT = %1"
                     " UNION ALL SELECT REF.REFFOR FROM TT_REF REF WHERE REF.FILFOR = '001' AND REF.CODFOR = '800001'"
                     " AND REF.TIPFOR = 'F' AND REF.REFFOR = %1"_s.arg(v));
    }
}
BENCHMARK(BM_PedidoItemPlanos)->Iterations(Vezes(1));

} // namespace pedido_compra_item_bench
