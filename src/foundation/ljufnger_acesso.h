// Access registration: every connection of the program leaves one signed row in TT_UID.
#pragma once
#include "platform/exception.h"

#include <QDateTime>
#include <QString>
#include <functional>

class Connection;

// The record-signing code is older than the version the database demands (TT_IDF.VERSEG),
// or the demanded version cannot be read.
class EDLLError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EDLLError"); }
};

// The calls of the record-signing code that the registration makes: by default those of
// the record-signing library (LibraryAccessSigning); tests may install their own.
struct AccessSigning {
    // The signing code's version ("7.00").
    std::function<QString()> versao;
    // A new connection id for the key type.
    std::function<int(int codemp)> conecta;
    // Keeps the decimal text of the connection id for every later signature of the process.
    std::function<void(const QString &id)> defineConexaoAtual;
    // The signature of the access row (32 hexadecimal characters), or a text beginning with
    // "ERRO " when signing failed.
    std::function<QString(int coduid, const QString &useros, const QString &nommaq, const QDateTime &datope,
                          int verbas, const QString &versis, const QString &nomsis, int sessionId)>
        assinaRegistroAcesso;
};
AccessSigning LibraryAccessSigning();
void SetAccessSigning(const AccessSigning &signing);
const AccessSigning &CurrentAccessSigning();

// Writes the access row of a connection.
//   usuarioWindows, computador, versaoSistema, modulo  the row's USEROS, NOMMAQ, VERSIS, NOMSIS
//   conexaoUni     the session connection, or none; the key is read on it when given
//   tipoBanco      0 Oracle, 1 PostgreSQL, 5 the session's dialect
//   usaConexaoUni  run the statements on conexaoUni
//   assins         the ASSINS character, written when the feature "ASSINS" is switched on
//   bancoSD        the second connection, where the statements run when given and
//                  usaConexaoUni is not set; otherwise they run on the shared database
// First the rows of sessions that no longer exist are closed (TERMIN 'T'); then the signing
// code's version is checked against TT_IDF.VERSEG (EDLLError, logged); the row is signed
// (a signing failure is logged and raised) and inserted. Nothing is committed here.
void RegistraAcesso(const QString &usuarioWindows, const QString &computador, const QString &versaoSistema,
                    const QString &modulo, Connection *conexaoUni, int tipoBanco, bool usaConexaoUni,
                    const QString &assins, Connection *bancoSD);

// A version text as a number, with "." or "," as its decimal separator; false when it is
// not a number.
bool ParseVersionNumber(const QString &texto, double &valor);
