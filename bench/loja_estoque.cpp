/*
 * Fills a benchmark database by running an SQL script through an external psql process and hands
 * its name to the benchmarks. The first request for the store picks or creates the database and
 * passes the sizes down as text, which become psql variables. Later requests in the same process
 * get the remembered name.
 */
#include "loja_estoque.h"
#include "fumaca.h"
#include "support/paths.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

using namespace Qt::StringLiterals;

double RodaScriptBench(const QString &banco, const QString &script, const QStringList &variaveis)
{
    const auto &c = testdb::cluster();
    // -X keeps a user's psqlrc from changing the run; the socket directory goes in as the host.
    QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), c.socketDir,
                     QStringLiteral("-p"), QString::number(c.port), QStringLiteral("-U"), QStringLiteral("postgres"),
                     QStringLiteral("-d"), banco};
    for (const QString &v : variaveis)
        args << QStringLiteral("-v") << v;
    args << QStringLiteral("-f") << testpaths::SourceDir() + u"/bench/"_s + script;
    QProcess psql;
    // Script errors still reach the terminal, while query output is discarded.
    psql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    psql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer relogio;
    relogio.start();
    psql.start(QStringLiteral("psql"), args);
    // -1 waits without a time limit, since generation can take minutes; the wait also returns
    // false when psql cannot start.
    if (!psql.waitForFinished(-1) || psql.exitCode() != 0)
        qFatal("%s falhou", qPrintable(script));
    // Dividing by 1000.0 keeps the fraction: 1534 ms gives 1.534.
    return relogio.elapsed() / 1000.0;
}

void GeraLojaEstoque(const QString &banco, const QString &itens, const QString &movimentos)
{
    const double segundos = RodaScriptBench(banco, QStringLiteral("gera_estoque.sql"),
                                            {QStringLiteral("itens=") + itens, QStringLiteral("movimentos=") + movimentos});
    std::fprintf(stderr, "loja gerada: %s itens, %s movimentos em %.1f s\n", qPrintable(itens), qPrintable(movimentos),
                 segundos);
}

QString BancoLojaEstoque()
{
    static const QString banco = [] {
        QString nome = qEnvironmentVariable("LJ_BENCH_ESTOQUE_DB");
        // An empty variable counts as unset; a named database is used as it stands, and the size
        // variables are then ignored.
        if (nome.isEmpty()) {
            nome = testdb::createDatabase(QStringLiteral("estoque"));
            GeraLojaEstoque(nome, qEnvironmentVariable("LJ_BENCH_ITENS", QString::number(Tamanho(1000000, 2000))),
                            qEnvironmentVariable("LJ_BENCH_MOVIMENTOS", QString::number(Tamanho(10000000, 20000))));
        }
        return nome;
    }();
    return banco;
}
