// What a purchasing screen's test sets up: the demo store's purchasing rows with its own in a
// suite's database (the queued supplier-tax changes worked off), the buyer's session at branch
// 001 with every permission, and the answer of the supplier-tax queue's screen when it shows.
#pragma once
#include "demo_compras.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljusessao.h"
#include "pricing/ljfatuifc.h"
#include "shell/ljfprinc_sessao.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// The suite's database with the demo's purchasing files, then the statements given, in order.
inline DatabaseSuite *SuiteCompras(const QString &nome, const QStringList &comandos)
{
    auto *suite = new DatabaseSuite(nome);
    for (const char *arquivo : kDemoCompras)
        suite->Exec(LeArquivoProjeto(QStringLiteral("db/demo/") + QString::fromLatin1(arquivo)));
    for (const QString &comando : comandos)
        suite->Exec(comando);
    TfrmAtualizaIFC fila;
    fila.ProcessaFila();
    EXPECT_EQ(fila.Estado(), 'S');
    return suite;
}

// The manager of branch 001 logged in on PostgreSQL with every permission.
inline void SessaoComprador()
{
    InicializaSessao();
    DefineTipoBanco(1);
    TipoBancoLogin = 1;
    FilialTrabalho = UsuarioFilial = QStringLiteral("001");
    UsuarioCodigo = QStringLiteral("     2");
    UsuarioApelido = QStringLiteral("GERENTE");
    PermissoesSessao.fill(true, NumeroPermissoes);
}

// The supplier-tax queue's screen works the queue off as it does when shown; -1 for any other
// dialog.
inline int RespondeFilaIFC(QDialog &d)
{
    auto *fila = qobject_cast<TfrmAtualizaIFC *>(&d);
    if (!fila)
        return -1;
    fila->ProcessaFila();
    return fila->Estado() == 'S' ? int(QDialog::Accepted) : int(QDialog::Rejected);
}
