/*
 * Checks the shared database at login and repairs or reports what it finds, and helps with further
 * connections. Each check first branches on TipoBanco(), where 1 is PostgreSQL, and ends in a
 * plain bool that the caller can act on. Platform exceptions raised inside the checks become a
 * dialog text plus a result, while ConectaSQLDirect and GetConnDatabase let theirs reach the
 * caller. The repair paths work from a list query: its rows supply the statements or table names,
 * which are then executed one by one on the same shared connection.
 */
#include "foundation/ljufnger_admin.h"
#include "foundation/ljufnger_acesso.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljusqlad.h"
#include "foundation/ljufnger_texto.h"
#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>

// VersaoBancoCompativel compares this as exact text, so it must have the form that
// VersaoBancoServidor returns: "15" matches a 15.4 server, while "15.4" here would match none.
const QString VersaoPostgreSQLSuportada = QStringLiteral("15");

namespace {
void erro(const QString &texto) { ShowMessageBox(texto, QStringLiteral("Erro"), mb::ICONERROR | mb::OK); }
void aviso(const QString &texto) { ShowMessageBox(texto, QStringLiteral("Aviso"), mb::ICONWARNING | mb::OK); }
void informacao(const QString &texto)
{
    ShowMessageBox(texto, QStringLiteral("Informação"), mb::ICONINFORMATION | mb::OK);
}
// Only an explicit Yes counts as consent; every other outcome of the dialog is false, and the
// repair does not start.
bool confirma(const QString &texto)
{
    return ShowMessageBox(texto, QStringLiteral("Confirmação"), mb::ICONQUESTION | mb::YESNO) == mb::IDYES;
}

// Doubles embedded quotes and wraps the name, so a"b becomes "a""b". PostgreSQL folds unquoted
// names to lower case, so without the quotes a table with a mixed-case name would not be found.
QString quoteIdentifier(const QString &nome)
{
    QString n = nome;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

const QString kFalhaVerificacao = QStringLiteral(
    "Não foi possível fazer verificação de rotina na base.\nProvavelmente por falta de privilégios.\n"
    "Reporte esse problema ao administrador do banco de dados.");

// ---- Oracle: invalid objects, disabled triggers and constraints ----

bool oracleRepair(Query &lista)
{
    // Declining gives the same false as a failed repair: the objects are still invalid, and the
    // caller sees no difference.
    if (!confirma(QStringLiteral("Há objeto(s) inválido(s) no banco.\nDeseja que o sistema tente corrigi-lo(s)?")))
        return false;
    Connection &db = SharedDatabase();
    // Compiling one object can depend on another that is still invalid, so a command that fails in
    // the first round may succeed in a later one. The list is reopened each round and therefore
    // holds only what is still broken.
    for (int rodada = 0; rodada < 3; ++rodada) {
        lista.Close();
        lista.Open();
        if (lista.IsEmpty())
            break;
        for (lista.First(); !lista.Eof(); lista.Next()) {
            // Keeps the windows responsive during a long repair. Pending user events are handled
            // here too, in the middle of the loop, so code they start can run before the list is
            // finished.
            QCoreApplication::processEvents();
            try {
                // Each row carries a complete DDL statement. Oracle commits implicitly around DDL,
                // so work pending on the shared connection is committed with it and earlier
                // repairs are not undone by a later failure.
                db.ExecuteDirect(lista.FieldByName(QStringLiteral("COMANDO")).AsString());
            } catch (const Exception &) {
                // judged by the list afterwards
            }
        }
    }
    // The list still shows the state from before the last round, so it is read once more; only
    // this final reading decides the result.
    lista.Close();
    lista.Open();
    if (lista.IsEmpty())
        return true;
    erro(QStringLiteral("Após 3 tentativas, ainda restaram objetos inválidos no banco de dados!\n"
                        "Recomenda-se uma intervenção manual."));
    return false;
}

bool oracleObjects(bool permiteCorrecao)
{
    Query lista(&SharedDatabase());
    lista.SQL().SetText(SQLObjetosInvalidosOracle());
    lista.Open();
    if (lista.IsEmpty())
        return true;
    if (!permiteCorrecao) {
        erro(QStringLiteral("Há objetos inválidos na base.\nInforme o administrador do banco de dados."));
        return false;
    }
    // The same query object is handed over with its SQL already set, which is why oracleRepair
    // only closes and opens it.
    return oracleRepair(lista);
}

// ---- PostgreSQL: tables with disabled triggers ----

bool postgresTriggers(bool permiteCorrecao)
{
    Connection &db = SharedDatabase();
    Query lista(&db);
    TSqlAdd sql(lista);
    // INTERNAS tells the tables with a disabled trigger of a constraint: only those need
    // "enable trigger all" (which is the superuser's); the others enable their own triggers.
    sql.Add(QStringLiteral("     select cla.relname as table_name,spc.nspname as owner,         "));
    // One row stands for a whole table, so bool_or is true as soon as one of its disabled triggers
    // is internal. A table with a disabled user trigger and a disabled foreign-key trigger gives
    // true and gets "enable trigger all", which covers both.
    sql.Add(QStringLiteral("            bool_or(tri.tgisinternal) as internas                   "));
    sql.Add(QStringLiteral("  from pg_class cla inner join pg_namespace spc on cla.relnamespace=spc.oid "));
    sql.Add(QStringLiteral("                    inner join pg_trigger tri   on cla.oid = tri.tgrelid    "));
    // 'D' is the fully disabled state. Triggers set to fire only on replicas or always have other
    // letters and are not reported.
    sql.Add(QStringLiteral(" where tri.tgenabled='D'"));
    sql.Add(QStringLiteral("   and spc.nspname=qualdono()"));
    // Limits the list to tables the user has some right on: membership in the owning role or at
    // least one of the listed privileges. In the last call the comma-separated list is satisfied
    // by either privilege.
    sql.Add(QStringLiteral("   AND (pg_has_role(cla.relowner, 'USAGE')"));
    sql.Add(QStringLiteral("        OR has_table_privilege(cla.oid, 'INSERT')"));
    sql.Add(QStringLiteral("        OR has_table_privilege(cla.oid, 'UPDATE')"));
    sql.Add(QStringLiteral("        OR has_table_privilege(cla.oid, 'DELETE')"));
    sql.Add(QStringLiteral("        OR has_table_privilege(cla.oid, 'REFERENCES, TRIGGER'))"));
    // Grouping leaves one row per table however many of its triggers are disabled, so the loop
    // below alters each table once.
    sql.Add(QStringLiteral(" group by cla.relname, spc.nspname"));
    sql.Add(QStringLiteral(" order by 1"));
    lista.Open();
    if (lista.IsEmpty())
        return true;
    if (!permiteCorrecao) {
        erro(QStringLiteral("Há trigger desabilitadas na base.\nInforme o administrador do banco de dados."));
        return false;
    }
    if (!confirma(QStringLiteral("Há triggers desabilitadas no banco.\nDeseja que o sistema tente habilitá-las?")))
        return false;
    // The first failing table ends the loop and makes the result false. No transaction is opened
    // here, so whether earlier tables keep their change depends on the state of the shared
    // connection.
    try {
        for (lista.First(); !lista.Eof(); lista.Next()) {
            const QString tabela = quoteIdentifier(lista.FieldByName(QStringLiteral("OWNER")).AsString()) + QLatin1Char('.')
                                   + quoteIdentifier(lista.FieldByName(QStringLiteral("TABLE_NAME")).AsString());
            const bool internas = lista.FieldByName(QStringLiteral("INTERNAS")).AsBoolean();
            db.ExecuteDirect(QStringLiteral("alter table ") + tabela
                             + (internas ? QStringLiteral(" enable trigger all ") : QStringLiteral(" enable trigger user ")));
        }
    } catch (const Exception &e) {
        erro(QStringLiteral("Não foi possível habilitar as triggers na base.\nProvavelmente por falta de privilégios "
                            "(createuser createdb).\nReporte esse problema ao administrador do banco de dados.\n")
             + e.Message());
        return false;
    }
    return true;
}
} // namespace

// Fails closed: when the sessions cannot be counted, for instance because the user may not read
// V$SESSION, the answer is true and the login is refused.
bool UsuarioJaConectado(const QString &usuario)
{
    if (TipoBanco() == 1)
        return false;
    // The executable's file name without its folder, in upper case, because the query compares it
    // with UPPER(PROGRAM).
    const QString programa = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper();
    bool resultado = true;
    try {
        Query q(&SharedDatabase());
        // The inner query gives one row per machine and the outer one counts those rows, so the
        // number is of machines, not sessions. Three sessions on one machine count 1; one session
        // on each of two machines counts 2.
        q.SQL().Add(QStringLiteral(" SELECT COUNT(*) AS ACESSOS FROM(    SELECT  COUNT(*)      FROM  V$SESSION     WHERE  STATUS != 'KILLED'      AND  USERNAME = :USUARIO      AND  PROGRAM = PROGRAM      AND  UPPER(PROGRAM) = :PROGRAMA    GROUP BY MACHINE )"));
        // Oracle stores unquoted user names in upper case, so the typed name must be raised to
        // match USERNAME.
        q.ParamByName(QStringLiteral("USUARIO")).SetAsString(usuario.toUpper());
        q.ParamByName(QStringLiteral("PROGRAMA")).SetAsString(programa);
        q.Open();
        if (q.IsEmpty())
            throw Exception(QStringLiteral("sem linhas"));
        // One machine is accepted, however many sessions it has; the warning starts at the second.
        if (q.FieldByName(QStringLiteral("ACESSOS")).AsInteger() > 1) {
            aviso(QStringLiteral("%1, você já está logado com esse módulo em outro terminal! Verifique.").arg(usuario.toUpper()));
            resultado = true;
        } else {
            resultado = false;
        }
    } catch (const Exception &) {
        erro(QStringLiteral("Erro na contagem de acessos!"));
        resultado = true;
    }
    return resultado;
}

QString VersaoBancoServidor()
{
    try {
        Query q(&SharedDatabase());
        q.SQL().Add(QStringLiteral("select version() as versao"));
        q.Open();
        const QString texto = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("VERSAO")).AsString();
        // "PostgreSQL 15.4 on ..." captures 15 and 4 and yields "15"; "PostgreSQL 9.5.3" captures
        // 9 and 5 and yields "9.5". When the text has another form, three characters from position
        // 11 are taken, the place just after "PostgreSQL ", and an empty text stays empty.
        static const QRegularExpression kVersao(QStringLiteral("^PostgreSQL (\\d+)(?:\\.(\\d+))?"));
        const QRegularExpressionMatch m = kVersao.match(texto);
        if (!m.hasMatch())
            return texto.mid(11, 3);
        // Before version 10 the major version had two numbers (9.5); since then one.
        if (m.captured(1).toInt() < 10 && m.hasCaptured(2))
            return m.captured(1) + QLatin1Char('.') + m.captured(2);
        return m.captured(1);
    } catch (const Exception &) {
        erro(QStringLiteral("Erro ao verificar versão do PostgreSQL."));
        return QString();
    }
}

bool VersaoBancoCompativel()
{
    if (TipoBanco() != 1)
        return true;
    // A failed reading arrives as an empty text and is refused like a wrong version, so the user
    // then sees two messages: the reading error and the incompatibility.
    const QString versao = VersaoBancoServidor();
    if (versao == VersaoPostgreSQLSuportada)
        return true;
    erro(QStringLiteral("Versão de banco incompatível: ") + versao + QLatin1Char('\n') + QStringLiteral("Esperada versão: ")
         + VersaoPostgreSQLSuportada);
    return false;
}

QString SQLObjetosInvalidosOracle()
{
    // ORDER BY 2,1 sorts by ORDEM, so packages are compiled before procedures, functions, views
    // and triggers; enabling triggers (7) and constraints (8) comes last. Removing BODY gives a
    // package and its body the same command, and as both have ORDEM 1, DISTINCT merges them into
    // one row. In LIKE 'T_\_%' the first underscore stands for one arbitrary character and the
    // escaped one for itself: TT_VEN passes, TVEN does not.
    static const char *const kLinhas[] = {
        "SELECT DISTINCT * FROM (",
        " SELECT 'ALTER '||LTRIM(RTRIM(REPLACE(OBJECT_TYPE,'BODY','')))||' '||LTRIM(RTRIM(OBJECT_NAME))||' COMPILE' AS COMANDO,",
        "CASE OBJECT_TYPE WHEN 'PACKAGE'      THEN 1 ",
        "WHEN 'PACKAGE BODY' THEN 1 ",
        "WHEN 'PROCEDURE'    THEN 2 ",
        "WHEN 'FUNCTION'     THEN 3 ",
        "WHEN 'VIEW'         THEN 4 ",
        "WHEN 'TRIGGER'      THEN 5 ",
        "ELSE 6 END AS ORDEM",
        " FROM ALL_OBJECTS",
        " WHERE OBJECT_TYPE IN ('TRIGGER','VIEW','PACKAGE','PACKAGE BODY','FUNCTION','PROCEDURE')",
        " AND STATUS != 'VALID'",
        " AND OWNER = QualDono",
        " UNION ALL",
        " SELECT 'ALTER TRIGGER '||LTRIM(RTRIM(TRIGGER_NAME))||' ENABLE' AS COMANDO,",
        "7 AS ORDEM",
        " FROM ALL_TRIGGERS",
        " WHERE STATUS != 'ENABLED'",
        " AND OWNER = QualDono",
        " UNION ALL",
        " SELECT 'ALTER TABLE '||LTRIM(RTRIM(TABLE_NAME))||' ENABLE CONSTRAINT '||LTRIM(RTRIM(CONSTRAINT_NAME)) AS COMANDO,",
        "8 AS ORDEM",
        " FROM ALL_CONSTRAINTS",
        " WHERE (STATUS != 'ENABLED' OR VALIDATED != 'VALIDATED')",
        " AND TABLE_NAME LIKE 'T_\\_%' ESCAPE '\\'",
        " AND CONSTRAINT_TYPE != 'O'",
        " AND OWNER = QualDono)",
        " ORDER BY 2,1"};
    QStringList linhas;
    for (const char *linha : kLinhas)
        linhas << QLatin1String(linha);
    return linhas.join(QLatin1Char('\n'));
}

bool VerificaObjetosInvalidos(bool permiteCorrecao)
{
    try {
        // Failures of single Oracle repair commands are absorbed in oracleRepair, and those of the
        // PostgreSQL repair loop in postgresTriggers; what arrives here comes mainly from running
        // the list queries.
        return TipoBanco() == 1 ? postgresTriggers(permiteCorrecao) : oracleObjects(permiteCorrecao);
    } catch (const Exception &) {
        erro(kFalhaVerificacao);
        return false;
    }
}

bool VerificaEstatisticas(bool exibeMensagens)
{
    if (TipoBanco() == 1)
        return true;
    // Silences only the messages; the returned value is the same with and without them.
    auto mostra = [&](const QString &texto) {
        if (exibeMensagens)
            informacao(texto);
    };
    try {
        Query q(&SharedDatabase());
        // The one table TT_VEN stands for the whole schema. MIN without GROUP BY returns a row
        // even when no table matches, so the fields below can be read without an IsEmpty test; a
        // missing table counts as never analyzed.
        q.SQL().Add(QStringLiteral("SELECT DECODE(MIN(LAST_ANALYZED),NULL,'T','F') AS VAZIO,"));
        // ERRO is 'T' when the last analysis lies in the future: analyzed on the 12th with today
        // the 10th, the greater date is not today.
        q.SQL().Add(QStringLiteral("       DECODE(GREATEST(TRUNC(MIN(LAST_ANALYZED)),TRUNC(SYSDATE)),TRUNC(SYSDATE),'F','T') AS ERRO,"));
        // ATUALIZADO is 'T' up to and including 15 days back. With today the 20th the limit is the
        // 5th: an analysis on the 5th is current, one on the 4th is not.
        q.SQL().Add(QStringLiteral("       DECODE(GREATEST(TRUNC(MIN(LAST_ANALYZED)),TRUNC(SYSDATE)-15),TRUNC(MIN(LAST_ANALYZED)),'T','F') AS ATUALIZADO"));
        q.SQL().Add(QStringLiteral("  FROM ALL_TABLES WHERE OWNER = QUALDONO"));
        q.SQL().Add(QStringLiteral("   AND TABLE_NAME = 'TT_VEN'"));
        q.Open();
        // Must be tested first. With a null date GREATEST is null as well, so ERRO would be 'T'
        // and a database never analyzed would be reported as having an inconsistent date.
        if (q.FieldByName(QStringLiteral("VAZIO")).AsString() == QLatin1String("T")) {
            mostra(QStringLiteral("Não está sendo feita a coleta estatística do banco de dados!\n"
                                  "Isso poderá comprometer a performance do sistema."));
            return false;
        }
        if (q.FieldByName(QStringLiteral("ERRO")).AsString() == QLatin1String("T")) {
            mostra(QStringLiteral("Há uma inconsistência na data da última coleta estatística do banco de dados!\n"
                                  "Informe o administrador de banco de dados."));
            return false;
        }
        if (q.FieldByName(QStringLiteral("ATUALIZADO")).AsString() == QLatin1String("F")) {
            mostra(QStringLiteral("A coleta estatística do banco de dados não está sendo feita há mais de duas semanas!\n"
                                  "Isso poderá comprometer a performance do sistema."));
            return false;
        }
        return true;
    } catch (const Exception &) {
        mostra(QStringLiteral("Não foi possível verificar se as estatísticas do banco de dados estão sendo coletadas. "
                              "Provavelmente faltam privilégios. Informe o administrador de banco de dados"));
        return false;
    }
}

void ConectaSQLDirect(Connection &conexao, const QString &bancoRemoto, bool registraAcesso)
{
    ConnectionParams parametros = SharedDatabase().Params();
    // Only the local parameters are changed. On PostgreSQL bancoRemoto is ignored and the new
    // connection goes to the shared database's own server and database.
    if (TipoBanco() != 1) {
        parametros.database = bancoRemoto;
        parametros.provider = QStringLiteral("Oracle");
    }
    conexao.Open(parametros);
    // The unit owns a transaction already open on the connection; on an error it is rolled
    // back, so the connection is not left inside it.
    UnitOfWork unit(conexao, UnitOfWork::WhenOpen::TakeOver);
    // Passing the connection as bancoSD, with no session connection and usaConexaoUni false, makes
    // the access statements run on the new connection and inside the unit above.
    if (registraAcesso)
        RegistraAcesso(NomeUsuarioWindows(), NomeComputador(), ObtemVersaoSistema(), NomeSistema, nullptr, TipoBanco(),
                       false, QStringLiteral("T"), &conexao);
    // RegistraAcesso commits nothing itself, so without this line the access row would be lost
    // when the unit ends.
    unit.Commit();
}

void GetConnDatabase(const QString &nomeBanco, TParametrosConexao &parametros)
{
    // Cleared before anything can fail, so after an exception the caller does not find the values
    // of an earlier call.
    parametros.Servidor.clear();
    parametros.BancoDados.clear();
    Connection *conexao = Connection::Find(nomeBanco);
    if (!conexao)
        throw EDatabaseError(QStringLiteral("Banco de dados %1 não encontrado.").arg(nomeBanco));
    Query q(conexao);
    // Here 0 and 1 are the only dialects accepted. The other functions treat whatever is not 1 as
    // Oracle, but this one raises an error for it.
    if (TipoBanco() == 0) {
        q.SQL().Add(QStringLiteral(" SELECT UTL_INADDR.get_host_address AS IP, "));
        q.SQL().Add(QStringLiteral("        UTL_INADDR.get_host_name AS HOST,  "));
        q.SQL().Add(QStringLiteral("        PAR.VALUE AS SID                   "));
        q.SQL().Add(QStringLiteral("   FROM v$parameter PAR                    "));
        q.SQL().Add(QStringLiteral("  WHERE NAME = 'service_names'           "));
        q.Open();
        const QString ip = q.FieldByName(QStringLiteral("IP")).AsString();
        parametros.Servidor = ip == QLatin1String("127.0.0.1") ? q.FieldByName(QStringLiteral("HOST")).AsString() : ip;
        parametros.BancoDados = q.FieldByName(QStringLiteral("SID")).AsString();
    } else if (TipoBanco() == 1) {
        q.SQL().Add(QStringLiteral(" select inet_server_addr() as ip,         "));
        // The leading dashes make this an SQL comment up to the end of its line, so the statement
        // must keep its line breaks: joined into one line, the rest of the select would be
        // swallowed.
        q.SQL().Add(QStringLiteral("        --inet_server_port() as port,     "));
        q.SQL().Add(QStringLiteral("        host(inet_server_addr()) as host, "));
        q.SQL().Add(QStringLiteral("        current_database() as database;   "));
        q.Open();
        const QString ip = q.FieldByName(QStringLiteral("IP")).AsString();
        parametros.Servidor = ip == QLatin1String("127.0.0.1") ? q.FieldByName(QStringLiteral("HOST")).AsString() : ip;
        parametros.BancoDados = q.FieldByName(QStringLiteral("DATABASE")).AsString();
    } else {
        throw Exception(QStringLiteral("Função [GetConnDatabase] não implementada para o [") + NomeTipoBanco()
                        + QStringLiteral("]."));
    }
}
