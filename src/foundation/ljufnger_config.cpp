/*
 * Reads single configuration values, each call with its own query, so no value is kept between
 * calls. The maintenance check and the report folder lookup catch every error and fall back to a
 * fixed answer, while the release, feature and branch lookups let database errors reach the
 * caller. Report paths go from the stored folder through ReportFolderPath, which only works on
 * text and needs no database.
 */
#include "foundation/ljufnger_config.h"

#include "foundation/ljusqlad.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include <QString>

bool SistemaEmManutencao()
{
    bool resultado = true;
    try {
        Query q(&SharedDatabase());
        q.SQL() << QStringLiteral("SELECT MANUT FROM TT_IDF");
        q.Open();
        // An empty TT_IDF counts as a failed check: the throw lands in the handler below, which
        // answers true and so keeps the system closed.
        if (q.IsEmpty())
            throw Exception(QStringLiteral("Erro"));
        resultado = q.FieldByName(QStringLiteral("MANUT")).AsString().trimmed() == QLatin1String("T");
        if (resultado)
            ShowMessageBox(QStringLiteral("O sistema está em manutenção. Tente novamente mais tarde."),
                           QStringLiteral("Aviso"), mb::ICONWARNING + mb::OK);
    } catch (...) {
        ShowMessageBox(QStringLiteral("Erro na verificação de manutenção!"), QStringLiteral("Erro"),
                       mb::ICONERROR + mb::OK);
        resultado = true;
    }
    return resultado;
}

bool SessaoBDEDisponivel()
{
    const Connection *c = Connection::Find(kSharedDatabaseName);
    return c && c->Connected();
}

int ReleaseBase()
{
    if (!SessaoBDEDisponivel())
        return 0;
    Query q(&SharedDatabase());
    TSqlAdd sql(q);
    sql.Add(QStringLiteral("SELECT RELEASE "));
    sql.Add(QStringLiteral("  FROM TT_IDF"));
    q.Open();
    return q.FieldByName(QStringLiteral("RELEASE")).AsInteger();
}

QString TextoReleaseBase()
{
    return QStringLiteral("base ") + QString::number(ReleaseBase());
}

bool ExisteFuncionalidade(const QString &nome)
{
    Query q(&SharedDatabase());
    TSqlAdd sql(q);
    sql.Add(QStringLiteral(" SELECT COUNT(*) AS EXISTE FROM TT_FUN"));
    sql.Add(QStringLiteral("  WHERE NOMFUN = CAST(TRIM(CAST(:NOMFUN AS VARCHAR)) AS CHAR(10))"));
    q.ParamByName(QStringLiteral("NOMFUN")).SetAsString(nome);
    q.Open();
    // COUNT gives one row even when nothing matches, so no empty test is needed.
    return q.FieldByName(QStringLiteral("EXISTE")).AsLargeInt() > 0;
}

bool FilialDigitacaoAtacado(const QString &codfil)
{
    Query q(&SharedDatabase());
    TSqlAdd sql(q);
    sql.Add(QStringLiteral("SELECT DIGITACAO_ATACADO "));
    sql.Add(QStringLiteral("  FROM TD_FIL "));
    sql.Add(QStringLiteral(" WHERE CODFIL = :CODFIL"));
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q.Open();
    return !q.IsEmpty() && q.FieldByName(QStringLiteral("DIGITACAO_ATACADO")).AsBoolean();
}

QString DiretorioRelatorios()
{
    try {
        Query q(&SharedDatabase());
        q.SQL() << QStringLiteral("SELECT TT_CFG.RBPATH FROM TT_CFG");
        q.Open();
        const QString path = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("RBPATH")).AsString();
        if (!path.isEmpty())
            return path;
    } catch (...) {
    }
    // Reached when TT_CFG has no row, when RBPATH is empty and when the query failed.
    return ProgramFolder();
}

QString ReportFolderPath(const QString &base, const QString &configuracao, const QString &caminhoExplicito)
{
    if (!caminhoExplicito.trimmed().isEmpty())
        return caminhoExplicito;
    const int eq = configuracao.indexOf(QLatin1Char('='));
    const QString sub = eq < 0 ? QString() : configuracao.mid(eq + 1);
    // A base with both kinds of slash, or with none, gets the backslash.
    const QChar sep = base.contains(QLatin1Char('/')) && !base.contains(QLatin1Char('\\')) ? QLatin1Char('/')
                                                                                            : QLatin1Char('\\');
    auto isSep = [](QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); };
    // Exactly one separator is kept at each joint: base "C:\Rel\" with "X=\Vendas" is cut to
    // "C:\Rel", gains "\Vendas" and ends as "C:\Rel\Vendas\". A setting without "=" gives the base
    // itself, "C:\Rel\".
    QString path = base;
    if (!path.isEmpty() && path.back() == sep)
        path.chop(1);
    if (sub.isEmpty() || !isSep(sub.front()))
        path += sep;
    path += sub;
    if (path.isEmpty() || !isSep(path.back()))
        path += sep;
    return path;
}

QString CaminhoRelatorio(const QString &configuracao, const QString &caminhoExplicito)
{
    // Tested here as well as in ReportFolderPath, so that an explicit path costs no database
    // query.
    if (!caminhoExplicito.trimmed().isEmpty())
        return caminhoExplicito;
    return ReportFolderPath(DiretorioRelatorios(), configuracao, caminhoExplicito);
}
