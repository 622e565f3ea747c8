// The partner lookup's search on a large partner table: the name typed in "Inicia com" and in
// "Contém" (the dialog worked offscreen, its Pesquisar as the user's F4), each beside the plain
// select by key of the same partners. The partners are generated in SQL, LJ_BENCH_PARCEIROS of
// them (1000000 unless told). The plans' scans and the ratios are printed at the end.
// Run only these with: bench/run.sh --benchmark_filter=Parceiros
#include "conexoes_sessao.h"
#include "planos.h"
#include "foundation/ljufnger_dialeto.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Names of three words (first name, middle and last surname): 20 x 25 x 40 = 20000 names, each
// on count / 20000 partners; the middle and last surname together on count / 1000 of them.
// One partner in ten has a spouse (a row of its own in the people view).
const char *const kGeraParceiros = R"SQL(
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, nomtra, numdoc, datnas, signat, conjug, pp_flg)
SELECT lpad((1 + g / 1000000)::text, 3, '0'), lpad((g % 1000000)::text, 6, ' '),
       pri || ' ' || mei || ' ' || ult, ult, pri, lpad(g::text, 11, '0'),
       timestamp '1950-01-01' + (g % 20000) * interval '1 day',
       CASE WHEN g % 50 = 0 THEN -1 ELSE 2 END,
       CASE WHEN g % 10 = 0 THEN conj || ' ' || ult END, 'F'
  FROM (SELECT g,
               (ARRAY['ANA','BRUNO','CARLOS','DANIELA','EDUARDO','FERNANDA','GABRIEL','HELENA','IGOR',
                      'JULIANA','LUCAS','MARIANA','NATALIA','OTAVIO','PAULA','RAFAEL','SANDRA','TIAGO',
                      'VANESSA','WAGNER'])[1 + g % 20] AS pri,
               (ARRAY['ANA','BRUNO','CARLOS','DANIELA','EDUARDO','FERNANDA','GABRIEL','HELENA','IGOR',
                      'JULIANA','LUCAS','MARIANA','NATALIA','OTAVIO','PAULA','RAFAEL','SANDRA','TIAGO',
                      'VANESSA','WAGNER'])[1 + (g + 7) % 20] AS conj,
               (ARRAY['ALVES','BARBOSA','CARDOSO','DIAS','ESTEVES','FARIAS','GOMES','HENRIQUES','ITO',
                      'JARDIM','LEAL','MACHADO','NUNES','OLIVEIRA','PINTO','QUEIROZ','RAMOS','SALES',
                      'TAVARES','URBANO','VIEIRA','XAVIER','ZANETTI','AMARAL','BRAGA'])[1 + (g / 20) % 25] AS mei,
               (ARRAY['ABREU','BATISTA','CAMPOS','DUARTE','FONSECA','GARCIA','LIMA','MELO','NOGUEIRA',
                      'PEREIRA','ROCHA','SANTOS','SILVA','SOUZA','TEIXEIRA','VALENTE','AZEVEDO','BORGES',
                      'CASTRO','FREITAS','GUEDES','LOPES','MATOS','MOREIRA','NASCIMENTO','PAIVA','REIS',
                      'RIBEIRO','SAMPAIO','TORRES','VASCONCELOS','ARAUJO','BEZERRA','CORREIA','DANTAS',
                      'FIGUEIREDO','GUIMARAES','MONTEIRO','PACHECO','SIQUEIRA'])[1 + (g / 500) % 40] AS ult
          FROM generate_series(1, %1) g) nomes;
ANALYZE tt_cli;
)SQL";

struct Ambiente {
    QString banco;
    QTemporaryDir pasta;
    ConexoesSessaoEmprestadas conexoes;
    Connection *geral = nullptr;
    Connection *db = nullptr;
    QString apelidoAntes;
    ScriptedAnswerer *respostas = nullptr;
    TdmAchaPar *dm = nullptr;
    QString inicia, contem;   // the texts typed

    Ambiente()
    {
        const QString parceiros = qEnvironmentVariable("LJ_BENCH_PARCEIROS", u"1000000"_s);
        banco = testdb::createDatabase(u"bench_parceiros"_s);
        QElapsedTimer relogio;
        relogio.start();
        testdb::superuserExec(banco, QString::fromUtf8(kGeraParceiros).arg(parceiros.toLongLong()));
        std::fprintf(stderr, "parceiros gerados: %s em %.1f s\n", qPrintable(parceiros), relogio.elapsed() / 1000.0);
        SetUserTemporaryFolder(pasta.path() + u"/tmp"_s);
        geral = conexoes.geral;
        db = conexoes.db;
        geral->Close();
        geral->Open(testdb::params(banco));
        db->Close();
        db->Open(testdb::params(banco));
        DefineTipoBanco(1);
        apelidoAntes = UsuarioApelido;
        UsuarioApelido = u"BENCH"_s;
        respostas = new ScriptedAnswerer();
        dm = new TdmAchaPar(*db);
        // A name from the middle of the table: typed whole at "Inicia com", its two surnames
        // at "Contém".
        Query q(db);
        q.SQL().SetText(u"SELECT nomcli FROM tt_cli WHERE filcli = '001' AND codcli = lpad('%1', 6, ' ')"_s.arg(
            qMax<qint64>(1, parceiros.toLongLong() / 2 + 7) % 1000000));
        q.Open();
        inicia = q.Fields(0).AsString();
        contem = inicia.mid(inicia.indexOf(u' ') + 1);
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
        try {
            testdb::dropDatabase(banco);
        } catch (...) {
        }
    }
};

Ambiente *ambiente = nullptr;
Ambiente &amb()
{
    if (!ambiente)
        ambiente = new Ambiente();
    return *ambiente;
}

// What one search measure leaves for the summary.
struct Medida {
    double pesquisa = 0, chave = 0;   // mean seconds
    int linhas = 0;
    QString sqlPesquisa, sqlChave;
};
Medida g_inicia, g_contem;

// The search through the dialog: the text typed in the edit, Pesquisar timed, the result's
// rows read through. Leaves the statement and the keys found. With nothing at "Inicia com" the
// search asks to confirm a slow search: the scripted answerer says Yes.
void MedePesquisa(benchmark::State &state, const char *edit, const QString &texto, Medida &m, QStringList &chaves)
{
    Ambiente &a = amb();
    auto *form = new TfrmAchaPar;
    form->PreparaPesquisa(QString(), QString(), u"TV_PAR"_s);
    QElapsedTimer relogio;
    qint64 total = 0;
    SetModalRunner([&](QDialog &d) {
        d.setResult(QDialog::Rejected);
        d.show();
        form->findChild<QLineEdit *>(QString::fromLatin1(edit))->setText(texto);
        for (auto _ : state) {
            a.respostas->Clear();
            relogio.start();
            form->Pesquisar();
            Query &q = a.dm->qrDin_Parceiro();
            for (q.First(); !q.Eof(); q.Next()) {
            }
            total += relogio.nsecsElapsed();
        }
        d.hide();
        return d.result();
    });
    form->MostraPesquisa();
    SetModalRunner(nullptr);
    Query &q = a.dm->qrDin_Parceiro();
    m.sqlPesquisa = q.SQL().Text();
    chaves.clear();
    if (q.Active())
        for (q.First(); !q.Eof(); q.Next())
            chaves << u"('%1'::char(3),'%2'::char(6))"_s.arg(q.FieldByName(u"FILCLI"_s).AsString(), q.FieldByName(u"CODCLI"_s).AsString());
    m.linhas = int(chaves.size());
    if (chaves.isEmpty())
        state.SkipWithError("a pesquisa não achou parceiros");
    m.pesquisa = state.iterations() ? double(total) / 1e9 / double(state.iterations()) : 0;
    delete form;
}

// The same partners by key: the same columns and order, rows read through.
void MedeChave(benchmark::State &state, const QStringList &chaves, Medida &m)
{
    Ambiente &a = amb();
    if (chaves.isEmpty()) {
        state.SkipWithError("sem chaves (a pesquisa não rodou)");
        return;
    }
    m.sqlChave = u"SELECT CLI.FILCLI,CLI.CODCLI,CLI.SIGNAT,CLI.NOMCLI,CLI.ULTNOM,CLI.NOMTRA,CLI.NUMDOC,CLI.DATNAS"
                 "  FROM (VALUES %1) CHA (FILCLI, CODCLI)"
                 "  JOIN TT_CLI CLI ON CLI.FILCLI = CHA.FILCLI AND CLI.CODCLI = CHA.CODCLI"
                 " ORDER BY CLI.NOMCLI,CLI.ULTNOM,CLI.NUMDOC"_s.arg(chaves.join(u','));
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
    if (q.RecordCount() != chaves.size())
        state.SkipWithError("o select por chave não leu as mesmas linhas");
    m.chave = double(total) / 1e9 / double(state.iterations());
}

QStringList g_chavesInicia, g_chavesContem;

void BM_ParceirosPesquisaIniciaCom(benchmark::State &state)
{
    MedePesquisa(state, "edNomeInicia", amb().inicia, g_inicia, g_chavesInicia);
}
BENCHMARK(BM_ParceirosPesquisaIniciaCom)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ParceirosIniciaComPorChave(benchmark::State &state) { MedeChave(state, g_chavesInicia, g_inicia); }
BENCHMARK(BM_ParceirosIniciaComPorChave)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ParceirosPesquisaContem(benchmark::State &state)
{
    MedePesquisa(state, "edNomeContem", amb().contem, g_contem, g_chavesContem);
}
BENCHMARK(BM_ParceirosPesquisaContem)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ParceirosContemPorChave(benchmark::State &state) { MedeChave(state, g_chavesContem, g_contem); }
BENCHMARK(BM_ParceirosContemPorChave)->Unit(benchmark::kMillisecond)->Iterations(20);

// Prints the plans, the figures and the ratios, and puts the process's connections back.
void BM_ParceirosRazoes(benchmark::State &state)
{
    for (auto _ : state) {
    }
    ImprimePlano(amb().db, "\"Inicia com\"", g_inicia.sqlPesquisa);
    ImprimePlano(amb().db, "\"Inicia com\" por chave", g_inicia.sqlChave);
    ImprimePlano(amb().db, "\"Contém\"", g_contem.sqlPesquisa);
    ImprimePlano(amb().db, "\"Contém\" por chave", g_contem.sqlChave);
    if (g_inicia.chave > 0 && g_contem.chave > 0) {
        state.counters["inicia_x_chave"] = g_inicia.pesquisa / g_inicia.chave;
        state.counters["contem_x_chave"] = g_contem.pesquisa / g_contem.chave;
        std::fprintf(stderr,
                     "parceiros: \"Inicia com\" '%s' %d linhas %.1f ms, por chave %.1f ms (%.1f x); "
                     "\"Contém\" '%s' %d linhas %.1f ms, por chave %.1f ms (%.1f x)\n",
                     qPrintable(amb().inicia), g_inicia.linhas, g_inicia.pesquisa * 1e3, g_inicia.chave * 1e3,
                     g_inicia.pesquisa / g_inicia.chave, qPrintable(amb().contem), g_contem.linhas,
                     g_contem.pesquisa * 1e3, g_contem.chave * 1e3, g_contem.pesquisa / g_contem.chave);
    }
    delete ambiente;
    ambiente = nullptr;
}
BENCHMARK(BM_ParceirosRazoes)->Iterations(1);

}  // namespace
