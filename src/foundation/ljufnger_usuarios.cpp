/*
 * Matches typed logins against stored users, judges and stores new passwords, and applies a
 * permission bit array to menus and toolbars. A stored password is either an MD5 digest in CSENHA
 * or a pair of numeric digests from CodificaSenha. ConfereUsuarioSenha uses the pair only while
 * CSENHA is blank, and AlteraSenha writes CSENHA and clears the pair, so a row leaves the old form
 * at its first change. AlteraSenha does not repeat the rules of ValidaPoliticaSenha; its caller
 * has to apply them beforehand. The only state kept between calls is the cached owner name of
 * DonoBanco.
 */
#include "foundation/ljufnger_usuarios.h"
#include "foundation/ljucrmd5.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljusqlad.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"

#include <QAction>
#include <QBitArray>
#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QTime>
#include <QToolBar>
#include <QWidget>
#include <cmath>
#include <iterator>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Empty means not read yet: DonoBanco puts at least its fallback name here after the first
// attempt.
QString cachedOwner;

bool isEmptyText(const QString &s) { return s.trimmed().isEmpty(); }

// A null object, a missing property and a value that is no number all give 0, which both
// permission routines treat as not governed.
int tagOf(const QObject *o)
{
    return o ? o->property("Tag").toInt() : 0;
}
} // namespace

// The output parameters are written only when a row is found; on false they keep what the caller
// had in them.
bool LocalizaUsuario(const QString &texto, QString &filusu, QString &codusu)
{
    const QString usuario = texto.trimmed();
    bool numerico = false;
    usuario.toInt(&numerico, 10);
    Query q(&SharedDatabase());
    if (numerico) {
        q.SQL().Add(QStringLiteral("SELECT CODUSU, FILUSU  FROM TT_USU WHERE CODEXT = :USUARIO AND coalesce(SIGNAT,0) >= 0"));
        // The padding has to match the stored form of the code: "123" is searched as "0000000123".
        // A text already ten or more characters long is not cut.
        q.ParamByName(QStringLiteral("USUARIO")).SetAsString(usuario.rightJustified(10, QLatin1Char('0')));
    } else {
        q.SQL().Add(QStringLiteral("SELECT CODUSU, FILUSU  FROM TT_USU WHERE APEUSU = :USUARIO AND coalesce(SIGNAT,0) >= 0"));
        q.ParamByName(QStringLiteral("USUARIO")).SetAsString(usuario.toUpper());
    }
    q.Open();
    if (q.IsEmpty())
        return false;
    filusu = q.FieldByName(QStringLiteral("FILUSU")).AsString();
    codusu = q.FieldByName(QStringLiteral("CODUSU")).AsString();
    return true;
}

// Worked example: branch "01", password "A", code "4", variant 1. The bytes 48, 49 and 65 plus
// their positions 1, 2 and 3 give a = 168; the root of the code is 2; t = e * 2 * 168, about
// 913.343; adding the root of 168, about 12.961, gives 926.304. A tenth of that is 92.6304..., and
// the digest is the first ten decimals, beginning 6304. Any change to a step or its precision
// invalidates the digests already stored.
QString CodificaSenha(const QString &filial, const QString &codigo, int variante, const QString &senha)
{
    const QString senhaAparada = senha.trimmed();
    // Blank values leave before the number conversion, so a blank user code gives an empty digest
    // and not an EConvertError. The branch is only tested trimmed: it enters the sum below as it
    // was passed, blanks included.
    if (senhaAparada.isEmpty() || filial.trimmed().isEmpty() || codigo.trimmed().isEmpty())
        return QString();
    // Extended precision throughout, as the stored digests were computed.
    const QByteArray s = SingleByteText(filial + senhaAparada);
    long double a = 0;
    for (int i = 0; i < s.size(); ++i)
        a = a + static_cast<unsigned char>(s.at(i)) + (i + 1);
    const long double r = std::sqrt(static_cast<long double>(ConverteInteiro(codigo.trimmed())));
    // The variant is the exponent of e, so the same password gives different digests for variants
    // 1 and 2.
    const long double t = std::exp(static_cast<long double>(variante)) * r * a;
    const long double a2 = std::sqrt(a) + t;
    const long double x = a2 / 10.0L;
    const long double frac = x - std::trunc(x);
    const long double digest = std::trunc(frac * 10000000000.0L);
    // The digest is stored as a plain integer without leading zeros: a fraction of 0.05 gives the
    // nine digits "500000000", not ten.
    return QString::number(static_cast<qint64>(digest));
}

DigestosSenha CalculaDigestosSenha(const QString &filial, const QString &codigo, const QString &senha)
{
    DigestosSenha d;
    // Both legacy digests stand or fall together: a failed conversion of the code clears the two,
    // and the MD5 digest after the block is still computed because it does not depend on the code.
    try {
        d.senha1 = CodificaSenha(filial, codigo, 1, senha);
        d.senha2 = CodificaSenha(filial, codigo, 2, senha);
    } catch (const EConvertError &) {
        // a user code that is no number has no legacy digests
        d.senha1.clear();
        d.senha2.clear();
    }
    d.csenha = DigestParaHex(MD5Texto(senha.trimmed()));
    return d;
}

// The output parameters are set only on a match. SIGNAT is not part of the condition, unlike in
// LocalizaUsuario, so a deactivated user with the right password also gets true; a caller that
// must tell them apart passes signat and tests for a negative value.
bool ConfereUsuarioSenha(const QString &usuario, const QString &senha, QString &filusu, QString &codusu,
                         QString &permissoes, int *signat)
{
    bool numerico = false;
    usuario.toInt(&numerico, 10);
    // Only one of these two fixed column names is joined into the statement; the typed text
    // travels as a parameter.
    const QString coluna = numerico ? QStringLiteral("CODEXT") : QStringLiteral("APEUSU");
    Query q(&SharedDatabase());
    q.SQL().Add(QStringLiteral("SELECT FILUSU,CODUSU,PERMISSOESUSUARIO(FILUSU, CODUSU) AS PERMIS,CSENHA,SENHA1,SENHA2,"
                               "COALESCE(SIGNAT,0) AS SIGNAT FROM TT_USU WHERE ")
                + coluna + QStringLiteral(" = :USUARIO"));
    q.ParamByName(QStringLiteral("USUARIO")).SetAsString(usuario);
    q.Open();
    // one user per login: a text two rows answer to names nobody
    if (q.RecordCount() != 1)
        return false;

    bool confere = false;
    const QString csenha = q.FieldByName(QStringLiteral("CSENHA")).AsString();
    // A filled CSENHA decides alone: when it does not match, the legacy digests are not tried.
    if (!isEmptyText(csenha)) {
        confere = csenha == DigestParaHex(MD5Texto(senha.trimmed()));
    } else {
        // the legacy digests of this row's own key, compared with this row's stored ones
        const QString fil = q.FieldByName(QStringLiteral("FILUSU")).AsString();
        const QString cod = q.FieldByName(QStringLiteral("CODUSU")).AsString();
        const QString senha1 = CodificaSenha(fil, cod, 1, senha);
        const QString senha2 = CodificaSenha(fil, cod, 2, senha);
        // CodificaSenha returns an empty text for a blank password, so the empty and NULL tests
        // keep a missing digest on either side from counting as a match. Both digests have to
        // agree.
        confere = !senha1.isEmpty() && !senha2.isEmpty() && !q.FieldByName(QStringLiteral("SENHA1")).IsNull()
                  && !q.FieldByName(QStringLiteral("SENHA2")).IsNull()
                  && q.FieldByName(QStringLiteral("SENHA1")).AsString() == senha1
                  && q.FieldByName(QStringLiteral("SENHA2")).AsString() == senha2;
    }
    if (confere) {
        filusu = q.FieldByName(QStringLiteral("FILUSU")).AsString();
        codusu = q.FieldByName(QStringLiteral("CODUSU")).AsString();
        permissoes = q.FieldByName(QStringLiteral("PERMIS")).AsString();
        if (signat)
            *signat = q.FieldByName(QStringLiteral("SIGNAT")).AsInteger();
    }
    return confere;
}

namespace {
// These three accept ASCII only, so an accented letter or a digit of another script belongs to no
// kind and is refused by the password policy.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isLower(QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }
bool isUpper(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }

// Three characters of one kind (digits, lower-case or upper-case letters) rising or falling
// by one.
bool isRun(QChar a, QChar b, QChar c)
{
    const bool sameKind = (isDigit(a) && isDigit(b) && isDigit(c)) || (isLower(a) && isLower(b) && isLower(c))
                          || (isUpper(a) && isUpper(b) && isUpper(c));
    if (!sameKind)
        return false;
    // The steps between neighbours must both be +1 or both -1: "abc" and "321" are runs, while
    // "135" (steps of 2) and "121" (up, then down) are not.
    const int d1 = b.unicode() - a.unicode(), d2 = c.unicode() - b.unicode();
    return (d1 == 1 && d2 == 1) || (d1 == -1 && d2 == -1);
}

// Rule 6: some personal datum of the user (partner, contacts, the user row) contains the
// password. The data are read as the server writes them as text (dates as day and month) and
// compared here, case and all: the password never leaves the station.
bool passwordInPersonalData(const QString &apelido, const QString &senha)
{
    static const char *const kExpressoes[] = {
        "to_char(CON.DATNAS,'ddmm')", "to_char(CON.CONTAT)", "to_char(CON.TELCON)", "to_char(CON.CELCON)",
        "to_char(CON.NUMFAX)", "to_char(CON.NOMTRA)", "to_char(CLI.ID_DAT,'ddmm')", "to_char(CLI.ATU_EM,'ddmm')",
        "to_char(CLI.DATOPE,'ddmm')", "to_char(CLI.DATNAS,'ddmm')", "to_char(CLI.ULTCOM,'ddmm')",
        "to_char(CLI.NASCON,'ddmm')", "to_char(CLI.NUMDOC)", "to_char(CLI.NOMCLI)", "to_char(CLI.ULTNOM)",
        "to_char(CLI.INSEST)", "to_char(USU.NOMUSU)", "to_char(USU.APEUSU)", "to_char(USU.FILCLI)",
        "to_char(USU.CODCLI)"};
    // Taken from the array, so a new expression above is selected and compared without touching
    // the loops. Column i is read back under its alias, DADO0 for the first.
    constexpr int kDados = int(std::size(kExpressoes));
    Query q(&SharedDatabase());
    TSqlAdd sql(q);
    for (int i = 0; i < kDados; ++i)
        sql.Add((i == 0 ? QStringLiteral("SELECT ") : QStringLiteral("       ")) + QLatin1String(kExpressoes[i])
                + QStringLiteral(" AS DADO%1").arg(i) + (i + 1 < kDados ? QStringLiteral(",") : QString()));
    // The left joins keep the user's row when there is no partner or contact; those columns are
    // then NULL and skipped below. A partner with several contacts gives several rows, hence the
    // loop over rows as well as columns.
    sql.Add(QStringLiteral("  FROM TT_USU USU LEFT JOIN TT_CLI CLI ON USU.FILCLI = CLI.FILCLI"));
    sql.Add(QStringLiteral("                                      AND USU.CODCLI = CLI.CODCLI"));
    sql.Add(QStringLiteral("                  LEFT JOIN TT_CON CON on CON.FILCLI = CLI.FILCLI"));
    sql.Add(QStringLiteral("                                      AND CON.CODCLI = CLI.CODCLI"));
    sql.Add(QStringLiteral(" WHERE USU.APEUSU = :APELIDO"));
    q.ParamByName(QStringLiteral("APELIDO")).SetAsString(apelido);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        for (int i = 0; i < kDados; ++i) {
            const Field &dado = q.FieldByName(QStringLiteral("DADO%1").arg(i));
            // An empty password would be contained in every text; ValidaPoliticaSenha has refused
            // it before calling.
            if (!dado.IsNull() && dado.AsString().contains(senha))
                return true;
        }
    return false;
}
} // namespace

// The order of the tests decides which message the user sees when several rules are broken. The
// rules that need only the typed texts and the nickname come before the one that queries the
// database.
QString ValidaPoliticaSenha(const QString &apelido, const QString &senha, const QString &confirmacao)
{
    if (senha.isEmpty() || confirmacao.isEmpty())
        return QStringLiteral("A Senha é obrigatória!");
    if (senha.size() < 6)
        return QStringLiteral("A Senha deve ter no mínimo 6 caracteres!");
    for (QChar c : senha)
        if (!isDigit(c) && !isLower(c) && !isUpper(c))
            return QStringLiteral("A Senha pode apenas conter caracteres numéricos e alfanuméricos!");
    if (senha != confirmacao)
        return QStringLiteral("A senha não confere com sua confirmação!");
    // The nickname is tested for empty first because every text contains the empty text, which
    // would refuse every password. Case is ignored here, unlike in the comparison with the
    // personal data.
    if (!apelido.isEmpty() && senha.toUpper().contains(apelido.toUpper()))
        return QStringLiteral("A senha não pode conter o apelido do usuário!");
    if (passwordInPersonalData(apelido, senha))
        return QStringLiteral("A senha não pode conter nomes relacionados ao cliente!");
    // A run anywhere in the password is enough: "x9abc7" is refused for "abc". The length test
    // above guarantees that there are three characters to look at.
    for (int i = 0; i + 2 < senha.size(); ++i)
        if (isRun(senha.at(i), senha.at(i + 1), senha.at(i + 2)))
            return QStringLiteral("A senha não pode ser uma sequência de caracteres!");
    // Letters count as well as digits: "aaa" and "111" are refused, a mere pair such as "11" is
    // accepted.
    for (int i = 0; i + 2 < senha.size(); ++i)
        if (senha.at(i) == senha.at(i + 1) && senha.at(i + 1) == senha.at(i + 2))
            return QStringLiteral("A senha não pode ter uma sequência de números iguais!");
    return QString();
}

bool SenhaExpirada(const QString &apelido)
{
    Query q(&SharedDatabase());
    q.SQL().Add(QStringLiteral("SELECT EXPIRAR_SENHA FROM TT_CFG"));
    q.Open();
    // A missing configuration row counts as 0, which switches expiry off before the user is even
    // looked up.
    const int dias = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("EXPIRAR_SENHA")).AsInteger();
    if (dias < 1)
        return false;

    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("SELECT VALSEN FROM TT_USU WHERE APEUSU = :APELIDO"));
    q.ParamByName(QStringLiteral("APELIDO")).SetAsString(apelido);
    q.Open();
    // Without a validity date the password counts as expired.
    const QDateTime validade = q.IsEmpty() || q.FieldByName(QStringLiteral("VALSEN")).IsNull()
                                   ? QDateTime(QDate(1899, 12, 30), QTime(0, 0))
                                   : q.FieldByName(QStringLiteral("VALSEN")).AsDateTime();

    // The current time comes from the database, so the workstation's clock has no influence on
    // expiry.
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("SELECT Agora() AS DATA_HOJE FROM DUAL"));
    q.Open();
    // The validity moment itself already counts as expired. An unknown nickname was given the 1899
    // date above and so is expired too.
    return q.FieldByName(QStringLiteral("DATA_HOJE")).AsDateTime() >= validade;
}

// Works in two separate transactions: first TT_USU, then the database user. A failure in the first
// leaves both untouched; a failure in the second leaves TT_USU changed, and the error text says
// that only the database part failed.
void AlteraSenha(const QString &apelido, const QString &novaSenha, QString &erro)
{
    erro.clear();
    Connection &db = SharedDatabase();
    // The queries outlive the unit: a statement is freed only after the rollback.
    Query q(&db), usu(&db), upd(&db);
    try {
        UnitOfWork unit(db);
        // The server computes the new date and hands it over as DD/MM/YYYY text; the update below
        // reads it back with the same mask, so the two masks must stay equal.
        q.SQL().Add(QStringLiteral("SELECT TO_CHAR(ADD_DAY(AGORA(), COALESCE(EXPIRAR_SENHA,0)),'DD/MM/YYYY') AS NOVADATA,"));
        q.SQL().Add(QStringLiteral("       EXPIRAR_SENHA"));
        q.SQL().Add(QStringLiteral("  FROM TT_CFG"));
        q.Open();
        const bool expira = !q.IsEmpty() && !q.FieldByName(QStringLiteral("EXPIRAR_SENHA")).IsNull();
        const QString novaData = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("NOVADATA")).AsString();

        usu.SQL().Add(QStringLiteral("SELECT CSENHA, VALSEN FROM TT_USU "));
        usu.SQL().Add(QStringLiteral(" WHERE APEUSU = :APELIDO"));
        usu.ParamByName(QStringLiteral("APELIDO")).SetAsString(apelido);
        usu.Open();
        // The password is digested as given, while ConfereUsuarioSenha trims what is typed. The
        // two agree for passwords that passed ValidaPoliticaSenha, which accepts letters and
        // digits only.
        const QString digest = DigestParaHex(MD5Texto(novaSenha));
        const bool semValidade = usu.IsEmpty() || usu.FieldByName(QStringLiteral("VALSEN")).IsNull();
        // Storing the same password again does not count as a change, so it cannot be used to push
        // the validity date forward.
        const bool mudou = usu.IsEmpty() || usu.FieldByName(QStringLiteral("CSENHA")).AsString() != digest;

        // The legacy digests are cleared (NULL: what the empty text stores on Oracle).
        upd.SQL().Add(QStringLiteral("UPDATE TT_USU "));
        upd.SQL().Add(QStringLiteral("   SET SENHA1 = NULL,"));
        upd.SQL().Add(QStringLiteral("       SENHA2 = NULL,"));
        upd.SQL().Add(QStringLiteral("       CSENHA = :CSENHA,"));
        // Three cases: no expiry configured clears the date; a changed password or a missing date
        // takes the new one; the same password keeps its date. The last case is reached only with
        // a row found and VALSEN filled, because an empty result sets both flags.
        if (!expira)
            upd.SQL().Add(QStringLiteral("       VALSEN = NULL"));
        else if (mudou || semValidade)
            upd.SQL().Add(QStringLiteral("       VALSEN = TO_DATE(:NOVADATA::text, 'DD/MM/YYYY')"));
        else
            upd.SQL().Add(QStringLiteral("       VALSEN = :VALSEN::pg_catalog.date"));
        upd.SQL().Add(QStringLiteral(" WHERE APEUSU = :APELIDO"));
        upd.ParamByName(QStringLiteral("CSENHA")).SetAsString(digest);
        upd.ParamByName(QStringLiteral("APELIDO")).SetAsString(apelido);
        // NOVADATA and VALSEN exist only in the statement variant that names them, so each is
        // looked up and bound only if present.
        if (Param *p = upd.FindParam(QStringLiteral("NOVADATA")))
            p->SetAsString(novaData);
        if (Param *p = upd.FindParam(QStringLiteral("VALSEN")))
            p->SetAsDate(usu.FieldByName(QStringLiteral("VALSEN")).AsDate());
        upd.ExecSQL();
        // A nickname that matches no row changed nothing: that is not a changed password.
        if (upd.RowsAffected() == 0)
            throw EDatabaseError(QStringLiteral("Usuário %1 não encontrado.").arg(apelido));
        unit.Commit();
    } catch (const Exception &e) {
        erro = QStringLiteral("Não foi possível alterar a senha do sistema!") + kCrLf + e.Message();
        return;
    }

    try {
        // A nickname without a database user ends here with an empty error text: the change in
        // TT_USU is then the whole job. The lookup is inside the try, so its own failure is
        // reported as one of the database part.
        if (!ExisteUsuarioBanco(apelido))
            return;
        UnitOfWork unit(db);
        if (TipoBanco() == 1) {
            // The role takes the SCRAM verifier computed here, never the password itself, so
            // neither the statement on the wire nor its copy in the server's log of a failed
            // statement holds the password. The server quotes the role name and the verifier.
            const QString verificador = db.PasswordVerifier(apelido, novaSenha);
            QString comando;
            {
                // The inner block ends this query's life before the ALTER USER it produced is
                // executed.
                Query alter(&db);
                alter.SQL().Add(QStringLiteral("SELECT format('ALTER USER %I WITH PASSWORD %L', :USUARIO::text, :SENHA::text) AS COMANDO"));
                alter.ParamByName(QStringLiteral("USUARIO")).SetAsString(apelido);
                alter.ParamByName(QStringLiteral("SENHA")).SetAsString(verificador);
                alter.Open();
                comando = alter.FieldByName(QStringLiteral("COMANDO")).AsString();
            }
            db.ExecuteDirect(comando);
        } else {
            // Copies are needed because remove() edits the text in place and the parameters are
            // const.
            QString usuario = apelido, senha = novaSenha;
            db.ExecuteDirect(SQLAlteraSenhaUsuario(usuario.remove(QLatin1Char('"')), senha.remove(QLatin1Char('"'))));
        }
        unit.Commit();
    } catch (const Exception &e) {
        erro = QStringLiteral("A senha no sistema foi alterada. ") + kCrLf + QStringLiteral("Mas não foi possível alterar a senha no banco!")
               + kCrLf + kCrLf + e.Message();
    }
}

bool ExisteUsuarioBanco(const QString &nome)
{
    Query q(&SharedDatabase());
    TSqlAdd sql(q);
    sql.Add(QStringLiteral("SELECT USERNAME          "));
    sql.Add(QStringLiteral("  FROM ALL_USERS         "));
    sql.Add(QStringLiteral(" WHERE USERNAME = :USERNAME "));
    // The name is bound as given, without trimming or a change of case.
    q.ParamByName(QStringLiteral("USERNAME")).SetAsString(nome);
    q.Open();
    return !q.IsEmpty();
}

QString DonoBanco(bool forcaLeitura)
{
    // While the application is closing no query is started; the answer is whatever was cached,
    // which is empty if the owner was never read.
    if (QCoreApplication::closingDown())
        return cachedOwner;
    if (forcaLeitura || cachedOwner.isEmpty()) {
        try {
            Query q(&SharedDatabase());
            q.SQL().Add(QStringLiteral("SELECT QUALDONO() as QUALDONO,LOCALDADO() as LOCALDADO,LOCALINDICE() as LOCALINDICE FROM DUAL"));
            q.Open();
            cachedOwner = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("QUALDONO")).AsString();
        } catch (const Exception &) {
            cachedOwner.clear();
        }
        // The fallback name is cached like a real one, so after a failed read later calls do not
        // query again unless forced.
        if (cachedOwner.isEmpty())
            cachedOwner = QStringLiteral("LOJARA");
    }
    return cachedOwner;
}

void AplicaPermissoesMenu(QWidget *menu, const QBitArray &permissoes)
{
    if (!menu)
        return;
    const int entradas = int(permissoes.size());
    for (QAction *item : menu->actions()) {
        const int tag = tagOf(item);
        // The bit sets the state both ways, so applying another user's permissions enables items
        // again. Number 3 reads bit 2; the range test keeps testBit within the array.
        if (tag >= 1 && tag <= entradas)
            item->setEnabled(permissoes.testBit(tag - 1));
        else if (item->menu())
            AplicaPermissoesMenu(item->menu(), permissoes);
    }
}

void AplicaPermissoesToolBar(QToolBar *barra, const QBitArray &permissoes)
{
    if (!barra)
        return;
    const int entradas = int(permissoes.size());
    for (QAction *botao : barra->actions()) {
        // The number is on the action, or on the button widget placed in the bar.
        int tag = tagOf(botao);
        // widgetForAction may return null, which tagOf turns into 0, leaving the button alone.
        if (tag == 0)
            tag = tagOf(barra->widgetForAction(botao));
        if (tag >= 1 && tag <= entradas)
            botao->setVisible(permissoes.testBit(tag - 1));
    }
}
