// The save of the load distribution on the generated store of loja_entregas.h: most open
// delivery items of the store's last day placed in its tens of open loads and in five new
// ones, one in five separated in part (DAV items divided, sale notes given a remainder), one
// in ten split in two, two loads closed. Each step of OK is timed and its round trips to the
// server counted (checks and locks, divisions, loads, items, commit, the reload), as a ratio
// to a single-row update and commit on the same server. Between runs the rows the save
// changed are put back from a copy taken before the first run.
// Run only these with: bench/run.sh --benchmark_filter=GravacaoCarga
#include "loja_entregas.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "logistics/ljdlogen.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace gravacao_carga_bench {

const char *const kPassos[] = {"conferencia", "divisoes", "cargas", "itens", "commit", "recarga"};
constexpr int kNumPassos = 6;

// The rows a save may change, kept aside before the first run and put back after each.
const QString kCopia = uR"SQL(
DROP TABLE IF EXISTS bench_ivo, bench_ior, bench_rom;
CREATE TABLE bench_ivo AS SELECT * FROM tt_ivo WHERE flgest IN ('A','P','F','N','D','O');
CREATE TABLE bench_ior AS SELECT * FROM tt_ior
 WHERE (codfil, tipped, numped) IN (SELECT DISTINCT filped, tipped, numped FROM bench_ivo WHERE filped IS NOT NULL);
CREATE TABLE bench_rom AS SELECT * FROM tt_rom WHERE flgest IN ('A','F');
CREATE TABLE IF NOT EXISTS bench_linha (id integer PRIMARY KEY, n integer);
INSERT INTO bench_linha VALUES (1, 0) ON CONFLICT DO NOTHING;
GRANT ALL ON bench_linha TO PUBLIC;
)SQL"_s;
const QString kRestaura = uR"SQL(
SET session_replication_role = replica;
DELETE FROM tt_ivo v WHERE v.flgest IN ('A','P','F','N','D','O')
   AND NOT EXISTS (SELECT 1 FROM bench_ivo b WHERE b.filvol = v.filvol AND b.sequen = v.sequen);
UPDATE tt_ivo v SET flgest = b.flgest, filrom = b.filrom, seqrom = b.seqrom, contem = b.contem, qtdfal = b.qtdfal,
       signat = b.signat, temrom = b.temrom
  FROM bench_ivo b WHERE b.filvol = v.filvol AND b.sequen = v.sequen;
DELETE FROM tt_ior i WHERE (codfil, tipped, numped) IN (SELECT codfil, tipped, numped FROM bench_ior);
INSERT INTO tt_ior SELECT * FROM bench_ior;
DELETE FROM tt_rom r WHERE r.flgest IN ('A','F')
   AND NOT EXISTS (SELECT 1 FROM bench_rom b WHERE b.codfil = r.codfil AND b.sequen = r.sequen);
UPDATE tt_rom r SET flgest = b.flgest FROM bench_rom b WHERE b.codfil = r.codfil AND b.sequen = r.sequen;
SET session_replication_role = DEFAULT;
ANALYZE tt_ivo; ANALYZE tt_ior; ANALYZE tt_rom;
)SQL"_s;

QString Texto(Query *q, const char *campo) { return q->FieldByName(QLatin1String(campo)).AsString(); }
double Numero(Query *q, const char *campo) { return q->FieldByName(QLatin1String(campo)).AsFloat(); }

struct Medidas {
    std::vector<double> segundos[kNumPassos];
    std::vector<double> idas[kNumPassos];
    std::vector<double> base;
    int itens = 0, parciais = 0, divididos = 0, cargas = 0;
};
Medidas g_medidas;

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The user's work on the screen, done on the module's cached rows: the open items of the day
// without load go into the open loads, some in part, some split; five new loads; two closed.
void Distribui(TdmLogisticaEntrega &dm, Connection &c, Medidas &m)
{
    Query *cargas = dm.qr_Cargas;
    Query *itens = dm.qr_Montagem;
    QList<QStringList> abertas;
    for (cargas->First(); !cargas->Eof(); cargas->Next())
        if (Texto(cargas, "FLGEST") == u"A"_s)
            abertas << QStringList{Texto(cargas, "CODFIL"), Texto(cargas, "SEQUEN"), Texto(cargas, "PLACAS"),
                                   Texto(cargas, "FILMOT"), Texto(cargas, "CODMOT"), Texto(cargas, "NOMCLI")};
    if (abertas.isEmpty())
        throw Exception(u"a loja não tem cargas abertas"_s);
    // the new loads copy the store's open ones (not those added here, which hold the key alone)
    const qsizetype modelos = abertas.size();
    Query seq(&c);
    for (int i = 0; i < 5; ++i) {
        seq.Close();
        seq.SQL().SetText(SQLProximoValorSequencia(u"SQROM"_s));
        seq.Open();
        const QString sequen = seq.Fields(0).AsString().trimmed().rightJustified(10, u' ');
        const QStringList modelo = abertas.at(i % modelos);
        cargas->Append();
        cargas->FieldByName(u"CODFIL"_s).SetAsString(u"001"_s);
        cargas->FieldByName(u"SEQUEN"_s).SetAsString(sequen);
        cargas->FieldByName(u"PLACAS"_s).SetAsString(modelo.at(2));
        cargas->FieldByName(u"FILMOT"_s).SetAsString(modelo.at(3));
        cargas->FieldByName(u"CODMOT"_s).SetAsString(modelo.at(4));
        cargas->FieldByName(u"NOMCLI"_s).SetAsString(modelo.at(5));
        cargas->FieldByName(u"TIPMOT"_s).SetAsString(u"O"_s);
        cargas->FieldByName(u"FLGEST"_s).SetAsString(u"A"_s);
        cargas->FieldByName(u"SIGNAT"_s).SetAsInteger(0);
        cargas->Post();
        abertas << QStringList{u"001"_s, sequen};
    }
    int fechadas = 0;
    for (cargas->First(); !cargas->Eof() && fechadas < 2; cargas->Next())
        if (Texto(cargas, "OLD_FLGEST") == u"A"_s) {
            cargas->Edit();
            cargas->FieldByName(u"FLGEST"_s).SetAsString(u"F"_s);
            cargas->Post();
            ++fechadas;
        }
    m.cargas = int(abertas.size());

    // the items without load still to pick, four in five of them
    std::vector<int> linhas;
    for (itens->First(); !itens->Eof(); itens->Next())
        if (Texto(itens, "FILROM").isEmpty() && Texto(itens, "FLGEST") == u"A"_s && Numero(itens, "QTDSEP") > 0)
            linhas.push_back(itens->RecNo());
    const QStringList campos = itens->FieldNames();
    int n = 0;
    m.itens = m.parciais = m.divididos = 0;
    for (int linha : linhas) {
        if (++n % 5 == 0)
            continue;
        itens->SetRecNo(linha);
        const QStringList &carga = abertas.at(n % abertas.size());
        const double qtdsep = Numero(itens, "QTDSEP");
        const bool parcial = n % 5 == 1 && qtdsep >= 2;
        const bool divide = !parcial && n % 10 == 2 && qtdsep >= 2;
        itens->Edit();
        itens->FieldByName(u"FLGEST"_s).SetAsString(u"P"_s);
        itens->FieldByName(u"CONTEM"_s).SetAsFloat(parcial ? qtdsep - 1 : divide ? 1 : qtdsep);
        itens->FieldByName(u"FILROM"_s).SetAsString(carga.at(0));
        itens->FieldByName(u"SEQROM"_s).SetAsString(carga.at(1));
        if (divide) {
            itens->FieldByName(u"QTDSEP"_s).SetAsFloat(1);
            itens->FieldByName(u"DIVISIVEL"_s).SetAsString(u"F"_s);
        }
        QVariantList valores;
        for (const QString &campo : campos)
            valores << itens->FieldByName(campo).Value();
        itens->Post();
        ++m.itens;
        m.parciais += parcial;
        if (divide) {
            itens->Append();
            for (int i = 0; i < campos.size(); ++i)
                itens->FieldByName(campos.at(i)).SetValue(valores.at(i));
            itens->FieldByName(u"SEQUEN"_s).Clear();
            itens->FieldByName(u"SIGNAT"_s).SetAsInteger(0);
            itens->FieldByName(u"CONTEM"_s).SetAsFloat(qtdsep - 1);
            itens->FieldByName(u"QTDSEP"_s).SetAsFloat(qtdsep - 1);
            itens->Post();
            ++m.divididos;
        }
    }
}

// One OK after the checks the user answers: its steps timed and counted.
void Grava(TdmLogisticaEntrega &dm, Connection &c, Medidas &m)
{
    QElapsedTimer relogio;
    quint64 idas = c.RoundTrips();
    int passo = 0;
    const auto marca = [&] {
        m.segundos[passo].push_back(double(relogio.nsecsElapsed()) / 1e9);
        m.idas[passo].push_back(double(c.RoundTrips() - idas));
        ++passo;
        idas = c.RoundTrips();
        relogio.start();
    };
    relogio.start();
    c.StartTransaction();
    dm.LimitaEsperaBloqueio();
    dm.ConfereOutrasEstacoes();
    marca();
    Query *itens = dm.qr_Montagem;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        if (Texto(itens, "FLGEST") != u"P"_s || !(Numero(itens, "QTDSEP") > Numero(itens, "CONTEM"))
            || Texto(itens, "DIVISIVEL") != u"T"_s)
            continue;
        if (!Texto(itens, "FILPED").trimmed().isEmpty())
            dm.SeparaParcialmenteItemOrcamento();
        else
            dm.InsereRestoNota();
    }
    marca();
    dm.GravaCargas();
    marca();
    dm.GravaItens();
    dm.ConfereCargasCanceladas();
    marca();
    c.Commit();
    marca();
    dm.CriaSeparacao(false, u'F');
    dm.VinculaRomaneio();
    dm.AbreDados(u"001"_s);
    dm.IniciaTotaisCargas();
    marca();
}

void BM_GravacaoCargaOk(benchmark::State &state)
{
    const QString banco = BancoLojaEntregas();
    DefineTipoBanco(1);
    testdb::superuserExec(banco, kCopia);
    Connection c(u"GravacaoCargaBench"_s);
    c.Open(testdb::params(banco));
    try {
        for (auto _ : state) {
            state.PauseTiming();
            testdb::superuserExec(banco, kRestaura);
            TdmLogisticaEntrega dm(c);
            dm.AbreDados(u"001"_s);
            dm.IniciaTotaisCargas();
            Distribui(dm, c, g_medidas);
            state.ResumeTiming();
            Grava(dm, c, g_medidas);
        }
    } catch (const Exception &e) {
        if (c.InTransaction())
            c.Rollback();
        state.SkipWithError(e.Message().toStdString().c_str());
    }
    testdb::superuserExec(banco, kRestaura);
}
BENCHMARK(BM_GravacaoCargaOk)->Unit(benchmark::kMillisecond)->Iterations(Vezes(5));

// The same server's single-row update and commit.
void BM_GravacaoCargaLinhaUnica(benchmark::State &state)
{
    Connection c(u"GravacaoCargaLinha"_s);
    c.Open(testdb::params(BancoLojaEntregas()));
    Query q(&c);
    q.SQL().SetText(u"UPDATE bench_linha SET n = n + 1 WHERE id = 1"_s);
    QElapsedTimer relogio;
    for (auto _ : state) {
        relogio.start();
        c.StartTransaction();
        q.ExecSQL();
        c.Commit();
        g_medidas.base.push_back(double(relogio.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_GravacaoCargaLinhaUnica)->Unit(benchmark::kMillisecond)->Iterations(Vezes(50));

void BM_GravacaoCargaRazoes(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const double base = Mediana(g_medidas.base);
    std::fprintf(stderr, "gravacao da distribuicao: %d itens em %d cargas, %d separados em parte, %d divididos;"
                         " linha unica + commit %.2f ms\n",
                 g_medidas.itens, g_medidas.cargas, g_medidas.parciais, g_medidas.divididos, base * 1e3);
    double total = 0;
    for (int p = 0; p < kNumPassos; ++p) {
        const double s = Mediana(g_medidas.segundos[p]);
        total += s;
        std::fprintf(stderr, "  %-12s %9.1f ms  %6.0f idas e voltas  %8.1f x linha unica\n", kPassos[p], s * 1e3,
                     Mediana(g_medidas.idas[p]), base > 0 ? s / base : 0);
        if (base > 0)
            state.counters[kPassos[p]] = s / base;
    }
    std::fprintf(stderr, "  %-12s %9.1f ms  %8.1f x linha unica\n", "total", total * 1e3, base > 0 ? total / base : 0);
}
BENCHMARK(BM_GravacaoCargaRazoes)->Iterations(Vezes(1));

} // namespace gravacao_carga_bench
