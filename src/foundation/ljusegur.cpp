/*
 * Composes the text of an access record and signs it for the table TT_UID with the private key
 * file. AssinaRegistroAcesso joins the fields, hashes the current connection id and passes both to
 * AssinaTab. That id is shared by the whole process, so SetCurrentConnectionId has to run before
 * signing.
 */
#include "foundation/ljusegur.h"
#include "foundation/ljusegurdll.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QString>

namespace {
QString &connectionId()
{
    static QString id;
    return id;
}

// Resolves against the executable's folder, so the result does not depend on the working
// directory.
QString besideProgram(const QString &fileName)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName);
}
} // namespace

QString PrivateKeyPath() { return besideProgram(QStringLiteral("chvasn1.prv")); }

QString PublicKeyPath() { return besideProgram(QStringLiteral("chvasn1.pub")); }

QString CurrentConnectionId() { return connectionId(); }

void SetCurrentConnectionId(const QString &id) { connectionId() = id; }

QString HashConexao(int id) { return AssinaturaMD5(0, QString::number(id)); }

QString AccessRowText(int CODUID, const QString &USEROS, const QString &NOMMAQ,
                      const QDateTime &DATOPE, int VERBAS, const QString &VERSIS,
                      const QString &NOMSIS, int SESSION_ID)
{
    // The signature covers exactly this text, so changing the field order, trimming, upper case or
    // date format changes what is signed. CODUID 7 and USEROS " ana " start it with "7ANA".
    QString text = QString::number(CODUID) + USEROS.trimmed().toUpper();
    // An invalid date adds nothing to the text.
    if (DATOPE.isValid())
        text += DATOPE.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    text += NOMMAQ.trimmed().toUpper() + QString::number(VERBAS) + VERSIS.trimmed().toUpper()
            + NOMSIS.trimmed().toUpper() + QString::number(SESSION_ID);
    return text;
}

QString AssinaRegistroAcesso(int CODUID, const QString &USEROS, const QString &NOMMAQ,
                             const QDateTime &DATOPE, int VERBAS, const QString &VERSIS,
                             const QString &NOMSIS, int SESSION_ID)
{
    const QString text =
        AccessRowText(CODUID, USEROS, NOMMAQ, DATOPE, VERBAS, VERSIS, NOMSIS, SESSION_ID);
    // toInt gives 0 when the id is empty or not a number.
    const int id = CurrentConnectionId().toInt();
    QString hash;
    try {
        hash = HashConexao(id);
    } catch (const Exception &e) {
        // A hash failure comes back as text starting with "ERRO " in place of a signature, so
        // callers have to look for that prefix. AssinaTab is called outside the try.
        return QStringLiteral("ERRO ") + e.Message();
    }
    return AssinaTab(QStringLiteral("TT_UID"), text, id, hash, PrivateKeyPath(), 0);
}
