/*
 * Records one program access as a signed row in TT_UID. RegistraAcesso draws a key, closes rows of
 * ended sessions, reads versions, session and time from the database, checks the signing library's
 * version, signs those values and inserts them with the signature. The order matters: the
 * signature covers the key, session and time, so these must be known first. The signing functions
 * sit in one replaceable table shared by the whole process, and both failure helpers log before
 * they throw.
 */
#include "foundation/ljufnger_acesso.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufuncoesunidac.h"
#include "foundation/ljusegur.h"
#include "foundation/ljusegurdll.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <memory>

namespace {

// The table is filled with the library's functions on first use. It is returned by reference, so
// SetAccessSigning replaces the content that later calls see.
AccessSigning &signing()
{
    static AccessSigning s = LibraryAccessSigning();
    return s;
}

const QString kCaption = QStringLiteral("RegistraAcesso:");

// A working query on the connection the statements run on.
std::unique_ptr<Query> workQuery(Connection *target, bool uni)
{
    // The raw pointer from CriaQuery goes straight into the unique_ptr, so either kind of query is
    // freed when the caller's block ends.
    if (uni)
        return std::unique_ptr<Query>(TFuncoesUniDAC::CriaQuery(nullptr, target));
    return std::make_unique<Query>(target);
}

// Never returns, so the checks in RegistraAcesso need no return after it and the steps below them
// can rely on a valid version.
[[noreturn]] void versionFailure(const QString &message)
{
    GravaLogErro(message, kCaption, QString());
    throw EDLLError(message);
}

// Puts the same prefix on a thrown error and on one the library returns as text: "ERRO x" arrives
// here as "x", its first five characters cut by the caller.
[[noreturn]] void signingFailure(const QString &message)
{
    const QString text = QStringLiteral("Erro ao gerar assinatura do registro de acesso [TT_UID]: ") + message;
    GravaLogErro(text, kCaption, QString());
    throw Exception(text);
}

} // namespace

// Only wraps the library functions; none of them is called while the table is built.
AccessSigning LibraryAccessSigning()
{
    AccessSigning s;
    s.versao = [] { return VersaoAssinatura(); };
    s.conecta = [](int codemp) { return Conecta(codemp); };
    s.defineConexaoAtual = [](const QString &id) { SetCurrentConnectionId(id); };
    s.assinaRegistroAcesso = [](int coduid, const QString &useros, const QString &nommaq, const QDateTime &datope,
                                int verbas, const QString &versis, const QString &nomsis, int sessionId) {
        return AssinaRegistroAcesso(coduid, useros, nommaq, datope, verbas, versis, nomsis, sessionId);
    };
    return s;
}

// Affects the whole process, not just the next call. A function left empty makes RegistraAcesso
// fail with a logged error instead of being called.
void SetAccessSigning(const AccessSigning &s) { signing() = s; }
const AccessSigning &CurrentAccessSigning() { return signing(); }

// Accepts a comma or a point as decimal mark, whatever the machine's locale: " 2,5 " gives 2.5.
// Empty text and text with two marks, such as "2.4.1", return false and leave valor untouched.
bool ParseVersionNumber(const QString &texto, double &valor)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty() || t.count(QLatin1Char('.')) > 1)
        return false;
    bool ok = false;
    valor = QLocale::c().toDouble(t, &ok);
    return ok;
}

void RegistraAcesso(const QString &usuarioWindows, const QString &computador, const QString &versaoSistema,
                    const QString &modulo, Connection *conexaoUni, int tipoBanco, bool usaConexaoUni,
                    const QString &assins, Connection *bancoSD)
{
    // 1. The key, on the session connection when there is one.
    const int coduid = ProximoSQUID(QStringLiteral("TT_UID"), QStringLiteral("001"), conexaoUni, tipoBanco).toInt();
    // 2. The dialect.
    const int tipo = tipoBanco == 5 ? int(TipoBanco()) : tipoBanco;

    // The flag alone is not enough: with a null conexaoUni the statements go to bancoSD, or to the
    // shared database when that is null too. Every query below uses this same target.
    const bool naUni = usaConexaoUni && conexaoUni;
    Connection *alvo = naUni ? conexaoUni : (bancoSD ? bancoSD : &SharedDatabase());

    // 3. Rows of sessions that no longer exist are closed. The session id is the server's
    //    backend id on both sides (USERENV('SESSIONID') and the activity view).
    {
        auto q = workQuery(alvo, naUni);
        q->SQL() << QStringLiteral("   UPDATE TT_UID                                          ")
                 << QStringLiteral("      SET TERMIN = 'T'                                  ")
                 << QStringLiteral("    WHERE TERMIN = 'F'                                  ");
        // The dialect decides where live sessions are listed: type 0 asks v$session, type 1 the
        // activity view. The numbers must be of the kind stored in SESSION_ID by the insert below.
        if (tipo == 0)
            q->SQL() << QStringLiteral("      AND NOT SESSION_ID IN (SELECT audsid FROM v$session)");
        else if (tipo == 1)
            q->SQL() << QStringLiteral("      AND NOT SESSION_ID IN (SELECT PROCPID FROM TV_PG_STAT_ACTIVITY)");
        q->ExecSQL();
    }

    // 4. Versions, session and time.
    int verbas = 0, sessionId = 0;
    QDateTime datope;
    QString verseg;
    {
        // Read through the same connection that inserts the row, so SESSION_ID names the session
        // that owns it and the time comes from the database, not from this computer.
        auto q = workQuery(alvo, naUni);
        q->SQL() << QStringLiteral("SELECT VERBAS,                            ")
                 << QStringLiteral("       VERSEG,                            ")
                 << QStringLiteral("       USERENV('SESSIONID') AS SESSION_ID, ")
                 << QStringLiteral("       Agora() AS DATOPE                  ")
                 << QStringLiteral("  FROM TT_IDF                             ");
        q->Open();
        // With no row in TT_IDF, verseg stays empty and the first version check stops the call, so
        // the zero defaults and the invalid date are never signed or stored.
        if (!q->IsEmpty()) {
            verbas = q->FieldByName(QStringLiteral("VERBAS")).AsInteger();
            verseg = q->FieldByName(QStringLiteral("VERSEG")).AsString();
            sessionId = q->FieldByName(QStringLiteral("SESSION_ID")).AsInteger();
            datope = q->FieldByName(QStringLiteral("DATOPE")).AsDateTime();
        }
    }

    // 5. The signing code must be at least the version the database demands.
    const AccessSigning &s = signing();
    // A missing version function counts as an empty version, which is refused below. The demanded
    // version is tested first because the later messages quote it.
    const QString versaoBiblioteca = s.versao ? s.versao() : QString();
    if (verseg.trimmed().isEmpty())
        versionFailure(QStringLiteral("A versão da LJSEGUR.dll não foi configurada no banco de dados."));
    if (versaoBiblioteca.isEmpty() || versaoBiblioteca < QLatin1String("2.4"))
        versionFailure(QStringLiteral("É necessário atualizar a versão da LJSEGUR.dll para: ") + verseg
                       + QStringLiteral("!"));
    double numeroBiblioteca = 0, numeroExigido = 0;
    // Both texts become numbers before they are compared. An equal version passes: 2.5 against a
    // demanded 2.5 goes on, 2.4 is refused.
    if (!ParseVersionNumber(versaoBiblioteca, numeroBiblioteca) || !ParseVersionNumber(verseg, numeroExigido))
        versionFailure(QStringLiteral("Except ao Converte versão para numerico."));
    if (numeroBiblioteca < numeroExigido)
        versionFailure(QStringLiteral("A LJSEGUR.dll está com uma versão inferior a mínima exigida pelo sistema(")
                       + verseg + QStringLiteral(")."));

    // 7. The signature.
    QString assina;
    try {
        // Thrown inside the try on purpose of the shared path: the handler below catches it, so a
        // missing function is logged and prefixed like any other signing error.
        if (!s.conecta || !s.defineConexaoAtual || !s.assinaRegistroAcesso)
            throw Exception(QStringLiteral("Biblioteca de assinatura não disponível."));
        // The connection must be opened and its id made current before signing, so this line has
        // to stay ahead of the next.
        s.defineConexaoAtual(QString::number(s.conecta(0)));
        assina = s.assinaRegistroAcesso(coduid, usuarioWindows, computador, datope, verbas, versaoSistema, modulo,
                                        sessionId);
    } catch (const Exception &e) {
        // Both handlers end in the same exception type, so the caller sees one kind of signing
        // error whatever the library threw.
        signingFailure(e.Message());
    } catch (const std::exception &e) {
        signingFailure(QString::fromLocal8Bit(e.what()));
    }
    // A failed signature comes back as a text, not as an exception.
    if (assina.startsWith(QLatin1String("ERRO ")))
        signingFailure(assina.mid(5));

    // 8. The ASSINS column takes part only where the feature is switched on.
    bool comAssins = false;
    {
        auto q = workQuery(alvo, naUni);
        q->SQL() << QStringLiteral(" SELECT CAST(COUNT(*) AS INTEGER) AS EXISTE FROM TT_FUN WHERE NOMFUN = 'ASSINS'");
        q->Open();
        // COUNT returns a row even when nothing matches, so the field can be read without an
        // emptiness test.
        comAssins = q->FieldByName(QStringLiteral("EXISTE")).AsInteger() > 0;
    }

    // 9. The row.
    auto q = workQuery(alvo, naUni);
    // The values come from a SELECT with typed casts. ASSINS is added last in both the column list
    // and the value list, which must keep the same order.
    q->SQL() << QStringLiteral("INSERT INTO TT_UID            ")
             << QStringLiteral("  (USEROS, DATOPE, NOMMAQ,     ")
             << QStringLiteral("   VERBAS, VERSIS, NOMSIS,     ")
             << QStringLiteral("   SESSION_ID, CODUID, ASSINA  ");
    if (comAssins)
        q->SQL() << QStringLiteral("   ,ASSINS                     ");
    q->SQL() << QStringLiteral("   )                           ")
             << QStringLiteral("SELECT CAST(:USEROS AS VARCHAR),")
             << QStringLiteral("       CAST(:DATOPE AS TIMESTAMP),")
             << QStringLiteral("       CAST(:NOMMAQ AS VARCHAR),")
             << QStringLiteral("       CAST(:VERBAS AS INTEGER),")
             << QStringLiteral("       CAST(:VERSIS AS VARCHAR),")
             << QStringLiteral("       CAST(:NOMSIS AS VARCHAR),")
             << QStringLiteral("       CAST(:SESSION_ID AS INTEGER),")
             << QStringLiteral("       CAST(:CODUID AS INTEGER),")
             << QStringLiteral("       CAST(:ASSINA AS VARCHAR)");
    if (comAssins)
        q->SQL() << QStringLiteral("       ,CAST(:ASSINS AS VARCHAR)");
    q->SQL() << QStringLiteral("   FROM DUAL                   ");
    // These must be the very values passed to the signature above; changing one only here would
    // store a row that its signature does not match.
    q->ParamByName(QStringLiteral("USEROS")).SetAsString(usuarioWindows);
    q->ParamByName(QStringLiteral("DATOPE")).SetAsDateTime(datope);
    q->ParamByName(QStringLiteral("NOMMAQ")).SetAsString(computador);
    q->ParamByName(QStringLiteral("VERBAS")).SetAsInteger(verbas);
    q->ParamByName(QStringLiteral("VERSIS")).SetAsString(versaoSistema);
    q->ParamByName(QStringLiteral("NOMSIS")).SetAsString(modulo);
    q->ParamByName(QStringLiteral("SESSION_ID")).SetAsInteger(sessionId);
    q->ParamByName(QStringLiteral("CODUID")).SetAsInteger(coduid);
    q->ParamByName(QStringLiteral("ASSINA")).SetAsString(assina);
    // The parameter exists only when the column was added to the text, so it is bound under the
    // same condition.
    if (comAssins)
        q->ParamByName(QStringLiteral("ASSINS")).SetAsString(assins);
    q->ExecSQL();
}
