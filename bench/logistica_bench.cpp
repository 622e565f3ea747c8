// The load distribution screen ("Distribuição de Carga") on the last day of a year of a busy
// store (bench/gera_entregas.sql, through loja_entregas.h): the open DAVs of the last two days,
// the counter sales of those days waiting for their delivery, the day's open loads and the
// closed loads of the day before. The screen is opened offscreen on its own session, as the
// delivery staff open it, and each step of its loading is timed one by one on the real data
// module and screen: the two routines, the load query, the item query, the first view with its
// documents, a filter of the filter dialog and a switch of the view (screen steps until the
// window has painted). Each median is set beside the median of a plain SELECT of the same
// delivery items (the TT_IVO rows the item grid holds) on the same session. The sizes, the
// table of medians and ratios and the plans of the two queries (the statements inside the
// functions they call too) are printed at the end.
// Run only these with: bench/run.sh --benchmark_filter=Logistica
#include "conexoes_sessao.h"
#include "loja_entregas.h"
#include "mediana.h"
#include "planos.h"

#include "foundation/ljufnger_acesso.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "logistics/ljdfilog.h"
#include "logistics/ljdlogen.h"
#include "logistics/ljffilog.h"
#include "logistics/ljflogen.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "platform/sysutils.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace logistica_bench {

// The counter sales of the last two days whose goods go by delivery wait for a load, as the
// DAVs of those days do (the generator hands them over at once): open, nothing picked, in no
// volume. The rows changed are kept to be put back; the triggers stay off so the stamps stay.
const QString kNotasAguardando = uR"SQL(
SET session_replication_role = replica;
CREATE TABLE IF NOT EXISTS bench_logistica_notas AS
SELECT filvol, sequen, flgest, contem, seqvol, datsep FROM tt_ivo
 WHERE origem = 'V' AND flgest = 'E' AND filrom IS NULL;
UPDATE tt_ivo ivo SET flgest = 'A', contem = NULL, seqvol = NULL, datsep = NULL
  FROM bench_logistica_notas n WHERE ivo.filvol = n.filvol AND ivo.sequen = n.sequen;
)SQL"_s;
const QString kNotasDeVolta = uR"SQL(
SET session_replication_role = replica;
UPDATE tt_ivo ivo SET flgest = n.flgest, contem = n.contem, seqvol = n.seqvol, datsep = n.datsep
  FROM bench_logistica_notas n WHERE ivo.filvol = n.filvol AND ivo.sequen = n.sequen;
DROP TABLE bench_logistica_notas;
)SQL"_s;
const QString kVacuoItens = u"VACUUM (ANALYZE) tt_ivo"_s;

// What the routines would change: the delivery items, their loads and stamps.
const QString kRetrato = u"SELECT count(*) || '/' || count(filrom) || '/' || max(dathor)::text FROM tt_ivo"_s;

QString Consulta(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.Open();
    return q.Fields(0).AsString();
}

struct Ambiente {
    QString banco;
    QTemporaryDir pasta;
    ConexoesSessaoEmprestadas conexoes;
    ScriptedAnswerer *respostas = nullptr;
    TdmFiltroLogistica *dmFiltro = nullptr;
    TfrmFiltroLogistica *filtro = nullptr;
    TfrmLogisticaEntrega *tela = nullptr;
    QString retratoAntes;
    QString selectItens;   // the plain SELECT of the item grid's delivery items
    int itens = 0, itensSemCarga = 0, notas = 0, davs = 0;

    Ambiente()
    {
        banco = BancoLojaEntregas();
        testdb::superuserExec(banco, kNotasAguardando);
        testdb::superuserExec(banco, kVacuoItens);
        for (Connection *c : {conexoes.geral, conexoes.db}) {
            c->Close();
            c->Open(testdb::params(banco));
        }
        // the station: its own folders, a PostgreSQL login in branch 001, a signing code of
        // the benchmark's own for the screen's access row
        SetUserTemporaryFolder(pasta.filePath(u"tmp"_s));
        SetUserDataFolder(pasta.filePath(u"dados"_s));
        DefineTipoBanco(1);
        FilialTrabalho = u"001"_s;
        ServidorLogin = u"LOJARA_POSTGRESQL"_s;
        AccessSigning assinatura;
        assinatura.versao = [] { return u"7.00"_s; };
        assinatura.conecta = [](int codemp) { return 100 + codemp; };
        assinatura.defineConexaoAtual = [](const QString &) {};
        assinatura.assinaRegistroAcesso = [](int, const QString &, const QString &, const QDateTime &, int,
                                             const QString &, const QString &, int) {
            return u"0123456789ABCDEF0123456789ABCDEF"_s;
        };
        SetAccessSigning(assinatura);
        respostas = new ScriptedAnswerer;
        retratoAntes = Consulta(*conexoes.geral, kRetrato);

        dmFiltro = new TdmFiltroLogistica;
        filtro = new TfrmFiltroLogistica;
        tela = new TfrmLogisticaEntrega;
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1400, 800);
        tela->show();
        QApplication::processEvents();

        // the item grid's delivery items, unfiltered, for the plain SELECT of the same rows
        TdmLogisticaEntrega &dm = tela->Dados();
        Query todos(&dm.db_LogEnt());
        todos.SQL().Assign(TdmLogisticaEntrega::TextoMontagem());
        todos.ParamByName(u"FILIAL_LOGADA"_s).SetAsString(FilialTrabalho);
        todos.Open();
        QMap<QString, QStringList> chaves;   // the numbers of the items of each branch
        QSet<QString> documentosNotas, documentosDavs;
        for (todos.First(); !todos.Eof(); todos.Next()) {
            chaves[todos.FieldByName(u"FILVOL"_s).AsString()] << QuotedStr(todos.FieldByName(u"SEQUEN"_s).AsString());
            if (todos.FieldByName(u"FILROM"_s).AsString().isEmpty())
                ++itensSemCarga;
            (todos.FieldByName(u"ORIGEM"_s).AsString() == u"V"_s ? documentosNotas : documentosDavs)
                << todos.FieldByName(u"DOCUME"_s).AsString();
        }
        itens = todos.RecordCount();
        notas = int(documentosNotas.size());
        davs = int(documentosDavs.size());
        // by their key, as the primary key's index reads them
        QStringList porFilial;
        for (auto i = chaves.cbegin(); i != chaves.cend(); ++i)
            porFilial << u"(FILVOL = "_s + QuotedStr(i.key()) + u" AND SEQUEN IN ("_s + i.value().join(u", "_s) + u"))"_s;
        if (!porFilial.isEmpty())
            selectItens = u"SELECT * FROM TT_IVO WHERE "_s + porFilial.join(u" OR "_s);
    }
    ~Ambiente()
    {
        delete tela;
        delete filtro;
        delete dmFiltro;
        delete respostas;
        SetModalRunner(nullptr);
        SetAccessSigning(LibraryAccessSigning());
        const QString retratoDepois = Consulta(*conexoes.geral, kRetrato);
        if (retratoDepois != retratoAntes)
            std::fprintf(stderr, "logística: as rotinas mudaram itens de entrega (%s -> %s): havia o que fazer\n",
                         qPrintable(retratoAntes), qPrintable(retratoDepois));
        conexoes.Devolve();
        testdb::superuserExec(banco, kNotasDeVolta);
        testdb::superuserExec(banco, kVacuoItens);
        SetUserTemporaryFolder(QString());
        SetUserDataFolder(QString());
    }

    TdmLogisticaEntrega &Dados() const { return tela->Dados(); }
    QAbstractButton *Botao(const char *nome) const
    {
        return tela->findChild<QAbstractButton *>(QLatin1String(nome));
    }
    // The screen back on the items without load, as it opens.
    void VisaoSemCarga() const
    {
        if (!tela->ModoSemCarga())
            Botao("bt_SemCarga")->click();
    }
};

Ambiente *&ambiente()
{
    static Ambiente *a = nullptr;
    return a;
}
Ambiente &amb()
{
    if (!ambiente())
        ambiente() = new Ambiente;
    return *ambiente();
}

// The steps in the order of the table, with their medians (ms).
struct Passo {
    const char *nome;
    double mediana = 0;
    int vezes = 0;
};
std::vector<Passo> g_passos;
double g_select = 0;

void Registra(const char *nome, const std::vector<qint64> &tempos)
{
    g_passos.push_back({nome, Mediana(tempos), int(tempos.size())});
}

// Times each run of passo after an untimed prepara; the times one by one (ns). An error ends
// the benchmark with its text.
std::vector<qint64> Mede(benchmark::State &state, const std::function<void()> &passo,
                         const std::function<void()> &prepara = {})
{
    std::vector<qint64> tempos;
    QElapsedTimer relogio;
    try {
        for (auto _ : state) {
            if (prepara)
                prepara();
            relogio.start();
            passo();
            const qint64 ns = relogio.nsecsElapsed();
            tempos.push_back(ns);
            state.SetIterationTime(double(ns) / 1e9);
        }
    } catch (const Exception &e) {
        state.SkipWithError(e.Message().toStdString().c_str());
        return {};
    }
    state.counters["mediana_ms"] = Mediana(tempos);
    return tempos;
}

// The top nodes of a statement's plan as it ran (the rows each handed on, not its timing),
// and the server's planning and execution times: what the item query groups and sorts.
void ImprimeTopoDoPlano(Connection &c, const char *nome, const QString &sql, int nos)
{
    Query q(&c);
    q.SQL().SetText(u"EXPLAIN (ANALYZE, TIMING OFF, SUMMARY) "_s + sql);
    q.Open();
    std::fprintf(stderr, "  plano executado de %s:\n", nome);
    for (q.First(); !q.Eof(); q.Next()) {
        QString linha = q.Fields(0).AsString();
        if (!linha.contains(u" Time: "_s)) {
            if (nos <= 0 || !linha.contains(u"(cost="_s))
                continue;
            --nos;
        }
        const int custo = int(linha.indexOf(u"  (cost="_s));
        const int real = int(linha.indexOf(u"(actual "_s));
        if (custo >= 0 && real > custo)
            linha = linha.left(custo) + u" "_s + linha.mid(real);
        std::fprintf(stderr, "    %s\n", qPrintable(linha.trimmed()));
    }
}

// A screen step lasts until the window has painted what it shows.
void Pinta() { QApplication::processEvents(); }

void BM_LogisticaSelectItens(benchmark::State &state)
{
    Ambiente &a = amb();
    if (a.selectItens.isEmpty()) {
        state.SkipWithError("nenhum item de entrega na grade");
        return;
    }
    Query q(&a.Dados().db_LogEnt());
    q.SQL().SetText(a.selectItens);
    const auto tempos = Mede(state, [&] {
        q.Close();
        q.Open();
    });
    g_select = Mediana(tempos);
    state.counters["linhas"] = q.RecordCount();
}
BENCHMARK(BM_LogisticaSelectItens)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(51));

// The two routines as the screen calls them, each in its own committed transaction; an error
// would be shown through the answerer, so one shown fails the benchmark.
void Rotina(benchmark::State &state, const char *nome, const std::function<void()> &chamada)
{
    Ambiente &a = amb();
    a.respostas->Clear();
    const auto tempos = Mede(state, chamada);
    if (!a.respostas->Texts().isEmpty()) {
        state.SkipWithError(a.respostas->Texts().join(u' ').toStdString().c_str());
        return;
    }
    Registra(nome, tempos);
}

void BM_LogisticaCriaSeparacao(benchmark::State &state)
{
    Rotina(state, "CRIA_SEPARACAO('F') (abertura)", [] { amb().tela->CriaSeparacao(false, u'F'); });
}
BENCHMARK(BM_LogisticaCriaSeparacao)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(11));

void BM_LogisticaCriaSeparacaoCompleta(benchmark::State &state)
{
    Rotina(state, "CRIA_SEPARACAO_FULL('T') (Atualizar)", [] { amb().tela->CriaSeparacao(true, u'T'); });
}
BENCHMARK(BM_LogisticaCriaSeparacaoCompleta)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(11));

void BM_LogisticaVinculaRomaneio(benchmark::State &state)
{
    Rotina(state, "VINCULA_ROMANEIO", [] { amb().tela->VinculaRomaneio(); });
}
BENCHMARK(BM_LogisticaVinculaRomaneio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(11));

// The two queries reopened on the screen's data module as the loading opens them
// (unfiltered, the item query with the work branch); the screen is loaded again afterwards.
void Reabre(benchmark::State &state, Query *q, const char *nome, const char *contador)
{
    Ambiente &a = amb();
    const auto tempos = Mede(state, [q] {
        q->Close();
        q->SetFiltered(false);
        if (Param *filial = q->FindParam(u"FILIAL_LOGADA"_s))
            filial->SetAsString(FilialTrabalho);
        q->Open();
    });
    state.counters[contador] = q->RecordCount();
    a.tela->CarregaDados();
    Registra(nome, tempos);
}

void BM_LogisticaConsultaCargas(benchmark::State &state)
{
    Reabre(state, amb().Dados().qr_Cargas, "consulta das cargas (qr_Cargas)", "cargas");
}
BENCHMARK(BM_LogisticaConsultaCargas)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(11));

void BM_LogisticaConsultaItens(benchmark::State &state)
{
    Reabre(state, amb().Dados().qr_Montagem, "consulta dos itens (qr_Montagem)", "itens");
}
BENCHMARK(BM_LogisticaConsultaItens)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(21));

// The first view of a loading (its step 7): the data just read, the screen still on the load
// view, then the items without load with their documents and totals.
void BM_LogisticaPrimeiraVisao(benchmark::State &state)
{
    Ambiente &a = amb();
    TdmLogisticaEntrega &dm = a.Dados();
    const auto tempos = Mede(
        state,
        [&] {
            a.tela->AlternaVisao(false);
            Pinta();
        },
        [&] {
            if (a.tela->ModoSemCarga())
                a.Botao("bt_SemCarga")->click();
            dm.AbreDados(FilialTrabalho);
            dm.IniciaTotaisCargas();
            dm.qr_Cargas->First();
            dm.qr_CargasCombo->First();
            dm.qr_Montagem->First();
            Pinta();
        });
    state.counters["documentos"] = dm.qr_Pedidos->RecordCount();
    if (!a.tela->ModoSemCarga() || dm.qr_Pedidos->IsEmpty())
        state.SkipWithError("a primeira visão não mostrou os documentos sem carga");
    a.tela->CarregaDados();
    Registra("primeira visão com seus documentos", tempos);
}
BENCHMARK(BM_LogisticaPrimeiraVisao)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(11));

// A button pressed to change the screen and pressed again to undo it, each press timed until
// the window has painted: the change in every run, its undoing before the next run whenever
// mudada tells the screen still shows the change; repoe then brings the screen back to where
// the change starts (untimed).
struct IdaEVolta {
    std::vector<qint64> ida, volta;
};
IdaEVolta MedeBotao(benchmark::State &state, QAbstractButton *botao, const std::function<bool()> &mudada,
                    const std::function<void()> &repoe)
{
    IdaEVolta tempos;
    QElapsedTimer relogio;
    const auto aperta = [botao] {
        botao->click();
        Pinta();
    };
    tempos.ida = Mede(state, aperta, [&] {
        if (!mudada())
            return;
        relogio.start();
        aperta();
        tempos.volta.push_back(relogio.nsecsElapsed());
        repoe();
        Pinta();
    });
    if (!mudada()) {
        state.SkipWithError("a tela não mudou");
        return tempos;
    }
    aperta();
    repoe();
    return tempos;
}

// A filter of the filter dialog (the customers of a city, one in five), applied (F6, the
// dialog answered by its OK) and switched off again (which turns to the load view).
void BM_LogisticaFiltro(benchmark::State &state)
{
    Ambiente &a = amb();
    SetModalRunner([&](QDialog &d) {
        d.setResult(QDialog::Rejected);
        d.show();
        for (QCheckBox *c : d.findChildren<QCheckBox *>())
            c->setChecked(false);
        a.filtro->findChild<QCheckBox *>(u"ck_Cidade"_s)->setChecked(true);
        a.filtro->findChild<QLineEdit *>(u"ed_Cidade"_s)->setText(u"CAMPINAS"_s);
        a.filtro->bt_OkClick();
        d.hide();
        return d.result();
    });
    int documentos = 0;
    const IdaEVolta tempos = MedeBotao(
        state, a.Botao("bt_Filtros"),
        [&] {
            documentos = a.Dados().qr_Pedidos->RecordCount();
            return a.tela->FiltroAtivo() && !a.tela->FiltroItens().isEmpty();
        },
        [&] { a.VisaoSemCarga(); });
    SetModalRunner(nullptr);
    state.counters["documentos"] = documentos;
    Registra("filtro (cidade) aplicado", tempos.ida);
    Registra("filtro desligado", tempos.volta);
}
BENCHMARK(BM_LogisticaFiltro)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(11));

// The view button (F2): to the load view on the first load, and back to the items without load.
void BM_LogisticaTrocaVisao(benchmark::State &state)
{
    Ambiente &a = amb();
    a.VisaoSemCarga();
    const IdaEVolta tempos = MedeBotao(state, a.Botao("bt_SemCarga"), [&] { return !a.tela->ModoSemCarga(); }, [] {});
    Registra("troca de visão: para as cargas", tempos.ida);
    Registra("troca de visão: de volta aos itens sem carga", tempos.volta);
}
BENCHMARK(BM_LogisticaTrocaVisao)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(11));

// The whole of a loading (VINCULA_ROMANEIO, both queries, totals, first view) and the whole
// opening of a second screen on a session of its own (the access row, CRIA_SEPARACAO, the
// loading, the first painting).
void BM_LogisticaCarregaDados(benchmark::State &state)
{
    Ambiente &a = amb();
    Registra("CarregaDados inteiro", Mede(state, [&] {
                 a.tela->CarregaDados();
                 Pinta();
             }));
}
BENCHMARK(BM_LogisticaCarregaDados)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(5));

void BM_LogisticaAbertura(benchmark::State &state)
{
    amb();
    TfrmLogisticaEntrega *outra = nullptr;
    const auto tempos = Mede(
        state,
        [&] {
            outra = new TfrmLogisticaEntrega;
            outra->setAttribute(Qt::WA_DeleteOnClose, false);
            outra->resize(1400, 800);
            outra->show();
            Pinta();
        },
        [&] {
            delete outra;
            outra = nullptr;
        });
    delete outra;
    Registra("abertura da tela inteira", tempos);
}
BENCHMARK(BM_LogisticaAbertura)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(5));

// The reads of an opening, each on a session of its own as a new screen opens it (so each
// meets a server process that has read nothing yet): the connection with its access row,
// CRIA_SEPARACAO('F'), VINCULA_ROMANEIO, the load query (and its copy for the item's
// drop-down), the item query. With the first view and the painting ("primeira visão") they
// are the opening of the screen.
void BM_LogisticaAberturaPorPartes(benchmark::State &state)
{
    amb();
    std::vector<qint64> conexao, cria, vincula, cargas, itens;
    QElapsedTimer relogio, total;
    const auto marca = [&](std::vector<qint64> &tempos) {
        tempos.push_back(relogio.nsecsElapsed());
        relogio.start();
    };
    try {
        for (auto _ : state) {
            total.start();
            relogio.start();
            TdmLogisticaEntrega dm;
            dm.Conecta();
            marca(conexao);
            dm.CriaSeparacao(false, u'F');
            marca(cria);
            dm.VinculaRomaneio();
            marca(vincula);
            dm.qr_Cargas->Open();
            dm.qr_CargasCombo->SQL().Assign(dm.qr_Cargas->SQL().Lines());
            dm.qr_CargasCombo->Open();
            marca(cargas);
            dm.qr_Montagem->ParamByName(u"FILIAL_LOGADA"_s).SetAsString(FilialTrabalho);
            dm.qr_Montagem->Open();
            marca(itens);
            state.SetIterationTime(double(total.nsecsElapsed()) / 1e9);
        }
    } catch (const Exception &e) {
        state.SkipWithError(e.Message().toStdString().c_str());
        return;
    }
    Registra("abertura em sessão nova: conexão e acesso", conexao);
    Registra("abertura em sessão nova: CRIA_SEPARACAO('F')", cria);
    Registra("abertura em sessão nova: VINCULA_ROMANEIO", vincula);
    Registra("abertura em sessão nova: consulta das cargas", cargas);
    Registra("abertura em sessão nova: consulta dos itens", itens);
}
BENCHMARK(BM_LogisticaAberturaPorPartes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(7));

// The sizes, the table of medians and ratios, the plans; the store put back.
void BM_LogisticaRazoes(benchmark::State &state)
{
    for (auto _ : state) {
    }
    Ambiente &a = amb();
    Connection &c = a.Dados().db_LogEnt();
    std::fprintf(stderr,
                 "logística: %d itens de entrega na grade (%d sem carga), %d DAVs e %d notas; %s cargas listadas\n",
                 a.itens, a.itensSemCarga, a.davs, a.notas,
                 qPrintable(QString::number(a.Dados().qr_Cargas->RecordCount())));
    std::fprintf(stderr, "logística: SELECT simples dos mesmos itens de TT_IVO: %.2f ms (mediana)\n", g_select);
    std::fprintf(stderr, "  %-46s %10s %8s\n", "passo", "mediana ms", "razão");
    for (const Passo &p : g_passos)
        std::fprintf(stderr, "  %-46s %10.1f %8.1f\n", p.nome, p.mediana, g_select > 0 ? p.mediana / g_select : 0.0);
    if (g_select > 0)
        for (const Passo &p : g_passos)
            state.counters[p.nome] = p.mediana / g_select;

    const QString cargas = TdmLogisticaEntrega::TextoCargas().join(u'\n');
    QString itens = TdmLogisticaEntrega::TextoMontagem().join(u'\n');
    itens.replace(u":FILIAL_LOGADA"_s, QuotedStr(FilialTrabalho));
    ImprimePlano(&c, "SELECT simples dos itens", a.selectItens);
    ImprimePlano(&c, "consulta das cargas", cargas);
    ImprimePlanoRotina(a.banco, "GRANDEZAS_CARGA de uma carga aberta",
                       u"SELECT GRANDEZAS_CARGA('P', CODFIL, SEQUEN) FROM TT_ROM WHERE FLGEST = 'A' LIMIT 1"_s, 0);
    ImprimePlano(&c, "consulta dos itens", itens);
    ImprimeTopoDoPlano(c, "consulta dos itens", itens, 3);
    delete ambiente();
    ambiente() = nullptr;
}
BENCHMARK(BM_LogisticaRazoes)->Iterations(Vezes(1));

} // namespace logistica_bench
