// The scans and function calls of a statement's plan (EXPLAIN without running it), each once
// with how many times the plan has it, printed to stderr under the statement's name; and the
// same for the statements a server routine runs inside.
#pragma once
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "support/testdb.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

// Prints the scan and function lines of plan lines, each once with its count.
inline void ImprimeVarredurasDoPlano(const QStringList &plano)
{
    QStringList linhas;
    QList<int> vezes;
    for (QString linha : plano) {
        linha = linha.trimmed();
        // (not the compiler's count of a plan compiled just in time, "Functions: n")
        if ((!linha.contains(QStringLiteral("Scan")) && !linha.contains(QStringLiteral("Function")))
            || linha.startsWith(QStringLiteral("Functions:")))
            continue;
        linha = linha.mid(linha.startsWith(QStringLiteral("->")) ? 2 : 0).trimmed();
        linha = linha.left(linha.indexOf(QStringLiteral("  (cost="))).trimmed();
        const int i = int(linhas.indexOf(linha));
        if (i >= 0) {
            ++vezes[i];
        } else {
            linhas << linha;
            vezes << 1;
        }
    }
    for (int i = 0; i < linhas.size(); ++i)
        std::fprintf(stderr, vezes[i] > 1 ? "    %s (%d x)\n" : "    %s\n", qPrintable(linhas[i]), vezes[i]);
}

inline void ImprimePlano(Connection *db, const char *nome, const QString &sql)
{
    if (sql.isEmpty())
        return;
    Query q(db);
    q.SQL().SetText(QStringLiteral("EXPLAIN ") + sql);
    q.Open();
    std::fprintf(stderr, "  plano de %s:\n", nome);
    QStringList plano;
    for (q.First(); !q.Eof(); q.Next())
        plano << q.Fields(0).AsString();
    ImprimeVarredurasDoPlano(plano);
}

// The plan of a query's own statement with the values bound to its parameters, planned as the
// program's run of it is (the values' types inferred from the statement, not from literals).
inline void ImprimePlano(const char *nome, const Query &consulta)
{
    Query q(consulta.GetConnection());
    q.SQL().SetText(QStringLiteral("EXPLAIN ") + consulta.SQL().Text());
    for (Param *p : consulta.Params())
        if (Param *e = q.FindParam(p->Name()))
            e->SetValue(p->Value());
    q.Open();
    std::fprintf(stderr, "  plano de %s:\n", nome);
    QStringList plano;
    for (q.First(); !q.Eof(); q.Next())
        plano << q.Fields(0).AsString();
    ImprimeVarredurasDoPlano(plano);
}

// The plans of the statements a call of a server routine runs, inside the routine too, that
// take at least minimoMs: the server's auto_explain logs them to a session of psql (as the
// superuser, in a transaction rolled back). Each statement's duration and first line, then its
// scans as ImprimePlano prints them.
inline void ImprimePlanoRotina(const QString &banco, const char *nome, const QString &chamada, int minimoMs = 5)
{
    const auto &c = testdb::cluster();
    QProcess psql;
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), c.socketDir, QStringLiteral("-p"),
                QString::number(c.port), QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"), banco,
                QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-c"), QStringLiteral("LOAD 'auto_explain'"),
                QStringLiteral("-c"), QStringLiteral("SET auto_explain.log_min_duration = %1").arg(minimoMs),
                QStringLiteral("-c"), QStringLiteral("SET auto_explain.log_nested_statements = on"),
                QStringLiteral("-c"), QStringLiteral("SET auto_explain.log_level = notice"),
                QStringLiteral("-c"), QStringLiteral("SET client_min_messages = notice"),
                QStringLiteral("-c"), QStringLiteral("BEGIN"), QStringLiteral("-c"), chamada,
                QStringLiteral("-c"), QStringLiteral("ROLLBACK")});
    if (!psql.waitForFinished(-1) || psql.exitCode() != 0) {
        std::fprintf(stderr, "  plano de %s: psql falhou\n", nome);
        return;
    }
    std::fprintf(stderr, "  planos de %s:\n", nome);
    QStringList plano;
    const auto fecha = [&plano] {
        ImprimeVarredurasDoPlano(plano);
        plano.clear();
    };
    bool texto = false;
    QString primeira;
    for (const QString &linha : QString::fromUtf8(psql.readAllStandardError()).split(QLatin1Char('\n'))) {
        if (linha.startsWith(QStringLiteral("NOTICE:"))) {
            fecha();
            const int d = int(linha.indexOf(QStringLiteral("duration:")));
            std::fprintf(stderr, "   %s\n", qPrintable(linha.mid(d, linha.indexOf(QStringLiteral("  plan")) - d)));
            texto = false;
        } else if (linha.startsWith(QStringLiteral("Query Text:"))) {
            primeira = linha.mid(11).simplified();
            if (!primeira.isEmpty())
                std::fprintf(stderr, "   %s\n", qPrintable(primeira.left(110)));
            texto = true;
        } else if (texto && !linha.contains(QStringLiteral("(cost="))) {
            // the rest of a statement's text: its first line when the text began on the next
            if (primeira.isEmpty() && !linha.simplified().isEmpty()) {
                primeira = linha.simplified();
                std::fprintf(stderr, "   %s\n", qPrintable(primeira.left(110)));
            }
        } else {
            texto = false;
            plano << linha;
        }
    }
    fecha();
}
