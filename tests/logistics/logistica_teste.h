// What the load distribution tests share: a database per suite with the store of
// loja_logistica.h, a station of their own (settings file in a private folder), the session of
// a PostgreSQL login in branch 001, a signing code of the test for the access rows, and small
// readers of the database.
#pragma once
#include "loja_logistica.h"

#include "foundation/ljufnger_acesso.h"
#include "foundation/ljufnger_dialeto.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace logistica {

// The first column of every row of a statement, as text.
inline QStringList Coluna(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.Fields(0).AsString();
    return out;
}

inline QString Valor(Connection &c, const QString &sql)
{
    const QStringList v = Coluna(c, sql);
    return v.isEmpty() ? QString() : v.first();
}

// The session of a login as the screens see it, on a station of the test's own.
class Estacao {
public:
    Estacao()
    {
        SetUserTemporaryFolder(pasta_.filePath(QStringLiteral("tmp")));
        DefineTipoBanco(1);
        FilialTrabalho = QStringLiteral("001");
        ServidorLogin = QStringLiteral("LOJARA_POSTGRESQL");
        AccessSigning assinatura;
        assinatura.versao = [] { return QStringLiteral("7.00"); };
        assinatura.conecta = [](int codemp) { return 100 + codemp; };
        assinatura.defineConexaoAtual = [](const QString &) {};
        assinatura.assinaRegistroAcesso = [](int, const QString &, const QString &, const QDateTime &, int,
                                             const QString &, const QString &, int) {
            return QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        };
        SetAccessSigning(assinatura);
    }
    ~Estacao()
    {
        SetModalRunner(nullptr);
        SetAccessSigning(LibraryAccessSigning());
        SetUserTemporaryFolder(QString());
    }

private:
    QTemporaryDir pasta_;
};

// A suite's database with the store and its delivery items.
inline DatabaseSuite *NovaLoja(const QString &nome)
{
    auto *suite = new DatabaseSuite(nome);
    suite->Exec(QString::fromUtf8(kLojaLogistica));
    suite->Exec(QString::fromUtf8(kItensLogistica));
    suite->Exec(QStringLiteral("UPDATE tt_idf SET verseg = '7,00'"));
    return suite;
}

} // namespace logistica
