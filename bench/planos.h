// The scans and function calls of a statement's plan (EXPLAIN without running it), each once
// with how many times the plan has it, printed to stderr under the statement's name.
#pragma once
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QList>
#include <QStringList>
#include <cstdio>

inline void ImprimePlano(Connection *db, const char *nome, const QString &sql)
{
    if (sql.isEmpty())
        return;
    Query q(db);
    q.SQL().SetText(QStringLiteral("EXPLAIN ") + sql);
    q.Open();
    std::fprintf(stderr, "  plano de %s:\n", nome);
    QStringList linhas;
    QList<int> vezes;
    for (q.First(); !q.Eof(); q.Next()) {
        QString linha = q.Fields(0).AsString().trimmed();
        if (!linha.contains(QStringLiteral("Scan")) && !linha.contains(QStringLiteral("Function")))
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
