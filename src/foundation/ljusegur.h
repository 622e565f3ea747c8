// Signing of the access-register row (TT_UID) of each connection with the record-signing
// library, and the state the access registration leaves for it.
#pragma once
#include <QDateTime>
#include <QString>

// The key files beside the program: "chvasn1.prv" and "chvasn1.pub" in the program folder.
// The private-key path is handed to the library, which does not read it.
QString PrivateKeyPath();
QString PublicKeyPath();

// The decimal text of the connection id the access registration took with Conecta.
QString CurrentConnectionId();
void SetCurrentConnectionId(const QString &id);

// The connection hash of the program (key type 0) for a connection id.
QString HashConexao(int id);

// The signature for TT_UID.ASSINA of the access row with these values, or an "ERRO " text.
// An invalid DATOPE stands for the zero date and leaves the date-time part out.
QString AssinaRegistroAcesso(int CODUID, const QString &USEROS, const QString &NOMMAQ,
                             const QDateTime &DATOPE, int VERBAS, const QString &VERSIS,
                             const QString &NOMSIS, int SESSION_ID);

// The row text AssinaRegistroAcesso signs (its values concatenated without separators).
QString AccessRowText(int CODUID, const QString &USEROS, const QString &NOMMAQ,
                      const QDateTime &DATOPE, int VERBAS, const QString &VERSIS,
                      const QString &NOMSIS, int SESSION_ID);
