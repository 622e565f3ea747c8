#include "loja_entregas.h"
#include "fumaca.h"
#include "loja_estoque.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <tuple>

QString BancoLojaEntregas()
{
    static const QString banco = [] {
        QString nome = qEnvironmentVariable("LJ_BENCH_ENTREGAS_DB");
        if (nome.isEmpty()) {
            nome = testdb::createDatabase(QStringLiteral("entregas"));
            GeraLojaEstoque(nome, qEnvironmentVariable("LJ_BENCH_ENTREGAS_ITENS", QString::number(Tamanho(50000, 2000))),
                            qEnvironmentVariable("LJ_BENCH_ENTREGAS_MOVIMENTOS", QString::number(Tamanho(500000, 20000))));
            QStringList variaveis;
            for (const auto &[variavel, ambiente, padrao] :
                 {std::tuple{"dias", "LJ_BENCH_ENTREGAS_DIAS", Tamanho(365, 20)}, {"davs", "LJ_BENCH_ENTREGAS_DAVS", Tamanho(300, 10)},
                  {"notas", "LJ_BENCH_ENTREGAS_NOTAS", Tamanho(150, 5)}, {"cargas", "LJ_BENCH_ENTREGAS_CARGAS", Tamanho(20, 3)},
                  {"clientes", "LJ_BENCH_ENTREGAS_CLIENTES", Tamanho(20000, 200)}})
                variaveis << QString::fromLatin1(variavel) + QLatin1Char('=')
                                 + qEnvironmentVariable(ambiente, QString::number(padrao));
            const double segundos = RodaScriptBench(nome, QStringLiteral("gera_entregas.sql"), variaveis);
            std::fprintf(stderr, "entregas geradas (%s) em %.1f s\n", qPrintable(variaveis.join(u' ')), segundos);
        }
        // The server vacuums a store's tables within a minute of a bulk change; every delivery
        // benchmark measures the year as it then stands (dead rows gone, pages marked
        // all-visible so an index alone can answer), not in the minute after it was written.
        // A database named by LJ_BENCH_ENTREGAS_DB is vacuumed too: an earlier run may have
        // changed it and put it back.
        QElapsedTimer relogio;
        relogio.start();
        testdb::superuserExec(nome, QStringLiteral("VACUUM (ANALYZE)"));
        std::fprintf(stderr, "entregas: VACUUM (ANALYZE) em %.1f s\n", relogio.elapsed() / 1000.0);
        return nome;
    }();
    return banco;
}
