/*
 * Signs row texts by putting an MD5 digest through AES and returning the result as hexadecimal
 * text. AssinaTab checks its parameters and builds the text to sign, and AssinaturaTexto then
 * recomputes the caller's connection hash before encipherText runs. Every key comes from one
 * process-wide set of pass phrases, so SetSigningPassPhrases has to run before the first hash or
 * signature. Inner steps raise ESigningError; the functions that return a signature or cipher text
 * catch it and return its message instead.
 */
#include "foundation/ljusegurdll.h"
#include "foundation/ljucrmd5.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <openssl/evp.h>

#include <memory>

namespace {
SigningPassPhrases &passPhrases()
{
    // Built on the first call with every phrase empty, a state ChaveAssinatura reports as not
    // configured.
    static SigningPassPhrases phrases;
    return phrases;
}

QString quoted(const QString &value) { return QLatin1Char('"') + value + QLatin1Char('"'); }

// AES-128-ECB of the bytes under the 16-byte key, the last partial block filled with zeros.
QByteArray encipherEcb(QByteArray plain, const TMD5Digest &key)
{
    // The test keeps a full last block from gaining 16 more zeros: 20 bytes get 12 zeros and
    // become 32, while 32 bytes stay 32 and empty input stays empty.
    if (plain.size() % 16 != 0)
        plain.append(QByteArray(16 - plain.size() % 16, '\0'));
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                       &EVP_CIPHER_CTX_free);
    // One spare block beyond the input, since OpenSSL may in general write up to a block more than
    // it is given.
    QByteArray out(plain.size() + 16, '\0');
    int written = 0;
    int last = 0;
    // The order matters: a null context stops the chain before it is used, and padding is switched
    // off before any data goes in. With padding left on, the final call would add a whole block to
    // input that already fills its blocks.
    if (!ctx
        || EVP_EncryptInit_ex2(ctx.get(), EVP_aes_128_ecb(), key.data(), nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1
        || (plain.size() > 0
            && EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &written,
                                 reinterpret_cast<const unsigned char *>(plain.constData()),
                                 int(plain.size())) != 1)
        || EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + written,
                               &last) != 1)
        throw ESigningError(QStringLiteral("Falha ao criptografar o texto."));
    // Cuts off the spare block, leaving exactly as many bytes as the zero-filled input had.
    out.truncate(written + last);
    return out;
}

// CriptografaTexto, raising on failure.
QString encipherText(const QString &texto)
{
    // The 128-bit key is the MD5 digest of the type-0 pass phrase.
    const TMD5Digest key = MD5Texto(ChaveAssinatura(0));
    // Two digits per enciphered byte, so a 20-byte text fills 32 bytes and comes back as 64
    // characters.
    return QString::fromLatin1(encipherEcb(SingleByteText(texto), key).toHex().toUpper());
}

bool partnerMaySign(const QString &table)
{
    // Consulted by AssinaTab for key types 1 to 8 only; type 0 is not limited to these three
    // tables.
    return table == QLatin1String("TT_ORC") || table == QLatin1String("TT_IOR")
           || table == QLatin1String("TT_UID");
}
} // namespace

void SetSigningPassPhrases(const SigningPassPhrases &phrases) { passPhrases() = phrases; }

const SigningPassPhrases &CurrentSigningPassPhrases() { return passPhrases(); }

SigningPassPhrases ReadSigningPassPhrases(QSettings &settings)
{
    SigningPassPhrases result;
    settings.beginGroup(QStringLiteral("Assinatura"));
    for (int i = 0; i < SigningPassPhrases::kKeyTypes; ++i)
        result.phrases[std::size_t(i)] = settings.value(QStringLiteral("Chave%1").arg(i)).toString();
    // Closes the group opened above; otherwise the caller's later reads would still be looked up
    // under "Assinatura".
    settings.endGroup();
    return result;
}

QString ChaveAssinatura(int tipoChave)
{
    // Must come before the lookup, because the array index is unchecked and a negative type would
    // turn into a huge unsigned one.
    if (tipoChave < 0 || tipoChave >= SigningPassPhrases::kKeyTypes)
        throw ESigningError(QStringLiteral("Tipo de chave de assinatura inválido: %1.").arg(tipoChave));
    const QString &phrase = passPhrases().phrases[std::size_t(tipoChave)];
    if (phrase.isEmpty())
        throw ESigningError(
            QStringLiteral("Chave de assinatura do tipo %1 não configurada.").arg(tipoChave));
    return phrase;
}

QString VersaoAssinatura() { return QStringLiteral("7.00"); }

int Conecta(int /*pCodemp*/)
{
    // The upper bound is exclusive and the lower one is 1, so an id is never 0, which AssinaTab
    // rejects as missing.
    return int(QRandomGenerator::global()->bounded(1, 999999999));
}

QString MD5Hex(const QString &texto) { return DigestParaHex(MD5Texto(texto)); }

QString AssinaturaMD5(int tipoChave, const QString &texto)
{
    // The phrase goes after the text: for id 42 and key type 3 the digest covers "42" followed
    // directly by phrase 3.
    return MD5Hex(texto + ChaveAssinatura(tipoChave));
}

QString CriptografaTexto(const QString &texto)
{
    try {
        return encipherText(texto);
    } catch (const Exception &e) {
        return e.Message();
    }
}

QString AssinaturaTexto(int pId, const QString &pHashConexao, const QString &pTexto,
                        const QString & /*pCaminhoChavePrivada*/, int pCodemp)
{
    try {
        // pCodemp doubles as the key type, so a hash made with another type's phrase does not
        // match. The comparison is case-sensitive and expects upper-case digits.
        if (AssinaturaMD5(pCodemp, QString::number(pId)) != pHashConexao)
            throw ESigningError(QStringLiteral("Hash de Conexão não Confere!"));
        // Enciphered through the raising form: a cipher failure must not come back as if its
        // message were a signature.
        return encipherText(MD5Hex(pTexto)).left(32);
    } catch (const Exception &e) {
        return QStringLiteral("ERRO ") + e.Message();
    }
}

QString AssinaTab(const QString &pTab, const QString &pTexto, int pID,
                  const QString &pHashConexao, const QString &pCaminhoChavePrivada, int pCodemp)
{
    QString signedText;
    try {
        // Tested first, so an unlisted table is reported before any other bad parameter.
        if (!SignableTables().contains(pTab))
            throw ESigningError(QStringLiteral("Parâmetro [pTab] inválido: ") + quoted(pTab)
                                + QLatin1Char('.'));
        // Type 0 passes both branches and may sign every listed table, 1 to 8 are held to the
        // partner tables, and values such as -1 or 9 are refused.
        if (pCodemp >= 1 && pCodemp <= 8) {
            if (!partnerMaySign(pTab))
                throw ESigningError(QStringLiteral("Parceiro sem permissão para assinar a tabela [")
                                    + pTab + QStringLiteral("]."));
        } else if (pCodemp != 0) {
            throw ESigningError(QStringLiteral("Parâmetro [pCodemp] inválido: ")
                                + quoted(QString::number(pCodemp)) + QLatin1Char('.'));
        }
        const auto required = [](bool present, const char *name) {
            if (!present)
                throw ESigningError(QStringLiteral("Parâmetro [") + QLatin1String(name)
                                    + QStringLiteral("] não informado."));
        };
        required(!pTexto.isEmpty(), "pTexto");
        required(pID != 0, "pID");
        required(!pHashConexao.isEmpty(), "pHashConexao");
        required(!pCaminhoChavePrivada.isEmpty(), "pCaminhoChavePrivada");
        const QString codemp = QString::number(pCodemp);
        required(!pTab.isEmpty(), "pTab");
        required(!pTexto.isEmpty(), "pTexto");
        required(!codemp.isEmpty(), "pCodEmp");
        // Table "TT_ORC", text "ABC" and type 3 give "TT_ORCABC3", so the signature depends on the
        // table and key type as well as the row.
        signedText = pTab + pTexto + codemp;
    } catch (const Exception &e) {
        return QStringLiteral("ERRO [Assinatura da ") + pTab + QStringLiteral("]: ") + e.Message();
    }
    return AssinaturaTexto(pID, pHashConexao, signedText, pCaminhoChavePrivada, pCodemp);
}

const QStringList &SignableTables()
{
    // Matched exactly, including case: "tt_uid" would be refused.
    static const QStringList tables = {
        QStringLiteral("TT_UID"), QStringLiteral("TD_ECF"), QStringLiteral("TT_ECF"),
        QStringLiteral("TR_ECF"), QStringLiteral("TT_LID"), QStringLiteral("TT_VEN"),
        QStringLiteral("TT_IVE"), QStringLiteral("TT_ORC"), QStringLiteral("TT_IOR"),
        QStringLiteral("TT_PRE"), QStringLiteral("TD_FIL"), QStringLiteral("TT_SAL"),
        QStringLiteral("TT_PRO"), QStringLiteral("TT_CFG"), QStringLiteral("TT_GRA"),
        QStringLiteral("TD_ICM"), QStringLiteral("TT_IUF"), QStringLiteral("TD_MED"),
        QStringLiteral("TD_TAN"), QStringLiteral("TD_BOM"), QStringLiteral("TD_BIC"),
        QStringLiteral("TT_ABA"), QStringLiteral("TT_ASS"), QStringLiteral("TT_CLI"),
        QStringLiteral("TT_EST"), QStringLiteral("TT_IMU"), QStringLiteral("TD_ISS")};
    return tables;
}
