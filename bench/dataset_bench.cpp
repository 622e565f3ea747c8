// Dataset throughput against the real server: opening a large query into the row buffer,
// and applying cached updates in one transaction.
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/localtime.h"
#include "support/testdb.h"

#include <QApplication>
#include <QString>
#include <benchmark/benchmark.h>

namespace {
DatabaseSuite *suite = nullptr;

void prepare()
{
    suite = new DatabaseSuite(QStringLiteral("bench"));
    suite->Exec(QStringLiteral(
        "CREATE TABLE tb_item (codfil char(3), sequen char(10), codmat char(5), descri varchar(40),"
        " qtdite numeric(15,4), vlrite numeric(15,2), datope timestamp,"
        " CONSTRAINT pk_tb_item PRIMARY KEY (codfil, sequen));"
        "INSERT INTO tb_item SELECT '001', lpad(g::text, 10), lpad((g % 5000)::text, 5), 'ITEM ' || g,"
        " g % 7 + 0.5, g * 1.25, timestamp '2024-01-01' + g * interval '1 minute'"
        " FROM generate_series(1, 100000) g;"
        "ANALYZE tb_item"));
}

void BM_Open100kRows(benchmark::State &state)
{
    for (auto _ : state) {
        Query q(&suite->Geral());
        q.SQL().Add(QStringLiteral("SELECT * FROM tb_item"));
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Open100kRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Apply10kCachedUpdates(benchmark::State &state)
{
    TLOJARAUpdateSQL upd;
    upd.SetModifySQL({QStringLiteral("UPDATE tb_item SET qtdite = :QTDITE, descri = :DESCRI"),
                      QStringLiteral(" WHERE codfil = :OLD_CODFIL AND sequen = :OLD_SEQUEN")});
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Query q(&suite->Geral());
        q.SQL().Add(QStringLiteral("SELECT * FROM tb_item WHERE sequen <= lpad('10000', 10) ORDER BY sequen"));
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
        suite->Geral().ApplyUpdates({&q});
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Apply10kCachedUpdates)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UseSystemTimeZoneFile();   // as the program does
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    prepare();
    benchmark::RunSpecifiedBenchmarks();
    delete suite;
    return 0;
}
