// Dataset throughput against the real server: opening a large query into the row buffer,
// and applying cached updates in one transaction.
#include "foundation/ljuupsql.h"
#include "fumaca.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/localtime.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <benchmark/benchmark.h>
#include <ostream>
#include <vector>

namespace dataset_bench {

const int kLinhas = Tamanho(100000, 1000);

// The table of the two benchmarks, made at the first (its database goes with the cluster).
DatabaseSuite &base()
{
    static DatabaseSuite *suite = nullptr;
    if (suite)
        return *suite;
    suite = new DatabaseSuite(QStringLiteral("bench"));
    suite->Exec(QStringLiteral(
        "CREATE TABLE tb_item (codfil char(3), sequen char(10), codmat char(5), descri varchar(40),"
        " qtdite numeric(15,4), vlrite numeric(15,2), datope timestamp,"
        " CONSTRAINT pk_tb_item PRIMARY KEY (codfil, sequen));"
        "INSERT INTO tb_item SELECT '001', lpad(g::text, 10), lpad((g % 5000)::text, 5), 'ITEM ' || g,"
        " g % 7 + 0.5, g * 1.25, timestamp '2024-01-01' + g * interval '1 minute'"
        " FROM generate_series(1, %1) g;"
        "ANALYZE tb_item").arg(kLinhas));
    return *suite;
}

void BM_Open100kRows(benchmark::State &state)
{
    for (auto _ : state) {
        Query q(&base().Geral());
        q.SQL().Add(QStringLiteral("SELECT * FROM tb_item"));
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kLinhas);
}
BENCHMARK(BM_Open100kRows)->Unit(benchmark::kMillisecond)->Iterations(Vezes(5));

void BM_Apply10kCachedUpdates(benchmark::State &state)
{
    TLOJARAUpdateSQL upd;
    upd.SetModifySQL({QStringLiteral("UPDATE tb_item SET qtdite = :QTDITE, descri = :DESCRI"),
                      QStringLiteral(" WHERE codfil = :OLD_CODFIL AND sequen = :OLD_SEQUEN")});
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Query q(&base().Geral());
        q.SQL().Add(QStringLiteral("SELECT * FROM tb_item WHERE sequen <= lpad('%1', 10) ORDER BY sequen").arg(kLinhas / 10));
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&upd);
        q.Open();
        ++round;
        for (q.First(); !q.Eof(); q.Next()) {
            q.Edit();
            q.FieldByName(QStringLiteral("qtdite")).SetAsFloat(round);
            q.FieldByName(QStringLiteral("descri")).SetAsString(QStringLiteral("ALTERADO %1").arg(round));
            q.Post();
        }
        state.ResumeTiming();
        base().Geral().ApplyUpdates({&q});
    }
    state.SetItemsProcessed(state.iterations() * (kLinhas / 10));
}
BENCHMARK(BM_Apply10kCachedUpdates)->Unit(benchmark::kMillisecond)->Iterations(Vezes(3));
} // namespace dataset_bench

namespace {

// The console's lines, each followed in the smoke run by the seconds its benchmark took whole,
// its set-up too (where a smoke run spends its time).
class RelogioFumaca : public benchmark::ConsoleReporter {
public:
    RelogioFumaca() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        GetOutputStream() << "    (" << relogio_.restart() / 1000.0 << " s)" << std::endl;
    }

private:
    QElapsedTimer relogio_ = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UseSystemTimeZoneFile();   // as the program does
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // the session's connections ("Geral", "Db") of the run, which other benchmarks borrow
    dataset_bench::base();
    if (Fumaca()) {
        RelogioFumaca relogio;
        benchmark::RunSpecifiedBenchmarks(&relogio);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    return 0;
}
