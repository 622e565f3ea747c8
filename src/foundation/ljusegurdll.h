// The record-signing library: connection ids, keyed connection hashes, the text cipher and
// the signatures of the rows of the signable fiscal tables.
//
// A caller takes a connection id with Conecta, proves itself with the connection hash
// (AssinaturaMD5 of the decimal id with the pass phrase of its key type) and signs a row
// text with AssinaTab. The nine pass phrases (key types 0 to 8) are configuration: they are
// read from the settings at start-up (ReadSigningPassPhrases) and set once for the process
// with SetSigningPassPhrases; no value is built into the program.
#pragma once
#include "platform/exception.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <array>

class QSettings;

// A signing failure inside the library (a missing pass phrase, a cipher failure). The public
// operations turn it into their "ERRO " result texts.
class ESigningError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ESigningError"); }
};

// The pass phrases by key type: 0 the program itself (connection hash, text cipher,
// middleware signature), 1 to 8 the partner programs.
struct SigningPassPhrases {
    static constexpr int kKeyTypes = 9;
    std::array<QString, kKeyTypes> phrases;
};

// Sets the process-wide pass phrases used by every operation below.
void SetSigningPassPhrases(const SigningPassPhrases &passPhrases);
const SigningPassPhrases &CurrentSigningPassPhrases();

// Reads the pass phrases from the settings: group "Assinatura", keys "Chave0" to "Chave8".
// Absent keys stay empty (signing with that key type then fails with a message).
SigningPassPhrases ReadSigningPassPhrases(QSettings &settings);

// The pass phrase of a key type (0 to 8); raises ESigningError for another type or for a
// pass phrase that was not configured.
QString ChaveAssinatura(int tipoChave);

// The library version the access registration compares with TT_IDF.VERSEG: "7.00".
QString VersaoAssinatura();

// A new connection id, drawn at random from 1 to 999999998 (0 is the failure value).
int Conecta(int pCodemp);

// 32 upper-case hexadecimal characters: the MD5 digest of the text's bytes.
QString MD5Hex(const QString &texto);

// MD5Hex of the text followed by the pass phrase of the key type; raises ESigningError when
// that pass phrase is not configured.
QString AssinaturaMD5(int tipoChave, const QString &texto);

// The text's bytes enciphered with AES-128 (Rijndael, 128-bit block) in ECB mode under the
// key derived from the type-0 pass phrase, as upper-case hexadecimal. A last partial block
// is filled with zero bytes; a text whose length is a multiple of 16 gets no extra block.
// On failure, the failure's message.
QString CriptografaTexto(const QString &texto);

// The signature of pTexto (32 upper-case hexadecimal characters) once pHashConexao proves
// the caller for connection id pId and key type pCodemp; or "ERRO " and the failure's
// message. pCaminhoChavePrivada is accepted and not used.
QString AssinaturaTexto(int pId, const QString &pHashConexao, const QString &pTexto,
                        const QString &pCaminhoChavePrivada, int pCodemp);

// The signature of a row text of a signable table, or "ERRO [Assinatura da <table>]: " and
// the message of the failed parameter check, or the "ERRO " text of AssinaturaTexto.
QString AssinaTab(const QString &pTab, const QString &pTexto, int pID,
                  const QString &pHashConexao, const QString &pCaminhoChavePrivada, int pCodemp);

// The 27 signable tables, in the order they are tested.
const QStringList &SignableTables();
