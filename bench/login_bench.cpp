// The login's own cost: from its creation to the form on screen, and from OK to a user in the
// main window (the owner, with a branch typed), each beside the plain opening of the session's
// two connections ("Geral" and "Db") that every login must make. The ratios are printed at
// the end. Run only these with: bench/run.sh --benchmark_filter=Login
#include "foundation/ljusegurdll.h"
#include "conexoes_sessao.h"
#include "fumaca.h"
#include "platform/data/connection.h"
#include "platform/folders.h"
#include "shell/ljddb.h"
#include "shell/ljfdummy.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfsenha.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace login_bench {

// Measures three stretches of a login against a throwaway test database and relates their mean
// times. The first call of amb() builds the shared environment; the measures and the final report
// then use that single object. Each measure leaves its mean in a global, which BM_LoginRazoes
// divides by the mean of the connections. Google Benchmark runs them in the order they are
// registered, so the report must stay last: it also destroys the environment.
struct Ambiente {
    QString banco;
    QTemporaryDir pasta;
    ConexoesSessaoEmprestadas conexoes;
    Connection *geral = nullptr;
    Connection *db = nullptr;
    TdmGeral *dm = nullptr;
    TfrmMenu *menu = nullptr;
    TDUMMY *dummy = nullptr;
    ScriptedAnswerer *respostas = nullptr;

    Ambiente()
    {
        banco = testdb::createDatabase(u"bench_login"_s);
        SetUserTemporaryFolder(pasta.path() + u"/tmp"_s);
        // The path lies inside pasta, so QTemporaryDir removes the file together with the
        // environment.
        qputenv("LOJARA_CONFIG", (pasta.path() + u"/lojara.conf"_s).toLocal8Bit());
        GravaAlias(u"LOJARA_POSTGRESQL"_s, {u"127.0.0.1"_s, testdb::cluster().port, banco});
        SigningPassPhrases frases;
        for (int i = 0; i < SigningPassPhrases::kKeyTypes; ++i)
            frases.phrases[std::size_t(i)] = u"frase de medida %1"_s.arg(i);
        SetSigningPassPhrases(frases);
        // Branch 001 must exist here because the OK measure types that code into EditFilial. %1
        // takes the cluster's port and %2 the name of the test database.
        testdb::superuserExec(banco, u"INSERT INTO td_fil (codfil, nomfil, cgcfil, filati, servid, datbas)"
                                     " VALUES ('001', 'LOJA UM', '12345678000190', 'T', '127.0.0.1:%1', '%2')"_s
                                         .arg(testdb::cluster().port)
                                         .arg(banco));
        geral = conexoes.geral;
        db = conexoes.db;
        geral->Close();
        geral->Open(testdb::params(banco));
        InicializaSessao();
        dm = new TdmGeral();
        menu = new TfrmMenu();
        dummy = new TDUMMY();
        respostas = new ScriptedAnswerer();
    }
    ~Ambiente()
    {
        delete respostas;
        delete dummy;
        delete menu;
        delete dm;
        // The connections go back before the database is dropped, since PostgreSQL refuses to drop
        // one that still has sessions.
        conexoes.Devolve();
        SetUserTemporaryFolder(QString());
        // An exception leaving a destructor would end the process, so a failed drop only leaves
        // the database behind.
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

// Mean seconds per iteration of each measure.
double g_conexoes = 0, g_inicio = 0, g_ok = 0;

void BM_LoginConexoesSozinhas(benchmark::State &state)
{
    // Fetched before the loop, so building the environment never counts as login time.
    Ambiente &a = amb();
    QElapsedTimer relogio;
    qint64 total = 0;
    for (auto _ : state) {
        // Closing the previous run's connections stays outside both clocks: the benchmark's is
        // paused and relogio has not started yet.
        state.PauseTiming();
        a.geral->Close();
        a.db->Close();
        state.ResumeTiming();
        relogio.start();
        a.geral->Open(ParametrosConexaoGeral(1, u"LOJARA_POSTGRESQL"_s, QString(), testdb::kOwner,
                                             testdb::kOwnerPassword));
        dmGeral->ConectaBanco(1, u"127.0.0.1:%1"_s.arg(testdb::cluster().port), a.banco, testdb::kOwner,
                              testdb::kOwnerPassword);
        total += relogio.nsecsElapsed();
    }
    // Nanoseconds to mean seconds: a total of 500,000,000 over 20 iterations gives 0.025, printed
    // later as 25.0 ms.
    g_conexoes = double(total) / 1e9 / double(state.iterations());
}
BENCHMARK(BM_LoginConexoesSozinhas)->Unit(benchmark::kMillisecond)->Iterations(Vezes(20));

void BM_LoginAteOFormulario(benchmark::State &state)
{
    amb();
    QElapsedTimer relogio;
    qint64 total = 0;
    for (auto _ : state) {
        relogio.start();
        auto *form = new TfrmSenha();
        form->DefineArgumentos({u"lojara"_s});
        form->show();
        // show() leaves events queued; handling them here brings the form's first painting into
        // the measured time.
        QApplication::processEvents();
        total += relogio.nsecsElapsed();
        state.PauseTiming();
        delete form;
        state.ResumeTiming();
    }
    g_inicio = double(total) / 1e9 / double(state.iterations());
}
BENCHMARK(BM_LoginAteOFormulario)->Unit(benchmark::kMillisecond)->Iterations(Vezes(20));

void BM_LoginOKAteAJanelaPrincipal(benchmark::State &state)
{
    amb();
    QElapsedTimer relogio;
    qint64 total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InicializaSessao();
        auto *form = new TfrmSenha();
        form->DefineArgumentos({u"lojara"_s});
        form->show();
        // The fields are found by object name: if one is renamed in the form, findChild returns
        // null and this setup breaks.
        form->findChild<QLineEdit *>(u"edtUsuario"_s)->setText(testdb::kOwner);
        form->findChild<QLineEdit *>(u"edtSenha"_s)->setText(testdb::kOwnerPassword);
        form->findChild<QLineEdit *>(u"edtLojara"_s)->setText(testdb::kOwnerPassword);
        form->findChild<QComboBox *>(u"EditFilial"_s)->setEditText(u"001"_s);
        state.ResumeTiming();
        relogio.start();
        // Called directly, so the time runs until the handler returns; events it leaves queued are
        // not counted.
        form->btnOKClick();
        total += relogio.nsecsElapsed();
        state.PauseTiming();
        if (!SessaoAberta)
            state.SkipWithError("o login não entrou");
        delete form;
        state.ResumeTiming();
    }
    g_ok = double(total) / 1e9 / double(state.iterations());
}
BENCHMARK(BM_LoginOKAteAJanelaPrincipal)->Unit(benchmark::kMillisecond)->Iterations(Vezes(20));

// Prints the figures and puts the process's connections back as they were.
void BM_LoginRazoes(benchmark::State &state)
{
    // The empty loop is needed because Google Benchmark expects every benchmark to run its
    // iterations.
    for (auto _ : state) {
    }
    // The mean is still zero when a filter left out the connections measure; the ratios are then
    // skipped instead of dividing by zero.
    if (g_conexoes > 0) {
        state.counters["inicio_x_conexoes"] = g_inicio / g_conexoes;
        state.counters["ok_x_conexoes"] = g_ok / g_conexoes;
        std::fprintf(stderr,
                     "login: duas conexões %.1f ms; início até o formulário %.1f ms (%.2f x); "
                     "OK até a janela principal %.1f ms (%.2f x)\n",
                     g_conexoes * 1e3, g_inicio * 1e3, g_inicio / g_conexoes, g_ok * 1e3, g_ok / g_conexoes);
    }
    // Runs even when no ratios were printed. Clearing the pointer lets a later amb() build a new
    // environment instead of returning a deleted one.
    delete ambiente;
    ambiente = nullptr;
}
BENCHMARK(BM_LoginRazoes)->Iterations(Vezes(1));

} // namespace login_bench
