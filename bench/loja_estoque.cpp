#include "loja_estoque.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

namespace {

void gera(const QString &banco)
{
    // this file's name as the compiler saw it: absolute, or relative to the build folder
    QFileInfo fonte(QStringLiteral(__FILE__));
    if (fonte.isRelative())
        fonte = QFileInfo(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absoluteFilePath(QStringLiteral(__FILE__)));
    const QString script = fonte.absoluteDir().absoluteFilePath(QStringLiteral("gera_estoque.sql"));
    const QString itens = qEnvironmentVariable("LJ_BENCH_ITENS", QStringLiteral("1000000"));
    const QString movimentos = qEnvironmentVariable("LJ_BENCH_MOVIMENTOS", QStringLiteral("10000000"));
    const auto &c = testdb::cluster();
    QProcess psql;
    psql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    psql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer relogio;
    relogio.start();
    psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), c.socketDir,
                                        QStringLiteral("-p"), QString::number(c.port), QStringLiteral("-U"), QStringLiteral("postgres"),
                                        QStringLiteral("-d"), banco, QStringLiteral("-v"), QStringLiteral("itens=") + itens,
                                        QStringLiteral("-v"), QStringLiteral("movimentos=") + movimentos,
                                        QStringLiteral("-f"), script});
    if (!psql.waitForFinished(-1) || psql.exitCode() != 0)
        qFatal("gera_estoque.sql falhou");
    std::fprintf(stderr, "loja gerada: %s itens, %s movimentos em %.1f s\n", qPrintable(itens), qPrintable(movimentos),
                 relogio.elapsed() / 1000.0);
}

} // namespace

QString BancoLojaEstoque()
{
    static const QString banco = [] {
        QString nome = qEnvironmentVariable("LJ_BENCH_ESTOQUE_DB");
        if (nome.isEmpty()) {
            nome = testdb::createDatabase(QStringLiteral("estoque"));
            gera(nome);
        }
        return nome;
    }();
    return banco;
}
