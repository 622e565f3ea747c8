#include "loja_estoque.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

double RodaScriptBench(const QString &banco, const QString &script, const QStringList &variaveis)
{
    // this file's name as the compiler saw it: absolute, or relative to the build folder
    QFileInfo fonte(QStringLiteral(__FILE__));
    if (fonte.isRelative())
        fonte = QFileInfo(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absoluteFilePath(QStringLiteral(__FILE__)));
    const auto &c = testdb::cluster();
    QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), c.socketDir,
                     QStringLiteral("-p"), QString::number(c.port), QStringLiteral("-U"), QStringLiteral("postgres"),
                     QStringLiteral("-d"), banco};
    for (const QString &v : variaveis)
        args << QStringLiteral("-v") << v;
    args << QStringLiteral("-f") << fonte.absoluteDir().absoluteFilePath(script);
    QProcess psql;
    psql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    psql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer relogio;
    relogio.start();
    psql.start(QStringLiteral("psql"), args);
    if (!psql.waitForFinished(-1) || psql.exitCode() != 0)
        qFatal("%s falhou", qPrintable(script));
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
        if (nome.isEmpty()) {
            nome = testdb::createDatabase(QStringLiteral("estoque"));
            GeraLojaEstoque(nome, qEnvironmentVariable("LJ_BENCH_ITENS", QStringLiteral("1000000")),
                            qEnvironmentVariable("LJ_BENCH_MOVIMENTOS", QStringLiteral("10000000")));
        }
        return nome;
    }();
    return banco;
}
