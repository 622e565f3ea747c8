// The partner lookup's search on a large partner table, worked through the dialog offscreen
// (the name typed in "Inicia com" or in "Contém", Pesquisar as the user's F4, the result read
// through). Each mode searches several names the server has not seen, once each, and gives
// the median; beside it, in the same run, the median of an indexed select of the same partners
// by key from TT_CLI, with the ratio, and of the search's own statement run again with the
// same values (both after the search, on pages it brought into the cache). Everything runs
// twice: after a fresh ANALYZE, and after 10% more partners were added without one (with first
// names the first ones never had, searching names of the new partners). The partners are
// generated in SQL, LJ_BENCH_PARCEIROS of them (1000000 unless told). The plans' scans and
// indexes are printed with the figures. Last, a first name of 50,000 partners: the time to the
// dialog's first page of rows, beside plain selects of those partners.
// Run only these with: bench/run.sh --benchmark_filter=Parceiros
#include "conexoes_sessao.h"
#include "mediana.h"
#include "pagina_bench.h"
#include "planos.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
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
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace parceiros_bench {

// Partners g in [%1, %2] with names of three words (first name from %3, middle and last
// surname): 20 x 25 x 40 = 20000 names, each on one partner in 20000; the middle and last
// surname together on one in 1000. One partner in ten has a spouse (a row of its own in the
// people view).
const char *const kGeraParceiros = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, nomtra, numdoc, datnas, signat, conjug, pp_flg)
SELECT lpad((1 + g / 1000000)::text, 3, '0'), lpad((g % 1000000)::text, 6, ' '),
       pri || ' ' || mei || ' ' || ult, ult, pri, lpad(g::text, 11, '0'),
       timestamp '1950-01-01' + (g % 20000) * interval '1 day',
       CASE WHEN g % 50 = 0 THEN -1 ELSE 2 END,
       CASE WHEN g % 10 = 0 THEN conj || ' ' || ult END, 'F'
  FROM (SELECT g,
               (%3)[1 + g % 20] AS pri,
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
          FROM generate_series(%1, %2) g) nomes;
)SQL";

const char *const kPrimeiros = "ARRAY['ANA','BRUNO','CARLOS','DANIELA','EDUARDO','FERNANDA','GABRIEL','HELENA','IGOR',"
                               "'JULIANA','LUCAS','MARIANA','NATALIA','OTAVIO','PAULA','RAFAEL','SANDRA','TIAGO',"
                               "'VANESSA','WAGNER']";
// first names of the partners added later: no sample of the first ANALYZE holds them
const char *const kPrimeirosNovos = "ARRAY['ABIGAIL','BENEDITO','CLEMENTE','DULCINEIA','EZEQUIEL','FILOMENA','GUMERCINDO',"
                                    "'HORTENSIA','ISAURA','JUVENAL','LEOCADIA','MANFREDO','NORBERTA','OSMUNDO','PERPETUA',"
                                    "'QUIRINO','ROSALVA','SEVERINO','TEODORA','VALDEMAR']";

struct Ambiente {
    QString banco;
    QTemporaryDir pasta;
    ConexoesSessaoEmprestadas conexoes;
    Connection *geral = nullptr;
    Connection *db = nullptr;
    QString apelidoAntes;
    ScriptedAnswerer *respostas = nullptr;
    TdmAchaPar *dm = nullptr;
    qint64 parceiros = 0;

    Ambiente()
    {
        parceiros = qEnvironmentVariable("LJ_BENCH_PARCEIROS", QString::number(Tamanho(1000000, 2000))).toLongLong();
        banco = testdb::createDatabase(u"bench_parceiros"_s);
        QElapsedTimer relogio;
        relogio.start();
        testdb::superuserExec(banco, QString::fromUtf8(kGeraParceiros).arg(1).arg(parceiros).arg(QString::fromLatin1(kPrimeiros)));
        std::fprintf(stderr, "parceiros gerados: %lld em %.1f s\n", parceiros, relogio.elapsed() / 1000.0);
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
    // The name of partner g.
    QString Nome(qint64 g)
    {
        Query q(db);
        q.SQL().SetText(u"SELECT nomcli FROM tt_cli WHERE filcli = lpad((1 + :G::int / 1000000)::text, 3, '0')"
                        " AND codcli = lpad((:G::int % 1000000)::text, 6, ' ')"_s);
        q.ParamByName(u"G"_s).SetAsString(QString::number(g));
        q.Open();
        return q.IsEmpty() ? QString() : q.Fields(0).AsString();
    }
};

Ambiente *ambiente = nullptr;
Ambiente &amb()
{
    if (!ambiente)
        ambiente = new Ambiente();
    return *ambiente;
}

struct Modo {
    const char *nome;
    const char *edit;
    bool sobrenomes;   // types the two surnames of the name (else the whole name)
};
const Modo kModos[] = {{"\"Inicia com\"", "edNomeInicia", false}, {"\"Contém\"", "edNomeContem", true}};
const int kValores = Tamanho(7, 1);

struct Medida {
    double pesquisa = 0, chave = 0, repetida = 0;   // medians, ms
    int linhas = 0;
    QString texto;
    QList<QList<std::pair<QString, QString>>> parametros;   // per value searched
    QStringList exemplos;
};
Medida g_medidas[2][std::size(kModos)];

// Partners whose names are searched: spread over the table (phase 0) or over the partners
// added (phase 1); 20 apart, so that no two share a name.
std::vector<qint64> Parceiros(int fase)
{
    const qint64 n = amb().parceiros;
    std::vector<qint64> r;
    for (int k = 0; k < kValores; ++k)
        r.push_back(fase == 0 ? n / 2 + 7 + k * 20 * 1013 : n + n / 20 + 7 + k * 20 * 101);
    return r;
}

void MedeModo(benchmark::State &state, int fase, int modo)
{
    Ambiente &a = amb();
    const Modo &m = kModos[modo];
    Medida &r = g_medidas[fase][modo];
    std::vector<qint64> tempos, chave;
    QStringList chaves;
    auto *form = new TfrmAchaPar;
    form->PreparaPesquisa(QString(), QString(), u"TV_PAR"_s);
    for (auto _ : state) {
        NoDialogo([form] { form->MostraPesquisa(); }, [&] {
            auto *edicao = form->findChild<QLineEdit *>(QString::fromLatin1(m.edit));
            for (const qint64 g : Parceiros(fase)) {
                QString texto = a.Nome(g);
                if (m.sobrenomes)
                    texto = texto.mid(texto.indexOf(u' ') + 1);
                edicao->setText(texto);
                a.respostas->Clear();
                a.respostas->Queue(6);   // "Contém" alone asks to confirm a slow search: yes
                QElapsedTimer relogio;
                relogio.start();
                form->Pesquisar();
                Query &q = a.dm->qrDin_Parceiro();
                QStringList linhas;
                if (q.Active())
                    for (q.First(); !q.Eof(); q.Next())
                        linhas << u"('%1'::char(3),'%2'::char(6))"_s.arg(q.FieldByName(u"FILCLI"_s).AsString(),
                                                                       q.FieldByName(u"CODCLI"_s).AsString());
                tempos.push_back(relogio.nsecsElapsed());
                r.linhas = int(linhas.size());
                chaves << linhas.join(u',');
                if (r.exemplos.size() < 2)
                    r.exemplos << texto;
                QList<std::pair<QString, QString>> valores;
                for (Param *p : q.Params())
                    valores.append({p->Name(), p->AsString()});
                r.parametros << valores;
                r.texto = form->TextoPesquisa();
            }
        });
    }
    delete form;
    Query q(a.db);
    for (const QString &c : chaves) {
        if (c.isEmpty())
            continue;
        q.SQL().SetText(u"SELECT CLI.FILCLI,CLI.CODCLI,CLI.SIGNAT,CLI.NOMCLI,CLI.ULTNOM,CLI.NOMTRA,CLI.NUMDOC,CLI.DATNAS"
                        "  FROM (VALUES %1) CHA (FILCLI, CODCLI)"
                        "  JOIN TT_CLI CLI ON CLI.FILCLI = CHA.FILCLI AND CLI.CODCLI = CHA.CODCLI"
                        " ORDER BY CLI.NOMCLI,CLI.ULTNOM,CLI.NUMDOC"_s.arg(c));
        QElapsedTimer relogio;
        relogio.start();
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
        }
        chave.push_back(relogio.nsecsElapsed());
        q.Close();
    }
    // the search's own statement again with the same values, its pages now in the cache
    std::vector<qint64> repetida;
    Query de_novo(a.db);
    de_novo.SQL().SetText(r.texto);
    for (const auto &valores : r.parametros) {
        de_novo.Close();
        for (const auto &[nome, valor] : valores)
            if (Param *p = de_novo.FindParam(nome))
                p->SetAsString(valor);
        QElapsedTimer relogio;
        relogio.start();
        de_novo.Open();
        for (de_novo.First(); !de_novo.Eof(); de_novo.Next()) {
        }
        repetida.push_back(relogio.nsecsElapsed());
    }
    r.pesquisa = Mediana(tempos);
    r.chave = Mediana(chave);
    r.repetida = Mediana(repetida);
    state.counters["mediana_ms"] = r.pesquisa;
    state.counters["por_chave_ms"] = r.chave;
    state.counters["linhas"] = r.linhas;
}

void Relata(int fase)
{
    std::fprintf(stderr, "\n%s\n", fase == 0 ? "após ANALYZE" : "com 10% mais parceiros, sem ANALYZE");
    for (size_t i = 0; i < std::size(kModos); ++i) {
        const Medida &r = g_medidas[fase][i];
        std::fprintf(stderr,
                     "parceiros %s ('%s', ...): %d linhas, pesquisa %.2f ms, por chave %.2f ms, razão %.1f; "
                     "o comando da pesquisa de novo, em cache: %.2f ms\n",
                     kModos[i].nome, qPrintable(r.exemplos.value(0)), r.linhas, r.pesquisa, r.chave,
                     r.chave > 0 ? r.pesquisa / r.chave : 0.0, r.repetida);
        if (r.texto.isEmpty())
            continue;
        Query q(amb().db);
        q.SQL().SetText(u"EXPLAIN "_s + r.texto);
        for (const auto &[n, v] : r.parametros.first())
            if (Param *p = q.FindParam(n))
                p->SetAsString(v);
        q.Open();
        QStringList plano;
        for (q.First(); !q.Eof(); q.Next())
            plano << q.Fields(0).AsString();
        std::fprintf(stderr, "  plano de %s:\n", kModos[i].nome);
        ImprimeVarredurasDoPlano(plano);
    }
}

void BM_ParceirosAnalyze(benchmark::State &state)
{
    for (auto _ : state) {
        for (const char *t : {"tt_cli", "tt_con", "tt_rel"})
            testdb::superuserExec(amb().banco, u"VACUUM ANALYZE \"LOJARA\".%1"_s.arg(QString::fromLatin1(t)));
    }
}
BENCHMARK(BM_ParceirosAnalyze)->Unit(benchmark::kSecond)->Iterations(Vezes(1));

void BM_ParceirosPesquisa(benchmark::State &state) { MedeModo(state, int(state.range(0)), int(state.range(1))); }
BENCHMARK(BM_ParceirosPesquisa)->ArgsProduct({{0}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(Vezes(1));

void BM_ParceirosMais10PorCento(benchmark::State &state)
{
    Ambiente &a = amb();
    for (auto _ : state)
        testdb::superuserExec(a.banco, QString::fromUtf8(kGeraParceiros)
                                           .arg(a.parceiros + 1)
                                           .arg(a.parceiros + a.parceiros / 10)
                                           .arg(QString::fromLatin1(kPrimeirosNovos)));
}
BENCHMARK(BM_ParceirosMais10PorCento)->Unit(benchmark::kSecond)->Iterations(Vezes(1));

BENCHMARK(BM_ParceirosPesquisa)->ArgsProduct({{1}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(Vezes(1));

// A first name of one partner in twenty (50,000 of a million) typed in "Inicia com": the time
// until the dialog shows its first page of rows; beside it, in the same run, a plain select of
// the same partners by the indexed upper-cased name: the first 300, and all of them.
PrimeiraPagina g_comum;

void BM_ParceirosNomeComum(benchmark::State &state)
{
    Ambiente &a = amb();
    PrimeiraPagina &r = g_comum;
    auto *form = new TfrmAchaPar;
    form->PreparaPesquisa(QString(), QString(), u"TV_PAR"_s);
    for (auto _ : state) {
        NoDialogo([form] { form->MostraPesquisa(); }, [&] {
            auto *edicao = form->findChild<QLineEdit *>(u"edNomeInicia"_s);
            for (int vez = 0; vez < kValores; ++vez) {
                edicao->setText(u"HELENA"_s);
                a.respostas->Clear();
                QElapsedTimer relogio;
                relogio.start();
                form->Pesquisar();
                r.primeira.push_back(relogio.nsecsElapsed());
                r.linhas = a.dm->qrDin_Parceiro().Active() ? a.dm->qrDin_Parceiro().RecordCount() : 0;
            }
        });
    }
    delete form;
    Query pagina(a.db), todos(a.db);
    pagina.SQL().SetText(u"SELECT CLI.FILCLI,CLI.CODCLI,CLI.SIGNAT,CLI.NOMCLI,CLI.ULTNOM,CLI.NOMTRA,CLI.NUMDOC,CLI.DATNAS"
                         " FROM TT_CLI CLI WHERE UPPER(CLI.NOMCLI) LIKE :N ORDER BY UPPER(CLI.NOMCLI) LIMIT 300"_s);
    todos.SQL().SetText(u"SELECT CLI.FILCLI,CLI.CODCLI,CLI.SIGNAT,CLI.NOMCLI,CLI.ULTNOM,CLI.NOMTRA,CLI.NUMDOC,CLI.DATNAS"
                        " FROM TT_CLI CLI WHERE UPPER(CLI.NOMCLI) LIKE :N"_s);
    for (int vez = 0; vez < 3; ++vez) {
        for (auto [q, tempos] : {std::pair{&pagina, &r.simplesPagina}, std::pair{&todos, &r.simplesTodos}}) {
            q->Close();
            q->ParamByName(u"N"_s).SetAsString(u"HELENA%"_s);
            QElapsedTimer relogio;
            relogio.start();
            q->Open();
            for (q->First(); !q->Eof(); q->Next()) {
            }
            tempos->push_back(relogio.nsecsElapsed());
        }
        r.todos = todos.RecordCount();
    }
    r.Conta(state);
}
BENCHMARK(BM_ParceirosNomeComum)->Unit(benchmark::kMillisecond)->Iterations(Vezes(1));

// Prints the figures, the ratios and the plans, and puts the process's connections back.
void BM_ParceirosRazoes(benchmark::State &state)
{
    for (auto _ : state) {
    }
    std::fprintf(stderr,
                 "\n\"Inicia com\" HELENA (%d parceiros): primeira página (%d linhas) %.2f ms; select simples"
                 " dos 300 primeiros %.2f ms, de todos %.2f ms\n",
                 g_comum.todos, g_comum.linhas, Mediana(g_comum.primeira), Mediana(g_comum.simplesPagina),
                 Mediana(g_comum.simplesTodos));
    Relata(0);
    Relata(1);
    delete ambiente;
    ambiente = nullptr;
}
BENCHMARK(BM_ParceirosRazoes)->Iterations(Vezes(1));

} // namespace parceiros_bench
